// Dials and the on-screen stick, per frame.
//
// BM_DialSettle: a horizontal dial of 20 options one unit wide under a
// window of 4, stepped forward with the button speed and settling, again
// and again, one Update a frame (the visible options change as it turns
// and wraps). BM_StickDrag: a stick being dragged round a circle that
// leaves its travel radius half of the time, one emulation step a frame
// (the value and the callback, as Update does while the touch lasts). Each
// line prints its time as a fraction of a 60 Hz frame (target at most
// 1/200 = 0.005); "allocs" counts the heap allocations over 1,000 frames
// (target 0).
#include "GUI/Components/DialSwitch.h"
#include "GUI/Components/OnScreenStick.h"

#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr f32 kDt = 1.0f / 60;

class BenchDial : public cDialSwitchBaseComponent {
 public:
  BenchDial() {
    m_Orientation = kHorizontal;
    m_ButtonSpeed = 3.0f;
    m_Scroller.m_MaxSpeed = 4.0f;
    m_Scroller.m_Acceleration = 8.0f;
    m_Scroller.m_Deceleration = 8.0f;
  }
  void InitOptions() override {
    m_StripLength = 20;
    m_Window = 4;
  }
  void DeactivateVisibleOptions(bool) override {}
  void DeactivateVisibleOption(s32) override { ++removed; }
  void SetupVisibleOption(sVisibleOption& option, f32) override { option.m_UserWord = u32(option.m_Option); }
  void UpdateVisibleOption(const sVisibleOption&, f32 offset, f32) override { sum += offset; }
  s32 GetOptionNum() const override { return 20; }
  sOptionInfo GetOptionInfo(s32 i) const override { return {f32(i) + 0.5f, 1.0f}; }
  void Frame() {
    if (GetState() == STATE_IDLE) {
      Next();
      Next();
    }
    Update(kDt);
  }
  f32 sum = 0;
  s32 removed = 0;
};

class BenchStick : public cOnScreenStickBaseComponent {
 public:
  void OnStickPositionChanged() override { sum += GetStickValue().x + GetStickValue().y; }
  void MoveStickToPosition() override {}
  void Frame() {
    angle += 0.05f;
    const f32 r = 0.7f * (1.0f + 0.5f * std::sin(angle * 0.3f));
    Emulate({r * std::cos(angle), r * std::sin(angle)});
  }
  f32 angle = 0;
  f32 sum = 0;
};

template <class T>
void Run(benchmark::State& state, T& item) {
  for (auto _ : state) {
    item.Frame();
    benchmark::DoNotOptimize(item.sum);
  }
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 1000; ++i) item.Frame();
  state.counters["allocs"] = double(counter.stop());
}

void BM_DialSettle(benchmark::State& state) {
  BenchDial dial;
  dial.Activate();
  Run(state, dial);
}
BENCHMARK(BM_DialSettle)->Unit(benchmark::kMicrosecond);

void BM_StickDrag(benchmark::State& state) {
  BenchStick stick;
  stick.Activate();
  stick.SetRadii(1.0f, 0.3f);
  stick.StartEmulation();
  Run(state, stick);
}
BENCHMARK(BM_StickDrag)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  rvtest::RateReporter reporter;
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  constexpr double kFrameUs = 1e6 / 60.0;
  for (const char* name : {"BM_DialSettle", "BM_StickDrag"}) {
    const double us = reporter.time(name);
    std::printf("%s: %.4f us per frame, %.6f of a 60 Hz frame (target at most 0.005); allocs over 1,000 frames: %.0f "
                "(target 0)\n",
                name, us, us / kFrameUs, reporter.counter(name, "allocs"));
  }
  return 0;
}
