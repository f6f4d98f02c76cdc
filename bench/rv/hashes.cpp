// SHA-256 and CRC-32 throughput on 1 MiB buffers, each beside a reference
// implementation (OpenSSL's SHA-256, zlib's crc32) in the same run. The last
// lines print our throughput as a ratio of theirs.
#include "rv/Crc32.h"
#include "rv/Sha256.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 1 << 20;

const std::vector<unsigned char>& buffer() {
  static std::vector<unsigned char> data = [] {
    std::vector<unsigned char> bytes(kSize);
    u32 x = 0x12345678;
    for (unsigned char& b : bytes) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      b = (unsigned char)(x >> 24);
    }
    return bytes;
  }();
  return data;
}

void BM_Sha256_Rv(benchmark::State& state) {
  const auto& data = buffer();
  for (auto _ : state) {
    Rv::Sha256 sha;
    sha.add(data.data(), kSize);
    u32 words[8];
    sha.getValue(words);
    benchmark::DoNotOptimize(words);
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_Sha256_OpenSsl(benchmark::State& state) {
  const auto& data = buffer();
  for (auto _ : state) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), kSize, digest, &length, EVP_sha256(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_Crc32_Rv(benchmark::State& state) {
  const auto& data = buffer();
  for (auto _ : state) benchmark::DoNotOptimize(Rv::crc32(data.data(), kSize));
  state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_Crc32_Zlib(benchmark::State& state) {
  const auto& data = buffer();
  for (auto _ : state) benchmark::DoNotOptimize(::crc32(0, data.data(), kSize));
  state.SetBytesProcessed(state.iterations() * kSize);
}

BENCHMARK(BM_Sha256_Rv);
BENCHMARK(BM_Sha256_OpenSsl);
BENCHMARK(BM_Crc32_Rv);
BENCHMARK(BM_Crc32_Zlib);

// Console output as usual, remembering each benchmark's throughput (the
// median when repetitions are asked for).
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto found = run.counters.find("bytes_per_second");
      if (found == run.counters.end()) continue;
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median)
        m_rate[run.run_name.function_name] = found->second.value;
    }
  }

  void printRatio(const char* label, const char* ours, const char* theirs) {
    double a = m_rate[ours], b = m_rate[theirs];
    if (a <= 0 || b <= 0) return;
    std::printf("%s: ours %.0f MiB/s, theirs %.0f MiB/s, ratio ours/theirs %.2f\n", label,
                a / (1 << 20), b / (1 << 20), a / b);
  }

private:
  std::map<std::string, double> m_rate;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.printRatio("SHA-256 vs OpenSSL", "BM_Sha256_Rv", "BM_Sha256_OpenSsl");
  reporter.printRatio("CRC-32 vs zlib", "BM_Crc32_Rv", "BM_Crc32_Zlib");
  return 0;
}
