// Ball tracking over the camera table double: the attachments the host is
// given for each slot sequence, saved games, the table's reset, and the
// ball-tracking cameras.
#include "Camera/BallTracking.h"
#include "Camera/CameraManager.h"

#include "support/CameraDoubles.h"
#include "support/LogCapture.h"
#include "support/SignalRecorder.h"

#include "rv/Matrix.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
// A ball property holds this value when no attach has ever been recorded. It differs from -1,
// which a detach leaves behind, so the expectations below can tell "never attached" from "attached
// once and let go".
constexpr s64 kNever = std::numeric_limits<s64>::min();

// The position in this list is the class number that obj() writes, and the same list goes to
// build(), so the two stay in step whatever the order.
const Strings kClasses = {"BallTracking", "BallTrackingCamera", "CameraManagerNG", "Ball"};

// Makes one skeleton line: obj("Ball", "b0") finds "Ball" at index 3 and gives b0 = obj(3, "b0").
// For a class missing from kClasses the loop stops at the list's end and the expectation fails
// with the class name, rather than the search running past the vector.
std::string obj(const std::string& cls, const std::string& id) {
  size_t index = 0;
  while (index < kClasses.size() && kClasses[index] != cls) ++index;
  EXPECT_LT(index, kClasses.size()) << cls;
  return id + " = obj(" + std::to_string(index) + ", \"" + id + "\")\n";
}

Rv::Matrix_float translated(float x, float y, float z) {
  Rv::Matrix_float m;
  m.setTranslation(Rv::Point3_float(x, y, z));
  return m;
}

// The tracking object "bt" on node "arm" (local transform: a translation),
// balls b0 to b2, then the lines.
struct Rig {
  // The extra lines come after the default objects, so they can set fields of "bt" or declare
  // further objects. The node "arm" has to exist before the table is built and initialized,
  // because "bt" binds to it and takes its transform. The host calls logged during set-up are
  // dropped at the end, so a test sees only what its own slot calls cause.
  explicit Rig(const std::string& lines = "") {
    t.addBallModel("steel", {});
    t.nodes["arm"] = translated(1.0f, 2.0f, 3.0f);
    std::string s = obj("BallTracking", "bt") + "bt.dummy = \"arm\"\n";
    for (int b = 0; b < 3; ++b) {
      const std::string n = std::to_string(b);
      s += obj("Ball", "b" + n) + "b" + n + ".index = " + n + "\nb" + n + ".Geometry = \"steel\"\n";
    }
    EXPECT_TRUE(t.build(kClasses, s + lines));
    t.initialize();
    bt = t.object<BallTracking>("bt");
    t.views.clear();
  }
  // (ball, mode) of position and orientation.
  std::vector<s64> props() const {
    return {*bt->GetAttachedBallPosition(), *bt->GetPositionAttachMode(), *bt->GetAttachedBallOrientation(),
            *bt->GetOrientationAttachMode()};
  }
  // Swapping with an empty list also clears the log, so each check covers just the host calls
  // since the previous take().
  Strings take() {
    Strings out;
    out.swap(t.views);
    return out;
  }

  rvtest::CameraTable t;
  BallTracking* bt = nullptr;
};

// A slot call: no value, a ball number or a smoothing.
struct Step {
  const char* slot;
  // An empty {} in a step gives monostate, the first alternative. The values are written as
  // s64(...) or with an f suffix because the alternative held decides which argument type run()
  // passes to the slot.
  std::variant<std::monostate, s64, f32> value;
};

void run(BallTracking* bt, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (const s64* ball = std::get_if<s64>(&s.value)) {
      rvtest::TestTable::call(bt, s.slot, *ball);
    } else if (const f32* v = std::get_if<f32>(&s.value)) {
      rvtest::TestTable::call(bt, s.slot, *v);
    } else {
      rvtest::TestTable::call(bt, s.slot);
    }
  }
}

struct TrackingCase {
  const char* name;
  const char* lines;
  std::vector<Step> steps;
  Strings hostCalls;
  // The mode here is the host's, not the one stored in the object's properties. A position
  // attachment is host mode 0. For orientation, lookAt is stored as 1 and sent as 2,
  // horizontalLookAt is 2 and 3, and velocity is 3 and 1.
  Strings attachments;     // the host's list afterwards: "<ball> <node> <mode>"
  std::vector<s64> props;  // position ball and mode, orientation ball and mode
};

// The host log reads "attach ball node mode smoothing" and "detach ball node". A detach carries no
// mode, so it removes both of a ball's attachments to the node. That is why detaching the position
// of ball 0 empties the host's list while the orientation properties still read 0 and 3, and why a
// new position smoothing, which detaches and attaches again, brings back the position alone.
TEST(BallTracking, SlotSequencesAndTheHostsAttachments) {
  const s64 none = kNever;
  const std::vector<TrackingCase> cases = {
      {"defaults hold nothing; detaches do nothing", "",
       {{"detach_position", {}}, {"detach_orientation", {}}, {"detach_all", {}}}, {}, {}, {none, none, none, none}},
      {"the same ball again is ignored", "",
       {{"attachPositionToBall", s64(1)}, {"attachPositionToBall", s64(1)}}, {"attach 1 arm 0 0"}, {"1 arm 0"},
       {1, 1, none, none}},
      {"without avoid_reattach the same ball attaches anew", "bt.avoid_reattach = false\n",
       {{"attachOrientationToBall_lookAt", s64(1)}, {"attachOrientationToBall_lookAt", s64(1)}},
       {"attach 1 arm 2 0", "detach 1 arm", "attach 1 arm 2 0"}, {"1 arm 2"}, {none, none, 1, 1}},
      {"detaching the position drops both of the ball's attachments", "",
       {{"attachPositionToBall", s64(0)}, {"attachOrientationToBall_velocity", s64(0)}, {"detach_position", {}}},
       {"attach 0 arm 0 0", "attach 0 arm 1 0", "detach 0 arm"}, {}, {-1, -1, 0, 3}},
      {"a new position smoothing adds back the position only", "",
       {{"attachPositionToBall", s64(0)}, {"attachOrientationToBall_velocity", s64(0)},
        {"setSmoothPosition", 0.5f}},
       {"attach 0 arm 0 0", "attach 0 arm 1 0", "detach 0 arm", "attach 0 arm 0 0.5"}, {"0 arm 0"}, {0, 1, 0, 3}},
      {"another ball detaches the old one first", "",
       {{"attachPositionToBall", s64(0)}, {"attachPositionToBall", s64(2)}},
       {"attach 0 arm 0 0", "detach 0 arm", "attach 2 arm 0 0"}, {"2 arm 0"}, {2, 1, none, none}},
      {"a smoothing while detached is only stored", "", {{"setSmoothPosition", 0.25f}}, {}, {},
       {none, none, none, none}},
      {"a new orientation smoothing re-attaches by its mode", "",
       {{"attachOrientationToBall_horizontalLookAt", s64(1)}, {"setSmoothOrientation", 0.5f}},
       {"attach 1 arm 3 0", "detach 1 arm", "attach 1 arm 3 0.5"}, {"1 arm 3"}, {none, none, 1, 2}},
      {"detach_all: position, then orientation", "",
       {{"attachPositionToBall", s64(0)}, {"attachOrientationToBall_lookAt", s64(1)}, {"detach_all", {}}},
       {"attach 0 arm 0 0", "attach 1 arm 2 0", "detach 0 arm", "detach 1 arm"}, {}, {-1, -1, -1, -1}},
      // The low 32 bits of the value are the ball number.
      {"a ball number is taken as 32 bits", "", {{"attachPositionToBall", s64(0x100000002ll)}},
       {"attach 2 arm 0 0"}, {"2 arm 0"}, {2, 1, none, none}},
  };
  for (const TrackingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh table for each case, so no attachment or smoothing carries over from the one before.
    Rig r(c.lines);
    run(r.bt, c.steps);
    EXPECT_EQ(r.take(), c.hostCalls);
    EXPECT_EQ(r.t.attachmentList(), c.attachments);
    EXPECT_EQ(r.props(), c.props);
  }
  // The slot has to replace a smoothing set by the table's own lines, here 0.5 by 0.25, even with
  // no ball attached.
  Rig r("bt.smooth_position = 0.5\n");
  rvtest::TestTable::call(r.bt, "setSmoothPosition", 0.25f);
  EXPECT_EQ(*r.bt->Getsmooth_position(), 0.25f);
}

TEST(BallTracking, BallsAndNodesTheTableDoesNotHaveAreKeptFromTheHost) {
  {
    // The capture has to exist before the Rig, so that messages logged while the table is set up
    // are counted too.
    rvtest::LogCapture log(log_cameras);
    Rig r;
    // Recorded, never handed to the host (which would index its ball list
    // with them); a later detach finds nothing there to remove.
    rvtest::TestTable::call(r.bt, "attachPositionToBall", s64(7));
    rvtest::TestTable::call(r.bt, "attachOrientationToBall_lookAt", s64(-3));
    EXPECT_EQ(r.props(), (std::vector<s64>{7, 1, -3, 1}));
    EXPECT_TRUE(r.t.attachments.empty());
    // Two attaches named a ball the table lacks, 7 and -3, yet the log holds one message in all.
    EXPECT_EQ(log.messages.size(), 1u);
    rvtest::TestTable::call(r.bt, "detach_all");
    EXPECT_EQ(r.take(), Strings{"detach 7 arm"});
    // A negative ball number counts as nothing attached, so detach_all passes over the
    // orientation: no host call is made for -3, and its number and mode stay instead of turning to
    // -1.
    EXPECT_EQ(r.props(), (std::vector<s64>{-1, -1, -3, 1}));
  }
  rvtest::LogCapture log(log_cameras);
  Rig r(obj("BallTracking", "lost") + "lost.dummy = \"nowhere\"\n");
  // The one message comes from set-up, when the node "nowhere" is not found. The same count at the
  // end of the test shows that the later slot calls, save, reset and load add none.
  EXPECT_EQ(log.messages.size(), 1u);
  BallTracking* lost = r.t.object<BallTracking>("lost");
  EXPECT_FALSE(lost->IsBound());
  rvtest::TestTable::call(lost, "attachPositionToBall", s64(0));
  rvtest::TestTable::call(lost, "setSmoothOrientation", 0.5f);
  const std::string saved = r.t.saveEngine();
  r.t.Reset();
  EXPECT_TRUE(r.t.loadEngine(saved));
  // The other object's reset and load are all the host saw.
  EXPECT_EQ(r.take(), (Strings{"matrix arm", "detachAll arm"}));
  // An object without its node does not even record the ball, unlike a bound one given an unknown
  // ball, which keeps the number.
  EXPECT_EQ(*lost->GetAttachedBallPosition(), kNever);
  EXPECT_EQ(log.messages.size(), 1u);
}

TEST(BallTracking, SavedGamesRestoreTheAttachments) {
  Rig r;
  rvtest::TestTable::call(r.bt, "attachPositionToBall", s64(2));
  rvtest::TestTable::call(r.bt, "attachOrientationToBall_lookAt", s64(0));
  const std::string following = r.t.saveEngine();
  rvtest::TestTable::call(r.bt, "detach_all");
  rvtest::TestTable::call(r.bt, "attachPositionToBall", s64(1));
  // Saved after a detach, so the properties hold -1 at this point and not the never-attached
  // value.
  const std::string detached = [&] {
    rvtest::TestTable::call(r.bt, "detach_all");
    return r.t.saveEngine();
  }();
  // This attachment is left standing on purpose: the load has to clear it from the host before it
  // puts back the saved ones.
  rvtest::TestTable::call(r.bt, "attachOrientationToBall_velocity", s64(1));
  r.take();

  ASSERT_TRUE(r.t.loadEngine(following));
  // Loading first drops everything on the node, then attaches the position and then the
  // orientation. The orientation goes out as host mode 2, worked out from the stored mode 1.
  EXPECT_EQ(r.take(), (Strings{"detachAll arm", "attach 2 arm 0 0", "attach 0 arm 2 0"}));
  EXPECT_EQ(r.t.attachmentList(), (Strings{"2 arm 0", "0 arm 2"}));
  EXPECT_EQ(r.props(), (std::vector<s64>{2, 1, 0, 1}));

  // The balls read back as never attached, so that nothing blocks or is
  // detached by a later attach.
  ASSERT_TRUE(r.t.loadEngine(detached));
  EXPECT_EQ(r.take(), Strings{"detachAll arm"});
  EXPECT_TRUE(r.t.attachments.empty());
  // The modes keep the -1 of the detach; only the ball numbers go back to the never-attached
  // value.
  EXPECT_EQ(r.props(), (std::vector<s64>{kNever, -1, kNever, -1}));
}

TEST(BallTracking, TheNodesTransformTravelsFromSaveVersionFour) {
  Rig r;
  EXPECT_EQ(*r.bt->GetMatrix(), translated(1.0f, 2.0f, 3.0f));
  // The save version decides the layout for writing and reading alike, so it must be set to the
  // version of the data before each save and each load.
  r.t.SetSaveVersion(3);
  const std::string before = r.t.saveEngine();
  r.t.SetSaveVersion(4);
  const std::string from = r.t.saveEngine();
  // Sixteen floats of four bytes (the mask keeps its size).
  EXPECT_EQ(from.size(), before.size() + 64);
  // Overwriting the matrix first means that the translation found after the load can only have
  // come from the saved bytes.
  r.bt->SetMatrix(Rv::Matrix_float());
  ASSERT_TRUE(r.t.loadEngine(from));
  EXPECT_EQ(*r.bt->GetMatrix(), translated(1.0f, 2.0f, 3.0f));
  r.bt->SetMatrix(Rv::Matrix_float());
  r.t.SetSaveVersion(3);
  ASSERT_TRUE(r.t.loadEngine(before));
  // Version 3 data carries no transform, so the load leaves the matrix as it was set just before.
  EXPECT_EQ(*r.bt->GetMatrix(), Rv::Matrix_float());
}

TEST(BallTracking, ResetRestoresTheNodeAndTheSmoothing) {
  Rig r("bt.smooth_position = 0.3\nbt.smooth_orientation = 0.6\n");
  EXPECT_EQ(*r.bt->Getoriginal_smooth_position(), 0.3f);
  EXPECT_EQ(*r.bt->Getoriginal_smooth_orientation(), 0.6f);
  rvtest::TestTable::call(r.bt, "attachPositionToBall", s64(0));
  rvtest::TestTable::call(r.bt, "attachOrientationToBall_velocity", s64(1));
  rvtest::TestTable::call(r.bt, "setSmoothPosition", 0.9f);
  rvtest::TestTable::call(r.bt, "setSmoothOrientation", 0.1f);
  // Changes the host's node only, not the object's stored matrix, which is what the reset writes
  // back.
  r.t.nodes["arm"] = translated(5.0f, 0.0f, 0.0f);  // where the host moved it
  r.take();
  r.t.Reset();
  // The attachments are removed before the transform is written, position first (ball 0), then
  // orientation (ball 1).
  EXPECT_EQ(r.take(), (Strings{"detach 0 arm", "detach 1 arm", "matrix arm"}));
  EXPECT_TRUE(r.t.attachments.empty());
  EXPECT_EQ(r.t.nodes["arm"], translated(1.0f, 2.0f, 3.0f));
  // The slots had changed the smoothings to 0.9 and 0.1; the reset copies back the values the
  // table declared, kept in the original_ fields.
  EXPECT_EQ(*r.bt->Getsmooth_position(), 0.3f);
  EXPECT_EQ(*r.bt->Getsmooth_orientation(), 0.6f);
  EXPECT_EQ(r.props(), (std::vector<s64>{-1, -1, -1, -1}));
}

// --- Ball-tracking cameras under the NG manager.
TEST(BallTrackingCamera, ActivateSelectsAndTheAskedCamerasAreTheMarkedOnes) {
  rvtest::CameraTable t;
  // Starting at camera 0 makes the later switch to 2 visible.
  std::string s = obj("CameraManagerNG", "cm") + "cm.Actual = 0\n";
  for (int i = 0; i < 3; ++i) {
    const std::string id = "c" + std::to_string(i);
    s += obj("BallTrackingCamera", id) + id + ".index = " + std::to_string(i) + "\n" + id + ".centerDummy = \"" +
         id + "\"\n";
  }
  s += "c2.MultiballCamera = true\n";
  ASSERT_TRUE(t.build(kClasses, s));
  rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(t);
  t.initialize();
  CameraManager* cm = t.manager();
  auto* c0 = t.object<BallTrackingCamera>("c0");
  auto* c1 = t.object<BallTrackingCamera>("c1");
  auto* c2 = t.object<BallTrackingCamera>("c2");
  recorder->Watch(c0);
  recorder->Watch(c2);

  rvtest::TestTable::call(c2, "activate");
  EXPECT_EQ(*cm->GetActual(), 2);

  EXPECT_FALSE(c0->IsMultiBallAsked());
  rvtest::TestTable::call(c0, "getMultiballCamera");
  rvtest::TestTable::call(c2, "getMultiballCamera");
  EXPECT_EQ(recorder->Take(), (Strings{"c0.singleBallCamera", "c2.multiBallCamera"}));
  // Being asked is what sets the flag, whichever signal was the answer: c0 replied as a
  // single-ball camera and is still marked.
  EXPECT_TRUE(c0->IsMultiBallAsked());
  EXPECT_FALSE(c1->IsMultiBallAsked());

  rvtest::TestTable::call(cm, "reInitializeCameras");
  // After the rebuild the manager holds the cameras that were asked, each at its own index. c1 was
  // not asked, so its place is null and c2 stays at 2 instead of moving up.
  EXPECT_EQ(cm->CameraAt(0), c0);
  EXPECT_EQ(cm->CameraAt(1), nullptr);
  EXPECT_EQ(cm->CameraAt(2), c2);
}

TEST(BallTrackingCamera, WithoutAManagerActivateDoesNothing) {
  rvtest::CameraTable t;
  ASSERT_TRUE(t.build(kClasses, obj("BallTrackingCamera", "c0") + "c0.index = 1\n"));
  t.initialize();
  auto* c0 = t.object<BallTrackingCamera>("c0");
  EXPECT_EQ(c0->GetManager(), nullptr);
  rvtest::TestTable::call(c0, "activate");
  // The log was not cleared after set-up here, so this covers build and initialization as well as
  // the activate call.
  EXPECT_TRUE(t.views.empty());
}

}  // namespace
