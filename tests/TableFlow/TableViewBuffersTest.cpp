// The demo table seen through the game's display: the display manager on a
// headless context with its off-screen and reflection buffers, the table
// flow object's frame rendering the host's passes into them and its table
// GUI showing the picture-in-picture frame. The picture-in-picture view is
// switched by a real "PIP_Camera" object of the table's engine. A table
// started again in the same process draws as it did the first time.
#include "DemoFixture.h"

#include "BallManager/BallManager.h"
#include "Camera/CameraManager.h"
#include "Camera/SpecialCameras.h"
#include "Game/Controller.h"
#include "Game/Controls.h"
#include "Game/DisplayManager.h"
#include "Lamps/VTLight.h"
#include "OperatorMenu/OperatorMenu.h"
#include "Physics/PhysicsBall.h"
#include "Table/Light.h"
#include "Profile/UserProfile.h"
#include "Table/PlayTable.h"
#include "Table/TableCamera.h"
#include "TableFlow/GameTableEnvironment.h"

#include "platform/HeadlessGlContext.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/FrameBuffer.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/GraphicsServices_Rendering.h"
#include "rv/BoundingSphere.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Transformable.h"
#include "support/FlowDoubles.h"
#include "support/Command.h"
#include "support/GoldenImage.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <thread>
#include <vector>

namespace flowtest {
namespace {

// The demo table on a headless screen of W x H pixels: the tests' wide
// frames (DemoTableView), and the game's default window (DemoTableLook).
template <int W, int H>
class DemoTableViewAt : public DemoTable {
 protected:
  static constexpr int kWidth = W;
  static constexpr int kHeight = H;

  void SetUp() override {
    DemoTable::SetUp();
    Rv::Platform::HeadlessGlConfig config;
    config.width = kWidth;
    config.height = kHeight;
    ASSERT_TRUE(m_gl.open(config)) << m_gl.error();
    m_previousServices = Rv::graphicsServices;
    Rv::graphicsServices = &Rv::graphicsServices_rendering;
    Rv::gWindow = &m_gl;
    ASSERT_TRUE(displayManager.initialize(kWidth, kHeight));
    manager.addGraphicsContext(*displayManager.context());
    // The profile's HUD choice as a new player has it: picture-in-picture
    // mode 2, the dot-matrix display at the top left, no margins.
    m_previousLayout = userProfile.m_TableHUDSection.m_Layout;
    userProfile.m_TableHUDSection.m_Layout = UserProfileTableHUDSection::kDefaultLayout;
  }
  void TearDown() override {
    if (manager.current()) manager.removeCurrent();
    // What the game's next switch does once the table is gone: the
    // materials and textures only the registries still hold are freed.
    // Without it the next test's table would find this one's textures by
    // name, loaded and uploaded already, their pixels freed after the
    // upload, and put them empty on its new context; the game keeps one
    // context from start to end, and every table it leaves is cleaned up
    // by the switch that follows.
    Rv::graphicsServices->cleanupMaterials();
    Rv::graphicsServices->cleanupBitmaps();
    displayManager.deactivate();
    Rv::gWindow = nullptr;
    Rv::graphicsServices = m_previousServices;
    userProfile.m_TableHUDSection.m_Layout = m_previousLayout;
    DemoTable::TearDown();
  }

  // One frame of the game: process, then prerender and render between the
  // graphics lock; the screen's pixels, top row first.
  std::vector<u8> frame(TableFlow::GameFlowObject_Table& flow) {
    flow.process(1.0f / 60.0f);
    Rv::Graphics& graphics = *displayManager.graphics();
    graphics.lock();
    displayManager.release();
    flow.prerender();
    flow.render();
    graphics.unlock();
    displayManager.context()->setBackFrameBuffer();
    return rvtest::readPixels(kWidth, kHeight);
  }

  // The off-screen buffer's picture of the last frame, top row first.
  std::vector<u8> offscreenPixels() {
    Rv::FrameBuffer* buffer = displayManager.offscreenBuffer();
    if (!buffer) return {};
    displayManager.context()->setFrameBuffer(*buffer);
    std::vector<u8> pixels = rvtest::readPixels(buffer->m_width, buffer->m_height);
    displayManager.context()->setBackFrameBuffer();
    return pixels;
  }

  // The insert lamp of the Light object named.
  static Table::Light1* lamp(VTTable& table, const char* id) {
    auto* light = dynamic_cast<VTLight*>(table.FindObjectByID(Rv::PureString(id)));
    return light ? light->GetLamp() : nullptr;
  }
  // The pixels brighter in a than in b by more than 60 (the sum of the
  // channels): their count and the bounding box of those that have a
  // brighter neighbour (a lone pixel is an edge that a rounding moved).
  struct Difference {
    int count = 0;
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
  };
  static Difference brighter(const std::vector<u8>& a, const std::vector<u8>& b) {
    const auto gained = [&](int x, int y) {
      if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return false;
      const size_t i = size_t(y * kWidth + x) * 4;
      return int(a[i]) + a[i + 1] + a[i + 2] - (int(b[i]) + b[i + 1] + b[i + 2]) > 60;
    };
    Difference d;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (!gained(x, y)) continue;
        ++d.count;
        if (!gained(x - 1, y) && !gained(x + 1, y) && !gained(x, y - 1) && !gained(x, y + 1)) continue;
        d.left = std::min(d.left, x);
        d.right = std::max(d.right, x);
        d.top = std::min(d.top, y);
        d.bottom = std::max(d.bottom, y);
      }
    }
    return d;
  }
  // Frames of the game, each drawn.
  void run(TableFlow::GameFlowObject_Table& flow, int n) {
    for (int i = 0; i < n; ++i) frame(flow);
  }

  Rv::Platform::HeadlessGlContext m_gl;
  Rv::GraphicsServices* m_previousServices = nullptr;
  u16 m_previousLayout = 0;
};

using DemoTableView = DemoTableViewAt<640, 360>;

TEST_F(DemoTableView, PictureInPictureOnThroughActivateAndOffThroughPIPOff) {
  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded()) << (parts.failures.empty() ? "" : parts.failures[0]);
  ASSERT_NE(displayManager.offscreenBuffer(), nullptr);
  ASSERT_TRUE(displayManager.offscreenBuffer()->isComplete());
  VTTable& table = *flow->table(0);
  Table::PlayTable& host = *table.GetHost();
  // The picture-in-picture camera: a node of the playfield put above the
  // middle of the table, looking straight down, close enough for the
  // playfield to fill the window.
  auto* above = dynamic_cast<Rv::Fp::Transformable*>(host.playfield().findSpaceByName("corner_tl"));
  ASSERT_NE(above, nullptr);
  Rv::Matrix_float down;
  down.rotateX_float(-1.5707964f);
  down.setTranslation(Rv::Vector3_float(0.0f, 0.6f, 0.0f));
  above->setMatrix(down);
  auto* pip = dynamic_cast<PIP_Camera*>(
      table.AddObject(Rv::PureString("PIP_Camera"), VTStr::Ref("pip"), VTStr::Ref("pip"), true));
  ASSERT_NE(pip, nullptr);
  VTStr camera;
  camera.Set(Rv::PureString("corner_tl"));
  pip->SetCamera(camera);
  const auto call = [&](const char* slot) {
    const s32 i = pip->FindSlot(Rv::PureString(slot));
    ASSERT_GE(i, 0) << slot;
    pip->GetDesc()->slots[i].setter._Call(pip, nullptr);
  };

  // Four seconds: the view has settled on the waiting ball's fixed camera,
  // so the frames below differ only by the window.
  for (int i = 0; i < 240; ++i) flow->process(1.0f / 60.0f);
  const std::vector<u8> before = frame(*flow);
  EXPECT_FALSE(host.wouldRenderPip(false, true));

  call("Activate");
  EXPECT_TRUE(host.wouldRenderPip(false, true));
  const std::vector<u8> on = frame(*flow);
  const std::vector<u8> picture = offscreenPixels();
  EXPECT_TRUE(rvtest::matchesGolden("table_view_pip_on", on, kWidth, kHeight, 3));
  EXPECT_NE(on, before);

  call("PIPOff");
  call("PIPOff");
  EXPECT_FALSE(host.wouldRenderPip(false, true));
  const std::vector<u8> off = frame(*flow);
  EXPECT_TRUE(rvtest::matchesGolden("table_view_pip_off", off, kWidth, kHeight, 3));

  // The window covers its own rectangle only: 320 x 190 pixels, its top
  // left corner 330 pixels in from the right edge less the profile's
  // default margin (1/200 of the width) and one margin (1/200 of the
  // height) down. Inside it shows the off-screen picture pixel for texel
  // (both top row first); outside it the main view is the one drawn
  // without the window, so no pass of the view leaves a viewport, a frame
  // buffer or a GUI quad that hides it.
  constexpr int kLeft = kWidth - kWidth / 200 - 330;
  constexpr int kTop = kHeight / 200;
  constexpr int kPipW = 320;
  constexpr int kPipH = 190;
  ASSERT_EQ(picture.size(), size_t(kPipW * kPipH * 4));
  int outside = 0;
  int inside = 0;
  std::string first[2];
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inWindow = x >= kLeft && x < kLeft + kPipW && y >= kTop && y < kTop + kPipH;
      const u8* got = &on[size_t(y * kWidth + x) * 4];
      const u8* want = inWindow ? &picture[size_t((y - kTop) * kPipW + (x - kLeft)) * 4]
                                : &off[size_t(y * kWidth + x) * 4];
      bool same = true;
      for (int c = 0; c < 3; ++c) same = same && std::abs(int(got[c]) - int(want[c])) <= 3;
      if (same) continue;
      int& count = inWindow ? inside : outside;
      if (count++ == 0) {
        first[inWindow ? 1 : 0] = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                                  std::to_string(got[0]) + "," + std::to_string(got[1]) + "," +
                                  std::to_string(got[2]) + ", expected " + std::to_string(want[0]) + "," +
                                  std::to_string(want[1]) + "," + std::to_string(want[2]);
      }
    }
  }
  EXPECT_EQ(outside, 0) << "outside the window, first " << first[0];
  EXPECT_EQ(inside, 0) << "inside the window, first " << first[1];
}

// The profile's HUD margins reach the table GUI: the picture-in-picture
// frame moves in from the screen's top right corner by the margins (1/200
// of the screen's width and height each).
TEST_F(DemoTableView, TheProfilesMarginsKeepTheGuiFromTheScreenEdges) {
  userProfile.m_TableHUDSection.m_SafeFrameX = 10;
  userProfile.m_TableHUDSection.m_SafeFrameY = 5;
  TableFlow::GameFlowObject_Table* flow = load();
  userProfile.m_TableHUDSection.m_SafeFrameX = 0;
  userProfile.m_TableHUDSection.m_SafeFrameY = 0;
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded()) << (parts.failures.empty() ? "" : parts.failures[0]);
  Table::PlayTable& host = *flow->table(0)->GetHost();
  auto& env = dynamic_cast<TableFlow::GameTableEnvironment&>(host.environment());
  EXPECT_EQ(env.hudMarginX(), 10);
  EXPECT_EQ(env.hudMarginY(), 5);
  ASSERT_TRUE(host.setPipCamera(Rv::PureString("camera")));
  Rv::Fp::Space* frameNode = host.guiModel().findSpaceByName("PiP");
  ASSERT_NE(frameNode, nullptr);
  const auto placed = [&] {
    frame(*flow);
    EXPECT_TRUE(frameNode->isVisible());
    return frameNode->localMatrix()->getTranslation();
  };
  const Rv::Point3_float inside = placed();
  env.setHudMargins(0, 0);
  const Rv::Point3_float edge = placed();
  // 10 / 200 of 640 pixels and 5 / 200 of 360, at 100 pixels a GUI unit.
  EXPECT_NEAR(edge.x - inside.x, 0.32f, 1e-4f);
  EXPECT_NEAR(inside.y - edge.y, -0.09f, 1e-4f);
}

// The attract mode after a game: the middle insert flashes (a quarter
// second lit, a quarter dark) while the display shows the game's last
// score. Its lit frame is a golden; its dark frame differs from it in the
// insert's pixels only, a small patch, and nowhere else.
TEST_F(DemoTableView, TheAttractModeFlashesTheMiddleInsertInItsPixels) {
  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded());
  VTTable& table = *flow->table(0);
  auto* balls = dynamic_cast<BallManager*>(&table.GetBallManager());
  Table::Light1* middle = lamp(table, "insert 2");
  ASSERT_TRUE(balls && middle);
  Controller::Node idle;
  Controller::Node launch;
  launch.m_launchButton = 1;
  launch.m_launchValue = 1.0f;
  table.GetVTController().SetInputRecord(&idle);
  for (s32 served = 0; served < 3; ++served) {
    run(*flow, 90);
    table.GetVTController().SetInputRecord(&launch);
    run(*flow, 2);
    table.GetVTController().SetInputRecord(&idle);
    for (int i = 0; i < 900 && *balls->GetBallsLeft() == 3 - served && *balls->GetRun(); ++i) run(*flow, 1);
  }
  ASSERT_FALSE(*balls->GetRun());
  // Two seconds into the attract mode, at a lit phase, then 15 frames on
  // at the dark one.
  run(*flow, 120);
  for (int i = 0; i < 30 && middle->currentPower() < 0.99f; ++i) run(*flow, 1);
  run(*flow, 3);
  const std::vector<u8> lit = frame(*flow);
  ASSERT_GT(middle->currentPower(), 0.9f);
  for (int i = 0; i < 30 && middle->currentPower() > 0.0f; ++i) run(*flow, 1);
  run(*flow, 3);
  const std::vector<u8> dark = frame(*flow);
  ASSERT_EQ(middle->currentPower(), 0.0f);
  EXPECT_TRUE(rvtest::matchesGolden("demo_attract_lit", lit, kWidth, kHeight, 3));
  // Lit, one small patch is brighter (the insert, about 16 x 8 pixels
  // from this camera); dark, hardly a pixel is brighter than lit.
  const Difference d = brighter(lit, dark);
  EXPECT_GT(d.count, 30) << "the lit insert does not show";
  EXPECT_LT(d.right - d.left, 40) << "more than the insert brightened";
  EXPECT_LT(d.bottom - d.top, 40) << "more than the insert brightened";
  EXPECT_LE(brighter(dark, lit).count, 8);
}

// A ball sent into the first bumper: the frame after the hit shows the
// bumper event's ring on the display and the bumper's insert lit; its
// lamp flashes twice, then the insert is dark again.
TEST_F(DemoTableView, ABumperHitShowsItsEventAndLightsItsInsert) {
  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded());
  VTTable& table = *flow->table(0);
  Table::Light1* insert = lamp(table, "bumper insert 1");
  ASSERT_NE(insert, nullptr);
  Controller::Node idle;
  Controller::Node launch;
  launch.m_launchButton = 1;
  launch.m_launchValue = 1.0f;
  table.GetVTController().SetInputRecord(&idle);
  run(*flow, 90);
  table.GetVTController().SetInputRecord(&launch);
  run(*flow, 2);
  table.GetVTController().SetInputRecord(&idle);
  // The launch's event over, the ball placed below bumper 1 (at -0.05,
  // -0.45) rolling straight at it.
  run(*flow, 20);
  Physics::Ball& ball = *table.FindPhysicsBall(0);
  const u64 before = table.GetScoreBoard()->GetScore();
  run(*flow, 80);
  EXPECT_EQ(insert->currentPower(), 0.0f);
  const u64 scored = table.GetScoreBoard()->GetScore();
  ball.m_position = Rv::Point3_float(-0.05f, 0.0135f, -0.38f);
  ball.m_velocity = Rv::Vector3_float(0.0f, 0.0f, -0.8f);
  ball.m_angularVelocity = Rv::Vector3_float();
  int frames = 0;
  for (; frames < 30 && table.GetScoreBoard()->GetScore() - scored < 100; ++frames) run(*flow, 1);
  ASSERT_LT(frames, 30) << "no bumper hit (" << before << " " << scored << ")";
  run(*flow, 2);
  const std::vector<u8> hit = frame(*flow);
  EXPECT_GT(insert->currentPower(), 0.9f);
  // Lit, the insert is a patch brighter than when dark.
  for (int i = 0; i < 12 && insert->currentPower() > 0.0f; ++i) run(*flow, 1);
  ASSERT_EQ(insert->currentPower(), 0.0f) << "the flash's dark phase";
  const std::vector<u8> dark = frame(*flow);
  const Difference d = brighter(hit, dark);
  EXPECT_GT(d.count, 20) << "the lit insert does not show";
  EXPECT_TRUE(rvtest::matchesGolden("demo_bumper_hit", hit, kWidth, kHeight, 3));
  // Two flashes of a tenth of a second each way, then dark.
  run(*flow, 60);
  EXPECT_EQ(insert->currentPower(), 0.0f);
}

// The view key steps through the table's three cameras, here while the
// ball waits in the lane (the waiting view lets the player's choice
// through): the low camera, the view from above, then the following camera
// again, each a golden frame once the view has come to rest, each unlike
// the one before it.
TEST_F(DemoTableView, TheViewKeyStepsThroughTheTablesCameras) {
  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded());
  VTTable& table = *flow->table(0);
  auto* cameras = dynamic_cast<CameraManager*>(table.FindObjectByID(Rv::PureString("camera")));
  ASSERT_NE(cameras, nullptr);
  Controller::Node idle;
  Controller::Node view;
  view.m_viewButtonHeld = 1;
  table.GetVTController().SetInputRecord(&idle);
  run(*flow, 90);
  std::vector<u8> before = frame(*flow);
  EXPECT_EQ(*cameras->GetActual(), 0);
  const struct {
    s64 index;
    const char* golden;
  } steps[] = {{1, "demo_view_low"}, {2, "demo_view_top"}, {0, "demo_view_follow"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.golden);
    table.GetVTController().SetInputRecord(&view);
    run(*flow, 2);
    table.GetVTController().SetInputRecord(&idle);
    run(*flow, 150);
    const std::vector<u8> shown = frame(*flow);
    EXPECT_EQ(*cameras->GetActual(), step.index);
    EXPECT_EQ(table.GetHost()->camera().mode(), Table::TableCamera::kSingleBall);
    EXPECT_GT(brighter(shown, before).count + brighter(before, shown).count, 2000) << "the view did not change";
    EXPECT_TRUE(rvtest::matchesGolden(step.golden, shown, kWidth, kHeight, 3));
    before = shown;
  }
}

// A pause and its end: the table stands still for the countdown, the
// counter plane showing 3, 2 and 1 in the middle of the screen over the
// table (goldens at each number's start), then play goes on with the plane
// gone.
TEST_F(DemoTableView, TheResumeCountdownShowsThreeTwoOneOverTheStillTable) {
  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded());
  VTTable& table = *flow->table(0);
  const Table::PlayTable& host = *table.GetHost();
  Controller::Node idle;
  table.GetVTController().SetInputRecord(&idle);
  run(*flow, 90);
  const std::vector<u8> before = frame(*flow);
  flow->onPauseRequest();
  run(*flow, 2);
  ASSERT_TRUE(flow->pauseMenu()->shown());
  flow->onPauseRequest();
  ASSERT_FALSE(flow->pauseMenu()->shown());
  const Rv::Point3_float at = table.FindPhysicsBall(0)->m_position;
  const struct {
    s32 countdown;
    s32 shown;
    const char* golden;
  } steps[] = {{191, 3, "demo_countdown_3"}, {127, 2, "demo_countdown_2"}, {63, 1, "demo_countdown_1"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.golden);
    for (int i = 0; i < 200 && host.countdown() != step.countdown; ++i) run(*flow, 1);
    ASSERT_EQ(host.countdown(), step.countdown);
    ASSERT_EQ(host.delayedPauseValue(), step.shown);
    const std::vector<u8> shown = frame(*flow);
    ASSERT_TRUE(host.gui().counter && host.gui().counter->isVisible());
    EXPECT_EQ(table.FindPhysicsBall(0)->m_position.z, at.z) << "the ball moved during the countdown";
    // The number over the table in the middle of the screen, nothing else
    // changed.
    const Difference d = brighter(shown, before);
    EXPECT_GT(d.count, 200) << "the number does not show";
    EXPECT_GT(d.left, kWidth / 2 - 90);
    EXPECT_LT(d.right, kWidth / 2 + 90);
    EXPECT_GT(d.top, kHeight / 2 - 90);
    EXPECT_LT(d.bottom, kHeight / 2 + 90);
    EXPECT_TRUE(rvtest::matchesGolden(step.golden, shown, kWidth, kHeight, 3));
  }
  for (int i = 0; i < 80 && host.countdown() >= 0; ++i) run(*flow, 1);
  ASSERT_LT(host.countdown(), 0);
  run(*flow, 1);
  EXPECT_FALSE(host.gui().counter->isVisible());
  EXPECT_EQ(host.delayedPauseValue(), -1);
}

// The operator menu's first page, opened by its key.
TEST_F(DemoTableView, TheOperatorMenusFirstPage) {
  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded());
  VTTable& table = *flow->table(0);
  Controller::Node idle;
  table.GetVTController().SetInputRecord(&idle);
  run(*flow, 90);
  Game::ControlState keys;
  struct Unset {
    ~Unset() { Game::setDebugKeyControls(nullptr); }
  } unset;
  Game::setDebugKeyControls(&keys);
  keys.onKey(39, true, false);
  run(*flow, 1);
  keys.onKey(39, false, false);
  run(*flow, 1);
  auto* menu = dynamic_cast<OperatorMenu*>(table.FindObjectByID(Rv::PureString("menu")));
  ASSERT_TRUE(menu && menu->IsOpen());
  // In a phase where the blinking texts show.
  run(*flow, 5);
  const std::vector<u8> page = frame(*flow);
  EXPECT_TRUE(rvtest::matchesGolden("demo_menu_first_page", page, kWidth, kHeight, 3));
}

// A table left and started again in one process, on the display's one
// context, draws as it did the first time: started again straight from
// itself (the new table's uploads come before the old one leaves, and the
// two share their textures by name) and after leaving it for another game
// state (whose switch frees the old table's textures before the table
// loads again).
TEST_F(DemoTableView, ATableStartedAgainDrawsAsItDidTheFirstTime) {
  const auto play = [&](TableFlow::GameFlowObject_Table* flow) {
    EXPECT_NE(flow, nullptr);
    if (!flow) return std::vector<u8>();
    // What the game flow does after every switch: the materials and
    // textures only the registries hold are freed (a texture the table's
    // view took off a material while its model still lists it among them).
    Rv::graphicsServices->cleanupMaterials();
    Rv::graphicsServices->cleanupBitmaps();
    Controller::Node idle;
    flow->table(0)->GetVTController().SetInputRecord(&idle);
    run(*flow, 30);
    return frame(*flow);
  };
  // The pixels off by more than 3 in a channel.
  const auto differing = [](const std::vector<u8>& a, const std::vector<u8>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
      bool same = true;
      for (size_t c = 0; c < 3; ++c) same = same && std::abs(int(a[i + c]) - int(b[i + c])) <= 3;
      n += same ? 0 : 1;
    }
    return n;
  };
  const std::vector<u8> first = play(load());
  ASSERT_EQ(first.size(), size_t(kWidth * kHeight * 4));
  // The playfield shows its painted blue (a table drawn without its
  // textures is black or white).
  int blue = 0;
  for (size_t i = 0; i < first.size(); i += 4) blue += first[i + 2] > first[i] + 60 && first[i + 2] > first[i + 1] + 40 ? 1 : 0;
  EXPECT_GT(blue, 10000);

  const std::vector<u8> again = play(load());
  EXPECT_EQ(differing(again, first), 0) << "started again from itself";

  rvtest::Journal journal;
  manager.change(*new rvtest::TestGameState(journal, "menu"));
  const s32 result = rvtest::runChange(manager);
  ASSERT_EQ(result, Rv::FlowManager::kChanged);
  const std::vector<u8> later = play(load());
  EXPECT_EQ(differing(later, first), 0) << "started again after another game state";
}


// The look in the game's default window (450 x 800), while the first ball
// waits at the plunger: the ball shines, the flippers are not the colour
// of the rails, and the dot-matrix display is readable and orange, wholly
// in the window, with nothing standing in front of it and nothing of the
// playfield hidden behind it.
class DemoTableLook : public DemoTableViewAt<450, 800> {
 protected:
  // Where a world point lands in the picture (pixels, top row first) and
  // how far in front of the camera it is; false behind the camera.
  struct OnScreen {
    float x = 0.0f, y = 0.0f, depth = 0.0f;
  };
  static bool toScreen(TableFlow::GameFlowObject_Table& flow, const Rv::Point3_float& world, OnScreen& out) {
    const Rv::Fp::PerspectiveCamera& camera = flow.view(0).camera();
    const Rv::Point3_float view = camera.getInverseWorldMatrix().transformPoint(world);
    if (view.z >= 0.0f) return false;
    const Rv::Point3_float device = camera.project(world);
    out.x = (device.x + 1.0f) * 0.5f * kWidth;
    out.y = (1.0f - device.y) * 0.5f * kHeight;
    out.depth = -view.z;
    return true;
  }
  static Rv::Matrix_float nodeAt(VTTable& table, const char* name) {
    Rv::Fp::Space* space = table.GetHost()->playfield().findSpaceByName(Rv::PureString(name));
    EXPECT_NE(space, nullptr) << name;
    return space ? space->getWorldMatrix() : Rv::Matrix_float();
  }
  // The positions (v lines) of one of the table's OBJ sources.
  static std::vector<Rv::Point3_float> objPositions(const char* file) {
    std::vector<Rv::Point3_float> out;
    std::istringstream text(rvtest::readFile(std::string(RV_SOURCE_DIR) + "/data/tables/demo/" + file));
    std::string line;
    while (std::getline(text, line)) {
      std::istringstream words(line);
      std::string kind;
      Rv::Point3_float p;
      if (words >> kind >> p.x >> p.y >> p.z && kind == "v") out.push_back(p);
    }
    EXPECT_FALSE(out.empty()) << file;
    return out;
  }
  static float luma(const std::vector<u8>& picture, int x, int y) {
    const u8* p = &picture[size_t(y * kWidth + x) * 4];
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
  }
  // The mean colour of the pixels under the world points.
  static Rv::Point3_float meanColour(TableFlow::GameFlowObject_Table& flow, const std::vector<u8>& picture,
                                     const std::vector<Rv::Point3_float>& points) {
    Rv::Point3_float sum;
    int n = 0;
    for (const Rv::Point3_float& point : points) {
      OnScreen at;
      if (!toScreen(flow, point, at) || at.x < 0 || at.y < 0 || at.x >= kWidth || at.y >= kHeight) continue;
      const u8* p = &picture[size_t(int(at.y) * kWidth + int(at.x)) * 4];
      sum = sum + Rv::Point3_float(p[0], p[1], p[2]);
      ++n;
    }
    EXPECT_GT(n, 4) << "too few of the points are in the picture";
    return n ? (1.0f / float(n)) * sum : sum;
  }
};

TEST_F(DemoTableLook, TheBallShinesThePartsDifferAndTheDisplayReads) {
  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded());
  VTTable& table = *flow->table(0);
  std::vector<u8> picture;
  for (int i = 0; i < 60; ++i) picture = frame(*flow);
  ASSERT_EQ(picture.size(), size_t(kWidth * kHeight * 4));
  const Rv::Fp::PerspectiveCamera& camera = flow->view(0).camera();

  // The ball: its screen disc (the inner 3/4 of its radius) has a
  // highlight at least 40% brighter than the disc's mean.
  {
    const Physics::Ball* ball = table.FindPhysicsBall(0);
    ASSERT_NE(ball, nullptr);
    const Rv::Vector3_float right = camera.getWorldMatrix().transformVector(Rv::Vector3_float(1, 0, 0));
    OnScreen centre, edge;
    ASSERT_TRUE(toScreen(*flow, ball->m_position, centre));
    ASSERT_TRUE(toScreen(*flow, ball->m_position + 0.0135f * right, edge));
    const float radius = 0.75f * std::fabs(edge.x - centre.x);
    ASSERT_GT(radius, 3.0f) << "the ball is too small to measure";
    float brightest = 0.0f, sum = 0.0f;
    int n = 0;
    for (int y = int(centre.y - radius); y <= int(centre.y + radius); ++y) {
      for (int x = int(centre.x - radius); x <= int(centre.x + radius); ++x) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
        if ((x + 0.5f - centre.x) * (x + 0.5f - centre.x) + (y + 0.5f - centre.y) * (y + 0.5f - centre.y) >
            radius * radius)
          continue;
        const float l = luma(picture, x, y);
        brightest = std::max(brightest, l);
        sum += l;
        ++n;
      }
    }
    ASSERT_GT(n, 20);
    EXPECT_GE(brightest, 1.4f * sum / float(n)) << "the ball shows no highlight at (" << centre.x << ", "
                                                << centre.y << ")";
  }

  // The flippers' tops against the steel rails' (the plunger lane's wall
  // and the inlane guides): their mean colours lie far apart.
  {
    std::vector<Rv::Point3_float> flippers, rails;
    for (const char* name : {"flipperLeft", "flipperRight"}) {
      const Rv::Matrix_float m = nodeAt(table, name);
      // The bat's top: whichever of its faces across the turning axis is up.
      const float up = m.transformVector(Rv::Vector3_float(0, 0, 1)).y > 0.0f ? 0.011f : -0.011f;
      for (float x = 0.015f; x <= 0.055f; x += 0.01f)
        for (float y = -0.003f; y <= 0.0031f; y += 0.003f) flippers.push_back(m.transformPoint({x, y, up}));
    }
    const Rv::Matrix_float lane = nodeAt(table, "laneWall");
    for (float z = -0.3f; z <= 0.3f; z += 0.05f) rails.push_back(lane.transformPoint({0, 0.04f, z}));
    for (const char* name : {"guideLeft", "guideRight"}) {
      const Rv::Matrix_float m = nodeAt(table, name);
      for (float x = -0.05f; x <= 0.05f; x += 0.02f) rails.push_back(m.transformPoint({x, 0.04f, 0}));
    }
    const Rv::Point3_float flipper = meanColour(*flow, picture, flippers);
    const Rv::Point3_float rail = meanColour(*flow, picture, rails);
    EXPECT_GE(Rv::distance(flipper, rail), 60.0f) << "flippers " << flipper.x << "," << flipper.y << "," << flipper.z
                                                << " rails " << rail.x << "," << rail.y << "," << rail.z;
  }

  // The display: the corners of its screen (the mesh r_dmd.obj shows the
  // display texture's 134 x 38 texels of dot size 1: 32 rows of dots and a
  // frame of 3 round them) and of its case all in the window; the table's
  // font is 7 dots high, and its text at least 20 pixels high at both
  // ends.
  const Rv::Matrix_float display = nodeAt(table, "dmd");
  std::vector<Rv::Point3_float> corners;
  for (const Rv::Point3_float& p : objPositions("r_dmd.obj")) corners.push_back(display.transformPoint(p));
  ASSERT_EQ(corners.size(), 4u);
  OnScreen screen[4];
  float left = kWidth, right = 0, top = kHeight, bottom = 0;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(toScreen(*flow, corners[size_t(i)], screen[i]));
    EXPECT_TRUE(screen[i].x >= 0 && screen[i].x <= kWidth && screen[i].y >= 0 && screen[i].y <= kHeight)
        << "a corner of the display is outside the window: " << screen[i].x << ", " << screen[i].y;
    left = std::min(left, screen[i].x);
    right = std::max(right, screen[i].x);
    top = std::min(top, screen[i].y);
    bottom = std::max(bottom, screen[i].y);
  }
  // Its case round it too; the rectangle below is the case's, the
  // display's whole extent in the picture.
  const Rv::Matrix_float casing = nodeAt(table, "dmdCase");
  std::vector<Rv::Point3_float> caseCorners;
  for (const Rv::Point3_float& p : objPositions("r_dmd_case.obj")) {
    caseCorners.push_back(casing.transformPoint(p));
    OnScreen at;
    ASSERT_TRUE(toScreen(*flow, caseCorners.back(), at));
    EXPECT_TRUE(at.x >= 0 && at.x <= kWidth && at.y >= 0 && at.y <= kHeight)
        << "a corner of the display's case is outside the window: " << at.x << ", " << at.y;
    left = std::min(left, at.x);
    right = std::max(right, at.x);
    top = std::min(top, at.y);
    bottom = std::max(bottom, at.y);
  }
  // Corners 0 and 3 are the left edge, 1 and 2 the right (bottom, top).
  const float leftEdge = std::fabs(screen[3].y - screen[0].y);
  const float rightEdge = std::fabs(screen[2].y - screen[1].y);
  EXPECT_GE(7.0f * std::min(leftEdge, rightEdge) / 38.0f, 20.0f) << "the display's text is too small";
  // Its lit dots orange on black: the bright pixels inside the screen
  // (the score and the ball's number) are red with half as much green or
  // less, and no blue to speak of.
  {
    Rv::Point3_float lit;
    int n = 0;
    for (int y = std::max(0, int(screen[2].y)); y < std::min(kHeight, int(screen[0].y)); ++y) {
      for (int x = std::max(0, int(screen[0].x)); x < std::min(kWidth, int(screen[1].x)); ++x) {
        const u8* p = &picture[size_t(y * kWidth + x) * 4];
        if (std::max({p[0], p[1], p[2]}) < 100) continue;
        lit = lit + Rv::Point3_float(p[0], p[1], p[2]);
        ++n;
      }
    }
    ASSERT_GT(n, 50) << "the display shows nothing lit";
    EXPECT_TRUE(lit.y <= 0.6f * lit.x && lit.z <= 0.25f * lit.x)
        << "the display's dots are not orange: mean " << lit.x / n << "," << lit.y / n << "," << lit.z / n;
  }

  // Nothing in front of it and nothing of the playfield behind it: no
  // small part's bounding sphere (bumpers, targets, posts) reaches over
  // the display's rectangle, on either side of its plane, nor do the
  // playfield's far corners; no corner of the cabinet or the far wall
  // stands over it on the camera's side of its plane.
  const Rv::Vector3_float normal = Rv::cross(corners[1] - corners[0], corners[3] - corners[0]).getNormalized();
  const Rv::Point3_float eye(camera.getWorldMatrix().getTranslation());
  const float eyeSide = Rv::dot(eye - corners[0], normal);
  const Rv::Vector3_float across = camera.getWorldMatrix().transformVector(Rv::Vector3_float(1, 0, 0));
  const auto overDisplay = [&](const Rv::Point3_float& centre, float radius, const std::string& what,
                               bool behindCounts) {
    const float side = Rv::dot(centre - corners[0], normal);
    const bool behind = side * eyeSide < 0.0f && std::fabs(side) >= radius;
    if (behind && !behindCounts) return;
    OnScreen at, rim;
    if (!toScreen(*flow, centre, at) || !toScreen(*flow, centre + radius * across, rim)) return;
    const float r = std::fabs(rim.x - at.x);
    EXPECT_FALSE(at.x + r > left && at.x - r < right && at.y + r > top && at.y - r < bottom)
        << what << (behind ? " is hidden behind" : " stands in front of") << " the display at (" << at.x << ", "
        << at.y << ")";
  };
  for (Rv::Fp::Space* node : table.GetHost()->playfield().spaces()) {
    Rv::Fp::Renderable* renderable = node->renderable();
    if (!renderable || !node->isVisibleInTree() || node->name() == Rv::PureString("dmd") ||
        node->name() == Rv::PureString("dmdCase"))
      continue;
    Rv::BoundingSphere_float sphere;
    renderable->getBoundingSphere(*node, sphere);
    if (sphere.radius > 0.1f) continue;  // the playfield, walls and cabinet: their corners below
    overDisplay(sphere.centre, sphere.radius, std::string(node->name().data(), size_t(node->name().length())), true);
  }
  for (const char* name : {"corner_tl", "corner_tr"})
    overDisplay(Rv::Point3_float(nodeAt(table, name).getTranslation()), 0.0f, name, true);
  for (const auto& [name, file] : {std::pair{"cabinet", "r_cabinet.obj"}, std::pair{"wallFar", "r_wall_x.obj"}}) {
    const Rv::Matrix_float m = nodeAt(table, name);
    for (const Rv::Point3_float& p : objPositions(file)) overDisplay(m.transformPoint(p), 0.0f, name, false);
  }

  // In every camera the demo uses: the display stands wholly beyond the
  // playfield's far edge and every camera node in front of it, so no
  // line of sight from a camera (or between two of its nodes, where the
  // tracking cameras move) to the playfield or a ball on it meets the
  // display.
  const float farEdge = nodeAt(table, "corner_tl").getTranslation().z;
  for (const std::vector<Rv::Point3_float>* set : {&corners, &caseCorners})
    for (const Rv::Point3_float& p : *set) EXPECT_LT(p.z, farEdge) << "a corner of the display over the playfield";
  for (const char* name : {"Camera_01", "track_camera_bottom", "track_camera_top", "low_camera_bottom",
                           "low_camera_top", "top_camera", "pip_camera", "camera"})
    EXPECT_GT(nodeAt(table, name).getTranslation().z, farEdge) << name << " is not in front of the far edge";
}

}  // namespace
}  // namespace flowtest
