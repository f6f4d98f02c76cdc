#pragma once
// What the benchmark programs share: the smoke mode, running the benchmarks
// the arguments select, the end of a program whose measurement did not
// happen, the mean time of a fixed run of calls, and the console reporter
// of the benchmarks that print one figure as a multiple of another: it
// reports as usual and remembers each benchmark's rate (one counter, such
// as "bytes_per_second"), its other counters and real time per
// iteration, the median when repetitions are asked for. A benchmark is found
// by its full name ("BM_Rvz/method:3"), by its function's name and by its
// name without the run's settings ("BM_Encode/dxt1" for
// "BM_Encode/dxt1/iterations:2/real_time").
//
//   rvtest::RateReporter reporter("bytes_per_second");
//   if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
//   std::printf("%.2f\n", reporter.rate("BM_Ours") / reporter.rate("BM_Theirs"));
//
// Any other counter of a benchmark is found with counter(name, counter).
// A figure asked for that the run did not produce ends the program with a
// message (rate and time also when they are 0): a ratio of nothing is
// never printed.
//
// Smoke mode (RV_BENCH_SMOKE=1 in the environment): every benchmark runs
// once, quickly, to show that it still measures what it says: the library
// runs each benchmark for a moment and once (runBenchmarks), the fixed
// runs shrink their counts (fixedCount), and no target is asserted
// (targetsStatus): the program fails only when its measurement did not
// happen (a fixture that did not load, a benchmark that reported an
// error or did not run, a figure that is missing). In either mode a
// program runs from the build folder it was built into (some read the demo
// table and the GUI kit there), with an XDG_DATA_HOME and XDG_CACHE_HOME
// of its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rvtest {

// Whether the program runs in smoke mode: RV_BENCH_SMOKE set, and neither
// empty nor "0".
inline bool benchSmoke() {
  static const bool smoke = [] {
    const char* value = std::getenv("RV_BENCH_SMOKE");
    return value && *value && std::strcmp(value, "0") != 0;
  }();
  return smoke;
}

// The count of a fixed run (frames, rounds, calls): n, and in smoke mode
// at most smoke.
inline int fixedCount(int n, int smoke = 1) { return benchSmoke() ? std::min(n, smoke) : n; }

// Ends the program with status 1 and "<program>: <what>" on stderr: the
// measurement cannot be made or did not happen.
[[noreturn]] inline void benchFail(const std::string& what) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
  std::exit(1);
}

inline void benchRequire(bool ok, const std::string& what) {
  if (!ok) benchFail(what);
}

// The exit status of a program that checks its targets: 1 when one was
// missed, except in smoke mode, which asserts none.
inline int targetsStatus(bool met) { return met || benchSmoke() ? 0 : 1; }

class RateReporter : public benchmark::ConsoleReporter {
 public:
  explicit RateReporter(const char* counter = "bytes_per_second") : m_counter(counter) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) continue;
      const std::string& args = run.run_name.args;
      const std::string plain = run.run_name.function_name + (args.empty() ? "" : "/" + args);
      for (const std::string& name : {run.run_name.str(), run.run_name.function_name, plain}) {
        for (const auto& [counter, value] : run.counters) m_counters[name + "\n" + counter] = value.value;
        m_time[name] = run.GetAdjustedRealTime();
      }
    }
  }

  // Whether the benchmark ran (without an error).
  bool ran(const std::string& name) const { return m_time.count(name) != 0; }
  // The figures of a benchmark that ran; the program ends when it did not,
  // or (rate and time) when the figure is 0.
  double rate(const std::string& name) const { return positive(counter(name, m_counter), name, m_counter.c_str()); }
  double time(const std::string& name) const {
    auto found = m_time.find(name);
    if (found == m_time.end()) benchFail(name + " did not run");
    return positive(found->second, name, "time");
  }
  double counter(const std::string& name, const std::string& counter) const {
    auto found = m_counters.find(name + "\n" + counter);
    if (found == m_counters.end()) benchFail(ran(name) ? name + " has no counter " + counter : name + " did not run");
    return found->second;
  }

 private:
  static double positive(double value, const std::string& name, const char* what) {
    if (!(value > 0)) benchFail(name + ": its " + what + " is 0 (it did not run)");
    return value;
  }

  std::string m_counter;
  std::map<std::string, double> m_counters;  // by name "\n" counter
  std::map<std::string, double> m_time;
};

// The reporter the library runs with: it passes every report on to the
// program's (or the library's default) display reporter and keeps the
// errors the benchmarks reported.
class ErrorWatch : public benchmark::BenchmarkReporter {
 public:
  explicit ErrorWatch(benchmark::BenchmarkReporter& display) : m_display(display) {}
  bool ReportContext(const Context& context) override { return m_display.ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) errors.push_back(run.benchmark_name() + ": " + run.error_message);
    }
    m_display.ReportRuns(runs);
  }
  void Finalize() override { m_display.Finalize(); }

  std::vector<std::string> errors;

 private:
  benchmark::BenchmarkReporter& m_display;
};

// Whether the arguments only ask for the list of the benchmarks.
inline bool& benchListOnly() {
  static bool list = false;
  return list;
}

// The library initialised with the arguments, in smoke mode after a
// minimal run time and one repetition (which the arguments may still
// change); false (after the library's message) for an argument it does
// not know.
inline bool initBenchmarks(int argc, char** argv) {
  static std::vector<char*> args;
  static char minTime[] = "--benchmark_min_time=0.001";
  static char repetitions[] = "--benchmark_repetitions=1";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--benchmark_list_tests" || arg == "--benchmark_list_tests=true") benchListOnly() = true;
    if (arg == "--benchmark_list_tests=false") benchListOnly() = false;
  }
  args.assign(argv, argv + argc);
  if (benchSmoke()) args.insert(args.begin() + std::min(argc, 1), {minTime, repetitions});
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

// Runs the benchmarks the arguments selected through the reporter (the
// library's default display reporter for none); false, with each error on
// stderr, when a benchmark reported one (State::SkipWithError). Asked only
// for the list, the program ends after printing it.
inline bool runSpecifiedBenchmarks(benchmark::BenchmarkReporter* reporter = nullptr) {
  if (benchListOnly()) {
    benchmark::RunSpecifiedBenchmarks();
    std::exit(0);
  }
  std::unique_ptr<benchmark::BenchmarkReporter> fallback;
  if (!reporter) {
    fallback.reset(benchmark::CreateDefaultDisplayReporter());
    reporter = fallback.get();
  }
  ErrorWatch watch(*reporter);
  benchmark::RunSpecifiedBenchmarks(&watch);
  std::fflush(stdout);
  for (const std::string& error : watch.errors) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
  return watch.errors.empty();
}

// Both, then the library's shut-down.
inline bool runBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr) {
  if (!initBenchmarks(argc, argv)) return false;
  const bool ok = runSpecifiedBenchmarks(reporter);
  benchmark::Shutdown();
  return ok;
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
