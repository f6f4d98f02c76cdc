#include "Table/Light.h"

#include "TableFixtures.h"

#include "support/TestStreams.h"

#include "rv/MemoryInputStream.h"
#include "rv/graphics/EffectMaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Table::Light1;
using Table::SimpleLightController;

void addParameter(Rv::EffectMaterial& m, const char* name) {
  Rv::EffectMaterial::Parameter p;
  p.name = Rv::IString(name);
  m.parameters.add(p);
}

// n lamps driving a material each, under one or more controllers.
struct Lamps {
  std::vector<std::unique_ptr<Rv::EffectMaterial>> materials;
  std::vector<std::unique_ptr<Light1>> lamps;
  explicit Lamps(s32 n) {
    for (s32 i = 0; i < n; ++i) {
      materials.push_back(std::make_unique<Rv::EffectMaterial>());
      addParameter(*materials.back(), "amount");
      lamps.push_back(std::make_unique<Light1>());
      EXPECT_TRUE(lamps.back()->setMaterial(*materials.back()));
    }
  }
  void control(SimpleLightController& c, s32 priority) {
    for (auto& l : lamps) c.lights.add(l.get());
    c.initialize();
    c.priority = priority;
  }
  float value(s32 i) const { return materials[size_t(i)]->parameters[0].value[0]; }
};

void frame(std::initializer_list<Table::Processable*> all, float dt) {
  for (Table::Processable* p : all) p->process(dt);
}

TEST(Lamps, HighestPriorityClaimingControllerWinsTiesToTheFirst) {
  // Priorities 1 (steady on) and 3 (flashing once, no stay-active): the
  // lamp shows 3's pattern, then 1's from the frame after 3 lets go.
  Lamps l(1);
  SimpleLightController low, high;
  l.control(low, 1);
  l.control(high, 3);
  low.setFlashing(0, 0.0f, 0.0f, 0, true, 0.0f, true);
  high.setFlashing(0, 0.1f, 0.1f, 1, false, 0.0f, false);
  frame({&low, &high, l.lamps[0].get()}, 0.05f);
  EXPECT_EQ(l.value(0), 0.0f);  // 3's dark state
  frame({&low, &high, l.lamps[0].get()}, 0.05f);
  EXPECT_EQ(l.value(0), 1.0f);  // 3 ended (lit) and let go: 1's lit state
  high.setFlashing(0, 0.1f, 0.1f, 1, false, 0.0f, false);
  frame({&low, &high, l.lamps[0].get()}, 0.01f);
  EXPECT_EQ(l.value(0), 0.0f);
  EXPECT_EQ(l.lamps[0]->currentController(), &high);

  // Equal priorities: the controller added to the lamp first.
  Lamps e(1);
  SimpleLightController first, second;
  e.control(first, 2);
  e.control(second, 2);
  first.setFlashing(0, 0.0f, 0.0f, 0, false, 0.0f, true);
  second.setFlashing(0, 0.0f, 0.0f, 0, true, 0.0f, true);
  frame({&first, &second, e.lamps[0].get()}, 0.01f);
  EXPECT_EQ(e.lamps[0]->currentController(), &first);
  EXPECT_EQ(e.value(0), 0.0f);
  // Turned off, the first no longer claims: the second shows.
  first.setOff();
  frame({&first, &second, e.lamps[0].get()}, 0.01f);
  EXPECT_EQ(e.value(0), 1.0f);
}

TEST(Lamps, FlashCountEndsDarkOrLitAndReleases) {
  // The pattern's own state; the lamp shows it while the controller claims
  // it and keeps its last power once released.
  struct Case {
    s32 count;
    s32 litPeriods;
    u8 last;
  } cases[] = {{5, 3, 0}, {6, 4, 1}};
  for (const Case& c : cases) {
    Lamps l(1);
    SimpleLightController ctl;
    l.control(ctl, 1);
    ctl.setFlashing(0, 0.05f, 0.1f, c.count, true, 0.0f, false);
    s32 lit = 1;
    u8 was = 1;
    for (s32 f = 0; f < 100; ++f) {
      frame({&ctl, l.lamps[0].get()}, 0.005f);
      const u8 now = ctl.data(0).state;
      if (now && !was) ++lit;
      // Lit 0.05 s from 0, 0.15 and 0.3 s (and from 0.45 s for ever with
      // six changes), dark between; boundaries skipped.
      const double t = (f + 1) * 0.005, phase = std::fmod(t, 0.15);
      if (std::fabs(phase) > 0.002 && std::fabs(phase - 0.05) > 0.002 && std::fabs(phase - 0.15) > 0.002) {
        const bool expectLit = t < 0.45 ? phase < 0.05 : c.last == 1;
        EXPECT_EQ(now, expectLit ? 1 : 0) << c.count << " t " << t;
      }
      if (ctl.isActive(0)) EXPECT_EQ(l.value(0), float(now));
      was = now;
    }
    EXPECT_EQ(lit, c.litPeriods) << c.count;
    EXPECT_EQ(ctl.data(0).state, c.last) << c.count;
    EXPECT_TRUE(ctl.isFinished(0));
    EXPECT_FALSE(ctl.isActive(0));
    EXPECT_EQ(l.lamps[0]->currentController(), nullptr);
  }
}

TEST(Lamps, RunningLightByIndexIsTimedFromTheExactStart) {
  // delta 0.1: lamp 3 waits 0.3 s; its pattern (0.05 on, 0.1 off, for
  // ever) is timed from exactly 0.3 s whatever the frame.
  for (float dt : {1.0f / 60.0f, 1.0f / 30.0f, 0.05f}) {
    Lamps l(4);
    SimpleLightController ctl;
    l.control(ctl, 1);
    ctl.setRunningLight_idx(0.05f, 0.1f, -1, true, 0.1f, true);
    bool started = false;
    for (s32 f = 1; f <= 60; ++f) {
      ctl.process(dt);
      const double t = f * double(dt);
      const auto& d = ctl.data(3);
      if (!started && d.delay == 0.0f) {
        started = true;
        EXPECT_GE(t, 0.3 - 1e-5) << dt;
        EXPECT_LT(t - dt, 0.3 + 1e-5) << dt;
      }
      if (!started) continue;
      // Within the 0.15 s cycle begun at 0.3 s: lit for its first 0.05 s.
      const double phase = std::fmod(t - 0.3, 0.15);
      if (std::fabs(phase) < 1e-4 || std::fabs(phase - 0.05) < 1e-4 || std::fabs(phase - 0.15) < 1e-4) continue;
      EXPECT_EQ(d.state, phase < 0.05 ? 1 : 0) << "dt " << dt << " t " << t;
      EXPECT_NEAR(d.time, phase < 0.05 ? phase : phase - 0.05, 1e-4) << "dt " << dt << " t " << t;
    }
    EXPECT_TRUE(started);
  }
}

TEST(Lamps, FadeInReachesFullPowerAtItsRate) {
  Lamps l(1);
  SimpleLightController ctl;
  l.control(ctl, 1);
  l.lamps[0]->setFadeRates(10.0f, 10.0f);
  l.lamps[0]->setIntensity(2.0f);
  l.lamps[0]->setOffValue(0.5f);
  ctl.setFlashing(0, 0.0f, 0.0f, 0, true, 0.0f, true);
  for (s32 f = 0; f < 4; ++f) frame({&ctl, l.lamps[0].get()}, 0.025f);
  EXPECT_NEAR(l.lamps[0]->currentPower(), 1.0f, 1e-6f);
  EXPECT_NEAR(l.value(0), 2.0f, 1e-6f);
  // Halfway down: the off value plus half the range.
  ctl.setFlashing(0, 0.0f, 0.0f, 0, false, 0.0f, true);
  for (s32 f = 0; f < 2; ++f) frame({&ctl, l.lamps[0].get()}, 0.025f);
  EXPECT_NEAR(l.value(0), 0.5f + 0.5f * 1.5f, 1e-5f);
}

TEST(Lamps, DrivenParameterByName) {
  struct Case {
    std::vector<const char*> names;
    s32 expected;
  } cases[] = {{{"alpha", "amount", "additiveAmount"}, 2},
               {{"alpha", "amount", "amount"}, 1},
               {{"x", "alpha"}, 1},
               {{"x", "intensity"}, -1}};
  for (const Case& c : cases) {
    Rv::EffectMaterial m;
    for (const char* n : c.names) addParameter(m, n);
    Light1 lamp;
    EXPECT_EQ(lamp.setMaterial(m), c.expected >= 0);
    EXPECT_EQ(lamp.parameterIndex(0), c.expected);
  }
}

// Four lamps at x = 0, 1, 3, 6 along a row, bound to nodes of a model.
struct Row : ::testing::Test {
  Rv::Fp::Model model;
  Lamps l{4};
  SimpleLightController ctl;
  void SetUp() override {
    ASSERT_TRUE(rvtest::loadModel(model, rvtest::modelBytes("node root {\n"
                                                            "  node a {\n    translate 0 0 0\n  }\n"
                                                            "  node b {\n    translate 1 0 0\n  }\n"
                                                            "  node c {\n    translate 3 0 0\n  }\n"
                                                            "  node d {\n    translate 6 0 0\n  }\n}\n")));
    const char* names[] = {"a", "b", "c", "d"};
    for (s32 i = 0; i < 4; ++i) l.lamps[size_t(i)]->setNode(model.findSpaceByName(Rv::PureString(names[i])));
    l.control(ctl, 1);
  }
  std::vector<float> delays() const {
    std::vector<float> out;
    for (s32 i = 0; i < 4; ++i) out.push_back(ctl.data(i).delay);
    return out;
  }
};

TEST_F(Row, DelaysByRadiusAndDirection) {
  using V = std::vector<float>;
  struct Case {
    bool radial;
    float speed;
    V expected;
  } cases[] = {
      // From x = 1 outward at 2 m/s: distances 1, 0, 2, 5.
      {true, 2.0f, V{0.5f, 0.0f, 1.0f, 2.5f}},
      // Inward from the farthest (5 m) at 2 m/s: (d - 5) / -2.
      {true, -2.0f, V{2.0f, 2.5f, 1.5f, 0.0f}},
      // Along -x at 3 m/s: p = -x, smallest -6.
      {false, 3.0f, V{2.0f, 5.0f / 3.0f, 1.0f, 0.0f}},
      // A negative speed along a direction: every delay 0.
      {false, -3.0f, V{0.0f, 0.0f, 0.0f, 0.0f}},
      // Speed 0: no usable delay, every lamp starts at once.
      {true, 0.0f, V{0.0f, 0.0f, 0.0f, 0.0f}},
      {false, 0.0f, V{0.0f, 0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    if (c.radial) {
      ctl.setRunningLight_radial(0.1f, 0.1f, 2, true, Rv::Point3_float(1.0f, 0.0f, 0.0f), c.speed, false);
    } else {
      ctl.setRunningLight_linear(0.1f, 0.1f, 2, true, Rv::Vector3_float(-1.0f, 0.0f, 0.0f), c.speed, false);
    }
    const V got = delays();
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(got[i], c.expected[i], 1e-5f) << "radial " << c.radial << " speed " << c.speed << " lamp " << i;
      EXPECT_EQ(ctl.isActive(s32(i)), c.expected[i] == 0.0f);
    }
  }
}

TEST(Lamps, StateRecordsReadBack) {
  Lamps l(2);
  SimpleLightController ctl;
  l.control(ctl, 1);
  ctl.setRunningLight_idx(0.05f, 0.1f, 7, true, 0.1f, false);
  for (s32 f = 0; f < 9; ++f) frame({&ctl, l.lamps[0].get(), l.lamps[1].get()}, 0.017f);
  rvtest::StringOutputStream out;
  ctl.saveState(out);
  ASSERT_EQ(out.text().size(), size_t(1 + 2 * SimpleLightController::kLampStateBytes));
  EXPECT_EQ(u8(out.text()[0]), 1);

  Lamps m(2);
  SimpleLightController copy;
  m.control(copy, 1);
  copy.setOff();
  Rv::MemoryInputStream in(out.text().data(), s32(out.text().size()));
  copy.loadState(in);
  EXPECT_EQ(copy.on, 1);
  for (s32 i = 0; i < 2; ++i) {
    const auto &a = ctl.data(i), &b = copy.data(i);
    EXPECT_EQ(a.onTime, b.onTime);
    EXPECT_EQ(a.offTime, b.offTime);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.delay, b.delay);
    EXPECT_EQ(a.state, b.state);
    EXPECT_EQ(a.active, b.active);
    EXPECT_EQ(a.stayActive, b.stayActive);
  }

  // Off: one byte, and reading it turns the controller off.
  ctl.setOff();
  rvtest::StringOutputStream off;
  ctl.saveState(off);
  EXPECT_EQ(off.text(), std::string(1, '\0'));
  Rv::MemoryInputStream in2(off.text().data(), 1);
  copy.loadState(in2);
  EXPECT_EQ(copy.on, 0);

  // A lamp's power is 4 big-endian bytes and applies at once.
  l.lamps[1]->setFadeRates(1.0f, 1.0f);
  const u8 half[4] = {0x3F, 0x00, 0x00, 0x00};
  Rv::MemoryInputStream in3(half, 4);
  l.lamps[1]->loadState(in3);
  EXPECT_EQ(l.value(1), 0.5f);
  rvtest::StringOutputStream power;
  l.lamps[1]->saveState(power);
  EXPECT_EQ(power.text(), std::string(reinterpret_cast<const char*>(half), 4));
}

}  // namespace
