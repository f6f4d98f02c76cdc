// The lamp handler: its per-lamp state machine, levels and groups, the
// one-level stack, the pauser owner, saves, and what the lamps show.
#include "FxProbe.h"
#include "LampRig.h"

#include "Lamps/LampHandler.h"

#include "support/FakeGameMode.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace lamptest;

// Four lamps in list X; the handler H over it with probe programs: on
// (lit), off (dark), blink (endless) and the change effect (lit, dark,
// lit, dark, 0.125 s each; at priority 13 it lets go as it ends).
std::string handlerTable(const std::string& handlerLines = "", int lampCount = 4) {
  std::ostringstream s;
  s << lamps(lampCount) << "x = obj(10, \"X\")\n";
  for (int i = 0; i < lampCount; ++i) s << "x.Lamp_" << i << " = l" << i << "\n";
  s << "on = obj(15, \"on\")\non.count = 0\n"
       "dark = obj(15, \"dark\")\ndark.count = 0\ndark.isOnAtBegin = False\n"
       "blink = obj(15, \"blink\")\nblink.count = -1\nblink.onTime = 0.125\nblink.offTime = 0.125\n"
       "chg = obj(15, \"chg\")\nchg.count = 3\nchg.onTime = 0.125\nchg.offTime = 0.125\n"
       "h = obj(12, \"H\")\nh.lamps = x\nh.OnFx = on\nh.OffFx = dark\nh.BlinkFx = blink\nh.ChangeFx = chg\n"
    << handlerLines;
  return s.str();
}

struct Rig {
  explicit Rig(const std::string& handlerLines = "", s32 dataVersion = 1, int lampCount = 4) : t(dataVersion) {
    EXPECT_TRUE(t.buildModel(row(8))) << t.modelError;
    EXPECT_TRUE(t.parse(classes(), handlerTable(handlerLines, lampCount)));
  }
  void init() {
    t.initialize();
    t.frame(0.0625f);
  }
  LampHandler* h() { return t.object<LampHandler>("H"); }
  FxProbe* fx(const char* name) { return t.object<FxProbe>(name); }
  void send(const char* slot, s64 value) { EXPECT_TRUE(LampTable::call(h(), slot, &value)) << slot; }
  void send(const char* slot) { EXPECT_TRUE(LampTable::call(h(), slot)) << slot; }
  // Applications of each probe since the last call: on, dark, blink, chg.
  std::vector<size_t> applied() {
    std::vector<size_t> now;
    for (const char* n : {"on", "dark", "blink", "chg"}) now.push_back(fx(n)->applies.size());
    std::vector<size_t> delta;
    for (size_t i = 0; i < now.size(); ++i) delta.push_back(now[i] - (seen.empty() ? 0 : seen[i]));
    seen = now;
    return delta;
  }
  std::vector<s32> states() {
    std::vector<s32> v;
    for (s32 i = 0; i < h()->LampCount(); ++i) v.push_back(h()->GetLampState(i));
    return v;
  }
  LampTable t;
  std::vector<size_t> seen;
};

TEST(LampHandler, EveryLampFollowsTheStateMachine) {
  const char* calls[] = {"on", "off", "blink", "release"};
  const s32 callState[] = {1, 0, 2, -1};
  const char* setTo[] = {nullptr, "off", "on", "blink"};  // from -1, 0, 1, 2
  const s32 from[] = {-1, 0, 1, 2};
  for (int f = 0; f < 4; ++f) {
    for (int c = 0; c < 4; ++c) {
      SCOPED_TRACE(std::to_string(from[f]) + " then " + calls[c]);
      Rig r;
      r.init();
      if (setTo[f]) r.send(setTo[f], 1);
      r.applied();
      r.send(calls[c], 1);
      const s32 to = callState[c];
      const bool stays = to == from[f];
      EXPECT_EQ(r.h()->GetLampState(1), to);
      std::vector<size_t> want = {0, 0, 0, 0};
      if (!stays && to != -1) {
        want[to == 1 ? 0 : (to == 0 ? 1 : 2)] = 1;
        want[3] = 1;  // the change effect
      }
      EXPECT_EQ(r.applied(), want);
      // The lamp's private controller is on exactly in states 0 to 2.
      EXPECT_EQ(bool(r.h()->GetLampController(1)->on), to != -1);
    }
  }
  // Lamp numbers outside the list change nothing.
  Rig r;
  r.init();
  r.applied();
  for (s64 k : {s64(-1), s64(4), s64(0x100000000LL + 9)}) r.send("on", k);
  EXPECT_EQ(r.applied(), (std::vector<size_t>{0, 0, 0, 0}));
  EXPECT_EQ(r.states(), (std::vector<s32>{-1, -1, -1, -1}));
  // The low 32 bits name the lamp.
  r.send("on", 0x100000002LL);
  EXPECT_EQ(r.states(), (std::vector<s32>{-1, -1, 1, -1}));
}

TEST(LampHandler, AStateWithoutProgramRecordsTheStateAndLeavesTheLampDark) {
  Rig r("h.OffFx = None\n");
  r.init();
  r.send("on", 0);
  r.t.frame(0.0625f);
  r.send("off", 0);
  EXPECT_EQ(r.h()->GetLampState(0), 0);
  EXPECT_FALSE(r.h()->GetLampController(0)->on);
  // Once the change effect has run out, the All controller shows.
  for (int i = 0; i < 8; ++i) r.t.frame(0.0625f);
  EXPECT_EQ(level(r.t, 0), 0.0f);
}

TEST(LampHandler, LevelsAndGroups) {
  Rig r;
  r.init();
  r.applied();
  r.send("setLevel", -5);
  EXPECT_EQ(r.states(), (std::vector<s32>{0, 0, 0, 0}));
  EXPECT_EQ(r.applied(), (std::vector<size_t>{0, 4, 0, 1}));
  r.send("setLevel", 14);
  EXPECT_EQ(r.states(), (std::vector<s32>{1, 1, 1, 1}));
  EXPECT_EQ(r.applied(), (std::vector<size_t>{4, 0, 0, 1}));
  r.send("setLevel", 4);  // unchanged: no effect
  EXPECT_EQ(r.applied(), (std::vector<size_t>{0, 0, 0, 0}));
  r.send("setLevel", 2);
  EXPECT_EQ(r.states(), (std::vector<s32>{1, 1, 0, 0}));
  EXPECT_EQ(r.applied(), (std::vector<size_t>{0, 2, 0, 1}));
  // onlyOn: allOff with its own effect, then on with its own.
  r.send("onlyOn", 3);
  EXPECT_EQ(r.states(), (std::vector<s32>{0, 0, 0, 1}));
  EXPECT_EQ(r.applied(), (std::vector<size_t>{1, 2, 0, 2}));
  r.send("allBlink");
  EXPECT_EQ(r.states(), (std::vector<s32>{2, 2, 2, 2}));
  EXPECT_EQ(r.applied(), (std::vector<size_t>{0, 0, 4, 4}));
  r.send("changeFx");
  EXPECT_EQ(r.applied(), (std::vector<size_t>{0, 0, 0, 1}));
  r.send("allOn");
  EXPECT_EQ(r.states(), (std::vector<s32>{1, 1, 1, 1}));
  r.send("allOff");
  EXPECT_EQ(r.states(), (std::vector<s32>{0, 0, 0, 0}));
}

TEST(LampHandler, KeepIsFalseExactlyAtAutoOffWithPriorityNineOrMore) {
  struct Case {
    const char* lines;
    bool keep;
  } cases[] = {{"", true}, {"h.priority = 8\n", true}, {"h.priority = 9\n", false},
               {"h.priority = 9\nh.autoOff = False\n", true}, {"h.priority = 20\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Rig r(c.lines);
    r.init();
    r.send("on", 0);
    ASSERT_EQ(r.fx("on")->applies.size(), 1u);
    EXPECT_EQ(r.fx("on")->applies[0], c.keep);
  }
}

TEST(LampHandler, TheStackHoldsOneLevel) {
  {
    Rig r;
    r.init();
    r.send("on", 0);
    r.send("blink", 2);
    r.send("push1");
    r.send("allOn");
    r.applied();
    r.send("pop1");
    EXPECT_EQ(r.states(), (std::vector<s32>{1, -1, 2, -1}));
    // Forced: lamp 0 was on already and its program restarts; no effect.
    EXPECT_EQ(r.applied(), (std::vector<size_t>{1, 0, 1, 0}));
    r.send("allOff");
    r.send("pop1");  // the stack keeps its entries
    EXPECT_EQ(r.states(), (std::vector<s32>{1, -1, 2, -1}));
  }
  {
    Rig r;
    r.init();
    r.send("allOn");
    r.send("pop1");  // before any push: every lamp released
    EXPECT_EQ(r.states(), (std::vector<s32>{-1, -1, -1, -1}));
  }
  for (s32 version : {2, 3}) {
    SCOPED_TRACE(version);
    Rig r("", version);
    r.init();
    r.send("allOn");
    r.send("push1");
    r.send("releaseAllController");
    EXPECT_EQ(r.states(), (std::vector<s32>{-1, -1, -1, -1}));
    r.send("pop1");
    const std::vector<s32> kept = {1, 1, 1, 1}, released = {-1, -1, -1, -1};
    EXPECT_EQ(r.states(), version <= 2 ? kept : released);
  }
}

TEST(LampHandler, FollowsItsPauserOwner) {
  for (bool ignore : {false, true}) {
    SCOPED_TRACE(ignore);
    Rig r(ignore ? "h.ignoreWhenOwnerPaused = True\n" : "");
    rvtest::FakeGameMode mode(r.t, "Mode", 5);
    *r.h()->GetPauserOwner() = mode.owner();
    r.init();
    mode.start();
    r.send("on", 0);
    r.t.frame(0.0625f);
    EXPECT_EQ(level(r.t, 0), 1.0f);
    mode.pause();  // pushes (unless ignoring), releases
    r.t.frame(0.0625f);
    EXPECT_EQ(levels(r.t, 4), (std::vector<float>{0, 0, 0, 0}));
    r.applied();
    r.send("on", 2);
    r.t.frame(0.0625f);
    EXPECT_EQ(levels(r.t, 4), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(r.applied(), (std::vector<size_t>{0, 0, 0, 0}));
    mode.resume();
    r.t.frame(0.0625f);
    if (ignore) {
      // Dropped, and the pause pushed nothing: the stack as Initialize left it.
      EXPECT_EQ(r.states(), (std::vector<s32>{-1, -1, -1, -1}));
    } else {
      EXPECT_EQ(r.states(), (std::vector<s32>{1, -1, 1, -1}));
      EXPECT_EQ(level(r.t, 2), 1.0f);
    }
  }
}

TEST(LampHandler, ALoadAppliesEverySavedStateAnew) {
  // The stored states come back in the post-post-load step of order 42,
  // each lamp's program applied again.
  Rig r;
  r.init();
  r.send("on", 0);
  r.send("blink", 1);
  r.send("off", 3);
  r.send("push1");
  r.send("allOn");
  const std::string state = r.t.saveState();
  ASSERT_FALSE(state.empty());
  EXPECT_EQ(r.h()->GetPostLoadPriority(), LampHandler::kPostLoadOrder);
  Rig u;
  u.init();
  u.send("allOn");  // the same states as saved: still applied anew
  u.applied();
  ASSERT_TRUE(u.t.loadState(state));
  EXPECT_EQ(u.states(), (std::vector<s32>{1, 1, 1, 1}));
  // Every lamp's program again; the change effect, saved running (at 13),
  // starts again too.
  EXPECT_EQ(u.applied(), (std::vector<size_t>{4, 0, 0, 1}));
  u.send("pop1");
  EXPECT_EQ(u.states(), (std::vector<s32>{1, 2, -1, 0}));
}

TEST(LampHandler, BadStatesAndShortStacksAreIgnored) {
  // As a skeleton or saved data may give them.
  Rig r;
  for (s32 v : {1, 7}) r.h()->GetStack()->add(v);
  for (s32 v : {2, -9, 1, 5, 1, 1}) r.h()->GetStoredStates()->add(v);
  r.init();
  // The skeleton's two entries, then one per lamp.
  r.send("pop1");
  EXPECT_EQ(r.states(), (std::vector<s32>{1, -1, -1, -1}));
  EXPECT_FALSE(r.h()->SetState(0, 3, true));
  EXPECT_FALSE(r.h()->SetState(0, -2, false));
  EXPECT_EQ(r.h()->GetLampState(0), 1);
  // A stored list longer than the lamps, with bad entries.
  r.h()->PostPostLoad();
  EXPECT_EQ(r.states(), (std::vector<s32>{2, -1, 1, -1}));
  // A short stack pops what it holds.
  r.h()->GetStack()->removeAll();
  r.h()->GetStack()->add(0);
  r.send("pop1");
  EXPECT_EQ(r.states(), (std::vector<s32>{0, -1, 1, -1}));
}

TEST(LampHandler, WithoutLampsItHasNone) {
  LampTable t;
  build(t, "h = obj(12, \"H\")\nk = obj(14, \"K\")\n");
  for (const char* name : {"H", "K"}) {
    auto* h = t.object<LampHandler>(name);
    EXPECT_EQ(h->LampCount(), 0);
    for (const char* slot : {"allOn", "allBlink", "push1", "pop1", "releaseAllController", "changeFx"}) {
      EXPECT_TRUE(LampTable::call(h, slot));
    }
    const s64 zero = 0;
    EXPECT_TRUE(LampTable::call(h, "on", &zero));
  }
  t.frame(0.0625f);
}

TEST(LampHandler, TheLampsShowItsStateOverTheAllControllerAndTheChangeEffectOverIt) {
  Rig r;
  r.init();
  r.send("on", 1);  // the change effect at 13 over all four
  std::vector<std::vector<float>> got;
  for (int i = 0; i < 7; ++i) {
    r.t.frame(0.0625f);
    got.push_back(levels(r.t, 4));
  }
  const std::vector<float> lit = {1, 1, 1, 1}, dark = {0, 0, 0, 0}, mine = {0, 1, 0, 0};
  // 0.125 s lit, dark, lit, then released: lamp 1 shows the handler, the
  // others the All controller.
  const std::vector<std::vector<float>> want = {lit, lit, dark, dark, lit, lit, mine};
  EXPECT_EQ(got, want);
  EXPECT_EQ(r.h()->GetChangeController()->GetName(), Rv::PureString("H -- change"));
  EXPECT_EQ(*r.h()->GetChangeController()->Getpriority(), 13);
}

}  // namespace
