// Evaluating transform channels: 1,000 channels of 100 keys each (keys 1/30 s
// apart, each channel with its own phase and path), played frame by frame
// at 60 frames per second from the key position kept in a cache block
// (forward playback, wrapping to random access at the end as an iterator
// does), and evaluated at random times by key search (random access). The
// float-keyed translation + rotation kind and its packed form are measured;
// each channel hands its matrix to a target. The last lines print the cost
// of one channel evaluation in nanoseconds.
#include "lib/RvaWriter.h"
#include "rv/graphics/Animatable.h"
#include "rv/scene/AnimationChannel.h"
#include "rv/MemoryInputStream.h"
#include "rv/Matrix.h"
#include "rv/TypeInfo.h"
#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Builds two sets of channels from the same generated keys, one float-keyed and one packed, by
// writing each record to memory and reading it back through the library's own reader. The
// benchmarks step all channels once per iteration, passing one cursor over a shared cache through
// them in a fixed order. One plays time forward and the other jumps between times prepared in
// advance; both express their result as nanoseconds per channel, which main prints.
constexpr int kChannels = 1000;
constexpr int kKeys = 100;
constexpr float kKeyStep = 1.0f / 30.0f;
constexpr float kFrame = 1.0f / 60.0f;
// The last key's time: 99 steps of 1/30 s, 3.3 s.
constexpr float kEnd = kKeyStep * (kKeys - 1);

// Adds up parts of every matrix it receives, so that the evaluations have a result the compiler
// must keep.
class Sink : public Rv::Animatable {
 public:
  u32 animatableCategory() const override { return Rv::kAnimatableCategorySpace; }
  const Rv::IString& animatableName() const override { return noName(); }
  void animatableSet(int, const Rv::Matrix_float& m) override { sum += m.m[12] + m.m[0]; }
  float sum = 0.0f;
};

std::vector<RvTools::RvaPlacementKey> keysOf(int channel) {
  std::vector<RvTools::RvaPlacementKey> keys;
  const float phase = 0.013f * float(channel);
  for (int k = 0; k < kKeys; ++k) {
    RvTools::RvaPlacementKey key;
    key.time = kKeyStep * float(k);
    // The angle grows by 0.05 per key, 4.95 radians over a channel, and the phase shifts every
    // channel's curve by 0.013 against its neighbour's.
    const float a = phase + 0.05f * float(k);
    key.translation[0] = 3.0f * std::sin(a);
    key.translation[1] = 0.5f * float(channel % 17);
    key.translation[2] = std::cos(2.0f * a);
    const float half = 0.5f * a;
    // A unit axis (0.2304 + 0.36 + 0.4096 = 1), so with the sine and cosine of the half angle the
    // rotation is a unit quaternion.
    const float axis[3] = {0.48f, 0.6f, 0.64f};
    for (int c = 0; c < 3; ++c) key.rotation[c] = std::sin(half) * axis[c];
    key.rotation[3] = std::cos(half);
    keys.push_back(key);
  }
  return keys;
}

using Channels = std::vector<Rv::SharedPointer<Rv::AnimationChannel_float>>;

Channels makeChannels(bool packed) {
  // Runs once, on the first call and before any channel is read: it refers to the channel types'
  // link symbol and updates the type registry.
  static const bool registered = ((void)Rv::ForceLink::animationChannels, Rv::TypeInfo::update(), true);
  (void)registered;
  Channels channels;
  for (int i = 0; i < kChannels; ++i) {
    const RvTools::RvaChannel record = packed ? RvTools::RvaChannel::packedTranslationRotation(30, keysOf(i))
                                              : RvTools::RvaChannel::translationRotation(keysOf(i));
    std::vector<u8> bytes;
    // The type id goes in front of the record, low byte first: 0x01020304 would become 04 03 02
    // 01.
    for (int b = 0; b < 4; ++b) bytes.push_back(u8(record.typeId >> (8 * b)));
    bytes.insert(bytes.end(), record.record.begin(), record.record.end());
    Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
    channels.push_back(Rv::AnimationChannel_float::read(stream));
  }
  return channels;
}

// The first call builds both sets, whichever is asked for. The benchmarks call it ahead of their
// loops, so this is not timed.
const Channels& channelsOf(bool packed) {
  static const Channels floatKeys = makeChannels(false);
  static const Channels packedKeys = makeChannels(true);
  return packed ? packedKeys : floatKeys;
}

void BM_Forward(benchmark::State& state) {
  const Channels& channels = channelsOf(state.range(0) != 0);
  Sink sink;
  std::vector<u8> cache;
  // One block for all channels, as large as their cache sizes together.
  for (const auto& c : channels) cache.resize(cache.size() + size_t(c->cacheSize()));
  float t = 0.0f;
  // The cache holds only zeros at first, so the first frame must search for its keys before
  // forward playback can rely on it.
  bool rewound = true;
  for (auto _ : state) {
    // Starts at the front again each frame; the channels must come in the same order every time to
    // meet their own cached positions.
    Rv::Pointer cursor(cache.data(), s32(cache.size()));
    for (const auto& c : channels) {
      if (rewound) {
        c->setToAndApply(t, sink, 0, cursor);
      } else {
        c->forwardToAndApply(t, sink, 0, cursor);
      }
    }
    t += kFrame;
    // Playback runs 0.1 s past the last key, to about 3.4 s or 205 frames, so roughly one frame in
    // 205 is a search.
    rewound = t > kEnd + 0.1f;
    if (rewound) t = 0.0f;
  }
  benchmark::DoNotOptimize(sink.sum);
  // The rate is evaluations / 1e9 per second, and inverting it gives nanoseconds each: 10
  // iterations in 1 ms are 10,000 evaluations, hence 100 ns.
  state.counters["ns_per_channel"] = benchmark::Counter(double(state.iterations()) * kChannels / 1e9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Random(benchmark::State& state) {
  const Channels& channels = channelsOf(state.range(0) != 0);
  Sink sink;
  std::vector<u8> cache;
  for (const auto& c : channels) cache.resize(cache.size() + size_t(c->cacheSize()));
  std::vector<float> times(4096);
  u32 x = 12345;
  for (float& time : times) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // The top 24 bits give a fraction from 0 to just under 1, so times run from -0.1 to about 3.4
    // s and also fall before the first key and after the last.
    time = (kEnd + 0.2f) * float(x >> 8) / float(1 << 24) - 0.1f;
  }
  size_t next = 0;
  for (auto _ : state) {
    const float t = times[next];
    // The mask wraps 4095 + 1 to 0, which works only while the number of times is a power of two.
    next = (next + 1) & (times.size() - 1);
    Rv::Pointer cursor(cache.data(), s32(cache.size()));
    for (const auto& c : channels) c->setToAndApply(t, sink, 0, cursor);
  }
  benchmark::DoNotOptimize(sink.sum);
  state.counters["ns_per_channel"] = benchmark::Counter(double(state.iterations()) * kChannels / 1e9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Forward)->ArgName("packed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Random)->ArgName("packed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  rvtest::RateReporter reporter("ns_per_channel");
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  const char* kinds[] = {"float keys", "packed keys"};
  for (int packed = 0; packed < 2; ++packed) {
    // Repeats the argument name and value the library puts into the benchmark names, as in
    // BM_Forward/packed:1.
    const std::string arg = "/packed:" + std::to_string(packed);
    std::printf("forward playback, %s: %.1f ns per channel evaluation\n", kinds[packed],
                reporter.rate("BM_Forward" + arg));
    std::printf("random access, %s: %.1f ns per channel evaluation\n", kinds[packed], reporter.rate("BM_Random" + arg));
  }
  return 0;
}
