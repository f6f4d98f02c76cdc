#pragma once
// The console reporter of the benchmarks that print one figure as a
// multiple of another: it reports as usual and remembers each benchmark's
// rate (one counter, such as "bytes_per_second") and real time per
// iteration, the median when repetitions are asked for. A benchmark is found
// by its full name ("BM_Rvz/method:3") and by its function's name.
//
//   rvtest::RateReporter reporter("bytes_per_second");
//   if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
//   std::printf("%.2f\n", reporter.rate("BM_Ours") / reporter.rate("BM_Theirs"));
#include <benchmark/benchmark.h>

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
        auto found = run.counters.find(m_counter);
        if (found != run.counters.end()) m_rate[name] = found->second.value;
        m_time[name] = run.GetAdjustedRealTime();
      }
    }
  }

  // 0 for a benchmark that did not run (or has no such counter).
  double rate(const std::string& name) const { return lookup(m_rate, name); }
  double time(const std::string& name) const { return lookup(m_time, name); }

 private:
  static double lookup(const std::map<std::string, double>& values, const std::string& name) {
    auto found = values.find(name);
    return found == values.end() ? 0.0 : found->second;
  }

  std::string m_counter;
  std::map<std::string, double> m_rate;
  std::map<std::string, double> m_time;
};

// Runs the benchmarks the arguments select through the reporter; false
// (after the library's message) for an argument it does not know.
inline bool runBenchmarks(int argc, char** argv, RateReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return true;
}

}  // namespace rvtest
