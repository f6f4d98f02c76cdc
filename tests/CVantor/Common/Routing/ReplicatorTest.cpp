// Replicators pass one input to 32 outputs in order, unchanged; StartSignal
// objects raise "Start" when the ball manager starts a game.
#include "Routing/Replicator.h"
#include "Routing/StartSignal.h"
#include "support/LogicFixture.h"

#include "Engine/VTTypeRegistry.h"

#include "Engine/VTEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// 300 units of text.
std::string longAscii() {
  std::string s;
  for (int i = 0; i < 300; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

VTUcs2 longText() {
  VTUcs2 text;
  text.Set(longAscii().c_str());
  return text;
}

struct TypeCase {
  const char* cls;
  const char* valueType;
  // Sends a value to the slot of object id; the recorded form of the value.
  std::function<void(rvtest::LogicFixture&, const std::string& id)> send;
  std::string recorded;
};

std::vector<TypeCase> typeCases() {
  return {
      {"ReplicatorVOID", "void", [](rvtest::LogicFixture& t, const std::string& id) { t.call(id, "input"); }, ""},
      {"ReplicatorBOOL", "bool", [](rvtest::LogicFixture& t, const std::string& id) { t.call(id, "input", true); },
       "(true)"},
      {"ReplicatorINT", "Rv::s64",
       [](rvtest::LogicFixture& t, const std::string& id) { t.call<s64>(id, "input", -7000000000LL); },
       "(-7000000000)"},
      {"ReplicatorFLOAT", "float",
       [](rvtest::LogicFixture& t, const std::string& id) { t.call<f32>(id, "input", -2.5f); }, "(-2.500)"},
      {"ReplicatorSTRING", "VTUcs2",
       [](rvtest::LogicFixture& t, const std::string& id) { t.call(id, "input", VTUcs2()); }, "(\"\")"},
      {"ReplicatorSTRING", "VTUcs2",
       [](rvtest::LogicFixture& t, const std::string& id) { t.call(id, "input", longText()); },
       "(\"" + longAscii() + "\")"},
  };
}

std::vector<std::string> outputs(const std::string& id, const std::string& value, int from = 1, int to = 32) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(id + ".Signal" + std::to_string(i) + value);
  return out;
}

TEST(Replicator, Members) {
  VTTypeInitializer::Get().InitializeTypes();
  for (const TypeCase& c : typeCases()) {
    SCOPED_TRACE(c.cls);
    const VTTargetDesc* desc = VTTarget::FindDesc(c.cls);
    ASSERT_NE(desc, nullptr);
    ASSERT_EQ(desc->slots.count(), 1);
    EXPECT_EQ(desc->slots[0].name, Rv::PureString("input"));
    EXPECT_EQ(desc->slots[0].valueType, Rv::PureString(c.valueType));
    ASSERT_EQ(desc->signals.count(), 32);
    for (s32 i = 0; i < 32; ++i) {
      EXPECT_EQ(desc->signals[i].groupName, Rv::PureString("Signal"));
      EXPECT_EQ(desc->signals[i].groupIndex, i);
      EXPECT_EQ(desc->signals[i].valueType, Rv::PureString(c.valueType));
    }
    EXPECT_EQ(desc->FindSignal("Signal1"), 0);
    EXPECT_EQ(desc->FindSignal("Signal32"), 31);
    EXPECT_EQ(desc->FindSignal("Signal0"), -1);
    EXPECT_EQ(desc->FindSignal("Signal33"), -1);
    EXPECT_TRUE(desc->properties.isEmpty());
  }
}

TEST(Replicator, EveryOutputGetsTheInputInOrder) {
  for (const TypeCase& c : typeCases()) {
    SCOPED_TRACE(c.cls);
    const std::vector<std::string> lines = {"r = obj(0, \"R\")", "q = obj(0, \"Q\")",
                                            "r.connect(\"Signal0\", q, \"input\")",
                                            "r.connect(\"Signal33\", q, \"input\")"};
    rvtest::LogicFixture t({c.cls}, lines);
    ASSERT_TRUE(t.ok());
    // Outputs numbered 1 to 32 only: the two connections found nothing.
    EXPECT_EQ(t.engine().GetConnectorCount(), 0);

    // Connected third first: served in output order all the same.
    t.watch("r", {"Signal3", "Signal1"});
    c.send(t, "r");
    EXPECT_EQ(t.take(), (std::vector<std::string>{"r.Signal1" + c.recorded, "r.Signal3" + c.recorded}));

    rvtest::LogicFixture all({c.cls}, lines);
    all.watch("r");
    c.send(all, "r");
    EXPECT_EQ(all.take(), outputs("r", c.recorded));
  }
}

// A listener of "Signal1" that feeds the replicator again: the nested input
// runs all 32 outputs before the outer one goes on with "Signal2".
TEST(Replicator, NestedInputRunsToItsEndFirst) {
  for (const TypeCase& c : typeCases()) {
    SCOPED_TRACE(c.cls);
    rvtest::LogicFixture t({c.cls}, {"r = obj(0, \"R\")"});
    ASSERT_TRUE(t.ok());
    t.watch("r");
    bool again = true;
    t.recorder().onEvent = [&](const std::string& entry) {
      if (again && entry == "r.Signal1" + c.recorded) {
        again = false;
        c.send(t, "r");
      }
    };
    c.send(t, "r");
    std::vector<std::string> expected = {"r.Signal1" + c.recorded};
    const std::vector<std::string> inner = outputs("r", c.recorded);
    const std::vector<std::string> rest = outputs("r", c.recorded, 2, 32);
    expected.insert(expected.end(), inner.begin(), inner.end());
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(t.take(), expected);
  }
}

// A listener that changes the text the sender holds does not change what
// the later outputs carry.
TEST(Replicator, LaterOutputsKeepTheArrivedText) {
  rvtest::LogicFixture t({"ReplicatorSTRING"}, {"r = obj(0, \"R\")"});
  t.watch("r", {"Signal1", "Signal2"});
  VTUcs2 text;
  text.Set("before");
  t.recorder().onEvent = [&](const std::string&) { text.Set("after"); };
  t.call("r", "input", text);
  EXPECT_EQ(t.take(), (std::vector<std::string>{"r.Signal1(\"before\")", "r.Signal2(\"before\")"}));
}

// The ball manager's start of a game: every StartSignal in the order the
// engine lists them.
TEST(StartSignal, FiresEveryStartSignalOfTheTable) {
  VTTypeInitializer::Get().InitializeTypes();
  rvtest::LogicFixture t({"StartSignal", "ReplicatorVOID"},
                         {"a = obj(0, \"A\")", "r = obj(1, \"R\")", "b = obj(0, \"B\")",
                          "a.connect(\"Start\", r, \"input\")"});
  ASSERT_TRUE(t.ok());
  const VTTargetDesc* desc = VTTarget::FindDesc("StartSignal");
  ASSERT_EQ(desc->signals.count(), 1);
  EXPECT_EQ(desc->signals[0].name, Rv::PureString("Start"));
  EXPECT_EQ(desc->signals[0].valueType, Rv::PureString("void"));
  EXPECT_TRUE(desc->slots.isEmpty());
  t.watch("r", {"Signal1"});
  t.watch("b");
  auto it = t.engine().GetTypeManager().GetIterator("StartSignal");
  VTTarget* object = nullptr;
  while (it.GetNext(object)) static_cast<StartSignal*>(object)->Fire();
  EXPECT_EQ(t.take(), (std::vector<std::string>{"r.Signal1", "b.Start"}));
}

}  // namespace
