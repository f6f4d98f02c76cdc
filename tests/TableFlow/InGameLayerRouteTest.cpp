// The table host's notices reach the in-game layer the pause menu hosts
// through the game's table environment: at once on the main thread, queued
// while the frame defers (applied in order by the main thread), and the
// window's readiness read into the snapshot; the layer reads the
// environment's own competition counter.
#include "TableFlow/GameTableEnvironment.h"
#include "TableFlow/TablePauseMenu.h"

#include "Process/CompetitionHandler.h"
#include "QOM_GUI/Components/InGameLayerInterface.h"
#include "Table/TableEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingLayer final : public cInGameLayerInterface {
 public:
  void Activate(u32) override {}
  void Deactivate(u32) override {}
  void PreRenderTableGUI() override {}
  bool IsNotifyWindowRdy() override { return ready; }
  bool IsNotifyCounterActive() override { return false; }
  void SetNotify(const Rv::PureUcs2& text, int mode) override {
    std::string line = "notify " + std::to_string(mode) + " ";
    for (s32 i = 0; i < text.length(); ++i) line += text[i] < 0x80 ? char(text[i]) : '?';
    calls.push_back(line);
  }
  void ResetNotify() override { calls.push_back("reset"); }
  void OnResetTable() override { calls.push_back("table reset"); }
  bool ready = true;
  std::vector<std::string> calls;
};

class HostingMenu final : public TableFlow::TablePauseMenu {
 public:
  void open() override {}
  bool shown() override { return false; }
  bool holdsTable() override { return false; }
  cInGameLayerInterface* inGameLayer() override { return layer; }
  void setOperatorMenuLayer(bool active) override { opMenu.push_back(active); }
  cInGameLayerInterface* layer = nullptr;
  std::vector<bool> opMenu;
};

TEST(InGameLayerRoute, NoticesReachTheLayerAtOnceOrAfterADeferredFrame) {
  RecordingLayer layer;
  HostingMenu menu;
  menu.layer = &layer;
  TableFlow::GameTableEnvironment env(&menu);
  env.setNotify(Rv::PureString("Beat Ann\n(#2)"));
  env.resetNotify();
  env.onResetTable();
  EXPECT_EQ(layer.calls, (std::vector<std::string>{"notify 2 Beat Ann\n(#2)", "reset", "table reset"}));
  layer.calls.clear();
  // A frame that defers (the tables' frames do): nothing until applied.
  env.setDeferring(true);
  env.setNotify(Rv::PureString("Next: Bob"));
  env.onResetTable();
  EXPECT_TRUE(layer.calls.empty());
  env.setDeferring(false);
  env.applyDeferred();
  EXPECT_EQ(layer.calls, (std::vector<std::string>{"notify 2 Next: Bob", "table reset"}));
  EXPECT_EQ(std::string(env.notice().data(), size_t(env.notice().length())), "Next: Bob");
}

TEST(InGameLayerRoute, TheWindowsReadinessIsTheSnapshotsAndReadyWithoutALayer) {
  RecordingLayer layer;
  HostingMenu menu;
  TableFlow::GameTableEnvironment env(&menu);
  env.takeSnapshot();
  EXPECT_TRUE(env.notifyWindowReady()) << "no layer";
  menu.layer = &layer;
  layer.ready = false;
  EXPECT_TRUE(env.notifyWindowReady()) << "until the next snapshot";
  env.takeSnapshot();
  EXPECT_FALSE(env.notifyWindowReady());
  layer.ready = true;
  env.takeSnapshot();
  EXPECT_TRUE(env.notifyWindowReady());
  // Without a layer the notices go nowhere but are kept.
  menu.layer = nullptr;
  env.setNotify(Rv::PureString("kept"));
  EXPECT_EQ(std::string(env.notice().data(), size_t(env.notice().length())), "kept");
}

TEST(InGameLayerRoute, TheLayersCounterIsTheEnvironmentsOwn) {
  TableFlow::GameTableEnvironment env;
  Table::ScoreCounterView* view = env.scoreCounterView();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->counterActive());
  CompetitionHandler::Competition target;
  target.m_Kind = 4;
  target.m_Target = 1500;
  target.m_Score = 1500;
  target.m_Rank = 2;
  target.m_Name.set(Rv::PureString("Ann"));
  env.competitions().m_Competitions.add(target);
  env.competitions().m_Current = 0;
  env.scoreCounterUpdate(Table::Competition(), 1000);
  EXPECT_TRUE(view->counterActive());
  EXPECT_EQ(view->counterActive(), env.scoreCounter().IsValid());
  EXPECT_EQ(view->counterUpdate(), env.scoreCounter().GetUpdateCount());
  EXPECT_GT(view->counterUpdate(), 0);
  EXPECT_EQ(view->counterText().length(), env.scoreCounter().GetText().length());
  view->resetCounter();
  EXPECT_FALSE(env.scoreCounter().IsValid());
  EXPECT_EQ(env.scoreCounter().GetUpdateCount(), 0);
}

// The table host's operator-menu switch reaches the pause menu's layer at
// once on the main thread, and after the frame when it defers.
TEST(InGameLayerRoute, TheOperatorMenuSwitchReachesThePauseMenu) {
  HostingMenu menu;
  TableFlow::GameTableEnvironment env(&menu);
  env.setOperatorMenuLayer(true);
  env.setOperatorMenuLayer(false);
  EXPECT_EQ(menu.opMenu, (std::vector<bool>{true, false}));
  menu.opMenu.clear();
  env.setDeferring(true);
  env.setOperatorMenuLayer(true);
  EXPECT_TRUE(menu.opMenu.empty());
  env.setDeferring(false);
  env.applyDeferred();
  EXPECT_EQ(menu.opMenu, (std::vector<bool>{true}));
}

}  // namespace
