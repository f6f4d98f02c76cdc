#pragma once
// What the benchmark programs share: running the benchmarks the arguments
// select, the mean time of a fixed run of calls, and the console reporter
// of the benchmarks that print one figure as a multiple of another: it
// reports as usual and remembers each benchmark's rate (one counter, such
// as "bytes_per_second"), its other counters and real time per
// iteration, the median when repetitions are asked for. A benchmark is found
// by its full name ("BM_Rvz/method:3") and by its function's name.
//
//   rvtest::RateReporter reporter("bytes_per_second");
//   if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
//   std::printf("%.2f\n", reporter.rate("BM_Ours") / reporter.rate("BM_Theirs"));
//
// Any other counter of a benchmark is found with counter(name, counter).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace rvtest {

class RateReporter : public benchmark::ConsoleReporter {
 public:
  explicit RateReporter(const char* counter = "bytes_per_second") : m_counter(counter) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      for (const std::string& name : {run.run_name.str(), run.run_name.function_name}) {
        for (const auto& [counter, value] : run.counters) m_counters[name + "\n" + counter] = value.value;
        m_time[name] = run.GetAdjustedRealTime();
      }
    }
  }

  // 0 for a benchmark that did not run (or has no such counter).
  double rate(const std::string& name) const { return counter(name, m_counter); }
  double time(const std::string& name) const { return lookup(m_time, name); }
  double counter(const std::string& name, const std::string& counter) const {
    return lookup(m_counters, name + "\n" + counter);
  }

 private:
  static double lookup(const std::map<std::string, double>& values, const std::string& name) {
    auto found = values.find(name);
    return found == values.end() ? 0.0 : found->second;
  }

  std::string m_counter;
  std::map<std::string, double> m_counters;  // by name "\n" counter
  std::map<std::string, double> m_time;
};

// Runs the benchmarks the arguments select through the reporter (the
// library's console reporter for none); false (after the library's
// message) for an argument it does not know.
inline bool runBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(reporter);
  benchmark::Shutdown();
  return true;
}
inline bool runBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
  return runBenchmarks(argc, argv, &reporter);
}

// The mean wall time of one of n calls of f, in nanoseconds.
template <class F>
double meanNs(int n, F&& f) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) f();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / n;
}

}  // namespace rvtest
