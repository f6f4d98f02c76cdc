// The trophy screen of the main menu on the kit's movies: a catalogue of a
// few tables (the build's demo table among them, for its pictures) and a
// trophy list of one social group, the kit's table switch turned by its own
// steps, the achievement handler's unlock state (an unlock arriving from
// the local game service after sign-in), stepped at the rig's fixed frame
// time; the frame of the row with one unlocked trophy, headless and on a
// window of the offscreen driver against the same golden.
#include "QOM_GUI/Screens/TrophyScreen.h"

#include "TableFlow/DemoPlayer.h"

#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIScreen.h"
#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "Process/PinballAchievementHandler.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Process/ProcessTestSupport.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"

#include "support/Command.h"
#include "support/GameDoubles.h"
#include "support/GoldenImage.h"
#include "support/GuiRig.h"
#include "support/GuiScreenRig.h"
#include "support/LogCapture.h"

#include "KitScreenSuite.h"

#include "rv/SimpleMemoryFileSystem.h"
#include "rv/scene/Animation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rv::PureString;

constexpr s32 kGroupId = 900;

const char kLayers[] =
    "Screens = { Class = cQOMScreenLayer Priority = 10 RenderToPrimary = 1\n"
    "  BackgroundMovie = main_menu_bg.cfg Handler = { Class = cTabletScreenLayerHandler }\n"
    "  Start = { Handler = cGuiRigRecordingScreenHandler Movie = main_menu_collection.cfg }\n"
    "  TrophyScreen = { Handler = { Class = cTrophyScreen TitleKey = \"TROPHIES\" }\n"
    "    Movie = trophies.cfg MovieP = trophies_p.cfg }\n"
    "  PadTrophies = { Handler = { Class = cTrophyScreen UseFocusToSwitch = 0 }\n"
    "    Movie = trophies.cfg MovieP = trophies_p.cfg } }\n";

// One social group: two trophies, the second with a picture path that
// leaves its folder.
const char kTrophyList[] =
    "Foo = { Class = \"cPinballSocialTrophyGroup\" ID = 900 Trophies = [\n"
    "  { SystemID = \"31\" Name = \"Foo_Bar\" Desc = \"Do_it now\" Texture = \"\" }\n"
    "  { SystemID = \"32\" Name = \"Second\" Desc = \"Two\" Texture = \"../outside.rvt\" } ] }\n";

// The layers' configuration, written where the kit's packages are read
// (the build folder), one file a process: the suites run side by side.
std::string layersFile() { return "trophies_seen_" + std::to_string(getpid()) + ".cfg"; }

std::string text(const PureString& s) { return std::string(s.data(), size_t(s.length())); }

TableInfo table(s32 contextId, const char* shortName, const char* base, std::vector<s32> ids) {
  TableInfo t;
  t.name = Rv::Ucs2(shortName);
  t.shortName = Rv::String(shortName);
  t.basePath = Rv::String(base);
  t.contextId = contextId;
  for (size_t i = 0; i < ids.size(); ++i) t.systemAchievements[i] = ids[i];
  return t;
}

class TrophyScreenTest : public rvtest::KitScreenSuite {
 public:
  static void SetUpTestSuite() { OpenKit(); }
  void SetUp() override {
    KitScreenSuite::SetUp();
    // The handler's delay before its checks runs on the test's clock, a
    // frame an update of the online layer.
    PlatformLib::gProcessManager.SetUptimeSource(&processtest::fakeUptime);
    processtest::fakeNow() = PlatformLib::gProcessManager.GetLastUptime();
    m_savedActive = gActiveTableID;
    m_savedTables = tableInfo;
    tableInfo.removeAll();
    // The switch lists them in this order after the social group.
    tableInfo.add(table(60, "DEMO", "./demo.rvp|", {1, 2, 3}));
    tableInfo.add(table(70, "abc", "tables/abc/", {11, 12, 13}));
    tableInfo.add(table(71, "two", "tables/two/", {21}));
    tableInfo.add(table(72, "six", "tables/six/", {41, 42, 43, 44, 45, 46}));
    tableInfo.add(table(73, "none", "tables/none/", {}));
    tableInfo.add(table(74, "abs", "/tmp/abs/", {51}));
    gTableInfoHolder.Init();
    cPinballAchievementHandler::Destroy();
    m_files.addFile(PureString("trophies.cfg"), kTrophyList, s32(sizeof(kTrophyList) - 1));
    handler().Init(&m_files, PureString("trophies.cfg"));
  }
  void TearDown() override {
    if (m_menu) m_menu->Deactivate(0);
    s_rig->frames(3);
    m_layers.reset();
    s_rig->frame();
    std::filesystem::remove(layersFile());
    cPinballAchievementHandler::Destroy();
    if (m_signedIn) {
      for (int i = 0; i < 4; ++i) online();
      flowtest::closeDemoPlayer();
    }
    gTableInfoHolder.Clear();
    tableInfo = m_savedTables;
    gActiveTableID = m_savedActive;
    PlatformLib::gProcessManager.SetUptimeSource(nullptr);
    KitScreenSuite::TearDown();
  }
  static cPinballAchievementHandler& handler() { return *cPinballAchievementHandler::Get(); }
  // One update of the online layer: its processes, then the service's answers.
  static void online() {
    processtest::fakeNow() += 1.0 / 60.0;
    PlatformLib::gProcessManager.Update();
    GameCenter::service().deliver();
  }

  // The screen entered from the first page for the table and settled.
  cTrophyScreen& enter(s32 tableId, const char* name = "TrophyScreen") {
    gActiveTableID = tableId;
    rvtest::writeFile(layersFile(), kLayers);
    m_layers = std::make_unique<rvtest::GuiLayerSet>(*s_rig);
    EXPECT_EQ(m_layers->LoadPath(layersFile()), 1);
    m_menu = m_layers->Get<cQOMScreenLayer>("Screens");
    m_menu->Activate(PureString("Start"), 0);
    s_rig->frames(3);
    m_menu->NavForward(PureString(name), 0, 0);
    auto& s = *dynamic_cast<cTrophyScreen*>(m_menu->GetScreenByName(PureString(name))->GetHandler());
    EXPECT_TRUE(settle(s));
    return s;
  }
  // Frames until the icons rest (at most n).
  static bool settle(cTrophyScreen& s, s32 n = 120) {
    for (s32 i = 0; i < n; ++i) {
      if (s.GetChangeState() == cTrophyScreen::kSettled && s.GetCountdown() == 0 &&
          s.GetScreen()->GetPhase() == GUI::cGUIScreen::kRunning &&
          s.GetSwitch()->GetState() == cDialSwitchBaseComponent::STATE_IDLE)
        return true;
      s_rig->frame();
    }
    return false;
  }
  // The switch stepped (forward or back) until it rests on the option of
  // that identifier, at most 8 steps; whether it got there.
  static bool turnTo(cTrophyScreen& s, s32 id, bool forward) {
    cTableSwitchComponent& tables = *s.GetSwitch();
    for (s32 step = 0; step < 8 && tables.GetSelectedTable() != id; ++step) {
      forward ? s.OnNextTable() : s.OnPrevTable();
      s_rig->frame();
      for (s32 i = 0; i < 120 && tables.GetState() != cDialSwitchBaseComponent::STATE_IDLE; ++i) s_rig->frame();
    }
    return tables.GetSelectedTable() == id;
  }
  static std::vector<s32> ids(const cTrophyScreen& s) {
    std::vector<s32> out;
    for (s32 i = 0; i < s.GetActiveCount(); ++i) out.push_back(s.GetActiveIcon(i)->GetAchievementId());
    return out;
  }
  static bool press(cQOMScreenLayer& menu, s32 code) {
    GUI::sButtonEventData e;
    e.m_Button = code;
    const bool taken = menu.OnButtonEvent(e);
    s_rig->frames(2);
    return taken;
  }
  // The icon's "Anim" at rest at the end of its "select" clip: the
  // selected icon's pose.
  static bool inSelectPose(const cTrophyIconComponent& icon) {
    cGUIRVMovieNodeOwner anim;
    const cGUIRVMovieNodeOwner& node = icon.GetNodeOwner();
    if (cGUIRVMovieNode* found = node.GetNodeByName(PureString("Anim"))) anim.Set(node.GetMovie(), found);
    const cGameGUIRVAnim* player = anim.IsValid() ? anim.AsAnim() : nullptr;
    const Rv::Fp::Animation* clips = player ? player->GetAnimation() : nullptr;
    const s32 select = clips ? clips->findClipIndexByName(PureString("select")) : -1;
    if (select < 0 || player->IsPlaying()) return false;
    return player->GetTime() == clips->clips()[select].end / clips->rate();
  }
  // Player 77 signed in on the local game service, whose achievements
  // file lists the given identifiers; frames (with the online layer) until
  // the handler has read the service's answer for the achievement, the
  // frame after which the screen shows it. (The handler asks the service
  // a second after the sign-in, on the process manager's clock.)
  bool signInWith(const std::string& unlocked, s32 achievement) {
    const std::string folder = flowtest::openDemoPlayer();
    m_signedIn = true;
    rvtest::writeFile(folder + "/achievements.txt", unlocked);
    cAppleRankingSystemHandler::Init();
    for (s32 i = 0; i < 5000; ++i) {
      const s32 version = handler().m_Version;
      online();
      if (handler().m_Version != version && handler().IsAchivementUnlocked(achievement)) return true;
      s_rig->frame();
    }
    return false;
  }

  rvtest::ScopedGameServices m_services;
  Rv::SimpleMemoryFileSystem m_files;
  std::unique_ptr<rvtest::GuiLayerSet> m_layers;
  cQOMScreenLayer* m_menu = nullptr;
  Rv::DynamicArray<TableInfo> m_savedTables;
  s32 m_savedActive = -1;
  bool m_signedIn = false;
};

TEST_F(TrophyScreenTest, ATablesAchievementIdsMakeTheActiveIconsOfTheRow) {
  struct Case {
    s32 table;
    std::vector<s32> ids;
  };
  // Five at most; none leaves the row empty.
  const Case cases[] = {{70, {11, 12, 13}}, {71, {21}}, {72, {41, 42, 43, 44, 45}}, {73, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    cTrophyScreen& s = enter(c.table);
    EXPECT_EQ(ids(s), c.ids);
    for (s32 i = 0; i < cTrophyScreen::kIcons; ++i) {
      EXPECT_EQ(s.GetIcon(i)->IsActive(), i < s32(c.ids.size())) << i;
      // Ids the handler never heard of read as locked.
      EXPECT_FALSE(s.GetIcon(i)->IsUnlocked()) << i;
    }
    // Linked left to right and round.
    const s32 n = s.GetActiveCount();
    for (s32 i = 0; n >= 2 && i < n; ++i) {
      EXPECT_EQ(s.GetActiveIcon(i)->GetNavigationNode().m_Right, &s.GetActiveIcon((i + 1) % n)->GetNavigationNode());
    }
    // Laid out in the row's area from left to right, at its height.
    for (s32 i = 1; i < n; ++i) {
      const Rv::Matrix_float left = s.GetActiveIcon(i - 1)->GetAutoNavMatrix();
      const Rv::Matrix_float right = s.GetActiveIcon(i)->GetAutoNavMatrix();
      EXPECT_LT(left[12], right[12]) << i;
      EXPECT_FLOAT_EQ(left[13], right[13]) << i;
    }
    EXPECT_EQ(s.GetSelectedIcon(), n > 0 ? s.GetActiveIcon(0) : nullptr);
    m_menu->Deactivate(0);
    s_rig->frames(3);
  }
}

TEST_F(TrophyScreenTest, KeysAndPictureOfATablesTrophy) {
  cTrophyScreen& s = enter(70);
  cTrophyIconComponent& second = *s.GetIcon(1);
  EXPECT_EQ(text(second.GetNameKey()), "TRP_ABC_02_NAME");
  EXPECT_EQ(text(second.GetDescKey()), "TRP_ABC_02_DESC");
  EXPECT_EQ(text(second.GetPicturePath()), "tables/abc/meta/achievement_02.rvt");
  // Unlocked, but the picture is not there: the locked picture stays.
  handler().SetUnlocked(12);
  s_rig->frame();
  EXPECT_TRUE(second.IsUnlocked());
  EXPECT_FALSE(second.ShowsPicture());
}

// Picture paths that are absolute (from a table's data path) or leave
// their folder (a social trophy's texture, refused as the list is read)
// give no picture, unlocked or not; the screen's refusal is logged.
TEST_F(TrophyScreenTest, PicturePathsOutsideTheDataAreRefused) {
  handler().SetUnlocked(51);
  handler().SetUnlocked(32);
  rvtest::LogCapture logs(GUI::log_gui);
  cTrophyScreen& s = enter(74);
  EXPECT_EQ(text(s.GetIcon(0)->GetPicturePath()), "/tmp/abs/meta/achievement_01.rvt");
  EXPECT_TRUE(s.GetIcon(0)->IsUnlocked());
  EXPECT_FALSE(s.GetIcon(0)->ShowsPicture());
  const std::string log = logs.text();
  EXPECT_NE(log.find("\"/tmp/abs/meta/achievement_01.rvt\" is absolute or leaves its folder"), std::string::npos)
      << log;
  ASSERT_TRUE(turnTo(s, kGroupId, false));
  ASSERT_TRUE(settle(s, 200));
  EXPECT_EQ(text(s.GetIcon(1)->GetPicturePath()), "");
  EXPECT_TRUE(s.GetIcon(1)->IsUnlocked());
  EXPECT_FALSE(s.GetIcon(1)->ShowsPicture());
}

TEST_F(TrophyScreenTest, ASocialGroupInTheSwitchGivesItsTrophies) {
  cTrophyScreen& s = enter(70);
  m_services.journal.clear();
  // The group comes before the tables: two steps back from the second.
  ASSERT_TRUE(turnTo(s, kGroupId, false));
  ASSERT_TRUE(settle(s, 200));
  EXPECT_EQ(s.GetSelectedId(), kGroupId);
  EXPECT_EQ(s.GetTableIndex(), -1);
  EXPECT_EQ(m_services.journal.count("set skin -1"), 1u);
  EXPECT_EQ(ids(s), (std::vector<s32>{31, 32}));
  EXPECT_EQ(text(s.GetIcon(0)->GetNameKey()), "FOO_BAR");
  EXPECT_EQ(text(s.GetIcon(0)->GetDescKey()), "DO_IT NOW");
}

// The demo's second trophy, listed by the local game service for the
// player who signs in while the screen shows it: its picture shows on the
// frame after the handler's version changes.
TEST_F(TrophyScreenTest, AnUnlockAfterSignInShowsThePictureOnTheNextFrame) {
  cTrophyScreen& s = enter(60);
  cTrophyIconComponent& second = *s.GetIcon(1);
  EXPECT_FALSE(second.ShowsPicture());
  ASSERT_TRUE(signInWith("QB_ACH_2\n", 2));
  EXPECT_FALSE(second.ShowsPicture());
  s_rig->frame();
  EXPECT_TRUE(second.IsUnlocked());
  EXPECT_TRUE(second.ShowsPicture());
  EXPECT_FALSE(s.GetIcon(0)->ShowsPicture());
  EXPECT_FALSE(s.GetIcon(2)->ShowsPicture());
}

TEST_F(TrophyScreenTest, QuickSwitchStepsChangeTheIconsOnce45FramesAfterTheSwitchRests) {
  cTrophyScreen& s = enter(70);
  s32 lastChoice = -1, leaving = 0, firstLeave = -1;
  s32 previous = s.GetChangeState();
  for (s32 f = 0; f < 200; ++f) {
    const s32 chosen = s.GetSelectedId();
    if (f == 0 || f == 4 || f == 8) s.OnNextTable();
    s_rig->frame();
    if (s.GetSelectedId() != chosen) lastChoice = f;
    if (previous != cTrophyScreen::kLeaving && s.GetChangeState() == cTrophyScreen::kLeaving) {
      ++leaving;
      if (firstLeave < 0) firstLeave = f;
    }
    if (previous == cTrophyScreen::kSettled && s.GetChangeState() == cTrophyScreen::kAppearing) {
      ++leaving;
      if (firstLeave < 0) firstLeave = f;
    }
    previous = s.GetChangeState();
  }
  ASSERT_GE(lastChoice, 8) << "the switch moved on after the last step";
  EXPECT_EQ(leaving, 1);
  // The frame of the report counts down first.
  EXPECT_EQ(firstLeave - lastChoice, cTrophyScreen::kChangeDelay - 1);
  EXPECT_EQ(s.GetSelectedId(), s.GetSwitch()->GetSelectedTable());
  EXPECT_NE(s.GetSelectedId(), 70);
  EXPECT_EQ(ids(s).empty(), s.GetSelectedId() == 73);
}

TEST_F(TrophyScreenTest, WithoutFocusToSwitchCode29MovesTablesOrAlongTheRow) {
  cTrophyScreen& s = enter(70, "PadTrophies");
  cQOMScreenLayer& menu = *m_menu;
  // The first press gives the trophies the focus: along the row.
  ASSERT_TRUE(press(menu, 29));
  EXPECT_TRUE(s.IsFocusOnTrophies());
  s_rig->frames(5);
  EXPECT_EQ(s.GetSelectedIcon(), s.GetIcon(1));
  EXPECT_EQ(s.GetSwitch()->GetSelectedTable(), 70);
  // 30 takes the focus back to the switch; 29 then moves the table.
  ASSERT_TRUE(press(menu, 30));
  EXPECT_FALSE(s.IsFocusOnTrophies());
  ASSERT_TRUE(press(menu, 29));
  EXPECT_FALSE(s.IsFocusOnTrophies());
  s_rig->frames(60);
  EXPECT_EQ(s.GetSwitch()->GetSelectedTable(), 71);
  ASSERT_TRUE(settle(s, 200));
  EXPECT_EQ(ids(s), std::vector<s32>{21});
}

// With the focus on the row (the navigation's start), Right moves the
// selection along it; a table change keeps the selected icon in its
// "select" pose while it stays active, else the first icon takes it.
TEST_F(TrophyScreenTest, TheSelectedIconKeepsItsPoseWhileItStaysActive) {
  cTrophyScreen& s = enter(70);
  const auto poses = [&] {
    s_rig->frames(30);
    std::vector<bool> out;
    for (s32 i = 0; i < s.GetActiveCount(); ++i) out.push_back(inSelectPose(*s.GetActiveIcon(i)));
    return out;
  };
  EXPECT_EQ(poses(), (std::vector<bool>{true, false, false}));
  // The navigation takes them.
  press(*m_menu, GUI::kButtonRight);
  press(*m_menu, GUI::kButtonRight);
  ASSERT_EQ(s.GetSelectedIcon(), s.GetIcon(2));
  EXPECT_EQ(poses(), (std::vector<bool>{false, false, true}));
  // A table of three: the third stays selected.
  ASSERT_TRUE(turnTo(s, 60, false));
  ASSERT_TRUE(settle(s, 200));
  ASSERT_EQ(s.GetSelectedId(), 60);
  EXPECT_EQ(poses(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(s.GetSelectedIcon(), s.GetIcon(2));
  // A table of one: the first icon takes the pose.
  ASSERT_TRUE(turnTo(s, 71, true));
  ASSERT_TRUE(settle(s, 200));
  EXPECT_EQ(poses(), std::vector<bool>{true});
  EXPECT_EQ(s.GetSelectedIcon(), s.GetIcon(0));
  EXPECT_FALSE(s.GetIcon(2)->IsSelected());
}

// The demo's row after its second trophy unlocked (from the local game
// service): three icons in the row, the second with its picture, below the
// switch with the demo's icon.
template <class Suite>
void CheckRowFrame(Suite& suite) {
  cTrophyScreen& s = suite.enter(60);
  ASSERT_TRUE(suite.signInWith("QB_ACH_2\n", 2));
  Suite::Rig().frames(30);
  ASSERT_TRUE(s.GetIcon(1)->ShowsPicture());
  EXPECT_TRUE(rvtest::matchesGolden("trophy_row_unlocked", suite.Draw(), Suite::kWidth, Suite::kHeight, 8));
}

class TrophyFramesTest : public TrophyScreenTest {
 public:
  static rvtest::GuiRig& Rig() { return *s_rig; }
  std::vector<u8> Draw() { return drawKit(m_layers->scene()); }
};

class TrophyWindowFramesTest : public TrophyFramesTest {
 public:
  static void SetUpTestSuite() { OpenKit(true); }
};

TEST_F(TrophyFramesTest, TheRowWithOneUnlockedTrophy) { CheckRowFrame(*this); }
TEST_F(TrophyWindowFramesTest, TheRowWithOneUnlockedTrophy) { CheckRowFrame(*this); }

}  // namespace
