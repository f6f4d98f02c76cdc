#pragma once
// The leaderboard screen and its lists on the GUI rig with the local game
// service: a service folder of the case's own (board files, the signed-in
// player), the stand-in game server for the negative boards when a case
// starts it, frames stepped as the game steps them (the process manager,
// the service's answers, the GUI at the rig's fixed frame time), and the
// screen made in a screen layer "Menu" from its movie:
//
// "lb.cfg": "Root.Anim" (clips "in" and "out", 0.1 s each),
// "Root.Leaderboards" (model lbroot.rvm: the spaces dummy_list at 0 and
// dummy_list_left / dummy_list_right at -0.4 / 0.4, the dial area 0.6 x
// 0.6, the clip area 0.64 x 0.32), the table switch, the dial, the filter
// and category texts, the filter button and chooser, and `lists` list
// nodes Leaderboard01 ... (model lblist.rvm on dummy_list), each with
// Row01 to Row05 (three visible rows, y 0.1, 0, -0.1; an orange
// BackgroundOn and a blue BackgroundOff bar; white rank, name and score
// texts whose selection colour is black), "Category", "Filter" and
// "EmptyText". A frame is 64 x 64 through an orthographic camera over
// (-0.32, 0.32).
#include "GUI/GUIRVMovieNode.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "QOM_GUI/Screens/LBScreen.h"
#include "QOM_GUI/Screens/LeaderboardData.h"

#include "Process/OnlineLayerServices.h"
#include "Process/PinballAVCHandler.h"
#include "Process/PinballPresenceHandler.h"

#include "support/GameServerStandIn.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiScreenRig.h"
#include "support/TableMenuFixture.h"
#include "support/TestBytes.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lbtest {

constexpr long long kMe = 4321;
constexpr int kArcade = cLBScreen::kArcadeBoard;
constexpr int kWizard = cLBScreen::kWizardBoard;

// The node's own visibility flag (set by Show and Hide).
inline bool visible(const cGUIRVMovieNodeOwner& owner) { return owner.GetNode() && owner.GetNode()->IsVisible(); }

class LeaderboardSuite : public rvtest::GuiMovieSuite {
 public:
  static constexpr f32 kFrame = rvtest::GuiRig::kFrameTime;

  static void SetUpTestSuite() { OpenSuite("lb_screen", false); }
  // The rig (with a window of the offscreen driver when asked) and the
  // screen's files.
  static void OpenSuite(const char* folderPrefix, bool window);
  void SetUp() override;
  void TearDown() override;

  // --- The game service.
  // "<id> <score>" lines of the platform board.
  void board(long long id, const std::vector<std::pair<long long, long long>>& rows);
  // n players 1001.. with falling scores; the player (kMe) at that rank
  // when rank > 0.
  void boardOf(long long id, int n, int rank = 0);
  void serviceSwitches(const std::string& lines);
  // The player kMe "Ann" with these friends, signed in.
  void signIn(const std::string& friends = "1001 1002 1003");
  // The stand-in game server as the data package's game server (before
  // signIn: the player connects to it once signed in).
  void startServer();
  // The game server connection's state (4 logged in; -1 without one).
  static int connectionState();

  // --- Frames.
  void step();
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  bool stepUntil(const std::function<bool()>& done, int maxFrames = 600);

  // --- The screen.
  // The menu layer with the screen entry's handler keys and `lists` list
  // nodes; the handler (null when the layer holds no such screen).
  cLBScreen* make(const std::string& keys = "", int lists = 3);
  // Activates the screen and steps until it runs.
  bool open(s32 param = 0);
  // The layer gone.
  void unload() {
    layers.reset();
    menu = nullptr;
    m_screen = nullptr;
  }
  void close(s32 param = 0);
  GUI::cGUIScreen* screen() const;
  cOnlineHighscoreData& data(int category) const {
    return *static_cast<cOnlineHighscoreData*>(m_screen->GetData(category));
  }
  // Until the category's data is loaded (its viewer idle with a version).
  bool loaded(int category, int maxFrames = 600);
  static GUI::sButtonEventData button(s32 code);
  // The first n rows of the category's board as its viewer holds them,
  // "rank|name|score", top first.
  std::vector<std::string> rows(int category, int n) const;
  std::vector<u8> draw();

  std::string folder;
  rvtest::FixtureCatalogue catalogue;
  std::unique_ptr<rvtest::GuiLayerSet> layers;
  cQOMScreenLayer* menu = nullptr;
  cLBScreen* m_screen = nullptr;
  OnlineLayerServices online;
  rvtest::GameServerStandIn server;
};

}  // namespace lbtest
