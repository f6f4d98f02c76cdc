// The engine version of the table description ("vantorVersion=") reaches
// the table engine that the flow object builds, and the objects keep the
// behaviour of that version in play: the demo table with its camera
// manager's multiball choice, whose ball-tracking camera is marked as a
// multiball camera, shows that camera's top view fixed from version 3 on
// and follows the ball below it. A description without the key, or with
// a value that is no version, runs as version 1 and says so. The ramp,
// mechanism and lamp handler of a demo variant keep their version's
// branches in play too.
#include "DemoFixture.h"

#include "Camera/CameraManager.h"
#include "Lamps/LampHandler.h"
#include "Sensors/Mechanics.h"
#include "Sensors/Ramp.h"
#include "Sensors/Sensor.h"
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

// A slot of a table object called as a connection calls it.
void call(VTTarget* object, const char* slot) {
  ASSERT_NE(object, nullptr);
  const s32 i = object->FindSlot(Rv::PureString(slot));
  ASSERT_GE(i, 0) << "no slot " << slot;
  object->GetDesc()->slots[i].setter._Call(object, nullptr);
}

// The demo with a ramp over the plunger lane's sensors in the targets'
// game mode, a mechanism of its own on the targets' animation (clips for
// states 1 and 3, none for its first state) and a lamp handler over the
// inserts. In play, by the description's version: the
// ramp given back its head sensor stops listening to it from version 2 on;
// the mechanism switched on in its clipless first state, its player having
// played nothing, stays in motion from version 2 on (before, it comes to
// rest); the lamp handler's "releaseAllController" also releases its pushed
// states above version 2.
TEST_F(DemoTableEngineVersion, RampMechanismAndLampHandlerBranchesRunInPlay) {
  const std::string base = variant("version_branches", [](std::string& text) {
    // Two types appended to the end of the type table.
    const size_t table = text.find("setupTypeTable([\n");
    ASSERT_NE(table, std::string::npos);
    const size_t at = text.find("\n])\n", table);
    ASSERT_NE(at, std::string::npos);
    s32 types = 0;
    for (size_t p = text.find("\n    \"", table); p < at; p = text.find("\n    \"", p + 1)) ++types;
    text.replace(at, 4, "\n    \"LampHandler\",\n    \"Ramp\",\n])\n");
    const std::string handler = std::to_string(types), ramp = std::to_string(types + 1);
    text += "versionRamp = obj(" + ramp + ", \"version ramp\")\n"
            "versionRamp.head = lane\nversionRamp.tail = laneExit\nversionRamp.off = drain\n"
            "versionRamp.Owner = targetsMode\n"
            "versionMech = obj(51, \"version mechanism\")\nversionMech.Animation = \"hits\"\n"
            "versionMech.clip1 = \"target_made\"\nversionMech.clip3 = \"target_up\"\n"
            "versionLamps = obj(" + handler + ", \"version lamps\")\nversionLamps.lamps = inserts\n"
            "versionLamps.OnFx = targetLampOn\nversionLamps.OffFx = targetLampOff\n"
            "versionLamps.BlinkFx = targetLampOff\n";
  });
  struct Case {
    const char* description;
    bool rampDetaches;
    bool mechanismMoves;
    bool stackReleased;
  };
  const Case cases[] = {
      {"vantorVersion=4\n", true, true, true},
      {"vantorVersion=3\n", true, true, true},
      {"vantorVersion=2\n", true, true, false},
      {"", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    info.basePath.set(Rv::PureString(base.c_str()));
    describe(info, std::string("name=Demo\nshortName=DEMO\ncontextId=60\n") + c.description);
    Run g = play(Rv::PureString(base.c_str()));
    ASSERT_TRUE(g.flow);
    // The game has started: the targets' mode runs with the player's ball.
    g.frames(90);

    auto* ramp = dynamic_cast<Ramp*>(g.table->FindObjectByID(Rv::PureString("version ramp")));
    auto* head = dynamic_cast<VTSensor*>(g.table->FindObjectByID(Rv::PureString("lane")));
    ASSERT_NE(ramp, nullptr);
    ASSERT_NE(head, nullptr);
    call(ramp, "setOn");
    ASSERT_TRUE(head->HasListener(ramp));
    ramp->Deallocate(head);
    EXPECT_EQ(!head->HasListener(ramp), c.rampDetaches);

    auto* mech = dynamic_cast<MechanicsBase*>(g.table->FindObjectByID(Rv::PureString("version mechanism")));
    ASSERT_NE(mech, nullptr);
    // Its first state has no clip: its player has played nothing.
    ASSERT_EQ(mech->GetState(), 0);
    ASSERT_NE(mech->GetPlayer(), nullptr);
    ASSERT_EQ(mech->GetPlayer()->m_finishedClip, -1);
    call(mech, "enableProcess");
    EXPECT_EQ(mech->Changeing(), c.mechanismMoves);

    auto* lamps = dynamic_cast<LampHandler*>(g.table->FindObjectByID(Rv::PureString("version lamps")));
    ASSERT_NE(lamps, nullptr);
    ASSERT_GT(lamps->LampCount(), 0);
    call(lamps, "allOn");
    call(lamps, "push1");
    call(lamps, "releaseAllController");
    EXPECT_EQ(lamps->GetLampState(0), -1);
    call(lamps, "pop1");
    EXPECT_EQ(lamps->GetLampState(0), c.stackReleased ? -1 : 1);
    manager.removeCurrent();
  }
}

}  // namespace
}  // namespace flowtest
