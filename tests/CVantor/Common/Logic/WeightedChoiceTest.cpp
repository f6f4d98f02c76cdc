// The weighted choice: the frequencies of its picks, the draw against the
// global generator and the float rule (checked with Python's struct), the
// memory of recent picks, the picks that skip indices that are no
// options, weights that are infinite or not a number, memory lengths
// outside the memory, and a missing weights array.
#include "Logic/WeightedChoice.h"

#include "Logic/SelectionLog.h"

#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/LogicFixture.h"

#include "Routing/Array.h"

#include "rv/Random.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using rvtest::LogicFixture;

namespace {

using Log = std::vector<std::string>;
constexpr s64 kNone = std::numeric_limits<s64>::min();

// Seeds the global generator for one test and puts its state back after.
class SeededGlobal {
 public:
  explicit SeededGlobal(u32 seed) : m_saved(Rv::goodRandom) { Rv::goodRandom.setSeed(seed); }
  ~SeededGlobal() { Rv::goodRandom = m_saved; }

 private:
  Rv::GoodRandom m_saved;
};

std::string number(f32 v) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
  return buffer;
}

// A choice "w" over a float array "f" of those weights, with the integer
// array "m" of that class as its memory (none for an empty class).
struct Choice {
  explicit Choice(const std::vector<f32>& weights, const std::string& memoryClass = "", s64 memoryLength = 0,
                  const std::vector<std::string>& extra = {})
      : t({"WeightedChoice", weights.empty() ? "ArrayFLOAT" : "ArrayFLOATX" + std::to_string(weights.size()),
           memoryClass.empty() ? "ArrayINT" : memoryClass},
          lines(weights, !memoryClass.empty(), memoryLength, extra)) {
    EXPECT_TRUE(t.ok());
    t.watch("w");
  }
  static std::vector<std::string> lines(const std::vector<f32>& weights, bool memory, s64 memoryLength,
                                        const std::vector<std::string>& extra) {
    std::vector<std::string> out = {"w = obj(0, \"w\")", "f = obj(1, \"f\")", "m = obj(2, \"m\")", "w.field = f",
                                    "w.memoryLength = " + std::to_string(memoryLength)};
    if (memory) out.push_back("w.memory = m");
    for (size_t i = 0; i < weights.size(); ++i) {
      out.push_back("f.Item" + std::to_string(i) + " = " + number(weights[i]));
    }
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
  }
  // One pick: the index, -1 for "noOtherOption", -2 for anything else.
  s64 pick() {
    t.call("w", "setDifferentRandom");
    const Log log = t.take();
    if (log == Log{"w.noOtherOption"}) return -1;
    if (log.size() != 1 || log[0].rfind("w.option(", 0) != 0) {
      ADD_FAILURE() << "signals: " << ::testing::PrintToString(log);
      return -2;
    }
    return std::stoll(log[0].substr(9));
  }
  std::vector<s64> memory(s32 count) {
    std::vector<s64> out;
    for (s32 i = 0; i < count; ++i) out.push_back(t.as<ArrayBase>("m")->GetItemAsInt(static_cast<unsigned>(i)));
    return out;
  }

  LogicFixture t;
};

// Weights 1, 0, 3: index 1 never, index 0 a quarter of the time and index
// 2 three quarters, within the chi-square bound of p = 0.001 (one degree of
// freedom: 10.828).
TEST(WeightedChoice, PicksInProportionToTheWeights) {
  SeededGlobal seeded(2024);
  Choice c({1.0f, 0.0f, 3.0f});
  std::map<s64, int> counts;
  const int n = 40000;
  for (int i = 0; i < n; ++i) ++counts[c.pick()];
  EXPECT_EQ(counts.count(1), 0u);
  EXPECT_EQ(counts[0] + counts[2], n);
  const double e0 = n / 4.0, e2 = 3.0 * n / 4.0;
  const double chi2 = (counts[0] - e0) * (counts[0] - e0) / e0 + (counts[2] - e2) * (counts[2] - e2) / e2;
  EXPECT_LT(chi2, 10.828) << counts[0] << " / " << counts[2];
}

// Each pick takes one 32-bit value r of the global generator: u is the
// float of bits 0x3F800000 | r >> 9 minus one, t = total * u, and the pick
// the first cumulative sum not below t (all in single precision). The
// floats of the rule are those Python's struct packs from the same bits.
TEST(WeightedChoice, TheDrawFollowsTheFloatRuleOverTheGlobalGenerator) {
  const std::vector<f32> weights = {0.5f, 1.25f, 3.0f, 0.0f, 2.2f, 0.1f};
  SeededGlobal seeded(77);
  Rv::GoodRandom copy = Rv::goodRandom;
  Choice c(weights);
  std::vector<u32> draws;
  std::vector<u32> unitBits;
  for (int i = 0; i < 300; ++i) {
    const u32 r = copy.getU32();
    const f32 u = std::bit_cast<f32>(0x3F800000u | (r >> 9)) - 1.0f;
    f32 total = 0.0f;
    std::vector<f32> sums;
    for (f32 w : weights) sums.push_back(total += w);
    const f32 t = total * u;
    s64 expected = 0;
    while (sums[static_cast<size_t>(expected)] < t) ++expected;
    ASSERT_EQ(c.pick(), expected) << "draw " << i << " r " << r;
    draws.push_back(r);
    unitBits.push_back(std::bit_cast<u32>(u));
  }
  // The same floats from Python's packing of the same bits.
  std::ostringstream program;
  program << "import struct\nfor r in [";
  for (u32 r : draws) program << r << ",";
  program << "]:\n"
             "    u = struct.unpack('<f', struct.pack('<I', 0x3F800000 | (r >> 9)))[0] - 1.0\n"
             "    print(struct.unpack('<I', struct.pack('<f', u))[0])\n";
  std::istringstream lines(rvtest::runPython(program.str()));
  std::vector<u32> python;
  for (u32 bits; lines >> bits;) python.push_back(bits);
  EXPECT_EQ(python, unitBits);
}

// Weights 2, 2, 2 with an integer memory of three keeping two picks: no
// index twice within three picks; the memory holds the last two, newest
// first, and position 2 stays empty.
TEST(WeightedChoice, TheMemoryKeepsRecentPicksOut) {
  SeededGlobal seeded(5);
  Choice c({2.0f, 2.0f, 2.0f}, "ArrayINTX3", 2);
  std::vector<s64> picks;
  for (int i = 0; i < 30; ++i) {
    picks.push_back(c.pick());
    const size_t n = picks.size();
    if (n >= 3) EXPECT_EQ((std::set<s64>{picks[n - 1], picks[n - 2], picks[n - 3]}).size(), 3u) << i;
    if (n >= 2) EXPECT_EQ(c.memory(3), (std::vector<s64>{picks[n - 1], picks[n - 2], kNone})) << i;
  }
}

// memoryLength 0 keeps nothing: every index stays available and the
// memory is empty after each pick.
TEST(WeightedChoice, MemoryLengthZeroExcludesNothing) {
  SeededGlobal seeded(9);
  Choice c({1.0f, 1.0f}, "ArrayINTX2", 0);
  std::vector<s64> picks;
  for (int i = 0; i < 40; ++i) {
    picks.push_back(c.pick());
    EXPECT_EQ(c.memory(2), (std::vector<s64>{kNone, kNone}));
  }
  bool repeated = false;
  for (size_t i = 1; i < picks.size(); ++i) repeated = repeated || picks[i] == picks[i - 1];
  EXPECT_TRUE(repeated);
  EXPECT_EQ(std::set<s64>(picks.begin(), picks.end()), (std::set<s64>{0, 1}));
}

// An index the skeleton put into the memory beyond memoryLength excludes
// too, until the shifts carry it out: the heavy index 0 sits at position 1
// of four with memoryLength 1, so it reaches position 0 at the fourth pick.
TEST(WeightedChoice, AMemoryItemBeyondTheLengthExcludesUntilShiftedOut) {
  SeededGlobal seeded(11);
  Choice c({1000.0f, 1.0f, 1.0f}, "ArrayINTX4", 1, {"m.Item1 = 0"});
  for (int i = 0; i < 3; ++i) EXPECT_NE(c.pick(), 0) << i;
  EXPECT_EQ(c.memory(4)[1], kNone);
  EXPECT_EQ(c.pick(), 0);
}

// No option at all: "noOtherOption", and the memory is not touched.
TEST(WeightedChoice, NoOptionLeavesTheMemoryAlone) {
  struct Case {
    const char* name;
    std::vector<f32> weights;
    std::vector<std::string> memory;
  };
  const std::vector<Case> cases = {
      {"negative weights", {-1.0f, -1.0f}, {"m.Item0 = 5", "m.Item1 = 6"}},
      {"excluded or negative", {0.0f, -2.0f}, {"m.Item0 = 0"}},
  };
  SeededGlobal seeded(3);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Choice c(k.weights, "ArrayINTX3", 1, k.memory);
    const std::vector<s64> before = c.memory(3);
    EXPECT_EQ(c.pick(), -1);
    EXPECT_EQ(c.memory(3), before);
  }
  Choice empty({}, "ArrayINTX2", 1);
  EXPECT_EQ(empty.pick(), -1);
}

// The pick is always an option: where the total is 0 it is the first
// option, not index 0 when index 0 is excluded or weighs less than 0;
// weights that are infinite or not a number are no options.
TEST(WeightedChoice, ThePickIsAlwaysAnOption) {
  const f32 inf = std::numeric_limits<f32>::infinity();
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<f32> weights;
    std::vector<std::string> memory;  // with memory "m" (size 2, memoryLength 1) when not empty
    std::set<s64> picks;
  };
  const std::vector<Case> cases = {
      {"a negative weight before a zero", {-1.0f, 0.0f}, {}, {1}},
      {"zero weights, 0 remembered", {0.0f, 0.0f}, {"m.Item0 = 0"}, {1}},
      {"zero weights, nothing remembered", {0.0f, 0.0f, 0.0f}, {}, {0}},
      {"an infinite weight", {inf, 1.0f}, {}, {1}},
      {"a negative infinite weight", {-inf, 0.0f, 1.0f}, {}, {2}},
      {"a weight that is not a number", {nan, 2.0f}, {}, {1}},
      {"only infinite and not-a-number weights", {inf, nan}, {}, {-1}},
  };
  SeededGlobal seeded(21);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Choice c(std::vector<f32>(k.weights.size(), 0.0f), k.memory.empty() ? "" : "ArrayINTX2", 1, k.memory);
    // Set after the build: the skeleton's text has no infinities.
    ArrayBase* weights = c.t.as<ArrayBase>("f");
    for (size_t i = 0; i < k.weights.size(); ++i) weights->SetItemAsFloat(static_cast<unsigned>(i), k.weights[i]);
    std::set<s64> picks;
    // Only the first pick where the memory counts: later ones remember it.
    const int n = k.memory.empty() ? 64 : 1;
    for (int i = 0; i < n; ++i) picks.insert(c.pick());
    EXPECT_EQ(picks, k.picks);
  }
}

// The item at memoryLength is emptied only when it is inside the memory:
// a negative length or one at or past the memory's size clears nothing,
// and the item past the size keeps what it held; a memory of size 0 is
// not written at all.
TEST(WeightedChoice, MemoryLengthsOutsideTheMemoryClearNothing) {
  SeededGlobal seeded(13);
  for (s64 length : {-1, 2, 5}) {
    SCOPED_TRACE(length);
    Choice c({1.0f, 1.0f, 1.0f}, "ArrayINTX2", length, {"m.Item2 = 7", "m.Item5 = 8"});
    const s64 first = c.pick();
    const s64 second = c.pick();
    EXPECT_NE(second, first);
    EXPECT_EQ(c.memory(6), (std::vector<s64>{second, first, 7, kNone, kNone, 8}));
  }
  Choice bare({1.0f, 1.0f}, "ArrayINT", 0, {"m.Item0 = 9"});
  bare.t.call("w", "setDifferentRandom");
  bare.t.take();
  EXPECT_EQ(bare.memory(1), (std::vector<s64>{9}));
}

// Without weights the slot does nothing; building the table says so.
TEST(WeightedChoice, MissingWeightsDoNothingAndAreReported) {
  rvtest::LogCapture log(log_selection);
  SeededGlobal seeded(1);
  const Rv::GoodRandom before = Rv::goodRandom;
  Choice c({1.0f}, "ArrayINTX2", 1, {"w.field = None"});
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_NE(log.messages[0].find("\"field\""), std::string::npos) << log.messages[0];
  c.t.call("w", "setDifferentRandom");
  EXPECT_EQ(c.t.take(), Log{});
  EXPECT_EQ(c.memory(2), (std::vector<s64>{kNone, kNone}));
  EXPECT_EQ(Rv::goodRandom.z1(), before.z1());
}

}  // namespace
