// The routing nodes of the display's records and drawing interfaces: where
// cases, state cases, diverters and switches send a value, the
// replicator's copies, reports through a box, the game-mode switches, the
// random switch's draws, the inputs dropped for a missing holder, box or
// owner, and the registrations read from a text and a binary skeleton.
#include "DotMatrix/DisplayRouting.h"
#include "DotMatrix/DMInterface.h"

#include "support/DotMatrixDoubles.h"
#include "support/SignalRecorder.h"
#include "support/SkeletonForms.h"
#include "support/TableDoubles.h"

#include "lib/SkeletonWriter.h"

#include "Engine/VTEngine.h"
#include "Engine/VTTypeRegistry.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using rvtest::DisplayTable;
using rvtest::SignalRecorder;
using rvtest::TestTable;
using rvtest::toString;

namespace {

using Log = std::vector<std::string>;

VTUcs2 ucs2(const char* s) {
  VTUcs2 out;
  out.Set(s);
  return out;
}

// Prints a drawing interface by the name of the object behind it, or "None" for an empty one. The
// recorder passes values untyped, so the cast is right only for types laid out like
// PDMING_Interface.
std::string drawingName(const void* value) {
  const auto* p = static_cast<const PDMING_Interface*>(value);
  return p->object ? toString(p->object->GetName()) : "None";
}

// The classes of the rig's skeleton, by type index.
const std::vector<std::string> kClasses = {
    "DMInterface",                    // 0
    "IntNumber",                      // 1
    "FloatNumber",                    // 2
    "CaseDMI_AND_Data_RefX4",         // 3
    "StateCaseDMI_AND_Data_RefX4",    // 4
    "StateDiverterDMI_AND_Data_RefX8",  // 5
    "StateSwitchX4DMI_AND_Data_Ref",  // 6
    "ReplicatorDMI_AND_Data_Ref",     // 7
    "ReportBoxDMI_AND_Data_Ref",      // 8
    "ReporterDMI_AND_Data_Ref",       // 9
    "GameModeSwitchDMI_AND_Data_Ref",  // 10
    "GameModeSwitchDMING",            // 11
    "ResourceOwner",                  // 12
    "FakeResourceOwner",              // 13
    "DMING",                          // 14
    "CaseDMING",                      // 15
    "StateCaseDMI_AND_Data_RefX16",   // 16
    "StateDiverterDMING",             // 17
    "StateCaseDMING",                 // 18
    "ReplicatorDMING_Interface",      // 19
};

// Interface I, numbers N (int) and F (float), and one node of each kind
// over them; each test watches the nodes it drives.
const char* const kLines =
    "I = obj(0, \"I\")\n"
    "N = obj(1, \"N\")\n"
    "F = obj(2, \"F\")\n"
    "C = obj(3, \"C\")\n"
    "SC = obj(4, \"SC\")\n"
    "SC.StateHolder = N\n"
    "SR = obj(4, \"SR\")\n"
    "SR.StateHolder = N\n"
    "SR.RangeCheck = True\n"
    "D = obj(5, \"D\")\n"
    "D.StateHolder = F\n"
    "D.limit_1 = -1\n"
    "D.limit_3 = 2\n"
    "D.limit_5 = 2\n"
    "W = obj(6, \"W\")\n"
    "W.StateHolder = F\n"
    "W.limit_1 = 0\n"
    "W.limit_2 = 10\n"
    "R = obj(7, \"R\")\n"
    "B = obj(8, \"B\")\n"
    "P1 = obj(9, \"P1\")\n"
    "P1.ReportBox = B\n"
    "P2 = obj(9, \"P2\")\n"
    "P2.ReportBox = B\n"
    "P0 = obj(9, \"P0\")\n"
    "G = obj(10, \"G\")\n"
    "GD = obj(11, \"GD\")\n"
    "O = obj(12, \"O\")\n"
    "FO = obj(13, \"FO\")\n"
    "DM = obj(14, \"DM\")\n"
    "CD = obj(15, \"CD\")\n"
    "S16 = obj(16, \"S16\")\n"
    "S16.StateHolder = N\n"
    "SD0 = obj(5, \"SD0\")\n"
    "SW0 = obj(6, \"SW0\")\n"
    "SC0 = obj(4, \"SC0\")\n"
    "DD0 = obj(17, \"DD0\")\n"
    "DC0 = obj(18, \"DC0\")\n"
    "RD = obj(19, \"RD\")\n";

struct Rig {
  Rig() {
    ok = table.build(kClasses, kLines);
    recorder = SignalRecorder::Add(table);
    // One printer is registered under both type names, since some nodes declare their values as
    // PDMING and others as PDMING_Interface. Without an entry for its own name, a value would not
    // be printed by drawingName.
    SignalRecorder::AddValuePrinter("PDMING", &drawingName);
    SignalRecorder::AddValuePrinter("PDMING_Interface", &drawingName);
  }
  // With no list every signal of the node is watched; with a list only those named. The choice can
  // matter to the node, since watching connects a receiver: SR behaves differently while its
  // outOfRange is unconnected.
  void watch(const std::string& id, const std::vector<std::string>& signals = {}) {
    EXPECT_TRUE(signals.empty() ? recorder->Watch(table.obj(id), id) : recorder->Watch(table.obj(id), signals, id));
  }
  DMI_AND_Data_Ref ref(const char* data) {
    DMI_AND_Data_Ref r;
    r.dmi = table.as<DMInterface>("I");
    r.data = ucs2(data);
    return r;
  }
  // The record "I,<data>" into the slot; what was recorded.
  Log send(const std::string& id, const char* data, const char* slot = "input") {
    // The call runs the node to its end before returning, so the log taken next holds all it sent.
    // Entries left over from earlier direct calls would appear here too.
    TestTable::call(table.obj(id), slot, ref(data));
    return recorder->Take();
  }
  Log sendDrawing(const std::string& id) {
    PDMING p;
    p.object = table.as<DMING>("DM");
    TestTable::call(table.obj(id), "input", p);
    return recorder->Take();
  }
  // N is the state holder of SC, SR and S16, so one call changes the state all three read at their
  // next input. F does the same for D and W.
  void setInt(s64 v) { TestTable::call(table.obj("N"), "set", v); }
  void setFloat(f32 v) { TestTable::call(table.obj("F"), "set", v); }

  DisplayTable table;
  SignalRecorder* recorder = nullptr;
  bool ok = false;
};

TEST(DisplayRouting, CasesSelectTheOutputOfTheCurrentCase) {
  Rig rig;
  ASSERT_TRUE(rig.ok);
  rig.watch("C");
  auto* c = rig.table.as<CaseBase>("C");
  // The start case is 0 and the outputs are numbered from 1, so case k leaves through Signal(k+1).
  EXPECT_EQ(rig.send("C", "a"), Log{"C.Signal1(I,a)"});
  // "case" takes 0 .. 3 at size 4 and ignores the rest.
  for (s64 v : {3LL, 4LL, -1LL, 1LL << 32}) TestTable::call(c, "case", v);
  EXPECT_EQ(rig.send("C", "b"), Log{"C.Signal4(I,b)"});
  // "case6" is not bounded by the size.
  TestTable::call(c, "case6");
  EXPECT_EQ(rig.send("C", "c"), Log{"C.Signal6(I,c)"});
  TestTable::call(c, "case8");
  EXPECT_EQ(rig.send("C", "d"), Log{"C.Signal8(I,d)"});
  // Eight outputs at every size: a case of 8 or more names none.
  for (s32 k : {8, 31, -1}) {
    c->SetCase(k);
    EXPECT_EQ(rig.send("C", "e"), Log{}) << k;
  }

  rig.watch("CD");
  // The class without a size in its name numbers its cases the same way, with a drawing interface
  // as the value.
  TestTable::call(rig.table.obj("CD"), "case2");
  EXPECT_EQ(rig.sendDrawing("CD"), Log{"CD.Signal2(DM)"});
}

TEST(DisplayRouting, StateCasesFoldTheStateOntoTheirOutputs) {
  Rig rig;
  ASSERT_TRUE(rig.ok);
  rig.watch("SC");
  auto* sc = rig.table.as<StateCaseBase>("SC");
  // Size 4 gives the states 0 to 3, and these outputs are numbered from 0. A state of 7 is held to
  // 3 and one of -5 to 0, so without a range check every state reaches an output.
  rig.setInt(7);
  EXPECT_EQ(rig.send("SC", "x"), Log{"SC.Signal3(I,x)"});
  rig.setInt(-5);
  EXPECT_EQ(rig.send("SC", "x"), Log{"SC.Signal0(I,x)"});
  rig.setInt(2);
  EXPECT_EQ(rig.send("SC", "x"), Log{"SC.Signal2(I,x)"});

  sc->SetRangeCheck(true);
  EXPECT_EQ(rig.send("SC", "y"), Log{"SC.Signal2(I,y)"}) << "in range";
  // With the range check on, 7 is no longer held to 3. outOfRange fires instead and carries no
  // value, so the record itself goes nowhere.
  rig.setInt(7);
  EXPECT_EQ(rig.send("SC", "y"), Log{"SC.outOfRange"});
  // outOfRange not connected: nothing at all.
  rig.watch("SR", {"Signal0", "Signal1", "Signal2", "Signal3"});
  EXPECT_EQ(rig.send("SR", "y"), Log{});

  // Size 16 over eight outputs: a state of 10 names no output.
  rig.watch("S16");
  // 10 lies within the sixteen states and is not held to a lower one, but the outputs end at
  // Signal7. A state of 7 still gets through.
  rig.setInt(10);
  EXPECT_EQ(rig.send("S16", "z"), Log{});
  rig.setInt(7);
  EXPECT_EQ(rig.send("S16", "z"), Log{"S16.Signal7(I,z)"});
}

TEST(DisplayRouting, DivertersMatchExactlyAndSwitchesTakeTheHighestLimitReached) {
  Rig rig;
  ASSERT_TRUE(rig.ok);
  rig.watch("D");
  rig.watch("W");
  // D has the limit 2 twice, and the later one wins: Signal5, not Signal3. Its limit of -1 does
  // not match a state of -1, nor do the limits left alone match 0. W's limits are 0 and 10, both
  // inclusive, so 9.99 still gives Signal1; the limits it leaves alone are not reached even by
  // 1e30.
  const struct {
    const char* node;
    f32 state;
    const char* out;
  } cases[] = {
      {"D", 2.0f, "D.Signal5"}, {"D", 2.5f, "D.Else"}, {"D", -1.0f, "D.Else"}, {"D", 0.0f, "D.Else"},
      {"W", 10.0f, "W.Signal2"}, {"W", 9.99f, "W.Signal1"}, {"W", 0.0f, "W.Signal1"}, {"W", -1.0f, "W.Else"},
      {"W", 1e30f, "W.Signal2"},
  };
  for (const auto& c : cases) {
    rig.setFloat(c.state);
    EXPECT_EQ(rig.send(c.node, "v"), Log{std::string(c.out) + "(I,v)"}) << c.node << " " << c.state;
  }
}

TEST(DisplayRouting, AReplicatorGivesEachOutputTheRecordAsItArrived) {
  Rig rig;
  ASSERT_TRUE(rig.ok);
  // Signal3 is watched first, yet Signal1 is expected first in the log: the outputs fire by number
  // and not in the order they were connected.
  rig.watch("R", {"Signal3", "Signal1"});
  DMI_AND_Data_Ref sent = rig.ref("hello");
  // The first receiver changes the sender's record: the second still gets
  // what arrived.
  rig.recorder->onEvent = [&](const std::string&) { sent.data = ucs2("changed"); };
  // Calls the slot directly because send() builds a record of its own, which the callback could
  // not reach. The callback changes the very object passed in here while the node is still
  // sending.
  TestTable::call(rig.table.obj("R"), "input", sent);
  EXPECT_EQ(rig.recorder->Take(), (Log{"R.Signal1(I,hello)", "R.Signal3(I,hello)"}));
  // The callback holds a reference to this test's record, so it is removed before the rig is
  // driven further.
  rig.recorder->onEvent = nullptr;

  // Only the first and the last of the sixteen outputs are watched, which is enough to show that
  // the copies run to the end.
  rig.watch("RD", {"Signal1", "Signal16"});
  EXPECT_EQ(rig.sendDrawing("RD"), (Log{"RD.Signal1(DM)", "RD.Signal16(DM)"}));
}

TEST(DisplayRouting, ReportsLeaveThroughTheBox) {
  Rig rig;
  ASSERT_TRUE(rig.ok);
  rig.watch("B");
  // P1 and P2 share box B. Both reports come out as B.Report with nothing to tell which reporter
  // sent them, so receivers connect to the box alone.
  EXPECT_EQ(rig.send("P1", "one", "report"), Log{"B.Report(I,one)"});
  EXPECT_EQ(rig.send("P2", "two", "report"), Log{"B.Report(I,two)"});
  // A reporter without a box drops its reports.
  EXPECT_EQ(rig.send("P0", "three", "report"), Log{});
}

TEST(DisplayRouting, GameModeSwitchesAnswerRunningOnlyForARunningOwner) {
  Rig rig;
  ASSERT_TRUE(rig.ok);
  rig.watch("G");
  rig.watch("GD");
  auto* g = rig.table.as<GameModeSwitchDMI_AND_Data_Ref>("G");
  auto* gd = rig.table.as<GameModeSwitchDMING>("GD");
  // No owner: notRunning, nothing read.
  EXPECT_EQ(rig.send("G", "a"), Log{"G.notRunning(I,a)"});
  EXPECT_EQ(rig.sendDrawing("GD"), Log{"GD.notRunning(DM)"});

  auto* owner = rig.table.as<VTResourceOwnerBase>("O");
  // Both switches share one owner, so a single activation must turn them both.
  g->Setresource_owner(owner);
  gd->Setresource_owner(owner);
  EXPECT_EQ(rig.send("G", "b"), Log{"G.notRunning(I,b)"}) << "not activated";
  // Having an owner is not enough; it has to be running. The switches look it up at each input, so
  // no signal from the owner to them is needed.
  TestTable::call(owner, "activate");
  // Drops whatever the activation may have logged, leaving the next comparison with the switch's
  // own output.
  rig.recorder->Take();
  EXPECT_TRUE(owner->IsRunning());
  EXPECT_EQ(rig.send("G", "c"), Log{"G.running(I,c)"});
  EXPECT_EQ(rig.sendDrawing("GD"), Log{"GD.running(DM)"});
  TestTable::call(owner, "deactivate");
  EXPECT_EQ(rig.send("G", "d"), Log{"G.notRunning(I,d)"});

  // FO answers as running without having been activated, which shows that the switch goes by the
  // owner's answer and not by an activation it has seen.
  g->Setresource_owner(rig.table.as<VTResourceOwnerBase>("FO"));
  EXPECT_EQ(rig.send("G", "e"), Log{"G.running(I,e)"});
}

TEST(DisplayRouting, StateNodesWithoutAHolderPassNothingOn) {
  Rig rig;
  ASSERT_TRUE(rig.ok);
  // Two of these kinds have an Else output. It stays silent as well: without a holder there is no
  // state that could fail to match.
  for (const char* id : {"SD0", "SW0", "SC0", "DD0", "DC0"}) rig.watch(id);
  for (const char* id : {"SD0", "SW0", "SC0"}) EXPECT_EQ(rig.send(id, "a"), Log{}) << id;
  for (const char* id : {"DD0", "DC0"}) EXPECT_EQ(rig.sendDrawing(id), Log{}) << id;
  // A holder set later is read at the next input.
  rig.table.as<StateDiverterBase>("SD0")->SetStateHolder(rig.table.as<StateHolder>("F"));
  rig.setFloat(3.0f);
  EXPECT_EQ(rig.send("SD0", "b"), Log{"SD0.Else(I,b)"});
}

// --- The random switch.

// A switch of size 8 with Signal1 .. Signal4 connected in the skeleton,
// watched after initialization, the engine seeded.
struct RandomRig {
  RandomRig(s64 minDistance, s32 seed) {
    std::string lines = "S = obj(0, \"S\")\nX = obj(1, \"X\")\nS.minDistance = " + std::to_string(minDistance) + "\n";
    // The connections belong to the skeleton so that they exist when the switch is initialized.
    // Four of eight outputs have a receiver, and the tests expect draws from those four alone.
    for (int n = 1; n <= 4; ++n) lines += "S.connect(\"Signal" + std::to_string(n) + "\", X, \"cast\")\n";
    ok = table.build({"CircularRandomSwitchDMI_AND_DataRefX8", "Cast_DMI_AND_Data_Ref_VOID"}, lines);
    table.SetRandomSeed(seed);
    recorder = SignalRecorder::Add(table);
    // Watching connects the recorder to every output, Signal5 to Signal8 included. It comes after
    // initialization so that these connections do not widen the set the switch draws from.
    EXPECT_TRUE(recorder->Watch(table.obj("S"), "S"));
  }
  // n inputs; the output number each fired (0: none, -1: several, or
  // another value than the one sent).
  std::vector<int> draws(int n) {
    std::vector<int> out;
    DMI_AND_Data_Ref r;
    r.data = ucs2("d");
    for (int i = 0; i < n; ++i) {
      TestTable::call(table.obj("S"), "input", r);
      const Log fired = recorder->Take();
      if (fired.size() != 1) {
        out.push_back(fired.empty() ? 0 : -1);
        continue;
      }
      const std::string& e = fired[0];
      const size_t open = e.find('(');
      // "S.Signal" is 8 characters long, so the output's number runs from there to the
      // parenthesis: "S.Signal3(None,d)" gives 3. The record has no interface, which prints as
      // None, and any other value counts as -1.
      out.push_back(e.substr(open) == "(None,d)" ? std::stoi(e.substr(8, open - 8)) : -1);
    }
    return out;
  }

  DisplayTable table;
  SignalRecorder* recorder = nullptr;
  bool ok = false;
};

TEST(DisplayRouting, RandomSwitchDrawsFromTheSeededGenerator) {
  RandomRig rig(1, 4321);
  ASSERT_TRUE(rig.ok);
  const std::vector<int> d = rig.draws(1000);
  std::set<int> used;
  for (size_t i = 0; i < d.size(); ++i) {
    ASSERT_GE(d[i], 1) << "draw " << i;
    ASSERT_LE(d[i], 4) << "draw " << i;
    // A minDistance of 1 rules out the same output twice running, also where one cycle ends and
    // the next begins.
    if (i > 0) ASSERT_NE(d[i], d[i - 1]) << "draw " << i;
    used.insert(d[i]);
  }
  EXPECT_EQ(used.size(), 4u);
  // Every cycle of the bag draws each output once.
  for (size_t i = 0; i + 4 <= d.size(); i += 4) {
    EXPECT_EQ(std::set<int>(d.begin() + i, d.begin() + i + 4).size(), 4u) << "cycle at " << i;
  }
  // The same in every run and every build: the engine's generator alone
  // decides.
  EXPECT_EQ(std::vector<int>(d.begin(), d.begin() + 12), (std::vector<int>{2, 4, 3, 1, 4, 1, 3, 2, 4, 3, 1, 2}));
  RandomRig again(1, 4321);
  EXPECT_EQ(again.draws(1000), d);
  // A neighbouring seed must give another sequence; otherwise the agreement above could come from
  // a switch that ignores the seed.
  RandomRig other(1, 4322);
  EXPECT_NE(other.draws(1000), d);
}

TEST(DisplayRouting, ARandomSwitchWindowAsWideAsItsOutputsCountsAsOneLess) {
  // minDistance 4 and 10 over four outputs draw as minDistance 3: the last
  // three outputs are never drawn again, so the first cycle's order repeats.
  RandomRig three(3, 77);
  ASSERT_TRUE(three.ok);
  const std::vector<int> expected = three.draws(200);
  for (s64 minDistance : {4LL, 10LL}) {
    RandomRig wide(minDistance, 77);
    const std::vector<int> d = wide.draws(200);
    EXPECT_EQ(d, expected) << minDistance;
    for (size_t i = 4; i < d.size(); ++i) EXPECT_EQ(d[i], d[i - 4]) << minDistance << " draw " << i;
  }
}

// --- Registration.

// The class's slots and signals as "name type", the multi sizes, the
// number of properties and the base it starts from.
struct Shape {
  std::string name;
  std::string base;
  s32 properties;
  Log slots;
  Log signals;  // first, last and count
  std::string sizes;
};

Shape shape(const char* className) {
  // Descriptions are looked up by name in the type registry, so the types must be set up first.
  // This runs for every class asked about and must therefore bear being repeated.
  VTTypeInitializer::Get().InitializeTypes();
  const VTTargetDesc* d = VTTarget::FindDesc(className);
  Shape s;
  EXPECT_NE(d, nullptr) << className;
  if (!d) return s;
  s.name = toString(d->name);
  // The ancestry ends with the class itself, so the direct base is the entry before the last. A
  // class with a single entry has no base and gives an empty string.
  s.base = d->ancestry.count() > 1 ? toString(d->ancestry[d->ancestry.count() - 2]->name) : "";
  s.properties = d->properties.count();
  for (s32 i = 0; i < d->slots.count(); ++i) {
    // Long slot lists are shortened to the first two, the last and the count: ten slots of a case
    // become "case", "input", "case8" and "10". A lone slot is both first and last but is added
    // once.
    if (i < 2 || i == d->slots.count() - 1) {
      s.slots.push_back(toString(d->slots[i].name) + " " + toString(d->slots[i].valueType));
    }
  }
  s.slots.push_back(std::to_string(d->slots.count()));
  if (d->signals.count() > 0) {
    // The first signal comes with its type, the last by name alone. A class with one signal
    // therefore shows it twice, as in "signal void", "signal", "1".
    s.signals.push_back(toString(d->signals[0].name) + " " + toString(d->signals[0].valueType));
    s.signals.push_back(toString(d->signals[d->signals.count() - 1].name));
  }
  s.signals.push_back(std::to_string(d->signals.count()));
  for (s32 size : d->allowedSizes) s.sizes += (s.sizes.empty() ? "" : " ") + std::to_string(size);
  return s;
}

TEST(DisplayRouting, TheNodesRegisterTheirMembers) {
  // The signal counts include the special output: 33 is Else and Signal1 to Signal32, 17 is Else
  // and sixteen more, 9 is outOfRange and Signal0 to Signal7. An empty base means the class starts
  // its own ancestry.
  const struct {
    const char* name;
    const char* base;
    s32 properties;
    Log slots;
    Log signals;
    const char* sizes;
  } classes[] = {
      {"Cast_DMI_AND_Data_Ref_VOID", "", 0, {"cast DMI_AND_Data_Ref", "1"},
       {"signal void", "signal", "1"}, ""},
      {"ReplicatorDMI_AND_Data_Ref", "", 0, {"input DMI_AND_Data_Ref", "1"},
       {"Signal1 DMI_AND_Data_Ref", "Signal32", "32"}, ""},
      {"ReplicatorDMING_Interface", "", 0, {"input PDMING_Interface", "1"},
       {"Signal1 PDMING_Interface", "Signal16", "16"}, ""},
      {"CaseDMI_AND_Data_Ref", "Case", 2, {"case Rv::s64", "input DMI_AND_Data_Ref", "case8 void", "10"},
       {"Signal1 DMI_AND_Data_Ref", "Signal8", "8"}, "2 4 8 16 24 32"},
      {"CaseDMING", "Case", 2, {"case Rv::s64", "input PDMING", "case8 void", "10"}, {"Signal1 PDMING", "Signal8", "8"},
       "2 4 8 16 24 32"},
      {"StateCaseDMI_AND_Data_Ref", "StateCaseBase", 3, {"input DMI_AND_Data_Ref", "1"},
       {"outOfRange void", "Signal7", "9"}, ""},
      {"StateCaseDMING", "StateCaseBase", 3, {"input PDMING", "1"}, {"outOfRange void", "Signal7", "9"},
       ""},
      {"StateDiverterDMI_AND_Data_Ref", "StateDiverterBase", 33, {"input DMI_AND_Data_Ref", "1"},
       {"Else DMI_AND_Data_Ref", "Signal32", "33"}, ""},
      {"StateDiverterDMING", "StateDiverterBase", 33, {"input PDMING", "1"},
       {"Else PDMING", "Signal32", "33"}, ""},
      {"StateSwitchDMI_AND_Data_Ref", "StateSwitchBase", 17, {"input DMI_AND_Data_Ref", "1"},
       {"Else DMI_AND_Data_Ref", "Signal16", "17"}, ""},
      {"CircularRandomSwitchDMI_AND_DataRef", "CircularRandomSwitchBase", 3,
       {"reset void", "input DMI_AND_Data_Ref", "2"},
       {"Signal1 DMI_AND_Data_Ref", "Signal32", "32"}, "2 4 8 12 16 32"},
      {"GameModeSwitchDMI_AND_Data_Ref", "", 1, {"input DMI_AND_Data_Ref", "1"},
       {"running DMI_AND_Data_Ref", "notRunning", "2"}, ""},
      {"GameModeSwitchDMING", "", 1, {"input PDMING", "1"}, {"running PDMING", "notRunning", "2"}, ""},
      {"ReportBoxDMI_AND_Data_Ref", "", 0, {"0"}, {"Report DMI_AND_Data_Ref", "Report", "1"}, ""},
      {"ReporterDMI_AND_Data_Ref", "", 1, {"report DMI_AND_Data_Ref", "1"}, {"0"}, ""},
  };
  for (const auto& c : classes) {
    const Shape s = shape(c.name);
    EXPECT_EQ(s.name, c.name);
    EXPECT_EQ(s.base, c.base) << c.name;
    EXPECT_EQ(s.properties, c.properties) << c.name;
    EXPECT_EQ(s.slots, c.slots) << c.name;
    EXPECT_EQ(s.signals, c.signals) << c.name;
    EXPECT_EQ(s.sizes, c.sizes) << c.name;
  }
  // The saved owner, the reporter's box reference as the tables name it.
  const VTTargetDesc* g = VTTarget::FindDesc("GameModeSwitchDMING");
  ASSERT_NE(g, nullptr);
  // The flags decide what is kept with a saved state: the switch's owner is, the reporter's box is
  // not.
  EXPECT_EQ(g->properties[0].flags, kVTSaved);
  const VTTargetDesc* p = VTTarget::FindDesc("ReporterDMI_AND_Data_Ref");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(toString(p->properties[0].name), "ReportBox");
  EXPECT_EQ(toString(p->properties[0].signature), "ReportBoxDMI_AND_Data_Ref");
  // The box's class is named both in the property's signature and in its selector, so the two have
  // to stay in step when a class name changes.
  EXPECT_EQ(toString(p->properties[0].provider->GetDefinition(0)), "ObjectSelector(ReportBoxDMI_AND_Data_Ref,True)");
  EXPECT_EQ(p->properties[0].flags, kVTNotSaved);
}

// Every object's class, variant size, name and properties as text.
Log objects(VTEngine& engine) {
  Log rows;
  for (s32 k = 0; k < engine.GetObjectCount(); ++k) {
    VTTarget* object = engine.GetObject(u32(k));
    std::string row = toString(object->GetDesc()->name) + " X" + std::to_string(object->GetVariantSize()) + " " +
                      toString(object->GetName());
    for (s32 i = 0; i < object->GetDesc()->properties.count(); ++i) {
      const VTPropertyDesc& p = object->GetProperty(u32(i));
      // Members that the object's size does not use are left out, so a row shows what this variant
      // has and not all that its class declares.
      if (!object->IsMemberInUse(p.groupIndex)) continue;
      // The engine is passed along because references are printed by the object's name, as in
      // resource_owner=o16. That makes rows from two engines comparable although their pointers
      // differ.
      row += " " + toString(p.name) + "=" + toString(p.provider->ToString(&engine, object->GetPropertyPointer(u32(i))));
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(DisplayRouting, EveryNodeReadsTheSameFromTextAndBinarySkeletons) {
  const std::vector<std::string> classes = {
      "Cast_DMI_AND_Data_Ref_VOID", "ReplicatorDMI_AND_Data_Ref", "ReplicatorDMING_Interface",
      "CaseDMI_AND_Data_RefX4", "CaseDMING", "StateCaseDMI_AND_Data_RefX8", "StateCaseDMING",
      "StateDiverterDMI_AND_Data_RefX4", "StateDiverterDMING", "StateSwitchX2DMI_AND_Data_Ref",
      "CircularRandomSwitchDMI_AND_DataRefX4", "GameModeSwitchDMI_AND_Data_Ref", "GameModeSwitchDMING",
      "ReportBoxDMI_AND_Data_Ref", "ReporterDMI_AND_Data_Ref", "IntNumber", "ResourceOwner"};
  std::string lines;
  // Object oN is made from class N of the list, and the lines below refer to objects by these
  // numbers. A class inserted in the middle would shift every reference after it.
  for (size_t i = 0; i < classes.size(); ++i) {
    lines += "o" + std::to_string(i) + " = obj(" + std::to_string(i) + ", \"o" + std::to_string(i) + "\")\n";
  }
  lines +=
      "o3.Case = 2\n"
      "o5.StateHolder = o15\n"
      "o5.RangeCheck = True\n"
      "o7.StateHolder = o15\n"
      "o7.limit_2 = 1.5\n"
      "o9.limit_1 = 4\n"
      "o10.minDistance = 2\n"
      "o11.resource_owner = o16\n"
      "o14.ReportBox = o13\n"
      "o1.connect(\"Signal2\", o3, \"input\")\n"
      "o3.connect(\"Signal3\", o0, \"cast\")\n";
  rvtest::SkeletonForms forms;
  ASSERT_TRUE(forms.read(rvtest::makeSkeleton(classes, lines))) << forms.error;
  VTEngine& fromText = forms.fromText;
  VTEngine& fromBinary = forms.fromBinary;

  const Log rows = objects(fromText);
  ASSERT_EQ(rows.size(), classes.size());
  // The row count is asserted first since fixed rows are read below. Equal rows alone would also
  // pass if both readers went wrong in the same way, so a few rows are compared with written-out
  // text.
  EXPECT_EQ(objects(fromBinary), rows);
  // The size is read from the class name and kept apart from it: "CaseDMI_AND_Data_RefX4" becomes
  // the class without X4, at size 4. X0 marks a class without a size.
  EXPECT_EQ(rows[3], "CaseDMI_AND_Data_Ref X4 o3 Case=2 SkipHotseat=False");
  // The first 54 characters end inside the name of the first limit, so the values of the limits
  // are not part of this comparison.
  EXPECT_EQ(rows[9].substr(0, 54), "StateSwitchDMI_AND_Data_Ref X2 o9 StateHolder=None lim");
  EXPECT_EQ(rows[11], "GameModeSwitchDMI_AND_Data_Ref X0 o11 resource_owner=o16");
  EXPECT_EQ(rows[14], "ReporterDMI_AND_Data_Ref X0 o14 ReportBox=o13");
  // The connections came along: the replicator's second output reaches
  // the case, whose third output reaches the cast.
  for (VTEngine* engine : {&fromText, &fromBinary}) {
    SignalRecorder* recorder = SignalRecorder::Add(*engine);
    VTTarget* cast = engine->FindObjectByShortID(Rv::PureString("o0"));
    ASSERT_NE(cast, nullptr);
    ASSERT_TRUE(recorder->Watch(cast, "cast"));
    DMI_AND_Data_Ref r;
    // The input leaves o1 by Signal2 into o3. Its Case is 2, so it goes on by Signal3 to o0, which
    // sends a signal without a value. A wrong case or a lost connection would leave the log empty.
    TestTable::call(engine->FindObjectByShortID(Rv::PureString("o1")), "input", r);
    EXPECT_EQ(recorder->Take(), Log{"cast.signal"});
  }
}

}  // namespace
