/*
 * Runs the two player panes against a local game service in a temporary folder, on a clock that
 * moves only when a test moves it. The suite is opened once with a small model, two movies and
 * short texts; each test then gets fresh online objects, signs in and builds the layer with both
 * panes. Rows reach the panes either through board files that the service reads or straight into
 * the friends' board holder. Every step() runs the online side first and the GUI after it, so what
 * arrives in a frame can be drawn in that frame. Teardown takes the GUI down before the objects
 * its panes use.
 */
#include "PlayerPaneFixture.h"

#include "GUI/GUI.h"
#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Process/TextureManager.h"

#include "Process/Online/NetTestSupport.h"
#include "Process/ProcessTestSupport.h"
#include "rv/StdString.h"
#include "support/Command.h"
#include "support/TextMaterialDesc.h"

#include <cstdlib>
#include <filesystem>

namespace iptest {

namespace {

// The node names are the contract with paneMovie(), whose Rectangle, Plane and SpaceName entries
// refer to them. Priorities rise from the background (6) over the yellow frame (7) and the avatar
// (8) to the black cover (9), and the avatar's three quads also step forward in z from 0.1 to 0.3.
const std::string kPaneModel =
    "material pav effect gui_textured.fx priority 8\nparam textureSampler texture grey.rvt\n"
    "material pbg effect gui_textured.fx priority 6\nparam textureSampler texture dark.rvt\n"
    "material pblk effect gui_textured.fx priority 9\nparam textureSampler texture black.rvt\n"
    "material picon effect gui_textured.fx priority 8\nparam textureSampler texture white.rvt\n"
    "material pyel effect gui_textured.fx priority 7\nparam textureSampler texture yellow.rvt\n"
    "node pp {\n"
    "  node bg {\n    mesh quad.obj material pbg\n    scale 3 2 1\n  }\n"
    "  node top_rect {\n    rectangle 4.4 1.2\n    translate 0.7 1.1 0.1\n  }\n"
    "  node bottom_rect {\n    rectangle 4.4 1.2\n    translate 0.7 -1.1 0.1\n  }\n"
    "  node center_rect {\n    rectangle 5.6 1.4\n    translate 0 0 0.1\n  }\n"
    "  node avatar_bg {\n    mesh quad.obj material pyel\n    scale 0.8 0.8 1\n    translate -2.1 0 0.1\n  }\n"
    "  node avatar {\n    mesh quad.obj material pav\n    scale 0.6 0.6 1\n    translate -2.1 0 0.2\n  }\n"
    "  node avatar_black {\n    mesh quad.obj material pblk\n    scale 0.6 0.6 1\n    translate -2.1 0 0.3\n  }\n"
    "  node icon {\n    mesh quad.obj material picon\n    scale 0.3 0.3 1\n    translate 2.6 1.6 0.2\n  }\n"
    "}\n";

// Gives one text node of the movie; rect must be the name of a rectangle node in kPaneModel.
std::string label(const char* name, const char* rect) {
  return std::string("  ") + name + " = { Class = cGUIRVDynamicTextNode Rectangle = " + rect +
         " Alpha = 1 FontSize = 90 VAlign = 2 HAlign = 4 }\n";
}

// With avatar false the movie has only the three texts, for panes that must do without icon and
// avatar nodes. The closing brace of Root is added at the end for both forms.
std::string paneMovie(bool avatar) {
  std::string text = "Root = { Class = cGUIRVModelNode File = player_pane.rvm\n";
  text += label("TopText", "top_rect") + label("BottomText", "bottom_rect") + label("CenterText", "center_rect");
  if (avatar) {
    text +=
        "  TableIcon = { Class = cGUIRVGroupNode Anim = { Class = cGUIRVAnimNode File = ipanim.rva }\n"
        "    Plane = { Class = cGUIRVPlaneNode Plane = icon DefaultTextureName = white.rvt } }\n"
        "  AvatarBG = { Class = cGUIRVSpaceOwnerNode SpaceName = avatar_bg }\n"
        "  AvatarIcon = { Class = cGUIRVPlaneNode Plane = avatar DefaultTextureName = grey.rvt }\n"
        "  AvatarBlack = { Class = cGUIRVSpaceOwnerNode SpaceName = avatar_black }\n";
  }
  return text + "}\n";
}

// The clock moves first so the processes see the new time, and the service delivers before net
// updates, so net can act on an answer in the same frame. It runs no GUI frame, which lets
// TearDown use it after the layers are gone.
void onlineFrame() {
  processtest::fakeNow() += 1.0 / 60.0;
  PlatformLib::gProcessManager.Update();
  GameCenter::service().deliver();
  net.Update();
}

}  // namespace

void PlayerPaneSuite::OpenPlayerSuite(const char* prefix, bool window) {
  // The texts above the panes' own materials.
  std::string text = rvtest::textMaterialLines();
  // The 10 is the length of "priority 5". The lines must contain that text: replace() throws
  // std::out_of_range when find() has no match. At 20 the texts lie above the pane's highest
  // priority, 9.
  text.replace(text.find("priority 5"), 10, "priority 20");
  // The keeper quad gives the text material a user in the model. At a hundredth of its size and 50
  // units off in x and y it stays clear of the panes.
  OpenSuite(prefix, window, nullptr,
            text +
                "node texts {\n  node keeper {\n    mesh quad.obj material text\n    scale 0.01 0.01 1\n"
                "    translate 50 50 0\n  }\n}\n");
  // Without a rig there is nothing to add files to, and the lines below would use a null pointer.
  if (!s_rig) return;
  s_rig->addFile("gui/gfx/dark.rvt", rvtest::pixelTexture(30, 30, 70));
  s_rig->addFile("gui/gfx/black.rvt", rvtest::pixelTexture(0, 0, 0));
  s_rig->addFile("gui/gfx/yellow.rvt", rvtest::pixelTexture(230, 200, 40));
  s_rig->addFile("gui/gfx/player_pane.rvm", rvtest::writeGuiModel(kPaneModel));
  s_rig->addFile("gui/player_pane.cfg", paneMovie(true));
  s_rig->addFile("gui/player_pane_bare.cfg", paneMovie(false));
  // The values are short and differ from each other, and most of the king's start with K, so a
  // test can tell from the text alone which message of which pane is shown. Each %n is filled in
  // turn: "%n: %n" with F8 and 5,000 gives "F8: 5,000".
  auto& texts = s_rig->holder().texts;
  texts["CHALLENGE_TITLE"] = u"CHALLENGE";
  texts["PINBALLKING_TITLE"] = u"KING";
  texts["CHALLENGER_LOAD"] = u"LOADING";
  texts["CHALLENGER_NOFRIENDS"] = u"NO FRIENDS";
  texts["CHALLENGER_NEED_SCORE_01"] = u"%n: %n on %n";
  texts["CHALLENGER_NEED_SCORE"] = u"beat %n by %n";
  texts["CHALLENGER_NEED_SCORE_02"] = u"best %n on %n";
  texts["CHALLENGER_NOT_RANKED_YET"] = u"NOT RANKED";
  texts["CHALLENGER_SIGN_IN"] = u"SIGN IN";
  texts["CHALLENGER_OFFLINE"] = u"OFFLINE";
  texts["KING_LOAD"] = u"K LOADING";
  texts["KING_NEEDS_FRIENDS"] = u"K ALONE";
  texts["KING_NEED_SCORE_01"] = u"%n: %n";
  texts["KING_NEED_SCORE"] = u"%n to go";
  texts["KING_NEED_SCORE_02"] = u"king %n";
  texts["KING_NO_KING_YET"] = u"K NOBODY";
  texts["KING_SIGN_IN"] = u"K SIGN IN";
  texts["KING_OFFLINE"] = u"K OFFLINE";
  s_rig->initialize();
}

void PlayerPaneSuite::SetUp() {
  InfoPaneSuite::SetUp();
  m_folder = rvtest::testTempDir();
  std::filesystem::create_directories(m_folder + "/boards");
  ::setenv("XDG_DATA_HOME", (m_folder + "/data").c_str(), 1);
  PlatformLib::gProcessManager.SetUptimeSource(&processtest::fakeUptime);
  // The process manager outlives a single test, so the fake clock starts 1000 s after the last
  // time it saw. Starting at a fixed value could make time run backwards for it.
  processtest::fakeNow() = PlatformLib::gProcessManager.GetLastUptime() + 1000.0;
  m_catalogue = std::make_unique<rvtest::FixtureCatalogue>();
  m_catalogue->set({{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {kNoDataTable, -1, {}, true}}, {});
  GameCenter::reset();
  net.Reset();
  net.Init();
  // An empty sink swallows the service's log lines; TearDown takes it out again.
  GameCenter::service().setLogSink([](const std::string&) {});
  // The results are not used: the calls are there to have the three objects in place before a
  // test's first frame.
  FriendsLBInfoHolder::Get();
  PinballKingInfoHolder::Get();
  TextureManager::Get();
}

// The order is roughly SetUp's in reverse. The GUI goes first, as its panes hold avatar textures
// and read the holders. closeOnlineLayer() still needs frames, so the service and the fake clock
// stay until it is done.
void PlayerPaneSuite::TearDown() {
  InfoPaneSuite::TearDown();
  PinballKingInfoHolder::Destroy();
  FriendsLBInfoHolder::Destroy();
  // This flag is static and is not tied to the holder's lifetime here, so it is cleared by hand to
  // keep one test's value from reaching the next.
  FriendsLBInfoHolder::m_ProfileUpdated = false;
  TextureManager::Destroy();
  nettest::closeOnlineLayer(onlineFrame);
  m_server.stop();
  m_serverStarted = false;
  onlineSettings.setGameServer(GameServerSetting());
  gPTSHandler.Reset();
  GameCenter::service().close();
  GameCenter::service().setLogSink(nullptr);
  GameCenter::reset();
  PlatformLib::gProcessManager.SetUptimeSource(nullptr);
  m_catalogue.reset();
}

// The config is written before open(), which is given the folder. With online false the player is
// not expected to get online: five frames pass and the result is true without any check. Otherwise
// it tells whether net came online within the wait.
bool PlayerPaneSuite::signIn(const std::string& config, bool online) {
  rvtest::writeFile(m_folder + "/player.cfg", config);
  GameCenter::service().open(m_folder);
  cAppleRankingSystemHandler::Init();
  if (!online) {
    step(5);
    return true;
  }
  return stepUntil([] { return net.IsUserOnline(); }, 200);
}

unsigned int PlayerPaneSuite::connectToServer(const std::string& config, std::size_t friends) {
  m_serverStarted = nettest::startGameServer(m_server);
  EXPECT_TRUE(m_serverStarted);
  if (!signIn(config)) return 0;
  // The connection is fetched anew at each use, because it may not exist yet or may change while
  // the frames run.
  const auto connection = [] { return net.GetGameServer().Get(); };
  EXPECT_TRUE(stepUntil([&] { return connection() && connection()->GetConnectionState() == 4; }, 3000));
  // EXPECT_TRUE records a failure but carries on, so this second check keeps the code below from
  // using a missing connection. 0 tells the caller that there is no user.
  if (!connection() || connection()->GetConnectionState() != 4) return 0;
  const unsigned int me = connection()->GetServerUserId();
  // The service's friends list goes to the server once it is connected.
  EXPECT_TRUE(stepUntil([&] { return m_server.friendsOf(me).size() == friends; }, 3000));
  return me;
}

// Writes one "player score" line per row, so {8, 900} becomes "8 900". The file is named after the
// service's own name for the board, from convertLB().
void PlayerPaneSuite::board(s32 boardID, const std::vector<std::pair<long long, long long>>& rows) {
  std::string text;
  for (const auto& [player, score] : rows) text += std::to_string(player) + " " + std::to_string(score) + "\n";
  rvtest::writeFile(m_folder + "/boards/" + Rv::toStdString(GameCenter::convertLB(boardID)) + ".txt", text);
}

// Goes past the service and stores rows directly. Each row is id, rank and score, and the ranks
// are taken as given, not worked out: {8, 1, 5000} becomes an entry named "F8" with rank 1.
void PlayerPaneSuite::answer(s32 boardID, const std::vector<std::tuple<long long, s32, long long>>& rows) {
  PlatformLib::RCOReference<PlatformLib::ScoreboardCache> cache(
      PlatformLib::ScoreboardCache::Create(int(rows.size()), int(rows.size())));
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string name = "F" + std::to_string(std::get<0>(rows[i]));
    cache->SetEntry(unsigned(i), std::get<0>(rows[i]), std::get<1>(rows[i]), name.c_str(), std::get<2>(rows[i]));
  }
  // One second passes first, so two answers never carry the same time even when no frame runs
  // between them.
  advance(1.0);
  FriendsLBInfoHolder::Get()->StoreAnswer(boardID, cache);
}

// The order of the two entries matters: challenge() looks for its handler at index 0 and king() at
// index 1. Both panes use the same movie.
cInfoPaneLayer* PlayerPaneSuite::makePanes(bool bare) {
  const std::string movie = bare ? "player_pane_bare.cfg" : "player_pane.cfg";
  return make("InfoPane = { Class = cInfoPaneLayer Movie = ipl.cfg\n"
              "  ChallengePane = { Handler = cChallengePane Movie = " + movie + " }\n"
              "  KingPane = { Handler = cPinballKingPane Movie = " + movie + " }\n}\n");
}

void PlayerPaneSuite::leaveMenu() {
  for (const std::string& name : m_names) {
    const Rv::PureString view(name.data(), s32(name.size()));
    // The reference taken here ends with the if, so it no longer holds the layer when the GUI
    // removes it.
    if (Rv::SharedPointer<GUI::cGUILayer> layer = GUI::gGUI.GetGUILayerByName(view)) layer->Destroy();
    GUI::gGUI.RemoveGUILayer(view);
  }
  m_names.clear();
  // From here on challenge() and king() return null instead of reaching into a destroyed layer.
  m_layer = nullptr;
}

void PlayerPaneSuite::step(s32 n) {
  for (s32 i = 0; i < n; ++i) {
    onlineFrame();
    frame();
    // The stand-in's thread answers between two frames.
    if (m_serverStarted) m_server.settle();
  }
}

// One turn is enough as there are just two panes. If the pane is already the current one, this
// only waits until the layer is at rest.
bool PlayerPaneSuite::turnTo(s32 pane) {
  if (current() != pane) m_layer->OnNextPane(true);
  return stepUntil([&] { return current() == pane && m_layer->GetState() == cInfoPaneLayer::kShown; });
}

// No frame runs here; the jump is seen as a whole by whatever reads the clock next.
void PlayerPaneSuite::advance(double seconds) { processtest::fakeNow() += seconds; }

// Null without a layer, or when the handler at that index is of another class.
cChallengePane* PlayerPaneSuite::challenge() const {
  return m_layer ? dynamic_cast<cChallengePane*>(m_layer->GetPaneHandler(0)) : nullptr;
}

cPinballKingPane* PlayerPaneSuite::king() const {
  return m_layer ? dynamic_cast<cPinballKingPane*>(m_layer->GetPaneHandler(1)) : nullptr;
}

std::string PlayerPaneSuite::text(cPlayerPaneContent& content, s32 label) {
  // The tests' texts are ASCII; anything else shows as '?'.
  std::string out;
  const Rv::PureUcs2 view = content.GetText(label).view();
  for (s32 i = 0; i < view.length(); ++i) out += view[i] < 0x80 ? char(view[i]) : '?';
  return out;
}

}  // namespace iptest
