// Saving (the file image: sections, CRC) and loading (parsing a file image)
// a profile of 64 tables with 65,536 bytes of stored data and 10 local high
// scores each, beside one Rv::crc32 pass over the same bytes. The last lines
// print each as a multiple of the CRC pass (target: at most 3).
#include "Profile/UserProfile.h"

#include "rv/Crc32.h"

#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

UserProfile& profile() {
  static UserProfile* p = [] {
    auto* q = new UserProfile();
    u32 x = 0x12345678;
    for (int i = 0; i < UserProfileTablesSection::kNodeCount; ++i) {
      sTableNodeBase& node = *q->m_TablesSection.GetNode(i);
      node.m_StoredData = DataBuffer::Create(65536);
      for (u32 k = 0; k < 65536; ++k) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        node.m_StoredData->GetData()[k] = static_cast<u8>(x >> 24);
      }
      node.m_StoredData->SetFilled(true);
      const u16 name[3] = {'A', 'B', 'C'};
      for (int k = 0; k < 10; ++k) node.AddLocalHighScore(Rv::PureUcs2(name, 3), 1000 * k + i);
    }
    return q;
  }();
  return *p;
}

const PlatformLib::RCOReference<PlatformLib::DataBuffer>& image() {
  static PlatformLib::RCOReference<PlatformLib::DataBuffer> bytes = profile().CreateFileImage();
  return bytes;
}

void BM_Crc32(benchmark::State& state) {
  const PlatformLib::DataBuffer& bytes = *image();
  for (auto _ : state) benchmark::DoNotOptimize(Rv::crc32(bytes.GetData(), bytes.GetLength()));
  state.SetBytesProcessed(state.iterations() * bytes.GetLength());
}

void BM_Save(benchmark::State& state) {
  UserProfile& p = profile();
  for (auto _ : state) benchmark::DoNotOptimize(p.CreateFileImage());
  state.SetBytesProcessed(state.iterations() * image()->GetLength());
}

// Loading into a profile whose nodes already hold their buffers, as at a
// second load; the first load's buffers are made once.
void BM_Load(benchmark::State& state) {
  const PlatformLib::DataBuffer& bytes = *image();
  UserProfile p;
  p.setValuesFrom(bytes.GetData(), bytes.GetLength());
  for (auto _ : state) benchmark::DoNotOptimize(p.setValuesFrom(bytes.GetData(), bytes.GetLength()));
  state.SetBytesProcessed(state.iterations() * bytes.GetLength());
}

BENCHMARK(BM_Crc32);
BENCHMARK(BM_Save);
BENCHMARK(BM_Load);

// One pass as a multiple of the time of one CRC-32 pass over the same bytes.
void printRatio(const rvtest::RateReporter& reporter, const char* label, const char* name) {
  const double crc = reporter.rate("BM_Crc32"), rate = reporter.rate(name);
  std::printf("%s: %.0f MiB/s, %.2f x the time of one CRC-32 pass (%.0f MiB/s); target at most 3\n", label,
              rate / (1 << 20), crc / rate, crc / (1 << 20));
}

}  // namespace

int main(int argc, char** argv) {
  rvtest::RateReporter reporter("bytes_per_second");
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  std::printf("profile image: %d bytes\n", image()->GetLength());
  printRatio(reporter, "save", "BM_Save");
  printRatio(reporter, "load", "BM_Load");
  return 0;
}
