// What every routing object shares: variant sizes from the class name,
// the hot-seat save rule, the registration order of the routing classes,
// type-checked connections and the nesting limit of deliveries.
#include "Routing/Collector.h"
#include "Routing/DiverterX.h"
#include "Routing/Replicator.h"
#include "support/LogCapture.h"
#include "support/LogicFixture.h"
#include "support/RegistryChecks.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTHotseat.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace routingtest {

// A class with sizes of its own, and one without.
class RoutingSizedProbe : public VTTarget {
  VT_TARGET(RoutingSizedProbe, VTTarget)
};
// The first size is the default: the plain name and "X0" both give 3. The list doesn't restrict a
// suffix, so "RoutingSizedProbeX7" gets 7 although only 3 and 5 are listed.
VT_REGISTER(RoutingSizedProbe, "RoutingSizedProbe") { r.SetMultiSizes(3, 5); }

class RoutingPlainProbe : public VTTarget {
  VT_TARGET(RoutingPlainProbe, VTTarget)
};
// With no size list and no suffix the size stays 0, which the table in
// VariantSizesFromTheClassName relies on.
VT_REGISTER(RoutingPlainProbe, "RoutingPlainProbe") {}

// An object whose state all players may share.
class RoutingHotseatProbe : public VTTarget {
  VT_TARGET(RoutingHotseatProbe, VTTarget)
  VT_FIELD(bool, SkipHotseat)
  VT_FIELD(s64, Kept)
  VT_FIELD(s64, Scratch)
  bool IsPropertySerializable(const VTPropertyDesc& p) override {
    // The decision needs the engine's mode, the property's own save flag and this object's switch
    // together; HotseatRule goes through every combination.
    return VTHotseatSerializable(GetEngine(), p, m_SkipHotseat);
  }
};
VT_REGISTER(RoutingHotseatProbe, "RoutingHotseatProbe") {
  VT_PROP(SkipHotseat, kVTSaved);
  VT_PROP(Kept, kVTSaved);
  // The one property without the save flag. It lets HotseatRule show that no setting of the switch
  // or the mode makes such a property saved.
  VT_PROP(Scratch, kVTNotSaved);
}

}  // namespace routingtest

namespace {

// Copies by length, so the result doesn't depend on a terminator, and a failed comparison prints
// readable text.
std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

TEST(RoutingFrame, VariantSizesFromTheClassName) {
  struct Case {
    const char* name;
    const char* cls;
    s32 found;    // FindType's size
    s32 created;  // the object's size
  };
  // A trailing X and number ask for a size; a missing number or 0 falls back to the class's
  // default. The class name "DiverterX" itself ends in X, so both "DiverterX16" and "DiverterXX16"
  // mean size 16 of that class. Where found and created differ, the lookup reports the number as
  // written and the object is held to a maximum: "DiverterX300" is found as 300 but created with
  // 256, and "SwitchINTX40" is found as 40 but created with 32.
  const Case cases[] = {
      {"Collector", "Collector", 2, 2},          {"CollectorX0", "Collector", 2, 2},
      {"CollectorX16", "Collector", 16, 16},     {"CollectorX7", "Collector", 7, 7},
      {"DiverterX", "DiverterX", 2, 2},          {"DiverterX16", "DiverterX", 16, 16},
      {"DiverterXX16", "DiverterX", 16, 16},     {"DiverterX256", "DiverterX", 256, 256},
      {"DiverterX300", "DiverterX", 300, 256},   {"RoutingSizedProbe", "RoutingSizedProbe", 3, 3},
      {"RoutingSizedProbeX0", "RoutingSizedProbe", 3, 3}, {"RoutingSizedProbeX7", "RoutingSizedProbe", 7, 7},
      {"RoutingPlainProbe", "RoutingPlainProbe", 0, 0},   {"StartSignal", "StartSignal", 0, 0},
      {"ReplicatorINT", "ReplicatorINT", 0, 0},
      {"CaseINT", "CaseINT", 2, 2},              {"CaseINTX0", "CaseINT", 2, 2},
      {"CaseINTX8", "CaseINT", 8, 8},            {"CaseINTX7", "CaseINT", 7, 7},
      {"CaseVOID", "CaseVOID", 0, 0},            {"CaseVOIDX40", "CaseVOID", 40, 40},
      {"Case", "Case", 0, 0},                    {"SwitchInt", "SwitchInt", 0, 0},
      {"SwitchINTX40", "SwitchINT", 40, 32},     {"SwitchBaseX33", "SwitchBase", 33, 32},
      {"ConstSwitchFLOATX32", "ConstSwitchFLOAT", 32, 32}, {"ConstDiverterVOIDX40", "ConstDiverterVOID", 40, 32},
  };
  VTEngine engine(64);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VTTargetDesc* desc = nullptr;
    // No case expects -1, so a lookup that leaves the size unset can't pass unnoticed.
    s32 size = -1;
    ASSERT_TRUE(VTTarget::FindType(c.name, desc, size));
    EXPECT_EQ(text(desc->name), c.cls);
    EXPECT_EQ(size, c.found);
    // The object is added under the full name, suffix included, because that is where its size
    // comes from.
    VTTarget* object = engine.AddObject(c.name, VTStr::Ref("o"), VTStr::Ref("o"), true);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetVariantSize(), c.created);
  }
  VTTargetDesc* desc = nullptr;
  s32 size = 0;
  // A class name cut short is not found: "Diverter" must not match "DiverterX".
  EXPECT_FALSE(VTTarget::FindType("Diverter", desc, size));
}

TEST(RoutingFrame, SizeListsAreReplacedWhole) {
  VTTypeInitializer::Get().InitializeTypes();
  EXPECT_EQ(VTTarget::FindDesc("Collector")->allowedSizes.count(), 9);
  EXPECT_EQ(VTTarget::FindDesc("Collector")->allowedSizes.last(), 128);
  EXPECT_EQ(VTTarget::FindDesc("DiverterX")->allowedSizes.last(), 256);
  // A descriptor of its own, so the registered classes keep their lists.
  VTTargetDesc desc;
  desc.SetMultiSizes(8, 16, 32, 64);
  // The second list is shorter on purpose. Appending would leave six entries and overwriting in
  // place four; only a full replacement leaves two, with 2 as the new default.
  desc.SetMultiSizes(2, 4);
  ASSERT_EQ(desc.allowedSizes.count(), 2);
  EXPECT_EQ(desc.allowedSizes[0], 2);
  EXPECT_EQ(desc.allowedSizes[1], 4);
  EXPECT_EQ(desc.GetDefaultSize(), 2);
}

TEST(RoutingFrame, HotseatRule) {
  rvtest::LogicFixture t({"RoutingHotseatProbe"}, {"p = obj(0, \"P\")", "p.SkipHotseat = True"});
  ASSERT_TRUE(t.ok());
  auto* p = t.as<routingtest::RoutingHotseatProbe>("p");
  const VTPropertyDesc& kept = p->GetProperty(static_cast<u32>(p->FindProperty("Kept")));
  const VTPropertyDesc& scratch = p->GetProperty(static_cast<u32>(p->FindProperty("Scratch")));
  struct Case {
    bool skip, hotseatMode, saveBit, saved;
  };
  // All eight combinations. A property is saved when its save bit is set, unless the object is
  // skipped and hot-seat mode is on at the same time.
  const Case cases[] = {
      {false, false, true, true},  {false, true, true, true},   {true, false, true, true},
      {true, true, true, false},   {false, false, false, false}, {false, true, false, false},
      {true, false, false, false}, {true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "skip " << c.skip << " hotseat " << c.hotseatMode << " bit " << c.saveBit);
    p->SetSkipHotseat(c.skip);
    t.engine().hotseat = c.hotseatMode;
    // Called through the base class, so the probe's override has to be reached by virtual
    // dispatch.
    EXPECT_EQ(static_cast<VTTarget*>(p)->IsPropertySerializable(c.saveBit ? kept : scratch, 16), c.saved);
  }

  // A player's snapshot leaves a shared object out; the table's state has it.
  p->SetSkipHotseat(true);
  p->SetKept(41);
  t.engine().hotseat = true;
  // Both saves are taken from the same unchanged object; only the engine's mode differs between
  // them, so it has to be set before each save.
  const std::vector<u8> snapshot = t.save();
  t.engine().hotseat = false;
  const std::vector<u8> whole = t.save();
  rvtest::LogicFixture again(t.skeleton());
  auto* q = again.as<routingtest::RoutingHotseatProbe>("p");
  ASSERT_TRUE(*q->GetSkipHotseat());
  again.engine().hotseat = true;
  // 7 differs from the saved 41, which shows whether a load touched the property: after the
  // snapshot it is still 7, after the whole state it is 41.
  q->SetKept(7);
  ASSERT_TRUE(again.load(snapshot));
  EXPECT_EQ(*q->GetKept(), 7);
  again.engine().hotseat = false;
  ASSERT_TRUE(again.load(whole));
  EXPECT_EQ(*q->GetKept(), 41);
  EXPECT_TRUE(*q->GetSkipHotseat());
}

TEST(RoutingFrame, RegistrationOrderOfTheRoutingClasses) {
  // Some names differ only in case, such as "SwitchInt" and "SwitchINT". They are separate
  // classes, so both spellings must stay as they are.
  const std::vector<std::string> order = {
      "ReplicatorVOID", "ReplicatorBOOL", "ReplicatorINT", "ReplicatorFLOAT", "ReplicatorSTRING",
      "StartSignal",    "ArrayBase",      "ArrayINT",      "ArrayFLOAT",      "ArraySTRING",
      "StateArrayBase", "StateArrayINT",  "StateArrayFLOAT", "StateArraySTRING",
      "Collector",      "DiverterX",      "Case",          "CaseVOID",
      "CaseINT",        "CaseFLOAT",      "CaseSTRING",    "AssertBoxBase",   "AssertBoxVOID",
      "AssertBoxINT",   "AssertBoxFLOAT", "AssertBoxSTRING",
      "StateCaseBase", "StateCaseVOID", "StateCaseINT", "StateCaseFLOAT", "StateCaseSTRING",
      "ConstSwitchINT", "ConstSwitchFLOAT", "ConstDiverterVOID", "ConstDiverterINT",
      "StateDiverterBase", "StateDiverterVOID", "StateDiverterINT", "StateDiverterFLOAT", "StateDiverterSTRING",
      "StateDiverterInt",
      "StateSwitchBase", "StateSwitchVOID", "StateSwitchINT", "StateSwitchFLOAT", "StateSwitchSTRING",
      "StateSwitchInt",
      "SwitchBase", "SwitchVOID",    "SwitchInt",
      "SwitchFloat",    "SwitchString",   "SwitchINT",     "SwitchFLOAT",     "SwitchSTRING"};
  // The order names the classes, which register in their own files: they
  // stand together, in its order.
  rvtest::expectRegisteredTogether(order);
  for (const std::string& name : order) {
    EXPECT_NE(VTTarget::FindDesc(Rv::PureString(name.c_str())), nullptr) << name;
  }
  // The typed members derive from their family's base where there is one.
  const VTTargetDesc* box = VTTarget::FindDesc("AssertBoxFLOAT");
  // A class with a family base has two entries, the base first; ReplicatorINT, which has no such
  // base, has one.
  ASSERT_EQ(box->ancestry.count(), 2);
  EXPECT_EQ(text(box->ancestry[0]->name), "AssertBoxBase");
  EXPECT_EQ(VTTarget::FindDesc("ReplicatorINT")->ancestry.count(), 1);
}

TEST(RoutingFrame, EngineHashFollowsMemberTypes) {
  VTEngine engine(64);
  VTTargetDesc* replicator = VTTarget::FindDesc("ReplicatorINT");
  ASSERT_NE(replicator, nullptr);
  // Asks the engine for its hash anew on each call and copies the bytes out, so results from
  // before and after a change can be compared.
  const auto bytes = [&]() {
    u8 out[VTHash::kBytes];
    engine.GetEngineHash().GetBytes(out);
    return std::vector<u8>(out, out + VTHash::kBytes);
  };
  const std::vector<u8> before = bytes();
  // The descriptor belongs to the shared registry, so the old type is kept and put back before the
  // checks; otherwise later tests in this process would see a float signal on ReplicatorINT. The
  // last check confirms that restoring the type restores the hash.
  const VTStr kept = replicator->signals[4].valueType;
  replicator->signals[4].valueType = VTStr::Ref("float");
  const std::vector<u8> changed = bytes();
  replicator->signals[4].valueType = kept;
  EXPECT_NE(changed, before);
  EXPECT_EQ(bytes(), before);
}

// Connections between a signal and a slot of different value types deliver
// nothing (the handler would read the value as another type); a slot that
// takes no value accepts any signal.
TEST(RoutingFrame, ConnectionsAreTypeChecked) {
  // Set up before the fixture, so that messages logged while the connections are being made are
  // caught too.
  rvtest::LogCapture log(log_connections);
  rvtest::LogicFixture t({"ReplicatorINT", "ReplicatorSTRING", "ReplicatorVOID"},
                         {"i = obj(0, \"I\")", "j = obj(0, \"J\")", "s = obj(1, \"S\")", "v = obj(2, \"V\")",
                          "i.connect(\"Signal1\", s, \"input\")", "v.connect(\"Signal1\", j, \"input\")",
                          "i.connect(\"Signal2\", v, \"input\")"});
  ASSERT_TRUE(t.ok());
  t.watch("s", {"Signal1"});
  t.watch("j", {"Signal1"});
  t.watch("v", {"Signal2"});
  t.call<s64>("i", "input", 12);
  // Signal1 of "i" carries an integer and can't enter the text slot of "s". Signal2 reaches "v",
  // which takes no value, and "v" passes the input on without the 12.
  EXPECT_EQ(t.take(), (std::vector<std::string>{"v.Signal2"}));
  t.call("v", "input");
  EXPECT_EQ(t.take(), (std::vector<std::string>{"v.Signal2"}));
  // One message for each mismatched connection, not for each delivery: "v" has raised its Signal1
  // twice by now.
  EXPECT_EQ(log.messages.size(), 2u);
}

TEST(RoutingFrame, LoopsInTheConnectionsEnd) {
  struct Case {
    const char* what;
    std::vector<std::string> connections;
  };
  // In the last case each round starts three more, so a limit on depth alone would still leave a
  // number of deliveries that grows threefold with every level.
  const Case cases[] = {
      {"a replicator fed back to itself", {"r.connect(\"Signal1\", r, \"input\")"}},
      {"two replicators in a ring", {"r.connect(\"Signal1\", q, \"input\")", "q.connect(\"Signal1\", r, \"input\")"}},
      {"a loop that fans out",
       {"r.connect(\"Signal1\", r, \"input\")", "r.connect(\"Signal2\", r, \"input\")",
        "r.connect(\"Signal3\", r, \"input\")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rvtest::LogCapture log(log_connections);
    std::vector<std::string> lines = {"r = obj(0, \"R\")", "q = obj(0, \"Q\")", "w = obj(0, \"W\")"};
    lines.insert(lines.end(), c.connections.begin(), c.connections.end());
    rvtest::LogicFixture t({"ReplicatorINT"}, lines);
    ASSERT_TRUE(t.ok());
    t.watch("r", {"Signal32"});
    t.watch("w", {"Signal1"});
    t.call<s64>("r", "input", 1);
    // Past the limit nothing is delivered until the outermost delivery has
    // returned, so the outputs behind the looping one stay silent too.
    EXPECT_TRUE(t.take().empty());
    // One message for the whole run, however many deliveries were dropped after the limit.
    EXPECT_EQ(log.messages.size(), 1u);
    // The next delivery starts afresh.
    t.call<s64>("w", "input", 5);
    EXPECT_EQ(t.take(), (std::vector<std::string>{"w.Signal1(5)"}));
    t.call<s64>("r", "input", 2);
    // The loop is cut and reported again on a new outermost call, so the message isn't limited to
    // one per connection.
    EXPECT_EQ(log.messages.size(), 2u);
  }
}

TEST(RoutingFrame, DeepChainsDeliver) {
  const int kDepth = 200;
  std::vector<std::string> lines;
  for (int i = 0; i < kDepth; ++i) lines.push_back("r" + std::to_string(i) + " = obj(0, \"R" + std::to_string(i) + "\")");
  // Stops one short of the end: the last replicator has no successor, and its Signal1 is only
  // watched.
  for (int i = 0; i + 1 < kDepth; ++i) {
    lines.push_back("r" + std::to_string(i) + ".connect(\"Signal1\", r" + std::to_string(i + 1) + ", \"input\")");
  }
  rvtest::LogCapture log(log_connections);
  rvtest::LogicFixture t({"ReplicatorINT"}, lines);
  ASSERT_TRUE(t.ok());
  t.watch("r" + std::to_string(kDepth - 1), {"Signal1"});
  t.call<s64>("r0", "input", -3);
  EXPECT_EQ(t.take(), (std::vector<std::string>{"r199.Signal1(-3)"}));
  // An empty log shows that 200 nested replicators stay within the nesting limit that ends the
  // loops above.
  EXPECT_TRUE(log.messages.empty());
}

}  // namespace
