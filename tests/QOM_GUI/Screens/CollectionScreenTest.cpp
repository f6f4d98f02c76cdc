// The main menu's collection screen and the per-table menu on the data
// kit's movies, in a window of the offscreen driver whose SDL keys reach
// the GUI as a player's: browsing with the settle countdown, the skin and
// the name voice-overs, choosing an icon, the main menu's buttons, the
// first activation's table; the table screen's menu by the table's state
// and its changes while shown. The other screens the menus open are plain
// screens of this test's layer.
#include "QOM_GUI/Screens/CollectionScreen.h"
#include "QOM_GUI/Screens/TableScreen.h"

#include "Game/DisplayManager.h"
#include "Game/OpenALVoice.h"
#include "Game/SfxFixture.h"
#include "Game/SfxManager.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "GUI/GUI.h"
#include "GUI/GUIGraphicsEnvironment.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/GUIScreen.h"
#include "GUI/Layout/GUIAreaLayoutComponent.h"
#include "Process/GameCenter.h"
#include "Process/OnlineLog.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Process/Net.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "QOM_GUI/Components/TableCollection.h"
#include "QOM_GUI/Screens/MenuSet.h"

#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/scene/Transformable_MaxRectangle.h"

#include "support/GameDoubles.h"
#include "support/GuiKitFrame.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiScreenRig.h"
#include "support/LogCapture.h"
#include "support/MsgBoxLayerDouble.h"
#include "support/ScreenLayerDoubles.h"
#include "support/TableMenuFixture.h"
#include "support/TestBytes.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Rv::PureString;

constexpr s32 kWidth = 180, kHeight = 320;
// SDL's scan codes.
constexpr s32 kRight = 79, kLeft = 80;

// The menus' screen layer: the kit's collection and table screens, plain
// screens for the ones they open.
std::string layer(const std::string& collectionKeys) {
  std::string text =
      "Screens = { Class = cQOMScreenLayer Priority = 10 RenderToPrimary = 1\n"
      "  BackgroundMovie = main_menu_bg.cfg\n  Handler = { Class = cTabletScreenLayerHandler }\n"
      "  CollectionScreen = { Handler = { Class = cCollectionScreen " + collectionKeys + " }\n"
      "    Movie = main_menu_collection.cfg MovieP = main_menu_collection_p.cfg }\n";
  const std::string menu = rvtest::GuiLayerSet::KitSource("main_menu.cfg");
  const size_t begin = menu.find("  TableScreen = {");
  const size_t end = menu.find("\n}\n", begin);
  if (begin != std::string::npos && end != std::string::npos) text += menu.substr(begin, end + 1 - begin);
  for (const char* name : {"OptionsScreen", "TrophyScreen", "LBScreen", "HelpScreen", "LoadingScreen"}) {
    text += std::string("  ") + name + " = { Handler = cDelayedActivationScreen Movie = table_screen.cfg }\n";
  }
  return text + "}\n";
}

class CollectionScreens : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    if (!OpenRig(nullptr, true, kWidth, kHeight)) return;
    rvtest::KitPackages::open(s_rig->holder());
    s_rig->holder().orientation = 1;
    s_rig->initialize();
    s_strings = new StringTable();
    s_strings->addFile(Rv::fileSystem, PureString("txt.rvp|gui"), true, false);
  }
  static void TearDownTestSuite() {
    delete s_strings;
    s_strings = nullptr;
    rvtest::KitPackages::close();
    GuiMovieSuite::TearDownTestSuite();
  }
  void SetUp() override {
    GuiMovieSuite::SetUp();
    ASSERT_NE(s_rig, nullptr);
    ASSERT_TRUE(s_rig->error().empty()) << s_rig->error();
    m_savedStrings = StringTable::sInstance;
    StringTable::sInstance = s_strings;
    net.Reset();
    // The navigation weighs distances in hundredths of the display: a
    // phone's.
    m_savedDisplay = {displayManager.width(), displayManager.height()};
    displayManager.onDisplayResized(kWidth, kHeight);
  }
  void TearDown() override {
    unload();
    net.Reset();
    GameCenter::service().setSystemVersion("6.0");
    displayManager.onDisplayResized(m_savedDisplay.first, m_savedDisplay.second);
    StringTable::sInstance = m_savedStrings;
    GuiMovieSuite::TearDown();
  }

  // Tables 11 and 12 installed with the voice-overs 211 and 212, 13 known
  // from the listing only (not startable), with the voice-over 213.
  void catalogue() {
    m_catalogue.set({{11}, {12}, {13, -1, {}, true}}, {});
    for (s32 id : {11, 12, 13}) gTableInfoHolder.FindTableInfoPtrByContextID(id)->m_Table.nameVoiceOver = 200 + id;
  }
  void load(const std::string& keys = "CLCConfig = collection_layout.cfg") {
    // A file of the case's own (the suites may run side by side).
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string file = std::string("collection_screen_") + info->test_suite_name() + "_" + info->name() + ".cfg";
    rvtest::writeFile(file, layer(keys));
    m_layers = std::make_unique<rvtest::GuiLayerSet>(*s_rig);
    ASSERT_EQ(m_layers->LoadPath(file), 1);
    m_screens = m_layers->Get<cQOMScreenLayer>("Screens");
    ASSERT_NE(m_screens, nullptr);
  }
  void unload() {
    if (m_layers) m_layers->Unload();
    m_layers.reset();
    m_screens = nullptr;
    s_rig->frame();
  }
  void open() {
    m_screens->Activate(PureString("CollectionScreen"), 0);
    ASSERT_TRUE(untilRunning("CollectionScreen"));
  }
  bool untilRunning(const char* name, s32 n = 180) {
    for (s32 i = 0; i < n; ++i) {
      GUI::cGUIScreen* s = m_screens->GetCurrentScreen();
      if (s && s->GetName() == PureString(name) && s->GetPhase() == GUI::cGUIScreen::kRunning) return true;
      s_rig->frame();
    }
    return false;
  }
  template <class Handler>
  Handler* handler(const char* name) const {
    GUI::cGUIScreen* screen = m_screens->GetScreenByName(PureString(name));
    return screen ? dynamic_cast<Handler*>(screen->GetHandler()) : nullptr;
  }
  cCollectionScreen& collection() const { return *handler<cCollectionScreen>("CollectionScreen"); }
  std::string current() const {
    GUI::cGUIScreen* s = m_screens->GetCurrentScreen();
    return s ? std::string(s->GetName().data(), size_t(s->GetName().length())) : std::string();
  }
  // A key pressed and released in the log's next frame.
  void key(rvtest::GuiFrameLog& log, s32 scancode) {
    s_rig->pushKey(scancode, true);
    log.frame();
    s_rig->pushKey(scancode, false);
  }
  // The frames (the log's numbers) that played the sound.
  static std::vector<s32> framesPlaying(const rvtest::GuiFrameLog& log, s32 sound) {
    std::vector<s32> frames;
    for (const rvtest::GuiFrameLog::Record& r : log.records()) {
      for (s32 s : r.sounds) {
        if (s == sound) frames.push_back(r.frame);
      }
    }
    return frames;
  }
  // The icon showing the table, or -1.
  s32 iconOf(s32 table) const {
    cTableCollectionComponent* tables = collection().GetTables();
    for (s32 i = 0; i < tables->GetIconCount(); ++i) {
      if (tables->GetIcon(i)->GetTableID() == table) return i;
    }
    return -1;
  }

  static inline StringTable* s_strings = nullptr;
  StringTable* m_savedStrings = nullptr;
  std::pair<s32, s32> m_savedDisplay;
  rvtest::ScopedGameServices m_services;
  rvtest::FixtureCatalogue m_catalogue;
  rvtest::GuiSoundTable m_sounds{*s_rig};
  rvtest::MsgBoxScope m_boxes;
  std::unique_ptr<rvtest::GuiLayerSet> m_layers;
  cQOMScreenLayer* m_screens = nullptr;
};

TEST_F(CollectionScreens, TheFirstActivationWithoutAnActiveTableTakesTheFirstEntryAndKeepsAnActiveOne) {
  catalogue();
  load();
  ASSERT_EQ(gActiveTableID, -1);
  open();
  EXPECT_EQ(gActiveTableID, gTableInfoHolder.GetTableInfo(0)->m_ContextID);
  EXPECT_EQ(collection().GetTables()->GetTableCount(), 3);
  unload();
  gActiveTableID = 12;
  load();
  open();
  EXPECT_EQ(gActiveTableID, 12);
}

// The catalogue's icons outlive the menus: the game's GUI uploads its
// textures freeing their pixels, and the collection's handles take a
// table's icon off the context when the menus go (for a table). Coming
// back, the collection shows the same icons again, with their pixels.
TEST_F(CollectionScreens, TheCataloguesIconsShowAgainWhenTheMenusComeBack) {
  cGUIRVTexture icon;
  icon.Create(PureString("gui_icon_ok.rvt"), true);
  auto* texture = dynamic_cast<Rv::PlaneTexture*>(icon.GetTexture());
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(texture->m_pixels, nullptr);
  m_catalogue.set({{11}, {12}}, {&icon});
  gActiveTableID = 11;
  const auto shown = [&](s32 table) {
    cCollectionIconComponent* cell = collection().GetTables()->GetIcon(iconOf(table));
    return cell ? cell->GetIconTexture().GetTexture() : nullptr;
  };
  for (const char* visit : {"first visit", "back from a table"}) {
    SCOPED_TRACE(visit);
    load();
    {
      const bool saved = GUI::gGraphicsEnvironment.m_FreeTexturesFromMainMemory;
      GUI::gGraphicsEnvironment.m_FreeTexturesFromMainMemory = true;
      open();
      GUI::gGraphicsEnvironment.m_FreeTexturesFromMainMemory = saved;
    }
    EXPECT_EQ(shown(11), texture);
    EXPECT_EQ(shown(12), texture);
    EXPECT_NE(texture->m_pixels, nullptr) << "the icon's pixels were freed";
    EXPECT_EQ(gActiveTableID, 11);
    unload();
  }
}

// The kit's portrait grid holds three columns: 11, 12 and 13 in the top
// row. The first key of an activation shows the focus on the
// active table's icon and moves it at once.
TEST_F(CollectionScreens, BrowsingAnnouncesOnlyTheTableItRestsOnThirtyFramesAfterTheLastMove) {
  catalogue();
  gActiveTableID = 13;
  load();
  open();
  rvtest::GuiFrameLog log(*s_rig);
  // Across three icons within 30 frames: 13, 12, 11, 12.
  key(log, kLeft);
  log.frames(5);
  key(log, kLeft);
  log.frames(5);
  EXPECT_EQ(collection().GetTables()->GetSelected(), 11);
  key(log, kRight);
  const s32 lastMove = log.last().frame;
  EXPECT_EQ(collection().GetTables()->GetSelected(), 12);
  EXPECT_EQ(collection().GetCountdown(), cCollectionScreen::kSettleFrames);
  log.frames(40);
  const std::vector<s32> spoken = framesPlaying(log, 212);
  ASSERT_EQ(spoken.size(), 1u) << "only the table it rests on speaks";
  EXPECT_EQ(spoken[0] - lastMove, cCollectionScreen::kSettleFrames) << "frames after the last move";
  EXPECT_TRUE(framesPlaying(log, 211).empty());
  EXPECT_TRUE(framesPlaying(log, 213).empty());
  EXPECT_EQ(gActiveTableID, 12);
  EXPECT_EQ(m_services.journal.entries.back(), "set skin 12");
  EXPECT_EQ(collection().GetAnnounced(), 12);
  EXPECT_EQ(collection().GetCountdown(), 0);
}

TEST_F(CollectionScreens, SettlingAgainOnTheAnnouncedTableIsSilentAndAnUnstartableOneIsNotAnnounced) {
  catalogue();
  gActiveTableID = 11;
  load();
  open();
  rvtest::GuiFrameLog log(*s_rig);
  // Onto 12 and back: 11 settles and speaks.
  key(log, kRight);
  log.frames(5);
  key(log, kLeft);
  log.frames(40);
  ASSERT_EQ(collection().GetAnnounced(), 11);
  EXPECT_EQ(framesPlaying(log, 211).size(), 1u);
  EXPECT_TRUE(framesPlaying(log, 212).empty());
  // Away and back within the countdown: it settles on 11 again, silently.
  key(log, kRight);
  log.frames(5);
  key(log, kLeft);
  log.frames(40);
  EXPECT_EQ(gActiveTableID, 11);
  EXPECT_EQ(framesPlaying(log, 211).size(), 1u) << "announced again";
  EXPECT_TRUE(framesPlaying(log, 212).empty());
  // The unstartable table: selected and skinned, not announced.
  key(log, kRight);
  log.frames(5);
  key(log, kRight);
  log.frames(40);
  EXPECT_EQ(gActiveTableID, 13);
  EXPECT_EQ(m_services.journal.entries.back(), "set skin 13");
  EXPECT_TRUE(framesPlaying(log, 213).empty());
  // Back on 11, which is no longer the last announced: it speaks.
  key(log, kLeft);
  log.frames(5);
  key(log, kLeft);
  log.frames(40);
  EXPECT_EQ(gActiveTableID, 11);
  EXPECT_EQ(framesPlaying(log, 211).size(), 2u);
}

TEST_F(CollectionScreens, ChoosingAnIconPlaysItsSoundMakesItActiveAndOpensTheTableScreen) {
  catalogue();
  gActiveTableID = 11;
  load();
  open();
  rvtest::GuiFrameLog log(*s_rig);
  // The active table's icon: the button-press sound, then the table menu.
  collection().OnComponentEvent(cTableCollectionComponent::kEventPressed, iconOf(11));
  log.frame();
  EXPECT_EQ(rvtest::GuiSoundTable::Names(log.last().sounds), std::vector<std::string>{"button_press"});
  ASSERT_TRUE(untilRunning("TableScreen"));
  EXPECT_EQ(handler<cTableScreen>("TableScreen")->GetTableID(), 11);
  handler<cTableScreen>("TableScreen")->OnDefaultBack();
  ASSERT_TRUE(untilRunning("CollectionScreen"));
  // Another startable table speaks its name, becomes active and opens.
  log.frame();
  collection().OnComponentEvent(cTableCollectionComponent::kEventPressed, iconOf(12));
  log.frame();
  EXPECT_EQ(log.last().sounds, std::vector<s32>{212});
  EXPECT_EQ(gActiveTableID, 12);
  ASSERT_TRUE(untilRunning("TableScreen"));
  handler<cTableScreen>("TableScreen")->OnDefaultBack();
  ASSERT_TRUE(untilRunning("CollectionScreen"));
  // The unstartable one: active, the press sound, nothing opens.
  collection().OnComponentEvent(cTableCollectionComponent::kEventPressed, iconOf(13));
  log.frames(10);
  EXPECT_EQ(gActiveTableID, 13);
  EXPECT_EQ(current(), "CollectionScreen");
  // An invisible entry and an icon outside the collection: nothing.
  gTableInfoHolder.FindTableInfoPtrByContextID(12)->m_Shown = false;
  const size_t records = log.records().size();
  collection().OnComponentEvent(cTableCollectionComponent::kEventPressed, iconOf(12));
  collection().OnComponentEvent(cTableCollectionComponent::kEventPressed, 999);
  collection().OnComponentEvent(cTableCollectionComponent::kEventPressed, -1);
  log.frames(10);
  EXPECT_EQ(gActiveTableID, 13);
  EXPECT_EQ(current(), "CollectionScreen");
  for (size_t i = records; i < log.records().size(); ++i) {
    EXPECT_EQ(std::count(log.records()[i].sounds.begin(), log.records()[i].sounds.end(), 212), 0);
  }
}

// The name voice-overs really sound: the holder hands what the screen plays
// to the game's sound set, on the audio manager over a loopback device of
// OpenAL Soft, which mixes only when the test lets it (so a voice plays
// until then).
class HeardCollectionScreens : public CollectionScreens {
 protected:
  void SetUp() override {
    CollectionScreens::SetUp();
    ASSERT_TRUE(Game::openALDevice.openLoopback(sfxtest::kMixRate)) << Game::openALDevice.error();
    Game::sfxManager.initialize(12, 2, 4);
    Game::sfxManager.addSearchPath(PureString("snd/"));
    // Half a second each.
    m_files.add("snd/vo11.wav", sfxtest::pcmWave(sfxtest::kMixRate / 2));
    m_files.add("snd/vo12.wav", sfxtest::pcmWave(sfxtest::kMixRate / 2));
    // The path is looked up in the global file system.
    Rv::FileSystem* const rigFiles = Rv::fileSystem;
    Rv::fileSystem = &m_files;
    m_voice11 = Game::sfxManager.loadWave(PureString("vo11"), m_files, 0);
    m_voice12 = Game::sfxManager.loadWave(PureString("vo12"), m_files, 0);
    Rv::fileSystem = rigFiles;
    s_rig->holder().onPlay = [](s32 id) { gGUISFX.PlaySFX(id); };
  }
  void TearDown() override {
    s_rig->holder().onPlay = nullptr;
    CollectionScreens::TearDown();
    gGUISFX.Release();
    Game::sfxManager.shutdown();
    Game::openALDevice.close();
  }
  // Tables 11 and 12 speak the two waves.
  void voicedCatalogue() {
    catalogue();
    gTableInfoHolder.FindTableInfoPtrByContextID(11)->m_Table.nameVoiceOver = m_voice11;
    gTableInfoHolder.FindTableInfoPtrByContextID(12)->m_Table.nameVoiceOver = m_voice12;
  }
  // A second of sound passes (in steps of the audio manager's frames).
  void hear() {
    std::vector<f32> mix(size_t(sfxtest::kMixRate / 60) * 2);
    for (s32 i = 0; i < 60; ++i) {
      ASSERT_TRUE(Game::openALDevice.render(mix.data(), sfxtest::kMixRate / 60));
      Game::sfxManager.process(1.0f / 60.0f);
    }
  }

  sfxtest::NamedFiles m_files;
  Game::Sfx m_voice11 = -1;
  Game::Sfx m_voice12 = -1;
};

TEST_F(HeardCollectionScreens, AnotherTablesVoiceOverIsNotPlayedAgainWhileItStillSounds) {
  voicedCatalogue();
  ASSERT_GE(m_voice11, 0);
  ASSERT_GE(m_voice12, 0);
  gActiveTableID = 11;
  load();
  open();
  rvtest::GuiFrameLog log(*s_rig);
  // Onto 12 and back to 11: each settles and speaks; 12's name still
  // sounds when 11 has become the active table again.
  key(log, kRight);
  log.frames(40);
  ASSERT_EQ(framesPlaying(log, m_voice12).size(), 1u);
  key(log, kLeft);
  log.frames(40);
  ASSERT_EQ(gActiveTableID, 11);
  ASSERT_EQ(framesPlaying(log, m_voice11).size(), 1u);
  ASSERT_TRUE(gGUISFX.IsSFXPlaying(m_voice12));
  // Choosing 12 now: the button-press sound, not its name again.
  collection().OnComponentEvent(cTableCollectionComponent::kEventPressed, iconOf(12));
  log.frame();
  EXPECT_EQ(rvtest::GuiSoundTable::Names(log.last().sounds), std::vector<std::string>{"button_press"});
  EXPECT_EQ(gActiveTableID, 12);
  ASSERT_TRUE(untilRunning("TableScreen"));
  handler<cTableScreen>("TableScreen")->OnDefaultBack();
  ASSERT_TRUE(untilRunning("CollectionScreen"));
  // Once the names have ended, choosing 11 speaks its name, once.
  hear();
  ASSERT_FALSE(gGUISFX.IsSFXPlaying(m_voice11));
  log.frame();
  const size_t records = log.records().size();
  collection().OnComponentEvent(cTableCollectionComponent::kEventPressed, iconOf(11));
  log.frame();
  EXPECT_EQ(log.last().sounds, std::vector<s32>{m_voice11});
  EXPECT_TRUE(gGUISFX.IsSFXPlaying(m_voice11));
  EXPECT_TRUE(untilRunning("TableScreen"));
  log.frames(5);
  s32 spoken = 0;
  for (size_t i = records; i < log.records().size(); ++i) {
    spoken += s32(std::count(log.records()[i].sounds.begin(), log.records()[i].sounds.end(), m_voice11));
  }
  EXPECT_EQ(spoken, 1);
}

TEST_F(CollectionScreens, TheButtonsNavigateSignInOpenTheDashboardAndFireItsEvent) {
  catalogue();
  gActiveTableID = 11;
  load();
  struct Row {
    s32 id;
    const char* screen;
  };
  for (const Row& row : {Row{1, "OptionsScreen"}, Row{2, "TrophyScreen"}, Row{4, "HelpScreen"}}) {
    SCOPED_TRACE(row.id);
    open();
    collection().OnComponentEvent(0, row.id);
    EXPECT_TRUE(untilRunning(row.screen));
    m_screens->NavToEntryPoint(PureString("CollectionScreen"), 0, 0);
  }
  // Leaderboards signed out: the sign-in message, the screen stays.
  open();
  m_boxes.layer->shown.clear();
  collection().OnComponentEvent(0, cCollectionScreen::kLeaderboardsId);
  PlatformLib::gProcessManager.Update();
  s_rig->frames(10);
  ASSERT_EQ(m_boxes.layer->shown.size(), 1u);
  EXPECT_EQ(std::string(m_boxes.layer->shown[0]->GetLogName().data(),
                        size_t(m_boxes.layer->shown[0]->GetLogName().length())),
            "SIGNIN_GAMECENTER");
  EXPECT_EQ(current(), "CollectionScreen");
  m_boxes.layer->Answer(0);
  PlatformLib::gProcessManager.Update();
  s_rig->frames(5);
  // Signed in on the local service: at once.
  net.OnUserLoggedIn(12, "Ann");
  net.SetOnline(true);
  m_boxes.layer->shown.clear();
  collection().OnComponentEvent(0, cCollectionScreen::kLeaderboardsId);
  PlatformLib::gProcessManager.Update();
  EXPECT_TRUE(untilRunning("LBScreen"));
  EXPECT_TRUE(m_boxes.layer->shown.empty());
  m_screens->NavToEntryPoint(PureString("CollectionScreen"), 0, 0);
  open();
  // The dashboard: one log line and the event.
  rvtest::GuiEventRecorder events;
  const Rv::LogLevel level = log_online.level();
  log_online.setLevel(Rv::logInfo);
  rvtest::LogCapture logs(log_online);
  collection().OnComponentEvent(0, cCollectionScreen::kDashBoardId);
  log_online.setLevel(level);
  EXPECT_EQ(std::count(events.lines.begin(), events.lines.end(), "cOpenDashboardMenuEvent"), 1);
  EXPECT_NE(logs.text().find("no dashboard window"), std::string::npos) << logs.text();
  s_rig->frames(5);
  EXPECT_EQ(current(), "CollectionScreen");
  // Button events are never handled by the screen.
  GUI::sButtonEventData event;
  event.m_Button = GUI::kButtonRight;
  EXPECT_FALSE(collection().OnButtonEvent(event));
}

TEST_F(CollectionScreens, TheLayoutKeyAndTheSystemVersionDecideTheButtonsRow) {
  catalogue();
  gActiveTableID = 11;
  load();
  open();
  ASSERT_NE(collection().GetAreaLayout(), nullptr);
  EXPECT_EQ(collection().GetAreaLayout()->GetLayout()->GetObjectCount(), 5);
  ASSERT_NE(collection().GetButton(cCollectionScreen::kDashBoardId), nullptr);
  EXPECT_TRUE(collection().GetButton(cCollectionScreen::kDashBoardId)->IsActive());
  unload();
  // Without the layout the buttons stay on the movie's places.
  GameCenter::service().setSystemVersion("5.1");
  load("UseLayout = 0 CLCConfig = collection_layout.cfg");
  open();
  EXPECT_EQ(collection().GetAreaLayout(), nullptr);
  // The portrait movie's dummies: 0.85 units apart from x -1.7, at y -2.9.
  for (s32 id : {1, 2, 3, 4}) {
    cButtonSetButton* button = collection().GetButton(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_TRUE(button->IsActive()) << id;
    const Rv::Point3_float at = button->GetAutoNav().GetWorldMatrix().getTranslation();
    EXPECT_NEAR(at.x, -1.7f + 0.85f * f32(id - 1), 1e-3f) << id;
    EXPECT_NEAR(at.y, -2.9f, 1e-3f) << id;
  }
  // Below system version 6 the dashboard button never shows.
  ASSERT_NE(collection().GetButton(cCollectionScreen::kDashBoardId), nullptr);
  EXPECT_FALSE(collection().GetButton(cCollectionScreen::kDashBoardId)->IsActive());
}

// The kit's row in both orientations: the five buttons laid out side by
// side inside "Root.Buttons.Area" (on the screen), alike in size and large
// enough to read, each showing an icon of its own.
TEST_F(CollectionScreens, TheLayoutSetsTheButtonsSideBySideInsideTheirAreaEachWithItsIcon) {
  catalogue();
  gActiveTableID = 11;
  // The texture the icon's own material draws.
  const auto sampler = [](cButtonSetButton& button, const char* name) -> const Rv::Texture* {
    const Rv::SharedPointer<cGUIRVMovie> movie = button.GetNodeOwner().GetMovie();
    const std::string path = std::string("Root.Buttons.") + name + ".Icon";
    auto* plane = dynamic_cast<cGUIRVPlaneNode*>(movie ? movie->GetNode(PureString(path.c_str())) : nullptr);
    const Rv::EffectMaterial* material = plane ? plane->GetMaterial(0) : nullptr;
    if (!material) return nullptr;
    for (const auto& parameter : material->parameters) {
      if (parameter.name == PureString("textureSampler")) return parameter.texture.get();
    }
    return nullptr;
  };
  for (const s32 orientation : {1, 0}) {
    SCOPED_TRACE(orientation == 1 ? "portrait" : "landscape");
    s_rig->holder().orientation = orientation;
    for (s32 i = 0; i < 90 && GUI::gGUI.GetOrientation() != orientation; ++i) s_rig->frame();
    ASSERT_EQ(GUI::gGUI.GetOrientation(), orientation);
    load();
    open();
    ASSERT_NE(collection().GetAreaLayout(), nullptr);
    const cGUIRVRectangleAreaNode* area = collection().GetAreaLayout()->GetNodeOwner().AsArea();
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->GetRectangle(), nullptr);
    const Rv::Point3_float centre = area->GetRectangle()->getWorldMatrix().getTranslation();
    const f32 half = area->GetWidth() / 2;
    // The GUI frame is 4.5 units wide.
    EXPECT_LE(half, 2.25f);
    f32 right = centre.x - half;
    std::vector<const Rv::Texture*> icons;
    const std::pair<s32, const char*> buttons[] = {
        {1, "Options"}, {2, "Trophy"}, {3, "Leaderboards"}, {4, "Help"}, {6, "DashBoard"}};
    for (const auto& [id, name] : buttons) {
      SCOPED_TRACE(name);
      cButtonSetButton* button = collection().GetButton(id);
      ASSERT_NE(button, nullptr);
      ASSERT_TRUE(button->IsActive());
      const Rv::Matrix_float world = button->GetAutoNav().GetWorldMatrix();
      const f32 width = button->GetWidth() * world[0];
      EXPECT_NEAR(world.getTranslation().y, centre.y, 1e-3f);
      EXPECT_GE(world.getTranslation().x - width / 2, right - 1e-3f) << "overlaps its left neighbour or the area";
      right = world.getTranslation().x + width / 2;
      EXPECT_GE(width, 0.8f) << "too small to read";
      EXPECT_NEAR(width, button->GetWidth() * collection().GetButton(1)->GetAutoNav().GetWorldMatrix()[0], 1e-3f);
      icons.push_back(sampler(*button, name));
      EXPECT_NE(icons.back(), nullptr);
    }
    EXPECT_LE(right, centre.x + half + 1e-3f);
    std::sort(icons.begin(), icons.end());
    EXPECT_EQ(std::unique(icons.begin(), icons.end()), icons.end()) << "two buttons show one icon";
    unload();
  }
  s_rig->holder().orientation = 1;
  for (s32 i = 0; i < 90 && GUI::gGUI.GetOrientation() != 1; ++i) s_rig->frame();
}

TEST_F(CollectionScreens, ATableWithoutVoiceOverSettlesSilentlyAndIsChosenWithTheButtonPressSound) {
  catalogue();
  gTableInfoHolder.FindTableInfoPtrByContextID(12)->m_Table.nameVoiceOver = -1;
  gActiveTableID = 11;
  load();
  open();
  rvtest::GuiFrameLog log(*s_rig);
  key(log, kRight);
  log.frames(40);
  ASSERT_EQ(gActiveTableID, 12);
  for (const rvtest::GuiFrameLog::Record& r : log.records()) EXPECT_TRUE(r.sounds.empty() || r.sounds[0] != -1);
  gActiveTableID = 11;
  collection().OnComponentEvent(cTableCollectionComponent::kEventPressed, iconOf(12));
  log.frame();
  EXPECT_EQ(rvtest::GuiSoundTable::Names(log.last().sounds), std::vector<std::string>{"button_press"});
  EXPECT_TRUE(untilRunning("TableScreen"));
}

TEST_F(CollectionScreens, ARefusedLayoutConfigurationFallsBackToTheDynamicLayoutAndAnEmptyCatalogueStillHasButtons) {
  m_catalogue.set({}, {});
  rvtest::LogCapture logs(GUI::log_gui);
  load("CLCConfig = no_such_layout.cfg");
  EXPECT_NE(logs.text().find("\"no_such_layout.cfg\" did not load"), std::string::npos) << logs.text();
  open();
  ASSERT_NE(collection().GetCLC(), nullptr);
  EXPECT_TRUE(collection().GetCLC()->m_UseDynamicMatrix);
  EXPECT_EQ(collection().GetTables()->GetTableCount(), 0);
  EXPECT_EQ(gActiveTableID, -1);
  collection().OnComponentEvent(0, cCollectionScreen::kOptionsId);
  EXPECT_TRUE(untilRunning("OptionsScreen"));
}

TEST_F(CollectionScreens, ACatalogueWithNothingToStartShowsItsEmptyCellsAndSaysSoAtEachActivation) {
  const struct {
    const char* name;
    std::vector<rvtest::FixtureTable> tables;
    size_t boxes;
  } cases[] = {
      {"no table", {}, 1},
      {"a table known from the listing only", {{13, -1, {}, true}}, 1},
      {"a table to play", {{11}, {13, -1, {}, true}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_catalogue.set(c.tables, {});
    load();
    for (const int activation : {1, 2}) {
      SCOPED_TRACE(activation);
      if (activation == 1) {
        m_boxes.layer->shown.clear();
        open();
      } else {
        // Away to the options and back.
        collection().OnComponentEvent(0, cCollectionScreen::kOptionsId);
        ASSERT_TRUE(untilRunning("OptionsScreen"));
        m_boxes.layer->shown.clear();
        m_screens->NavToEntryPoint(PureString("CollectionScreen"), 0, 0);
        ASSERT_TRUE(untilRunning("CollectionScreen"));
      }
      PlatformLib::gProcessManager.Update();
      s_rig->frames(10);
      ASSERT_EQ(m_boxes.layer->shown.size(), c.boxes);
      if (c.boxes) {
        EXPECT_EQ(std::string(m_boxes.layer->shown[0]->GetLogName().data(),
                              size_t(m_boxes.layer->shown[0]->GetLogName().length())),
                  cCollectionScreen::kNoTablesText);
        // The collection stays, its cells empty; the box closes with OK.
        EXPECT_EQ(current(), "CollectionScreen");
        cTableCollectionComponent* tables = collection().GetTables();
        for (s32 i = 0; i < tables->GetIconCount(); ++i) {
          const s32 id = tables->GetIcon(i)->GetTableID();
          EXPECT_TRUE(id == -1 || id == 13) << i;
        }
        m_boxes.layer->Answer(0);
        PlatformLib::gProcessManager.Update();
        s_rig->frames(5);
        EXPECT_EQ(current(), "CollectionScreen");
      }
    }
    unload();
  }
  // The kit's texts say it.
  EXPECT_NE(rvtest::utf8(s_strings->getData(PureString(cCollectionScreen::kNoTablesText))), "NOT_LOCALIZED_YET");
}

// --- The table screen.

class TableScreens : public CollectionScreens {
 protected:
  cTableScreen& table() const { return *handler<cTableScreen>("TableScreen"); }
  // Table 11 installed, its update available or not.
  void update(bool available) {
    cTableInfoBase& entry = *gTableInfoHolder.FindTableInfoPtrByContextID(11);
    entry.m_Preview = m_catalogue.preview();
    entry.m_Preview->m_UpdatetoVersion = available ? entry.m_Table.version + 1 : entry.m_Table.version;
  }
  void changed() { gTableInfoHolder.ChangedEvent().Trigger(); }
};

TEST_F(TableScreens, TheMenuFollowsTheTablesStateAndItsChangesWhileShown) {
  catalogue();
  gActiveTableID = 11;
  update(true);
  ASSERT_TRUE(gTableInfoHolder.FindTableInfoPtrByContextID(11)->IsUpdateAvailable());
  load();
  open();
  m_screens->NavForward(PureString("TableScreen"), 0, 0);
  // A change during the activation is ignored.
  s_rig->frame();
  ASSERT_NE(m_screens->GetCurrentScreen()->GetPhase(), GUI::cGUIScreen::kRunning);
  update(false);
  changed();
  update(true);
  ASSERT_TRUE(untilRunning("TableScreen"));
  EXPECT_EQ(table().GetMenuIndex(), 1);
  EXPECT_EQ(table().GetMenuSet()->GetActiveMenu(), 1);
  EXPECT_TRUE(table().IsListening());
  // A change keeping the index: no new layout.
  changed();
  EXPECT_FALSE(table().IsMenuChangePending());
  // No update any more: menu 0 without leaving.
  update(false);
  changed();
  EXPECT_TRUE(table().IsMenuChangePending());
  s_rig->frames(60);
  EXPECT_EQ(current(), "TableScreen");
  EXPECT_EQ(table().GetMenuIndex(), 0);
  EXPECT_EQ(table().GetMenuSet()->GetActiveMenu(), 0);
  // The entry's installed data gone: back to the main menu.
  gTableInfoHolder.FindTableInfoPtrByContextID(11)->m_State = cTableInfoBase::kStatePreview;
  changed();
  EXPECT_TRUE(untilRunning("CollectionScreen"));
  EXPECT_FALSE(table().IsListening());
}

TEST_F(TableScreens, ATableWithoutCatalogueEntryGoesBack) {
  catalogue();
  gActiveTableID = 11;
  load();
  open();
  gActiveTableID = 77;
  EXPECT_EQ(cTableScreen::GetTableState(77), -1);
  m_screens->NavForward(PureString("TableScreen"), 0, 0);
  s_rig->frames(60);
  EXPECT_TRUE(untilRunning("CollectionScreen"));
}

}  // namespace
