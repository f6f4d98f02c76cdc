// Particle emitters: one step of 2,000 live particles under two force
// fields (a constant one and an exponential pull) with keyed curves, and
// 1,000 births per shape kind. The last lines print the step in
// microseconds (target: at most 167, 1/100 of a 60 Hz frame) and the
// allocations counted in the steps (target: 0).
#include "rv/scene/ForceField.h"
#include "rv/scene/ParticleEmitter.h"
#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace Rv;
using namespace Rv::Fp;

namespace {

// Measures emitter steps in a scene that ties one emitter to two force fields and sets all its
// curves. The step benchmark and the closing report first fill the emitter to 2,000 particles,
// then stop it, so that only the movement of a constant crowd is timed; the birth benchmark
// instead resets and refills it in every iteration. The report takes its own timings and counts
// allocations, apart from the library's measurements.
void constant(ParticleParameter& p, float v) {
  p.startValue = v;
  p.endValue = v;
}

// Replaces whatever keys the curve had, adding the new ones in the order given.
void keyed(ParticleParameter& p, std::initializer_list<ParticleParameter::Key> keys) {
  p.keys.removeAll();
  for (const auto& k : keys) p.keys.add(k);
}

// The emitter is given the addresses of both fields. They are declared before it, and since
// members are destroyed in reverse order, they outlive it. A copied Scene would have an emitter
// that still refers to the first one's fields.
struct Scene {
  ForceField_Constant wind;
  ForceField_PointExponentialDecay pull;
  ParticleEmitter emitter;

  explicit Scene(ParticleEmitterShape* shape, float rate, s32 capacity, float life) {
    wind.force = Vector3_float{0.0f, 0.0f, -9.8f};
    pull.strength = 2.0f;
    pull.decay = 0.5f;
    Matrix_float at;
    at.loadTranslation({0.0f, 0.0f, 2.0f});
    pull.setMatrix(at);
    emitter.setShape(shape);
    emitter.duration = 2.0f;
    emitter.flags = ParticleEmitter::kLooping | ParticleEmitter::kMirrorHorizontal | ParticleEmitter::kRandomSpin;
    emitter.setMaxParticles(capacity);
    constant(emitter.parameters[ParticleEmitter::kEmissionRate], rate);
    constant(emitter.parameters[ParticleEmitter::kLifeMin], life);
    // Lives range from the given value to half as much again: 100 becomes 100 to 150 s.
    constant(emitter.parameters[ParticleEmitter::kLifeMax], life * 1.5f);
    constant(emitter.parameters[ParticleEmitter::kSpeedMin], 1.0f);
    constant(emitter.parameters[ParticleEmitter::kSpeedMax], 2.0f);
    constant(emitter.parameters[ParticleEmitter::kSizeMin], 0.1f);
    constant(emitter.parameters[ParticleEmitter::kSizeMax], 0.2f);
    keyed(emitter.parameters[ParticleEmitter::kSpeedOverLife], {{0, 1}, {0.5f, 0.8f}, {1, 0.2f}});
    keyed(emitter.parameters[ParticleEmitter::kAlphaOverLife], {{0, 0}, {0.1f, 1}, {1, 0}});
    keyed(emitter.parameters[ParticleEmitter::kWidthOverLife], {{0, 1}, {1, 2}});
    keyed(emitter.parameters[ParticleEmitter::kAccelerationX], {{0, 0}, {0.5f, 1}, {1, 0}});
    emitter.forceFields.add(&wind);
    emitter.forceFields.add(&pull);
    emitter.seed = 17;
    // Comes last, after the shape, curves, fields and seed are in place, so the run starts from
    // the finished settings.
    emitter.reset();
  }
};

// Makes a new shape on the heap for each call; callers pass it straight to a Scene, which hands it
// to the emitter.
ParticleEmitterShape* shapeOf(int kind) {
  switch (kind) {
    case 0: {
      auto* s = new ParticleEmitterShape_OmniZ();
      s->angle1 = 1.0f;
      return s;
    }
    case 1: {
      auto* s = new ParticleEmitterShape_PlaneZ();
      s->width = s->height = 1.0f;
      s->angle1 = 0.5f;
      return s;
    }
    case 2: {
      auto* s = new ParticleEmitterShape_DiskJetZ();
      s->sizeX = s->sizeY = 1.0f;
      s->tilt1 = 0.5f;
      return s;
    }
    case 3: {
      auto* s = new ParticleEmitterShape_CylinderSurface();
      s->radiusX = s->radiusY = 1.0f;
      s->height = 2.0f;
      s->angle1 = 0.5f;
      return s;
    }
    // Kind 4, and any other number, gives the sphere.
    default: {
      auto* s = new ParticleEmitterShape_Sphere();
      s->radiusA = 1.0f;
      s->radiusB = 2.0f;
      s->angle1 = 0.5f;
      return s;
    }
  }
}

// 2,000 live particles (steady state: 1,000 per second living 2-3 s), no
// births in the measured step: the emitter is stopped.
void BM_Step2000(benchmark::State& state) {
  Scene scene(shapeOf(4), 1000.0f, 2000, 100.0f);
  const Matrix_float m;
  // At 1,000 births per second a step of 0.1 s adds about 100, so some 20 steps fill the emitter.
  // The limit of 100 steps ends the loop even if the count is never reached. Nothing dies
  // meanwhile, as 10 s at most is far below the shortest life of 100 s.
  for (int i = 0; i < 100 && scene.emitter.particleCount < 2000; ++i) scene.emitter.process(0.1f, m);
  scene.emitter.setStopped(true);
  for (auto _ : state) {
    // So short a step hardly ages the particles, which keeps their number steady through the
    // iterations.
    scene.emitter.process(1e-6f, m);
    benchmark::DoNotOptimize(scene.emitter.particles());
  }
}
BENCHMARK(BM_Step2000);

// 1,000 births in one step for each shape kind.
void BM_Births1000(benchmark::State& state) {
  Scene scene(shapeOf(int(state.range(0))), 1000.0f, 1000, 100.0f);
  const Matrix_float m;
  for (auto _ : state) {
    // Particles live at least 100 s and there is room for only 1,000, so the previous iteration's
    // must go before new ones can be born. The reset is part of the measured time.
    scene.emitter.reset();
    scene.emitter.process(1.0f, m);  // 1 s = half a cycle = 1,000 births
    benchmark::DoNotOptimize(scene.emitter.particles());
  }
}
// Both ends are included, so all five kinds run.
BENCHMARK(BM_Births1000)->DenseRange(0, 4);

void report() {
  Scene scene(shapeOf(4), 1000.0f, 2000, 100.0f);
  const Matrix_float m;
  for (int i = 0; i < 100 && scene.emitter.particleCount < 2000; ++i) scene.emitter.process(0.1f, m);
  scene.emitter.setStopped(true);
  const s32 live = scene.emitter.particleCount;
  double bestUs = 1e30;
  // Counting begins after the filling, whose allocations are not of interest here.
  rvtest::AllocationCounter counter;
  for (int run = 0; run < 50; ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) scene.emitter.process(1e-6f, m);
    // Averages ten steps per run, so that reading the clock weighs little; the fastest of the 50
    // runs is kept, being the one least disturbed by other load.
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / 10;
    if (us < bestUs) bestUs = us;
  }
  // Stopped before printing, so that anything printf allocates stays out of the count.
  const s64 allocations = counter.stop();
  std::printf("particle step, %d live particles, 2 fields, keyed curves: %.1f us (target <= 167)\n", int(live),
              bestUs);
  std::printf("allocations in the steps: %lld (target 0)\n", static_cast<long long>(allocations));
}

}  // namespace

int main(int argc, char** argv) {
  // If the benchmarks fail, the report is skipped and the exit code is 1.
  if (!rvtest::runBenchmarks(argc, argv)) return 1;
  report();
  return 0;
}
