// Ramps: the timing of passages per ball, the game mode's gating (pauses,
// switching, giving the sensors back by engine version), saved games and
// resets, and ramps that lack their sensors or their game mode.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Physics/PhysicsBall.h"
#include "Sensors/Ramp.h"
#include "support/AllocationCounter.h"
#include "support/FakeGameMode.h"
#include "support/LogCapture.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

namespace {

using Strings = std::vector<std::string>;

// Where a test puts a ball. In the head, tail or off sensor ball n rests on
// a spot of its own (the spots of one sensor do not touch each other, nor
// another sensor); "both" touches head and tail at once (one ball at a
// time); parked balls touch nothing.
enum class Spot { park, head, tail, off, both };

// Three sphere sensors of radius 6 cm along the table's z axis: "head" at
// z 0, "tail" at z 0.14 (a ball between the two touches both) and "off"
// at z 0.5; balls 0 to 3 without gravity, a polygon sensor on each node
// and the ramp "ramp" on them, owned by the game mode "mode" (not
// started). The recorder logs the ramp's signals as "ramp.<signal>".
struct RampRig {
  static constexpr int kBalls = 4;
  // The frame length of at(): a power of two, so that the engine time
  // lands exactly on the times the tests give.
  static constexpr f32 kDt = 1.0f / 64.0f;

  // record: whether the ramps' signals are recorded (recording allocates).
  explicit RampRig(const std::string& ramps = kRamp, s32 engineVersion = 1, bool record = true) {
    t.engineVersion = engineVersion;
    t.addBallModel("steel", {});
    t.addNode("default_shadow", Rv::Point3_float(0.0f, 0.0f, 0.0f));
    t.addSphereNode("head", Rv::Point3_float(1.0f, 0.0f, 0.0f), 0.06f);
    t.addSphereNode("tail", Rv::Point3_float(1.0f, 0.0f, 0.14f), 0.06f);
    t.addSphereNode("off", Rv::Point3_float(1.0f, 0.0f, 0.5f), 0.06f);
    std::string skeleton;
    for (int n = 0; n < kBalls; ++n) {
      const std::string id = "b" + std::to_string(n);
      skeleton += id + " = obj(0, \"Ball " + std::to_string(n) + "\")\n" + id + ".index = " + std::to_string(n) + "\n" +
                  id + ".Geometry = \"steel\"\n";
    }
    skeleton +=
        "h = obj(1, \"head\")\nh.Geometry = \"head\"\n"
        "t = obj(1, \"tail\")\nt.Geometry = \"tail\"\n"
        "o = obj(1, \"off\")\no.Geometry = \"off\"\n";
    EXPECT_TRUE(t.parse(rvtest::makeSkeleton({"Ball", "PolySensor", "Ramp", "BallProbe"}, skeleton + ramps)));
    recorder = rvtest::SignalRecorder::Add(t);
    mode = std::make_unique<rvtest::FakeGameMode>(t, "mode", 10, recorder);
    ramp = t.object<Ramp>("ramp");
    for (const char* name : {"ramp", "nohead", "notail"}) {
      if (Ramp* r = t.object<Ramp>(name)) {
        r->SetOwner(mode->owner());
        if (record) recorder->Watch(r);
      }
    }
    if (Ramp* r = t.object<Ramp>("orphan"); r && record) recorder->Watch(r);
    head = t.object<VTSensor>("head");
    tail = t.object<VTSensor>("tail");
    off = t.object<VTSensor>("off");
    t.scene().setGravity(Rv::Vector3_float(0.0f, 0.0f, 0.0f));
    t.initialize();
    for (int n = 0; n < kBalls; ++n) put(n, Spot::park);
    take();
  }

  static constexpr const char* kRamp = "r = obj(2, \"ramp\")\nr.head = h\nr.tail = t\nr.off = o\n";

  // The mode started and the ramp switched on.
  void on() {
    mode->start();
    rvtest::TestTable::call(ramp, "setOn");
  }

  void put(int ball, Spot spot) {
    Physics::Ball* b = t.physicsBall(ball);
    ASSERT_NE(b, nullptr) << ball;
    const f32 dx = (static_cast<f32>(ball) - 1.5f) * 0.035f;
    switch (spot) {
      case Spot::park:
        b->m_position = Rv::Point3_float(-1.0f, 0.0f, 0.1f * static_cast<f32>(ball));
        break;
      case Spot::head:
        b->m_position = Rv::Point3_float(1.0f + dx, 0.0f, 0.0f);
        break;
      case Spot::tail:
        b->m_position = Rv::Point3_float(1.0f + dx, 0.0f, 0.14f);
        break;
      case Spot::off:
        b->m_position = Rv::Point3_float(1.0f + dx, 0.0f, 0.5f);
        break;
      case Spot::both:
        b->m_position = Rv::Point3_float(1.0f, 0.0f, 0.07f);
        break;
    }
    b->m_velocity = Rv::Vector3_float();
    b->m_angularVelocity = Rv::Vector3_float();
  }

  // One frame that ends at exactly that engine time, and its signals.
  Strings at(f32 time) {
    t.SetTime(time - kDt);
    t.frame(kDt);
    EXPECT_EQ(t.GetTime(), time);
    return take();
  }

  // The signals since the last take, without the mode's own.
  Strings take() {
    Strings out;
    for (std::string& entry : recorder->Take()) {
      if (entry.rfind("mode.", 0) != 0) out.push_back(std::move(entry));
    }
    return out;
  }

  std::vector<f32> entries() const {
    const Rv::DynamicArray<f32>& list = *ramp->GetEnteredTimes();
    return std::vector<f32>(list.items(), list.items() + list.count());
  }
  bool listens(Ramp* r) const { return head->HasListener(r) || tail->HasListener(r) || off->HasListener(r); }
  bool listensToAll(Ramp* r) const { return head->HasListener(r) && tail->HasListener(r) && off->HasListener(r); }

  rvtest::TestTable t;
  rvtest::SignalRecorder* recorder = nullptr;
  std::unique_ptr<rvtest::FakeGameMode> mode;
  Ramp* ramp = nullptr;
  VTSensor* head = nullptr;
  VTSensor* tail = nullptr;
  VTSensor* off = nullptr;
};

const std::string kHit = "ramp.hit";
std::string hitWith(int ball) { return "ramp.hitWithBall(" + std::to_string(ball) + ")"; }

// One frame of a passage: the balls moved, the frame ending at that time,
// the signals it must bring.
struct Step {
  f32 time;
  std::vector<std::pair<int, Spot>> moves;
  Strings signals;
};

}  // namespace

TEST(Ramp, TimesEachBallFromHeadToTail) {
  const f32 none = -FLT_MAX;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<f32> entries;  // afterwards
  };
  const Case cases[] = {
      {"in time", {{10.0f, {{0, Spot::head}}, {}}, {12.5f, {{0, Spot::tail}}, {kHit, hitWith(0)}}}, {none}},
      {"just in time", {{10.0f, {{0, Spot::head}}, {}}, {12.984375f, {{0, Spot::tail}}, {kHit, hitWith(0)}}}, {none}},
      {"too late", {{10.0f, {{0, Spot::head}}, {}}, {13.5f, {{0, Spot::tail}}, {}}}, {10.0f}},
      // The difference must be below the threshold: 3.0 does not count.
      {"exactly the threshold", {{10.0f, {{0, Spot::head}}, {}}, {13.0f, {{0, Spot::tail}}, {}}}, {10.0f}},
      {"exactly the threshold early in the game",
       {{0.5f, {{0, Spot::head}}, {}}, {3.5f, {{0, Spot::tail}}, {}}},
       {0.5f}},
      {"fallen back through off",
       {{10.0f, {{0, Spot::head}}, {}}, {11.0f, {{0, Spot::off}}, {}}, {12.0f, {{0, Spot::tail}}, {}}},
       {none}},
      {"two balls, each on its own",
       {{10.0f, {{0, Spot::head}, {1, Spot::head}}, {}},
        {11.0f, {{1, Spot::tail}}, {kHit, hitWith(1)}},
        {12.0f, {{1, Spot::park}, {0, Spot::tail}}, {kHit, hitWith(0)}}},
       {none, none}},
      {"a second tail entry without a head",
       {{10.0f, {{0, Spot::head}}, {}},
        {11.0f, {{0, Spot::tail}}, {kHit, hitWith(0)}},
        {11.5f, {{0, Spot::park}}, {}},
        {12.0f, {{0, Spot::tail}}, {}}},
       {none}},
      // The head's sensor was switched on first and is processed first.
      {"head and tail in one frame", {{10.0f, {{0, Spot::both}}, {kHit, hitWith(0)}}}, {none}},
      {"twice at the head keeps the later time",
       {{10.0f, {{0, Spot::head}}, {}},
        {11.0f, {{0, Spot::park}}, {}},
        {11.5f, {{0, Spot::head}}, {}},
        {14.0f, {{0, Spot::tail}}, {kHit, hitWith(0)}}},
       {none}},
      // Ball 2 is the first ball seen: the list grows to it, the balls
      // before it without a pending passage.
      {"the list grows to the ball", {{10.0f, {{2, Spot::head}}, {}}}, {none, none, 10.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RampRig rig;
    rig.on();
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.time);
      for (const auto& [ball, spot] : step.moves) rig.put(ball, spot);
      EXPECT_EQ(rig.at(step.time), step.signals);
    }
    EXPECT_EQ(rig.entries(), c.entries);
  }
}

TEST(Ramp, CountsOnlyWhileItsGameModeRuns) {
  // A passage completed while the mode is paused: nothing, and the head's
  // time stays.
  {
    RampRig rig;
    rig.on();
    rig.put(0, Spot::head);
    rig.at(10.0f);
    rig.mode->pause();
    EXPECT_FALSE(rig.listens(rig.ramp));
    EXPECT_TRUE(*rig.ramp->GetState());
    rig.put(0, Spot::tail);
    EXPECT_EQ(rig.at(11.0f), Strings{});
    EXPECT_EQ(rig.entries(), std::vector<f32>{10.0f});
    // Continued, it listens again; the ball already in the tail does not
    // enter it again.
    rig.mode->resume();
    EXPECT_TRUE(rig.listensToAll(rig.ramp));
    EXPECT_EQ(rig.at(11.5f), Strings{});
    // Passages count again.
    rig.put(0, Spot::head);
    rig.at(12.0f);
    rig.put(0, Spot::tail);
    EXPECT_EQ(rig.at(13.0f), (Strings{kHit, hitWith(0)}));
  }
  // Switched on while paused: stored, applied at the continuation.
  {
    RampRig rig;
    rig.mode->start();
    rig.mode->pause();
    rvtest::TestTable::call(rig.ramp, "setOn");
    EXPECT_TRUE(*rig.ramp->GetState());
    EXPECT_FALSE(rig.listens(rig.ramp));
    rig.mode->resume();
    EXPECT_TRUE(rig.listensToAll(rig.ramp));
    rig.put(1, Spot::head);
    rig.at(10.0f);
    rig.put(1, Spot::tail);
    EXPECT_EQ(rig.at(10.5f), (Strings{kHit, hitWith(1)}));
  }
  // Switching on twice adds one listener; off detaches from all three.
  {
    RampRig rig;
    rig.on();
    rvtest::TestTable::call(rig.ramp, "set", true);
    for (VTSensor* s : {rig.head, rig.tail, rig.off}) EXPECT_EQ(s->GetListeners()->count(), 1);
    rvtest::TestTable::call(rig.ramp, "setOff");
    EXPECT_FALSE(*rig.ramp->GetState());
    EXPECT_FALSE(rig.listens(rig.ramp));
  }
  // A ramp without an off sensor listens to head and tail only.
  {
    RampRig rig("r = obj(2, \"ramp\")\nr.head = h\nr.tail = t\n");
    rig.on();
    EXPECT_TRUE(rig.head->HasListener(rig.ramp));
    EXPECT_TRUE(rig.tail->HasListener(rig.ramp));
    EXPECT_FALSE(rig.off->HasListener(rig.ramp));
  }
}

TEST(Ramp, GivingTheSensorsBackDetachesFromEngineVersion2On) {
  for (s32 version : {1, 2, 3}) {
    SCOPED_TRACE(version);
    RampRig rig(RampRig::kRamp, version);
    rig.on();
    rig.mode->stop();
    EXPECT_TRUE(*rig.ramp->GetState());
    if (version == 1) {
      // Still a listener, it ignores what it hears.
      EXPECT_TRUE(rig.listensToAll(rig.ramp));
      rig.put(0, Spot::both);
      EXPECT_EQ(rig.at(10.0f), Strings{});
      EXPECT_EQ(rig.entries(), std::vector<f32>{});
    } else {
      EXPECT_FALSE(rig.listens(rig.ramp));
    }
  }
}

TEST(Ramp, ALoadedGameCompletesThePendingPassageAsTheGameThatRanOn) {
  // Ball 1 passes the head in frame 2 and ball 0 in frame 5 (saved after
  // frame 6); ball 1 reaches the tail in time in frame 40, ball 0 too late
  // in frame 200.
  auto play = [](RampRig& rig, int frame) {
    if (frame == 0) rig.on();
    if (frame == 2) rig.put(1, Spot::head);
    if (frame == 5) rig.put(0, Spot::head);
    if (frame == 40) rig.put(1, Spot::tail);
    if (frame == 200) rig.put(0, Spot::tail);
    rig.t.frame(1.0f / 60.0f);
  };
  // Each signal with the engine time's exact value.
  auto record = [](RampRig& rig, Strings& log) {
    char time[32];
    std::snprintf(time, sizeof time, "%a", static_cast<double>(rig.t.GetTime()));
    for (std::string& s : rig.take()) log.push_back(s + " at " + time);
  };
  RampRig ran;
  std::string saved;
  std::vector<f32> savedEntries;
  Strings ranLog;
  for (int frame = 0; frame < 220; ++frame) {
    play(ran, frame);
    if (frame > 6) record(ran, ranLog);
    if (frame == 6) {
      saved = ran.t.saveState();
      savedEntries = ran.entries();
    }
  }
  ASSERT_EQ(ranLog.size(), 2u);  // hit and hitWithBall(1)
  ASSERT_EQ(savedEntries.size(), 2u);
  RampRig loaded;
  ASSERT_TRUE(loaded.t.loadState(saved));
  EXPECT_TRUE(*loaded.ramp->GetState());
  EXPECT_TRUE(loaded.listensToAll(loaded.ramp));
  EXPECT_EQ(loaded.entries(), savedEntries);
  loaded.take();
  Strings loadedLog;
  for (int frame = 7; frame < 220; ++frame) {
    play(loaded, frame);
    record(loaded, loadedLog);
  }
  EXPECT_EQ(loadedLog, ranLog);
  EXPECT_EQ(loaded.t.saveState(), ran.t.saveState());
}

TEST(Ramp, ResetClearsEveryEntryAndKeepsTheList) {
  RampRig rig;
  rig.on();
  for (int n : {0, 1, 2}) rig.put(n, Spot::head);
  rig.at(10.0f);
  ASSERT_EQ(rig.entries(), (std::vector<f32>{10.0f, 10.0f, 10.0f}));
  const std::vector<f32> cleared{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  // The slot: off, the entries cleared.
  rvtest::TestTable::call(rig.ramp, "Reset");
  EXPECT_FALSE(*rig.ramp->GetState());
  EXPECT_EQ(rig.entries(), cleared);
  // The engine's reset: the same, and the sensors forget the ramp.
  rig.on();
  rig.put(0, Spot::park);
  rig.at(10.5f);
  rig.put(0, Spot::head);
  rig.at(11.0f);
  ASSERT_EQ(rig.entries(), (std::vector<f32>{11.0f, -FLT_MAX, -FLT_MAX}));
  rig.t.Reset();
  EXPECT_FALSE(*rig.ramp->GetState());
  EXPECT_EQ(rig.entries(), cleared);
  EXPECT_FALSE(rig.listens(rig.ramp));
}

TEST(Ramp, ABallSeenForTheFirstTimeHasNoPendingPassage) {
  // After a reset, ball 3 (never at the head) enters the tail early in the
  // game: with a new entry of 0.0 it would score.
  RampRig rig;
  rig.on();
  rig.put(0, Spot::head);
  rig.at(5.0f);
  rig.t.Reset();
  rig.on();
  rig.put(0, Spot::park);
  rig.put(3, Spot::tail);
  EXPECT_EQ(rig.at(1.0f), Strings{});
  EXPECT_EQ(rig.entries(), (std::vector<f32>{-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX}));
}

TEST(Ramp, WithoutHeadTailOrGameModeItIsReportedAndDoesNothing) {
  rvtest::LogCapture log(log_sensors);
  RampRig rig(
      "a = obj(2, \"nohead\")\na.tail = t\na.off = o\n"
      "b = obj(2, \"notail\")\nb.head = h\nb.off = o\n"
      "c = obj(2, \"orphan\")\nc.head = h\nc.tail = t\nc.off = o\n");
  ASSERT_EQ(log.messages.size(), 3u);
  const char* names[] = {"nohead", "notail", "orphan"};
  for (size_t i = 0; i < 3; ++i) EXPECT_NE(log.messages[i].find(names[i]), std::string::npos) << log.messages[i];
  rig.mode->start();
  for (const char* name : names) {
    SCOPED_TRACE(name);
    Ramp* r = rig.t.object<Ramp>(name);
    for (const char* slot : {"setOn", "Reset", "setOff", "setOn"}) rvtest::TestTable::call(r, slot);
    EXPECT_FALSE(*r->GetState());
    EXPECT_FALSE(rig.listens(r));
    for (VTSensor* s : {rig.head, rig.tail}) {
      rig.t.SetTime(10.0f);
      r->EnteredCB(s, 1);
    }
    r->Pause(true);
    r->Deallocate(rig.head);
    r->Continue();
    EXPECT_FALSE(rig.listens(r));
    EXPECT_EQ(r->GetEnteredTimes()->count(), 0);
  }
  EXPECT_EQ(rig.take(), Strings{});
}

TEST(Ramp, PassagesAllocateNothingInAFrameAlsoAfterALoad) {
  RampRig rig(std::string(RampRig::kRamp) + "p = obj(3, \"probe\")\n", 1, false);
  rvtest::BallProbe* probe = rig.t.object<rvtest::BallProbe>("probe");
  rvtest::TestTable::connect(rig.ramp, "hitWithBall", probe, "s64");
  probe->s64s.reserve(8);
  rig.on();
  rig.put(0, Spot::head);
  rig.t.frame();
  // Loaded, the list holds one entry; balls 1 to 3 are new to it.
  ASSERT_TRUE(rig.t.loadState(rig.t.saveState()));
  ASSERT_EQ(rig.entries().size(), 1u);
  rvtest::AllocationCounter counter;
  for (int n = 0; n < RampRig::kBalls; ++n) {
    rig.put(n, Spot::head);
    rig.t.frame();
    rig.put(n, Spot::tail);
    rig.t.frame();
    rig.put(n, Spot::park);
    rig.t.frame();
  }
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_EQ(rig.entries().size(), 4u);
  EXPECT_EQ(probe->s64s, (std::vector<s64>{0, 1, 2, 3}));
}
