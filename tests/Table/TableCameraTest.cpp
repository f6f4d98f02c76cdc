/*
 * Checks where a table's camera stands and how its overlay is laid out, with positions worked out
 * from the small node tree in kCameraModel. A set call gives a TableCamera its nodes; update then
 * moves the current camera towards the wanted one, jump takes the wanted one at once, and
 * calculate hands it out. Orientation, ball and tilt come in through Inputs with these calls. One
 * test sends the same path through PlayTable. The TableView tests cover the score popup's curve,
 * the score glyphs and the plan for the dot-matrix panel.
 */
#include "Table/PlayTable.h"
#include "Table/TableCamera.h"
#include "Table/TableView.h"

#include "TableFixtures.h"

#include "support/TableHostDoubles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Table::TableCamera;

// Camera nodes of a playfield: two fixed cameras (the second with a
// landscape form), and the five nodes of a ball-following camera.
const char* kCameraModel = R"(node root {
  node camA {
    camera perspective 0.9 1.7777778 0.1 50
    translate 0 1 2
  }
  node camB {
    camera perspective 0.6 1.7777778 0.1 50
    translate 4 1 2
  }
  node camB_su {
    camera perspective 1.2 1.7777778 0.1 50
    translate 8 1 2
    usertext "useOwnClipPlanes"
  }
  node centre {
  }
  node centre_left {
    translate -0.3 0 0
  }
  node low {
    translate -0.2 0 0
  }
  node high {
    translate -0.1 0 1
  }
  node c1 {
    camera perspective 0.9 1.7777778 0.1 50
    translate 0 1 -1
  }
  node c2 {
    camera perspective 0.6 1.7777778 0.1 50
    translate 0 3 1
    node 3d_focus {
      translate 0 0 -2
      scale 3 3 3
    }
  }
}
)";

// The camera receives the model in the set calls and afterwards works from the nodes found there.
// The tests therefore declare the model before the camera, so that it is destroyed after it.
struct CameraModel {
  CameraModel() { EXPECT_TRUE(rvtest::loadModel(model, rvtest::modelBytes(kCameraModel))); }
  Rv::Fp::Model model;
};

// The camera's position, which is the translation part of its matrix.
Rv::Point3_float at(const TableCamera::Parameters& p) { return p.matrix.getTranslation(); }

TEST(TableCamera, FieldOfViewConversions) {
  // Expected values from Python's math module: portrait 2 atan(0.5625
  // tan(f / 2)); landscape (orientations 1 and 3, no full-screen flag)
  // first 2 atan((16 / 9) tan(2f / 3)).
  struct Case {
    float f;
    s32 orientation;
    bool fullScreen;
    float expected;
  };
  // In landscape without the full-screen flag the two steps cancel out, since 16 / 9 times 0.5625
  // is 1, and 4f / 3 remains: 0.6 gives 0.8, 0.9 gives 1.2 and 1.2 gives 1.6. The full-screen flag
  // leaves just the portrait step, whatever the orientation.
  const Case cases[] = {{0.6f, 0, false, 0.3445536f}, {0.6f, 1, false, 0.8f},       {0.6f, 3, true, 0.3445536f},
                        {0.9f, 2, false, 0.5306257f}, {0.9f, 3, false, 1.2f},       {1.2f, 0, true, 0.7347163f},
                        {1.2f, 1, false, 1.6f},       {1.2f, 1, true, 0.7347163f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(Table::viewFieldOfView(c.f, c.orientation, c.fullScreen), c.expected, 1e-5f)
        << c.f << " " << c.orientation << " " << c.fullScreen;
  }
  EXPECT_FLOAT_EQ(Table::cameraSmoothing(0.0f), 1.0f);
  EXPECT_FLOAT_EQ(Table::cameraSmoothing(1.0f), 0.0067184502f);
  // The factor is the share of the old camera that is kept. It is a power of the time, so the
  // frame rate does not matter: 0.92 a frame over 60 frames gives the 0.0067 of a whole second.
  EXPECT_NEAR(Table::cameraSmoothing(1.0f / 60.0f), 0.919999981f, 1e-6f);
}

TEST(TableCamera, AFixedCameraMovesSmoothlyUnlessSetImmediately) {
  CameraModel m;
  TableCamera camera;
  const TableCamera::Inputs in;
  ASSERT_TRUE(camera.setFixed(m.model, Rv::PureString("camA"), false, in));
  // The first camera is taken as it is.
  EXPECT_TRUE(camera.initialized());
  // Taken at once although the call asks for a smooth move, because there is no earlier camera to
  // move from.
  EXPECT_FLOAT_EQ(at(camera.current()).x, 0.0f);
  EXPECT_NEAR(camera.current().fov, 0.5306257f, 1e-5f);

  ASSERT_TRUE(camera.setFixed(m.model, Rv::PureString("camB"), false, in));
  // Choosing camB sets the goal only; the current camera stays until update is called.
  EXPECT_FLOAT_EQ(at(camera.current()).x, 0.0f);
  camera.update(1.0f / 60.0f, in);
  const float k = Table::cameraSmoothing(1.0f / 60.0f);
  // One frame keeps k = 0.92 of the old x 0 and takes 0.08 of the new x 4, which gives 0.32. The
  // field of view is mixed with the same shares.
  EXPECT_NEAR(at(camera.current()).x, 4.0f * (1.0f - k), 1e-4f);
  EXPECT_NEAR(camera.current().fov, k * 0.5306257f + (1.0f - k) * 0.3445536f, 1e-5f);
  // After ten seconds practically nothing is left of the old camera.
  for (int i = 0; i < 600; ++i) camera.update(1.0f / 60.0f, in);
  EXPECT_NEAR(at(camera.current()).x, 4.0f, 1e-3f);

  ASSERT_TRUE(camera.setFixed(m.model, Rv::PureString("camA"), true, in));
  EXPECT_FLOAT_EQ(at(camera.current()).x, 0.0f);
  // A missing node changes nothing.
  EXPECT_FALSE(camera.setFixed(m.model, Rv::PureString("nothere"), true, in));
  EXPECT_EQ(camera.mode(), TableCamera::kFixed);
  EXPECT_FLOAT_EQ(at(camera.current()).x, 0.0f);
}

TEST(TableCamera, ANodeWithoutALandscapeFormServesBothOrientations) {
  CameraModel m;
  TableCamera camera;
  TableCamera::Inputs in;
  in.orientation = 1;
  ASSERT_TRUE(camera.setFixed(m.model, Rv::PureString("camA"), true, in));
  // There is no camA_su in the model, so both forms point to the same node.
  EXPECT_EQ(camera.fixedNodes().landscape.node, camera.fixedNodes().portrait.node);
  EXPECT_FLOAT_EQ(at(camera.current()).x, 0.0f);
  ASSERT_TRUE(camera.setFixed(m.model, Rv::PureString("camB"), true, in));
  EXPECT_NE(camera.fixedNodes().landscape.node, camera.fixedNodes().portrait.node);
  // The landscape form, with its own clip planes.
  EXPECT_FLOAT_EQ(at(camera.current()).x, 8.0f);
  // Landscape turns the 1.2 of camB_su into 4 / 3 x 1.2 = 1.6.
  EXPECT_NEAR(camera.current().fov, 1.6f, 1e-5f);
  EXPECT_FLOAT_EQ(camera.current().nearPlane, 0.1f);
  EXPECT_FLOAT_EQ(camera.current().farPlane, 50.0f);
  in.orientation = 0;
  // The form is chosen from the orientation passed in with the call, so a turned screen needs no
  // new setFixed.
  camera.jump(in);
  EXPECT_FLOAT_EQ(at(camera.current()).x, 4.0f);
}

TEST(TableCamera, TheSingleBallCameraFollowsTheBall) {
  CameraModel m;
  // The order matters: the centre, the two limit nodes, then the camera for each limit. The ball's
  // z between low (0) and high (1) gives t, which mixes c1 and c2.
  const Rv::PureString names[5] = {Rv::PureString("centre"), Rv::PureString("low"), Rv::PureString("high"),
                                   Rv::PureString("c1"), Rv::PureString("c2")};
  struct Case {
    Rv::Point3_float ball;
    Rv::Point3_float camera;
    float blendA;
  };
  // low (-0.2, 0, 0), high (-0.1, 0, 1), centre x 0: the free band runs
  // from xl to 2 * 0 - xl. c2's "3d_" node lies 2 along its axis.
  const Case cases[] = {
      {{0.0f, 0.0f, -0.5f}, {0.0f, 1.0f, -1.0f}, 0.5f},    // t < 0: c1, xl -0.2, no shift
      {{0.5f, 0.0f, 0.5f}, {0.35f, 2.0f, 0.0f}, -0.75f},   // t 0.5: halfway, xr 0.15
      {{-1.0f, 0.0f, 2.0f}, {-0.9f, 3.0f, 1.0f}, -2.0f},  // t > 1: c2, xl -0.1
  };
  for (const Case& c : cases) {
    // A new camera for each case, so that no position is carried over from the case before.
    TableCamera camera;
    TableCamera::Inputs in;
    in.ball = c.ball;
    ASSERT_TRUE(camera.setSingleBall(m.model, 0, names, true, in));
    EXPECT_NEAR(at(camera.current()).x, c.camera.x, 1e-5f) << c.ball.z;
    EXPECT_NEAR(at(camera.current()).y, c.camera.y, 1e-5f) << c.ball.z;
    EXPECT_NEAR(at(camera.current()).z, c.camera.z, 1e-5f) << c.ball.z;
    // blendA is mixed by t as well: c1 gives 0.5 and c2, with its 3d_ node, gives -2, so halfway
    // it is -0.75.
    EXPECT_NEAR(camera.current().blendA, c.blendA, 1e-5f) << c.ball.z;
  }
}

// Limit nodes right of the centre node: the band still runs from the limit
// to its mirror image (here -0.4 to -0.2 about -0.3), so a ball inside it
// does not move the camera, and one outside moves it by as much as it is
// outside, never across the band.
TEST(TableCamera, TheSidewaysBandHoldsWhicheverSideOfTheCentreItsLimitsStand) {
  CameraModel m;
  const Rv::PureString names[5] = {Rv::PureString("centre_left"), Rv::PureString("low"), Rv::PureString("high"),
                                   Rv::PureString("c1"), Rv::PureString("c2")};
  // The limit is low's -0.2, and its mirror is 2 x -0.3 + 0.2 = -0.4. The first three balls lie
  // inside the band; -0.1 and -0.5 are each 0.1 outside, one to either side.
  const float cases[][2] = {{-0.3f, 0.0f}, {-0.21f, 0.0f}, {-0.39f, 0.0f}, {-0.1f, 0.1f}, {-0.5f, -0.1f}};
  for (const auto& c : cases) {
    TableCamera camera;
    TableCamera::Inputs in;
    in.ball = Rv::Point3_float(c[0], 0.0f, -0.5f);  // t < 0: c1, at x 0
    ASSERT_TRUE(camera.setSingleBall(m.model, 0, names, true, in));
    EXPECT_NEAR(at(camera.current()).x, c[1], 1e-5f) << "ball x " << c[0];
  }
}

TEST(TableCamera, TheSixAxisCameraFollowsTheTiltAgainstItsReference) {
  CameraModel m;
  const Rv::PureString names[5] = {Rv::PureString("centre"), Rv::PureString("low"), Rv::PureString("high"),
                                   Rv::PureString("c1"), Rv::PureString("c2")};
  TableCamera camera;
  TableCamera::Inputs in;
  in.tilt = Rv::Vector3_float(0.0f, 0.0f, -1.0f);
  // The tilt given here becomes the reference; later tilts are measured against it.
  ASSERT_TRUE(camera.setSixaxis(m.model, names, in));
  TableCamera::Parameters wanted;
  // Held as it was set: halfway between the two nodes, no sideways shift.
  ASSERT_TRUE(camera.calculate(in, wanted));
  // The reference tilt itself means t = 0.5, so y is midway between the 1 of c1 and the 3 of c2.
  EXPECT_NEAR(at(wanted).x, 0.0f, 1e-5f);
  EXPECT_NEAR(at(wanted).y, 2.0f, 1e-5f);
  // Tilted by 30 degrees in (y, z): t = 0.5 + 3 x 0.5, past the upper node.
  in.tilt = Rv::Vector3_float(0.0f, 0.5f, -0.8660254f);
  ASSERT_TRUE(camera.calculate(in, wanted));
  // The sum is t = 2, which is held at 1, so the camera stands exactly at c2.
  EXPECT_NEAR(at(wanted).y, 3.0f, 1e-5f);
  EXPECT_NEAR(at(wanted).z, 1.0f, 1e-5f);
  // A reference too small to compare with takes the current tilt.
  TableCamera flat;
  in.tilt = Rv::Vector3_float(0.0f, 0.0f, 0.0f);
  ASSERT_TRUE(flat.setSixaxis(m.model, names, in));
  in.tilt = Rv::Vector3_float(0.0f, 0.5f, -0.8660254f);
  // With a zero tilt there is no direction to measure from, so this call makes its own tilt the
  // reference and starts from the middle. calculate can thus change the camera's state.
  ASSERT_TRUE(flat.calculate(in, wanted));
  EXPECT_NEAR(at(wanted).y, 2.0f, 1e-5f);
  EXPECT_NEAR(flat.tiltReference().y, 0.5f, 1e-6f);
}

TEST(TableCamera, TheHostSmoothsItsCameraInItsFrame) {
  rvtest::RecordingTableEnvironment env;
  TableInfo info;
  Table::PlayTable table(&info, env);
  ASSERT_TRUE(rvtest::loadModel(table.playfield(), rvtest::modelBytes(kCameraModel)));
  ASSERT_TRUE(table.setFixedCameraMode(Rv::PureString("camA"), false));
  ASSERT_TRUE(table.setFixedCameraMode(Rv::PureString("camB"), false));
  // A whole second in one step: 0.0067 of camA's x 0 is kept, so x is about 3.973 on the way to 4.
  table.preProcess(1.0f);
  EXPECT_NEAR(table.camera().current().matrix.getTranslation().x, 4.0f * (1.0f - 0.0067184502f), 1e-3f);
  table.setOperatorMenuMode(1, true);
  // The operator menu makes the display size 3.
  EXPECT_EQ(table.GetDMSize(), 3);
}

TEST(TableView, ScorePopupShape) {
  struct Case {
    float age;
    bool fast;
    float scale;
    float rise;
  };
  // The rise is linear, 0.125 x age for the slow popup and 0.2 x age for the fast one. The scale
  // is not: the fast popup swells to about 2.44, is back at 1 by 0.25 and ends at 0, while the
  // slow one is still at 1 halfway and shrinks towards its end.
  const Case cases[] = {{0.0f, false, 1.0f, 0.0f},  {0.5f, false, 1.0f, 0.0625f}, {0.1f, true, 2.4429879f, 0.02f},
                        {0.25f, true, 1.0f, 0.05f}, {0.9f, false, 0.6f, 0.1125f}, {1.0f, true, 0.0f, 0.2f}};
  for (const Case& c : cases) {
    const Table::PopupShape s = Table::popupShape(c.age, c.fast);
    EXPECT_NEAR(s.scale, c.scale, 1e-4f) << c.age << " " << c.fast;
    EXPECT_NEAR(s.rise, c.rise, 1e-6f) << c.age << " " << c.fast;
  }
  // Just below a quarter the fast curve is at 1 too (it overshoots before).
  EXPECT_NEAR(Table::popupShape(0.2499f, true).scale, 1.0f, 1e-2f);
}

TEST(TableView, ScoreTextsBecomeGlyphs) {
  struct Case {
    const char* text;
    std::vector<s32> glyphs;
  };
  // Digits become their own value and the comma becomes 10. Other characters are dropped, so "7x,"
  // gives two glyphs, and an empty text gives none.
  const Case cases[] = {{"1,000", {1, 10, 0, 0, 0}}, {"95", {9, 5}}, {"", {}}, {"7x,", {7, 10}}};
  for (const Case& c : cases) {
    s32 glyphs[Table::kMaxScoreGlyphs];
    const s32 n = Table::scoreGlyphs(Rv::PureString(c.text), glyphs);
    // Just the first n entries are compared; the rest of the array is not set.
    EXPECT_EQ(std::vector<s32>(glyphs, glyphs + n), c.glyphs) << c.text;
  }
  // Each glyph advances by its width and the gap; the line is centred.
  const float widths[11] = {0.02f, 0.01f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.005f};
  const s32 glyphs[3] = {1, 10, 0};
  float offsets[3];
  const float total = Table::layoutScoreGlyphs(glyphs, 3, widths, 0.002f, offsets);
  // Three glyphs have two gaps between them, which makes 0.039.
  EXPECT_NEAR(total, 0.01f + 0.005f + 0.02f + 2 * 0.002f, 1e-6f);
  // Offsets are the middles of the glyphs, measured from the middle of the line: -0.0145, -0.005
  // and 0.0095.
  EXPECT_NEAR(offsets[0], -total / 2 + 0.005f, 1e-6f);
  EXPECT_NEAR(offsets[1], -total / 2 + 0.01f + 0.002f + 0.0025f, 1e-6f);
  EXPECT_NEAR(offsets[2], total / 2 - 0.01f, 1e-6f);
}

TEST(TableView, TheOperatorMenuCentresTheDotMatrixPanel) {
  struct Case {
    s32 size;
    s32 guiScale;
    s32 target;
    float x, width, height;
  };
  // The width is (128 x size + 6) x guiScale / 256, and the height is the same with 32: size 2 at
  // scale 512 gives 262 x 2 = 524 and 70 x 2 = 140. Target 2 centres the panel in the right half
  // of the 640 wide screen, at 480.
  const Case cases[] = {{3, 256, 0, 320.0f, 390.0f, 102.0f},
                        {2, 512, 0, 320.0f, 524.0f, 140.0f},
                        {1, 256, 2, 480.0f, 134.0f, 38.0f}};
  for (const Case& c : cases) {
    Table::TableGuiInputs in;
    in.screenWidth = 640;
    in.screenHeight = 1136;
    in.guiScale = c.guiScale;
    in.target = c.target;
    in.gameType = -1;
    in.dmdSize = c.size;
    in.dmdPosition = 0;
    in.operatorMenuMode = 1;
    // The inset is asked for and the game type is a two-table one, yet the operator menu leaves
    // both out of the plan below.
    in.pip = true;
    const Table::TableGuiPlan plan = Table::planTableGui(in);
    EXPECT_EQ(plan.dmdDisplay, c.size);
    EXPECT_TRUE(plan.dmd.shown);
    EXPECT_FLOAT_EQ(plan.dmd.x, c.x);
    EXPECT_FLOAT_EQ(plan.dmd.y, 568.0f);
    EXPECT_FLOAT_EQ(plan.dmd.width, c.width);
    EXPECT_FLOAT_EQ(plan.dmd.height, c.height);
    EXPECT_FALSE(plan.pip.shown);
    EXPECT_FALSE(plan.multiTableShown);
  }
}

TEST(TableView, APlayfieldWithoutItsDotMatrixMaterialShowsTheDisplayInThePanelOnly) {
  rvtest::RecordingTableEnvironment env;
  TableInfo info;
  Table::PlayTable table(&info, env);
  ASSERT_TRUE(rvtest::loadModel(table.playfield(), rvtest::modelBytes(kCameraModel)));
  Table::TableView view;
  view.attach(table);
  // kCameraModel defines no materials, so none of the three lookups finds one, and null is the
  // answer.
  for (s32 i = 0; i < 3; ++i) EXPECT_EQ(view.playfieldDmdMaterial(i), nullptr);
  Table::TableGuiInputs in;
  in.screenWidth = 640;
  in.screenHeight = 1136;
  in.dmdSize = 2;
  // The plan depends on its inputs alone, so the missing materials do not keep the panel from
  // being shown.
  const Table::TableGuiPlan plan = Table::planTableGui(in);
  EXPECT_EQ(plan.dmdDisplay, 2);
  EXPECT_TRUE(plan.dmd.shown);
  view.detach();
}

}  // namespace
