// The route resolver over the mechanism tests' toy (MechanicsRig.h), with
// its requests wired to a real controller and the controller's arrivals
// wired back: walks to goals, played clips, waiting goals, routes that
// vanish, the route object it creates, saved games and skeleton data that
// makes no state.
#include "MechanicsRig.h"

#include "Sensors/MechanicsController.h"
#include "Sensors/MechanicsResolver.h"
#include "Values/Number.h"

#include "support/AllocationCounter.h"
#include "support/FakeGameMode.h"
#include "support/LogCapture.h"
#include "support/RegistryChecks.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using mechtest::Strings;

// "RouteTee": passes what arrives on "in" on to "out", logging it first
// as "<label>(<value>)", so that a test sees the resolver's requests on
// their way to the controller (a signal reaches one slot only).
class RouteTee : public VTTarget {
  // The log write stays in front of the Raise, because the controller may answer inside the Raise.
  // An entry written afterwards could follow the signals that its own request set off.
  VT_TARGET(RouteTee, VTTarget)
  VT_SIGNAL(s64, out)

  void Onin(const s64& v) {
    // With a null log the tee still forwards the value but builds no string, which the allocation
    // test depends on.
    if (log) log->push_back(label + "(" + std::to_string(v) + ")");
    Raise(out, v);
  }

  // Not owned. It points into the recorder's log, so it holds only as long as the rig's table and
  // recorder do.
  std::vector<std::string>* log = nullptr;
  std::string label;
};

// Registration lets the skeleton create tees by class name and connect to "in" and "out" by their
// names.
VT_REGISTER(RouteTee, "RouteTee") {
  r.Slot("in", &Self::Onin);
  VT_SIG(out);
}

namespace {

// The toy's clips: "close" 1 s to pose 0, "open" 1 s to pose 1, "up" 0.5 s
// to pose 2; frames of 1/8 s.

// Slots 0: 0 -> 1 ("close"), 1: 1 -> 2 ("open"), 2: 2 -> 0 ("up").
const char* kCycle =
    "m.clip0 = \"close\"\nm.clip1 = \"open\"\nm.clip2 = \"up\"\n"
    "r.possibility_0_START_state = 0\nr.possibility_0_END_state = 1\n"
    "r.possibility_1_START_state = 1\nr.possibility_1_END_state = 2\n"
    "r.possibility_2_START_state = 2\nr.possibility_2_END_state = 0\n";

// The mechanism "m" (8 states), its controller "c" and the resolver "r"
// (game mode "mode"; "pauser" its PauserOwner), r's requests through the
// tees to c, c's "stateReached" back into r's "_stateReached". The
// recorder logs r's reports, the tees and m's "AnimFinished" (nothing
// without watch: its log allocates). Type indices:
// 0 MechanicsBase, 1 MechanicsController, 2 SemiAbstractResolver_X8, 3
// RouteTee, 4 SpecialSolutionX2, 5 IntNumber, 6 ArrayFLOATX8.
class ResolverRig {
 public:
  // The mechanism's state is a slot number, while the resolver's state is the graph state in which
  // that slot ends. With kCycle an initialState of 2 therefore means slot 2 ("up") is finished and
  // the resolver rests in state 0; an initialState of 0 puts it in state 1.
  explicit ResolverRig(s64 initialState = 2, const std::string& slots = kCycle, const std::string& lines = "",
                       bool watch = true) {
    // Toy and animation are in the table before the skeleton that names "toy.rva" is parsed.
    toy = &t.addToy("toy");
    EXPECT_TRUE(t.addAnimation("toy.rva", mechtest::toyAnimation()));
    // The first argument of obj is an index into the class list passed to makeSkeleton below, so
    // the two must change together. The slots and extra lines come last, so that a test can refer
    // to m and r, and can override what is set here, as "r.mechanics = None" does.
    const std::string skeleton =
        "m = obj(0, \"m\")\nm.Animation = \"toy.rva\"\nm.state = " + std::to_string(initialState) +
        "\nc = obj(1, \"c\")\nc.Resource = m\nr = obj(2, \"r\")\nr.mechanics = m\n"
        "tg = obj(3, \"tg\")\ntr = obj(3, \"tr\")\ntb = obj(3, \"tb\")\n"
        "r.connect(\"goState\", tg, \"in\")\ntg.connect(\"out\", c, \"enterState\")\n"
        "r.connect(\"rewindState\", tr, \"in\")\ntr.connect(\"out\", c, \"rewind\")\n"
        "r.connect(\"rewindState_withBlend\", tb, \"in\")\ntb.connect(\"out\", c, \"rewind_withBlend\")\n"
        "c.connect(\"stateReached\", r, \"_stateReached\")\n" +
        slots + lines;
    EXPECT_TRUE(t.parse(rvtest::makeSkeleton({"MechanicsBase", "MechanicsController", "SemiAbstractResolver_X8",
                                              "RouteTee", "SpecialSolutionX2", "IntNumber", "ArrayFLOATX8"},
                                             skeleton)));
    // The recorder is created before the game modes because both are handed it. Owners, tee logs
    // and watches are then set before initialize, so the first frame already runs fully wired.
    recorder = rvtest::SignalRecorder::Add(t);
    mode = std::make_unique<rvtest::FakeGameMode>(t, "mode", 10, recorder);
    pauser = std::make_unique<rvtest::FakeGameMode>(t, "pauser", 5, recorder);
    m = t.object<MechanicsBase>("m");
    c = t.object<MechanicsController>("c");
    r = t.object<SemiAbstractResolver_>("r");
    c->SetOwner(mode->owner());
    r->SetOwner(mode->owner());
    r->SetPauserOwner(pauser->owner());
    // The second letter of the tee's name picks the label: g for goState, r for rewindState, b for
    // the blended rewind.
    for (const char* name : {"tg", "tr", "tb"}) {
      RouteTee* tee = t.object<RouteTee>(name);
      // Tees and watched signals share one log, so their entries stand in the order in which they
      // happened. The tests compare that order, for example "m.AnimFinished(0)" before
      // "r.goState(1)".
      tee->log = watch ? &recorder->Log() : nullptr;
      tee->label = std::string("r.") + (name[1] == 'g' ? "goState" : name[1] == 'r' ? "rewindState" : "rewindState_withBlend");
    }
    if (watch) {
      // The three request signals are left out here: they are already connected to the tees, and
      // the tees log them under the same "r." prefix.
      EXPECT_TRUE(recorder->Watch(r, {"stateReady", "stateReached", "clipPlayed", "noWay"}, "r"));
      EXPECT_TRUE(recorder->Watch(m, {"AnimFinished"}, "m"));
    }
    t.initialize();
    mode->start();
    pauser->start();
    // Drops what start-up logged, so that a test's first take begins with its own actions.
    take();
  }

  // Parameter 0 is the one the toy's animation channel drives.
  float pose() const { return toy->value(0); }
  // Eight frames make one second: "close" and "open" take 8 frames each, "up" takes 4.
  void frames(int n) {
    for (int k = 0; k < n; ++k) t.frame(mechtest::kFrame);
  }
  // Empties the recorder, so each call returns just what was logged since the one before.
  Strings take() {
    Strings out;
    for (const std::string& e : recorder->Take()) {
      // rfind with position 0 matches a prefix only; this leaves out the game modes' own entries
      // and keeps those of r, m and the tees.
      if (e.rfind("mode.", 0) != 0 && e.rfind("pauser.", 0) != 0) out.push_back(e);
    }
    return out;
  }
  template <class T>
  void call(const char* slot, const T& value) {
    rvtest::TestTable::call(r, slot, value);
  }
  void call(const char* slot) { rvtest::TestTable::call(r, slot); }

  rvtest::TestTable t;
  rvtest::TestTable::Toy* toy = nullptr;
  rvtest::SignalRecorder* recorder = nullptr;
  std::unique_ptr<rvtest::FakeGameMode> mode;
  std::unique_ptr<rvtest::FakeGameMode> pauser;
  MechanicsBase* m = nullptr;
  MechanicsController* c = nullptr;
  SemiAbstractResolver_* r = nullptr;
};

// One step of a walk: what the test does, then the signals since the step
// before and the toy's pose (NaN: not checked).
struct Step {
  // The log has to match exactly, in order; an empty one demands that nothing was raised or
  // requested in this step.
  std::function<void(ResolverRig&)> act;
  Strings log;
  float pose;
};

// The slot name is captured as a bare pointer, so it must outlive the step; the string literals
// passed here do.
std::function<void(ResolverRig&)> ask(const char* slot, s64 value) {
  return [slot, value](ResolverRig& r) { r.call(slot, value); };
}
std::function<void(ResolverRig&)> frames(int n) {
  return [n](ResolverRig& r) { r.frames(n); };
}
// NaN can't be mistaken for a real pose, and the loop below recognises it with isnan.
constexpr float kAny = std::numeric_limits<float>::quiet_NaN();

TEST(RouteResolver, Walks) {
  struct Case {
    const char* name;
    s64 initialState;
    std::vector<Step> steps;
    // The resolver's Goal after the last step. An unreachable goal such as 500 is kept, while one
    // that doesn't fit 32 bits, or a clip that is no edge, leaves -1.
    s32 goal;
  };
  // Requests, AnimFinished and clipPlayed carry slot numbers; stateReached and stateReady carry
  // graph states. Take playClip(2) from state 0: slot 2 starts in state 2, so slots 0 and 1 are
  // walked first (8 frames each), then rewindState(2) plays the clip itself for 4 frames and the
  // walk ends in state 0. At the start of the clip its rewind is requested before stateReached(2)
  // is reported.
  const Case cases[] = {
      {"enterState(2) from state 0 plays slot 0, then slot 1",
       2,
       {{ask("enterState", 2), {"r.goState(0)"}, 1.0f},
        {frames(8), {"m.AnimFinished(0)", "r.goState(1)"}, 0.0f},
        {frames(8), {"m.AnimFinished(1)", "r.stateReached(2)", "r.stateReady(2)"}, 1.0f}},
       2},
      {"enterState of the state it rests in: only stateReady", 2, {{ask("enterState", 0), {"r.stateReady(0)"}, 2.0f}}, 0},
      {"no route to the goal", 2, {{ask("enterState", 5), {"r.noWay"}, kAny}}, 5},
      {"a goal outside the states", 2, {{ask("enterState", 500), {"r.noWay"}, kAny}}, 500},
      {"a goal outside 32 bits", 2, {{ask("enterState", s64(1) << 40), {"r.noWay"}, kAny}}, -1},
      {"playClip(1) at its start state, at rest: at once",
       0,
       {{ask("playClip", 1), {"r.rewindState(1)"}, kAny},
        {frames(8), {"m.AnimFinished(1)", "r.clipPlayed(1)", "r.stateReached(2)", "r.stateReady(2)"}, 1.0f}},
       2},
      {"playClip(2) travels to its start state first",
       2,
       {{ask("playClip", 2), {"r.goState(0)"}, kAny},
        {frames(8), {"m.AnimFinished(0)", "r.goState(1)"}, 0.0f},
        {frames(8), {"m.AnimFinished(1)", "r.rewindState(2)", "r.stateReached(2)", "r.stateReady(2)"}, 1.0f},
        {frames(4), {"m.AnimFinished(2)", "r.clipPlayed(2)", "r.stateReached(0)", "r.stateReady(0)"}, 2.0f}},
       0},
      {"playClip of a slot that is no edge", 2, {{ask("playClip", 7), {"r.noWay"}, kAny}}, -1},
      {"instant_playClip_withBlend(2) asks at once and aims at its end",
       0,
       {{ask("instant_playClip_withBlend", 2), {"r.rewindState_withBlend(2)"}, kAny},
        {frames(4), {"m.AnimFinished(2)", "r.clipPlayed(2)", "r.stateReached(0)", "r.stateReady(0)"}, 2.0f}},
       0},
      {"a new goal while a clip plays waits for its end",
       2,
       {{ask("enterState", 2), {"r.goState(0)"}, kAny},
        {frames(2), {}, kAny},
        {ask("enterState", 0), {}, kAny},
        {frames(6), {"m.AnimFinished(0)", "r.goState(1)"}, 0.0f},
        {frames(8), {"m.AnimFinished(1)", "r.goState(2)"}, 1.0f},
        {frames(4), {"m.AnimFinished(2)", "r.stateReached(0)", "r.stateReady(0)"}, 2.0f}},
       0},
      {"the goal the playing clip leads to is reported on arrival",
       2,
       {{ask("enterState", 2), {"r.goState(0)"}, kAny},
        {frames(2), {}, kAny},
        {ask("enterState", 1), {}, kAny},
        {frames(6), {"m.AnimFinished(0)", "r.stateReached(1)", "r.stateReady(1)"}, 0.0f}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case, so no goal, clip or pose carries over.
    ResolverRig r(c.initialState);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      c.steps[i].act(r);
      // Compared before the pose, and take empties the log, so a late signal shows up in the step
      // where it was really raised.
      EXPECT_EQ(r.take(), c.steps[i].log);
      if (!std::isnan(c.steps[i].pose)) EXPECT_FLOAT_EQ(r.pose(), c.steps[i].pose);
    }
    // GetGoal hands back a pointer to the property, hence the dereference.
    EXPECT_EQ(*r.r->GetGoal(), c.goal);
  }
}

// The rig is built with watch off, since the recorder's log and the tees' labels would allocate
// and be counted.
TEST(RouteResolver, FramesThatWalkARouteAllocateNothing) {
  ResolverRig r(2, kCycle, "", false);
  // One walk first: the first frames that drop members of the queues set
  // up their scratch.
  r.call("playClip", s64(2));
  // The warm-up walk takes slots 0, 1 and 2, which is 8 + 8 + 4 = 20 frames, so it is just
  // finished in state 0 when counting starts.
  r.frames(20);
  rvtest::AllocationCounter counter;
  // From state 0 by slots 0 and 1: 16 of the 20 frames walk, the other 4 are at rest and are
  // counted too.
  r.call("enterState", s64(2));
  r.frames(20);
  // Slot 1 starts in state 1, so the way from state 2 takes 4 + 8 frames and the clip itself 8:
  // again exactly 20.
  r.call("playClip", s64(1));  // by slots 2 and 0
  r.frames(20);
  EXPECT_EQ(counter.stop(), 0);
  // The resolver's state is 2 because the mechanism rests in slot 1, which ends there. This also
  // shows that the counted frames really walked.
  EXPECT_EQ(r.r->GetState(), 2);
  EXPECT_EQ(r.m->GetState(), 1);
}

// Slots 0: 0 -> 1, 1: 1 -> 2, 2: 2 -> 3, 3: 3 -> 0; table 1 of the route
// object makes 1 -> 2 and 2 -> 3 take 60 s each, so that from 1 there is
// no way to 3 in it.
TEST(RouteResolver, ASelectorChangeMidRouteLeavesNoWay) {
  const std::string slots =
      "m.clip0 = \"close\"\nm.clip1 = \"open\"\nm.clip2 = \"up\"\nm.clip3 = \"open\"\n"
      "r.possibility_0_START_state = 0\nr.possibility_0_END_state = 1\n"
      "r.possibility_1_START_state = 1\nr.possibility_1_END_state = 2\n"
      "r.possibility_2_START_state = 2\nr.possibility_2_END_state = 3\n"
      "r.possibility_3_START_state = 3\nr.possibility_3_END_state = 0\n";
  // Item numbers are slot numbers and w belongs to table 1. There the way from 1 to 3 costs 60 +
  // 60 = 120 s, beyond the 99 s up to which routes are found. The selector n starts at 0, so the
  // walk begins on the plain clip times.
  const std::string lines =
      "n = obj(5, \"n\")\nn.Number = 0\nw = obj(6, \"w\")\nw.Item1 = 60.0\nw.Item2 = 60.0\n"
      "s = obj(4, \"s\")\ns.solutionSelector = n\ns.weights_1 = w\nr.specialSolution = s\n";
  // Mechanism state 3 is slot 3, which ends in state 0, where the walk begins.
  ResolverRig r(3, slots, lines);
  r.call("enterState", s64(3));
  EXPECT_EQ(r.take(), (Strings{"r.goState(0)"}));
  r.frames(2);
  // The change falls 2 frames into slot 0. The playing clip goes on; the new table counts once the
  // resolver arrives in state 1 and looks for its next slot.
  r.t.object<IntNumber>("n")->SetNumber(1);
  r.frames(6);
  EXPECT_EQ(r.take(), (Strings{"m.AnimFinished(0)", "r.noWay"}));
  // Back to table 0: the pauser's continue asks again.
  r.t.object<IntNumber>("n")->SetNumber(0);
  // The goal 3 has survived the noWay, so the resume finds slot 1 from state 1 without a new
  // enterState.
  r.pauser->pause();
  r.pauser->resume();
  EXPECT_EQ(r.take(), (Strings{"r.goState(1)"}));
}

TEST(RouteResolver, CreatesOneRouteObjectOfItsOwn) {
  ResolverRig r;
  // Looks through the whole table by class name, so that a second route object would be found
  // under any ID.
  const auto solutions = [&r] {
    std::vector<VTTarget*> found;
    for (s32 i = 0; i < r.t.GetObjectCount(); ++i) {
      VTTarget* o = r.t.GetObject(static_cast<u32>(i));
      if (rvtest::descText(o->GetDesc()->name) == "Solution") found.push_back(o);
    }
    return found;
  };
  // ASSERT rather than EXPECT, as the next line reads the first element.
  ASSERT_EQ(solutions().size(), 1u);
  VTTarget* created = solutions()[0];
  EXPECT_EQ(created, *r.r->GetspecialSolution());
  // The created object's ID is the resolver's own ID with "_Solution" added.
  EXPECT_EQ(r.t.FindObjectByID(Rv::PureString("r_Solution")), created);
  r.call("playClip", s64(2));
  // Stops 5 frames into slot 0, with a goal and a clip pending that the Reset has to clear.
  r.frames(5);
  for (int k = 0; k < 2; ++k) {
    // Reset runs twice to show that the object is used again and not created anew; comparing the
    // pointers catches a replacement as well as a duplicate.
    r.t.Reset();
    EXPECT_EQ(solutions(), std::vector<VTTarget*>{created});
    EXPECT_EQ(*r.r->GetGoal(), 0);  // the end of the initial state's slot
    EXPECT_EQ(*r.r->GetClip(), -1);
  }
}

TEST(RouteResolver, ASavedGameMidRouteGoesOnAlike) {
  ResolverRig a;
  ResolverRig b;
  a.call("playClip", s64(2));
  // Three frames leave the walk inside slot 0, with 5 of its 8 frames still to go.
  a.frames(3);
  const std::string saved = a.t.saveState();
  ASSERT_TRUE(b.t.loadState(saved));
  // Goal is still 2, the start state of the clip on order; it turns to the clip's end state when
  // the clip begins.
  EXPECT_EQ(*b.r->GetGoal(), 2);
  EXPECT_EQ(*b.r->GetClip(), 2);
  // Saving straight after loading must give back the same bytes, or the load has lost or altered
  // something.
  EXPECT_EQ(b.t.saveState(), saved);
  // Drops a's first request and whatever loading logged in b, so both logs cover the same frames.
  a.take();
  b.take();
  // What is left takes 5 + 8 + 4 = 17 frames; the last 3 compare the two at rest.
  for (int k = 0; k < 20; ++k) {
    a.frames(1);
    b.frames(1);
    EXPECT_EQ(b.t.saveState(), a.t.saveState()) << "frame " << k;
  }
  const Strings rest = {"m.AnimFinished(0)", "r.goState(1)",      "m.AnimFinished(1)", "r.rewindState(2)",
                        "r.stateReached(2)", "r.stateReady(2)",   "m.AnimFinished(2)", "r.clipPlayed(2)",
                        "r.stateReached(0)", "r.stateReady(0)"};
  EXPECT_EQ(a.take(), rest);
  EXPECT_EQ(b.take(), rest);
}

TEST(RouteResolver, ALoadedGoalOrClipOutsideTheGraphLeavesNoWay) {
  // The second case has a valid goal, so its noWay can only come from the clip.
  const struct {
    const char* name;
    s32 goal;
    s32 clip;
  } cases[] = {{"goal", 500, -1}, {"clip", 1, 99}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResolverRig a;
    ResolverRig b;
    // Set directly on the properties, past the checks that enterState and playClip make, so that
    // the bad value gets into the save.
    a.r->SetGoal(c.goal);
    a.r->SetClip(c.clip);
    ASSERT_TRUE(b.t.loadState(a.t.saveState()));
    // Loading takes the value over unchanged; it is turned down later, when a route is looked for.
    EXPECT_EQ(*b.r->GetGoal(), c.goal);
    b.take();
    // Acts as an arrival report and makes the resolver take up its loaded goal or clip again.
    b.call("_stateReached");
    EXPECT_EQ(b.take(), (Strings{"r.noWay"}));
  }
}

// Slot 1 lacks its end state: it is no edge, and a mechanism in state 1
// leaves the resolver in no state; slot 2 keeps its own edge.
TEST(RouteResolver, ASlotWithoutEndStateIsNoStateAndTheOthersKeepTheirSlots) {
  // Only the START of slot 1 is given. The slot keeps its number, so slot 2 doesn't move up and
  // the mechanism's clip2 still belongs to it.
  const std::string slots =
      "m.clip0 = \"close\"\nm.clip1 = \"open\"\nm.clip2 = \"up\"\n"
      "r.possibility_0_START_state = 0\nr.possibility_0_END_state = 1\n"
      "r.possibility_1_START_state = 1\n"
      "r.possibility_2_START_state = 2\nr.possibility_2_END_state = 0\n";
  {
    ResolverRig r(1, slots);
    EXPECT_EQ(r.r->GetState(), -1);
    EXPECT_EQ(*r.r->GetGoal(), -1);
    r.call("enterState", s64(0));
    EXPECT_EQ(r.take(), (Strings{"r.noWay"}));
    // The goal -1 equals the resolver's own state of -1 here, yet it must not pass for a goal
    // already reached.
    r.call("enterState", s64(-1));
    EXPECT_EQ(r.take(), (Strings{"r.noWay"}));
  }
  {
    ResolverRig r(2, slots);
    EXPECT_EQ(r.r->GetState(), 0);
    // Slot 2 still answers under its own number although slot 1 before it is no edge.
    EXPECT_EQ(r.r->End(2), 0);
    r.call("enterState", s64(1));
    EXPECT_EQ(r.take(), (Strings{"r.goState(0)"}));
  }
}

TEST(RouteResolver, WithoutMechanismItReportsAndHasNoWay) {
  // The capture has to exist before the rig, because the report is made while the rig is being
  // built.
  rvtest::LogCapture log(log_mechanics_routes);
  // This line comes after the rig's "r.mechanics = m" and overrides it.
  ResolverRig r(2, kCycle, "r.mechanics = None\n");
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_NE(log.messages[0].find("r: the resolver drives no mechanism"), std::string::npos) << log.messages[0];
  EXPECT_EQ(r.r->GetState(), -1);
  r.call("enterState", s64(1));
  EXPECT_EQ(r.take(), (Strings{"r.noWay"}));
}

// Goal is part of a saved game, the possibility properties are skeleton data and are not. In hot
// seat the mechanism's skipHotseat decides for Goal.
TEST(RouteResolver, HotSeatFollowsTheMechanism) {
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipHotseat" : "saved");
    ResolverRig r(2, std::string(kCycle) + (skip ? "m.skipHotseat = True\n" : ""));
    const VTTargetDesc& d = *r.r->GetDesc();
    // Looked up by name and taken by reference, as IsPropertySerializable wants the descriptor
    // itself.
    const VTPropertyDesc& goal = d.properties[d.FindProperty(Rv::PureString("Goal"))];
    const VTPropertyDesc& start = d.properties[d.FindProperty(Rv::PureString("possibility_0_START_state"))];
    EXPECT_TRUE(r.r->IsPropertySerializable(goal));
    EXPECT_FALSE(r.r->IsPropertySerializable(start));
    r.t.hotseat = true;
    EXPECT_EQ(r.r->IsPropertySerializable(goal), !skip);
    r.t.hotseat = false;
  }
}

TEST(RouteResolver, Registration) {
  VTTargetDesc& d = *SemiAbstractResolver_::GetDescStatic();
  std::vector<std::string> names;
  for (s32 i = 0; i < d.properties.count(); ++i) names.push_back(rvtest::descText(d.properties[i].name));
  // Ten properties before the possibilities plus a start and an end for each of 150 slots: 10 + 2
  // * 150 = 310.
  ASSERT_EQ(names.size(), 310u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 13),
            (std::vector<std::string>{"originalProcessEnabled", "processEnabled", "Owner", "Goal", "Clip", "AutoOn",
                                      "AutoOff", "PauserOwner", "mechanics", "specialSolution",
                                      "possibility_0_START_state", "possibility_0_END_state",
                                      "possibility_1_START_state"}));
  EXPECT_EQ(names.back(), "possibility_149_END_state");
  // Registered: every start before the ends; grouped in pairs for display.
  const VTPropertyDesc& end0 = d.properties[d.FindProperty(Rv::PureString("possibility_0_END_state"))];
  // The 10 other properties and the 150 starts are registered first, so the first end has index
  // 160, although it stands at position 11 in the sorted list.
  EXPECT_EQ(end0.registrationIndex, 160);
  EXPECT_EQ(rvtest::descText(end0.groupName), "possibility_END_state");
  EXPECT_EQ(end0.groupIndex, 0);
  std::vector<std::string> slots, signals;
  for (s32 i = 0; i < d.slots.count(); ++i) slots.push_back(rvtest::descText(d.slots[i].name));
  for (s32 i = 0; i < d.signals.count(); ++i) signals.push_back(rvtest::descText(d.signals[i].name));
  EXPECT_EQ(slots, (std::vector<std::string>{"enableProcess", "disableProcess", "enterState", "_stateReached",
                                             "playClip", "instant_playClip_withBlend"}));
  EXPECT_EQ(signals, (std::vector<std::string>{"stateReady", "stateReached", "goState", "rewindState",
                                               "rewindState_withBlend", "clipPlayed", "noWay"}));
  EXPECT_TRUE(d.HasInterface(Rv::PureString("VTResource")));
  // Both resolver classes must allow the same sizes; the rig's SemiAbstractResolver_X8 uses the 8
  // among them.
  for (VTTargetDesc* desc : {&d, AbstractResolver_::GetDescStatic()}) {
    std::vector<s32> sizes;
    for (s32 i = 0; i < desc->allowedSizes.count(); ++i) sizes.push_back(desc->allowedSizes[i]);
    EXPECT_EQ(sizes, (std::vector<s32>{2, 4, 8, 16, 24, 32, 64, 128}));
  }
  rvtest::expectRegisteredTogether({"MechanicsBaseBase", "MechanicsBaseX", "MechanicsBase", "MechanicsX", "Mechanics",
                                    "Solution", "SpecialSolution", "SemiAbstractResolver_", "AbstractResolver_",
                                    "MechanicsControllerBase", "MechanicsControllerX", "MechanicsController",
                                    "MechanicsControllerInterface", "ManualAnimationController", "Animation"});
}

}  // namespace
