// Package archives through the general file system: the latency of opening
// a member when its archive must be opened and parsed (cold) and when a
// cached slot holds it, and the throughput of reading a stored member
// through the pool streams' 16 KB buffers, against a plain read() loop over
// the same bytes of the same file (the ratio is printed at the end).
#include "lib/RvpWriter.h"
#include "rv/FileSystem_General.h"
#include "rv/InputStream.h"
#include "rv/Rvp.h"

#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Measures member opens and bulk reads on an archive that a shared fixture writes to a temporary
// directory. The two open benchmarks open and close the same small member and differ only in
// whether the cached archive is dropped first. The two read benchmarks go through the 32 MiB
// member in equal pieces, one through the file system's stream and one with read() from the offset
// the fixture looked up. main then pairs their results by benchmark name to print the ratios.
constexpr s32 kBigSize = 32 << 20;

struct Fixture {
  std::string dir;
  Rv::FileSystem_General fs;
  // Where the big member's data starts within the archive file; the plain read loop seeks there.
  s64 bigOffset = 0;

  Fixture() {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/rv-bench-archive-XXXXXX";
    dir = ::mkdtemp(pattern);
    RvTools::RvpWriter writer(2);
    // A table of some size, as a data package has: 400 small members.
    for (int i = 0; i < 400; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "models/part%03d.bin", i);
      // Sizes run from 100 to 499 bytes. The fill byte wraps at 256, so part399 holds 499 bytes of
      // value 143.
      writer.addStored(name, std::vector<u8>(std::size_t(100 + i), u8(i)));
    }
    std::vector<u8> big(kBigSize);
    // The fixed seed gives the same contents on every run. The top byte is taken because the low
    // bits of such a generator repeat after short periods; the first byte comes out as 60.
    u32 x = 1;
    for (u8& b : big) {
      x = x * 1664525u + 1013904223u;
      b = u8(x >> 24);
    }
    writer.addStored("textures/big.rvt", big);
    if (!writer.writeFile(dir + "/bench.rvp")) std::abort();
    Rv::rvpManager.setSize(16);
    fs.setNMaxOpenedFiles(1024);
    fs.setRootDirectory((dir + "/").c_str());
    Rv::Rvp* slot = nullptr;
    Rv::InputStream* s = fs.eopen("bench.rvp|textures/big.rvt");
    if (!s) std::abort();
    // The slot is looked up through the open stream, so the stream is closed only after the offset
    // has been copied out.
    slot = Rv::rvpManager.findByStream(s);
    Rv::RvpEntry entry;
    slot->findEntry("textures/big.rvt", entry);
    bigOffset = entry.offset;
    fs.close(s);
  }
  ~Fixture() {
    // The file system is shut down before its directory is deleted. The error_code overload keeps
    // a failed removal from throwing out of the destructor.
    fs.destroy();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_MemberOpen_Cold(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    // Sits inside the timed loop, so the cold figure includes closing the old archive.
    f.fs.closeCached();  // the archive file is opened and its header parsed again
    Rv::InputStream* s = f.fs.eopen("bench.rvp|models/part399.bin");
    benchmark::DoNotOptimize(s);
    f.fs.close(s);
  }
}

void BM_MemberOpen_CachedSlot(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    Rv::InputStream* s = f.fs.eopen("bench.rvp|models/part399.bin");
    benchmark::DoNotOptimize(s);
    f.fs.close(s);
  }
}

void BM_StoredRead_Archive(benchmark::State& state) {
  Fixture& f = fixture();
  const s32 piece = s32(state.range(0));
  std::vector<u8> buffer(static_cast<std::size_t>(piece));
  for (auto _ : state) {
    Rv::InputStream* s = f.fs.eopen("bench.rvp|textures/big.rvt");
    s64 total = 0;
    for (;;) {
      const s32 got = s->read(buffer.data(), piece);
      total += got;
      // A short read marks the end. The size is a multiple of each piece used, so the last read
      // returns 0: at 65536 bytes, 512 full reads and then an empty one.
      if (got < piece) break;
    }
    f.fs.close(s);
    if (total != kBigSize) std::abort();
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * s64(kBigSize));
}

void BM_StoredRead_PlainRead(benchmark::State& state) {
  Fixture& f = fixture();
  const s32 piece = s32(state.range(0));
  std::vector<u8> buffer(static_cast<std::size_t>(piece));
  const std::string path = f.dir + "/bench.rvp";
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    ::lseek(fd, f.bigOffset, SEEK_SET);
    s64 total = 0;
    while (total < kBigSize) {
      // Trims the last request to the member's end, so that bytes following it in the archive are
      // not counted. A short read is fine, as the loop asks for the rest.
      const s64 want = kBigSize - total < piece ? kBigSize - total : piece;
      const ssize_t got = ::read(fd, buffer.data(), std::size_t(want));
      // End of file or an error leaves the total short, which the check after the loop turns into
      // an abort.
      if (got <= 0) break;
      total += got;
    }
    ::close(fd);
    if (total != kBigSize) std::abort();
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * s64(kBigSize));
}

BENCHMARK(BM_MemberOpen_Cold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemberOpen_CachedSlot)->Unit(benchmark::kMicrosecond);
// ArgName puts "piece:256" and the like into the benchmark names, which main uses as lookup keys;
// a change here has to be repeated there.
BENCHMARK(BM_StoredRead_Archive)->ArgName("piece")->Arg(256)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoredRead_PlainRead)->ArgName("piece")->Arg(256)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Names the counter that SetBytesProcessed produces, from which the rates below are read.
  rvtest::RateReporter reporter("bytes_per_second");
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  const double cold = reporter.time("BM_MemberOpen_Cold");
  const double cached = reporter.time("BM_MemberOpen_CachedSlot");
  std::printf("member open: cold %.1f us, cached slot %.2f us (%.0fx faster)\n", cold, cached, cold / cached);
  for (const char* piece : {"256", "4096", "65536"}) {
    const double ours = reporter.rate(std::string("BM_StoredRead_Archive/piece:") + piece);
    const double plain = reporter.rate(std::string("BM_StoredRead_PlainRead/piece:") + piece);
    // A ratio of 1 means the stream keeps up with plain read(); 3000 against 4000 MB/s prints
    // 0.75.
    std::printf("stored member, %s-byte reads: %.0f MB/s vs read() %.0f MB/s: ratio %.2f\n", piece, ours / 1e6,
                plain / 1e6, ours / plain);
  }
  return 0;
}
