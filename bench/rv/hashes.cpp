// SHA-256 and CRC-32 throughput on 1 MiB buffers, each beside a reference
// implementation (OpenSSL's SHA-256, zlib's crc32) in the same run. The last
// lines print our throughput as a ratio of theirs.
#include "rv/Crc32.h"
#include "rv/Sha256.h"

#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Hashes one shared pseudo-random buffer with four benchmarks, two per algorithm, each taking the
// whole buffer in every iteration. They report the bytes processed, from which the library derives
// the bytes_per_second counter that the reporter collects. main then looks up each pair by
// benchmark name and prints the ratio.
constexpr int kSize = 1 << 20;

const std::vector<unsigned char>& buffer() {
  static std::vector<unsigned char> data = [] {
    std::vector<unsigned char> bytes(kSize);
    // Xorshift needs a seed other than zero, as zero would only ever yield zero. The fixed one
    // gives the same bytes in every run.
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
    // A new object per iteration keeps each digest that of a single 1 MiB message; its set-up and
    // the final getValue are timed too, as they are within EVP_Digest.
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
    // The one-shot call sets up, hashes and finishes; the null engine selects the default
    // implementation.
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
  // The leading :: picks zlib's function, and 0 is its starting value for a new checksum.
  for (auto _ : state) benchmark::DoNotOptimize(::crc32(0, data.data(), kSize));
  state.SetBytesProcessed(state.iterations() * kSize);
}

BENCHMARK(BM_Sha256_Rv);
BENCHMARK(BM_Sha256_OpenSsl);
BENCHMARK(BM_Crc32_Rv);
BENCHMARK(BM_Crc32_Zlib);

// Ours against the reference implementation, as a ratio of throughputs.
void printRatio(const rvtest::RateReporter& reporter, const char* label, const char* ours, const char* theirs) {
  // Rates arrive in bytes per second; dividing by 1 << 20 gives MiB.
  const double a = reporter.rate(ours), b = reporter.rate(theirs);
  std::printf("%s: ours %.0f MiB/s, theirs %.0f MiB/s, ratio ours/theirs %.2f\n", label, a / (1 << 20),
              b / (1 << 20), a / b);
}

}  // namespace

int main(int argc, char** argv) {
  rvtest::RateReporter reporter("bytes_per_second");
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  printRatio(reporter, "SHA-256 vs OpenSSL", "BM_Sha256_Rv", "BM_Sha256_OpenSsl");
  printRatio(reporter, "CRC-32 vs zlib", "BM_Crc32_Rv", "BM_Crc32_Zlib");
  return 0;
}
