// The saved state of the case selectors, switches and constant
// switches/diverters: what a table of save version 16 writes, the hot-seat
// rule, and a game that goes on from a stored state exactly as it would
// have without the break.
#include "Routing/Case.h"
#include "Routing/ConstSwitch.h"
#include "Routing/Switch.h"
#include "support/AllocationCounter.h"
#include "support/Command.h"
#include "support/LogicFixture.h"
#include "support/TestBytes.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTConnector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The table's save version.
constexpr u32 kTableVersion = 16;

// The record one object writes in a save of that version.
std::vector<u8> record(VTTarget* object, u32 version) {
  std::vector<u8> bytes(4096);
  DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
  object->Save(out, version);
  bytes.resize(out.GetPosition());
  return bytes;
}

std::string hex(const std::vector<u8>& bytes) { return rvtest::toHex(bytes.data(), bytes.size()); }

// Python's reading of a record of `count` limits, each an 8-byte integer
// ('q') or a 4-byte float ('f'): the mask's bit b stands for limit b + 1,
// and a set bit is followed by its value. Prints "limit_<j>=<value>" for
// each stored limit, or "bad" when the bytes do not add up.
std::string pythonLimits(const std::vector<u8>& bytes, int count, char format) {
  const std::string program = "import struct\n"
                              "rec = bytes.fromhex('" + hex(bytes) + "')\n"
                              "n = " + std::to_string(count) + "\n"
                              "fmt = '<" + std::string(1, format) + "'\n"
                              "out = []\n"
                              "if rec:\n"
                              "    mask_bytes = (n + 7) // 8\n"
                              "    mask = rec[:mask_bytes]\n"
                              "    pos = mask_bytes\n"
                              "    for b in range(n):\n"
                              "        if mask[b // 8] >> (b % 8) & 1:\n"
                              "            (v,) = struct.unpack_from(fmt, rec, pos)\n"
                              "            pos += struct.calcsize(fmt)\n"
                              "            out.append('limit_%d=%s' % (b + 1, repr(v)))\n"
                              "    if pos != len(rec) or len(mask) != mask_bytes:\n"
                              "        out = ['bad']\n"
                              "print(' '.join(out))\n";
  std::string decoded = rvtest::runPython(program);
  while (!decoded.empty() && decoded.back() == '\n') decoded.pop_back();
  return decoded;
}

TEST(SelectorState, LimitRecordsFollowTheSaveVersion) {
  rvtest::LogicFixture t({"ConstSwitchINTX3", "ConstDiverterINTX4", "ConstDiverterVOIDX2", "ConstSwitchFLOATX2",
                          "ConstDiverterINT"},
                         {"s = obj(0, \"S\")", "s.limit_1 = 0", "s.limit_2 = 10", "s.limit_3 = 100",
                          "d = obj(1, \"D\")", "d.limit_1 = 3", "d.limit_3 = -2", "d.limit_4 = 1099511627776",
                          "v = obj(2, \"V\")", "v.limit_2 = -9223372036854775807", "f = obj(3, \"F\")",
                          "f.limit_1 = 0.5", "n = obj(4, \"N\")", "n.limit_1 = 5"});
  ASSERT_TRUE(t.ok());
  struct Case {
    const char* id;
    u32 version;
    int saved;  // limits in the record
    char format;
    const char* decoded;
  };
  const Case cases[] = {
      // The constant switches' limits belong to old saves only.
      {"s", kTableVersion, 3, 'q', ""},
      {"s", 8, 3, 'q', "limit_1=0 limit_2=10 limit_3=100"},
      {"s", 0, 3, 'q', "limit_1=0 limit_2=10 limit_3=100"},
      {"d", kTableVersion, 4, 'q', "limit_1=3 limit_3=-2 limit_4=1099511627776"},
      {"d", 0xFFFFFFFF, 4, 'q', "limit_1=3 limit_3=-2 limit_4=1099511627776"},
      {"v", kTableVersion, 2, 'q', "limit_2=-9223372036854775807"},
      {"f", kTableVersion, 2, 'f', ""},
      {"f", 8, 2, 'f', "limit_1=0.5"},
      {"f", 7, 2, 'f', ""},  // before the class existed
      // Without a suffix no limit is in use, so none is saved.
      {"n", kTableVersion, 0, 'q', ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " version " << c.version);
    const std::vector<u8> bytes = record(t.obj(c.id), c.version);
    EXPECT_EQ(pythonLimits(bytes, c.saved, c.format), c.decoded) << hex(bytes);
    EXPECT_EQ(bytes.empty(), std::string(c.decoded).empty()) << hex(bytes);
  }

  // Through the engine at the table's version: the diverter's limits come
  // back from the state, the switch keeps the skeleton's.
  t.engine().SetSaveVersion(kTableVersion);
  t.as<ConstSwitchINT>("s")->Setlimit_(2, 20);
  t.as<ConstDiverterINT>("d")->Setlimit_(2, 9);
  t.as<ConstDiverterINT>("d")->Setlimit_(1, -9223372036854775807LL - 1);
  const std::vector<u8> saved = t.save();
  rvtest::LogicFixture again(t.skeleton());
  again.engine().SetSaveVersion(kTableVersion);
  ASSERT_TRUE(again.load(saved));
  EXPECT_EQ(*again.as<ConstSwitchINT>("s")->Getlimit_(2), 10);
  EXPECT_EQ(*again.as<ConstDiverterINT>("d")->Getlimit_(1), -9223372036854775807LL - 1);
  EXPECT_EQ(*again.as<ConstDiverterINT>("d")->Getlimit_(2), 9);
  EXPECT_EQ(*again.as<ConstDiverterINT>("d")->Getlimit_(4), 1099511627776LL);
  EXPECT_EQ(again.save(), saved);
}

// "SkipHotseat" keeps a selection out of the players' snapshots, not out of
// the table's state.
TEST(SelectorState, SharedSelectionsStayOutOfHotseatSnapshots) {
  rvtest::LogicFixture t({"CaseINTX8", "CaseVOID"},
                         {"shared = obj(0, \"Shared\")", "shared.SkipHotseat = True", "own = obj(0, \"Own\")",
                          "v = obj(1, \"V\")", "v.SkipHotseat = True"});
  ASSERT_TRUE(t.ok());
  t.engine().SetSaveVersion(kTableVersion);
  t.call<s64>("shared", "case", 5);
  t.call<s64>("own", "case", 5);
  t.call("v", "case12");

  t.engine().hotseat = true;
  EXPECT_TRUE(record(t.obj("shared"), kTableVersion).empty());
  EXPECT_TRUE(record(t.obj("v"), kTableVersion).empty());
  EXPECT_FALSE(record(t.obj("own"), kTableVersion).empty());
  const std::vector<u8> snapshot = t.save();
  t.engine().hotseat = false;
  // Both properties: "Case" (5) and "SkipHotseat" (true).
  EXPECT_EQ(hex(record(t.obj("shared"), kTableVersion)), "030500000001");
  EXPECT_EQ(hex(record(t.obj("own"), kTableVersion)), "0105000000");
  const std::vector<u8> whole = t.save();

  // The next player's turn: the shared selection stays as it is now, the
  // other one comes back from the snapshot.
  rvtest::LogicFixture next(t.skeleton());
  next.engine().SetSaveVersion(kTableVersion);
  next.call<s64>("shared", "case", 2);
  next.call<s64>("own", "case", 2);
  next.engine().hotseat = true;
  ASSERT_TRUE(next.load(snapshot));
  EXPECT_EQ(*next.as<CaseBase>("shared")->GetCase(), 2);
  EXPECT_EQ(*next.as<CaseBase>("own")->GetCase(), 5);
  EXPECT_EQ(*next.as<CaseBase>("v")->GetCase(), 0);
  // The table's whole state brings every selection back.
  next.engine().hotseat = false;
  ASSERT_TRUE(next.load(whole));
  EXPECT_EQ(*next.as<CaseBase>("shared")->GetCase(), 5);
  EXPECT_EQ(*next.as<CaseBase>("v")->GetCase(), 11);
  EXPECT_TRUE(*next.as<CaseBase>("shared")->GetSkipHotseat());
  EXPECT_EQ(next.save(), whole);
}

TEST(SelectorState, SwitchValueIsSavedItsLimitsAreNot) {
  const std::vector<std::string> lines = {"s = obj(0, \"S\")", "s.Value = 7.5", "s.limit_1 = 0", "s.limit_2 = 10"};
  rvtest::LogicFixture t({"SwitchIntX2"}, lines);
  ASSERT_TRUE(t.ok());
  t.engine().SetSaveVersion(kTableVersion);
  t.call<f32>("s", "setValue", 12.0f);
  t.as<SwitchInt>("s")->Setlimit_(2, 20.0f);
  EXPECT_EQ(hex(record(t.obj("s"), kTableVersion)), "0100004041");  // the mask, then 12.0f
  const std::vector<u8> saved = t.save();

  rvtest::LogicFixture again(t.skeleton());
  again.engine().SetSaveVersion(kTableVersion);
  ASSERT_TRUE(again.load(saved));
  auto* s = again.as<SwitchInt>("s");
  EXPECT_EQ(*s->GetValue(), 12.0f);
  EXPECT_EQ(*s->Getlimit_(2), 10.0f);
  again.watch("s");
  again.call<s64>("s", "input", 1);
  EXPECT_EQ(again.take(), (std::vector<std::string>{"s.Signal2(1)"}));
  // The reset value is the skeleton's, not the loaded one.
  again.engine().Reset();
  EXPECT_EQ(*s->GetValue(), 7.5f);
  again.call<s64>("s", "input", 2);
  EXPECT_EQ(again.take(), (std::vector<std::string>{"s.Signal1(2)"}));
}

// A small rule set: one number fans out to a constant switch that picks the
// case, the case selector, the switch's value and input, and a diverter
// whose "Else" picks the case as well.
const std::vector<std::string> kRuleTypes = {"ReplicatorINT", "ConstSwitchINTX3", "CaseINTX4", "SwitchIntX3",
                                             "ConstDiverterINTX4", "CaseSTRINGX2", "SwitchFloatX2"};
const std::vector<std::string> kRuleLines = {
    "r = obj(0, \"R\")", "cs = obj(1, \"CS\")", "c = obj(2, \"C\")", "sw = obj(3, \"SW\")", "d = obj(4, \"D\")",
    "cs.limit_1 = 0", "cs.limit_2 = 10", "cs.limit_3 = 100", "sw.limit_1 = 0", "sw.limit_2 = 10",
    "sw.limit_3 = 20", "d.limit_1 = 7", "d.limit_2 = 40", "d.limit_3 = 2", "d.limit_4 = -3",
    "r.connect(\"Signal1\", cs, \"input\")", "cs.connect(\"Signal1\", c, \"case1\")",
    "cs.connect(\"Signal2\", c, \"case2\")", "cs.connect(\"Signal3\", c, \"case4\")",
    "cs.connect(\"Else\", c, \"case\")", "r.connect(\"Signal2\", c, \"input\")",
    "r.connect(\"Signal3\", sw, \"intSetValue\")", "r.connect(\"Signal4\", sw, \"input\")",
    "r.connect(\"Signal5\", d, \"input\")", "d.connect(\"Else\", c, \"case\")",
    "t = obj(5, \"T\")", "f = obj(6, \"F\")", "f.limit_1 = 0", "f.limit_2 = 0.5"};

void watchRules(rvtest::LogicFixture& t) {
  t.watch("c", {"Signal1", "Signal2", "Signal3", "Signal4"});
  t.watch("sw", {"Signal1", "Signal2", "Signal3"});
  t.watch("d", {"Signal1", "Signal2", "Signal3", "Signal4"});
  t.watch("t", {"Signal1", "Signal2"});
  t.watch("f", {"Signal1", "Signal2"});
}

void drive(rvtest::LogicFixture& t, const std::vector<s64>& inputs) {
  for (s64 v : inputs) {
    t.call<s64>("r", "input", v);
    VTUcs2 text;
    text.Set(("in " + std::to_string(v)).c_str());
    t.call("t", "input", text);
    t.call<f32>("f", "setValue", static_cast<f32>(v) / 100.0f);
    t.call<f32>("f", "input", static_cast<f32>(v));
    if (v == 2) t.call("t", "case2");
  }
}

TEST(SelectorState, AStoredGameGoesOnAsBefore) {
  const std::vector<s64> first = {5, 12, -3, 40, 2, 150, 7};
  const std::vector<s64> then = {0, 15, -1, 40, 99, 2, 7, -3, 101, 25};
  rvtest::LogicFixture a(kRuleTypes, kRuleLines);
  ASSERT_TRUE(a.ok());
  a.engine().SetSaveVersion(kTableVersion);
  watchRules(a);
  drive(a, first);
  EXPECT_FALSE(a.take().empty());
  const std::vector<u8> stored = a.save();

  rvtest::LogicFixture b(a.skeleton());
  b.engine().SetSaveVersion(kTableVersion);
  watchRules(b);
  ASSERT_TRUE(b.load(stored));
  EXPECT_EQ(b.save(), stored);
  EXPECT_EQ(*b.as<CaseBase>("c")->GetCase(), *a.as<CaseBase>("c")->GetCase());
  EXPECT_EQ(*b.as<SwitchBase>("sw")->GetValue(), *a.as<SwitchBase>("sw")->GetValue());

  drive(a, then);
  drive(b, then);
  const std::vector<std::string> log = a.take();
  EXPECT_GT(log.size(), then.size() * 2);
  EXPECT_EQ(b.take(), log);
  EXPECT_EQ(b.save(), a.save());
}

// Routing through these objects allocates nothing once the table is built,
// texts included.
TEST(SelectorState, InputsAllocateNothing) {
  rvtest::LogicFixture t(kRuleTypes, kRuleLines);
  ASSERT_TRUE(t.ok());
  const auto input = [&](const char* id) {
    VTTarget* object = t.obj(id);
    return VTConnector{object, 0, static_cast<u16>(object->FindSlot("input"))};
  };
  const VTConnector r = input("r");
  const VTConnector text = input("t");
  const VTConnector f = input("f");
  VTUcs2 owned;
  owned.Set(std::string(100, 'x').c_str());
  const s64 values[] = {5, 12, -3, 40, 2, 150, 7};
  const auto frame = [&]() {
    for (s64 v : values) {
      r._Call(nullptr, &v);
      text._Call(nullptr, &owned);
      const f32 x = static_cast<f32>(v);
      f._Call(nullptr, &x);
    }
  };
  frame();
  rvtest::AllocationCounter counter;
  for (int n = 0; n < 10; ++n) frame();
  EXPECT_EQ(counter.stop(), 0);
}

}  // namespace
