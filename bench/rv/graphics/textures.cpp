// DXT1/DXT5 decode and encode throughput on a 2048x2048 image, ours and
// libsquish's side by side (its decompressor and its fastest compressor,
// the range fit), in megapixels per second of wall time, block by block
// on one thread each (a 512x512 image in smoke mode). The ratios are
// printed at the end.
#include "rv/graphics/Dxt.h"

#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>
#include <squish.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Times decoding and encoding in both formats over one shared synthetic image. The decoders read
// blocks that libsquish packed beforehand and that are kept per format, so both sides get the same
// bytes; the encoders cut their 4x4 blocks out of the image inside the timed loop. Every benchmark
// ends by setting the same megapixel counter, which the reporter picks up by name and main turns
// into ratios. The side has to be a multiple of 4, because the loops walk whole blocks and pad
// nothing.
const int kSize = rvtest::benchSmoke() ? 512 : 2048;
// 512 * 512 = 262,144 blocks at full size, 128 * 128 = 16,384 in smoke mode.
const int kBlocks = (kSize / 4) * (kSize / 4);
const double kMegapixels = double(kSize) * kSize / 1e6;

// A photo-like test image: smooth gradients, edges and some noise.
const std::vector<u8>& image() {
  static std::vector<u8> rgba = [] {
    std::vector<u8> p(std::size_t(kSize) * kSize * 4);
    // The fixed seed gives the same pixels in every run, so results of different runs can be
    // compared.
    std::mt19937 random(3);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        u8* q = &p[(std::size_t(y) * kSize + std::size_t(x)) * 4];
        const int noise = int(random() % 12);
        // The mask wraps the sum: at x = 2040 the gradient gives 255, and a noise of 3 makes it
        // 258 & 255 = 2, a sharp jump within smooth red.
        q[0] = u8((x / 8 + noise) & 255);
        q[1] = u8(((x + y) / 16) & 255);
        q[2] = u8(((x / 64) % 2 ? 200 : 40) + noise);
        q[3] = u8((y / 8) & 255);
      }
    }
    return p;
  }();
  return rgba;
}

// The image's blocks as encoded once by libsquish, as input for decoding.
const std::vector<u8>& blocks(int flags) {
  static std::map<int, std::vector<u8>> cache;
  // A new key creates an empty vector, which marks a format as not yet encoded. References handed
  // out earlier stay valid when another format is added, since std::map does not move its
  // elements.
  auto& b = cache[flags];
  if (b.empty()) {
    b.resize(std::size_t(squish::GetStorageRequirements(kSize, kSize, flags)));
    // The range fit flag joins only this call; the cache key stays the flags as passed in, which
    // the decoder uses too.
    squish::CompressImage(image().data(), kSize, kSize, b.data(), flags | squish::kColourRangeFit);
  }
  return b;
}

// Splits block (bx, by) into packed RGB and a separate alpha plane, the layout our encoder takes.
// With a side of 2048, block (1, 2), j = 3, i = 0 is pixel (4, 11), read from byte (11 * 2048 + 4)
// * 4 = 90,128. Nothing is clamped, so bx and by must stay below kSize / 4.
void gatherBlock(int bx, int by, u8 rgb[48], u8 alpha[16]) {
  const u8* src = image().data();
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      const u8* p = src + (std::size_t(by * 4 + j) * kSize + std::size_t(bx * 4 + i)) * 4;
      std::memcpy(rgb + 3 * (j * 4 + i), p, 3);
      alpha[j * 4 + i] = p[3];
    }
  }
}

void report(benchmark::State& state, const char* name) {
  // The library multiplies the value by the iterations and divides by the elapsed time: 10 passes
  // over 4.19 megapixels in 0.5 s give about 84. The counter's name must equal the one given to
  // the reporter in main.
  state.counters["MPix/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(name);
}

void BM_OursDecode(benchmark::State& state, bool dxt5) {
  const auto& in = blocks(dxt5 ? squish::kDxt5 : squish::kDxt1);
  // Our DXT1 decoder yields no alpha, so its image has 3 bytes per pixel, against 4 for DXT5.
  std::vector<u8> out(std::size_t(kSize) * kSize * (dxt5 ? 4 : 3));
  const int bytes = dxt5 ? 16 : 8;
  const int pixel = dxt5 ? 4 : 3;
  for (auto _ : state) {
    const u8* block = in.data();
    for (int by = 0; by < kSize / 4; ++by) {
      for (int bx = 0; bx < kSize / 4; ++bx, block += bytes) {
        u8 rgb[48], alpha[16];
        if (dxt5) {
          Rv::Dxt::decompressDxt5(block, rgb, alpha);
        } else {
          Rv::Dxt::decompressDxt1(block, rgb);
        }
        // Puts the decoded block in its place in the image, so this copying is timed as well. DXT1
        // rows go over whole, 4 pixels * 3 bytes = 12; DXT5 has to interleave colour and alpha
        // pixel by pixel.
        for (int j = 0; j < 4; ++j) {
          u8* row = &out[(std::size_t(by * 4 + j) * kSize + std::size_t(bx * 4)) * std::size_t(pixel)];
          if (!dxt5) {
            std::memcpy(row, rgb + 12 * j, 12);
            continue;
          }
          for (int i = 0; i < 4; ++i) {
            std::memcpy(row + 4 * i, rgb + 3 * (j * 4 + i), 3);
            row[4 * i + 3] = alpha[j * 4 + i];
          }
        }
      }
    }
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat the written pixels as observed, so it cannot drop the stores.
    benchmark::ClobberMemory();
  }
  report(state, dxt5 ? "ours DXT5 decode" : "ours DXT1 decode");
}

void BM_SquishDecode(benchmark::State& state, bool dxt5) {
  // Block by block on one thread, as ours (its image call spreads the work
  // over threads).
  const int flags = dxt5 ? squish::kDxt5 : squish::kDxt1;
  const auto& in = blocks(flags);
  const int bytes = dxt5 ? 16 : 8;
  std::vector<u8> out(std::size_t(kSize) * kSize * 4);
  for (auto _ : state) {
    const u8* block = in.data();
    for (int by = 0; by < kSize / 4; ++by) {
      for (int bx = 0; bx < kSize / 4; ++bx, block += bytes) {
        u8 rgba[64];
        squish::Decompress(rgba, block, flags);
        for (int j = 0; j < 4; ++j) {
          // The decoder delivers RGBA for both formats, so a row is always 4 * 4 = 16 bytes.
          std::memcpy(&out[(std::size_t(by * 4 + j) * kSize + std::size_t(bx * 4)) * 4], rgba + 16 * j, 16);
        }
      }
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  report(state, dxt5 ? "libsquish DXT5 decode" : "libsquish DXT1 decode");
}

void BM_OursEncode(benchmark::State& state, bool dxt5) {
  std::vector<u8> out(std::size_t(kBlocks) * (dxt5 ? 16 : 8));
  for (auto _ : state) {
    u8* block = out.data();
    for (int by = 0; by < kSize / 4; ++by) {
      for (int bx = 0; bx < kSize / 4; ++bx) {
        u8 rgb[48], alpha[16];
        // Gathering counts towards the time, as the row copies do in the libsquish encode loop.
        gatherBlock(bx, by, rgb, alpha);
        if (dxt5) {
          Rv::Dxt::compressDxt5_YCbCr(rgb, alpha, block, 0.5f);
          block += 16;
        } else {
          Rv::Dxt::compressDxt1_YCbCr(rgb, block, 0.5f);
          block += 8;
        }
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  report(state, dxt5 ? "ours DXT5 encode" : "ours DXT1 encode");
}

void BM_SquishEncode(benchmark::State& state, bool dxt5) {
  const int flags = (dxt5 ? squish::kDxt5 : squish::kDxt1) | squish::kColourRangeFit;
  const int bytes = dxt5 ? 16 : 8;
  std::vector<u8> out(std::size_t(kBlocks) * std::size_t(bytes));
  // Fetched ahead of the loop, so that building the image is not timed here.
  const u8* src = image().data();
  for (auto _ : state) {
    u8* block = out.data();
    for (int by = 0; by < kSize / 4; ++by) {
      for (int bx = 0; bx < kSize / 4; ++bx, block += bytes) {
        u8 rgba[64];
        for (int j = 0; j < 4; ++j) {
          std::memcpy(rgba + 16 * j, src + (std::size_t(by * 4 + j) * kSize + std::size_t(bx * 4)) * 4, 16);
        }
        squish::Compress(rgba, block, flags);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  report(state, dxt5 ? "libsquish DXT5 encode (range fit)" : "libsquish DXT1 encode (range fit)");
}

}  // namespace

// main looks the results up by function and capture name, such as BM_OursDecode/dxt1, so a rename
// here must be repeated there.
BENCHMARK_CAPTURE(BM_OursDecode, dxt1, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SquishDecode, dxt1, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OursDecode, dxt5, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SquishDecode, dxt5, true)->Unit(benchmark::kMillisecond)->UseRealTime();
// Our encoders run a set number of iterations instead of letting the library choose one.
BENCHMARK_CAPTURE(BM_OursEncode, dxt1, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rvtest::fixedCount(2, 1));
BENCHMARK_CAPTURE(BM_SquishEncode, dxt1, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OursEncode, dxt5, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rvtest::fixedCount(2, 1));
BENCHMARK_CAPTURE(BM_SquishEncode, dxt5, true)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  rvtest::RateReporter reporter("MPix/s");
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  auto ratio = [&](const char* ours, const char* theirs, const char* what) {
    // Above 1 ours is faster: 300 against 200 MPix/s prints 1.50x.
    const double a = reporter.rate(ours), b = reporter.rate(theirs);
    std::printf("%-12s ours %8.1f MPix/s, libsquish %8.1f MPix/s, ratio %.2fx\n", what, a, b, a / b);
  };
  ratio("BM_OursDecode/dxt1", "BM_SquishDecode/dxt1", "DXT1 decode");
  ratio("BM_OursDecode/dxt5", "BM_SquishDecode/dxt5", "DXT5 decode");
  ratio("BM_OursEncode/dxt1", "BM_SquishEncode/dxt1", "DXT1 encode");
  ratio("BM_OursEncode/dxt5", "BM_SquishEncode/dxt5", "DXT5 encode");
  return 0;
}
