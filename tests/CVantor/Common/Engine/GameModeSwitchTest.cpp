// Game-mode switches: two-way and three-way switches over every owner
// state, the rule lists with their twelve modes, and the value types.
#include "Engine/GameModeMultiSwitch.h"
#include "Engine/GameModeSwitch.h"
#include "ResourceClasses.h"
#include "Engine/VTEngine.h"
#include "support/FakeGameMode.h"
#include "support/SignalRecorder.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using restest::Log;
using Strings = std::vector<std::string>;

namespace {

// The length is passed explicitly, so the view need not end in a null character.
std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

// The owner states a switch can meet.
enum class State { Idle, Running, Paused, Delayed, Fake, None };

// An engine with mode "Lo" (5) brought into a state by "Hi" (10), which
// claims their shared magnet exclusively; a recorder; objects added later
// are initialized by start().
struct Modes {
  // Members are built in declaration order and destroyed in reverse. The engine has to stay first,
  // because the recorder, both modes and the fake owner are created from it and must go before it
  // does.
  VTEngine engine{64};
  rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(engine);
  rvtest::FakeGameMode hi{engine, "Hi", 10, recorder};
  rvtest::FakeGameMode lo{engine, "Lo", 5, recorder};
  FakeResourceOwner* fake = add<FakeResourceOwner>("FakeResourceOwner", "F");

  Modes() {
    auto* magnet = add<restest::TestMagnet>("TestMagnet", "M");
    auto* iHi = add<restest::TestInterface>("TestInterface", "iHi");
    iHi->SetOwner(hi.owner());
    iHi->SetMagnet(magnet);
    iHi->SetExclusive(true);
    auto* iLo = add<restest::TestInterface>("TestInterface", "iLo");
    iLo->SetOwner(lo.owner());
    iLo->SetMagnet(magnet);
  }
  // The log is reached through a free function and is not part of the fixture, so entries left by
  // one Modes would otherwise still be there for the next.
  ~Modes() { Log().clear(); }

  // The cast is unchecked, so T has to be a class that the object made for the type string really
  // is. The default VTTarget is enough where a test works through slots and properties by name.
  template <class T = VTTarget>
  T* add(const char* type, const char* name) {
    return static_cast<T*>(engine.AddObject(type, VTStr::Ref(name), VTStr::Ref(name), false));
  }

  // Call this after the last add() and before ownerIn(): the modes are started in an engine that
  // has been through all three phases, in this order.
  void start() {
    engine.PreInitialize();
    engine.Initialize();
    engine.PostInitialize();
  }

  // Lo brought into the state; the owner a switch names for it.
  VTResourceOwnerBase* ownerIn(State state) {
    // Paused and Delayed use the same two starts in opposite order. The starts add up, so a Modes
    // is good for one state only, and the tests build a new one for each.
    switch (state) {
      case State::Idle:
        return lo.owner();
      case State::Running:
        lo.start();
        return lo.owner();
      case State::Paused:
        // Lo gets the magnet first and is then pushed aside by Hi, whose priority is 10 against 5
        // and whose claim is exclusive.
        lo.start();
        hi.start();
        return lo.owner();
      case State::Delayed:
        // Hi already holds the magnet here, so Lo's start has to wait and Lo has not run yet.
        hi.start();
        lo.start();
        return lo.owner();
      case State::Fake:
        // This owner is not one of the two game modes, and none of them is started for it.
        return fake;
      case State::None:
        return nullptr;
    }
    return nullptr;
  }

  // Delivers the value to the object's slot "input" and returns what the
  // object raised.
  template <class V>
  Strings input(VTTarget* target, const V& value) {
    // Drops whatever was raised while the state was set up, so the second Take() returns only the
    // answer to this one value.
    recorder->Take();
    // The setter gets a bare address, so V must be exactly the type the slot reads: s64 for the
    // INT switches, f32 for FLOAT, VTUcs2 for STRING. A plain int literal would be too short for
    // an INT slot, hence the s64(12) in the calls.
    target->GetSlot(static_cast<u32>(target->FindSlot("input"))).setter._Call(&value);
    return recorder->Take();
  }
};

// Indexed by the numeric value of State, so both lists must keep the same order.
const char* const kStateNames[] = {"idle", "running", "paused", "delayed", "fake", "none"};

}  // namespace

TEST(GameModeSwitches, TwoAndThreeWaySwitchesAnswerEveryOwnerState) {
  struct Case {
    State state;
    const char* twoWay;
    const char* threeWay;
  };
  // The two-way switch folds paused and delayed into "notRunning", while the three-way switch
  // reports both as "paused". The fake owner is the one row where the kinds contradict each other:
  // "running" for two-way, "notRunning" for three-way. A null owner counts as not running in both.
  const Case cases[] = {
      {State::Idle, "notRunning", "notRunning"},     {State::Running, "running", "running"},
      {State::Paused, "notRunning", "paused"},       {State::Delayed, "notRunning", "paused"},
      {State::Fake, "running", "notRunning"},        {State::None, "notRunning", "notRunning"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kStateNames[static_cast<int>(c.state)]);
    Modes m;
    // The order matters: the checks below use 0 to 3 as the two-way and 4 to 7 as the three-way
    // switches, each group in the order VOID, INT, FLOAT, STRING.
    const char* const types[] = {"GameModeSwitchVOID", "GameModeSwitchINT", "GameModeSwitchFLOAT",
                                 "GameModeSwitchSTRING", "GameModeSwitchNG_VOID", "GameModeSwitchNG_INT",
                                 "GameModeSwitchNG_FLOAT", "GameModeSwitchNG_STRING"};
    std::vector<VTTarget*> switches;
    for (const char* type : types) {
      VTTarget* sw = m.add(type, type);
      // All eight share the label "sw", so the expected text depends on the signal alone. This
      // stays unambiguous because input() drives one switch at a time and empties the recorder
      // first.
      m.recorder->Watch(sw, "sw");
      switches.push_back(sw);
    }
    m.start();
    VTResourceOwnerBase* owner = m.ownerIn(c.state);
    for (VTTarget* sw : switches) {
      // The setter takes the address of the owner pointer. For State::None it therefore receives a
      // valid address that holds a null pointer, not a null argument.
      sw->GetProperty(static_cast<u32>(sw->FindProperty("resource_owner"))).setter._Call(sw, &owner);
    }
    const std::string two = std::string("sw.") + c.twoWay;
    const std::string three = std::string("sw.") + c.threeWay;
    VTUcs2 caption;
    // The byte 0xE9 is expected back as the unit 0xFFE9: read as a signed char it is -23, and
    // widening that to 16 bits fills the upper byte with ones.
    caption.Set("Jackpot \xE9");
    EXPECT_EQ(m.input(switches[0], VTVoid()), Strings{two});
    // This value does not fit into 32 bits, so a switch that narrowed its payload on the way would
    // fail here.
    EXPECT_EQ(m.input(switches[1], s64(-7000000000)), Strings{two + "(-7000000000)"});
    EXPECT_EQ(m.input(switches[2], 2.5f), Strings{two + "(2.500)"});
    EXPECT_EQ(m.input(switches[3], caption), Strings{two + "(\"Jackpot \\uffe9\")"});
    EXPECT_EQ(m.input(switches[4], VTVoid()), Strings{three});
    EXPECT_EQ(m.input(switches[5], s64(12)), Strings{three + "(12)"});
    EXPECT_EQ(m.input(switches[6], -1.0f), Strings{three + "(-1.000)"});
    EXPECT_EQ(m.input(switches[7], caption), Strings{three + "(\"Jackpot \\uffe9\")"});
  }
}

// Each pair of "next" and "stop" modes has the same row, because GetControlRun() answers only
// whether the owner's state matches. What happens to the rest of the list is decided elsewhere, as
// the rule list test shows. The NOT_ rows are the exact opposite of their partners, and ACTIVAED
// covers running, paused and delayed.
TEST(GameModeSwitches, RuleModesTestTheirOwner) {
  // Per mode: the result for idle, running, paused and delayed owners.
  const bool expected[12][4] = {
      {false, true, false, false}, {false, true, false, false},  // RUN
      {true, false, true, true},   {true, false, true, true},    // NOT_run
      {false, false, true, true},  {false, false, true, true},   // PAUSED
      {true, true, false, false},  {true, true, false, false},   // NOT_PAUSED
      {false, true, true, true},   {false, true, true, true},    // ACTIVAED
      {true, false, false, false}, {true, false, false, false},  // NOT_ACTIVATED
  };
  // The position is the mode's number. These are the spellings that skeletons must use, "ACTIVAED"
  // and the lower-case "run" included, so a change here means a change to the data format.
  const char* const labels[12] = {"RUN_next",        "RUN_stop",        "NOT_run_next",  "NOT_run_stop",
                                  "PAUSED_next",     "PAUSED_stop",     "NOT_PAUSED_next", "NOT_PAUSED_stop",
                                  "ACTIVAED_next",   "ACTIVAED_stop",   "NOT_ACTIVATED_next", "NOT_ACTIVATED_stop"};
  for (u32 mode = 0; mode < 12; ++mode) EXPECT_EQ(text(GameModeMultiSwitchModeList::GetLabel(mode)), labels[mode]);
  // Same order as the columns of the expected table.
  const State states[4] = {State::Idle, State::Running, State::Paused, State::Delayed};
  for (int s = 0; s < 4; ++s) {
    Modes m;
    m.start();
    VTResourceOwnerBase* owner = m.ownerIn(states[s]);
    for (s32 mode = 0; mode < 12; ++mode) {
      EXPECT_EQ(GameModeMultiSwitchModeList::GetControlRun(mode, owner), expected[mode][s])
          << labels[mode] << " " << kStateNames[s];
    }
    // Values outside the list never match.
    for (s32 mode : {-1, 12, 13, GameModeMultiSwitchModePVP::Invalid()}) {
      // -1 and 12 lie directly outside the valid range 0 to 11. The NOT_ modes make this worth
      // checking: an unknown mode must not count as a negated match.
      EXPECT_FALSE(GameModeMultiSwitchModeList::GetControlRun(mode, owner)) << mode;
    }
  }
}

// "next" lets the list go on after a match and "stop" ends it. In the first case C is idle, so
// rule 3 would match too; the missing Signal3 shows that rule 2 stopped the list. In the last case
// rule 1 matches, B is idle and C runs, so only Signal1 is raised, and "Else" stays silent because
// one rule did match.
TEST(GameModeSwitches, RuleListsRaiseTheMatchingRulesInOrder) {
  // Rules: 1 RUN_next (A), 2 RUN_stop (B), 3 NOT_run_next (C).
  struct Case {
    const char* what;
    bool aRuns, bRuns, cRuns;
    Strings raised;
  };
  const Case cases[] = {
      {"A and B run: rule 2 stops the list", true, true, false, {"sw.Signal1(4)", "sw.Signal2(4)"}},
      {"all idle: rule 3 only", false, false, false, {"sw.Signal3(4)"}},
      {"only C runs: no rule matches", false, false, true, {"sw.Else(4)"}},
      {"A and C run", true, false, true, {"sw.Signal1(4)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VTEngine engine(32);
    rvtest::FakeGameMode a(engine, "A", 1);
    // B and C write to A's recorder, so there is one list to empty and compare.
    rvtest::FakeGameMode b(engine, "B", 2, &a.recorder());
    rvtest::FakeGameMode cm(engine, "C", 3, &a.recorder());
    // The 3 at the end of the type name sets the number of rules; the class behind it is still
    // GameModeMultiSwitchINT.
    auto* sw = static_cast<GameModeMultiSwitchINT*>(
        engine.AddObject("GameModeMultiSwitchINT3", VTStr::Ref("sw"), VTStr::Ref("sw"), false));
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->GetVariantSize(), 3);
    // Rule k at position k - 1.
    sw->SetresourceOwner_(0, a.owner());
    sw->SetresourceOwner_(1, b.owner());
    sw->SetresourceOwner_(2, cm.owner());
    // The first argument is the rule's position, the second the mode's number in the label list.
    sw->Setmode_(0, 0);
    sw->Setmode_(1, 1);
    sw->Setmode_(2, 2);
    a.recorder().Watch(sw, "sw");
    engine.PreInitialize();
    engine.Initialize();
    engine.PostInitialize();
    // Nothing here claims a shared magnet, so several modes can run at once despite their
    // different priorities.
    if (c.aRuns) a.start();
    if (c.bRuns) b.start();
    if (c.cRuns) cm.start();
    a.recorder().Take();
    const s64 four = 4;
    sw->GetSlot(0).setter._Call(&four);
    EXPECT_EQ(a.recorder().Take(), c.raised);
  }
}

// The first argument of obj() is the zero-based place in the type table, so reordering the table
// changes the class of every object: obj(3, "big") is the BOOL40 entry. A type name without a
// number gives a list of size 0.
TEST(GameModeSwitches, RuleListsFromASkeleton) {
  // Modes by label; an unknown label gives the invalid mode, which never
  // matches; a rule without an owner is skipped; a list of size 0 always
  // raises "Else"; sizes above 32 are cut down to 32.
  const char* const skeleton =
      "setupTypeTable([\n"
      "    \"ResourceOwner\",\n"
      "    \"GameModeMultiSwitchSTRING4\",\n"
      "    \"GameModeMultiSwitchVOID\",\n"
      "    \"GameModeMultiSwitchBOOL40\",\n"
      "    \"GameModeMultiSwitchFLOAT2\",\n"
      "])\n"
      "bd = Rules\n"
      "a = obj(0, \"A\")\n"
      "sw = obj(1, \"sw\")\n"
      "empty = obj(2, \"empty\")\n"
      "big = obj(3, \"big\")\n"
      "fl = obj(4, \"fl\")\n"
      "a.priority = 3\n"
      "sw.resourceOwner_1 = a\n"
      "sw.mode_1 = \"ACTIVAED_next\"\n"
      "sw.resourceOwner_2 = a\n"
      "sw.mode_2 = \"ACTIVATED_stop\"\n"
      "sw.mode_3 = \"NOT_ACTIVATED_next\"\n"
      "sw.resourceOwner_4 = a\n"
      "sw.mode_4 = \"NOT_run_stop\"\n"
      "big.resourceOwner_32 = a\n"
      "big.mode_32 = \"NOT_PAUSED_stop\"\n"
      "fl.resourceOwner_1 = a\n"
      "fl.mode_1 = \"PAUSED_next\"\n"
      "fl.resourceOwner_2 = a\n"
      "fl.mode_2 = \"PAUSED_stop\"\n";
  VTEngine engine(32);
  Rv::MemoryInputStream in(skeleton, static_cast<s32>(std::char_traits<char>::length(skeleton)));
  ASSERT_TRUE(engine.ParseTxt(in));
  rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(engine);
  auto* sw = static_cast<GameModeMultiSwitchSTRING*>(engine.FindObjectByID("sw"));
  VTTarget* empty = engine.FindObjectByID("empty");
  VTTarget* big = engine.FindObjectByID("big");
  VTTarget* fl = engine.FindObjectByID("fl");
  auto* a = static_cast<VTResourceOwner*>(engine.FindObjectByID("A"));
  ASSERT_TRUE(sw && empty && big && fl && a);
  // mode_1 and mode_2 are positions 0 and 1.
  EXPECT_EQ(*sw->Getmode_(0), 8);
  EXPECT_EQ(*sw->Getmode_(1), GameModeMultiSwitchModePVP::Invalid());
  EXPECT_EQ(empty->GetVariantSize(), 0);
  EXPECT_EQ(big->GetVariantSize(), 32);
  for (VTTarget* t : {static_cast<VTTarget*>(sw), empty, big, fl}) EXPECT_TRUE(recorder->Watch(t));
  engine.PreInitialize();
  engine.Initialize();
  engine.PostInitialize();

  VTUcs2 word;
  word.Set("tilt");
  // Takes an untyped address so that one helper serves all four value types, and null will do for
  // the VOID list. Only the switches are watched, so starting A later adds nothing to the result.
  const auto input = [&](VTTarget* t, const void* value) {
    t->GetSlot(static_cast<u32>(t->FindSlot("input"))).setter._Call(value);
    return recorder->Take();
  };
  const bool yes = true;
  const f32 half = 0.5f;
  // A idle: rule 4 (NOT_run_stop) only; rule 3 has no owner.
  EXPECT_EQ(input(sw, &word), (Strings{"sw.Signal4(\"tilt\")"}));
  EXPECT_EQ(input(empty, nullptr), (Strings{"empty.Else"}));
  // Idle A is not paused, so the rule in the last possible position matches. "Else" in the next
  // check carries the input value just as a rule's signal does.
  EXPECT_EQ(input(big, &yes), (Strings{"big.Signal32(true)"}));
  EXPECT_EQ(input(fl, &half), (Strings{"fl.Else(0.500)"}));
  const VTVoid none;
  // Slot 0 of the owner starts it, which turns rule 1 on and rule 4 off.
  a->GetSlot(0).setter._Call(&none);
  // A running: rule 1 matches and goes on, rule 2's invalid mode does not
  // match, rule 4 does not.
  EXPECT_EQ(input(sw, &word), (Strings{"sw.Signal1(\"tilt\")"}));
  EXPECT_EQ(input(empty, nullptr), (Strings{"empty.Else"}));
}

TEST(GameModeSwitches, RegisteredMembers) {
  VTEngine engine(4);
  // The owner is saved in the typed two-way and three-way switches only.
  for (const char* type : {"GameModeSwitchVOID", "GameModeSwitchNG_VOID"}) {
    EXPECT_EQ(VTTarget::FindDesc(type)->properties[0].flags, 0) << type;
  }
  for (const char* type : {"GameModeSwitchINT", "GameModeSwitchFLOAT", "GameModeSwitchSTRING", "GameModeSwitchNG_INT",
                           "GameModeSwitchNG_FLOAT", "GameModeSwitchNG_STRING"}) {
    EXPECT_EQ(VTTarget::FindDesc(type)->properties[0].flags, 2) << type;
  }
  const VTTargetDesc* ng = VTTarget::FindDesc("GameModeSwitchNG_FLOAT");
  ASSERT_EQ(ng->signals.count(), 3);
  EXPECT_EQ(text(ng->signals[1].name), "paused");
  EXPECT_EQ(text(ng->slots[0].valueType), "float");

  const VTTargetDesc* multi = VTTarget::FindDesc("GameModeMultiSwitchBOOL");
  ASSERT_NE(multi, nullptr);
  EXPECT_TRUE(VTTarget::IsInstanceOf(multi, "GameModeMultiSwitchBase"));
  // The table holds 32 owners followed by 32 modes, all registered whatever size a list has. Rule
  // 5, for example, has its owner at index 4 and its mode at index 36, both with group index 4.
  ASSERT_EQ(multi->properties.count(), 64);
  for (s32 k = 1; k <= 32; ++k) {
    const VTPropertyDesc& owner = multi->properties[k - 1];
    const VTPropertyDesc& mode = multi->properties[32 + k - 1];
    EXPECT_EQ(text(owner.name), "resourceOwner_" + std::to_string(k));
    EXPECT_EQ(text(mode.name), "mode_" + std::to_string(k));
    EXPECT_EQ(owner.groupIndex, k - 1);
    EXPECT_EQ(mode.groupIndex, k - 1);
    // The combined value is zero only if both flags are zero.
    EXPECT_EQ(owner.flags | mode.flags, 0);
    EXPECT_EQ(text(multi->signals[k - 1].name), "Signal" + std::to_string(k));
    EXPECT_EQ(multi->signals[k - 1].groupIndex, k - 1);
  }
  EXPECT_EQ(text(multi->properties[32].signature), "int");
  ASSERT_EQ(multi->signals.count(), 33);
  // "Else" comes after the 32 rule signals, hence index 32.
  EXPECT_EQ(text(multi->signals[32].name), "Else");
  EXPECT_EQ(text(multi->signals[32].valueType), "bool");
  EXPECT_EQ(text(multi->slots[0].valueType), "bool");
}
