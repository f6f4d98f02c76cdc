// The particle sprite fill: 2,000 live particles written as vertices, by
// the general procedure and by each of the six shortcuts, on settings the
// shortcut serves (BM_Fill/<type>/0 the general procedure, /1 the
// shortcut). The closing lines print the general fill's time on each
// setting (target: at most 167 us, 1/100 of a 60 Hz frame) and each
// shortcut's speed-up over it, naming those under 1.3x (processor time,
// medians of five runs).
#include "rv/scene/ParticleEmitter.h"
#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Rv;
using namespace Rv::Fp;

namespace {

constexpr s32 kParticles = 2000;

void line(ParticleParameter& p, float a, float b) {
  p.keys.removeAll();
  p.startValue = a;
  p.endValue = b;
}

void keyed(ParticleParameter& p, std::initializer_list<ParticleParameter::Key> keys) {
  p.keys.removeAll();
  for (const auto& k : keys) p.keys.add(k);
}

// An emitter of 2,000 live particles whose settings the shortcut `type`
// serves.
std::unique_ptr<ParticleEmitter> emitterFor(s32 type) {
  using P = ParticleEmitter;
  auto e = std::make_unique<ParticleEmitter>();
  const u32 mode = (type == 4 || type == 6) ? 1u : 0u;
  const u32 frames = type == 6 ? 1u : 0u;
  e->flags = P::kLooping | P::kMirrorHorizontal | P::kMirrorVertical | P::kRandomSpin | (mode << P::kDrawModeShift) |
             (frames << P::kFrameModeShift);
  e->duration = 1.0f;
  e->seed = 31;
  e->setMaxParticles(kParticles);
  auto* shape = new ParticleEmitterShape_Sphere();
  shape->radiusA = 0.5f;
  shape->radiusB = 1.0f;
  shape->angle1 = 0.8f;
  e->setShape(shape);
  line(e->parameters[P::kEmissionRate], 1000, 1000);
  line(e->parameters[P::kLifeMin], 100, 100);
  line(e->parameters[P::kLifeMax], 150, 150);
  line(e->parameters[P::kSpeedMin], 0.5f, 0.5f);
  line(e->parameters[P::kSpeedMax], 2, 2);
  line(e->parameters[P::kSizeMin], 0.1f, 0.1f);
  line(e->parameters[P::kSizeMax], 0.3f, 0.3f);
  line(e->parameters[P::kSpinMin], -2, -2);
  line(e->parameters[P::kSpinMax], 2, 2);
  line(e->parameters[P::kSpinOverLife], 1, 0.5f);
  line(e->parameters[P::kSpeedOverLife], 1, 0.8f);
  e->stretchBase = 0.5f;
  e->stretchBySpeed = 0.3f;
  e->atlasColumns = 4;
  e->atlasRows = 4;
  e->frameCount = 16;
  e->framesPerSecond = 10;
  e->initialAngleMin = mode == 0 ? -3.0f : 0.0f;
  e->initialAngleMax = mode == 0 ? 3.0f : 0.0f;
  const bool alphaKeyed = type >= 3;
  const bool colourLines = type == 5 || type == 6;
  if (alphaKeyed)
    keyed(e->parameters[P::kAlphaOverLife], {{0, 0}, {0.1f, 1}, {0.6f, 0.8f}, {1, 0}});
  else
    line(e->parameters[P::kAlphaOverLife], 1, 0);
  line(e->parameters[P::kRedOverLife], 1, colourLines ? 0.2f : 1.0f);
  line(e->parameters[P::kGreenOverLife], 0.6f, colourLines ? 0.4f : 0.6f);
  line(e->parameters[P::kBlueOverLife], 0.1f, colourLines ? 1.0f : 0.1f);
  if (type == 2) {
    keyed(e->parameters[P::kWidthOverLife], {{0, 0.5f}, {0.2f, 1}, {0.7f, 1.2f}, {1, 2}});
    keyed(e->parameters[P::kHeightOverLife], {{0, 0.5f}, {0.3f, 1}, {0.8f, 1.1f}, {1, 2}});
  } else {
    line(e->parameters[P::kWidthOverLife], 1, 2);
    line(e->parameters[P::kHeightOverLife], 1, 1.5f);
  }
  e->reset();
  const Matrix_float m;
  for (int i = 0; i < 100 && e->particleCount < kParticles; ++i) e->process(0.1f, m);
  e->setStopped(true);
  e->optimizeType = -1;
  e->setOptimizeType();
  return e;
}

Matrix_float camera() {
  Matrix_float c;
  c.rotateY_float(0.4f);
  c.rotateX_float(-0.3f);
  c.setTranslation(Vector3_float{0, 1, 5});
  return c;
}

void BM_Fill(benchmark::State& state) {
  const s32 type = s32(state.range(0));
  const bool shortcut = state.range(1) != 0;
  auto e = emitterFor(type);
  if (e->optimizeType != type || e->particleCount != kParticles) {
    state.SkipWithError("the settings do not choose the shortcut");
    return;
  }
  std::vector<u8> out(size_t(kParticles) * ParticleEmitter::kSpriteBytes);
  const Matrix_float model, cam = camera();
  for (auto _ : state) {
    benchmark::DoNotOptimize(e->fillSpriteVertexBuffer(out.data(), model, cam, DisplayOrientation::Rotation0,
                                                       shortcut ? type : 0, 0, e->particleCount));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
}
// Each shortcut right after the general procedure on its settings, so that
// both meet the same load on the machine; the medians of five runs.
void fillArguments(benchmark::internal::Benchmark* b) {
  for (int type = 1; type <= 6; ++type) b->Args({type, 0})->Args({type, 1});
}
BENCHMARK(BM_Fill)->Apply(fillArguments)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  rvtest::RateReporter reporter("items_per_second");
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  std::string slow;
  double worstGeneral = 0.0;
  for (int type = 1; type <= 6; ++type) {
    const std::string base = "BM_Fill/" + std::to_string(type) + "/";
    // From the processor-time rates (particles per second), which a loaded
    // machine disturbs less than the wall-clock times.
    const double generalRate = reporter.rate(base + "0/repeats:5");
    const double fastRate = reporter.rate(base + "1/repeats:5");
    const double general = 1e6 * kParticles / generalRate;
    const double fast = 1e6 * kParticles / fastRate;
    if (general > worstGeneral) worstGeneral = general;
    const double speedUp = general / fast;
    std::printf("type %d: general %.1f us, shortcut %.1f us, speed-up %.2fx\n", type, general, fast, speedUp);
    if (speedUp < 1.3) slow += " type " + std::to_string(type) + " (" + std::to_string(speedUp).substr(0, 4) + "x)";
  }
  std::printf("general fill of %d particles: at most %.1f us (target <= 167)\n", kParticles, worstGeneral);
  std::printf("shortcuts under 1.3x:%s\n", slow.empty() ? " none" : slow.c_str());
  return 0;
}
