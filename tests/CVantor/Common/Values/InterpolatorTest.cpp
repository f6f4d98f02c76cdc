// The sine box and the two interpolators. Trajectories are checked frame by
// frame against a float32 reference of the steps (interpolator_reference.py,
// run with the system's numpy); the rest are the slots, the checks after a
// load, the hot-seat rule, saving mid-move and the metric instance's life.
#include "Values/Interpolator.h"
#include "Values/MetricList.h"
#include "Values/SinusBox.h"

#include "support/AllocationCounter.h"
#include "support/Command.h"
#include "support/LifetimeCounter.h"
#include "support/LogicFixture.h"

#include "Engine/VTProcessable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include "support/TestPaths.h"

namespace {

using Log = std::vector<std::string>;

// Reads a decimal word as a double and rounds it to the 32-bit type the interpolators use. A word
// that is no number reads as 0 instead of failing.
f32 number(const std::string& word) { return static_cast<f32>(std::strtod(word.c_str(), nullptr)); }

constexpr f32 kFrame = 1.0f / 60.0f;

// Runs the interpolators' queue once with the given time step. Objects whose processing is
// disabled do not move, so tests check IsEnabled as well as the position.
void frame(rvtest::LogicFixture& t, f32 dt = kFrame) { t.engine().ProcessQueue(kVTProcessInterpolators, dt); }

// The recorded signals as letters: p position, g goalReached, a
// goalAlreadySetted ("-" for none).
std::string letters(const Log& log) {
  // One letter per signal in order of emission, so "pg" is a position followed by the arrival. An
  // unexpected signal becomes "?" and fails the comparison.
  std::string out;
  for (const std::string& entry : log) {
    if (entry.find(".position") != std::string::npos) {
      out += 'p';
    } else if (entry.find(".goalReached") != std::string::npos) {
      out += 'g';
    } else if (entry.find(".goalAlreadySetted") != std::string::npos) {
      out += 'a';
    } else {
      out += '?';
    }
  }
  // The reference output is split at blanks, where an empty field would vanish, so the absence of
  // signals needs a visible sign.
  return out.empty() ? "-" : out;
}

// --- The sine box.

TEST(SinusBox, MapsThroughScaledSineAndCosine) {
  struct Case {
    const char* what;
    std::vector<std::string> props;
    const char* slot;
    f32 x;
    f32 expected;
  };
  const f32 pi = 3.14159265358979f;
  // The output is the scaled and shifted function of the scaled and shifted input: sin(pi/4 * 2) *
  // 3 = 3, and cos(0 + 1.5) * 1 - 1. With an output scale of 0 the input has no influence and the
  // output offset of 5 remains.
  const Case cases[] = {
      {"sin 0", {}, "sin", 0.0f, 0.0f},
      {"cos 0", {}, "cos", 0.0f, 1.0f},
      {"sin of pi/4 scaled", {"s.input_scale = 2", "s.output_scale = 3"}, "sin", pi / 4.0f, 3.0f},
      {"cos with offsets", {"s.input_offset = 1.5", "s.output_offset = -1"}, "cos", 0.0f, std::cos(1.5f) - 1.0f},
      {"output scale 0", {"s.output_scale = 0", "s.output_offset = 5"}, "sin", 1.234f, 5.0f},
      {"output scale 0, cos", {"s.output_scale = 0", "s.output_offset = 5"}, "cos", -7.0f, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The output goes into an interpolator because recorded signals show three decimals, too few
    // for the tolerance used here. Reading the stored position gives the full float.
    std::vector<std::string> lines = {"s = obj(0, \"S\")", "r = obj(1, \"R\")",
                                      "s.connect(\"output\", r, \"setPosition\")"};
    lines.insert(lines.end(), c.props.begin(), c.props.end());
    // An interpolator's setPosition stores what arrives exactly.
    rvtest::LogicFixture t({"SinusBox", "Interpolator"}, lines);
    ASSERT_TRUE(t.ok());
    // Moves the receiver away from the expected values first. Otherwise the case that expects 0
    // could pass without a signal having arrived.
    t.as<Interpolator>("r")->SetPosition(-100.0f);
    t.call<f32>("s", c.slot, c.x);
    EXPECT_NEAR((*t.as<Interpolator>("r")->GetPosition()), c.expected, 1e-6f);
  }
}

TEST(SinusBox, ResetKeepsTheProperties) {
  rvtest::LogicFixture t({"SinusBox"}, {"s = obj(0, \"S\")", "s.input_scale = 2"});
  ASSERT_TRUE(t.ok());
  t.as<SinusBox>("s")->Setoutput_offset(4.0f);
  // Reset must keep both kinds of property: the scale set by the skeleton and the offset set at
  // run time.
  t.engine().Reset();
  EXPECT_EQ((*t.as<SinusBox>("s")->Getinput_scale()), 2.0f);
  EXPECT_EQ((*t.as<SinusBox>("s")->Getoutput_offset()), 4.0f);
}

// --- Trajectories.

TEST(Interpolators, TrajectoriesMatchTheFloat32Reference) {
  const std::string script =
      rvtest::readFile(std::string(RV_SOURCE_DIR) + "/tests/CVantor/Common/Values/interpolator_reference.py");
  // Without its text the script would print nothing and the loop below would have no cases to
  // compare.
  ASSERT_FALSE(script.empty());
  std::istringstream lines(rvtest::runSystemPython(script));
  std::string line;
  int cases = 0;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name, cls, metric, lo, hi, smooth, delta, start, eps, op, arg, dt, frames, eq, opEvents;
    // Fifteen fields come first, the last being the letters of the signals from the operation
    // itself. One token per frame follows, of the form position:letters, and is read in the frame
    // loop.
    words >> name >> cls >> metric >> lo >> hi >> smooth >> delta >> start >> eps >> op >> arg >> dt >> frames >> eq >>
        opEvents;
    SCOPED_TRACE(name);
    // The equals sign separates inputs from expected results. If a field were missing or contained
    // a blank, the words would shift and this check would stop the test before wrong values are
    // used.
    ASSERT_EQ(eq, "=");
    const bool ng = cls == "InterpolatorNG";
    std::vector<std::string> skeleton = {"i = obj(0, \"I\")"};
    // The metric and the range go into the skeleton because the metric instance is built from them
    // at initialization; setting the Metric property later does not rebuild it.
    if (ng) {
      skeleton.push_back("i.Metric = \"" + metric + "\"");
      skeleton.push_back("i.range_min = " + std::to_string(number(lo)));
      skeleton.push_back("i.range_max = " + std::to_string(number(hi)));
    }
    rvtest::LogicFixture t({cls}, skeleton);
    ASSERT_TRUE(t.ok());
    // The two classes are configured through setters of the same names, so one generic lambda
    // serves both. Setting properties starts nothing, and position and goal are equal, so the
    // object is idle until the operation below.
    auto configure = [&](auto* o) {
      o->SetPosition(number(start));
      o->SetGoal(number(start));
      o->SetDelta(number(delta));
      o->Setepsilon(number(eps));
      o->SetsmoothStop(smooth == "1");
    };
    if (ng) {
      configure(t.as<InterpolatorNG>("i"));
    } else {
      configure(t.as<Interpolator>("i"));
    }
    t.watch("i");
    // countUp takes no argument, while the other operations in the reference take one float; the
    // slot has to be called with a matching signature.
    if (op == "countUp") {
      t.call("i", op);
    } else {
      t.call<f32>("i", op, number(arg));
    }
    EXPECT_EQ(letters(t.take()), opEvents);
    const int count = std::atoi(frames.c_str());
    for (int k = 0; k < count; ++k) {
      std::string token;
      words >> token;
      // Splits a token such as "0.05:p" into the expected position and the expected signals of
      // that frame.
      const std::size_t colon = token.find(':');
      ASSERT_NE(colon, std::string::npos) << token;
      frame(t, number(dt));
      const f32 position = ng ? *t.as<InterpolatorNG>("i")->GetPosition() : *t.as<Interpolator>("i")->GetPosition();
      // Exact equality is intended: the reference computes the steps in float32 too. Reordering
      // the arithmetic in the interpolator can change the last bit and show up here.
      EXPECT_EQ(position, number(token.substr(0, colon))) << "frame " << k + 1;
      EXPECT_EQ(letters(t.take()), token.substr(colon + 1)) << "frame " << k + 1;
    }
    ++cases;
  }
  // Guards against a reference run that prints nothing or stops early, in which case the loop
  // would pass without having compared much.
  EXPECT_GE(cases, 18);
}

// --- Interpolator slots and checks.

struct Single {
  // Builds a fixture with one object "i" and records its signals. The line that creates "i" goes
  // in front of the given properties because they refer to it. The lambda does this inside the
  // initializer, since the fixture needs the complete list when it is constructed.
  explicit Single(const char* cls, std::vector<std::string> props = {})
      : t({cls}, [&] {
          props.insert(props.begin(), "i = obj(0, \"I\")");
          return props;
        }()) {
    t.watch("i");
  }
  rvtest::LogicFixture t;
};

TEST(Interpolator, GoalWithZeroDeltaWhileMovingStopsWithoutArrival) {
  Single s("Interpolator", {"i.startingDeltaPerFrame = 0.1"});
  auto* i = s.t.as<Interpolator>("i");
  // The slot, unlike the Goal property, checks for a move and so enables processing.
  s.t.call<f32>("i", "setGoal", 1.0f);
  EXPECT_TRUE(i->IsEnabled());
  frame(s.t);
  s.t.take();
  s.t.call<f32>("i", "setMaxDeltaPerFrame", 0.0f);
  // With a Delta of 0 the goal cannot be reached, so the check ends the move. No goalReached is
  // emitted, because the position is still short of 1.
  EXPECT_FALSE(i->IsEnabled());
  EXPECT_EQ(s.t.take(), Log{});
  // Idle with Delta 0 and a goal away: it starts, but no frame moves it.
  s.t.call<f32>("i", "setGoal", 2.0f);
  EXPECT_TRUE(i->IsEnabled());
  // The position is compared with itself before the frame, not with a fixed number, as one step of
  // the first move has already been made.
  const f32 at = (*i->GetPosition());
  frame(s.t);
  EXPECT_EQ((*i->GetPosition()), at);
  EXPECT_EQ(s.t.take(), Log{});
}

TEST(Interpolator, PropertiesAndSetPositionStartNothing) {
  Single s("Interpolator", {"i.startingDeltaPerFrame = 0.1"});
  auto* i = s.t.as<Interpolator>("i");
  // The goal is now 5 away from the position, yet neither the property nor setPosition runs the
  // check that would start the move.
  i->SetGoal(5.0f);
  EXPECT_FALSE(i->IsEnabled());
  s.t.call<f32>("i", "setPosition", 3.0f);
  EXPECT_EQ(s.t.take(), Log{"i.position(3.000)"});
  s.t.call<f32>("i", "setPosition", 3.0f);
  // A position equal to the current one emits nothing, so connected objects are not called again
  // for an unchanged value.
  EXPECT_EQ(s.t.take(), Log{});
  EXPECT_FALSE(i->IsEnabled());
  frame(s.t);
  EXPECT_EQ((*i->GetPosition()), 3.0f);
}

TEST(Interpolator, InitializeAndResetStartFromTheStartingValues) {
  Single s("Interpolator", {"i.startingPosition = 2", "i.startingDeltaPerFrame = 0.5"});
  auto* i = s.t.as<Interpolator>("i");
  EXPECT_EQ((*i->GetPosition()), 2.0f);
  EXPECT_EQ((*i->GetGoal()), 2.0f);
  EXPECT_EQ((*i->GetDelta()), 0.5f);
  s.t.call<f32>("i", "setGoal", 4.0f);
  frame(s.t);
  s.t.engine().Reset();
  // Still processing (a reset keeps the processing state), but at the goal.
  EXPECT_TRUE(i->IsEnabled());
  EXPECT_EQ((*i->GetPosition()), 2.0f);
  EXPECT_EQ((*i->GetGoal()), 2.0f);
  EXPECT_EQ((*i->GetLastDelta()), 0.0f);
  s.t.take();
  frame(s.t);
  EXPECT_EQ(s.t.take(), Log{});
}

// PostLoad runs the check: idle and away farther than the tolerance starts;
// within it nothing changes; moving with Delta 0 stops without arrival;
// moving within the tolerance arrives.
TEST(Interpolator, PostLoadMatchesProcessingToTheLoadedState) {
  struct Case {
    const char* what;
    bool moving;
    f32 delta;
    f32 position;
    bool processing;
    Log signals;
  };
  // The goal is 1 in all rows. 0.9995 is 0.0005 away, within the default tolerance, and 0.5 is far
  // outside it. Arriving sets the position to the goal, so the recorded position is 1.000,
  // followed by goalReached.
  const Case cases[] = {
      {"idle, away", false, 0.1f, 0.5f, true, {}},
      {"idle, within the tolerance", false, 0.1f, 0.9995f, false, {}},
      {"moving, Delta 0", true, 0.0f, 0.5f, false, {}},
      {"moving, within the tolerance", true, 0.1f, 0.9995f, false, {"i.position(1.000)", "i.goalReached"}},
      {"moving, away", true, 0.1f, 0.5f, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Single source("Interpolator");
    auto* from = source.t.as<Interpolator>("i");
    // These setters start nothing, so the state to be saved can be put together freely, even one
    // that normal play would have corrected at once. Processing is enabled separately where the
    // case asks for it.
    from->SetGoal(1.0f);
    from->SetPosition(c.position);
    from->SetDelta(c.delta);
    if (c.moving) source.t.call("i", "enableProcess");
    const std::vector<u8> bytes = source.t.save();
    Single target("Interpolator");
    ASSERT_TRUE(target.t.load(bytes));
    auto* to = target.t.as<Interpolator>("i");
    EXPECT_EQ(to->IsEnabled(), c.processing);
    // The target had recorded nothing before the load, so these signals come from the check after
    // it.
    EXPECT_EQ(target.t.take(), c.signals);
  }
}

// --- InterpolatorNG slots.

const std::vector<std::string> kLinear = {"i.Metric = \"Linear\"", "i.startingDeltaPerFrame = 0.1"};

// An InterpolatorNG's load re-initializes its instance for the loaded range
// before the check.
TEST(InterpolatorNG, PostLoadTakesTheLoadedRange) {
  // Source and target use the same skeleton because the metric itself is not part of a save; the
  // target's own skeleton has to supply it.
  Single source("InterpolatorNG", kLinear);
  source.t.call<f32>("i", "setMax", 0.5f);
  source.t.as<InterpolatorNG>("i")->SetGoal(0.4f);
  const std::vector<u8> bytes = source.t.save();
  Single target("InterpolatorNG", kLinear);
  ASSERT_TRUE(target.t.load(bytes));
  auto* i = target.t.as<InterpolatorNG>("i");
  // The target's instance was built for the default range ending at 1. A maximum of 0.5 here shows
  // that it was adjusted to the loaded range and not just the property.
  EXPECT_EQ(i->GetInstance()->GetMax(), 0.5f);
  EXPECT_TRUE(i->IsEnabled());  // idle, 0.4 away from the goal
  target.t.call<f32>("i", "setPosition", 0.8f);
  // 0.8 is cut to 0.5, so the slots work with the updated instance as well.
  EXPECT_EQ((*i->GetPosition()), 0.5f);
}

TEST(InterpolatorNG, SlotsNormalizeIntoTheRange) {
  Single s("InterpolatorNG", kLinear);
  auto* i = s.t.as<InterpolatorNG>("i");
  s.t.call<f32>("i", "setGoal", 2.0f);
  // The default range is 0 to 1, so a goal of 2 becomes 1 on a linear metric. The stored goal is
  // the normalized value, not the one passed in.
  EXPECT_EQ((*i->GetGoal()), 1.0f);
  EXPECT_EQ((*i->GetMode()), 0);
  s.t.take();
  s.t.call<f32>("i", "setPosition", -3.0f);
  // -3 becomes 0, which is already the position. The comparison for a change is made after
  // normalizing, hence no signal.
  EXPECT_EQ((*i->GetPosition()), 0.0f);
  EXPECT_EQ(s.t.take(), Log{});  // 0 already
  s.t.call<f32>("i", "setPosition", 0.8f);
  EXPECT_EQ(s.t.take(), Log{"i.position(0.800)"});
  // setMax below the position: the position and the goal fold in.
  // (The goal was reached with it: the check stops the move.)
  s.t.call<f32>("i", "setMax", 0.5f);
  // The position 0.8 and the goal 1 both become 0.5. The move that setGoal had started is
  // therefore at its end, which gives the position first and then the arrival.
  EXPECT_EQ(s.t.take(), (Log{"i.position(0.500)", "i.goalReached"}));
  EXPECT_FALSE(i->IsEnabled());
  EXPECT_EQ((*i->GetPosition()), 0.5f);
  EXPECT_EQ((*i->GetGoal()), 0.5f);
  EXPECT_EQ((*i->Getrange_max()), 0.5f);
  // setPosition_and_check with the position itself does nothing at all.
  s.t.call<f32>("i", "setPosition_and_check", 0.5f);
  EXPECT_EQ(s.t.take(), Log{});
  s.t.call<f32>("i", "setPosition_and_check", 0.2f);
  EXPECT_EQ(s.t.take(), Log{"i.position(0.200)"});
  // Unlike setPosition, this slot runs the check: 0.2 is away from the goal 0.5, so the move
  // starts.
  EXPECT_TRUE(i->IsEnabled());
}

TEST(InterpolatorNG, ModeSlotsChangeProcessingThenMode) {
  Single s("InterpolatorNG", kLinear);
  auto* i = s.t.as<InterpolatorNG>("i");
  s.t.call("i", "countDown");
  EXPECT_TRUE(i->IsEnabled());
  // The mode tells a frame what to do: -1 counts down, 0 moves to the goal and 1000000 leaves the
  // position to the caller.
  EXPECT_EQ((*i->GetMode()), -1);
  s.t.call("i", "manualControll");
  EXPECT_FALSE(i->IsEnabled());
  EXPECT_EQ((*i->GetMode()), 1000000);
  // A check in manual mode moves nothing; setGoal resumes goal mode.
  s.t.call<f32>("i", "setMaxDeltaPerFrame", 0.25f);
  EXPECT_FALSE(i->IsEnabled());
  s.t.call<f32>("i", "setGoal", 0.5f);
  EXPECT_EQ((*i->GetMode()), 0);
  EXPECT_TRUE(i->IsEnabled());
  // Setting Goal or Metric as a property starts or rebuilds nothing.
  s.t.call("i", "disableProcess");
  // Processing was switched off just before, so a start caused by SetGoal would be visible. The
  // pointer is kept to show that SetMetric leaves the existing instance in place.
  Metric* instance = i->GetInstance();
  i->SetGoal(0.9f);
  i->SetMetric(MetricList::GetValue(2));
  EXPECT_FALSE(i->IsEnabled());
  EXPECT_EQ(i->GetInstance(), instance);
}

TEST(InterpolatorNG, CountingStopsAtTheEndOfALinearRange) {
  Single s("InterpolatorNG", {"i.Metric = \"Linear\"", "i.startingDeltaPerFrame = 0.5"});
  auto* i = s.t.as<InterpolatorNG>("i");
  s.t.call("i", "countUp");
  // Two steps of 0.5 reach the end of the range at 1. The other two frames change nothing and emit
  // nothing, and counting has no goal, so there is no goalReached either.
  for (int k = 0; k < 4; ++k) frame(s.t);
  EXPECT_EQ(s.t.take(), (Log{"i.position(0.500)", "i.position(1.000)"}));
  // Processing stays on at the end of the range, so a later countDown moves with the next frame.
  EXPECT_TRUE(i->IsEnabled());
  s.t.call("i", "countDown");
  frame(s.t);
  EXPECT_EQ(s.t.take(), Log{"i.position(0.500)"});
}

TEST(InterpolatorNG, AfterResetNothingMovesUntilCountOrGoal) {
  Single s("InterpolatorNG", {"i.Metric = \"Linear\"", "i.startingDeltaPerFrame = 0.25", "i.range_max = 2"});
  auto* i = s.t.as<InterpolatorNG>("i");
  // The range from the skeleton is copied at initialization; reset takes the range back from this
  // copy after setMax has changed it.
  EXPECT_EQ((*i->Getorig_range_max()), 2.0f);
  s.t.call<f32>("i", "setMax", 1.0f);
  s.t.call("i", "countUp");
  frame(s.t);
  s.t.engine().Reset();
  // Processing remains enabled after the reset, so it is the mode that keeps the frames below from
  // moving the object.
  EXPECT_EQ((*i->GetMode()), InterpolatorNG::kModeNone);
  EXPECT_EQ((*i->Getrange_max()), 2.0f);
  // Property and instance have to be restored together, since the instance is what limits the
  // positions.
  EXPECT_EQ(i->GetInstance()->GetMax(), 2.0f);
  EXPECT_TRUE(i->IsEnabled());
  s.t.take();
  for (int k = 0; k < 3; ++k) frame(s.t);
  EXPECT_EQ(s.t.take(), Log{});
  s.t.call<f32>("i", "setMaxDeltaPerFrame", 0.5f);  // a check in no mode
  frame(s.t);
  EXPECT_EQ(s.t.take(), Log{});
  s.t.call("i", "countUp");
  frame(s.t);
  // The Delta set while no mode was active is kept: the first step from 0 is 0.5, not the starting
  // value 0.25.
  EXPECT_EQ(s.t.take(), Log{"i.position(0.500)"});
}

TEST(InterpolatorNG, SetLastDeltaTakesTheWayToTheGoal) {
  Single s("InterpolatorNG", kLinear);
  auto* i = s.t.as<InterpolatorNG>("i");
  i->SetGoal(0.8f);
  s.t.call<f32>("i", "setLastDelta", 0.3f);
  // The argument gives the size of the last step and the way to the goal gives its sign: from 0 to
  // 0.8 it is positive, from 0.9 back to 0.8 it is negative.
  EXPECT_EQ((*i->GetLastDelta()), 0.3f);
  i->SetPosition(0.9f);
  s.t.call<f32>("i", "setLastDelta", 0.3f);
  EXPECT_EQ((*i->GetLastDelta()), -0.3f);
}

// A reversed or empty range set by the slots must not hang the folding.
TEST(InterpolatorNG, ReversedOrEmptyRangesTerminate) {
  for (const char* metric : {"LinearElastic", "Circular", "CircularCW", "CircularCCW", "Linear"}) {
    SCOPED_TRACE(metric);
    Single s("InterpolatorNG", {std::string("i.Metric = \"") + metric + "\"", "i.startingDeltaPerFrame = 0.1"});
    auto* i = s.t.as<InterpolatorNG>("i");
    s.t.call<f32>("i", "setPosition", 0.7f);
    // The minimum is now 2 while the maximum is still 1, so the range has a negative length.
    // Setting the maximum to 2 below makes the length 0. Folding by repeatedly adding or
    // subtracting the length would never get inside such a range.
    s.t.call<f32>("i", "setMin", 2.0f);
    s.t.call<f32>("i", "setGoal", 5.0f);
    for (int k = 0; k < 5; ++k) frame(s.t);
    s.t.call<f32>("i", "setMax", 2.0f);
    s.t.call("i", "countUp");
    for (int k = 0; k < 5; ++k) frame(s.t);
    // Reaching this line shows that the calls returned. The check itself catches a NaN or
    // infinity, which a division by the empty range's length would leave behind.
    EXPECT_TRUE(std::isfinite((*i->GetPosition())));
  }
}

// --- Hot-seat saves.

std::vector<std::string> savedNames(VTTarget* object) {
  std::vector<std::string> names;
  // Walks the properties in the order of the type's description, so the expected lists have to
  // name them in that order. The object decides for each property, and its answer depends on the
  // engine's hot-seat flag at the time of the call.
  const VTTargetDesc* desc = object->GetDesc();
  for (s32 p = 0; p < desc->properties.count(); ++p) {
    const VTPropertyDesc& property = desc->properties[p];
    if (object->IsPropertySerializable(property)) {
      names.emplace_back(property.name.data(), static_cast<std::size_t>(property.name.length()));
    }
  }
  return names;
}

TEST(Interpolators, HotseatSavesFollowTheWorkaroundAndSkip) {
  struct Case {
    const char* cls;
    std::vector<std::string> props;
    bool hotseat;
    std::vector<std::string> saved;
  };
  const std::vector<std::string> plainAll = {"originalProcessEnabled", "processEnabled", "Position", "Goal",
                                             "LastDelta", "Delta", "skipHotSeat", "PositionVsHotseat_SmartWorkaround",
                                             "startingPosition", "epsilon", "startingDeltaPerFrame", "smoothStop"};
  // In a hot-seat save skipHotSeat leaves nothing; otherwise the workaround, on by default,
  // reduces the save to the goal, plus the mode for InterpolatorNG. With the workaround off the
  // full list is saved. In an ordinary save skipHotSeat has no effect.
  const Case cases[] = {
      {"Interpolator", {}, true, {"Goal"}},
      {"Interpolator", {"i.skipHotSeat = True"}, true, {}},
      {"Interpolator", {"i.PositionVsHotseat_SmartWorkaround = False"}, true, plainAll},
      {"Interpolator", {"i.skipHotSeat = True"}, false, plainAll},
      {"InterpolatorNG", {}, true, {"Goal", "Mode"}},
      {"InterpolatorNG", {"i.skipHotSeat = True"}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + (c.hotseat ? " hot-seat" : " whole"));
    Single s(c.cls, c.props);
    // The flag can be set after the object is built because it is consulted when saving.
    s.t.engine().hotseat = c.hotseat;
    EXPECT_EQ(savedNames(s.t.obj("i")), c.saved);
  }
  Single ng("InterpolatorNG");
  const std::vector<std::string> all = savedNames(ng.t.obj("i"));
  // The metric comes from the skeleton and is not written, which is why a loading object must be
  // created with the same one.
  EXPECT_EQ(all.size(), 17u);  // every property but "Metric"
  for (const std::string& name : all) EXPECT_NE(name, "Metric");
}

TEST(Interpolators, HotseatRestoreMovesOnFromTheCurrentPosition) {
  Single player("InterpolatorNG", kLinear);
  auto* i = player.t.as<InterpolatorNG>("i");
  player.t.call<f32>("i", "setGoal", 0.2f);
  for (int k = 0; k < 10; ++k) frame(player.t);
  player.t.engine().hotseat = true;
  // This save holds the goal 0.2 and the mode, but no position. The flag is raised just around
  // saving and loading, so the frames in between run as in ordinary play.
  const std::vector<u8> saved = player.t.save();
  player.t.engine().hotseat = false;
  player.t.call<f32>("i", "setGoal", 1.0f);
  for (int k = 0; k < 5; ++k) frame(player.t);
  // The position after the second move, which the load must leave alone. It is read here because
  // it is not in the saved bytes.
  const f32 at = (*i->GetPosition());
  player.t.engine().hotseat = true;
  ASSERT_TRUE(player.t.load(saved));
  player.t.engine().hotseat = false;
  EXPECT_EQ((*i->GetPosition()), at);
  EXPECT_EQ((*i->GetGoal()), 0.2f);
  // The goal is 0.2 again while the position is beyond it, so the check after the load starts the
  // move back. At 0.1 a frame, 20 frames are more than enough to arrive.
  EXPECT_TRUE(i->IsEnabled());
  for (int k = 0; k < 20; ++k) frame(player.t);
  EXPECT_EQ((*i->GetPosition()), 0.2f);
}

// Saved mid-move and loaded into a fresh engine from the same skeleton, both
// run on identically and save the same bytes.
TEST(Interpolators, ContinueIdenticallyAfterALoad) {
  // Three different kinds of motion in one save: a plain interpolator with a smooth stop, a
  // circular one moving to a goal, and an elastic one that keeps counting and has no end.
  const std::vector<std::string> lines = {"a = obj(0, \"A\")",
                                          "b = obj(1, \"B\")",
                                          "c = obj(2, \"C\")",
                                          "a.smoothStop = True",
                                          "a.startingDeltaPerFrame = 0.05",
                                          "b.Metric = \"Circular\"",
                                          "b.startingDeltaPerFrame = 0.01",
                                          "b.smoothStop = True",
                                          "c.Metric = \"LinearElastic\"",
                                          "c.startingDeltaPerFrame = 0.013",
                                          "c.range_max = 2"};
  const std::vector<std::string> types = {"Interpolator", "InterpolatorNG", "InterpolatorNG"};
  rvtest::LogicFixture first(types, lines);
  ASSERT_TRUE(first.ok());
  first.call<f32>("a", "setGoal", 3.0f);
  first.call<f32>("b", "setGoal", 0.6f);
  first.call("c", "countUp");
  // "a" covers at most 0.05 a frame on its way to 3, so after 7 frames it is still moving and its
  // last step is part of the state to be saved.
  for (int k = 0; k < 7; ++k) frame(first);
  rvtest::LogicFixture second(types, lines);
  ASSERT_TRUE(second.load(first.save()));
  for (int k = 0; k < 120; ++k) {
    frame(first);
    frame(second);
    for (const char* id : {"a", "b", "c"}) {
      const f32 p1 = id[0] == 'a' ? (*first.as<Interpolator>(id)->GetPosition()) : (*first.as<InterpolatorNG>(id)->GetPosition());
      const f32 p2 =
          id[0] == 'a' ? (*second.as<Interpolator>(id)->GetPosition()) : (*second.as<InterpolatorNG>(id)->GetPosition());
      // Exact comparison, since a value rounded or left out by the save would first show as a
      // small drift. It stops at the first difference, because later frames would merely repeat
      // it.
      ASSERT_EQ(p1, p2) << id << " frame " << k;
    }
  }
  // Covers the saved state that the positions do not show, such as the last step and the
  // processing flags.
  EXPECT_EQ(first.save(), second.save());
}

TEST(Interpolators, FramesAllocateNothing) {
  // The steps of 0.001 are small enough that neither object arrives during the test: "a" has 5 to
  // go and "b" 0.5, against about 50 frames. The counted frames therefore all do the work of
  // moving and signalling.
  const std::vector<std::string> lines = {"a = obj(0, \"A\")", "b = obj(1, \"B\")", "a.startingDeltaPerFrame = 0.001",
                                          "b.Metric = \"CircularCW\"", "b.startingDeltaPerFrame = 0.001",
                                          "a.connect(\"position\", b, \"setLastDelta\")"};
  // "a" feeds "b": a connected sink, without the recorder's strings.
  rvtest::LogicFixture t({"Interpolator", "InterpolatorNG"}, lines);
  t.call<f32>("a", "setGoal", 5.0f);
  t.call<f32>("b", "setGoal", 0.5f);
  // One frame runs before counting starts, so that storage set up on first use is not counted.
  frame(t);
  rvtest::AllocationCounter counter;
  for (int k = 0; k < 50; ++k) frame(t);
  EXPECT_EQ(counter.stop(), 0);
}

// --- The metric instance's life.

// A metric whose instances the lifetime counter sees.
class CountingMetric : public LinearMetric {
 public:
  // Overridden so that the instance an interpolator creates from this prototype is counted too;
  // the inherited version would not create a CountingMetric. The range passed in is ignored, as
  // this test looks at lifetimes alone.
  Metric* Create(f32, f32) override { return new CountingMetric(); }

 private:
  // Lives exactly as long as the metric around it, so the number of counted objects alive equals
  // the number of these metrics.
  rvtest::Counted m_counted;
};

TEST(InterpolatorNG, ReleasesItsInstanceOnce) {
  rvtest::CountedScope scope;
  // The prototype is on the stack, so it must never be deleted through its reference count. The
  // extra reference keeps the count above zero when a holder lets go.
  CountingMetric kind;
  kind.AddRef();  // the prototype is never released through a holder
  {
    rvtest::LogicEngine engine;
    // Created without being initialized, so it has no instance. Destroying it with the engine
    // checks that a null instance is released without trouble.
    auto* idle = static_cast<InterpolatorNG*>(engine.AddObject("InterpolatorNG", VTStr::Ref("n"), VTStr::Ref("n"), false));
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->GetInstance(), nullptr);
    auto* used = static_cast<InterpolatorNG*>(engine.AddObject("InterpolatorNG", VTStr::Ref("u"), VTStr::Ref("u"), false));
    ASSERT_NE(used, nullptr);
    used->SetMetric(&kind);
    // Called by hand, after the metric is set, because the instance is made from the metric during
    // initialization.
    used->Initialize();
    // The prototype and the one instance made from it.
    EXPECT_EQ(rvtest::Counted::alive(), 2);
    used->Reset();
    used->Reset();
    // A reset may keep the instance or replace it, but the number alive must not grow: a replaced
    // instance has to be released.
    EXPECT_EQ(rvtest::Counted::alive(), 2);
    // The interpolator is the one owner. A higher count would keep the instance alive after its
    // object is gone.
    EXPECT_EQ(used->GetInstance()->GetReferenceCount(), 1);
  }
  // The engine and both objects ended with the block above. A count of 2 would mean that the
  // instance leaked.
  EXPECT_EQ(rvtest::Counted::alive(), 1);  // the kind itself
}

}  // namespace
