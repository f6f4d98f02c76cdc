/*
 * Generates the models, movies and service files the leaderboard screen needs, and advances the
 * clock, the network and the GUI together one frame at a time. The suite writes its GUI files
 * once; each case then gets its own service folder and freshly reset online state. Boards,
 * switches and the player are plain text files in that folder, and signIn opens the service on
 * them, so they are written first. make loads the screen's layer from text, and open and loaded
 * step frames until the screen runs and a board has been read. Teardown takes the screen away
 * first, then the connection, and the clock last.
 */
#include "LeaderboardFixture.h"
#include "ScreenModelText.h"

#include "Game/TableInfo.h"
#include "GUI/GUI.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/RenderableTextObject.h"
#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "Process/OnlineSettings.h"
#include "Process/PTSHandler.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Profile/UserProfile.h"

#include "Process/ProcessTestSupport.h"
#include "support/Command.h"
#include "support/TextMaterialDesc.h"

#include "rv/StdString.h"

#include <cstdlib>
#include <filesystem>

namespace lbtest {

namespace {

using Rv::PureString;

using screentest::at;
using screentest::rect;
using screentest::tint;

// One list: five rows 0.1 apart from y 0.2 (the visible ones at 0.1, 0,
// -0.1), a bar each for BackgroundOn (orange) and BackgroundOff (blue).
std::string listModel() {
  // Sorted by name: models find their materials by a binary search.
  std::string text = tint("off", "0.15 0.25 0.7", 2) + tint("on", "1 0.55 0.1", 2) + rvtest::textMaterialLines() +
                     "node list {\n";
  // The node names end in the row number, and listNodes builds the same names for its planes and
  // rectangles: Row03 uses on3, off3, rank3, name3 and score3. A renamed node or another row count
  // has to change in both places.
  for (int i = 1; i <= 5; ++i) {
    const f32 y = 0.2f - 0.1f * f32(i - 1);
    const std::string n = std::to_string(i);
    text += "  node on" + n + " {\n    mesh quad.obj material on\n    scale 0.3 0.045 1\n" + at(0, y) + "  }\n";
    text += "  node off" + n + " {\n    mesh quad.obj material off\n    scale 0.3 0.045 1\n" + at(0, y) + "  }\n";
    // Rank and name are placed at the same x. The row's layout moves the name behind the rank
    // column at run time.
    text += rect("rank" + n, 0.16f, 0.08f, -0.22f, y) + rect("name" + n, 0.24f, 0.08f, -0.22f, y) +
            rect("score" + n, 0.26f, 0.08f, 0.16f, y);
  }
  text += rect("cat", 0.3f, 0.06f, -0.15f, 0.27f) + rect("flt", 0.3f, 0.06f, 0.15f, 0.27f) +
          rect("empty", 0.6f, 0.1f, 0, 0);
  return text + "}\n";
}

// The dummies are empty nodes that serve only as positions. The rectangles are found by name from
// screenMovie, so their names must match its Rectangle keys.
std::string rootModel() {
  return "node lbs {\n  node dummy_list {\n  }\n  node dummy_list_left {\n    translate -0.4 0 0\n  }\n"
         "  node dummy_list_right {\n    translate 0.4 0 0\n  }\n" +
         rect("dial_area", 0.6f, 0.6f, 0, 0) + rect("scroll_area", 0.6f, 0.3f, 0, 0) +
         rect("clip_area", 0.64f, 0.32f, 0, 0) + rect("switch_area", 0.6f, 0.06f, 0, -0.28f) +
         rect("cat_rect", 0.3f, 0.05f, 0, 0.3f) + rect("filter_rect", 0.3f, 0.05f, 0, -0.22f) + "}\n";
}

// 16777215 is 0xFFFFFF, white, and 0 is black. The row tests read these colours and the two alphas
// back from the materials, and they measure widths with the same hAlign numbers the callers pass
// here, so a change has to reach them too.
std::string textNode(const std::string& name, const std::string& rectangle, int hAlign) {
  return name + " = { Class = cGUIRVDynamicTextNode Rectangle = " + rectangle +
         " Alpha = 0.75 SelectionAlpha = 1 Color = 16777215 SelectionColor = 0 FontSize = 6 VAlign = 2 HAlign = " +
         std::to_string(hAlign) + " }\n";
}

// The zero in the name is fixed and not padding: list 3 is Leaderboard03, list 10 is
// Leaderboard010. All lists start on dummy_list.
std::string listNodes(int lists) {
  std::string text;
  for (int l = 1; l <= lists; ++l) {
    text += "    Leaderboard0" + std::to_string(l) + " = { Class = cGUIRVModelNode File = lblist.rvm PosDummy = dummy_list\n";
    text += "      " + textNode("Category", "cat", 4) + "      " + textNode("Filter", "flt", 5) + "      " +
            textNode("EmptyText", "empty", 2);
    for (int i = 1; i <= 5; ++i) {
      const std::string n = std::to_string(i);
      // Rank and name share the NamePlate group, while the score's number has a group of its own.
      text += "      Row0" + n + " = { Class = cGUIRVGroupNode\n" + "        BackgroundOn = { Class = cGUIRVPlaneNode Plane = on" + n +
              " }\n        BackgroundOff = { Class = cGUIRVPlaneNode Plane = off" + n +
              " }\n        NamePlate = { Class = cGUIRVGroupNode\n          " + textNode("Rank", "rank" + n, 4) +
              "          " + textNode("Name", "name" + n, 4) + "        }\n        Score = { Class = cGUIRVGroupNode " +
              textNode("Number", "score" + n, 5) + "        } }\n";
    }
    text += "    }\n";
  }
  return text;
}

// The list nodes are put in before the last two braces, so they become children of Leaderboards,
// whose model holds the dummy they are placed on.
std::string screenMovie(int lists) {
  return "Root = { Class = cGUIRVGroupNode\n"
         "  Anim = { Class = cGUIRVAnimNode File = lbanim.rva }\n"
         "  Leaderboards = { Class = cGUIRVModelNode File = lbroot.rvm\n"
         "    TableSwitch = { Class = cGUIRVGroupNode Area = { Class = cGUIRVRectangleAreaNode Rectangle = switch_area }\n"
         "      Icons = { Class = cGUIRVGroupNode } }\n"
         "    CategorySwitch = { Class = cGUIRVGroupNode Area = { Class = cGUIRVRectangleAreaNode Rectangle = dial_area } }\n"
         "    LBScrollArea = { Class = cGUIRVRectangleAreaNode Rectangle = scroll_area }\n"
         "    CategoryNameClipArea = { Class = cGUIRVRectangleAreaNode Rectangle = clip_area }\n"
         "    ClipArea = { Class = cGUIRVRectangleAreaNode Rectangle = clip_area }\n"
         "    " + textNode("Filter", "filter_rect", 2) + "    " + textNode("Category", "cat_rect", 2) +
         "    FilterBtn = { Class = cGUIRVGroupNode }\n"
         "    FilterChooser = { Class = cGUIRVGroupNode }\n" +
         listNodes(lists) + "  } }\n";
}

}  // namespace

void LeaderboardSuite::OpenSuite(const char* folderPrefix, bool window) {
  GUI::log_gui.setLevel(Rv::logNotice);
  // Without a rig there is nothing to add files to, so the rest is skipped.
  if (!OpenRig(folderPrefix, window)) return;
  addTextFiles("lbtext.rvm");
  // The keeper quad uses the text material and stands at 5, 5, far outside the camera's 0.32, so
  // it does not appear in a drawn frame.
  s_rig->addFile("gui/gfx/lbtext.rvm",
                 rvtest::writeGuiModel(rvtest::textMaterialLines() +
                                       "node texts {\n  node keeper {\n    mesh quad.obj material text\n"
                                       "    scale 0.01 0.01 1\n    translate 5 5 0\n  }\n}\n"));
  s_rig->addFile("gui/gfx/lblist.rvm", rvtest::writeGuiModel(listModel()));
  s_rig->addFile("gui/gfx/lbroot.rvm", rvtest::writeGuiModel(rootModel()));
  s_rig->addFile("gui/gfx/lbanim.rva", rvaFile("lbanim", "length 2\nrate 10\nloop 0\nclip in 0 1\nclip out 1 2\n"));
  s_rig->addFile("gui/page.cfg", rvtest::kGroupMovie);
  // make chooses a movie by its list count, so only 2, 3 and 10 have a file.
  for (int lists : {2, 3, 10}) s_rig->addFile("gui/lb" + std::to_string(lists) + ".cfg", screenMovie(lists));
  // find stops at the first match, so only the first list loses its Row01; the other two keep
  // theirs. make picks this movie for a negative list count.
  s_rig->addFile("gui/lbnorow.cfg", [] {
    std::string text = screenMovie(3);
    const size_t row = text.find("Row01");
    text.replace(row, 5, "RowX1");
    return text;
  }());
  // Comes after all the files have been added.
  s_rig->initialize();
}

void LeaderboardSuite::SetUp() {
  GuiMovieSuite::SetUp();
  folder = rvtest::testTempDir();
  std::filesystem::create_directories(folder + "/boards");
  ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
  PlatformLib::gProcessManager.SetUptimeSource(&processtest::fakeUptime);
  // The fake clock goes on from the last time the manager saw. Starting lower would make time run
  // backwards at the first update.
  processtest::fakeNow() = PlatformLib::gProcessManager.GetLastUptime();
  userProfile.setDefaultValues();
  // The default setting clears what an earlier case left; startServer replaces it.
  onlineSettings.setGameServer(GameServerSetting());
  gPTSHandler.Reset();
  GameCenter::reset();
  GameCenter::service().close();
  // Reset comes first so that Init starts without a user or connection from the case before.
  net.Reset();
  net.Init();
  catalogue.set({{1}, {2}, {3}, {4}}, std::vector<cGUIRVTexture*>());
  auto& texts = s_rig->holder().texts;
  // These are the strings the tests expect on the screen, such as "No friends yet" for the friends
  // filter and "Loading" for placeholder rows.
  texts = {{"LBMODESINGLE", u"Single"},      {"LBMODEARCADE", u"Arcade"},      {"LBMODEWIZARD", u"Wizard"},
           {"SCOREBOARD_OVERALL", u"Overall"}, {"LBFRIENDS", u"Friends"},      {"SBNOFRIENDS", u"No friends yet"},
           {"LBNOTRANKEDYET", u"Nobody yet"},  {"LOADING", u"Loading"}};
  s_rig->holder().sounds.clear();
}

void LeaderboardSuite::TearDown() {
  // A case may end before make, or with the screen already closed, and close needs a screen to
  // wait for.
  if (menu && menu->GetCurrentScreen()) close();
  unload();
  s_rig->frame();
  // The viewers went with the screen; their processes end, the game
  // server's connection closes before its stand-in goes.
  if (PlatformLib::GameServerConnection* c = net.GetGameServer().Get()) {
    c->Disconnect();
    // The server has to be running here, since each step lets it answer. A connection that is gone
    // reads as -1, which also ends the wait.
    stepUntil([] { return connectionState() <= 0; }, 600);
  }
  net.Reset();
  // A few more frames let the processes finish while the service and the fake clock are still in
  // place.
  for (int i = 0; i < 10; ++i) step();
  GameCenter::service().close();
  GameCenter::reset();
  server.stop();
  onlineSettings.setGameServer(GameServerSetting());
  gPTSHandler.Reset();
  // Only after the last step, because step moves the fake clock and not the real one.
  PlatformLib::gProcessManager.SetUptimeSource(nullptr);
  s_rig->holder().texts.clear();
  GuiMovieSuite::TearDown();
}

// The rows are written in the order given and without ranks. An empty list still writes a file,
// which makes a board without scores.
void LeaderboardSuite::board(long long id, const std::vector<std::pair<long long, long long>>& rows) {
  std::string text;
  for (const auto& [player, score] : rows) text += std::to_string(player) + " " + std::to_string(score) + "\n";
  rvtest::writeFile(folder + "/boards/" + Rv::toStdString(GameCenter::convertLB(id)) + ".txt", text);
}

// For n = 5 and rank = 3 the players are 1001, 1002, kMe, 1004 and 1005, with scores from 999000
// down to 995000. A rank of 0 or above n leaves the player out. Row 1000 scores 0, and later rows
// would go negative.
void LeaderboardSuite::boardOf(long long id, int n, int rank) {
  std::vector<std::pair<long long, long long>> rows;
  for (int r = 1; r <= n; ++r) rows.push_back({r == rank ? kMe : 1000 + r, 1000000LL - 1000LL * r});
  board(id, rows);
}

// Each call replaces the whole file, so several switches have to be passed together.
void LeaderboardSuite::serviceSwitches(const std::string& lines) { rvtest::writeFile(folder + "/service.cfg", lines); }

void LeaderboardSuite::signIn(const std::string& friends) {
  rvtest::writeFile(folder + "/player.cfg",
                    "authenticated 1\nid " + std::to_string(kMe) + "\nalias Ann\nfriends " + friends + "\n");
  // The player file is written before this, since the service is opened on the folder that holds
  // it.
  GameCenter::service().open(folder);
  cAppleRankingSystemHandler::Init();
  // A failed assertion leaves only this function; the calling test is marked as failed but goes
  // on.
  ASSERT_TRUE(stepUntil([] { return net.IsUserOnline(); }));
}

void LeaderboardSuite::startServer() {
  rvtest::GameServerStandIn::Faults faults;
  faults.protocol = true;
  ASSERT_TRUE(server.start(faults));
  // The address and port are read after start, when the server has them, and the setting is in
  // place before the handler's Init.
  GameServerSetting setting;
  setting.set = true;
  setting.ip = server.address().m_Address;
  setting.port = server.port();
  onlineSettings.setGameServer(setting);
  gPTSHandler.Init();
}

int LeaderboardSuite::connectionState() {
  return net.GetGameServer() ? net.GetGameServer()->GetConnectionState() : -1;
}

void LeaderboardSuite::step() {
  // The clock moves first, so the processes updated next see the new time, and by the same kFrame
  // as the GUI frame below. The GUI comes last and shows what the network brought in during this
  // step.
  processtest::fakeNow() += kFrame;
  PlatformLib::gProcessManager.Update();
  online.updateNet();
  // The stand-in's thread answers between two frames.
  server.settle();
  s_rig->frame(kFrame);
}

bool LeaderboardSuite::stepUntil(const std::function<bool()>& done, int maxFrames) {
  // The condition is tested before each step, so one that already holds costs no frame, and once
  // more after the last step.
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    step();
  }
  return done();
}

// The keys are pasted into the handler's block, so they must be in the movie text's own syntax. A
// repeated call replaces the layers, and pointers taken from the earlier ones are dead.
cLBScreen* LeaderboardSuite::make(const std::string& keys, int lists) {
  const std::string movie = lists < 0 ? "lbnorow.cfg" : "lb" + std::to_string(lists) + ".cfg";
  const std::string text = "Menu = { Class = cQOMScreenLayer BackgroundMovie = \"page.cfg\"\n"
                           "  Handler = { Class = cTabletScreenLayerHandler }\n"
                           "  LBScreen = { Handler = { Class = cLBScreen DataRow = cPSOnlineLBDataRow " +
                           keys + " } Movie = \"" + movie + "\" } }\n";
  layers = std::make_unique<rvtest::GuiLayerSet>(*s_rig);
  layers->Load(text);
  menu = layers->Get<cQOMScreenLayer>("Menu");
  GUI::cGUIScreen* s = screen();
  // Null for a missing screen or another handler class; data and rows need it to be set.
  m_screen = s ? dynamic_cast<cLBScreen*>(s->GetHandler()) : nullptr;
  return m_screen;
}

GUI::cGUIScreen* LeaderboardSuite::screen() const {
  return menu ? menu->GetScreenByName(PureString("LBScreen")) : nullptr;
}

bool LeaderboardSuite::open(s32 param) {
  menu->Activate(PureString("LBScreen"), param);
  return stepUntil([&] {
    const GUI::cGUIScreen* s = menu->GetCurrentScreen();
    return s && s->GetName() == PureString("LBScreen") && s->GetPhase() == GUI::cGUIScreen::kRunning;
  }, 60);
}

// Waits on the screen looked up by name, since it may no longer be the current one. A timeout is
// not reported.
void LeaderboardSuite::close(s32 param) {
  menu->Deactivate(u32(param));
  stepUntil([&] { return screen()->GetPhase() == GUI::cGUIScreen::kIdle; }, 60);
}

bool LeaderboardSuite::loaded(int category, int maxFrames) {
  // A request asked for starts at the viewer's next update.
  return stepUntil(
      [&] {
        // An even version above 0 marks a finished read: 0 and 1 wait, 2 passes. The request flag
        // matters after Refresh, when the viewer still shows the even version of the earlier read
        // and is not loading yet; without it the wait would end at once with old rows.
        const auto* v = static_cast<const cAppleScoreboardViewer*>(data(category).GetViewer());
        return v && v->GetScoreboardID() != -1 && !v->IsLoading() && !v->m_RefreshRequested && v->GetVersion() > 0 &&
               v->GetVersion() % 2 == 0;
      },
      maxFrames);
}

std::vector<std::string> LeaderboardSuite::rows(int category, int n) const {
  std::vector<std::string> out;
  cPinballScoreboardViewerBase* viewer = data(category).GetViewer();
  for (int rank = 1; viewer && rank <= n; ++rank) {
    const PlatformLib::ScoreboardEntry* e = viewer->GetEntry(rank);
    // The result is shorter than n when the board ends early. The rank in the text is the entry's
    // own, not the loop's count.
    if (!e) break;
    out.push_back(std::to_string(e->m_Rank) + "|" + Rv::toStdString(e->GetName()) + "|" + std::to_string(e->m_Score));
  }
  return out;
}

GUI::sButtonEventData LeaderboardSuite::button(s32 code) {
  GUI::sButtonEventData e;
  e.m_Button = code;
  e.m_Kind = GUI::sButtonEventData::kPressed;
  return e;
}

// Needs the layers from make, and draws without stepping, so the picture is of the state after the
// last step.
std::vector<u8> LeaderboardSuite::draw() {
  rvtest::GuiParamHolderDouble& holder = s_rig->holder();
  return rvtest::drawGuiFrame(layers->scene(), *holder.context, *holder.graphics, nullptr);
}

}  // namespace lbtest
