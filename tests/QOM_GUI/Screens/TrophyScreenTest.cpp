// The trophy screen of the main menu on the kit's movies: a catalogue of a
// few tables (the build's demo table among them, for its pictures) and a
// trophy list of one social group, the achievement handler's unlock state,
// stepped at the rig's fixed frame time.
#include "QOM_GUI/Screens/TrophyScreen.h"

#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIScreen.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Process/PinballAchievementHandler.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"

#include "support/Command.h"
#include "support/GameDoubles.h"
#include "support/GoldenImage.h"
#include "support/GuiRig.h"
#include "support/GuiScreenRig.h"

#include "KitScreenSuite.h"

#include "rv/SimpleMemoryFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rv::PureString;


// The table switch with its dial stepped at once: a step (or a choice)
// selects the next option and reports it, as the dial does once it rests.
class StepSwitch : public cTableSwitchComponent {
  GUI_CLASS(StepSwitch, cTableSwitchComponent)

 public:
  bool Choose(s32 id) {
    for (s32 i = m_FirstReal; i < m_FirstReal + m_RealOptions; ++i) {
      if (m_Options[i].m_TableID != id) continue;
      m_Selected = i;
      GenerateEvent(kEventChanged);
      return true;
    }
    return false;
  }
  void Next() override { Step(1); }
  void Prev() override { Step(-1); }

 private:
  void Step(s32 by) {
    if (m_RealOptions <= 0) return;
    const s32 at = (m_Selected - m_FirstReal + by + m_RealOptions) % m_RealOptions;
    Choose(m_Options[m_FirstReal + at].m_TableID);
  }
};
constexpr s32 kGroupId = 900;

const char kLayers[] =
    "MainMenu = { Class = cQOMScreenLayer Priority = 10 RenderToPrimary = 1\n"
    "  BackgroundMovie = main_menu_bg.cfg Handler = { Class = cTabletScreenLayerHandler }\n"
    "  Start = { Handler = cGuiRigRecordingScreenHandler Movie = main_menu_collection.cfg }\n"
    "  TrophyScreen = { Handler = { Class = cTrophyScreen TitleKey = \"TROPHIES\" TableSwitch = cTestStepTableSwitch }\n"
    "    Movie = trophies.cfg MovieP = trophies_p.cfg }\n"
    "  PadTrophies = { Handler = { Class = cTrophyScreen UseFocusToSwitch = 0 TableSwitch = cTestStepTableSwitch }\n"
    "    Movie = trophies.cfg MovieP = trophies_p.cfg } }\n";

// One social group: two trophies.
const char kTrophyList[] =
    "Foo = { Class = \"cPinballSocialTrophyGroup\" ID = 900 Trophies = [\n"
    "  { SystemID = \"31\" Name = \"Foo_Bar\" Desc = \"Do_it now\" Texture = \"\" }\n"
    "  { SystemID = \"32\" Name = \"Second\" Desc = \"Two\" Texture = \"\" } ] }\n";

TableInfo table(s32 contextId, const char* shortName, const char* base, std::vector<s32> ids) {
  TableInfo t;
  t.name = Rv::Ucs2(shortName);
  t.shortName = Rv::String(shortName);
  t.basePath = Rv::String(base);
  t.contextId = contextId;
  for (size_t i = 0; i < ids.size(); ++i) t.systemAchievements[i] = ids[i];
  return t;
}

}  // namespace

GUI_REGISTER(StepSwitch, "cTestStepTableSwitch") {}

namespace {

class TrophyScreenTest : public rvtest::KitScreenSuite {
 protected:
  static void SetUpTestSuite() { OpenKit(); }
  void SetUp() override {
    KitScreenSuite::SetUp();
    m_savedActive = gActiveTableID;
    m_savedTables = tableInfo;
    tableInfo.removeAll();
    tableInfo.add(table(60, "DEMO", "./demo.rvp|", {1, 2, 3}));
    tableInfo.add(table(70, "abc", "tables/abc/", {11, 12, 13}));
    tableInfo.add(table(71, "two", "tables/two/", {21}));
    tableInfo.add(table(72, "six", "tables/six/", {41, 42, 43, 44, 45, 46}));
    tableInfo.add(table(73, "none", "tables/none/", {}));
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
    std::filesystem::remove("trophies_seen.cfg");
    cPinballAchievementHandler::Destroy();
    gTableInfoHolder.Clear();
    tableInfo = m_savedTables;
    gActiveTableID = m_savedActive;
    KitScreenSuite::TearDown();
  }
  static cPinballAchievementHandler& handler() { return *cPinballAchievementHandler::Get(); }

  // The screen entered from the first page for the table and settled.
  cTrophyScreen& enter(s32 tableId, const char* name = "TrophyScreen") {
    gActiveTableID = tableId;
    rvtest::writeFile("trophies_seen.cfg", kLayers);
    m_layers = std::make_unique<rvtest::GuiLayerSet>(*s_rig);
    EXPECT_EQ(m_layers->LoadPath("trophies_seen.cfg"), 1);
    m_menu = m_layers->Get<cQOMScreenLayer>("MainMenu");
    m_menu->Activate(PureString("Start"), 0);
    s_rig->frames(3);
    m_menu->NavForward(PureString(name), 0, 0);
    auto& s = *dynamic_cast<cTrophyScreen*>(m_menu->GetScreenByName(PureString(name))->GetHandler());
    settle(s);
    return s;
  }
  // Frames until the icons rest (at most n).
  static bool settle(cTrophyScreen& s, s32 n = 120) {
    for (s32 i = 0; i < n; ++i) {
      if (s.GetChangeState() == cTrophyScreen::kSettled && s.GetCountdown() == 0 &&
          s.GetScreen()->GetPhase() == GUI::cGUIScreen::kRunning)
        return true;
      s_rig->frame();
    }
    return false;
  }
  // The switch turned to the option of that identifier.
  static bool switchTo(cTrophyScreen& s, s32 id) {
    const bool chosen = dynamic_cast<StepSwitch&>(*s.GetSwitch()).Choose(id);
    s_rig->frame();
    return chosen && s.GetSwitch()->GetSelectedTable() == id;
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
  rvtest::ScopedGameServices m_services;
  Rv::SimpleMemoryFileSystem m_files;
  std::unique_ptr<rvtest::GuiLayerSet> m_layers;
  cQOMScreenLayer* m_menu = nullptr;
  Rv::DynamicArray<TableInfo> m_savedTables;
  s32 m_savedActive = -1;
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
    }
    // Linked left to right and round.
    const s32 n = s.GetActiveCount();
    for (s32 i = 0; n >= 2 && i < n; ++i) {
      EXPECT_EQ(s.GetActiveIcon(i)->GetNavigationNode().m_Right, &s.GetActiveIcon((i + 1) % n)->GetNavigationNode());
    }
    EXPECT_EQ(s.GetSelectedIcon(), n > 0 ? s.GetActiveIcon(0) : nullptr);
    m_menu->Deactivate(0);
    s_rig->frames(3);
  }
}

TEST_F(TrophyScreenTest, KeysAndPictureOfATablesTrophy) {
  cTrophyScreen& s = enter(70);
  cTrophyIconComponent& second = *s.GetIcon(1);
  EXPECT_EQ(std::string(second.GetNameKey().data(), size_t(second.GetNameKey().length())), "TRP_ABC_02_NAME");
  EXPECT_EQ(std::string(second.GetDescKey().data(), size_t(second.GetDescKey().length())), "TRP_ABC_02_DESC");
  EXPECT_EQ(std::string(second.GetPicturePath().data(), size_t(second.GetPicturePath().length())),
            "tables/abc/meta/achievement_02.rvt");
  // Unlocked, but the picture is not there: the locked picture stays.
  handler().SetUnlocked(12);
  s_rig->frame();
  EXPECT_TRUE(second.IsUnlocked());
  EXPECT_FALSE(second.ShowsPicture());
}

TEST_F(TrophyScreenTest, ASocialGroupAfterTheTablesGivesItsTrophies) {
  cTrophyScreen& s = enter(70);
  m_services.journal.clear();
  ASSERT_TRUE(switchTo(s, kGroupId));
  ASSERT_TRUE(settle(s, 200));
  EXPECT_EQ(s.GetSelectedId(), kGroupId);
  EXPECT_EQ(s.GetTableIndex(), -1);
  EXPECT_EQ(m_services.journal.count("set skin -1"), 1u);
  EXPECT_EQ(ids(s), (std::vector<s32>{31, 32}));
  const PureString key = s.GetIcon(0)->GetNameKey();
  EXPECT_EQ(std::string(key.data(), size_t(key.length())), "FOO_BAR");
  const PureString desc = s.GetIcon(0)->GetDescKey();
  EXPECT_EQ(std::string(desc.data(), size_t(desc.length())), "DO_IT NOW");
}

TEST_F(TrophyScreenTest, AnUnlockShowsThePictureOnTheNextFrame) {
  cTrophyScreen& s = enter(60);
  cTrophyIconComponent& second = *s.GetIcon(1);
  EXPECT_FALSE(second.ShowsPicture());
  const s32 version = handler().m_Version;
  handler().SetUnlocked(2);
  ASSERT_NE(handler().m_Version, version);
  EXPECT_FALSE(second.ShowsPicture());
  s_rig->frame();
  EXPECT_TRUE(second.ShowsPicture());
  EXPECT_FALSE(s.GetIcon(0)->ShowsPicture());
}

TEST_F(TrophyScreenTest, QuickSwitchStepsChangeTheIconsOnce45FramesAfterTheSwitchRests) {
  cTrophyScreen& s = enter(70);
  s32 lastChoice = -1, leaving = 0, firstLeave = -1;
  s32 previous = s.GetChangeState();
  for (s32 f = 0; f < 200; ++f) {
    const s32 chosen = s.GetSelectedId();
    if (f == 0 || f == 4 || f == 8) s.GetSwitch()->Next();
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
  ASSERT_GE(lastChoice, 0);
  EXPECT_EQ(leaving, 1);
  // The frame of the report counts down first.
  EXPECT_EQ(firstLeave - lastChoice, cTrophyScreen::kChangeDelay - 1);
  EXPECT_EQ(s.GetSelectedId(), s.GetSwitch()->GetSelectedTable());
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
  s_rig->frames(30);
  EXPECT_NE(s.GetSwitch()->GetSelectedTable(), 70);
}

TEST_F(TrophyScreenTest, TheSelectedIconKeepsItsPoseWhileItStaysActive) {
  cTrophyScreen& s = enter(70);
  // The third trophy selected, then a table of three: it stays.
  s.OnComponentEvent(cTrophyIconComponent::kSelectEvent, 2);
  s_rig->frames(30);
  ASSERT_EQ(s.GetSelectedIcon(), s.GetIcon(2));
  ASSERT_TRUE(switchTo(s, 60));
  ASSERT_TRUE(settle(s, 200));
  ASSERT_EQ(s.GetSelectedId(), 60);
  s_rig->frames(30);
  EXPECT_EQ(s.GetSelectedIcon(), s.GetIcon(2));
  EXPECT_TRUE(s.GetIcon(2)->IsSelected());
  // A table of one: the first icon jumps to its pose.
  ASSERT_TRUE(switchTo(s, 71));
  ASSERT_TRUE(settle(s, 200));
  s_rig->frames(30);
  EXPECT_EQ(s.GetSelectedIcon(), s.GetIcon(0));
  EXPECT_TRUE(s.GetIcon(0)->IsSelected());
  EXPECT_FALSE(s.GetIcon(2)->IsSelected());
}

}  // namespace
