// The engine version of the table description ("vantorVersion=") reaches
// the table engine that the flow object builds, and the objects keep the
// behaviour of that version in play: the demo table with its camera
// manager's multiball choice, whose ball-tracking camera is marked as a
// multiball camera, shows that camera's top view fixed from version 3 on
// and follows the ball below it. A description without the key, or with
// a value that is no version, runs as version 1 and says so.
#include "DemoFixture.h"

#include "Camera/CameraManager.h"
#include "Game/TableInfo.h"
#include "Table/PlayTable.h"
#include "Table/TableCamera.h"

#include "rv/MemoryInputStream.h"

#include "Game/GameLog.h"
#include "support/LogCapture.h"

namespace flowtest {
namespace {

using DemoTableEngineVersion = DemoGame;

// The description's text read as the scan reads it.
void describe(TableInfo& info, const std::string& text) {
  const Rv::String base = info.basePath;
  Rv::MemoryInputStream stream(text.data(), s32(text.size()));
  parseTableCfg(stream, info);
  info.basePath = base;
  info.contextId = Game::kDemoTableContextId;
}

TEST_F(DemoTableEngineVersion, TheDescriptionsVersionRunsInPlay) {
  const std::string base = variant("multiball_camera", [](std::string& text) {
    replace("    \"CameraManager\",\n", "    \"CameraManagerNG\",\n")(text);
    replace("ballCam.index = 0\n", "ballCam.index = 0\nballCam.MultiballCamera = True\n")(text);
  });
  struct Case {
    const char* description;
    s32 version;
    bool logged;
    Table::TableCamera::Mode inPlay;
  };
  const Case cases[] = {
      {"vantorVersion=4\n", 4, false, Table::TableCamera::kFixed},
      {"vantorVersion=3\n", 3, false, Table::TableCamera::kFixed},
      {"vantorVersion=2\n", 2, false, Table::TableCamera::kSingleBall},
      {"", 1, true, Table::TableCamera::kSingleBall},
      {"vantorVersion=four\n", 1, true, Table::TableCamera::kSingleBall},
      {"vantorVersion=0\n", 1, true, Table::TableCamera::kSingleBall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Game::log_game.setLevel(Rv::logNotice);
    rvtest::LogCapture log(Game::log_game);
    info.basePath.set(Rv::PureString(base.c_str()));
    describe(info, std::string("name=Demo\nshortName=DEMO\ncontextId=60\n") + c.description);
    bool logged = false;
    for (const std::string& m : log.messages) logged |= m.find("engine version 1") != std::string::npos ||
                                                        m.find("no engine version") != std::string::npos;
    EXPECT_EQ(logged, c.logged);

    Run g = play(Rv::PureString(base.c_str()));
    ASSERT_TRUE(g.flow);
    EXPECT_EQ(g.table->GetEngineVersion(), c.version);
    EXPECT_EQ(g.table->GetHostValue(), c.version);
    auto* cameras = dynamic_cast<CameraManagerNG*>(g.table->FindObjectByID(Rv::PureString("camera")));
    ASSERT_NE(cameras, nullptr);
    Table::TableCamera& view = g.table->GetHost()->camera();
    // The ball waits under the fixed view; launched, it goes up the lane
    // under the manager's choice.
    g.frames(90);
    EXPECT_EQ(view.mode(), Table::TableCamera::kFixed);
    g.input.press(Game::Control::Launch, g.frame, 2);
    g.frames(27);
    EXPECT_EQ(view.mode(), c.inPlay);
    manager.removeCurrent();
  }
}

}  // namespace
}  // namespace flowtest
