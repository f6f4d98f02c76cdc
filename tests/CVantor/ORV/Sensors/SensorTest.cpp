// Ball sensors: what a frame reports, the listeners and the processing
// switch, the queries and the bag, the wire, and sensors without a shape.
#include "SensorTable.h"

#include "support/AllocationCounter.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sensortest::Options;
using sensortest::SensorTable;
using sensortest::Strings;

namespace {

// A polygon sensor "s" on the switch with one listener probe "cb".
const char kSwitchWithProbe[] =
    "s = obj(2, \"s\")\n"
    "s.Geometry = \"switch\"\n"
    "cb = obj(5, \"cb\")\n";

}  // namespace

// Each case plays its frames on a fresh table and compares the whole log in order: entry signals,
// EnteredCB, then departure signals and LeftCB. Ball lists rise by ball number whatever order the
// balls were placed in, so {3, 1} logs 1 before 3. "s.empty" comes with a departure that leaves no
// ball inside; it is absent when ball 2 takes ball 1's place within one frame.
TEST(SensorFrames, EntriesComeBeforeDeparturesAndEachFrameReportsOnce) {
  struct Frame {
    std::vector<int> inside;
    Strings expected;
    // Ball n is bit n, here and in the callbacks' second argument: balls 1 and 3 give 2 + 8 = 0xA,
    // logged in decimal as 10. The bag holds who is inside after the frame, while a callback gets
    // just the balls that came or went: when ball 0 leaves ball 5 behind, LeftCB gets 1 and the
    // bag keeps 0x20.
    u32 bag;
  };
  struct Case {
    const char* name;
    std::vector<Frame> frames;
  };
  const Case cases[] = {
      {"a ball in one frame, out the next",
       {{{0}, {"s.entered", "s.enteredList(0)", "cb.EnteredCB(s,1)"}, 0x1},
        {{}, {"s.leaved", "s.empty", "s.leavedList(0)", "cb.LeftCB(s,1)"}, 0x0}}},
      {"two balls entering together",
       {{{3, 1}, {"s.entered", "s.enteredList(1)", "s.enteredList(3)", "cb.EnteredCB(s,10)"}, 0xA},
        {{3, 1}, {}, 0xA},
        {{}, {"s.leaved", "s.empty", "s.leavedList(1)", "s.leavedList(3)", "cb.LeftCB(s,10)"}, 0x0}}},
      {"ball 1 leaving while ball 2 enters",
       {{{1}, {"s.entered", "s.enteredList(1)", "cb.EnteredCB(s,2)"}, 0x2},
        {{2},
         {"s.entered", "s.enteredList(2)", "cb.EnteredCB(s,4)", "s.leaved", "s.leavedList(1)", "cb.LeftCB(s,2)"},
         0x4}}},
      {"one of two balls leaving",
       {{{0, 5}, {"s.entered", "s.enteredList(0)", "s.enteredList(5)", "cb.EnteredCB(s,33)"}, 0x21},
        {{5}, {"s.leaved", "s.leavedList(0)", "cb.LeftCB(s,1)"}, 0x20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SensorTable table(kSwitchWithProbe);
    VTSensor* s = table.sensor("s");
    // The skeleton does not enable processing for s; adding its first listener switches it on.
    // Without this line the sensor's own signals would be missing too, not just the callbacks.
    ASSERT_TRUE(s->AddListener(table.probe("cb")));
    for (size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i + 1));
      table.setInside(c.frames[i].inside);
      table.frame();
      EXPECT_EQ(table.take(), c.frames[i].expected);
      EXPECT_EQ(s->GetBagBits(), c.frames[i].bag);
    }
  }
}

TEST(SensorFrames, ABallRolledThroughTheSwitchIsReportedWhileItTouchesIt) {
  SensorTable table(kSwitchWithProbe);
  VTSensor* s = table.sensor("s");
  s->AddListener(table.probe("cb"));
  // 2 cm per frame from 15 cm before the centre: it touches the 6 cm sphere
  // (with its 1.35 cm radius) from frame 4 to frame 12.
  table.place(0, Rv::Point3_float(SensorTable::kSwitch.x - 0.15f, 0.0f, 0.0f), Rv::Vector3_float(1.2f, 0.0f, 0.0f));
  // Only frames that logged something are kept, with their number, so silence in the other frames
  // is checked as well. The ball's centre is 9 cm before the switch's after frame 3 and 7 cm after
  // frame 4, within the reach of 6 + 1.35 = 7.35 cm. Frame 12 starts 7 cm past the centre and
  // still counts as touching; frame 13 starts at 9 cm, out of reach.
  std::vector<std::pair<int, Strings>> reports;
  for (int frame = 1; frame <= 20; ++frame) {
    table.frame();
    Strings log = table.take();
    if (!log.empty()) reports.emplace_back(frame, log);
  }
  const std::vector<std::pair<int, Strings>> expected = {
      {4, {"s.entered", "s.enteredList(0)", "cb.EnteredCB(s,1)"}},
      {13, {"s.leaved", "s.empty", "s.leavedList(0)", "cb.LeftCB(s,1)"}}};
  EXPECT_EQ(reports, expected);
}

// A change made inside a callback takes effect from the next notification on: the round already
// under way still calls the listeners that were registered when it began, in the order they were
// added.
TEST(SensorListeners, ACallbackMayChangeTheListenersOfTheNotification) {
  SensorTable table("s = obj(2, \"s\")\ns.Geometry = \"switch\"\n"
                    "a = obj(5, \"a\")\nb = obj(5, \"b\")\nc = obj(5, \"c\")\nd = obj(5, \"d\")\n");
  VTSensor* s = table.sensor("s");
  for (const char* name : {"a", "b", "c", "d"}) ASSERT_TRUE(s->AddListener(table.probe(name)));
  // a removes itself, c removes d: both are still called this time.
  table.probe("a")->leaveOnEnter = true;
  table.probe("c")->leaveOnEnter = true;
  table.probe("c")->victim = table.probe("d");
  table.setInside({2});
  table.frame();
  EXPECT_EQ(table.take(), (Strings{"s.entered", "s.enteredList(2)", "a.EnteredCB(s,4)", "b.EnteredCB(s,4)",
                                   "c.EnteredCB(s,4)", "d.EnteredCB(s,4)"}));
  table.setInside({});
  table.frame();
  EXPECT_EQ(table.take(), (Strings{"s.leaved", "s.empty", "s.leavedList(2)", "b.LeftCB(s,4)", "c.LeftCB(s,4)"}));
  table.setInside({1});
  table.frame();
  // c still has leaveOnEnter set and tries to remove d a second time here. d is no longer listed,
  // so this changes nothing and the count below stays at 2.
  EXPECT_EQ(table.take(), (Strings{"s.entered", "s.enteredList(1)", "b.EnteredCB(s,2)", "c.EnteredCB(s,2)"}));
  // A listener is listed once.
  EXPECT_FALSE(s->AddListener(table.probe("b")));
  EXPECT_EQ(s->GetListeners()->count(), 2);
}

// Listeners switch on a sensor that the skeleton left idle, and the last one to go switches it off
// again. A sensor enabled by the skeleton keeps running without listeners. The same steps run for
// both, so the expected values depend on processEnabled.
TEST(SensorListeners, ListenersSwitchTheProcessingOfAnIdleSensorOnly) {
  struct Case {
    const char* name;
    bool processEnabled;
  };
  for (const Case& c : {Case{"idle in the skeleton", false}, Case{"processed in the skeleton", true}}) {
    SCOPED_TRACE(c.name);
    SensorTable table(std::string("s = obj(2, \"s\")\ns.Geometry = \"switch\"\ns.processEnabled = ") +
                      (c.processEnabled ? "True" : "False") + "\nx = obj(5, \"x\")\ny = obj(5, \"y\")\n");
    VTSensor* s = table.sensor("s");
    table.setInside({0});
    // The two entries are "s.entered" and "s.enteredList(0)"; no probe is registered yet, so there
    // is no callback.
    table.frame();
    // Processing since the reset before the game, or not at all.
    EXPECT_EQ(table.take().size(), c.processEnabled ? 2u : 0u);
    EXPECT_EQ(s->IsEnabled(), c.processEnabled);
    // Removing a listener the sensor does not have.
    s->RemoveListener(table.probe("x"));
    EXPECT_EQ(s->IsEnabled(), c.processEnabled);
    // The first listener: the ball inside goes into the bag, unreported.
    ASSERT_TRUE(s->AddListener(table.probe("x")));
    ASSERT_TRUE(s->AddListener(table.probe("y")));
    EXPECT_TRUE(s->IsEnabled());
    EXPECT_TRUE(*s->GetprocessEnabled());
    // The bag is filled at the moment of switching on, before another frame runs. That is why the
    // next frame sees ball 0 as already known and reports no entry.
    EXPECT_EQ(s->GetBagBits(), 0x1u);
    table.frame();
    EXPECT_EQ(table.take(), Strings{});
    s->RemoveListener(table.probe("x"));
    EXPECT_TRUE(s->IsEnabled());
    // The last listener: an idle sensor stops and empties its bag.
    s->RemoveListener(table.probe("y"));
    EXPECT_EQ(s->IsEnabled(), c.processEnabled);
    EXPECT_EQ(*s->GetprocessEnabled(), c.processEnabled);
    EXPECT_EQ(s->GetBagBits(), c.processEnabled ? 0x1u : 0x0u);
    table.setInside({});
    table.frame();
    // A sensor that is still processing logs "s.leaved", "s.empty" and "s.leavedList(0)"; both
    // probes are gone, so no LeftCB follows.
    EXPECT_EQ(table.take().size(), c.processEnabled ? 3u : 0u);
  }
}

// Two sources answer the queries: getInside, getInsideList and getInsideListFirst read the physics
// sets and change nothing, while getSafeInsideListFirst takes the lowest ball out of the bag.
TEST(SensorQueries, AnswerFromThePhysicsSetsAndHandOutEachBallOfTheBagOnce) {
  SensorTable table("s = obj(2, \"s\")\ns.Geometry = \"switch\"\n");
  VTSensor* s = table.sensor("s");
  table.setInside({0, 3});
  table.frame();
  EXPECT_EQ(table.take(), Strings{});  // not processed
  // Switched on with both balls inside: no entry, both in the bag.
  EXPECT_EQ(table.call(s, "enableProcess"), Strings{});
  table.frame();
  EXPECT_EQ(table.take(), Strings{});
  EXPECT_EQ(s->GetBagBits(), 0x9u);
  struct Query {
    const char* slot;
    Strings expected;
  };
  // The order matters, because the three getSafeInsideListFirst calls use up the bag: 0x9 gives
  // ball 0 and leaves 0x8, that gives ball 3 and leaves 0, and the third finds nothing. The last
  // query shows that the physics sets were not touched by this.
  const Query queries[] = {
      {"getInside", {"s.inside"}},
      {"getInsideList", {"s.insideList(0)", "s.insideList(3)"}},
      {"getInsideListFirst", {"s.insideList(0)"}},
      {"getSafeInsideListFirst", {"s.insideList(0)"}},
      {"getSafeInsideListFirst", {"s.insideList(3)"}},
      {"getSafeInsideListFirst", {"s.nothingInside"}},
      {"getInsideList", {"s.insideList(0)", "s.insideList(3)"}},  // both still inside
  };
  for (const Query& q : queries) EXPECT_EQ(table.call(s, q.slot), q.expected) << q.slot;
  // Leaving with the bag emptied by hand reports as usual.
  table.setInside({3});
  table.frame();
  // No "s.empty" here although the bag is already empty: ball 3 is still on the switch, and the
  // report goes by the physics sets.
  EXPECT_EQ(table.take(), (Strings{"s.leaved", "s.leavedList(0)"}));
  table.setInside({});
  table.frame();
  table.take();
  for (const char* slot : {"getInside", "getInsideList", "getInsideListFirst"}) {
    EXPECT_EQ(table.call(s, slot), Strings{"s.nothingInside"}) << slot;
  }
  // Switched off: the bag empties, nothing is reported.
  table.setInside({1});
  table.frame();
  EXPECT_EQ(table.take(), (Strings{"s.entered", "s.enteredList(1)"}));
  table.call(s, "disableProcess");
  EXPECT_EQ(s->GetBagBits(), 0u);
  table.setInside({});
  table.frame();
  EXPECT_EQ(table.take(), Strings{});
}

// One sensor was running because of its listener, the other because of the skeleton. The reset
// drops the listeners of both, so just the second is still processing afterwards.
TEST(SensorReset, EmptiesListenersAndBagAndRestoresTheSkeletonsProcessing) {
  SensorTable table("s = obj(2, \"s\")\ns.Geometry = \"switch\"\n"
                    "p = obj(2, \"p\")\np.Geometry = \"lane\"\np.processEnabled = True\n"
                    "x = obj(5, \"x\")\n");
  VTSensor* s = table.sensor("s");
  VTSensor* p = table.sensor("p");
  s->AddListener(table.probe("x"));
  p->AddListener(table.probe("x"));
  table.setInside({2});
  // This has to follow setInside, which parks the balls it is not given and would move ball 3 off
  // the lane again.
  table.place(3, SensorTable::kLane);
  table.frame();
  table.take();
  table.t.Reset();
  EXPECT_EQ(s->GetListeners()->count(), 0);
  EXPECT_EQ(p->GetListeners()->count(), 0);
  EXPECT_FALSE(s->IsEnabled());
  EXPECT_EQ(s->GetBagBits(), 0u);
  // Processed from the skeleton: on again, the bag refilled from inside.
  EXPECT_TRUE(p->IsEnabled());
  EXPECT_EQ(p->GetBagBits(), 0x8u);
}

TEST(WireSensor, TheDefaultWireReportsABallRolledOverIt) {
  SensorTable table("w = obj(3, \"w\")\nw.Geometry = \"wire\"\nw.processEnabled = True\n");
  // 1 cm per frame along the table's x, across the wire 2 cm along -z.
  table.place(0, Rv::Point3_float(SensorTable::kWire.x - 0.05f, 0.0135f, 0.02f), Rv::Vector3_float(0.6f, 0.0f, 0.0f));
  Strings log;
  int entered = 0, left = 0;
  for (int frame = 1; frame <= 12; ++frame) {
    table.frame();
    for (const std::string& entry : table.take()) {
      log.push_back(entry);
      if (entry == "w.entered") entered = frame;
      if (entry == "w.leaved") left = frame;
    }
  }
  EXPECT_EQ(log, (Strings{"w.entered", "w.enteredList(0)", "w.leaved", "w.empty", "w.leavedList(0)"}));
  EXPECT_GT(entered, 0);
  // At least one frame of contact without any report must lie between entry and departure, so the
  // wire has to stay pressed over several frames.
  EXPECT_GT(left, entered + 1);
  // A ball that passes beside the wire does not touch it.
  table.place(1, Rv::Point3_float(SensorTable::kWire.x - 0.05f, 0.0135f, -0.02f), Rv::Vector3_float(0.6f, 0.0f, 0.0f));
  for (int frame = 1; frame <= 12; ++frame) table.frame();
  EXPECT_EQ(table.take(), Strings{});
}

// With orv2_mode off, ball 1 is listed although it lies 10 cm away, because ball 0 has already
// pressed the wire when ball 1 is tested. Both fall into one report with a single "w.entered".
TEST(WireSensor, WithoutOrv2ModeEveryBallTestedWhileTheWireIsPressedCounts) {
  struct Case {
    const char* orv2;
    Strings expected;
  };
  const Case cases[] = {
      {"True", {"w.entered", "w.enteredList(0)"}},
      {"False", {"w.entered", "w.enteredList(0)", "w.enteredList(1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orv2);
    Options two;
    two.balls = 2;
    SensorTable table(std::string("w = obj(3, \"w\")\nw.Geometry = \"wire\"\nw.processEnabled = True\nw.orv2_mode = ") +
                          c.orv2 + "\n",
                      two);
    // Ball 0 rests on the wire; ball 1 rests 10 cm away.
    table.place(0, Rv::Point3_float(SensorTable::kWire.x, 0.0135f, 0.02f));
    table.place(1, Rv::Point3_float(SensorTable::kWire.x + 0.1f, 0.0135f, 0.02f));
    table.frame();
    EXPECT_EQ(table.take(), c.expected);
    // The wire is shown pressed.
    const Rv::Matrix_float& shown = table.t.node("wire")->matrix();
    // Column 2 is the node's z axis, which points straight up at rest and so has y = 1. A value
    // below 0.9999 means a tilt of more than about 0.8 degrees.
    EXPECT_LT(shown.getColumn(2).y, 0.9999f);
  }
}

TEST(SensorWithoutShape, ReadsEverySetAsEmptyAndTheMissingNodeIsReported) {
  struct Case {
    const char* name;
    const char* lines;
    const char* report;  // part of the logged message; null for none
  };
  const Case cases[] = {
      {"a plain sensor", "s = obj(1, \"s\")\ns.processEnabled = True\n", nullptr},
      {"a polygon sensor naming no node",
       "s = obj(2, \"s\")\ns.Geometry = \"missing_switch\"\ns.processEnabled = True\n", "missing_switch"},
      {"a polygon sensor on a node without a shape",
       "s = obj(2, \"s\")\ns.Geometry = \"wire\"\ns.processEnabled = True\n", "\"wire\""},
      {"a wire naming no node", "s = obj(3, \"s\")\ns.Geometry = \"missing_wire\"\ns.processEnabled = True\n",
       "missing_wire"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The capture must exist before the table, since the missing shape is reported while the table
    // is being set up.
    rvtest::LogCapture log(log_sensors);
    SensorTable table(c.lines);
    if (c.report) {
      ASSERT_EQ(log.messages.size(), 1u);
      EXPECT_NE(log.messages[0].find(c.report), std::string::npos) << log.messages[0];
      EXPECT_NE(log.messages[0].find("s:"), std::string::npos) << log.messages[0];
    } else {
      EXPECT_TRUE(log.messages.empty());
    }
    VTSensor* s = table.sensor("s");
    EXPECT_EQ(s->GetPhysicsSensor(), nullptr);
    // Balls on the switch and on where the wire would be.
    table.setInside({0, 1});
    // Balls 2 and 3 are placed after setInside, which would otherwise park them.
    table.place(2, Rv::Point3_float(SensorTable::kWire.x, 0.0135f, 0.02f));
    table.place(3, Rv::Point3_float(0.0f, 0.0f, 0.0f));
    table.frame();
    table.setInside({});
    // The second frame moves the balls away again, so that neither an entry nor a departure may be
    // logged.
    table.frame();
    EXPECT_EQ(table.take(), Strings{});
    for (const char* slot : {"getInside", "getInsideList", "getInsideListFirst", "getSafeInsideListFirst"}) {
      EXPECT_EQ(table.call(s, slot), Strings{"s.nothingInside"}) << slot;
    }
  }
}

TEST(SensorFrames, AWarmFrameAllocatesNothing) {
  Options quiet;
  // Recording allocates, so it is off; for the same reason the frames below never call take().
  quiet.watch = false;
  SensorTable table("s = obj(2, \"s\")\ns.Geometry = \"switch\"\n"
                    "x = obj(5, \"x\")\ny = obj(5, \"y\")\nz = obj(5, \"z\")\n",
                    quiet);
  VTSensor* s = table.sensor("s");
  for (const char* name : {"x", "y", "z"}) s->AddListener(table.probe(name));
  table.probe("y")->leaveOnEnter = true;  // and back in below
  // One round of three frames covers two balls entering, a swap and a departure to empty. The
  // first two contain entries, so y removes itself in each and is added back, which puts changes
  // to the listener list into the measured frames as well.
  const std::vector<int> pattern[3] = {{0, 2}, {1}, {}};
  auto run = [&](int frames) {
    for (int frame = 0; frame < frames; ++frame) {
      table.setInside(pattern[frame % 3]);
      table.frame();
      if (!s->HasListener(table.probe("y"))) s->AddListener(table.probe("y"));
    }
  };
  // Four rounds of the pattern let buffers grow to their working size before counting starts; the
  // measured run then repeats the same pattern ten times.
  run(12);
  rvtest::AllocationCounter counter;
  run(30);
  EXPECT_EQ(counter.stop(), 0);
}
