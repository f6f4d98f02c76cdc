// The demo table's operator menu: its key opens it, and while it is open
// the table reports itself not active; the audit of games played counts a
// finished game and comes back from the profile's file at the next start;
// the balls-per-game adjustment set to 5 through the menu gives a 5-ball
// game once the menu is left.
#include "DemoFixture.h"

#include "CVantor/ORV/Runtime/ProfileFolder.h"

#include "BallManager/BallManager.h"
#include "Game/Controller.h"
#include "Game/Controls.h"
#include "OperatorMenu/Booking.h"
#include "OperatorMenu/OperatorMenu.h"
#include "OperatorMenu/Setting.h"
#include "OperatorMenu/SettingsHandler.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Profile/UserProfile.h"
#include "GUI/GUI.h"
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"
#include "QOM_GUI/Components/GUIMsgBoxProcess.h"
#include "Table/PlayTable.h"
#include "TableFlow/GameTableEnvironment.h"
#include "support/MsgBoxLayerDouble.h"

namespace flowtest {
namespace {

class DemoTableMenu : public DemoTableFixture {
 protected:
  void SetUp() override {
    DemoTableFixture::SetUp();
    launch.m_launchButton = 1;
    launch.m_launchValue = 1.0f;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) flow->process(1.0f / 60.0f);
  }
  // A game of n balls, each launched and drained; answers the balls
  // served before the game ended.
  s32 playAGame(BallManager& balls, s32 n = 3) {
    s32 served = 0;
    for (; served < n + 2; ++served) {
      frames(90);
      if (!*balls.GetRun()) break;
      const s64 left = *balls.GetBallsLeft();
      table->GetVTController().SetInputRecord(&launch);
      frames(2);
      table->GetVTController().SetInputRecord(&idle);
      for (int i = 0; i < 900 && *balls.GetBallsLeft() == left && *balls.GetRun(); ++i) frames(1);
    }
    frames(2);
    return served;
  }
  // One frame with the menu buttons pressed (1 Enter, 2 Back, 0x10 Right).
  void press(u32 buttons) {
    Controller::Node node;
    node.m_buttons = buttons;
    node.m_pressed = buttons;
    table->GetVTController().SetInputRecord(&node);
    frames(1);
    table->GetVTController().SetInputRecord(&idle);
    frames(1);
  }
  // Opens the menu with its key, the keyboard's 0 as with --debug-keys.
  void openMenu() {
    Game::ControlState keys;
    struct Unset {
      ~Unset() { Game::setDebugKeyControls(nullptr); }
    } unset;
    Game::setDebugKeyControls(&keys);
    keys.onKey(39, true, false);
    frames(1);
    keys.onKey(39, false, false);
    frames(1);
  }
  // The table's node of the profile (the demo's context id), emptied but
  // for the table's default high scores (a game ends without an entry).
  void resetProfileNode() {
    if (sTableNodeBase* node = userProfile.m_TablesSection.GetNode(info.contextId)) node->Reset();
    giveDefaultHighScores();
  }
  // The table loaded, its controller at rest; whether it loaded.
  bool start() {
    flow = load();
    if (!flow || !flow->loaded()) return false;
    table = flow->table(0);
    table->GetVTController().SetInputRecord(&idle);
    return true;
  }

  TableFlow::GameFlowObject_Table* flow = nullptr;
  VTTable* table = nullptr;
  Controller::Node idle;
  Controller::Node launch;
};

// The factory-settings box on the demo table, through the message-box
// handler and a layer without a movie: the table holds (its resume
// countdown stands at its start) while the box is up, and "OPERATOR_MENU" opens the
// table's operator menu.
TEST_F(DemoTableMenu, TheFactorySettingsBoxHoldsTheTableAndOpensTheMenu) {
  ASSERT_TRUE(start());
  rvtest::MsgBoxScope boxes;
  rvtest::MsgBoxLayerDouble* layer = boxes.layer.get();
  cGUIMsgBoxHandler* handler = boxes.handler;
  const auto frame = [&] {
    layer->Process(1.0f / 60.0f);
    PlatformLib::gProcessManager.Update();
    frames(1);
  };
  frame();
  auto* env = dynamic_cast<TableFlow::GameTableEnvironment*>(&table->GetHost()->environment());
  ASSERT_NE(env, nullptr);
  env->showFactorySettingsBox(*table->GetHost());
  for (int i = 0; i < 5; ++i) frame();
  ASSERT_EQ(layer->shown.size(), 1u);
  auto* request = dynamic_cast<cGUIDefaultMsgBoxInstance*>(layer->shown[0]);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->GetLogName(), Rv::PureString("NOT_FACTORY_SETTINGS_POPUP"));
  EXPECT_EQ(request->m_Kind, 4u);
  ASSERT_EQ(request->GetButtonCount(), 2);
  EXPECT_EQ(request->GetButton(0).m_TextKey.view(), Rv::PureString("MBOK"));
  EXPECT_EQ(request->GetButton(1).m_TextKey.view(), Rv::PureString("OPERATOR_MENU"));
  EXPECT_TRUE(env->messageBoxActive());
  frame();
  const s32 held = table->GetHost()->countdown();
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_GE(held, Table::Table::kCountdownFrames - 1);
  EXPECT_EQ(table->GetHost()->countdown(), held) << "the box holds the table";
  auto* menu = dynamic_cast<OperatorMenu*>(table->FindObjectByID(Rv::PureString("menu")));
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->IsOpen());
  ASSERT_TRUE(layer->Answer(1));
  for (int i = 0; i < 8; ++i) frame();
  EXPECT_FALSE(handler->IsActive());
  EXPECT_FALSE(env->messageBoxActive());
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_TRUE(env->factorySettingsBox()->IsFinished());
}

TEST_F(DemoTableMenu, ItsKeyOpensItAndTheTableIsNotActiveMeanwhile) {
  ASSERT_TRUE(start());
  frames(90);
  table->GetVTController().SetInputRecord(&launch);
  frames(2);
  table->GetVTController().SetInputRecord(&idle);
  frames(5);
  auto* menu = dynamic_cast<OperatorMenu*>(table->FindObjectByID(Rv::PureString("menu")));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(table->IsActive()) << "a ball is in play";
  EXPECT_FALSE(menu->IsOpen());
  ASSERT_GE(table->GetHost()->findDebugKey(Rv::PureString("0")), 0) << "the menu's key is not registered";
  openMenu();
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_FALSE(table->IsActive());
  frames(30);
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_FALSE(table->IsActive());
}

TEST_F(DemoTableMenu, TheGamesPlayedAuditCountsAFinishedGame) {
  ASSERT_TRUE(start());
  auto* balls = dynamic_cast<BallManager*>(&table->GetBallManager());
  auto* audit = dynamic_cast<Booking*>(table->FindObjectByID(Rv::PureString("games played")));
  ASSERT_TRUE(balls && audit);
  ASSERT_NE(audit->GetHandler(), nullptr) << "the audit is not bound to the settings handler";
  const s64 before = audit->GetHandler()->GetBooking(audit).second.AsInt();
  playAGame(*balls);
  ASSERT_FALSE(*balls->GetRun());
  const BookingValuePair after = audit->GetHandler()->GetBooking(audit);
  EXPECT_EQ(after.second.AsInt(), before + 1);
}

// The count reaches the profile's file: the table's end writes it, and the
// next start, read from that file alone, has it back.
TEST_F(DemoTableMenu, TheGamesPlayedAuditSurvivesARestartThroughTheProfileFile) {
  resetProfileNode();
  const std::string docs = tabletest::UseProfileFolder();
  ASSERT_TRUE(start());
  auto* balls = dynamic_cast<BallManager*>(&table->GetBallManager());
  auto* audit = dynamic_cast<Booking*>(table->FindObjectByID(Rv::PureString("games played")));
  ASSERT_TRUE(balls && audit && audit->GetHandler());
  const s64 before = audit->GetHandler()->GetBooking(audit).second.AsInt();
  EXPECT_EQ(before, 0) << "a fresh profile has counted no game";
  EXPECT_EQ(playAGame(*balls), 3);
  ASSERT_FALSE(*balls->GetRun()) << *balls->GetBallsLeft();
  manager.removeCurrent();
  tabletest::FlushProfile();
  ASSERT_FALSE(tabletest::ProfileFile(docs).empty()) << "the table's end wrote no profile";

  // The next start, from the file only.
  resetProfileNode();
  ASSERT_TRUE(tabletest::ReloadProfile(docs));
  flow = load();
  ASSERT_NE(flow, nullptr);
  table = flow->table(0);
  audit = dynamic_cast<Booking*>(table->FindObjectByID(Rv::PureString("games played")));
  ASSERT_TRUE(audit && audit->GetHandler());
  EXPECT_EQ(audit->GetHandler()->GetBooking(audit).second.AsInt(), before + 1);
  manager.removeCurrent();
  resetProfileNode();
}

// Through the menu's inputs: the adjustments' folder, balls per game
// stepped from 3 to 5 and saved, then Back out of the menu, which resets
// the table: the game that starts has five balls.
TEST_F(DemoTableMenu, BallsPerGameSetToFiveGivesAFiveBallGameOnceTheMenuIsLeft) {
  resetProfileNode();
  // Local high scores no five-ball game here beats: its end comes without
  // an initials entry.
  sTableNodeBase* node = userProfile.m_TablesSection.GetNode(info.contextId);
  ASSERT_NE(node, nullptr);
  for (int i = 0; i < sTableNodeBase::kMaxLocalHighScores; ++i) {
    node->AddLocalHighScore(Rv::PureUcs2(reinterpret_cast<const u16*>(u"TOP"), 3), 1000000);
  }
  tabletest::UseProfileFolder();
  ASSERT_TRUE(start());
  auto* balls = dynamic_cast<BallManager*>(&table->GetBallManager());
  auto* menu = dynamic_cast<OperatorMenu*>(table->FindObjectByID(Rv::PureString("menu")));
  auto* setting = dynamic_cast<Setting*>(table->FindObjectByID(Rv::PureString("balls per game")));
  ASSERT_TRUE(balls && menu && setting);
  ASSERT_NE(setting->Handler(), nullptr) << "the adjustment is not bound to the settings handler";
  EXPECT_EQ(setting->GetAct(), 3) << "the factory value";
  frames(10);
  EXPECT_EQ(*balls->GetBallsLeft(), 3);

  openMenu();
  ASSERT_TRUE(menu->IsOpen());
  // The main page: its second entry is the adjustments' folder.
  press(0x10);
  press(1);
  // The folder shows the adjustment; Enter edits it, Right steps to 5,
  // Enter saves it.
  press(1);
  EXPECT_EQ(setting->EditState(), 1);
  press(0x10);
  EXPECT_EQ(setting->GetAct(), 5);
  press(1);
  EXPECT_EQ(setting->Stored().AsInt(), 5);
  // Back out: the notice, the adjustment, the folder, the main page.
  for (int i = 0; i < 8 && menu->IsOpen(); ++i) press(2);
  EXPECT_FALSE(menu->IsOpen()) << "Back on the main page leaves the menu";
  frames(10);
  ASSERT_TRUE(*balls->GetRun()) << "leaving the menu starts a game";
  EXPECT_EQ(*balls->GetBallsLeft(), 5);
  EXPECT_EQ(playAGame(*balls, 5), 5);
  EXPECT_FALSE(*balls->GetRun());
  manager.removeCurrent();
  resetProfileNode();
}

}  // namespace
}  // namespace flowtest
