#pragma once
// The challenge pane and the top-player pane in the info-pane layer
// (InfoPaneFixture.h) on the local game service: a service folder of the
// case's own with the player 4321 "Ann" and the friends 8, 9 and 10, the
// friends leaderboards, the top-player service and the avatar textures
// running, and each frame stepped as the game steps it (process manager on
// a fake clock, the service's answers, Net, then the GUI root).
//
// The pane movie ("player_pane.cfg"): a 6 x 4 dark quad with the table icon
// ("Root.TableIcon"), the labels "Root.TopText", "BottomText" and
// "CenterText" (dynamic text nodes) and the avatar nodes "AvatarBG" (a
// yellow square), "AvatarIcon" (a plane, grey by default) and
// "AvatarBlack"; "player_pane_bare.cfg" is the quad with the labels only.
// The layer ("InfoPane") holds "ChallengePane" (cChallengePane) and
// "KingPane" (cPinballKingPane), the challenge pane first.
//
// The catalogue: tables 1 to 9 installed ("Table <id>", board 100 + id),
// table 9 known from the listing only (no table data). A case may start
// the stand-in game server for a board of the game's own server.
#include "Process/FriendsLBInfoHolder.h"
#include "Process/PinballKingInfoHolder.h"
#include "Process/PlatformLib/ScoreboardCache.h"
#include "QOM_GUI/Screens/ChallengePane.h"
#include "QOM_GUI/Screens/PinballKingPane.h"

#include "InfoPaneFixture.h"
#include "support/GameServerStandIn.h"
#include "support/TableMenuFixture.h"

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace iptest {

class PlayerPaneSuite : public InfoPaneSuite {
 public:
  static constexpr s32 kNoDataTable = 9;

  static void OpenPlayerSuite(const char* prefix, bool window);

  void SetUp() override;
  void TearDown() override;

  // The service's player.cfg ("authenticated 1", id, alias, friends) and
  // sign-in; true once Net has the player online (or, with online false,
  // after a few frames).
  bool signIn(const std::string& config, bool online = true);
  // "<id> <score>" lines of the board file of the board.
  void board(s32 boardID, const std::vector<std::pair<long long, long long>>& rows);
  // The stand-in started as the game server, then signIn(config) and the
  // connection to the server, which knows the player's friends (that
  // many); the player's server user id, 0 when it did not get there.
  unsigned int connectToServer(const std::string& config, std::size_t friends);
  // New rows of a board as an answer of the service brings them, one
  // second later: (id, rank, score), named "F<id>".
  void answer(s32 boardID, const std::vector<std::tuple<long long, s32, long long>>& rows);
  // The layer with the two panes (or the bare movie for both).
  cInfoPaneLayer* makePanes(bool bare = false);
  // The layers destroyed and taken off the root, as leaving the menu does.
  void leaveMenu();
  // One game frame, n times.
  void step(s32 n = 1);
  // Steps until done (at most limit frames); true when it got there.
  template <class Done>
  bool stepUntil(Done done, s32 limit = 600) {
    for (s32 i = 0; i < limit; ++i) {
      if (done()) return true;
      step();
    }
    return done();
  }
  // Turns the layer to the pane and steps until it is shown there.
  bool turnTo(s32 pane);
  // The online clock moved on (seconds).
  static void advance(double seconds);

  cChallengePane* challenge() const;
  cPinballKingPane* king() const;
  // The node's own visibility (shown or hidden by the pane).
  static bool visible(const cGUIRVMovieNodeOwner& node) { return node.GetNode() && node.GetNode()->IsVisible(); }
  // The label's text (ASCII).
  static std::string text(cPlayerPaneContent& content, s32 label);

  std::string m_folder;
  std::unique_ptr<rvtest::FixtureCatalogue> m_catalogue;
  rvtest::GameServerStandIn m_server;
  bool m_serverStarted = false;
};

}  // namespace iptest
