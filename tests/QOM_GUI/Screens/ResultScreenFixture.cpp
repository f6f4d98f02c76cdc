#include "ResultScreenFixture.h"

#include "GUI/RTISystem/RTIProperties.h"
#include "Process/GameCenter.h"
#include "Process/OnlineSettings.h"
#include "Process/PTSHandler.h"
#include "Profile/UserProfileTablesSection.h"

#include "Process/Online/NetTestSupport.h"
#include "Process/ProcessTestSupport.h"
#include "rv/StdString.h"
#include "support/Command.h"

#include <cstdlib>
#include <filesystem>

// The registered name has to equal what shareHandler() returns, because loadLayers writes that
// string as the handler class of PublishToFBScreen.
GUI_REGISTER(resulttest::NotingShareScreen, "cTestNotingShareScreen") {}

namespace resulttest {

namespace {

using Rv::PureString;

const char kPageMovie[] =
    "Root = { Class = cGUIRVGroupNode\n"
    "  Home = { Class = cGUIRVGroupNode Anim = { Class = cGUIRVGroupNode } Area = { Class = cGUIRVGroupNode } }\n"
    "  Back = { Class = cGUIRVGroupNode Anim = { Class = cGUIRVGroupNode } Area = { Class = cGUIRVGroupNode } } }\n";

// The default shareMovie() names a.cfg, so this movie is only loaded by a suite that overrides
// that method with publish.cfg.
const char kPublishMovie[] =
    "Root = { Class = cGUIRVGroupNode\n"
    "  Panel = { Class = cGUIRVGroupNode MsgText = { Class = cGUIRVGroupNode } StoryText = { Class = cGUIRVGroupNode }\n"
    "    Button00 = { Class = cGUIRVGroupNode Area = { Class = cGUIRVGroupNode } }\n"
    "    Button01 = { Class = cGUIRVGroupNode Area = { Class = cGUIRVGroupNode } }\n"
    "    Button02 = { Class = cGUIRVGroupNode Area = { Class = cGUIRVGroupNode } } } }\n";

// The trailing space lets results be joined directly: group("Rank") gives "Rank = { Class =
// cGUIRVGroupNode } ", which can stand beside other groups or be passed as inside.
std::string group(const std::string& name, const std::string& inside = "") {
  return name + " = { Class = cGUIRVGroupNode " + inside + "} ";
}

}  // namespace

// Skipped numbers leave a gap and the later rows keep their own: resultMovie(7, {3}) gives Row01,
// Row02 and then Row04 to Row07. The rows go into ListBox inside Panel, while the buttons are
// siblings of Panel under Root.
std::string resultMovie(int rows, const std::vector<int>& skip) {
  std::string list = group("Title");
  for (int n = 1; n <= rows; ++n) {
    bool skipped = false;
    for (int s : skip) skipped = skipped || s == n;
    if (skipped) continue;
    // Eight bytes hold "Row", up to four digits and the terminator; 3 becomes Row03 and 25 becomes
    // Row25.
    char name[8];
    snprintf(name, sizeof name, "Row%02d", n);
    list += group(name, group("Rank") + group("Name") + group("Score"));
  }
  std::string panel;
  for (const char* label : {"Score", "DisabledMsg", "TableName", "TableTopScore", "SumScore", "OtherTables",
                            "OtherTablesScore", "SuperScore", "SuperScoreScore", "SuperScore2", "SuperScore2Score",
                            "FriendsSuperScore", "FriendsSuperScoreScore", "OwnedTables", "OwnedTablesScore",
                            "WizardScore", "WizardScoreScore", "SuperScoreBoxText", "DisabledWizardScore",
                            "DisabledLB", "Icon"}) {
    panel += group(label);
  }
  panel += group("ListBox", list);
  const std::string button = group("Anim") + group("Area");
  return "Root = { Class = cGUIRVGroupNode " + group("Panel", panel) + group("Restart", button) +
         group("Leaderboards", button) + group("Home", button) + group("Facebook", button) + "}\n";
}

void ResultScreens::SetUpTestSuite() {
  s_rig = new rvtest::GuiRig();
  // A rig that failed is kept with its error, so that the assertion in SetUp can report it for
  // each case instead of reading a null pointer.
  if (!s_rig->error().empty()) return;
  s_rig->addFile("gui/preinit.cfg", "");
  s_rig->addFile("gui/page.cfg", kPageMovie);
  s_rig->addFile("gui/result7.cfg", resultMovie(7));
  s_rig->addFile("gui/result25.cfg", resultMovie(25));
  s_rig->addFile("gui/resultgap.cfg", resultMovie(7, {3}));
  s_rig->addFile("gui/a.cfg", rvtest::kGroupMovie);
  s_rig->addFile("gui/publish.cfg", kPublishMovie);
  s_rig->initialize();
}

void ResultScreens::TearDownTestSuite() {
  delete s_rig;
  s_rig = nullptr;
}

void ResultScreens::SetUp() {
  ASSERT_TRUE(s_rig->error().empty()) << s_rig->error();
  // The table list and the string table are program-wide, so their old values are kept here for
  // TearDown to put back.
  m_savedTables = tableInfo;
  m_savedStrings = StringTable::sInstance;
  StringTable::sInstance = &m_strings;
  for (int i = 0; i < UserProfileTablesSection::kNodeCount; ++i) userProfile.m_TablesSection.GetNode(i)->m_BestScore = 0;
  userProfile.m_AASection.m_Data.m_RatingCounter = 0;
  // A fixed state makes the numbers drawn from this generator repeat from case to case.
  Rv::fastRandom.setState(1);
  m_table.name = Rv::Ucs2("Demo Table");
  m_table.contextId = kContext;
  m_table.leaderboardAllTime = kTableBoard;
  // The demo table becomes the only entry, which is why showResult can take tableInfo[0] as the
  // table of the result.
  tableInfo.removeAll();
  tableInfo.add(m_table);
  FriendsLBInfoHolder::Get()->m_UserID = kMe;
  loadLayers();
}

void ResultScreens::loadLayers() {
  // On a reload the old layer set is released and the rig runs one frame without it before the new
  // set is made, the same order as in TearDown.
  if (m_layers) {
    m_layers.reset();
    s_rig->frame();
  }
  // The fragment stops after "Movie = " so that the three result screens share one handler setting
  // and differ only in the movie name and closing brace added below.
  const std::string result = "Handler = { Class = cSingleResultScreen ShowTop = 2 } Movie = ";
  const std::string text = "Screens = { Class = cQOMScreenLayer BackgroundMovie = \"page.cfg\"\n"
                           "  Handler = { Class = cTabletScreenLayerHandler }\n"
                           "  ResultScreen = { " + result + "\"result7.cfg\" }\n"
                           "  R25 = { " + result + "\"result25.cfg\" }\n"
                           "  Gap = { " + result + "\"resultgap.cfg\" }\n"
                           "  LBScreen = { Handler = { Class = cDelayedActivationScreen } Movie = \"a.cfg\" }\n"
                           "  CollectionScreen = { Handler = { Class = cDelayedActivationScreen } Movie = \"a.cfg\" }\n"
                           "  PublishToFBScreen = { Handler = { Class = " + shareHandler() + " } Movie = \"" +
                           shareMovie() + "\" }\n"
                           "}\n";
  m_layers = std::make_unique<rvtest::GuiLayerSet>(*s_rig);
  ASSERT_EQ(m_layers->Load(text), 1);
  m_menu = m_layers->Get<cQOMScreenLayer>("Screens");
  ASSERT_NE(m_menu, nullptr);
}

// The layer goes first, while m_strings is still the current string table. The saved pointer must
// be back before the fixture dies, since m_strings is a member of it.
void ResultScreens::TearDown() {
  m_layers.reset();
  s_rig->frame();
  FriendsLBInfoHolder::Destroy();
  signOut();
  StringTable::sInstance = m_savedStrings;
  tableInfo = m_savedTables;
}

// The name must be that of a screen with a cSingleResultScreen handler (ResultScreen, R25 or Gap),
// as the cast's result is dereferenced unchecked.
cSingleResultScreen& ResultScreens::screen(const char* name) const {
  return *dynamic_cast<cSingleResultScreen*>(m_menu->GetScreenByName(PureString(name))->GetHandler());
}

// Usable only while shareHandler() names the noting screen; a suite that overrides it with another
// class must not call this.
NotingShareScreen& ResultScreens::share() const {
  return *dynamic_cast<NotingShareScreen*>(m_menu->GetScreenByName(PureString("PublishToFBScreen"))->GetHandler());
}

void ResultScreens::rows(int board, const std::vector<Friend>& list, int mine) const {
  const PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode> node =
      FriendsLBInfoHolder::Get()->GetLBData(board, -1.0f);
  // Each call installs a new data object, so rows from an earlier call for the board do not
  // linger.
  node->m_Data = PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBData>(new FriendsLBInfoHolder::FriendLBData(board));
  FriendsLBInfoHolder::FriendLBData& data = *node->m_Data;
  for (std::size_t i = 0; i < list.size(); ++i) {
    data.m_Rows[i].m_ID = list[i].id;
    data.m_Rows[i].m_Score = list[i].score;
    // Ranks follow the list's order, not the scores: index 0 gets rank 1. Callers therefore list
    // the friends in ranking order, and mine counts from 0, so mine = 2 is the player at rank 3.
    data.m_Rows[i].m_Rank = static_cast<int>(i) + 1;
    data.m_Rows[i].m_Name.setAsUtf8(PureString(list[i].name));
  }
  data.m_Count = static_cast<int>(list.size());
  data.m_UserIndex = mine;
}

void ResultScreens::signIn() {
  net.OnUserLoggedIn(kMe, "Me");
  net.SetOnline(true);
}

void ResultScreens::signOut() { net.Reset(); }

PlatformLib::RCOReference<cPinballFinishSingleGameProcess> ResultScreens::finish(s64 score, s32 flags, bool run) {
  PlatformLib::RCOReference<cPinballFinishSingleGameProcess> process(
      cPinballFinishSingleGameProcess::Create(kContext, score, flags));
  if (run) runToEnd(process);
  return process;
}

void ResultScreens::runToEnd(const PlatformLib::RCOReference<cPinballFinishSingleGameProcess>& process) {
  // At most 600 steps are made, and none for a process that has already finished. The step is
  // virtual, so the online suites advance their clock and server here too.
  for (int i = 0; i < 600 && process->GetState() != PlatformLib::PS_Finished; ++i) stepProcesses();
  EXPECT_EQ(process->GetState(), PlatformLib::PS_Finished);
}

void ResultScreens::showResult(const PlatformLib::RCOReference<cPinballFinishSingleGameProcess>& process) {
  cSingleResultScreen& result = screen();
  // The result is handed over and its events reset before the activation, so the screen has its
  // data when it starts with kNewResult.
  result.SetResult(process, &tableInfo[0]);
  result.ResetResultEvents();
  m_menu->Activate(PureString("ResultScreen"), cResultScreenInterface::kNewResult);
  // The phase is tested before each frame, so the screen has 19 frames to get running; a change in
  // the twentieth is no longer looked at. The failure below does not end the case.
  for (int i = 0; i < 20; ++i) {
    const GUI::cGUIScreen* s = m_menu->GetCurrentScreen();
    if (s && s->GetName() == PureString("ResultScreen") && s->GetPhase() == GUI::cGUIScreen::kRunning) return;
    frame();
  }
  ADD_FAILURE() << "the result screen did not run";
}

void ResultScreens::leaveResult() {
  if (!m_menu->GetCurrentScreen()) return;
  // Without this move, the wait in showResult could find the result screen still running from
  // before and return at once.
  m_menu->NavForward(PureString("LBScreen"), 0, 0);
  for (int i = 0; i < 10; ++i) frame();
}

void ResultScreens::stepProcesses() { PlatformLib::gProcessManager.Update(); }

void ResultScreens::frame() { s_rig->frame(); }

// --- On the online layer.

void OnlineResultScreens::SetUp() {
  m_folder = rvtest::testTempDir();
  ::setenv("XDG_DATA_HOME", (m_folder + "/data").c_str(), 1);
  std::filesystem::create_directories(m_folder + "/boards");
  PlatformLib::gProcessManager.SetUptimeSource(&processtest::fakeUptime);
  // The fake clock starts from the manager's last uptime, so switching the source causes no jump
  // in time.
  processtest::fakeNow() = PlatformLib::gProcessManager.GetLastUptime();
  userProfile.setDefaultValues();
  gPTSHandler.Reset();
  GameCenter::reset();
  GameCenter::service().close();
  net.Reset();
  net.Init();
  ASSERT_TRUE(nettest::startGameServer(m_server));
  ResultScreens::SetUp();
  // A failed assertion in the base SetUp returns only from that function, so the failure has to be
  // checked here to stop the rest.
  if (HasFatalFailure()) return;
  // This must follow the base SetUp, which has just filled the entry with kTableBoard.
  tableInfo[0].leaderboardAllTime = kServerTableBoard;
  // The player's file is written before the service opens the folder, with the same id that the
  // friends holder was given.
  rvtest::writeFile(m_folder + "/player.cfg", "authenticated 1\nid " + std::to_string(kMe) +
                                                  "\nalias Me\nfriends 1 2\n");
  GameCenter::service().open(m_folder);
  cAppleRankingSystemHandler::Init();
  // Sign-in and connection complete over several updates, so up to 3000 steps are allowed. The
  // loop ends quietly either way, and the two assertions after it tell which part is lacking.
  for (s32 i = 0; i < 3000; ++i) {
    const PlatformLib::GameServerConnection* connection = net.GetGameServer().Get();
    if (net.IsUserOnline() && connection && connection->GetConnectionState() == 4) break;
    stepProcesses();
  }
  ASSERT_TRUE(net.IsUserOnline());
  ASSERT_TRUE(net.GetGameServer() && net.GetGameServer()->GetConnectionState() == 4) << "not connected to the game server";
}

void OnlineResultScreens::TearDown() {
  m_layers.reset();
  s_rig->frame();
  FriendsLBInfoHolder::Destroy();
  FriendsLBInfoHolder::m_ProfileUpdated = false;
  // Closing still needs process steps, and each of them calls the server's settle(), so the server
  // is stopped only afterwards.
  nettest::closeOnlineLayer([this] { stepProcesses(); });
  m_server.stop();
  GameCenter::service().close();
  GameCenter::reset();
  gPTSHandler.Reset();
  onlineSettings.setGameServer(GameServerSetting());
  ResultScreens::TearDown();
  // The fake clock is taken away last, after everything that may still step the processes.
  PlatformLib::gProcessManager.SetUptimeSource(nullptr);
}

void OnlineResultScreens::stepProcesses() {
  // Time moves before the update, so each update sees exactly one more frame time.
  processtest::fakeNow() += f64(rvtest::GuiRig::kFrameTime);
  PlatformLib::gProcessManager.Update();
  m_online.updateNet();
  // The stand-in's thread answers between two updates.
  m_server.settle();
}

void OnlineResultScreens::frame() {
  stepProcesses();
  s_rig->frame();
}

// The log's frame takes the place of the rig's, with the process step kept ahead of it as in
// frame().
void OnlineResultScreens::frames(rvtest::GuiFrameLog& log, s32 n) {
  for (s32 i = 0; i < n; ++i) {
    stepProcesses();
    log.frame();
  }
}

void OnlineResultScreens::boardFile(long long board, const std::vector<std::pair<long long, long long>>& rows) const {
  std::string text;
  // A pair {1, 500} becomes the line "1 500"; the rows are written in the order given, without
  // sorting.
  for (const auto& [player, score] : rows) text += std::to_string(player) + " " + std::to_string(score) + "\n";
  rvtest::writeFile(m_folder + "/boards/" + Rv::toStdString(GameCenter::convertLB(board)) + ".txt", text);
}

}  // namespace resulttest
