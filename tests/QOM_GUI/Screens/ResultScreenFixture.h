#pragma once
// The single-game result screen's suites: one rig a suite with the
// screens' layer "Screens" of the harness holding result screens on
// movies of 7 row slots ("ResultScreen"), 25 slots ("R25") and slots
// Row01, Row02, Row04 ("Gap"), a leaderboard screen "LBScreen" and a
// share screen "PublishToFBScreen" that notes the story it is given. The
// movies are group nodes only: the suites read the screen's state, the
// rows and the sounds, not the drawn texts.
//
// The friends' data comes from rows put into FriendsLBInfoHolder's nodes
// (rows(board, {...}, mine)); signIn makes the player the online layer's.
// OnlineResultScreens runs them on the online layer instead.
#include "QOM_GUI/Screens/DelayedActivationScreen.h"
#include "QOM_GUI/Screens/SingleResultScreen.h"

#include "GUI/GUI.h"
#include "GUI/GUIScreen.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Process/FriendsLBInfoHolder.h"
#include "Process/Net.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"

#include "Process/OnlineLayerServices.h"
#include "Process/PinballPresenceHandler.h"

#include "support/GameServerStandIn.h"
#include "support/GuiRig.h"
#include "support/GuiScreenRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace resulttest {

// A share screen that keeps the story and its call.
class NotingShareScreen : public cDelayedActivationScreen, public cResultShareTarget {
  GUI_CLASS(NotingShareScreen, cDelayedActivationScreen)

 public:
  void SetStory(s32 kind, s32 table, s64 value, Rv::Delegate<void()> published) override {
    stories.push_back({kind, table, value});
    this->published = published;
  }
  struct Story {
    s32 kind, table;
    s64 value;
  };
  std::vector<Story> stories;
  Rv::Delegate<void()> published;
};

// A friends' row: id, score and name.
struct Friend {
  PlatformLib::OnlineID id;
  s64 score;
  const char* name;
};

inline constexpr PlatformLib::OnlineID kMe = 77;
inline constexpr s32 kContext = 3;
inline constexpr s32 kTableBoard = 5001;

// A movie of the result screen with row slots Row01..RowNN, without the
// numbers in skip.
std::string resultMovie(int rows, const std::vector<int>& skip = {});

class ResultScreens : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The layer made anew (SetUp makes it).
  void loadLayers();
  // The share screen's handler class and movie ("publish.cfg" is the share
  // screen's movie of group nodes).
  virtual std::string shareHandler() const { return "cTestNotingShareScreen"; }
  virtual std::string shareMovie() const { return "a.cfg"; }
  // The screen of that name of the layer.
  cSingleResultScreen& screen(const char* name = "ResultScreen") const;
  NotingShareScreen& share() const;
  cQOMScreenLayer& menu() const { return *m_menu; }
  // The board's friends rows (ranks 1, 2, ...); mine is the player's
  // index (-1: not among them).
  void rows(int board, const std::vector<Friend>& list, int mine) const;
  // The player signed in with the online layer (id kMe, "Me").
  static void signIn();
  static void signOut();
  // A finish process of the table made and (unless told) run until it
  // has finished.
  PlatformLib::RCOReference<cPinballFinishSingleGameProcess> finish(s64 score, s32 flags = 0, bool run = true);
  void runToEnd(const PlatformLib::RCOReference<cPinballFinishSingleGameProcess>& process);
  // The hand-off and the activation with a new result, then frames until
  // the screen runs.
  void showResult(const PlatformLib::RCOReference<cPinballFinishSingleGameProcess>& process);
  // Off the result screen (when a screen is shown), for a next new
  // result.
  void leaveResult();
  // One update of the processes (here the process manager's alone).
  virtual void stepProcesses();
  // One frame of the rig (here the process manager not stepped).
  virtual void frame();

  static inline rvtest::GuiRig* s_rig = nullptr;
  std::unique_ptr<rvtest::GuiLayerSet> m_layers;
  cQOMScreenLayer* m_menu = nullptr;
  StringTable m_strings;
  StringTable* m_savedStrings = nullptr;
  Rv::DynamicArray<TableInfo> m_savedTables;
  TableInfo m_table;
};

// The same screens on the online layer: the local game service in a
// folder of the test's own, its player (id kMe, "Me", friends 1 and 2)
// signed in, the stand-in game server connected, and every update the
// game's as the online layer sees it on the fixed frame time (the process
// manager, the service's answers, Net), before the GUI's frame. The table's
// board is the game server's (negative).
class OnlineResultScreens : public ResultScreens {
 protected:
  static constexpr s32 kServerTableBoard = -7;

  void SetUp() override;
  void TearDown() override;
  void stepProcesses() override;
  void frame() override;
  // Frames recorded by the log, each after the processes' update.
  void frames(rvtest::GuiFrameLog& log, s32 n);
  // "<id> <score>" rows of a platform board's file.
  void boardFile(long long board, const std::vector<std::pair<long long, long long>>& rows) const;

  std::string m_folder;
  OnlineLayerServices m_online;
  rvtest::GameServerStandIn m_server;
};

}  // namespace resulttest
