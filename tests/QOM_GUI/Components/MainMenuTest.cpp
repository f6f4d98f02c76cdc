// The main menu entered through the game flow on the headless shell, with
// a GUI package of its own: the default layers built once, the collection
// screen's activation, the presence, the first-start boxes (a corrupt
// profile, the start tip), the second entry of a run, the main screen
// layer among two, the voices and waves around the entry, and a missing
// menu file.
#include "QOM_GUI/Components/MainMenuObjects.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "Game/Applet.h"
#include "Game/OnlineServices.h"
#include "Game/Services.h"
#include "Game/SfxManager.h"
#include "Game/StringTable.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Components/GUIMsgBoxInstance.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "QOM_GUI/Components/SplashObjects.h"
#include "GuiSoundRig.h"
#include "QomGuiTestSupport.h"

#include "Process/PlatformLib/ProcessManager.h"
#include "rv/ApplicationState.h"
#include "rv/LoadRepository.h"
#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/MsgBoxLayerDouble.h"
#include "support/OrientedScreenDoubles.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rv::PureString;

// Copies by pointer and length, so the result owns its bytes and the source needs no terminating
// null.
std::string str(const PureString& s) { return std::string(s.data(), size_t(s.length())); }

// An empty root group is all that a movie needs here; both the layer's background and its
// collection screen name this one page.cfg.
const char kPage[] = "Root = { Class = cGUIRVGroupNode }\n";

// Gives one complete named block, so a menu file with two layers is made by joining two results.
// The inner name CollectionScreen is the one that collection() looks up, so the two must agree.
std::string screenLayer(const char* name) {
  return std::string(name) +
         " = { Class = cQOMScreenLayer BackgroundMovie = page.cfg Handler = { Class = cTabletScreenLayerHandler }\n"
         "  CollectionScreen = { Handler = cTestOrientedScreenHandler Movie = page.cfg } }\n";
}

// Keeps the keys in call order, repeats included, so that two entries of the menu can be told from
// one.
class PresenceRecorder : public Game::OnlineServices {
 public:
  void setPresence(const PureString& key) override { keys.push_back(str(key)); }
  std::vector<std::string> keys;
};

// The tests share process-wide state: the game flow, the GUI, the services and the user profile.
// SetUp puts doubles in place and TearDown takes them out again. A test calls start() before
// enter() or frames(), since start() makes the package, the GUI and the message box scope.
class MainMenu : public qomtest::QomGuiFixture {
 protected:
  void SetUp() override {
    QomGuiFixture::SetUp();
    rvtest::installRecordingScreens();
    m_Services.install();
    // Kept so that TearDown can put it back: m_Presence dies with the fixture, and the global
    // pointer must not outlive it.
    m_SavedOnline = Game::services.online;
    Game::services.online = &m_Presence;
    gApplet.Init();  // the presence handler made
  }
  void TearDown() override {
    // The flow goes first, while the box scope, the presence and the service doubles it may still
    // call are in place. Nothing is current if a change failed or the test has shut the flow down
    // itself.
    if (gameFlow.current()) gameFlow.shutdown();
    m_Boxes.reset();
    Game::services.online = m_SavedOnline;
    m_Services.uninstall();
    rvtest::uninstallRecordingScreens();
    // The default layers belong to the parameter holder and not to a flow object, so they are
    // destroyed separately; otherwise the next test's first entry would find them already built.
    if (cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get()) holder->GetDefaultLayers().destroy();
    QomGuiFixture::TearDown();
  }
  void start(const std::string& mainMenu) {
    std::map<std::string, std::string> members = {
        {"page.cfg", kPage}, {"layers.cfg", "Default = { Class = cTestQomLayer }\n"}};
    // An empty text leaves the file out of the package altogether, which is how the missing-file
    // test gets its failure.
    if (!mainMenu.empty()) members["main_menu.cfg"] = mainMenu;
    setPackage(members);
    startGui();
    // Made once the GUI has started. Until then m_Boxes is null, and frames() and shownKeys() use
    // it unchecked.
    m_Boxes = std::make_unique<rvtest::MsgBoxScope>();
  }
  // A change to a new main-menu flow object, run to its end.
  cGUIMainMenuObject* enter(bool firstStart) {
    auto* flow = new cGUIMainMenuGameFlowObject(nullptr, nullptr, firstStart);
    gameFlow.changeTo(flow);
    EXPECT_TRUE(finishChange());
    // Only the address is compared: after a failed change the new object is not current, and
    // GetMenu() is then not called on it. The caller gets null.
    return gameFlow.current() == flow ? flow->GetMenu() : nullptr;
  }
  // The collection screen of the named layer.
  static rvtest::RecordingOrientedScreen* collection(const char* layer) {
    // Null stands for a missing layer, a layer of another kind or a screen that is not the
    // recording double, so callers check the result before reading its activations.
    auto* screens = dynamic_cast<cQOMScreenLayer*>(GUI::gGUI.GetGUILayerByName(PureString(layer)).get());
    return screens ? dynamic_cast<rvtest::RecordingOrientedScreen*>(
                         screens->GetScreenByName(PureString("CollectionScreen")))
                   : nullptr;
  }
  // Each round advances the flow, then the processes, then the box layer by a sixtieth of a
  // second; frames(4) is thus about 0.07 s.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      gameFlow.process(1.0f / 60.0f);
      PlatformLib::gProcessManager.Update();
      m_Boxes->layer->Process(1.0f / 60.0f);
    }
  }
  // Names the boxes by their log names, in the order shown, so the checks do not depend on
  // translated text.
  std::vector<std::string> shownKeys() const {
    std::vector<std::string> keys;
    for (cGUIMsgBoxInstance* request : m_Boxes->layer->shown) keys.push_back(str(request->GetLogName()));
    return keys;
  }

  rvtest::MenuServicesDouble m_Services;
  PresenceRecorder m_Presence;
  Game::OnlineServices* m_SavedOnline = nullptr;
  std::unique_ptr<rvtest::MsgBoxScope> m_Boxes;
};

TEST_F(MainMenu, TheFirstEntryBuildsTheDefaultLayersAndOpensTheCollectionScreenWith0x80) {
  start(screenLayer("MainMenu"));
  cGUIMainMenuObject* menu = enter(true);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(cQOMGUIParamHolder::Get()->GetDefaultLayers().IsInitialized());
  EXPECT_EQ(qomtest::journal().count("Default:Initialize"), 1);
  EXPECT_NE(GUI::gGUI.FindGUILayer(PureString("Default")), -1);
  ASSERT_NE(menu->GetMainScreenLayer(), nullptr);
  EXPECT_EQ(menu->GetMainScreenLayer()->GetLayerName(), PureString("MainMenu"));
  rvtest::RecordingOrientedScreen* screen = collection("MainMenu");
  ASSERT_NE(screen, nullptr);
  // Comparing the whole list also catches a second activation. The flag goes with firstStart =
  // true; entries made with false record 0 instead.
  EXPECT_EQ(screen->activations, std::vector<u32>{0x80});
  EXPECT_EQ(m_Presence.keys, std::vector<std::string>{"RP_MAINMENU"});
  EXPECT_EQ(m_Services.chatStarts, 1);
  EXPECT_EQ(m_Services.avatarCleanUps, 1);
}

TEST_F(MainMenu, TheFirstEntryTellsOfACorruptProfileAndOkWritesIt) {
  start(screenLayer("MainMenu"));
  ASSERT_FALSE(userProfile.setValuesFrom("bad", 3));  // refused: corrupt, no copy kept
  ASSERT_NE(enter(true), nullptr);
  frames(4);
  EXPECT_EQ(shownKeys(), std::vector<std::string>{"PROFILE_CORRUPT"});
  auto* box = dynamic_cast<cGUIDefaultMsgBoxInstance*>(m_Boxes->layer->shown.at(0));
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->GetButtonCount(), 1);
  EXPECT_EQ(box->GetButton(0).m_TextKey.view(), PureString("MBOK"));
  // Checked before the answer as well as after it, so the pending write is known to come from OK
  // and not from showing the box.
  EXPECT_FALSE(userProfile.IsWritePending());
  ASSERT_TRUE(m_Boxes->layer->Answer(0));
  frames(8);
  // OK asked for the write (kept pending: no profile was loaded here).
  EXPECT_TRUE(userProfile.IsWritePending());
}

// A real load of a damaged profile.dat (its CRC wrong): the refused file's
// copy is still to be made, so the box tells of the copy, and OK's write
// saves the copy and a new profile.dat. The run's one load of the profile.
TEST_F(MainMenu, TheFirstEntryAfterADamagedProfileFileTellsOfItsCopyAndOkWritesBoth) {
  ASSERT_FALSE(userProfile.IsInitialised()) << "the profile loads once in a run";
  const std::string docs = rvtest::testTempDir() + "/docs";
  std::filesystem::create_directories(docs);
  // A destructor restores the folder on every way out, including the early return of a failed
  // ASSERT. The old path is read as the object is made, before setDocumentPath() below changes it.
  struct DocumentFolder {
    Rv::String saved = getDocumentPath();
    ~DocumentFolder() { setDocumentPath(saved); }
  } restored;
  setDocumentPath(PureString(docs.c_str()));
  std::string damaged;
  // Three words make 12 bytes and the filler adds 296, so the file has 308 bytes: the first word's
  // 300 plus 8.
  for (u32 word : {300u, 0x12345678u, 0xFFFFFFFFu}) damaged.append(reinterpret_cast<const char*>(&word), 4);
  damaged.append(300 - 4, '\x5A');
  rvtest::writeFile(docs + "/profile.dat", damaged);
  // Frames of the profile until `done`.
  auto profileFrames = [](auto done) {
    // Loading and saving take several rounds of the process manager and the profile, so the test
    // waits for a condition and not for a fixed number of frames.
    rvtest::runUntil(done, [] {
      PlatformLib::gProcessManager.Update();
      userProfile.process(0.1f);
    });
    return true;
  };
  userProfile.init();
  ASSERT_TRUE(profileFrames([] { return userProfile.IsLoadApplied(); }));
  ASSERT_TRUE(userProfile.KeepsBadFile());
  ASSERT_TRUE(userProfile.IsForceWrite());

  // The GUI starts only after the load has been applied, so the first entry already finds the
  // profile marked corrupt.
  start(screenLayer("MainMenu"));
  ASSERT_NE(enter(true), nullptr);
  frames(4);
  EXPECT_EQ(shownKeys(), std::vector<std::string>{"SYS_PROFILE_COPY"});
  // Asking clears the mark, so false here shows that the menu has already asked. The copy must
  // still be absent at this point, as it is written only after OK.
  EXPECT_FALSE(userProfile.isCorrupt()) << "asked once, by the menu";
  EXPECT_FALSE(std::filesystem::exists(docs + "/profile.dat.bad"));
  ASSERT_TRUE(m_Boxes->layer->Answer(0));
  frames(8);
  EXPECT_TRUE(profileFrames([] { return !userProfile.IsWritePending() && !userProfile.KeepsBadFile(); }));
  EXPECT_EQ(rvtest::readFile(docs + "/profile.dat.bad"), damaged);
  const std::string saved = rvtest::readFile(docs + "/profile.dat");
  EXPECT_NE(saved, damaged);
  // A separate object reads the saved bytes back, which proves the new file valid without touching
  // the global profile.
  UserProfile reread;
  EXPECT_TRUE(reread.setValuesFrom(saved.data(), int(saved.size())));
}

TEST_F(MainMenu, TheFirstEntryShowsTheStartTipAsItStandsAsOftenAsItMay) {
  start(screenLayer("MainMenu"));
  m_Services.hasTip = true;
  m_Services.tipId = 40;
  m_Services.tipCount = 1;
  // The percent signs would be changed or dropped if the text were used as a format string, so an
  // exact match shows it is passed on literally.
  m_Services.tipText = "100% more %n tables!";
  // A string table without the tip's text: the text is no key.
  StringTable texts;
  StringTable* const saved = StringTable::sInstance;
  StringTable::sInstance = &texts;
  ASSERT_NE(enter(true), nullptr);
  frames(4);
  StringTable::sInstance = saved;
  ASSERT_EQ(shownKeys().size(), 1u);
  auto* tip = dynamic_cast<cGUIDefaultMsgBoxInstance*>(m_Boxes->layer->shown.at(0));
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(tip->m_Text.data()), size_t(tip->m_Text.length())),
            u"100% more %n tables!");
  ASSERT_EQ(tip->GetButtonCount(), 1);
  EXPECT_EQ(tip->GetButton(0).m_TextKey.view(), PureString("CONTINUE"));
  // Shown once of once: the profile refuses it from now on.
  EXPECT_FALSE(userProfile.checkStartTip(40, 1));
}

TEST_F(MainMenu, TheSecondEntryOfARunBuildsNoDefaultLayersAndOpensNoBox) {
  start(screenLayer("MainMenu"));
  ASSERT_NE(enter(true), nullptr);
  // Set after the first entry, which would otherwise use it up. With the tip below, the second
  // entry has two reasons to open a box and must still open none.
  ASSERT_FALSE(userProfile.setValuesFrom("bad", 3));
  m_Services.hasTip = true;
  // Not the 40 of the test above: the profile counts tips across tests, and a used-up tip would
  // stay away for the wrong reason.
  m_Services.tipId = 41;
  m_Services.tipCount = -1;
  m_Services.tipText = "TIP";
  auto* second = new cGUIMainMenuGameFlowObject(nullptr, nullptr, false);
  // Asked before the change: the object builds its menu itself, yet carries no default layers,
  // since the first entry has made them.
  EXPECT_TRUE(second->Builds());
  EXPECT_EQ(second->GetDefaultLayers(), nullptr);
  gameFlow.changeTo(second);
  ASSERT_TRUE(finishChange());
  ASSERT_EQ(gameFlow.current(), second);
  frames(4);
  EXPECT_EQ(qomtest::journal().count("Default:Initialize"), 1);
  rvtest::RecordingOrientedScreen* screen = collection("MainMenu");
  ASSERT_NE(screen, nullptr);
  // The 0x80 of the first entry is not in the list, so this is a newly made screen and not the
  // earlier one activated again.
  EXPECT_EQ(screen->activations, std::vector<u32>{0});
  EXPECT_TRUE(m_Boxes->layer->shown.empty());
  // The chat is started once over both entries, while the presence is set by each of them.
  EXPECT_EQ(m_Services.chatStarts, 1);
  EXPECT_EQ(m_Presence.keys, (std::vector<std::string>{"RP_MAINMENU", "RP_MAINMENU"}));
  userProfile.isCorrupt();  // not asked by the second entry: cleared here
}

TEST_F(MainMenu, OfTwoMainScreenLayersTheLaterIsUsed) {
  start(screenLayer("First") + screenLayer("Second"));
  cGUIMainMenuObject* menu = enter(false);
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->GetMainScreenLayer(), nullptr);
  EXPECT_EQ(menu->GetMainScreenLayer()->GetLayerName(), PureString("Second"));
  ASSERT_TRUE(collection("First") && collection("Second"));
  // The earlier layer is still built and can be found by name; it is just not opened.
  EXPECT_TRUE(collection("First")->activations.empty());
  EXPECT_EQ(collection("Second")->activations, std::vector<u32>{0});
}

TEST_F(MainMenu, AMissingMenuFileFailsTheChangeAndTheCurrentObjectStays) {
  start("");
  rvtest::LogCapture log(GUI::log_gui);
  // The counter may already hold failures from earlier tests, so only the difference counts.
  const s32 failed = gameFlow.failedChanges();
  gameFlow.changeTo(new cGUIMainMenuGameFlowObject(nullptr, nullptr, false));
  // True means that the change has ended, not that it succeeded; the failure shows in the current
  // object and the counter.
  ASSERT_TRUE(finishChange());
  EXPECT_EQ(gameFlow.current(), nullptr);
  EXPECT_EQ(gameFlow.failedChanges(), failed + 1);
  EXPECT_NE(log.text().find("main_menu.cfg"), std::string::npos) << log.text();
}

TEST_F(MainMenu, WithoutTheSplashFilesTheSplashIsSkippedAndTheChainGoesOnToTheMainMenu) {
  start(screenLayer("MainMenu"));
  rvtest::LogCapture log(GUI::log_gui);
  gameFlow.changeTo(new cGUIStarterObject());
  // The starter passes through more than one change, so the wait needs both the main menu as
  // current object and no change still running.
  rvtest::runUntil([] { return dynamic_cast<cGUIMainMenuGameFlowObject*>(gameFlow.current()) && !gameFlow.isChanging(); },
                   [] { gameFlow.process(1.0f / 60.0f); });
  auto* menu = dynamic_cast<cGUIMainMenuGameFlowObject*>(gameFlow.current());
  ASSERT_NE(menu, nullptr);
  // Unlike the object made directly in the second-entry test, the one reached through the chain
  // does not build; its screen still gets the first-start flag.
  EXPECT_FALSE(menu->Builds());
  EXPECT_NE(log.text().find("gui_splash_screen.rvm is missing; the splash is skipped"), std::string::npos)
      << log.text();
  rvtest::RecordingOrientedScreen* screen = collection("MainMenu");
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->activations, std::vector<u32>{0x80});
}

TEST_F(MainMenu, TableVoicesStopAndTheirWavesGoWhileTheGuiWavesStayAndTheMusicStarts) {
  // The GUI's waves and a table wave, in packages of
  // the memory file system, loaded before the menu as at start-up.
  const std::vector<u8> gui = qomtest::guiPackage({{"music.wav", rvtest::readFile(guisound::musicWave())},
                                                   {"button_press.wav", rvtest::readFile(guisound::clickWave())}});
  const std::vector<u8> table = qomtest::guiPackage({{"loop.wav", rvtest::readFile(guisound::musicWave())}});
  m_Files.addFile(PureString("gui_sfx.rvp"), gui.data(), s32(gui.size()));
  m_Files.addFile(PureString("sfx.rvp"), table.data(), s32(table.size()));
  start(screenLayer("MainMenu"));
  Rv::LoadRepository repository;
  // Shut down first, so that initialize() starts from an empty manager whatever ran before.
  Game::sfxManager.shutdown();
  Game::sfxManager.setLoadRepository(&repository);
  Game::sfxManager.initialize(44, 6, 4);
  gGUISFX.Initialize();
  ASSERT_TRUE(repository.load_(nullptr, false));
  // The repository is a local object, so the manager must not keep a pointer to it once the
  // loading is done.
  Game::sfxManager.setLoadRepository(nullptr);
  // A table's looping sound (a physical voice, style 1: not the GUI's).
  const Game::Sfx loop = Game::sfxManager.loadWave(PureString("sfx.rvp|loop"), m_Files, 1);
  // The wave is known to be loaded here, so finding it gone after the entry means that the entry
  // removed it.
  ASSERT_NE(Game::sfxManager.wave(loop), nullptr);
  // Played as a loop, the voice would not end by itself; only a stop can free the wave.
  ASSERT_NE(Game::sfxManager.play(loop, 1.0f, true, Rv::Point3_float{}), nullptr);

  ASSERT_NE(enter(true), nullptr);
  // Its voice was stopped, so its wave could go.
  EXPECT_EQ(Game::sfxManager.wave(loop), nullptr);
  EXPECT_NE(Game::sfxManager.wave(gGUISFX.GetSfx(cGUISFX::kButtonPress)), nullptr);
  ASSERT_TRUE(gGUISFX.GetMusicVoice());
  EXPECT_TRUE(gGUISFX.GetMusicVoice()->isPlaying());

  // Shut down here and not left to TearDown, because the music voice has to be let go while the
  // sound manager still runs. Then the GUI's sounds, the manager and the device follow, each
  // before what it depends on.
  gameFlow.shutdown();
  EXPECT_FALSE(gGUISFX.GetMusicVoice());
  gGUISFX.Release();
  Game::sfxManager.shutdown();
  Game::openALDevice.close();
}

}  // namespace
