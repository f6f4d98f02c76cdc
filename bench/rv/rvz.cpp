// Decoding throughput of compressed package members, one benchmark per
// packing method (1 LZSS, 2 T1, 3 LZ and Huffman, 4 T2), over a 16 MiB
// corpus of mixed text and binary data generated deterministically; beside
// them zlib's inflate over the same corpus compressed by zlib (raw deflate,
// default level: no checksum on either side); 2 MiB in smoke mode. Each member is read through
// Rv::RvzInputStream from memory in one request, as zlib inflates in one
// call. The last lines print the packed sizes and our LZ and Huffman
// decoder's throughput as a ratio of zlib's.
#include "lib/RvzWriter.h"
#include "rv/MemoryInputStream.h"
#include "rv/RvzInputStream.h"

#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const s32 kSize = rvtest::benchSmoke() ? 2 << 20 : 16 << 20;

struct Random {
  u32 x;
  u32 next() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  }
};

// Segments of 64 KiB to 256 KiB: text, vertex records, index lists, an
// image-like gradient with noise, and now and then random bytes.
const std::vector<u8>& corpus() {
  static const std::vector<u8> data = [] {
    static const char* const words[] = {"the",     "ball",   "rolls",   "over",   "ramp",   "flipper", "bumper",
                                        "score",   "multi",  "jackpot", "lane",   "left",   "right",   "orbit",
                                        "magnet",  "table",  "player",  "extra",  "bonus",  "tilt",    "drain",
                                        "spinner", "target", "lock",    "mode",   "light",  "sound",   "shot"};
    Random r{0x9E3779B9u};
    std::vector<u8> out;
    out.reserve(kSize);
    while (out.size() < size_t(kSize)) {
      const u32 kind = r.next() % 8;
      const size_t length = (64u << 10) + (r.next() % (192u << 10));
      const size_t end = std::min(out.size() + length, size_t(kSize));
      if (kind < 3) {  // text
        while (out.size() < end) {
          const u32 v = r.next();
          const std::string word = v % 13 == 0 ? std::to_string(v % 100000) : words[v % 28];
          out.insert(out.end(), word.begin(), word.end());
          out.push_back(v % 11 == 0 ? '\n' : ' ');
        }
      } else if (kind < 5) {  // vertex records: position, normal, uv
        for (u32 i = 0; out.size() < end; ++i) {
          const float t = float(i) * 0.01f;
          const float values[8] = {std::sin(t) * 10.0f, std::cos(t * 0.7f) * 10.0f, t,   0.0f, 1.0f, 0.0f,
                                   float(i % 64) / 64.0f, float(i / 64 % 64) / 64.0f};
          const u8* p = reinterpret_cast<const u8*>(values);
          out.insert(out.end(), p, p + sizeof values);
        }
      } else if (kind < 6) {  // triangle indices
        for (u32 i = 0; out.size() < end; ++i) {
          const u16 tri[3] = {u16(i), u16(i + 1), u16(i + 64 + r.next() % 2)};
          const u8* p = reinterpret_cast<const u8*>(tri);
          out.insert(out.end(), p, p + sizeof tri);
        }
      } else if (kind < 7) {  // a gradient image with some noise
        for (u32 i = 0; out.size() < end; ++i) {
          const u32 x = i % 512;
          const u32 y = i / 512;
          out.push_back(u8((x + y) / 4 + (r.next() % 8 == 0 ? r.next() % 4 : 0)));
        }
      } else {  // random
        while (out.size() < end) out.push_back(u8(r.next() >> 24));
      }
    }
    out.resize(size_t(kSize));
    return out;
  }();
  return data;
}

const std::vector<u8>& packed(s32 method) {
  static std::map<s32, std::vector<u8>> members;
  auto found = members.find(method);
  if (found == members.end()) {
    found = members.emplace(method, RvTools::rvzPack(corpus().data(), kSize, method)).first;
  }
  return found->second;
}

const std::vector<u8>& deflated() {
  static const std::vector<u8> bytes = [] {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<u8> out(deflateBound(&z, kSize));
    z.next_in = const_cast<Bytef*>(corpus().data());
    z.avail_in = kSize;
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
  }();
  return bytes;
}

void BM_Rvz(benchmark::State& state) {
  const s32 method = s32(state.range(0));
  const std::vector<u8>& member = packed(method);
  std::vector<u8> out(static_cast<size_t>(kSize));
  Rv::RvzInputStream stream;
  for (auto _ : state) {
    Rv::MemoryInputStream source(member.data(), s32(member.size()));
    stream.setStream(&source, kSize, method);
    if (stream.read(out.data(), kSize) != kSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(out.data());
  }
  if (std::memcmp(out.data(), corpus().data(), size_t(kSize)) != 0) state.SkipWithError("wrong bytes");
  state.SetBytesProcessed(state.iterations() * s64(kSize));
  state.counters["ratio"] = double(member.size()) / kSize;
}

void BM_Inflate_Zlib(benchmark::State& state) {
  const std::vector<u8>& in = deflated();
  std::vector<u8> out(static_cast<size_t>(kSize));
  for (auto _ : state) {
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = kSize;
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
    inflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  }
  if (std::memcmp(out.data(), corpus().data(), size_t(kSize)) != 0) state.SkipWithError("wrong bytes");
  state.SetBytesProcessed(state.iterations() * s64(kSize));
  state.counters["ratio"] = double(in.size()) / kSize;
}

BENCHMARK(BM_Rvz)->ArgName("method")->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inflate_Zlib)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  rvtest::RateReporter reporter("bytes_per_second");
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  const char* names[] = {"", "LZSS", "T1", "LZ and Huffman", "T2"};
  for (s32 method = 1; method <= 4; ++method) {
    const double r = reporter.rate("BM_Rvz/method:" + std::to_string(method));
    std::printf("method %d (%s): %.0f MB/s, packed to %.1f%%\n", method, names[method], r / 1e6,
                100.0 * double(packed(method).size()) / kSize);
  }
  const double ours = reporter.rate("BM_Rvz/method:3");
  const double zlib = reporter.rate("BM_Inflate_Zlib");
  std::printf("zlib inflate: %.0f MB/s, packed to %.1f%%\n", zlib / 1e6, 100.0 * double(deflated().size()) / kSize);
  std::printf("LZ and Huffman decoder vs zlib inflate: ratio %.2f\n", ours / zlib);
  return 0;
}
