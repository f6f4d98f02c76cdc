// The demo table's camera through its scripted 3-ball game
// (tests/fixtures/demo/game_input.txt), frame by frame: which camera the
// camera manager shows, by its own state, and where the table camera is
// and where it looks. The run is compared with a golden run
// (tests/golden/demo_camera_run.txt, one line a frame), and the rule the
// skeleton sets up is checked on its own: from each launch to that ball's
// drain the ball-tracking camera shows and the view follows the ball; from
// the game's start and each ball's end to the next launch the fixed camera
// Camera_01 shows.
//
// The golden is written again, deliberately, with
//   cd build/test && RV_UPDATE_GOLDEN=1 ctest -R DemoCameraRun
#include "DemoFixture.h"

#include "support/Command.h"

#include "Camera/BallTracking.h"
#include "Camera/CameraManager.h"
#include "Camera/SpecialCameras.h"
#include "Table/PlayTable.h"
#include "Table/TableCamera.h"

#include "rv/graphics/Frustum.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>
#include "support/TestPaths.h"

namespace flowtest {
namespace {

using ::Game::Control;

// What the camera manager shows, by its own state: a fixed camera (a
// camera request's node, or the multiball camera), its ball-tracking
// camera on the tracked ball, or anything else.
enum class Shown { Fixed, Tracking, Other };
std::ostream& operator<<(std::ostream& out, Shown shown) {
  return out << (shown == Shown::Fixed ? "fixed" : shown == Shown::Tracking ? "tracking" : "other");
}

// One frame of the run, noted after it ran.
struct CameraFrame {
  s64 frame = 0;
  Shown shown = Shown::Other;
  s32 managerBall = 0;
  s32 hostMode = 0;
  s32 hostBall = 0;
  Rv::Point3_float position;
  Rv::Vector3_float look;
  Rv::Point3_float ball;
  // The view as the table view draws it, and the flippers' tips.
  Table::TableCamera::Parameters view;
  Rv::Point3_float tips[2];
  s32 ballsLeft = 0;
  bool run = false;
  std::string line;
};

// A number rounded to 1e-4, without a sign on zero.
std::string fixed4(f32 value) {
  double rounded = std::round(double(value) * 1e4) / 1e4;
  if (rounded == 0.0) rounded = 0.0;
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 4);
  return std::string(text, end.ptr);
}

std::string node(const VTStr& name) { return std::string(name.data(), size_t(name.length())); }

// Where a camera placed by the matrix looks: down its -Z axis.
Rv::Vector3_float lookOf(const Rv::Matrix_float& m) {
  const Rv::Vector3_float z = m.getColumn(2);
  return -z / z.length();
}

class DemoCameraRun : public DemoGame {
 protected:
  // The scripted game from its first frame until two seconds after its
  // end, a frame at a time.
  std::vector<CameraFrame> playTheScriptedGame() {
    std::vector<CameraFrame> frames;
    Run g = play(Rv::PureString("./demo.rvp|"), gameScript());
    EXPECT_NE(g.flow, nullptr);
    if (!g.flow) return frames;
    cameras = dynamic_cast<CameraManager*>(g.table->FindObjectByID(Rv::PureString("camera")));
    EXPECT_NE(cameras, nullptr);
    if (!cameras) return frames;
    table = g.table;
    bool started = false;
    s64 after = -1;
    for (s32 i = 0; i < 3000 && after < 120; ++i) {
      g.frames(1);
      frames.push_back(note(g));
      started = started || frames.back().run;
      if (after >= 0 || (started && !frames.back().run)) ++after;
    }
    EXPECT_EQ(after, 120) << "the scripted game did not end";
    return frames;
  }

  CameraFrame note(Run& g) const {
    CameraFrame f;
    f.frame = g.frame - 1;
    CameraInterface* request = *cameras->GetActiveCamera();
    std::string shown = "other";
    if (auto* fixedView = dynamic_cast<SimpleFixedCameraInterface*>(request)) {
      f.shown = Shown::Fixed;
      shown = "fixed " + node(*fixedView->GetCamera());
    } else if (request) {
      shown = "other request";
    } else if (*cameras->GetCameraMode() == 1) {
      f.shown = Shown::Fixed;
      shown = "fixed " + node(*cameras->GetFixedCamera()) + " multiball";
    } else if (*cameras->GetCameraMode() == 0 &&
               dynamic_cast<BallTrackingCamera*>(cameras->CameraAt(*cameras->GetActual()))) {
      f.shown = Shown::Tracking;
      shown = "tracking ball " + std::to_string(cameras->GetTrackedBall());
    }
    f.managerBall = cameras->GetTrackedBall();
    const Table::TableCamera& view = g.table->GetHost()->camera();
    f.hostMode = view.mode();
    f.hostBall = view.trackedBall();
    const Rv::Matrix_float& m = view.current().matrix;
    f.position = m.getTranslation();
    f.look = lookOf(m);
    f.ball = g.ball().m_position;
    f.view = view.current();
    // A bat's tip: the end of its mesh along the node's x axis.
    const char* bats[2] = {"flipperLeft", "flipperRight"};
    for (s32 i = 0; i < 2; ++i) f.tips[i] = nodeAt(bats[i]).transformPoint(Rv::Point3_float(kBatLength, 0.0f, 0.0f));
    f.ballsLeft = *g.manager->GetBallsLeft();
    f.run = *g.manager->GetRun();
    f.line = std::to_string(f.frame) + " " + shown + " pos " + fixed4(f.position.x) + " " + fixed4(f.position.y) +
             " " + fixed4(f.position.z) + " look " + fixed4(f.look.x) + " " + fixed4(f.look.y) + " " +
             fixed4(f.look.z);
    return f;
  }

  // A node of the playfield model: its world matrix.
  Rv::Matrix_float nodeAt(const char* name) const {
    Rv::Fp::Space* space = table->GetHost()->playfield().findSpaceByName(Rv::PureString(name));
    EXPECT_NE(space, nullptr) << name;
    return space ? space->getWorldMatrix() : Rv::Matrix_float();
  }

  static constexpr f32 kBatLength = 0.07f;
  CameraManager* cameras = nullptr;
  VTTable* table = nullptr;
};

// The run's lines against the golden's (lines starting with '#' are
// comments): the first frame that differs, with both lines.
::testing::AssertionResult matchesGoldenRun(const std::vector<CameraFrame>& frames, const std::string& path) {
  std::istringstream in(rvtest::readFile(path));
  std::vector<std::string> want;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') want.push_back(line);
  }
  for (size_t i = 0; i < std::max(want.size(), frames.size()); ++i) {
    const std::string got = i < frames.size() ? frames[i].line : "(the run ended)";
    const std::string wanted = i < want.size() ? want[i] : "(the golden run ended)";
    if (got != wanted) {
      return ::testing::AssertionFailure() << "frame " << (i < frames.size() ? frames[i].frame : s64(i))
                                           << " differs from the golden run (" << path << "):\n  golden: " << wanted
                                           << "\n  run:    " << got;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(DemoCameraRun, TheScriptedGamesCameraIsTheGoldenRunFrameForFrame) {
  const std::vector<CameraFrame> frames = playTheScriptedGame();
  ASSERT_FALSE(frames.empty());
  const std::string golden = std::string(RV_SOURCE_DIR) + "/tests/golden/demo_camera_run.txt";
  const char* update = std::getenv("RV_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::string text =
        "# The demo table's scripted game (tests/fixtures/demo/game_input.txt), a line a frame: the frame, the\n"
        "# camera the camera manager shows (fixed <node> / tracking ball <n> / other), the table camera's\n"
        "# position and look direction, rounded to 1e-4. Written by\n"
        "#   cd build/test && RV_UPDATE_GOLDEN=1 ctest -R DemoCameraRun\n";
    for (const CameraFrame& f : frames) text += f.line + "\n";
    rvtest::writeFile(golden, text);
  }
  ASSERT_TRUE(std::filesystem::exists(golden)) << "no golden run; RV_UPDATE_GOLDEN=1 writes it";
  EXPECT_TRUE(matchesGoldenRun(frames, golden));
}

// The rule, independent of the golden. The game's start and each ball's
// end (the frame its drain took a ball, or ended the game) show the fixed
// camera until the next launch (the launch key's release), and the view
// comes to rest on Camera_01; from the launch, after at most the manager's
// mode-change delay, until the drain the ball-tracking camera shows ball 0
// and the view follows the ball: the host's smoothing of the tracking
// camera's wanted place, computed here from the playfield's tracking nodes
// and the ball's place when the frame began.
TEST_F(DemoCameraRun, FromEachLaunchToItsDrainTheBallIsFollowedAndUntilTheNextLaunchTheFixedCameraShows) {
  const std::vector<s64> launches = gameScript().releases(Control::Launch);
  ASSERT_EQ(launches.size(), 3u);
  const std::vector<CameraFrame> frames = playTheScriptedGame();
  ASSERT_FALSE(frames.empty());
  for (size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(frames[i].frame, s64(i));
  s64 start = -1;
  std::vector<s64> ends;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (start < 0 && frames[i].run) start = s64(i);
    if (i > 0 && frames[i - 1].run && (!frames[i].run || frames[i].ballsLeft < frames[i - 1].ballsLeft)) {
      ends.push_back(s64(i));
    }
  }
  ASSERT_GE(start, 0);
  ASSERT_EQ(ends.size(), 3u);
  // A mode change waits "changeTimeout" and takes effect in the frame after.
  const s64 delay = s64(std::ceil(*cameras->GetchangeTimeout() * 60.0f)) + 1;

  const Rv::Matrix_float fixedNode = nodeAt("Camera_01");
  const Rv::Vector3_float fixedLook = lookOf(fixedNode);
  const f32 referenceX = nodeAt("track_centre").getTranslation().x;
  const Rv::Point3_float bottom = nodeAt("track_bottom").getTranslation();
  const Rv::Point3_float top = nodeAt("track_top").getTranslation();
  const Rv::Point3_float bottomCamera = nodeAt("track_camera_bottom").getTranslation();
  const Rv::Point3_float topCamera = nodeAt("track_camera_top").getTranslation();
  // Where the tracking camera wants to be for a ball there: between its two
  // camera nodes as the ball goes from the lower limit to the upper, moved
  // sideways by as much as the ball is outside the band about the centre.
  const auto wanted = [&](const Rv::Point3_float& ball) {
    const f32 t = (ball.z - bottom.z) / (top.z - bottom.z);
    const f32 c = std::clamp(t, 0.0f, 1.0f);
    Rv::Point3_float at = bottomCamera + c * (topCamera - bottomCamera);
    const f32 left = bottom.x + c * (top.x - bottom.x);
    const f32 right = 2.0f * referenceX - left;
    if (ball.x < left) at.x += ball.x - left;
    if (ball.x > right) at.x += ball.x - right;
    return at;
  };
  const f32 keep = f32(std::pow(0.0067184502, 1.0 / 60.0));
  const auto expectFixed = [&](s64 from, s64 to, const char* what) {
    for (s64 f = from; f < to; ++f) {
      ASSERT_EQ(frames[size_t(f)].shown, Shown::Fixed) << what << ", frame " << f << ": " << frames[size_t(f)].line;
      ASSERT_EQ(frames[size_t(f)].hostMode, Table::TableCamera::kFixed) << what << ", frame " << f;
    }
    // At rest on the fixed camera's node, looking down its axis.
    const CameraFrame& last = frames[size_t(to - 1)];
    EXPECT_LT(Rv::distance(last.position, fixedNode.getTranslation()), 1e-3f) << what << ": " << last.line;
    EXPECT_LT((last.look - fixedLook).length(), 1e-3f) << what << ": " << last.line;
  };

  for (size_t b = 0; b < 3; ++b) {
    SCOPED_TRACE("ball " + std::to_string(b + 1));
    const s64 launch = launches[b];
    const s64 end = ends[b];
    const s64 before = b == 0 ? start : ends[b - 1];
    ASSERT_LT(before, launch);
    ASSERT_LT(launch + delay, end);
    expectFixed(before, launch, b == 0 ? "from the game's start" : "from the ball's end");
    s64 tracked = launch;
    while (tracked < launch + delay && frames[size_t(tracked)].shown != Shown::Tracking) ++tracked;
    Rv::Point3_float expected = frames[size_t(tracked)].position;
    f32 worst = 0.0f;
    f32 travelled = 0.0f;
    for (s64 f = tracked; f < end; ++f) {
      const CameraFrame& frame = frames[size_t(f)];
      ASSERT_EQ(frame.shown, Shown::Tracking) << "frame " << f << ": " << frame.line;
      ASSERT_EQ(frame.managerBall, 0) << "frame " << f;
      ASSERT_EQ(frame.hostMode, Table::TableCamera::kSingleBall) << "frame " << f;
      ASSERT_EQ(frame.hostBall, 0) << "frame " << f;
      if (f == tracked) continue;
      const Rv::Point3_float aim = wanted(frames[size_t(f - 1)].ball);
      expected = keep * expected + (1.0f - keep) * aim;
      worst = std::max(worst, Rv::distance(frame.position, expected));
      travelled += Rv::distance(frame.position, frames[size_t(f - 1)].position);
    }
    EXPECT_LT(worst, 1e-4f) << "the view did not follow the ball";
    EXPECT_GT(travelled, 0.5f) << "the view hardly moved";
  }
  expectFixed(ends[2], s64(frames.size()), "after the game's end");
}

// What the player sees of the playfield, checked from the camera's
// matrices as the table view builds them for the game's portrait window
// (640 x 1136), at every 10th frame of the scripted game: the playfield's
// whole width is in view (where its side edges cross the screen they lie
// inside it, and its corners span at least 90% of the width), and while
// the ball is in the lower two thirds of the playfield both flippers' tips
// lie inside the picture.
TEST_F(DemoCameraRun, ThePlayfieldsWidthAndTheFlippersStayInView) {
  const std::vector<CameraFrame> frames = playTheScriptedGame();
  ASSERT_FALSE(frames.empty());
  const Rv::Point3_float corners[4] = {nodeAt("corner_tl").getTranslation(), nodeAt("corner_tr").getTranslation(),
                                       nodeAt("corner_bl").getTranslation(), nodeAt("corner_br").getTranslation()};
  const f32 top = corners[0].z;
  const f32 bottom = corners[2].z;
  const f32 upperThird = top + (bottom - top) / 3.0f;
  const f32 aspect = 640.0f / 1136.0f;
  s32 checked = 0;
  s32 flippersChecked = 0;
  for (size_t i = 0; i < frames.size(); i += 10) {
    const CameraFrame& f = frames[i];
    SCOPED_TRACE("frame " + std::to_string(f.frame) + ": " + f.line);
    Rv::Fp::PerspectiveFrustum frustum;
    frustum.set(1.0f, aspect, f.view.nearPlane, f.view.farPlane);
    frustum.setVerticalFov(f.view.fov);
    Rv::Matrix_float camera = f.view.matrix;
    camera.rotateZ_float(f.view.roll);
    Rv::Matrix_float toView;
    camera.getCuteInverse(toView);
    // Device coordinates of a world point; false behind the camera.
    const auto device = [&](const Rv::Point3_float& world, Rv::Point3_float& out) {
      const Rv::Point3_float v = toView.transformPoint(world);
      if (v.z >= 0.0f) return false;
      out = frustum.project(v);
      return true;
    };
    f32 low = 1.0f;
    f32 high = -1.0f;
    for (const Rv::Point3_float& corner : corners) {
      Rv::Point3_float d;
      ASSERT_TRUE(device(corner, d)) << "a corner of the playfield is behind the camera";
      low = std::min(low, std::clamp(d.x, -1.0f, 1.0f));
      high = std::max(high, std::clamp(d.x, -1.0f, 1.0f));
    }
    EXPECT_GE((high - low) / 2.0f, 0.9f) << "the playfield spans too little of the width";
    for (s32 side = 0; side < 2; ++side) {
      for (s32 k = 0; k <= 40; ++k) {
        const Rv::Point3_float a = corners[side];
        const Rv::Point3_float b = corners[2 + side];
        const Rv::Point3_float edge = a + (f32(k) / 40.0f) * (b - a);
        Rv::Point3_float d;
        if (!device(edge, d) || std::fabs(d.y) > 1.0f) continue;
        EXPECT_LE(std::fabs(d.x), 1.0f) << "the playfield's side edge leaves the picture at z " << edge.z;
      }
    }
    if (f.ball.z > upperThird) {
      for (const Rv::Point3_float& tip : f.tips) {
        Rv::Point3_float d;
        ASSERT_TRUE(device(tip, d));
        EXPECT_LE(std::fabs(d.x), 1.0f) << "a flipper's tip is outside the picture";
        EXPECT_LE(std::fabs(d.y), 1.0f) << "a flipper's tip is outside the picture";
      }
      ++flippersChecked;
    }
    ++checked;
  }
  EXPECT_GT(checked, 100);
  EXPECT_GT(flippersChecked, 50);
}

}  // namespace
}  // namespace flowtest
