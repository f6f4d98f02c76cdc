// The shuffle-bag random switch: every connected output once per cycle,
// the exclusion window across refills, the values passed on, reset,
// unconnected switches and sizes, a receiver that feeds the input again,
// the draw sequence against the generator, save and load mid-cycle, and the
// draws that end where the window covers the whole bag or a stored bag
// holds strange entries.
#include "Logic/CircularRandomSwitch.h"

#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include "rv/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using rvtest::makeSkeleton;
using rvtest::SignalRecorder;
using rvtest::TestTable;

namespace {

using Log = std::vector<std::string>;

std::vector<s64> items(const Rv::DynamicArray<s64>& a) { return std::vector<s64>(a.begin(), a.end()); }
Rv::DynamicArray<s64> array(const std::vector<s64>& v) {
  Rv::DynamicArray<s64> a;
  for (s64 x : v) a.add(x);
  return a;
}

// A switch "S" of that type whose outputs of those numbers (from 1) are
// connected in the skeleton, watched after the table's initialization.
struct Switch {
  Switch(const std::string& type, const std::vector<int>& outputs, s64 minDistance = 0, s32 seed = 1234) {
    const bool carriesValue = type.find("INT") != std::string::npos;
    std::string lines = "s = obj(0, \"S\")\np = obj(1, \"P\")\n";
    lines += "s.minDistance = " + std::to_string(minDistance) + "\n";
    for (int n : outputs) {
      lines += "s.connect(\"Signal" + std::to_string(n) + "\", p, \"" + (carriesValue ? "s64" : "void") + "\")\n";
    }
    EXPECT_TRUE(t.parse(makeSkeleton({type, "BallProbe"}, lines)));
    t.initialize();
    t.SetRandomSeed(seed);
    recorder = SignalRecorder::Add(t);
    EXPECT_TRUE(recorder->Watch(s()));
  }

  CircularRandomSwitchBase* s() { return t.object<CircularRandomSwitchBase>("S"); }
  // One input; the outputs it fired.
  Log input() {
    TestTable::call(s(), "input");
    return recorder->Take();
  }
  Log input(s64 value) {
    TestTable::call(s(), "input", value);
    return recorder->Take();
  }
  // n inputs; the output number each fired (0 for none, -1 for several).
  std::vector<int> draws(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
      const Log fired = input();
      out.push_back(fired.empty() ? 0 : fired.size() > 1 ? -1 : std::stoi(fired[0].substr(8)));
    }
    return out;
  }

  TestTable t;
  SignalRecorder* recorder = nullptr;
};

TEST(CircularRandomSwitch, EveryConnectedOutputOncePerCycle) {
  for (s32 seed : {1, 77, 1234}) {
    SCOPED_TRACE(seed);
    Switch sw("CircularRandomSwitchVOIDX8", {1, 2, 7}, 0, seed);
    EXPECT_EQ(items(sw.s()->GetConnectedOutputs()), (std::vector<s64>{0, 1, 6}));
    EXPECT_EQ(items(*sw.s()->GetCases()), (std::vector<s64>{0, 1, 6}));
    const std::vector<int> d = sw.draws(300);
    for (size_t i = 0; i < d.size(); i += 3) {
      EXPECT_EQ(std::multiset<int>(d.begin() + i, d.begin() + i + 3), (std::multiset<int>{1, 2, 7})) << "group " << i;
    }
  }
}

TEST(CircularRandomSwitch, TheWindowHoldsAcrossRefills) {
  Switch sw("CircularRandomSwitchVOIDX4", {1, 2, 3, 4}, 2);
  const std::vector<int> d = sw.draws(300);
  for (size_t i = 0; i + 2 < d.size(); ++i) {
    EXPECT_EQ(std::set<int>(d.begin() + i, d.begin() + i + 3).size(), 3u) << "draws " << i << " to " << i + 2;
  }
  for (size_t i = 0; i < d.size(); i += 4) {
    EXPECT_EQ(std::set<int>(d.begin() + i, d.begin() + i + 4), (std::set<int>{1, 2, 3, 4})) << "cycle at " << i;
  }
  EXPECT_EQ(sw.s()->GetLastCases()->count(), 2);
}

TEST(CircularRandomSwitch, IntValuesPassUnchanged) {
  Switch sw("CircularRandomSwitchINTX4", {2, 3});
  for (s64 v : {s64(42), s64(-5), s64(1) << 40}) {
    const Log fired = sw.input(v);
    ASSERT_EQ(fired.size(), 1u);
    const std::string value = "(" + std::to_string(v) + ")";
    EXPECT_TRUE(fired[0] == "S.Signal2" + value || fired[0] == "S.Signal3" + value) << fired[0];
  }
}

TEST(CircularRandomSwitch, ResetRefillsTheBagAndKeepsTheWindow) {
  Switch sw("CircularRandomSwitchVOIDX4", {1, 2, 3, 4}, 2);
  const std::vector<int> first = sw.draws(2);
  const std::vector<s64> window = items(*sw.s()->GetLastCases());
  EXPECT_EQ(window, (std::vector<s64>{first[0] - 1, first[1] - 1}));
  TestTable::call(sw.s(), "reset");
  EXPECT_EQ(items(*sw.s()->GetCases()), (std::vector<s64>{0, 1, 2, 3}));
  EXPECT_EQ(items(*sw.s()->GetLastCases()), window);
  const int next = sw.draws(1)[0];
  EXPECT_TRUE(next != first[0] && next != first[1]) << next;
  // The table's reset does the same.
  sw.t.Reset();
  EXPECT_EQ(items(*sw.s()->GetCases()), (std::vector<s64>{0, 1, 2, 3}));
  EXPECT_EQ(sw.s()->GetLastCases()->count(), 2);
}

TEST(CircularRandomSwitch, SizesAndUnconnectedSwitches) {
  // Nothing connected: inputs change nothing and draw nothing.
  Switch none("CircularRandomSwitchVOIDX8", {});
  const u32 z1 = none.t.GetRandom().z1();
  EXPECT_EQ(none.draws(5), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(none.s()->GetCases()->count(), 0);
  EXPECT_EQ(none.s()->GetLastCases()->count(), 0);
  EXPECT_EQ(none.t.GetRandom().z1(), z1);

  // The plain name gives size 2: connections beyond it are never drawn.
  std::vector<int> all;
  for (int n = 1; n <= 32; ++n) all.push_back(n);
  Switch plain("CircularRandomSwitchVOID", all);
  EXPECT_EQ(plain.s()->GetVariantSize(), 2);
  EXPECT_EQ(items(plain.s()->GetConnectedOutputs()), (std::vector<s64>{0, 1}));
  for (int n : plain.draws(20)) EXPECT_TRUE(n == 1 || n == 2) << n;

  Switch big("CircularRandomSwitchINTX32", {32});
  EXPECT_EQ(big.input(7), Log{"S.Signal32(7)"});
  Switch over("CircularRandomSwitchVOIDX64", {32});
  EXPECT_EQ(over.s()->GetVariantSize(), 32);
}

TEST(CircularRandomSwitch, AWindowLongerThanMinDistanceKeepsItsLength) {
  Switch sw("CircularRandomSwitchVOIDX8", {1, 2, 3, 4, 5, 6, 7, 8}, 1);
  sw.s()->SetLastCases(array({0, 1, 2}));
  for (int i = 0; i < 40; ++i) {
    const std::vector<s64> window = items(*sw.s()->GetLastCases());
    const int n = sw.draws(1)[0];
    EXPECT_EQ(std::count(window.begin(), window.end(), n - 1), 0) << "drew " << n << " from the window";
    EXPECT_EQ(sw.s()->GetLastCases()->count(), 3);
    EXPECT_EQ(sw.s()->GetLastCases()->last(), n - 1);
  }
}

TEST(CircularRandomSwitch, AReceiverFeedingTheInputDrawsFromTheUpdatedBag) {
  Switch sw("CircularRandomSwitchVOIDX4", {1, 2, 3, 4}, 0);
  int feeds = 2;
  sw.recorder->onEvent = [&](const std::string&) {
    if (feeds-- > 0) TestTable::call(sw.s(), "input");
  };
  const Log fired = sw.input();
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_EQ(std::set<std::string>(fired.begin(), fired.end()).size(), 3u);
  EXPECT_EQ(sw.s()->GetCases()->count(), 1);
  EXPECT_EQ(sw.s()->GetLastCases()->count(), 0);
}

// The draws of a switch with those connected outputs (from 0), from the
// generator seeded as the engine does, by the mask-and-reject rule.
std::vector<int> expectedDraws(s32 seed, const std::vector<s64>& connected, s64 minDistance, int n) {
  Rv::GoodRandom random;
  random.setSeed(static_cast<u32>(seed));
  auto ranged = [&](u32 max) {
    u32 mask = max;
    for (int shift : {1, 2, 4, 8, 16}) mask |= mask >> shift;
    for (;;) {
      const u32 v = random.getU32() & mask;
      if (v <= max) return v;
    }
  };
  std::vector<s64> bag, window;
  std::vector<int> out;
  for (int i = 0; i < n; ++i) {
    if (bag.empty()) bag = connected;
    u32 k;
    do {
      k = ranged(static_cast<u32>(bag.size() - 1));
    } while (std::find(window.begin(), window.end(), bag[k]) != window.end());
    window.push_back(bag[k]);
    if (static_cast<s64>(window.size()) > minDistance) window.erase(window.begin());
    out.push_back(static_cast<int>(bag[k]) + 1);
    bag.erase(bag.begin() + k);
  }
  return out;
}

TEST(CircularRandomSwitch, DrawsFollowTheEngineGenerator) {
  struct Case {
    const char* type;
    std::vector<int> outputs;
    s64 minDistance;
    s32 seed;
  };
  const Case cases[] = {
      {"CircularRandomSwitchVOIDX8", {1, 2, 4, 5, 7}, 2, 1234},
      {"CircularRandomSwitchVOIDX32", {1, 3, 8, 9, 10, 17, 20, 25, 31, 32}, 4, -9},
      {"CircularRandomSwitchVOIDX12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Switch sw(c.type, c.outputs, c.minDistance, c.seed);
    std::vector<s64> connected;
    for (int n : c.outputs) connected.push_back(n - 1);
    EXPECT_EQ(sw.draws(200), expectedDraws(c.seed, connected, c.minDistance, 200));
  }
}

TEST(CircularRandomSwitch, ALoadedGameContinuesTheCycle) {
  Switch a("CircularRandomSwitchINTX8", {1, 2, 3, 5, 8}, 2, 99);
  a.draws(7);
  const std::string state = a.t.saveEngine();
  Switch b("CircularRandomSwitchINTX8", {1, 2, 3, 5, 8}, 0, 1);
  ASSERT_TRUE(b.t.loadEngine(state));
  EXPECT_EQ(items(*b.s()->GetCases()), items(*a.s()->GetCases()));
  EXPECT_EQ(items(*b.s()->GetLastCases()), items(*a.s()->GetLastCases()));
  EXPECT_EQ(*b.s()->GetminDistance(), 2);
  const Rv::GoodRandom& r = a.t.GetRandom();
  b.t.GetRandom().setState(r.z1(), r.z2(), r.z3(), r.z4());
  for (int i = 0; i < 30; ++i) EXPECT_EQ(b.input(i), a.input(i)) << "input " << i;
}

TEST(CircularRandomSwitch, ADrawEndsWhenTheWindowCoversTheBag) {
  // minDistance not below the connected outputs: every input fires, and
  // each cycle still draws every output once.
  Switch sw("CircularRandomSwitchVOIDX4", {1, 2, 4}, 5);
  const std::vector<int> d = sw.draws(60);
  for (size_t i = 0; i < d.size(); i += 3) {
    EXPECT_EQ(std::multiset<int>(d.begin() + i, d.begin() + i + 3), (std::multiset<int>{1, 2, 4})) << "cycle at " << i;
  }
  EXPECT_EQ(sw.s()->GetLastCases()->count(), 5);

  // A stored bag inside the window: drawn from the whole bag.
  Switch stored("CircularRandomSwitchVOIDX4", {1, 2, 3}, 1);
  stored.s()->SetCases(array({2}));
  stored.s()->SetLastCases(array({2}));
  EXPECT_EQ(stored.input(), Log{"S.Signal3"});
  EXPECT_EQ(stored.s()->GetCases()->count(), 0);
  EXPECT_EQ(items(*stored.s()->GetLastCases()), (std::vector<s64>{2}));
  EXPECT_EQ(stored.input().size(), 1u);
}

TEST(CircularRandomSwitch, AWindowAsWideAsTheOutputsDrawsAsOneNarrower) {
  // Three connected outputs: minDistance 3 or more excludes the last two
  // draws only, the very draws of minDistance 2, so no output comes twice
  // in a row across a refill.
  Switch narrower("CircularRandomSwitchVOIDX4", {1, 2, 4}, 2, 31);
  const std::vector<int> expected = narrower.draws(90);
  for (s64 minDistance : {3LL, 7LL}) {
    Switch sw("CircularRandomSwitchVOIDX4", {1, 2, 4}, minDistance, 31);
    EXPECT_EQ(sw.draws(90), expected) << minDistance;
  }
  for (size_t i = 1; i < expected.size(); ++i) EXPECT_NE(expected[i], expected[i - 1]) << "draw " << i;
}

TEST(CircularRandomSwitch, StrangeBagEntriesAreDropped) {
  // Entries that are no connected output of the switch (beyond the size,
  // beyond the outputs, negative, unconnected) never fire.
  Switch sw("CircularRandomSwitchVOIDX4", {1, 2});
  sw.s()->SetCases(array({5, 40, -3, 3, 1, 1000000000000LL}));
  EXPECT_EQ(sw.input(), Log{"S.Signal2"});
  EXPECT_EQ(sw.s()->GetCases()->count(), 0);
  EXPECT_EQ(sw.input().size(), 1u) << "refilled";

  // A long stored window with strange entries: they exclude nothing, the
  // outputs it names stay excluded, and it keeps its length.
  Switch w("CircularRandomSwitchVOIDX4", {1, 2, 3});
  std::vector<s64> window(10000, 40);
  window.push_back(0);
  window.push_back(-7);
  w.s()->SetLastCases(array(window));
  const int drawn = w.draws(1)[0];
  EXPECT_TRUE(drawn == 2 || drawn == 3) << drawn;
  EXPECT_EQ(w.s()->GetLastCases()->count(), 10002);

  // The same from a stored game.
  Switch a("CircularRandomSwitchINTX8", {1, 2});
  a.s()->SetCases(array({7, 31, 40}));
  const std::string state = a.t.saveEngine();
  Switch b("CircularRandomSwitchINTX8", {1, 2});
  ASSERT_TRUE(b.t.loadEngine(state));
  EXPECT_EQ(b.s()->GetCases()->count(), 3);
  for (int i = 0; i < 4; ++i) {
    const Log fired = b.input(i);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_TRUE(fired[0].rfind("S.Signal1(", 0) == 0 || fired[0].rfind("S.Signal2(", 0) == 0) << fired[0];
  }
}

}  // namespace
