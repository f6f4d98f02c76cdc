#include "FlowFixture.h"

#include "Game/Controller.h"
#include "Game/Controls.h"
#include "Process/Net.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Profile/UserProfile.h"
#include "TableFlow/HotseatResultInterface.h"
#include "QOM_GUI/Components/QOMPlayedMetaGame.h"
#include "rv/graphics/Gamepad.h"
#include "support/InGameDoubles.h"
#include "support/InputDoubles.h"
#include "Table/Table.h"

#include "rv/FlowManager.h"

#include <thread>

namespace flowtest {
namespace {

using TableFlow::GameFlowObject_Table;

constexpr float kDt = 1.0f / 60.0f;

TEST_F(FlowTest, ALoadedTablePlaysItsFramesAndItsMusic) {
  load(0);
  ASSERT_TRUE(flow->loaded()) << (parts.failures.empty() ? "" : parts.failures[0]);
  EXPECT_EQ(GameFlowObject_Table::m_Instance, flow.get());
  EXPECT_EQ(Table::gameType, 0);
  EXPECT_EQ(flow->table(1), nullptr);
  EXPECT_FALSE(flow->physicsThreadRunning());
  EXPECT_EQ(parts.music.log, (std::vector<std::string>{"start 3"}));
  Table::PlayTable* host = flow->table(0)->GetHost();
  const u32 before = host->frameNumber();
  for (int i = 0; i < 5; ++i) flow->process(kDt);
  EXPECT_EQ(host->frameNumber(), before + 5);
  flow->destroy();
  EXPECT_EQ(flow->table(0), nullptr);
  flow.reset();
  EXPECT_EQ(GameFlowObject_Table::m_Instance, nullptr);
}

TEST_F(FlowTest, TheGameTypeMustBeOneOfThePlayableOnes) {
  flow = std::make_unique<GameFlowObject_Table>(&parts);
  for (s32 type : {-2, 5}) {
    EXPECT_FALSE(flow->setMetaInfo(info, type, Rv::PureString("table.rvm"), Rv::PureString("score.rvm"))) << type;
  }
  for (s32 type : {-1, 0, 1, 2, 4}) {
    EXPECT_TRUE(flow->setMetaInfo(info, type, Rv::PureString("table.rvm"), Rv::PureString("score.rvm"))) << type;
    EXPECT_EQ(Table::gameType, type);
  }
}

TEST_F(FlowTest, TheNotSignedInBoxIsShownOncePerRunInSinglePlayOnly) {
  struct Case {
    s32 gameType;
    bool online;
    bool reset;   // a new run of the program
    bool direct;  // started without the menus (--table)
    size_t boxes;
  };
  // A direct start shows none, and leaves the run's one to the first table
  // chosen in the menus.
  const Case cases[] = {{0, false, true, false, 1}, {0, false, false, false, 0}, {2, false, true, false, 0},
                        {-1, false, true, false, 0}, {0, true, true, false, 0},  {0, false, true, false, 1},
                        {0, false, true, true, 0},   {0, false, false, false, 1}};
  for (const Case& c : cases) {
    if (c.reset) GameFlowObject_Table::resetNotSignedInBox();
    // The parts ask the online layer.
    net.Reset();
    if (c.online) {
      net.SetOnline(true);
      net.OnUserLoggedIn(5, "P");
    }
    ASSERT_EQ(net.IsUserOnline(), c.online);
    services.journal.clear();
    make(c.gameType);
    flow->setDirectStart(c.direct);
    ASSERT_EQ(flow->addTo(loads), 0);
    flow->initialize(uploads);
    flow->upload();
    flow->postInitialize();
    EXPECT_EQ(services.journal.count("message box ACHIEVEMENT_NOT_ACCESSIBLE_GAMECENTER MBOK"), c.boxes)
        << c.gameType << " online " << c.online << " direct " << c.direct;
    flow->destroy();
    flow.reset();
  }
  net.Reset();
}

TEST_F(FlowTest, ATableThatCannotBeLoadedEndsTheChangeWithItsMessage) {
  skeletonText = skeleton("ScoreBoard");
  files.addFile(Rv::PureString("tables/flow/game/VT/skeleton_00.py"), skeletonText.data(), s32(skeletonText.size()));
  load(0);
  EXPECT_FALSE(flow->loaded());
  EXPECT_TRUE(flow->failed());
  // Told in the first frame, once.
  EXPECT_TRUE(parts.failures.empty());
  flow->process(kDt);
  flow->process(kDt);
  ASSERT_EQ(parts.failures.size(), 1u);
  EXPECT_NE(parts.failures[0].find("ScoreBoard"), std::string::npos) << parts.failures[0];
  // No frame of the table runs, no music starts.
  flow->render();
  EXPECT_TRUE(parts.music.log.empty());
}

TEST_F(FlowTest, InTheGameAFailedTableHandsTheFlowBackToTheMenus) {
  skeletonText = skeleton("BallManager");
  files.addFile(Rv::PureString("tables/flow/game/VT/skeleton_00.py"), skeletonText.data(), s32(skeletonText.size()));
  // The game's own parts.
  flow = std::make_unique<GameFlowObject_Table>();
  ASSERT_TRUE(flow->setMetaInfo(info, 0, Rv::PureString("table.rvm"), Rv::PureString("score.rvm")));
  ASSERT_EQ(flow->addTo(loads), 0);
  flow->initialize(uploads);
  flow->upload();
  flow->postInitialize();
  const s32 failedBefore = gameFlow.failedChanges();
  flow->process(kDt);
  EXPECT_EQ(gameFlow.failedChanges(), failedBefore + 1);
  EXPECT_TRUE(gameFlow.isChanging());
  EXPECT_EQ(services.gui.startersMade, 1);
  gameFlow.shutdown();
  EXPECT_FALSE(gameFlow.isChanging());
}

TEST_F(FlowTest, ARefusedSkeletonRefusesToEnter) {
  const std::string bad = "setupTypeTable([\n    \"NoSuchClass\",\n])\nbd = Test\no = obj(4, \"o\")\n";
  files.addFile(Rv::PureString("tables/flow/game/VT/skeleton_00.py"), bad.data(), s32(bad.size()));
  make(0);
  EXPECT_NE(flow->addTo(loads), 0);
}

TEST_F(FlowTest, SideBySideTheTwoHostFramesRunAtTheSameTime) {
  Meeting meeting;
  parts.meeting = &meeting;
  load(-1);
  ASSERT_TRUE(flow->loaded());
  ASSERT_NE(flow->table(1), nullptr);
  EXPECT_TRUE(flow->physicsThreadRunning());
  for (int i = 0; i < 3; ++i) flow->process(kDt);
  // Each host's broad phase met the other's in every frame.
  EXPECT_EQ(meeting.met(), 6);
  EXPECT_EQ(parts.physics[0]->frames.load(), 3);
  EXPECT_EQ(parts.physics[1]->frames.load(), 3);
}

TEST_F(FlowTest, SideBySideThePostProcessingWaitsForTheSecondHost) {
  Meeting meeting;
  parts.meeting = &meeting;
  host.watch = [this] { return parts.physics[1] ? parts.physics[1]->frames.load() : -1; };
  load(-1);
  flow->process(kDt);
  ASSERT_FALSE(host.seenAtFirstPost.empty());
  EXPECT_EQ(host.seenAtFirstPost[0], 1);
}

TEST_F(FlowTest, SideBySideTheTablesTakeTheHalvesUnlessThePauseMenuFillsTheScreen) {
  load(-1);
  flow->render();
  EXPECT_EQ(flow->renderedTarget(0), 1);
  EXPECT_EQ(flow->renderedTarget(1), 2);
  flow->destroy();
  flow.reset();
  parts.customViewportMenu = true;
  load(-1);
  flow->render();
  EXPECT_EQ(flow->renderedTarget(0), 0);
  EXPECT_EQ(flow->renderedTarget(1), -1);
  // One table alone always fills the screen.
  flow->destroy();
  flow.reset();
  parts.customViewportMenu = false;
  load(0);
  flow->render();
  EXPECT_EQ(flow->renderedTarget(0), 0);
}

TEST_F(FlowTest, StoppingSideBySidePlayNeverDeadlocks) {
  Meeting meeting;
  parts.meeting = &meeting;
  {
    // Loaded and playing.
    load(-1);
    flow->process(kDt);
    flow->destroy();
    EXPECT_FALSE(flow->physicsThreadRunning());
    flow.reset();
  }
  {
    // Initialised, never post-initialised: destroy stops the thread.
    make(-1);
    ASSERT_EQ(flow->addTo(loads), 0);
    flow->initialize(uploads);
    EXPECT_TRUE(flow->physicsThreadRunning());
    flow->destroy();
    EXPECT_FALSE(flow->physicsThreadRunning());
    flow.reset();
  }
  {
    // The same, left to the destructor.
    make(-1);
    ASSERT_EQ(flow->addTo(loads), 0);
    flow->initialize(uploads);
    flow.reset();
  }
}

TEST_F(FlowTest, AFlowStoppedWhileTheTableIsAddedEndsCleanly) {
  rvtest::Gate gate;
  parts.gate = &gate;
  Rv::FlowManager manager;
  make(-1);
  manager.change(*flow.release());
  gate.waitForArrival();
  manager.stopChange();
  gate.open();
  const s32 result = rvtest::runChange(manager);
  EXPECT_FALSE(manager.isChanging());
  EXPECT_EQ(result, Rv::FlowManager::kStopped);
  EXPECT_EQ(GameFlowObject_Table::m_Instance, nullptr);
}

TEST_F(FlowTest, ThePauseMenuHoldsTheTableUntilThePauseKey) {
  load(0);
  Table::PlayTable* host = flow->table(0)->GetHost();
  flow->process(kDt);
  flow->onPauseRequest();
  flow->process(kDt);
  ASSERT_TRUE(flow->pauseMenu()->shown());
  flow->process(kDt);
  flow->process(kDt);
  EXPECT_EQ(host->countdown(), Table::Table::kCountdownFrames);
  // The pause key again: the countdown runs.
  flow->onPauseRequest();
  EXPECT_FALSE(flow->pauseMenu()->shown());
  flow->process(kDt);
  flow->process(kDt);
  EXPECT_EQ(host->countdown(), Table::Table::kCountdownFrames - 2);
}

// The menu knows the game type from its start and each time it changes (a
// restored game's).
TEST_F(FlowTest, ThePauseMenuIsToldTheGameType) {
  load(2);
  ASSERT_NE(parts.menu, nullptr);
  flow->environment(0).setFlowGameType(3);
  EXPECT_EQ(parts.menu->calls, (std::vector<std::string>{"game type 2", "game type 3"}));
}

// A multiplay-like meta game gets one information layer per table (the
// second in side-by-side play), drawn in that table's GUI scene; one that is
// not multiplay-like (the hot-seat game) gets none. The GUI sees the meta
// game while the flow object holds it.
TEST_F(FlowTest, AMultiplayLikeMetaGameGetsAnInformationLayerPerTable) {
  struct Case {
    s32 gameType;
    bool multiplayLike;
    std::vector<std::string> layers;
  };
  const Case cases[] = {
      {1, true, {"MetaGameLayer1 2"}},
      {-1, true, {"MetaGameLayer1 2", "MetaGameLayer2 3"}},
      {2, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gameType);
    auto owned = std::make_unique<rvtest::RecordingMetaGame>();
    rvtest::RecordingMetaGame& metaGame = *owned;
    metaGame.multiplayLike = c.multiplayLike;
    make(c.gameType);
    flow->setMetaGame(std::move(owned));
    EXPECT_EQ(QOMGui::playedMetaGame(), &metaGame);
    ASSERT_EQ(flow->addTo(loads), 0);
    ASSERT_NE(parts.menu, nullptr);
    std::vector<std::string> layers;
    for (const std::string& call : parts.menu->calls)
      if (call.rfind("MetaGameLayer", 0) == 0) layers.push_back(call);
    EXPECT_EQ(layers, c.layers);
    for (std::size_t i = 0; i < parts.menu->layerEngines.size(); ++i) {
      EXPECT_EQ(parts.menu->layerEngines[i], flow->table(s32(i)));
      EXPECT_EQ(parts.menu->layerScenes[i], &flow->view(s32(i)).guiScene());
    }
    flow->destroy();
    flow.reset();
    EXPECT_EQ(QOMGui::playedMetaGame(), nullptr);
  }
}

TEST_F(FlowTest, ALaunchPressReleasesTheTableFromThePauseMenu) {
  load(0);
  // The desktop's controls: launch is the launch code's button.
  rvtest::RecordingControllerSettings settings;
  Game::ControllerSettings* previous = controller.settings();
  controller.setSettings(&settings);
  Game::ControlState controls;
  Rv::GamepadSource source;
  Rv::gamepadSource = &source;
  auto frame = [&] {
    controls.publish(source);
    controller.process(kDt);
    flow->process(kDt);
  };
  frame();
  flow->onPauseRequest();
  frame();
  frame();
  ASSERT_TRUE(flow->pauseMenu()->holdsTable());
  controls.setControl(Game::Control::Launch, true);
  frame();
  EXPECT_FALSE(flow->pauseMenu()->holdsTable());
  controls.setControl(Game::Control::Launch, false);
  frame();
  Rv::gamepadSource = nullptr;
  controller.reset();
  controller.setSettings(previous);
  EXPECT_LT(flow->table(0)->GetHost()->countdown(), Table::Table::kCountdownFrames);
}

TEST_F(FlowTest, ARestoredGamesTypeBecomesTheFlowObjects) {
  load(0);
  TableFlow::GameTableEnvironment env;
  env.setFlowGameType(3);
  EXPECT_EQ(flow->gameType(), 0);
  env.setFlow(flow.get());
  env.setFlowGameType(3);
  EXPECT_EQ(flow->gameType(), 3);
  EXPECT_EQ(Table::gameType, 3);
}

TEST_F(FlowTest, WithDebugKeysTheHeldKeyPressesTheTablesDebugKey) {
  load(0);
  ASSERT_TRUE(flow->loaded()) << (parts.failures.empty() ? "" : parts.failures[0]);
  Table::PlayTable* host = flow->table(0)->GetHost();
  host->addDebugKeyName(Rv::PureString("X"));
  const s32 d = host->addDebugKeyName(Rv::PureString("D"));
  Game::ControlState keys;
  struct Unset {
    ~Unset() { Game::setDebugKeyControls(nullptr); }
  } unset;
  keys.onKey(7, true, false);  // D
  // Without --debug-keys the keys drive nothing.
  Game::setDebugKeyControls(nullptr);
  flow->process(kDt);
  EXPECT_EQ(host->pressedDebugKey(), -1);

  Game::setDebugKeyControls(&keys);
  flow->process(kDt);
  EXPECT_EQ(host->pressedDebugKey(), d);
  // A key without a registered name, then none held.
  keys.onKey(7, false, false);
  keys.onKey(16, true, false);  // M
  flow->process(kDt);
  EXPECT_EQ(host->pressedDebugKey(), -1);
  host->setPressedDebugKey(d);
  keys.onKey(16, false, false);
  flow->process(kDt);
  EXPECT_EQ(host->pressedDebugKey(), -1);

  // The frame reads the key of the snapshot taken before it.
  TableFlow::GameTableEnvironment env;
  keys.onKey(7, true, false);
  env.takeSnapshot();
  keys.onKey(7, false, false);
  Rv::PureString held;
  EXPECT_TRUE(env.heldDebugKey(held));
  EXPECT_EQ(held, Rv::PureString("D"));
  Game::setDebugKeyControls(nullptr);
  env.takeSnapshot();
  EXPECT_FALSE(env.heldDebugKey(held));
}

// The profile's HUD layout word for the test, put back afterwards.
class ProfileHud {
 public:
  explicit ProfileHud(u16 word) : m_saved(userProfile.m_TableHUDSection.m_Layout) {
    userProfile.m_TableHUDSection.m_Layout = word;
  }
  ~ProfileHud() { userProfile.m_TableHUDSection.m_Layout = m_saved; }
  static u16 word() { return userProfile.m_TableHUDSection.m_Layout; }

 private:
  u16 m_saved;
};

// A layout word's dot-matrix position (bits 0-2) and size (bits 3-4) over
// the rest of the word.
constexpr u16 hud(u16 position, u16 size) { return u16(0x6000u | position | size << 3); }

TEST_F(FlowTest, AHudStepIsStoredInTheProfileAndOutlivesTheTable) {
  ProfileHud profile(hud(4, 0));
  load(0);
  ASSERT_TRUE(flow->loaded()) << (parts.failures.empty() ? "" : parts.failures[0]);
  Table::PlayTable* host = flow->table(0)->GetHost();
  host->setLargeDmdAllowed(true);
  // Position 4 + 1 wraps to 0, size 0 - 1 to 3; the profile is to be
  // written.
  parts.steps[0][0] = 1;
  parts.steps[0][1] = -1;
  flow->process(kDt);
  EXPECT_EQ(ProfileHud::word(), hud(0, 3));
  EXPECT_TRUE(userProfile.IsWritePending());
  EXPECT_EQ(host->GetDMPos(), 0);
  EXPECT_EQ(host->GetDMSize(), 3);
  // No step: the word stays; the next table reads the player's choice.
  parts.steps[0][0] = parts.steps[0][1] = 0;
  flow->process(kDt);
  EXPECT_EQ(ProfileHud::word(), hud(0, 3));
  flow->destroy();
  flow.reset();
  load(0);
  ASSERT_TRUE(flow->loaded());
  EXPECT_EQ(flow->table(0)->GetHost()->GetDMPos(), 0);
  parts.steps[0][0] = 1;
  flow->process(kDt);
  EXPECT_EQ(ProfileHud::word(), hud(1, 3));
  // While the pause menu holds the table the steps do nothing.
  parts.steps[0][0] = 0;
  flow->onPauseRequest();
  flow->process(kDt);
  ASSERT_TRUE(flow->pauseMenu()->holdsTable());
  parts.steps[0][0] = 1;
  flow->process(kDt);
  EXPECT_EQ(ProfileHud::word(), hud(1, 3));
}

TEST_F(FlowTest, SideBySideTheSecondTablesHudStepReachesTheProfileOnTheMainThread) {
  ProfileHud profile(hud(1, 1));
  Meeting meeting;
  parts.meeting = &meeting;
  load(-1);
  ASSERT_TRUE(flow->loaded());
  ASSERT_TRUE(flow->physicsThreadRunning());
  Table::PlayTable* first = flow->table(0)->GetHost();
  Table::PlayTable* second = flow->table(1)->GetHost();
  // What the profile holds while the second host's frame runs on its
  // thread, after that frame's HUD step.
  const std::thread::id main = std::this_thread::get_id();
  std::vector<u16> seen;
  bool onThread = false;
  parts.physics[1]->during = [&] {
    onThread = std::this_thread::get_id() != main;
    seen.push_back(ProfileHud::word());
  };
  parts.steps[1][0] = 1;  // the second player steps the position
  flow->process(kDt);
  parts.steps[1][0] = 0;
  flow->process(kDt);
  EXPECT_TRUE(onThread);
  // Nothing written while the thread ran; stored after it was done, and
  // both tables show it.
  EXPECT_EQ(seen, (std::vector<u16>{hud(1, 1), hud(2, 1)}));
  EXPECT_EQ(ProfileHud::word(), hud(2, 1));
  EXPECT_EQ(first->GetDMPos(), 2);
  EXPECT_EQ(second->GetDMPos(), 2);
  parts.physics[1]->during = nullptr;
}

TEST(GameTableEnvironment, TheHudWordIsTheProfilesStoredAtOnceOrAfterTheDeferredFrame) {
  ProfileHud profile(hud(0, 1));
  TableFlow::GameTableEnvironment env;
  EXPECT_EQ(env.hudLayout(), hud(0, 1));
  env.setHudLayout(hud(3, 1));
  EXPECT_EQ(ProfileHud::word(), hud(3, 1));
  // Deferred: the frame reads its own choice, the profile waits.
  env.takeSnapshot();
  env.setDeferring(true);
  env.setHudLayout(hud(4, 2));
  EXPECT_EQ(env.hudLayout(), hud(4, 2));
  EXPECT_EQ(ProfileHud::word(), hud(3, 1));
  env.setDeferring(false);
  env.applyDeferred();
  EXPECT_EQ(ProfileHud::word(), hud(4, 2));
  EXPECT_EQ(env.hudLayout(), hud(4, 2));
}

TEST(GameTableEnvironment, WhileDeferringTheHostsCallsWaitForTheMainThread) {
  RecordingPauseMenu menu(false);
  TableFlow::GameTableEnvironment env(&menu);
  env.setDeferring(true);
  env.openPauseMenu();
  env.pauseSounds(0);
  env.resumeSounds(1);
  EXPECT_FALSE(menu.shown());
  EXPECT_EQ(env.deferredCount(), 3);
  // The snapshot is what the frame reads, whatever the menu does meanwhile.
  env.takeSnapshot();
  env.setDeferring(false);
  env.applyDeferred();
  EXPECT_TRUE(menu.shown());
  EXPECT_FALSE(env.pauseMenuShown());
  EXPECT_EQ(env.deferredCount(), 0);
  env.takeSnapshot();
  EXPECT_TRUE(env.pauseMenuHoldsTable());
}

// A single game's end makes its finish process on the main thread, once the
// deferred frame is over; the environment keeps it, so the counter is read
// after the process has finished, until the result screen takes it. Hot-seat
// and side-by-side games make none.
TEST_F(FlowTest, ASingleGamesResultKeepsItsFinishProcessForTheResultScreen) {
  for (const s32 type : {0, 1, -1, 2}) {
    TableFlow::GameTableEnvironment env;
    env.setFlow(&make(type));
    env.takeSnapshot();
    env.setDeferring(true);
    env.showResult(info.contextId, 4321, 0);
    EXPECT_FALSE(env.finishProcess()) << type;
    env.setDeferring(false);
    env.applyDeferred();
    if (type != 0) {
      EXPECT_FALSE(env.finishProcess()) << type;
      continue;
    }
    ASSERT_TRUE(env.finishProcess());
    PlatformLib::gProcessManager.Update();
    EXPECT_TRUE(env.finishProcess()->IsFinished());
    EXPECT_EQ(env.finishProcess()->GetCounter().m_Score, 4321);
    EXPECT_EQ(env.finishProcess()->GetCounter().m_Table, info.contextId);
    const RCOReference<cPinballFinishSingleGameProcess> taken = env.takeFinishProcess();
    EXPECT_TRUE(taken);
    EXPECT_FALSE(env.finishProcess());
  }
  if (sTableNodeBase* node = userProfile.m_TablesSection.GetNode(info.contextId)) node->Reset();
}

// A hot-seat game's end reaches the pause menu's hot-seat result screen on
// the main thread after the deferred frame: the players as the host wrote
// them, then the screen activated with 0. A count the host cannot write
// shows nothing.
class HotseatResultMenu final : public TableFlow::TablePauseMenu, public cHotseatResultInterface {
 public:
  void open() override {}
  bool shown() override { return false; }
  bool holdsTable() override { return false; }
  cHotseatResultInterface* hotseatResultScreen() override { return this; }
  void showHotseatResultScreen(u32 param) override { shownWith.push_back(param); }
  void SetPlayers(const Table::HotseatResult* entries, s32 count) override {
    players.assign(entries, entries + count);
  }
  std::vector<Table::HotseatResult> players;
  std::vector<u32> shownWith;
};

TEST(HotseatResultRoute, TheTableHostsEndReachesTheHotSeatResultScreen) {
  HotseatResultMenu menu;
  TableFlow::GameTableEnvironment env(&menu);
  const Table::HotseatResult entries[] = {{3, 700}, {2, 900}, {1, 800}};
  env.takeSnapshot();
  env.setDeferring(true);
  env.showHotseatResult(entries, 3);
  EXPECT_TRUE(menu.shownWith.empty()) << "not from the deferred frame";
  env.setDeferring(false);
  env.applyDeferred();
  ASSERT_EQ(menu.players.size(), 3u);
  EXPECT_EQ(menu.players[0].player, 3);
  EXPECT_EQ(menu.players[1].score, 900u);
  EXPECT_EQ(menu.shownWith, std::vector<u32>{0});
  for (s32 count : {0, 1, 5}) env.showHotseatResult(entries, count);
  env.showHotseatResult(nullptr, 2);
  EXPECT_EQ(menu.shownWith.size(), 1u);
}

}  // namespace
}  // namespace flowtest
