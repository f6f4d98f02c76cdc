// Sensor interfaces: switching under the game mode, the reports, the
// queries and the bag; saved games and hot-seat saves of sensors and
// interfaces; interfaces without a sensor or a game mode.
#include "SensorTable.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using sensortest::Options;
using sensortest::SensorTable;
using sensortest::Strings;

namespace {

// A polygon sensor "s" on the switch and its interface "i" of the game
// mode, with OffLeaved as given.
struct InterfaceTable : SensorTable {
  // The skeleton line for OffLeaved takes the words True and False, so the flag is spelled out as
  // text. The base class parses and initializes the table first; only then can s and i be looked
  // up by name.
  explicit InterfaceTable(bool offLeaved = false, int balls = 6)
      : SensorTable(std::string("s = obj(2, \"s\")\ns.Geometry = \"switch\"\n"
                                "i = obj(4, \"i\")\ni.sensor = s\ni.OffLeaved = ") +
                        (offLeaved ? "True" : "False") + "\n",
                    MakeOptions(balls)),
        s(sensor("s")),
        i(face("i")) {}
  // Static because it runs while the base class is still being built. Without "i" in owned, the
  // interface would have no game mode and would do nothing when switched.
  static Options MakeOptions(int balls) {
    Options o;
    o.balls = balls;
    o.owned = {"i"};
    return o;
  }
  // Runs one frame and hands over everything logged since the last take(), so entries left from
  // before the frame are in the result too.
  Strings run() {
    frame();
    return take();
  }
  VTSensor* s;
  VTSensorInterface* i;
};

}  // namespace

TEST(SensorInterface, SwitchingReportsTheBallsInsideAndThenTheirDepartures) {
  struct Case {
    const char* name;
    std::vector<int> inside;
    bool offLeaved;
    Strings on;
    // Expected from the setOff call itself: departures of the balls still inside, and only with
    // OffLeaved.
    Strings off;
  };
  const Case cases[] = {
      {"on with balls 2 and 5 inside", {2, 5}, false, {"i.entered", "i.enteredList(2)", "i.enteredList(5)"}, {}},
      {"on with none inside", {}, true, {}, {}},
      {"off with ball 1 inside and OffLeaved", {1}, true, {"i.entered", "i.enteredList(1)"},
       {"i.leaved", "i.leavedList(1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterfaceTable table(c.offLeaved);
    table.mode->start();
    table.setInside(c.inside);
    EXPECT_EQ(table.run(), Strings{});  // nobody listens yet
    // The balls already inside are reported by the switch itself, before the next frame is run.
    EXPECT_EQ(table.call(table.i, "setOn"), c.on);
    EXPECT_TRUE(*table.i->GetState());
    EXPECT_TRUE(table.s->HasListener(table.i));
    // A second switch adds nothing.
    EXPECT_EQ(table.call(table.i, "setOn"), Strings{});
    EXPECT_EQ(table.call(table.i, "set", true), Strings{});
    // A second entry in the listener list would double later reports, so the count is checked as
    // well as the silence.
    EXPECT_EQ(table.s->GetListeners()->count(), 1);
    EXPECT_EQ(table.run(), Strings{});
    EXPECT_EQ(table.call(table.i, "setOff"), c.off);
    EXPECT_FALSE(table.s->HasListener(table.i));
    EXPECT_EQ(table.call(table.i, "setOff"), Strings{});
    // Off: the departures are not reported (and the idle sensor is off).
    table.setInside({});
    EXPECT_EQ(table.run(), Strings{});
  }
}

TEST(SensorInterface, RepeatsTheSensorsReportsWhileOn) {
  InterfaceTable table;
  table.mode->start();
  table.call(table.i, "setOn");
  table.setInside({2, 5});
  // One frame gives the sensor's reports first and then the interface's, each with a summary entry
  // followed by the balls in ascending order.
  EXPECT_EQ(table.run(), (Strings{"s.entered", "s.enteredList(2)", "s.enteredList(5)", "i.entered",
                                  "i.enteredList(2)", "i.enteredList(5)"}));
  table.setInside({5});
  EXPECT_EQ(table.run(), (Strings{"s.leaved", "s.leavedList(2)", "i.leaved", "i.leavedList(2)"}));
  // The interface's "empty" follows its departures.
  table.setInside({});
  // The order differs between the two: the sensor sends "empty" before its list of departures, the
  // interface after it.
  EXPECT_EQ(table.run(), (Strings{"s.leaved", "s.empty", "s.leavedList(5)", "i.leaved", "i.leavedList(5)",
                                  "i.empty"}));
}

TEST(SensorInterface, FollowsItsGameModesPausesAndStops) {
  // A switch made while the mode is paused waits for it to continue.
  {
    InterfaceTable table;
    table.mode->start();
    table.mode->pause();
    table.setInside({3});
    EXPECT_EQ(table.run(), Strings{});
    EXPECT_EQ(table.call(table.i, "setOn"), Strings{});
    EXPECT_FALSE(*table.i->GetState());
    // The wish to be on is kept in the saved state while the current state stays off; the mode's
    // resume turns one into the other.
    EXPECT_TRUE(*table.i->GetSavedState());
    EXPECT_FALSE(table.s->HasListener(table.i));
    table.take();
    table.mode->resume();
    // No frame is run between resume() and take(), so the entries come from the continuation
    // itself.
    EXPECT_EQ(table.take(), (Strings{"i.entered", "i.enteredList(3)"}));
    EXPECT_TRUE(*table.i->GetState());
  }
  // Paused with release while on: detached and off, on again at the
  // continuation with the balls then inside.
  {
    InterfaceTable table;
    table.mode->start();
    table.setInside({3});
    table.call(table.i, "setOn");
    table.mode->pause();
    EXPECT_FALSE(table.s->HasListener(table.i));
    EXPECT_FALSE(*table.i->GetState());
    EXPECT_TRUE(*table.i->GetSavedState());
    table.setInside({4});
    // The interface was the only listener, so with it detached the sensor is idle too and not even
    // "s.entered" appears for ball 4.
    EXPECT_EQ(table.run(), Strings{});
    table.take();
    table.mode->resume();
    // Ball 3 was inside at the pause and ball 4 is now. Only ball 4 is reported, so the
    // continuation looks at the present and does not replay what it knew before.
    EXPECT_EQ(table.take(), (Strings{"i.entered", "i.enteredList(4)"}));
    EXPECT_TRUE(table.s->HasListener(table.i));
    // Stopped: off and detached.
    table.mode->stop();
    EXPECT_FALSE(*table.i->GetState());
    EXPECT_FALSE(table.s->HasListener(table.i));
  }
  // A pause that keeps the resources: still on, listening again after it.
  {
    InterfaceTable table;
    table.mode->start();
    table.call(table.i, "setOn");
    // Called on the interface directly, because the mode's own pause() above releases: there the
    // state goes off, here it stays on and only the listening stops.
    table.i->Pause(false);
    EXPECT_FALSE(table.s->HasListener(table.i));
    table.i->Continue();
    EXPECT_TRUE(*table.i->GetState());
    EXPECT_TRUE(table.s->HasListener(table.i));
    table.setInside({0});
    EXPECT_EQ(table.run(), (Strings{"s.entered", "s.enteredList(0)", "i.entered", "i.enteredList(0)"}));
  }
  // A listener whose mode does not run reports nothing, on entry or
  // departure.
  {
    InterfaceTable table;
    // Adding the listener by hand goes round setOn. The sensor therefore processes and reports,
    // which shows that the interface's silence comes from its mode and not from an idle sensor.
    ASSERT_TRUE(table.s->AddListener(table.i));
    table.setInside({1});
    EXPECT_EQ(table.run(), (Strings{"s.entered", "s.enteredList(1)"}));
    table.setInside({});
    EXPECT_EQ(table.run(), (Strings{"s.leaved", "s.empty", "s.leavedList(1)"}));
    // Nor does a switch: it is stored for the mode's start.
    EXPECT_EQ(table.call(table.i, "setOn"), Strings{});
    EXPECT_FALSE(*table.i->GetState());
    EXPECT_TRUE(*table.i->GetSavedState());
  }
}

TEST(SensorInterface, QueriesAnswerWhileOnAndTheBagSlotsAlways) {
  // The queries run in the order listed on one table, and each sees the bag the earlier ones left.
  // Moving or adding a row that changes the bag changes the numbers expected further down.
  struct Query {
    const char* slot;
    s64 value;  // passed when not None
    Strings on;
    Strings off;
  };
  // Marks a query without an argument; it has to be a value no row passes as a ball, and -1 and -3
  // are in use as balls out of range.
  const s64 kNone = VTInt64PVP::kInvalid;
  // Balls 2 and 5 inside and in the bag (0x24 = 36).
  const Query queries[] = {
      {"getInside", kNone, {"i.inside"}, {}},
      {"getInsideBits", kNone, {"i.insideBits(36)"}, {}},
      {"getInsideFirst", kNone, {"i.insideFirst(2)"}, {}},
      {"isBallInside", 5, {"i.ballInside(true)"}, {}},
      {"isBallInside", 3, {"i.ballInside(false)"}, {}},
      {"isBallInside", 40, {"i.ballInside(false)"}, {}},
      {"isBallInside", -1, {"i.ballInside(false)"}, {}},
      {"getBagBits", kNone, {"i.bagBits(36)"}, {"i.bagBits(36)"}},
      {"removeFromBag", 3, {}, {}},
      {"getBagBits", kNone, {"i.bagBits(44)"}, {"i.bagBits(44)"}},
      {"insertToBag", 3, {}, {}},
      {"removeFromBag", 40, {}, {}},
      {"insertToBag", -3, {}, {}},
      {"getBagBits", kNone, {"i.bagBits(36)"}, {"i.bagBits(36)"}},
      {"getSafeInsideFirst", kNone, {"i.insideFirst(2)"}, {}},
      {"getBagBits", kNone, {"i.bagBits(32)"}, {"i.bagBits(32)"}},
      {"getSafeInsideFirst", kNone, {"i.insideFirst(5)"}, {}},
      {"getSafeInsideFirst", kNone, {"i.nothingInside"}, {}},
      {"getBagBits", kNone, {"i.bagBits(0)"}, {"i.bagBits(0)"}},
      {"getInsideBits", kNone, {"i.insideBits(36)"}, {}},  // both still inside
  };
  // Both passes run the same list. The bag numbers agree in both because removeFromBag sets a
  // ball's bit (36 + 8 = 44 for ball 3), insertToBag clears it, and getSafeInsideFirst takes the
  // lowest ball out (36 to 32 to 0), even when the interface is off and answers nothing.
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    InterfaceTable table;
    table.mode->start();
    table.setInside({2, 5});
    table.call(table.i, "setOn");
    if (!on) {
      // Off, with the sensor processed on its own (the bag refilled).
      table.call(table.i, "setOff");
      table.s->OnenableProcess();
    }
    table.run();
    // All numbers in the table start from this bag, so a wrong start ends the test here and not in
    // a row of confusing mismatches.
    ASSERT_EQ(table.s->GetBagBits(), 0x24u);
    for (const Query& q : queries) {
      SCOPED_TRACE(std::string(q.slot) + " " + std::to_string(q.value));
      const Strings got = q.value == kNone ? table.call(table.i, q.slot) : table.call(table.i, q.slot, q.value);
      EXPECT_EQ(got, on ? q.on : q.off);
    }
  }
}

TEST(SensorInterface, InsideBitsWidenWithoutSignAndBagBitsWithIt) {
  // Ball 31 needs a table of 32 balls; the default has 6.
  InterfaceTable table(false, 32);
  table.mode->start();
  table.call(table.i, "setOn");
  table.setInside({31});
  table.run();
  // Ball 31 alone is bit 31. Widened to 64 bits without sign it reads 2147483648, with sign
  // -2147483648, and scripts get the one from getInsideBits and the other from getBagBits.
  EXPECT_EQ(table.call(table.i, "getInsideBits"), Strings{"i.insideBits(2147483648)"});
  EXPECT_EQ(table.call(table.i, "getInsideFirst"), Strings{"i.insideFirst(31)"});
  EXPECT_EQ(table.call(table.i, "getBagBits"), Strings{"i.bagBits(-2147483648)"});
  EXPECT_EQ(table.call(table.i, "isBallInside", s64(31)), Strings{"i.ballInside(true)"});
}

TEST(SensorInterface, ResetSwitchesItOffAndTheSensorForgetsIt) {
  InterfaceTable table;
  table.mode->start();
  table.setInside({1});
  table.call(table.i, "setOn");
  table.run();
  table.t.Reset();
  EXPECT_FALSE(*table.i->GetState());
  EXPECT_FALSE(table.s->HasListener(table.i));
  // The sensor was enabled only through its listener, so losing the interface also ends its
  // processing.
  EXPECT_FALSE(table.s->IsEnabled());
  EXPECT_EQ(table.s->GetBagBits(), 0u);
}

TEST(SensorInterface, WithoutSensorOrGameModeItIsReportedAndDoesNothing) {
  // The capture has to exist before the table, since both messages are logged while the table is
  // being built.
  rvtest::LogCapture log(log_sensors);
  Options options;
  // "blind" gets a game mode but no sensor, "orphan" a sensor but no game mode, so each lacks just
  // one of the two.
  options.owned = {"blind"};
  SensorTable table("s = obj(2, \"s\")\ns.Geometry = \"switch\"\ns.processEnabled = True\n"
                    "blind = obj(4, \"blind\")\n"
                    "orphan = obj(4, \"orphan\")\norphan.sensor = s\n",
                    options);
  ASSERT_EQ(log.messages.size(), 2u);
  EXPECT_NE(log.messages[0].find("blind"), std::string::npos) << log.messages[0];
  EXPECT_NE(log.messages[1].find("orphan"), std::string::npos) << log.messages[1];
  table.mode->start();
  VTSensor* s = table.sensor("s");
  table.setInside({0, 3});
  table.frame();
  table.take();
  for (const char* name : {"blind", "orphan"}) {
    SCOPED_TRACE(name);
    VTSensorInterface* i = table.face(name);
    for (const char* slot : {"setOn", "getInside", "getInsideBits", "getInsideFirst", "getSafeInsideFirst",
                             "getBagBits"}) {
      EXPECT_EQ(table.call(i, slot), Strings{}) << slot;
    }
    const std::pair<const char*, s64> valued[] = {{"insertToBag", 0}, {"removeFromBag", 5}, {"isBallInside", 0}};
    for (const auto& [slot, ball] : valued) EXPECT_EQ(table.call(i, slot, ball), Strings{}) << slot;
    EXPECT_FALSE(*i->GetState());
    EXPECT_FALSE(s->HasListener(i));
    // Balls 0 and 3 give 0x9. The sensor's own processEnabled filled the bag without a listener;
    // had insertToBag 0, removeFromBag 5 or getSafeInsideFirst reached the sensor, the value would
    // differ.
    EXPECT_EQ(s->GetBagBits(), 0x9u);
    // The callbacks and the pause sequence are called directly, as neither interface gets them
    // from a sensor or mode here. They must come through without a sensor or owner and log
    // nothing.
    i->EnteredCB(s, 1);
    i->LeftCB(s, 1);
    i->Pause(true);
    i->Deallocate(nullptr);
    i->Continue();
    EXPECT_EQ(table.take(), Strings{});
  }
}

namespace {

// The events of a game on the interface table with a second interface "j"
// (OffLeaved) on the same sensor, frame by frame.
const char kTwoInterfaces[] =
    "s = obj(2, \"s\")\ns.Geometry = \"switch\"\n"
    "i = obj(4, \"i\")\ni.sensor = s\n"
    "j = obj(4, \"j\")\nj.sensor = s\nj.OffLeaved = True\n";

Options twoInterfaces() {
  Options o;
  o.owned = {"i", "j"};
  return o;
}

// The events depend on the frame number alone, so a loaded table can join at frame 10 and get the
// same ones as the table that played from 0. Each event comes before its frame is run; numbers
// without a case just run a frame.
void playFrame(SensorTable& table, int frame) {
  VTSensorInterface* i = table.face("i");
  VTSensorInterface* j = table.face("j");
  switch (frame) {
    case 0:
      table.mode->start();
      break;
    case 1:
      table.setInside({1});
      // The static call leaves the log alone. SensorTable::call would empty it, and the entries
      // would be missing from the logs the test compares.
      rvtest::TestTable::call(i, "setOn");
      break;
    case 3:
      table.setInside({1, 4});
      break;
    case 5:
      rvtest::TestTable::call(i, "getSafeInsideFirst");
      break;
    case 6:
      rvtest::TestTable::call(j, "setOn");
      rvtest::TestTable::call(i, "removeFromBag", s64(2));
      break;
    case 7:
      table.setInside({4});
      break;
    case 11:
      table.mode->pause();
      break;
    case 12:
      // The balls change during the pause, so the resume at frame 13 has to report from the balls
      // then inside.
      table.setInside({0, 4});
      break;
    case 13:
      table.mode->resume();
      break;
    case 15:
      rvtest::TestTable::call(j, "setOff");
      rvtest::TestTable::call(i, "getSafeInsideFirst");
      break;
    case 16:
      table.setInside({});
      break;
    default:
      break;
  }
  table.frame();
}

}  // namespace

TEST(SensorSavedGame, ALoadedGameGoesOnAsTheGameThatRanOn) {
  SensorTable ran(kTwoInterfaces, twoInterfaces());
  Strings ranLog;
  std::string saved;
  for (int frame = 0; frame < 20; ++frame) {
    playFrame(ran, frame);
    const Strings log = ran.take();
    // Only frames 10 to 19 are kept, the ones the loaded table will play as well.
    if (frame > 9) ranLog.insert(ranLog.end(), log.begin(), log.end());
    if (frame == 9) {
      // Mid-game: both interfaces on and listening, the bag changed by hand.
      ASSERT_EQ(ran.sensor("s")->GetListeners()->count(), 2);
      // Balls 1 and 4 entered (0x12), getSafeInsideFirst took ball 1 at frame 5 (0x10), and
      // removeFromBag set ball 2 at frame 6 (0x14).
      ASSERT_EQ(ran.sensor("s")->GetBagBits(), 0x14u);
      saved = ran.t.saveState();
    }
  }
  // Frame 0 is not played on this table, so the running mode has to come from the saved game.
  SensorTable loaded(kTwoInterfaces, twoInterfaces());
  ASSERT_TRUE(loaded.t.loadState(saved));
  EXPECT_EQ(loaded.sensor("s")->GetBagBits(), 0x14u);
  EXPECT_EQ(loaded.sensor("s")->GetListeners()->count(), 2);
  EXPECT_TRUE(*loaded.face("j")->GetState());
  EXPECT_TRUE(loaded.sensor("s")->IsEnabled());
  // Entries logged by the load are no part of the comparison.
  loaded.take();
  Strings loadedLog;
  for (int frame = 10; frame < 20; ++frame) {
    playFrame(loaded, frame);
    const Strings log = loaded.take();
    loadedLog.insert(loadedLog.end(), log.begin(), log.end());
  }
  // Two empty logs would be equal too, so the comparison needs this check to mean anything.
  EXPECT_FALSE(ranLog.empty());
  EXPECT_EQ(loadedLog, ranLog);
  EXPECT_EQ(loaded.t.saveState(), ran.t.saveState());
}

TEST(SensorSavedGame, AHotseatLoadKeepsTheBagAnOrdinaryOneRestoresIt) {
  for (bool hotseat : {false, true}) {
    SCOPED_TRACE(hotseat ? "hot-seat" : "ordinary");
    InterfaceTable table;
    table.mode->start();
    table.setInside({0, 3});
    table.call(table.i, "setOn");
    table.run();
    table.call(table.s, "getSafeInsideListFirst");  // ball 0 out of the bag
    table.t.hotseat = hotseat;
    // The bag is 0x9 after the frame and 0x8 once ball 0 is taken, so 0x8 is saved. Ball 3 is then
    // taken (0) and ball 7 set (0x80), which makes the saved bag and the present one differ.
    const std::string saved = table.t.saveEngine();
    table.call(table.s, "getSafeInsideListFirst");  // ball 3 out too
    table.call(table.i, "removeFromBag", s64(7));
    ASSERT_EQ(table.s->GetBagBits(), 0x80u);
    ASSERT_TRUE(table.t.loadEngine(saved));
    // The processing switched on again by the load leaves the bag alone.
    EXPECT_TRUE(table.s->IsEnabled());
    EXPECT_EQ(table.s->GetBagBits(), hotseat ? 0x80u : 0x8u);
    // The rest of the sensor's and interface's state comes back either way.
    EXPECT_TRUE(table.s->HasListener(table.i));
    EXPECT_TRUE(*table.i->GetState());
  }
}

TEST(SensorSavedGame, ALoadedListenerListCallsEveryListenerOnce) {
  InterfaceTable table;
  table.mode->start();
  table.call(table.i, "setOn");
  // A saved list naming an object that is no listener (saved as none) and
  // the interface twice.
  Rv::DynamicArray<VTSensorInterfaceBase*> listeners;
  listeners.add(nullptr);
  listeners.add(table.i);
  listeners.add(table.i);
  // Replaces the whole list without the checks of a normal switch. The load has to drop the null
  // and one of the two entries for the interface, or ball 2 would be reported twice below.
  table.s->SetListeners(listeners);
  const std::string saved = table.t.saveEngine();
  ASSERT_TRUE(table.t.loadEngine(saved));
  ASSERT_EQ(table.s->GetListeners()->count(), 1);
  EXPECT_EQ((*table.s->GetListeners())[0], table.i);
  table.setInside({2});
  EXPECT_EQ(table.run(), (Strings{"s.entered", "s.enteredList(2)", "i.entered", "i.enteredList(2)"}));
}
