// The settings screens on small movies in the GUI rig: the volumes (heard
// on the audio manager's voices at once), the arcade effects' choosers and
// their step functions, the dot-matrix size and orientation, the 3D
// controls that stay off without stereo output, the online switch, the
// layout screen's preview and what it stores, and the controls screen's
// slider, default button and fixed navigation. What each screen leaves in
// profile.dat is read back with tests/tools/profile_fixtures.py.
#include "QOM_GUI/Screens/ControlsScreen.h"
#include "QOM_GUI/Screens/LayoutScreen.h"
#include "QOM_GUI/Screens/OnlineSettingsScreen.h"
#include "QOM_GUI/Screens/SettingsScreens.h"

#include "CVantor/ORV/Runtime/ProfileFolder.h"
#include "Game/DisplayManager.h"
#include "Game/OpenALVoice.h"
#include "Game/SfxManager.h"
#include "GUI/GUINavigation.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIScreen.h"
#include "Process/PinballAVCHandler.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Components/GUIChooser.h"
#include "QOM_GUI/Components/MenuSetWidgets.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "QOM_GUI/Components/Slider.h"
#include "QOM_GUI/Screens/MenuOptions.h"

#include "rv/scene/Transformable.h"

#include "Game/SfxFixture.h"
#include "MenuMovieParts.h"
#include "support/Command.h"
#include "support/GameDoubles.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiScreenRig.h"
#include "support/TextMaterialDesc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rv::PureString;

// --- The movies.

std::string widgetModel(const std::string& name) { return rvtest::menuWidgetModel(name); }
// The 8 passed here is the same number as DummyNum and DummyNumP in kDummies, so change them
// together.
std::string pageModel() { return rvtest::menuPageModel(8); }
std::string textNode(const char* name, const char* klass, const std::string& extra = "") {
  return rvtest::menuTextNode(name, klass, extra);
}

// The preview: the HUD elements the layout screen places.
std::string previewModel() {
  // The outer brace stays open until the return adds it. The names must match those the layout
  // tests pass to GetPreviewNode(), because a node missing here comes back as null there. The
  // nodes begin with a zero translation, so a position other than that was set later.
  std::string model = "node preview {\n";
  for (const char* name : {"dotMatrix_small", "dotMatrix_mid", "dotMatrix_large", "arrow_top", "arrow_bottom",
                           "arrow_left", "arrow_right", "PipWindow", "videochat0", "videochat1", "videochat2",
                           "videochat3"}) {
    model += std::string("  node ") + name + " {\n    translate 0 0 0\n  }\n";
  }
  return rvtest::writeGuiModel(model + "}\n");
}

// One widget's node of each kind, on its own model.
std::string button(const std::string& path, const std::string& model) {
  // The result is a fragment with balanced braces that starts at four spaces of indent, so the
  // movie builders can append several of them inside a group without separators.
  return "    " + path + " = { Class = cGUIRVModelNode File = " + model + "\n" + textNode("Caption", "cGUIRVDynamicTextNode") +
         "      Anim = { Class = cGUIRVAnimNode File = widget.rva }\n"
         "      Area = { Class = cGUIRVRectangleAreaNode Rectangle = cap } }\n";
}
std::string chooser(const std::string& path, const std::string& model) {
  // The chooser has no area node, unlike the button and the slider. Its Name is static text and
  // its Option dynamic, since the option shown changes as the chooser steps.
  return "    " + path + " = { Class = cGUIRVModelNode File = " + model + "\n" +
         textNode("Name", "cGUIRVStaticTextNode", "Text = CAP ") + textNode("Option", "cGUIRVDynamicTextNode") +
         "      Anim = { Class = cGUIRVAnimNode File = widget.rva } }\n";
}
std::string slider(const std::string& path, const std::string& model) {
  // The slider carries two animations: Anim with the widget clips, and ScrollAnim on scroll.rva,
  // which has no clips of its own.
  return "    " + path + " = { Class = cGUIRVModelNode File = " + model + "\n" +
         textNode("Caption", "cGUIRVStaticTextNode", "Text = CAP ") +
         "      Anim = { Class = cGUIRVAnimNode File = widget.rva }\n"
         "      ScrollAnim = { Class = cGUIRVAnimNode File = scroll.rva }\n"
         "      SlideArea = { Class = cGUIRVRectangleAreaNode Rectangle = cap } }\n";
}

// A menu screen's pool (two buttons, two choosers, three sliders), with
// the preview when asked.
std::string menuMovie(bool preview) {
  // Widgets take the models in one running sequence, so no two widgets of a movie share one:
  // buttons w1 and w2, choosers w3 and w4, sliders w5 to w7. SetUpTestSuite() has to register as
  // many models as this sequence reaches.
  std::string movie = "Root = { Class = cGUIRVGroupNode\n"
                      "  Buttons = { Class = cGUIRVModelNode File = page.rvm\n";
  for (int n = 1; n <= 2; ++n) movie += button("Menu0" + std::to_string(n), "w" + std::to_string(n) + ".rvm");
  for (int n = 1; n <= 2; ++n) movie += chooser("Chooser0" + std::to_string(n), "w" + std::to_string(2 + n) + ".rvm");
  for (int n = 1; n <= 3; ++n) movie += slider("Slider0" + std::to_string(n), "w" + std::to_string(4 + n) + ".rvm");
  // Closes Buttons, so the preview added next is a child of Root. That gives its animations paths
  // such as Root.LayoutModel.HorizontalAnim, which the layout tests look up.
  movie += "  }\n";
  if (preview) {
    movie += "  LayoutModel = { Class = cGUIRVModelNode File = preview.rvm\n"
             "    DarkenAnim = { Class = cGUIRVAnimNode File = darken.rva }\n"
             "    HorizontalAnim = { Class = cGUIRVAnimNode File = safe.rva }\n"
             "    VerticalAnim = { Class = cGUIRVAnimNode File = safe.rva } }\n";
  }
  return movie + "}\n";
}

// A screen with its own widgets under Root.<group>.
std::string ownMovie(const std::string& group, const std::vector<std::string>& widgets) {
  // The adjacent literals are joined before the first plus is applied, so that plus has a
  // std::string on its right. The last literal closes both the group and Root.
  return "Root = { Class = cGUIRVGroupNode\n"
         "  " + group + " = { Class = cGUIRVModelNode File = page.rvm\n"
         "    ClipArea = { Class = cGUIRVRectangleAreaNode Rectangle = cap }\n" +
         [&] {
           // The lambda is called on the spot, which lets the joined widgets stand in the middle
           // of the expression. An empty list gives an empty string and a group with just its clip
           // area.
           std::string all;
           for (const std::string& w : widgets) all += w;
           return all;
         }() +
         "  } }\n";
}

// The back and home buttons of the page.
const char kPageMovie[] =
    "Root = { Class = cGUIRVModelNode File = navpage.rvm\n"
    "  Home = { Class = cGUIRVGroupNode Anim = { Class = cGUIRVGroupNode }\n"
    "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = homearea } }\n"
    "  Back = { Class = cGUIRVGroupNode Anim = { Class = cGUIRVGroupNode }\n"
    "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = backarea } } }\n";

// Appended to a cGUIMenuSet entry by loadMenu(). The numbering starts at 1, and the name format
// has %n in the place of the number.
const char kDummies[] = "FirstDummy = 1 DummyNum = 8 DummyNumP = 8 DummyNameFormat = \"dummy_%n\"";

// Wraps the option entries in one menu. For example, the list A, B becomes "{ Options = [ A B ]
// }". The position in the list is the index that widgetOf() and widget() take later.
std::string options(const std::vector<std::string>& list) {
  std::string text = "{ Options = [ ";
  for (const std::string& o : list) text += o + " ";
  return text + "] }";
}

// Target names the screen class and Property the value on it that the slider shows and changes, so
// both must be names the screen's interface knows.
std::string menuSlider(const char* target, const char* property) {
  return std::string("{ Class = cGUIMenuSlider Target = ") + target + " Property = " + property + " }";
}

// The extra text goes in just before the closing brace, so it can hold several keys at once, such
// as NumericOptions together with StepCallback and IsDisabled.
std::string menuChooser(const char* target, const char* property, const std::string& extra) {
  return std::string("{ Class = cGUIMenuChooser Target = ") + target + " Property = " + property + " " + extra + " }";
}

// The function runs when the button is selected. The tests trigger it with GenerateEvent(0) on the
// widget instead of a key press.
std::string menuCall(const char* target, const char* function) {
  return std::string("{ Class = cComplexGUIMenuButton Target = ") + target + " OnSelected = " + function + " }";
}

// The rig and its files are shared by the whole suite, while the profile, its folder and the
// loaded layers belong to one test. A test fills userProfile, calls load() or loadMenu(), then
// open(), works on the widgets, and calls leave() to see what the screen stores. The profile has
// to be filled before open(), because the screens take their values from it when they open.
class SettingsScreens : public rvtest::GuiMovieSuite {
 protected:
  // Every file is added before initialize() at the end. If the rig can't be opened, nothing is
  // registered and the function returns at once.
  static void SetUpTestSuite() {
    if (!OpenRig("settings_screens")) return;
    addTextFiles("page.rvm");
    s_rig->addFile("gui/gfx/page.rvm", pageModel());
    s_rig->addFile("gui/gfx/preview.rvm", previewModel());
    s_rig->addFile("gui/gfx/grey.rvt", rvtest::pixelTexture(90, 90, 90));
    // File name and model name are built from the same number, so w3.rvm holds the model w3. The
    // loop ends at 7, the last model menuMovie() hands out.
    for (int n = 1; n <= 7; ++n) s_rig->addFile("gui/gfx/w" + std::to_string(n) + ".rvm", widgetModel("w" + std::to_string(n)));
    s_rig->addFile("gui/gfx/widget.rva", rvaFile("widget", "length 8\nrate 10\nloop 0\nclip in 0 2\nclip out 2 4\n"
                                                           "clip select 4 6\nclip default 6 8\n"));
    // The widget animation above runs at 10 frames a second, so each of its two-frame clips lasts
    // 0.2 s. open() and leave() run extra frames to let such clips play out.
    s_rig->addFile("gui/gfx/scroll.rva", rvaFile("scroll", "length 10\nrate 10\nloop 0\n"));
    s_rig->addFile("gui/gfx/screen.rva", rvaFile("screen", "length 4\nrate 10\nloop 0\nclip in 0 2\nclip out 2 4\n"));
    s_rig->addFile("gui/gfx/darken.rva", rvaFile("darken", "length 4\nrate 10\nloop 0\nclip in 0 2\nclip out 2 4\n"));
    // Clip 1 runs from 0.5 s to 2 s.
    s_rig->addFile("gui/gfx/safe.rva", rvaFile("safe", "length 20\nrate 10\nloop 0\nclip none 0 5\nclip frame 5 20\n"));
    s_rig->addFile("gui/gfx/navpage.rvm",
                   rvtest::writeGuiModel("node page {\n  node Cam_GUI {\n    camera ortho -1.6 1.6 -1.6 1.6 1 20\n"
                                         "    translate 0 0 10\n  }\n  node backarea {\n    rectangle 0.8 0.4\n    translate 3 -3 0\n  }\n"
                                         "  node homearea {\n    rectangle 0.8 0.4\n    translate 4 -3 0\n  }\n}\n"));
    // The two button areas of this page lie at x 3 and 4 and y -3, outside the camera's range of
    // -1.6 to 1.6.
    s_rig->addFile("gui/navpage.cfg", kPageMovie);
    s_rig->addFile("gui/blank.cfg", rvtest::kGroupMovie);
    s_rig->addFile("gui/menu.cfg", menuMovie(false));
    s_rig->addFile("gui/layout.cfg", menuMovie(true));
    // The three movies below reuse models of the menu movies. That works because within one movie
    // no model is used for more than one widget.
    s_rig->addFile("gui/stereo.cfg", ownMovie("Settings", {slider("Slider3D", "w5.rvm"), chooser("Chooser3D", "w3.rvm"),
                                                          button("Default", "w1.rvm")}));
    s_rig->addFile("gui/online.cfg", ownMovie("Buttons", {chooser("Chat", "w3.rvm"), button("Default", "w1.rvm")}));
    s_rig->addFile("gui/controls.cfg", ownMovie("Controls", {slider("Nudge", "w5.rvm"), button("Default", "w1.rvm")}));
    s_rig->initialize();
  }
  void SetUp() override {
    GuiMovieSuite::SetUp();
    m_docs = tabletest::UseProfileFolder(rvtest::testTempDir());
    // The last case's saves are done before its file goes.
    tabletest::FlushProfile();
    // The defaults come after the flush, so a write still open from the last test is finished with
    // that test's values and can't pick up these.
    userProfile.setDefaultValues();
    std::filesystem::remove(m_docs + "/profile.dat");
    // Some tests leave the handler disabled, for example by storing a chat size of 0, and it is
    // global, so it is switched back on before and after each test.
    gAVCHandler.Enable();
  }
  void TearDown() override {
    // The screens go first. A screen can write its values back to userProfile as it ends, and
    // doing that after the defaults were restored would leave them changed.
    unload();
    userProfile.setDefaultValues();
    gAVCHandler.Enable();
    GuiMovieSuite::TearDown();
  }

  // The screen layer with the screen "Settings" (its handler's entry and
  // movie) and a screen "Other" to leave to.
  template <class Screen>
  Screen& load(const std::string& handler, const std::string& movie) {
    // The handler text is pasted in as it is, so it can be a bare class name or a braced entry
    // with keys. The name "Settings" is fixed here because open(), leave() and menuScreen() look
    // the screen up by it.
    const std::string config = "Screens = { Class = cQOMScreenLayer BackgroundMovie = \"navpage.cfg\"\n"
                               "  Handler = { Class = cTabletScreenLayerHandler }\n"
                               "  Settings = { Handler = " + handler + "\n    Movie = \"" + movie + "\" }\n"
                               "  Other = { Handler = cGuiRigRecordingScreenHandler Movie = \"blank.cfg\" } }\n";
    // Loading again within a test replaces the layers. The returned reference points into them, so
    // it must not be used after unload() or another load().
    m_layers = std::make_unique<rvtest::GuiLayerSet>(*s_rig);
    EXPECT_EQ(m_layers->Load(config), 1) << config;
    m_menu = m_layers->Get<cQOMScreenLayer>("Screens");
    auto* screen = dynamic_cast<Screen*>(m_menu->GetScreenByName(PureString("Settings"))->GetHandler());
    EXPECT_NE(screen, nullptr);
    return *screen;
  }
  // A menu screen of that class with its interface and one menu.
  template <class Screen>
  Screen& loadMenu(const char* klass, const std::string& menu, const std::string& keys = "",
                   const std::string& movie = "menu.cfg") {
    // The interface name is derived from the class name: cLayoutScreen gives
    // cLayoutScreenInterface. The keys land on the handler itself, ahead of its menu set, which is
    // how "SetIGC = 1" reaches the screen. The set has one menu, so widgetOf() can use index 0.
    return load<Screen>(std::string("{ Class = ") + klass + " CustomInterface = " + klass + "Interface " + keys +
                            "\n    MenuSet = { Class = cGUIMenuSet " + kDummies + "\n      Menu = [ " + menu + " ] } }",
                        movie);
  }
  // Can be called more than once: a test that unloads by itself is followed by TearDown(), which
  // finds m_menu null and skips the deactivation. The frames between let the deactivation run
  // before the layers are destroyed.
  void unload() {
    if (m_menu && m_menu->GetCurrentScreen()) m_menu->Deactivate(0);
    s_rig->frames(3);
    m_layers.reset();
    m_menu = nullptr;
  }
  // The phase is checked before a frame is run, so a screen that is already running costs no
  // frame. After n frames without success the result is false, which keeps a stuck screen from
  // hanging the test.
  bool untilRunning(const char* name, s32 n = 300) {
    for (s32 i = 0; i < n; ++i) {
      const GUI::cGUIScreen* s = m_menu->GetCurrentScreen();
      if (s && s->GetName() == PureString(name) && s->GetPhase() == GUI::cGUIScreen::kRunning) return true;
      s_rig->frame();
    }
    return false;
  }
  // Returns void because the ASSERT macros return from the function they stand in. A failure here
  // therefore ends open(), not the test that called it.
  void open() {
    m_menu->Activate(PureString("Settings"), 0);
    ASSERT_TRUE(untilRunning("Settings"));
    // The widgets have appeared.
    s_rig->frames(30);
  }
  // Leaves to "Other" with the parameter.
  void leave(s32 param = 0) {
    // The parameter decides what the old screen does with its values. With kKeepState the audio
    // and arcade screens store nothing, while the controls screen writes all the same.
    m_menu->NavForward(PureString("Other"), 0, u32(param));
    ASSERT_TRUE(untilRunning("Other"));
    // The screen ends once its widgets have played out.
    const GUI::cGUIScreen* settings = m_menu->GetScreenByName(PureString("Settings"));
    // "Other" can be running while "Settings" is still playing out, so the values are not checked
    // until the old screen is inactive. The loop gives up after 300 frames and the assertion below
    // reports it.
    for (s32 i = 0; i < 300 && settings->IsActive(); ++i) s_rig->frame();
    ASSERT_FALSE(settings->IsActive());
  }
  // Meant for screens loaded with loadMenu(). The tests of screens with their own movie reach the
  // widgets through accessors such as Slider() and Chooser().
  cMenuScreen& menuScreen() const {
    return *dynamic_cast<cMenuScreen*>(m_menu->GetScreenByName(PureString("Settings"))->GetHandler());
  }
  // The widget of option i of menu 0.
  cBasicGUIComponent* widgetOf(s32 option) const {
    // An option holds the index of its widget in the screen's pool. A negative index means that it
    // has no widget at the moment, and null is returned for it.
    cGUIMenuOption* o = menuScreen().GetMenuSet()->GetMenu(0)->m_Options[option];
    const s32 id = o->GetWidgetId();
    return id < 0 ? nullptr : menuScreen().GetWidgetPool()[id];
  }
  template <class W>
  W& widget(s32 option) const {
    // Fails when the option has no widget as well as when the widget is of another class, since
    // casting null gives null too. The option number is printed with the failure.
    auto* w = dynamic_cast<W*>(widgetOf(option));
    EXPECT_NE(w, nullptr) << option;
    return *w;
  }
  // A key on the widget, as the navigation hands it on.
  template <class W>
  static void key(W& w, s32 button) {
    // The event's kind keeps its default here, whereas slide() marks its event as held. The widget
    // gets the event directly, so focus and navigation play no part.
    GUI::sButtonEventData event;
    event.m_Button = button;
    w.OnButtonEvent(event);
  }
  // One step of a slider: its key held for a frame.
  static void slide(cGUISlider& w, s32 button) {
    // One call moves the value by 0.01: the tests see 0.5 become 0.51 and 0.3 become 0.31.
    GUI::sButtonEventData event;
    event.m_Button = button;
    event.m_Kind = GUI::sButtonEventData::kHeld;
    w.OnButtonEvent(event);
    s_rig->frame();
  }
  // A chooser's key and the frames of its step.
  static void step(cGUIChooserBase& w, s32 button) {
    key(w, button);
    s_rig->frames(30);
  }
  static void settle() {
    PlatformLib::gProcessManager.Update();
    s_rig->frames(2);
  }
  // What profile.dat holds, decoded (empty when there is none).
  std::string onDisk() const {
    // Reads the file and not the profile in memory, so a test has to call FlushProfile() first or
    // it sees the state before the last write.
    if (!std::filesystem::exists(m_docs + "/profile.dat")) return "";
    std::string output;
    EXPECT_EQ(rvtest::runCommand("python3 " + rvtest::shellQuote(std::string(RV_SOURCE_DIR) +
                                                                  "/tests/tools/profile_fixtures.py") +
                                     " decode " + rvtest::shellQuote(m_docs + "/profile.dat"),
                                 output),
              0);
    // The text has one line for each section, starting with its id, which sectionLine() searches.
    return output;
  }
  // The line of the decoded section of that id.
  std::string sectionLine(s32 id) const {
    // The tag ends in a space so that an id can't match the start of a longer one: "section 1 " is
    // not found in "section 16 ". The line is returned without its newline, and an unknown id
    // gives an empty string.
    const std::string all = onDisk();
    const std::string tag = "section " + std::to_string(id) + " ";
    const size_t at = all.find(tag);
    if (at == std::string::npos) return "";
    return all.substr(at, all.find('\n', at) - at);
  }

  // Declared before the layers, so it is constructed before them and destroyed after them.
  rvtest::ScopedGameServices m_services;
  std::unique_ptr<rvtest::GuiLayerSet> m_layers;
  // Points into m_layers and is null while nothing is loaded, which unload() relies on.
  cQOMScreenLayer* m_menu = nullptr;
  std::string m_docs;
};

}  // namespace

namespace {

// A widget that a screen has disabled loses this flag, so the tests use it to tell whether a
// control can be reached.
bool navigable(const cBasicGUIComponent& w) { return w.HasFlag(GUI::cGUIComponent::kNavigable); }

// --- Volumes.

// The audio manager on a loopback device of OpenAL Soft, a music voice
// playing.
class AudioSettings : public SettingsScreens {
 protected:
  // The manager gets its volumes and device before a wave is loaded. The volumes start at 0.5, the
  // same as the profile's defaults, so slider, profile and manager agree at the start of a test.
  void SetUp() override {
    SettingsScreens::SetUp();
    ASSERT_TRUE(Game::openALDevice.openLoopback(sfxtest::kMixRate)) << Game::openALDevice.error();
    for (f32& volume : m_volumes.volumes) volume = 0.5f;
    Game::sfxManager.setVolumeSettings(&m_volumes);
    Game::sfxManager.initialize(12, 2, 4);
    Game::sfxManager.addSearchPath(PureString("snd/"));
    m_files.add("snd/tune.wav", sfxtest::pcmWave(sfxtest::kMixRate));
    // The path is looked up in the global file system.
    Rv::FileSystem* const rigFiles = Rv::fileSystem;
    Rv::fileSystem = &m_files;
    // The global file system points at m_files just for this call. It is put back right after,
    // because the rig's own files must be found when a screen is loaded.
    m_tune = Game::sfxManager.loadWave(PureString("tune"), m_files, 1);
    Rv::fileSystem = rigFiles;
  }
  void TearDown() override {
    // The voice reference is dropped before the manager shuts down, and the screens are unloaded
    // while the manager still runs, since they set volumes on it. The settings pointer is cleared
    // because m_volumes dies with the fixture. The device is closed last.
    m_music = Game::SourceVoiceRef();
    SettingsScreens::TearDown();
    Game::sfxManager.shutdown();
    Game::sfxManager.setVolumeSettings(nullptr);
    Game::openALDevice.close();
  }
  // The order of the options gives the indices used below: 2 is the music slider and 3 the reset
  // button.
  cAudioSettingsScreen& loadAudio() {
    return loadMenu<cAudioSettingsScreen>(
        "cAudioSettingsScreen",
        options({menuSlider("cAudioSettingsScreen", "SFXVolume"), menuSlider("cAudioSettingsScreen", "PhysicalSFXVolume"),
                 menuSlider("cAudioSettingsScreen", "MusicVolume"), menuCall("cAudioSettingsScreen", "OnResetToDefault")}));
  }
  // Asks OpenAL for the gain of the voice's source, so the test sees what reached the device and
  // not just the stored volume. It needs m_music to hold a voice.
  f32 musicGain() { return Game::openALDevice.sourceGain(m_music->voice.source()); }

  sfxtest::NamedFiles m_files;
  rvtest::FixedSfxVolumes m_volumes;
  Game::Sfx m_tune = -1;
  Game::SourceVoiceRef m_music;
};

TEST_F(AudioSettings, TheMusicSliderChangesTheMusicVoicesGainOnThatFrame) {
  ASSERT_GE(m_tune, 0);
  loadAudio();
  open();
  // The reference is kept in the fixture so that TearDown() can release it at the right moment
  // even if an assertion ends the test early.
  m_music = Game::sfxManager.playMusic(m_tune);
  ASSERT_TRUE(m_music);
  auto& music = widget<cGUISlider>(2);
  EXPECT_FLOAT_EQ(music.GetValue(), 0.5f) << "the profile's volume";
  // The gain at volume 0.5 is the base for the comparison below. Checking the ratio 0.51 / 0.5
  // keeps the test independent of other factors in the gain.
  const f32 before = musicGain();
  ASSERT_GT(before, 0.0f);

  slide(music, GUI::kButtonRight);
  // The gain follows the value in the frame the slider moved.
  EXPECT_NEAR(userProfile.m_SFXSection.m_Volume[2], 0.51f, 1e-5f);
  EXPECT_NEAR(Game::sfxManager.volume(2), 0.51f, 1e-5f);
  EXPECT_NEAR(musicGain(), before * 0.51f / 0.5f, 1e-4f);
  // The profile keeps the volumes in the order sound effects, physical effects, music, so index 2
  // belongs to the slider that moved and index 0 to one that did not.
  EXPECT_FLOAT_EQ(userProfile.m_SFXSection.m_Volume[0], 0.5f) << "the other volumes stay";
  EXPECT_FLOAT_EQ(Game::sfxManager.volume(0), 0.5f);

  // The reset puts all three back and the sliders show it.
  userProfile.m_SFXSection.m_Volume[0] = 0.9f;
  // The 0.9 set just before gives the reset a second value to undo, so it is seen to cover more
  // than the slider that was moved.
  widget<cBasicGUIComponent>(3).GenerateEvent(0);
  EXPECT_FLOAT_EQ(userProfile.m_SFXSection.m_Volume[0], 0.5f);
  EXPECT_FLOAT_EQ(userProfile.m_SFXSection.m_Volume[2], 0.5f);
  EXPECT_FLOAT_EQ(Game::sfxManager.volume(2), 0.5f);
  EXPECT_FLOAT_EQ(music.GetValue(), 0.5f);
}

TEST_F(AudioSettings, LeavingWritesTheProfileButNotTowardsAScreenOpenedFromIt) {
  auto& screen = loadAudio();
  open();
  // The setter changes the profile in memory at once but asks for no write. Writing is left to the
  // moment the screen is left.
  screen.SetMusicVolume(0.25f);
  EXPECT_FALSE(userProfile.IsWritePending());
  leave(cDelayedActivationScreen::kKeepState);
  tabletest::FlushProfile();
  EXPECT_EQ(onDisk(), "") << "parameter 255 writes nothing";

  m_menu->NavForward(PureString("Settings"), 0, 0);
  ASSERT_TRUE(untilRunning("Settings"));
  screen.SetSFXVolume(0.75f);
  leave();
  tabletest::FlushProfile();
  // The third number is the 0.25 from the first visit. Leaving with 255 kept it out of the file
  // but not out of the profile, so the second leave writes it together with the new 0.75.
  EXPECT_EQ(sectionLine(4), "section 4 size 14 version 1 0.75 0.5 0.25");
}

// --- Arcade effects.

const char kPopupChoices[] = "NumericOptions = [ 0 1000 10000 100000 ]";

class ArcadeEffects : public SettingsScreens {
 protected:
  // The keys are passed on to the screen's entry, and the second argument replaces the choices of
  // the major chooser alone. Option 0 is the normal threshold, 1 the major one and 2 the reset.
  cAFXSettingScreen& loadEffects(const std::string& keys = "", const std::string& major = kPopupChoices) {
    return loadMenu<cAFXSettingScreen>(
        "cAFXSettingScreen",
        options({menuChooser("cAFXSettingScreen", "PopupScore", std::string(kPopupChoices) + " StepCallback = OnPopupScoreStep"),
                 menuChooser("cAFXSettingScreen", "PopupScoreMajor",
                             major + " StepCallback = OnMajorPopupScoreStep IsDisabled = IsMajorPopupScoreDisabled"),
                 menuCall("cAFXSettingScreen", "OnResetToDefault")}),
        keys);
  }
};

TEST_F(ArcadeEffects, TheStepsKeepTheMajorThresholdAtOrAboveTheNormalOne) {
  struct Row {
    const char* name;
    s32 popup, major;     // in the profile
    std::string majorChoices;
    bool majorChooser;    // the step of the major chooser, else the normal one's
    // The index the step starts from and its direction, 1 or -1. With the usual choices, index 0
    // is 0, 1 is 1000, 2 is 10000 and 3 is 100000.
    s32 from, step;
    s32 index;            // reached
    // The two step functions differ here. The normal one stores the value it reaches, and reaching
    // 0 also sets the major one to 0. The major one just returns an index, so its rows end with
    // the thresholds unchanged.
    s32 popupAfter, majorAfter;
  };
  // In the second row, 10000 steps to 100000, which is above the major threshold of 10000, so the
  // step goes on and wraps to 0. In the third, 0 steps back to 100000, which is skipped for the
  // same reason, and lands on 10000 at index 2. In the sixth, the major step passes 1000 because
  // it is below the normal 10000 and stops at index 2.
  const std::vector<Row> rows = {
      {"1000 forward reaches 10000", 1000, 10000, kPopupChoices, false, 1, 1, 2, 10000, 10000},
      {"10000 forward skips 100000, wraps to 0", 10000, 10000, kPopupChoices, false, 2, 1, 0, 0, 0},
      {"0 backward wraps to the highest not above", 1000, 10000, kPopupChoices, false, 0, -1, 2, 10000, 10000},
      {"no major: every choice", 1000, UserProfileArcadeFXSection::kMajorPopupOff, kPopupChoices, false, 2, 1, 3,
       100000, 0},
      {"major off while the normal one is 0", 0, 10000, kPopupChoices, true, 2, 1, 0, 0, 10000},
      {"major from 0 skips 1000 to 10000", 10000, 0, "NumericOptions = [ 0 1000 10000 ]", true, 0, 1, 2, 10000, 0},
      {"major from 10000 wraps to off", 10000, 10000, "NumericOptions = [ 0 1000 10000 ]", true, 2, 1, 0, 10000,
       10000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    userProfile.m_ArcadeFXSection.m_Data.m_PopupScore = row.popup;
    userProfile.m_ArcadeFXSection.m_Data.m_PopupScoreMajor = row.major;
    // Loaded anew for each row because the choices differ and the screen takes the thresholds from
    // the profile when it opens.
    auto& screen = loadEffects("", row.majorChoices);
    open();
    auto& chooser = widget<cGUIChooserBase>(row.majorChooser ? 1 : 0);
    // The function is called directly, so the row can name any starting index whatever the chooser
    // has selected.
    const s32 index = row.majorChooser ? screen.OnMajorPopupScoreStep(row.from, row.step, &chooser)
                                       : screen.OnPopupScoreStep(row.from, row.step, &chooser);
    EXPECT_EQ(index, row.index);
    EXPECT_EQ(screen.m_PopupScore, row.popupAfter);
    EXPECT_EQ(screen.m_PopupScoreMajor, row.majorAfter);
    // The screen is gone before the next row fills the profile, so nothing it writes back can
    // overwrite the new row's values.
    unload();
  }
}

TEST_F(ArcadeEffects, ChoosingNoPopupsSwitchesTheMajorOnesOffAndDisablesTheirChooser) {
  userProfile.m_ArcadeFXSection.m_Data.m_PopupScore = 10000;
  userProfile.m_ArcadeFXSection.m_Data.m_PopupScoreMajor = 10000;
  auto& screen = loadEffects();
  open();
  auto& popup = widget<cGUIChooserBase>(0);
  auto& major = widget<cGUIChooserBase>(1);
  EXPECT_EQ(popup.GetSelectedData(), 10000);
  // A major threshold may equal the normal one. What disables its chooser is a normal threshold of
  // 0.
  EXPECT_FALSE(screen.IsMajorPopupScoreDisabled(PureString("PopupScoreMajor")));
  EXPECT_TRUE(navigable(major));

  // Right on the chooser: past 100000 (above the major threshold) to 0.
  step(popup, GUI::kButtonRight);
  EXPECT_EQ(popup.GetSelectedData(), 0);
  EXPECT_EQ(screen.m_PopupScore, 0);
  EXPECT_EQ(screen.m_PopupScoreMajor, 0);
  EXPECT_TRUE(screen.IsMajorPopupScoreDisabled(PureString("PopupScoreMajor")));
  EXPECT_EQ(major.GetSelectedData(), 0) << "the menu was refreshed";
  EXPECT_FALSE(navigable(major));
  // While the chooser is disabled, a step from any of the four choices in either direction ends on
  // index 0, which is "off".
  for (s32 from = 0; from < 4; ++from) {
    EXPECT_EQ(screen.OnMajorPopupScoreStep(from, 1, &major), 0);
    EXPECT_EQ(screen.OnMajorPopupScoreStep(from, -1, &major), 0);
  }

  // Leaving writes the section back (the off major threshold as on disk)
  // but requests no write.
  leave();
  EXPECT_EQ(userProfile.m_ArcadeFXSection.m_Data.m_PopupScore, 0);
  // The screen uses 0 for "off", the profile uses kMajorPopupOff. The conversion has to work both
  // ways, on opening and on leaving.
  EXPECT_EQ(userProfile.m_ArcadeFXSection.m_Data.m_PopupScoreMajor, UserProfileArcadeFXSection::kMajorPopupOff);
  EXPECT_FALSE(userProfile.IsWritePending());
}

TEST_F(ArcadeEffects, AnOffMajorThresholdShowsAs0AndIsWrittenBackAsOff) {
  // A reference to the live section, so the checks after leave() see what the screen wrote back.
  UserProfileArcadeFXSection::sData& data = userProfile.m_ArcadeFXSection.m_Data;
  // The fields are ball trail, IGC switch, normal threshold and major threshold, as the checks on
  // the screen's fields below show for the first two.
  data = {true, false, 1000, UserProfileArcadeFXSection::kMajorPopupOff};
  auto& screen = loadEffects();
  open();
  EXPECT_EQ(screen.m_PopupScoreMajor, 0);
  EXPECT_EQ(widget<cGUIChooserBase>(1).GetSelectedData(), 0);
  EXPECT_EQ(screen.m_BallTrail, 1);
  EXPECT_EQ(screen.m_IGC, 0);
  data.m_PopupScoreMajor = 5;  // what the screen does not show is overwritten
  leave();
  EXPECT_EQ(data.m_PopupScoreMajor, UserProfileArcadeFXSection::kMajorPopupOff);
  // The next write of the profile carries the section.
  userProfile.forceWrite(true);
  tabletest::FlushProfile();
  // The last number is kMajorPopupOff as it is stored, 2147483647, the largest signed 32-bit
  // value. Any normal threshold is at or below it, so "off" never limits the normal chooser.
  EXPECT_EQ(sectionLine(3), "section 3 size 12 version 1 1 0 1000 2147483647");
}

TEST_F(ArcadeEffects, TheResetKeepsTheIGCSwitchUnlessTheScreenSetsIt) {
  struct Row {
    const char* keys;
    bool igcAfter;
  };
  for (const Row& row : {Row{"", true}, Row{"SetIGC = 1", true}}) {
    SCOPED_TRACE(row.keys);
    // All values but the IGC switch differ from what the reset sets, so a reset that skipped one
    // of them would show.
    userProfile.m_ArcadeFXSection.m_Data = {false, true, 10000, 100000};
    auto& screen = loadEffects(row.keys);
    open();
    widget<cBasicGUIComponent>(2).GenerateEvent(0);
    // The reset values 1 and 1000000 are not among the choices offered by this menu, so they are
    // read from the screen's fields and not from the choosers.
    EXPECT_EQ(screen.m_PopupScore, 1);
    EXPECT_EQ(screen.m_PopupScoreMajor, 1000000);
    EXPECT_EQ(screen.m_BallTrail, 1);
    EXPECT_EQ(userProfile.m_ArcadeFXSection.m_Data.m_IGC, row.igcAfter);
    unload();
  }
  // Without SetIGC the screen never writes the switch back.
  userProfile.m_ArcadeFXSection.m_Data = {false, true, 10000, 100000};
  auto& screen = loadEffects();
  open();
  // The field on the screen is changed directly, as no chooser for it is in the menu.
  screen.m_IGC = 0;
  leave();
  EXPECT_TRUE(userProfile.m_ArcadeFXSection.m_Data.m_IGC);
  unload();
  // With it, it does; leaving with 255 leaves the section alone.
  auto& setting = loadEffects("SetIGC = 1");
  open();
  setting.m_IGC = 0;
  setting.m_PopupScore = 1000;
  leave(cDelayedActivationScreen::kKeepState);
  // The profile still has 10000 although the screen's field was set to 1000, which shows that
  // leaving with 255 skipped the whole write-back.
  EXPECT_EQ(userProfile.m_ArcadeFXSection.m_Data.m_PopupScore, 10000);
  m_menu->NavForward(PureString("Settings"), 0, 0);
  ASSERT_TRUE(untilRunning("Settings"));
  setting.m_IGC = 0;
  leave();
  EXPECT_FALSE(userProfile.m_ArcadeFXSection.m_Data.m_IGC);
}

// --- Dot-matrix size, orientation and 3D.

TEST_F(SettingsScreens, TheDotMatrixSizeChangesOnlyItsBitsAndTheOrientationItsByte) {
  auto& screen = loadMenu<cPSP2VisualSettingsScreen>(
      "cPSP2VisualSettingsScreen",
      options({menuChooser("cPSP2VisualSettingsScreen", "DMSize", "NumericOptions = [ 0 1 2 3 ]"),
               menuChooser("cPSP2VisualSettingsScreen", "ScreenOrientation", "NumericOptions = [ 0 1 2 ]"),
               menuCall("cPSP2VisualSettingsScreen", "OnResetToDefault")}));
  // Every field set, the size 1, and bits the layout does not know.
  const u16 word = u16((0x7FFF & ~(3 << 3)) | (1 << 3));
  // The word is 0x7FEF: 0x7FFF with bits 3 and 4, which hold the size, cleared and then set to 1.
  // With the other bits up to 14 set, a setter that cleared a neighbour would be noticed.
  userProfile.m_TableHUDSection.m_Layout = word;
  userProfile.m_AASection.m_Data.m_ScreenOrientation = 2;
  open();
  EXPECT_EQ(widget<cGUIChooserBase>(0).GetSelectedData(), 1);
  EXPECT_EQ(widget<cGUIChooserBase>(1).GetSelectedData(), 2);

  auto& size = widget<cGUIChooserBase>(0);
  step(size, GUI::kButtonRight);
  step(size, GUI::kButtonRight);
  EXPECT_EQ(screen.GetDMSize(), 3);
  // The size goes from 1 through 2 to 3, that is from binary 01 to 11, so the XOR with the old
  // word is 16 and bit 4 alone has changed.
  EXPECT_EQ(userProfile.m_TableHUDSection.m_Layout ^ word, (1 << 3) ^ (3 << 3));
  EXPECT_EQ(userProfile.m_AASection.m_Data.m_ScreenOrientation, 2) << "the orientation byte is kept";
  screen.SetScreenOrientation(0x1201);
  EXPECT_EQ(userProfile.m_AASection.m_Data.m_ScreenOrientation, 1) << "the low byte";
  EXPECT_FALSE(screen.IsPauseMenuFn(PureString("")));

  leave();
  tabletest::FlushProfile();
  // The two numbers before the layout are the safe-frame levels, here at their defaults. The
  // layout is now 0x7FFF, written as 32767.
  EXPECT_EQ(sectionLine(7), "section 7 size 6 version 1 1 1 " + std::to_string(userProfile.m_TableHUDSection.m_Layout));
  EXPECT_NE(sectionLine(16).find(" 1 0"), std::string::npos) << sectionLine(16);

  // The reset: orientation 0, the HUD's defaults, shown at once.
  m_menu->NavForward(PureString("Settings"), 0, 0);
  ASSERT_TRUE(untilRunning("Settings"));
  widget<cBasicGUIComponent>(2).GenerateEvent(0);
  EXPECT_EQ(userProfile.m_AASection.m_Data.m_ScreenOrientation, 0);
  EXPECT_EQ(userProfile.m_TableHUDSection.m_Layout, UserProfileTableHUDSection::kDefaultLayout);
  // The default layout has size 2. The choosers show the new values without the screen being
  // reopened.
  EXPECT_EQ(widget<cGUIChooserBase>(0).GetSelectedData(), 2);
  EXPECT_EQ(widget<cGUIChooserBase>(1).GetSelectedData(), 0);
}

TEST_F(SettingsScreens, WithoutStereoOutputBoth3DControlsStayDisabled) {
  for (const char* keys : {"", "PauseMenu = 1"}) {
    SCOPED_TRACE(keys);
    // A depth other than the default of 1 makes it visible that the slider ignores the profile
    // while stereo is off, and that the default button really resets it.
    userProfile.m_3DSection.m_Value = 0.3f;
    auto& screen = load<cPS3VisualSettingsScreen>(std::string("{ Class = cPS3VisualSettingsScreen ") + keys + " }",
                                                  "stereo.cfg");
    open();
    ASSERT_NE(screen.Chooser(), nullptr);
    ASSERT_NE(screen.Slider(), nullptr);
    EXPECT_FALSE(navigable(*screen.Chooser()));
    EXPECT_EQ(screen.Chooser()->GetSelectedData(), 0);
    EXPECT_FALSE(navigable(*screen.Slider()));
    EXPECT_FLOAT_EQ(screen.Slider()->GetValue(), 1.0f) << "not the profile's depth";
    // Choosing "ENABLED" (the display has no stereo output) keeps the
    // depth off; the default button resets it.
    screen.Chooser()->SetSelectedByData(1);
    // The event is passed in by hand because the disabled chooser can't be reached by navigation.
    screen.OnComponentEvent(cGUIChooserBase::kEventChanged, cPS3VisualSettingsScreen::kChooserId);
    EXPECT_FALSE(displayManager.stereo());
    screen.OnComponentEvent(0, cPS3VisualSettingsScreen::kDefaultId);
    EXPECT_FLOAT_EQ(userProfile.m_3DSection.m_Value, 1.0f);
    EXPECT_FALSE(navigable(*screen.Chooser()));
    EXPECT_FALSE(navigable(*screen.Slider()));
    leave();
    tabletest::FlushProfile();
    EXPECT_EQ(sectionLine(5), "section 5 size 7 version 1 1 1") << "the switch as it was, depth 1";
    unload();
  }
}

// --- Online settings.

TEST_F(SettingsScreens, TheChatSwitchAndItsDefault) {
  // Bit 0 is the chat switch. Another bit is set beforehand so that the checks for 0x10 and 0x11
  // prove that the screen leaves the rest of the word alone.
  userProfile.m_FlagsSection.m_Flags[0] = 0x10;
  auto& screen = load<cOnlineSettingsScreen>("cOnlineSettingsScreen", "online.cfg");
  open();
  cGUIChooser* chooser = screen.Chooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->GetSelectedData(), 0);

  screen.OnComponentEvent(0, cOnlineSettingsScreen::kChooserId);
  EXPECT_EQ(userProfile.m_FlagsSection.m_Flags[0], 0x10u) << "a press of the chooser does nothing";
  screen.OnComponentEvent(0, cOnlineSettingsScreen::kDefaultId);
  EXPECT_EQ(userProfile.m_FlagsSection.m_Flags[0], 0x11u) << "the default is chat on";
  EXPECT_EQ(chooser->GetSelectedData(), 1);
  step(*chooser, GUI::kButtonLeft);
  EXPECT_EQ(chooser->GetSelectedData(), 0);
  EXPECT_EQ(userProfile.m_FlagsSection.m_Flags[0], 0x10u);
  EXPECT_TRUE(gAVCHandler.IsEnabled()) << "the handler follows only on leaving";
  step(*chooser, GUI::kButtonRight);
  EXPECT_EQ(userProfile.m_FlagsSection.m_Flags[0], 0x11u);

  // The handler is put in the wrong state on purpose: chat is on in the flags, so leaving has to
  // enable it again.
  gAVCHandler.Disable();
  EXPECT_FALSE(userProfile.IsWritePending());
  // The timer is read before the call, so the check measures what this one leave adds, 1.0,
  // whatever the timer held.
  const f32 timer = userProfile.GetWriteTimer();
  screen.OnDefaultBack();
  EXPECT_TRUE(userProfile.IsWritePending()) << "one deferred write";
  EXPECT_FLOAT_EQ(userProfile.GetWriteTimer(), timer + 1.0f);
  EXPECT_TRUE(gAVCHandler.IsEnabled());
  tabletest::FlushProfile();
  // The flags are printed as eight hexadecimal digits, so 00000011 is 0x11: the chat bit and the
  // bit set at the start.
  EXPECT_EQ(sectionLine(2), "section 2 size 4 flags 00000011");
}

// --- The layout screen.

class LayoutScreen : public SettingsScreens {
 protected:
  // Option 0 is the dot-matrix size, 1 the chat window size and 2 the reset. The empty string
  // fills the keys so that the movie with the preview can be named.
  cLayoutScreen& loadLayout() {
    return loadMenu<cLayoutScreen>(
        "cLayoutScreen",
        options({menuChooser("cLayoutScreen", "DMSize", "NumericOptions = [ 0 1 2 3 ]"),
                 menuChooser("cLayoutScreen", "AVCSize", "NumericOptions = [ 0 1 2 3 ]"),
                 menuCall("cLayoutScreen", "OnResetToDefault")}),
        "", "layout.cfg");
  }
  // Null when the preview has no such node or when it can't be placed.
  Rv::Fp::Transformable* node(cLayoutScreen& screen, const char* name) {
    return dynamic_cast<Rv::Fp::Transformable*>(screen.GetPreviewNode(PureString(name)));
  }
  // A missing node fails the test and counts as hidden, so an EXPECT_FALSE on the result can't
  // pass unnoticed because of a misspelt name.
  bool shown(cLayoutScreen& screen, const char* name) {
    Rv::Fp::Transformable* n = node(screen, name);
    EXPECT_NE(n, nullptr) << name;
    return n && n->isVisible();
  }
  // The path runs from the movie's Root. A node that is missing or not an animation gives null.
  cGameGUIRVAnim* anim(const char* path) {
    auto* node = dynamic_cast<cGUIRVAnimNode*>(m_menu->GetScreenByName(PureString("Settings"))->GetMovie()->GetNode(PureString(path)));
    return node ? &node->GetAnim() : nullptr;
  }
};

TEST_F(LayoutScreen, TheDotMatrixNodeOfTheSizeIsTheOneShown) {
  auto& screen = loadLayout();
  open();
  struct Row {
    s32 size;
    const char* shownNode;  // null: none
  };
  for (const Row& row : {Row{3, "dotMatrix_large"}, Row{0, nullptr}, Row{1, "dotMatrix_small"}, Row{2, "dotMatrix_mid"}}) {
    SCOPED_TRACE(row.size);
    // The setter stores the size and OnSetupScreen(0) then lays out the preview from the stored
    // values. The other tests of the preview use the same pair of calls.
    screen.SetDMSize(row.size);
    screen.OnSetupScreen(0);
    for (const char* name : {"dotMatrix_small", "dotMatrix_mid", "dotMatrix_large"}) {
      // The null check comes first because a std::string must not be compared with a null pointer.
      // For size 0 it makes the expected value false for all three nodes.
      EXPECT_EQ(shown(screen, name), row.shownNode && std::string(name) == row.shownNode) << name;
    }
  }
}

TEST_F(LayoutScreen, NoChatWindowsPlaceTheirNodesAtScale0AndLeavingSwitchesChatOff) {
  userProfile.m_FlagsSection.m_Flags[0] = 1;
  auto& screen = loadLayout();
  open();
  screen.SetAVCSize(2);
  screen.OnSetupScreen(0);
  for (const char* name : {"videochat0", "videochat1", "videochat2", "videochat3"}) {
    Rv::Fp::Transformable* chat = node(screen, name);
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(chat->isVisible()) << name;
    // Elements 0 and 5 of the matrix are the horizontal and vertical scale, so 1 means full size.
    EXPECT_FLOAT_EQ(chat->matrix()[0], 1.0f) << name;
  }
  screen.SetAVCSize(0);
  screen.OnSetupScreen(0);
  for (const char* name : {"videochat0", "videochat1", "videochat2", "videochat3"}) {
    Rv::Fp::Transformable* chat = node(screen, name);
    // A window that is hidden is accepted as well. One that stays visible must have both scales at
    // 0.
    if (chat->isVisible()) {
      EXPECT_FLOAT_EQ(chat->matrix()[0], 0.0f) << name;
      EXPECT_FLOAT_EQ(chat->matrix()[5], 0.0f) << name;
    }
  }
  leave();
  // A chat size of 0 clears the chat bit that the test had set, disables the handler and requests
  // a write.
  EXPECT_EQ(userProfile.m_FlagsSection.m_Flags[0] & 1u, 0u);
  EXPECT_FALSE(gAVCHandler.IsEnabled());
  EXPECT_TRUE(userProfile.IsWritePending());
}

TEST_F(LayoutScreen, APictureInPictureAtPosition1IsHidden) {
  auto& screen = loadLayout();
  open();
  struct Row {
    s32 mode, pos;
    bool shownAfter;
  };
  // The window needs both a mode other than 0 and a position other than 1: the second row hides it
  // by its position, the third by its mode.
  for (const Row& row : {Row{2, 0, true}, Row{2, 1, false}, Row{0, 0, false}}) {
    SCOPED_TRACE(std::to_string(row.mode) + " " + std::to_string(row.pos));
    screen.SetPipMode(row.mode);
    screen.SetPipPos(row.pos);
    screen.OnSetupScreen(0);
    EXPECT_EQ(shown(screen, "PipWindow"), row.shownAfter);
  }
}

TEST_F(LayoutScreen, SafeFrameLevelsPoseClip1OfTheirAnimations) {
  auto& screen = loadLayout();
  open();
  // Clip 1 of safe.rva: 0.5 s to 2 s.
  for (const auto& [level, time] : std::vector<std::pair<s32, f32>>{{0, 0.5f}, {5, 1.0f}, {15, 2.0f}}) {
    SCOPED_TRACE(level);
    screen.m_SafeFrameX = level;
    // The vertical level runs against the horizontal one, so a mix-up of the two would fail. Level
    // 5 is a third of 15, and a third of the clip's 1.5 s after its start at 0.5 s is 1.0 s.
    screen.m_SafeFrameY = 15 - level;
    screen.OnSetupScreen(0);
    cGameGUIRVAnim* horizontal = anim("Root.LayoutModel.HorizontalAnim");
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(horizontal->GetActiveClip(), 1);
    EXPECT_NEAR(horizontal->GetTime(), time, 1e-4f);
    // The two levels add up to 15, so the two times add up to the clip's start plus its end, 2.5
    // s. For level 5 the vertical one is 10, which gives 1.5 s.
    EXPECT_NEAR(anim("Root.LayoutModel.VerticalAnim")->GetTime(), 2.5f - time, 1e-4f);
  }
}

TEST_F(LayoutScreen, ElementsFarLeftAreSwitchedOffAndOthersPlaced) {
  Rv::Fp::Transformable space;
  // An x this far left stands for "not shown". The next call uses half that distance and must
  // still place the node and make it visible again.
  SetPos(&space, -0x40000000, 10, 1, 1);
  EXPECT_FALSE(space.isVisible());
  SetPos(&space, -0x20000000, 100, 2, 3);
  EXPECT_TRUE(space.isVisible());
  EXPECT_FLOAT_EQ(space.matrix()[0], 2.0f);
  EXPECT_FLOAT_EQ(space.matrix()[5], 3.0f);
  // 100 pixels a unit, the origin at the display's centre, y up.
  SetPos(&space, 150, 40, 1, 1);
  // The x in pixels is divided by 100 and moved by half the display's width. On a display of 1280
  // by 720, pixel 150, 40 would land at 1.5 - 6.4 = -4.9 and 3.6 - 0.4 = 3.2.
  EXPECT_NEAR(space.matrix()[12], 1.5f - displayManager.width() / 200.0f, 1e-5f);
  EXPECT_NEAR(space.matrix()[13], displayManager.height() / 200.0f - 0.4f, 1e-5f);
  EXPECT_NEAR(space.matrix()[14], 0.01f, 1e-6f);
  // A null node is allowed. There is nothing to compare, the call just has to return.
  SetPos(nullptr, 0, 0, 1, 1);
}

TEST_F(LayoutScreen, ResetThenLeaveStoresTheDefaults) {
  userProfile.m_TableHUDSection.m_SafeFrameX = 9;
  userProfile.m_TableHUDSection.m_SafeFrameY = 200;  // damaged: held to 15
  // The shifts bind tighter than the ORs, so this sets three two-bit fields to 3. The one at bit 3
  // is the dot-matrix size, which the chooser shows as 3 below.
  userProfile.m_TableHUDSection.m_Layout = 3 | 3 << 3 | 3 << 10;
  auto& screen = loadLayout();
  open();
  EXPECT_EQ(screen.m_SafeFrameY, 15);
  EXPECT_EQ(widget<cGUIChooserBase>(0).GetSelectedData(), 3);
  widget<cBasicGUIComponent>(2).GenerateEvent(0);
  EXPECT_EQ(widget<cGUIChooserBase>(0).GetSelectedData(), 2) << "the menu shows the defaults";
  // The reset updates the preview as well, without a call of OnSetupScreen() from the test.
  EXPECT_TRUE(shown(screen, "dotMatrix_mid"));
  leave();
  tabletest::FlushProfile();
  // Both safe-frame levels are back at 1. The layout 24592 is 0x6010, whose bits 3 and 4 hold the
  // size 2 that the chooser showed.
  EXPECT_EQ(sectionLine(7), "section 7 size 6 version 1 1 1 24592");
}

TEST_F(LayoutScreen, TheArrowsFollowTheFocusedOption) {
  auto& screen = loadLayout();
  open();
  // The focus functions are called directly because this menu has no options for the safe frame.
  screen.OnFocusedHSafe(0);
  EXPECT_TRUE(shown(screen, "arrow_left"));
  EXPECT_TRUE(shown(screen, "arrow_right"));
  EXPECT_FALSE(shown(screen, "arrow_top"));
  screen.OnFocusedVSafe(0);
  EXPECT_TRUE(shown(screen, "arrow_top"));
  EXPECT_TRUE(shown(screen, "arrow_bottom"));
  EXPECT_FALSE(shown(screen, "arrow_left"));
  screen.OnFocusedDefault(0);
  for (const char* name : {"arrow_top", "arrow_bottom", "arrow_left", "arrow_right"}) EXPECT_FALSE(shown(screen, name));
  EXPECT_FALSE(screen.PipPosDisabled(PureString("PipPos")));
}

// --- Controls.

TEST_F(SettingsScreens, TheNudgeSliderItsDefaultAndTheWriteOnEveryLeave) {
  // Neither the default of 0.6 nor close to it, so the effect of the default button can be told
  // from the starting value.
  userProfile.m_ControlSection.m_Data.m_NudgeSensitivity = 0.3f;
  auto& screen = load<cControlsScreen>("{ Class = cControlsScreen UseAutoNav = 0 }", "controls.cfg");
  open();
  cGUISlider* slider = screen.Slider();
  ASSERT_NE(slider, nullptr);
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.3f);
  slide(*slider, GUI::kButtonRight);
  EXPECT_NEAR(userProfile.m_ControlSection.m_Data.m_NudgeSensitivity, 0.31f, 1e-5f);
  screen.DefaultButton()->GenerateEvent(0);
  EXPECT_FLOAT_EQ(userProfile.m_ControlSection.m_Data.m_NudgeSensitivity, 0.6f);
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.6f);

  // This is where the controls screen differs from the audio screen: the same parameter does not
  // stop it from writing.
  leave(cDelayedActivationScreen::kKeepState);
  tabletest::FlushProfile();
  EXPECT_NE(sectionLine(8).find(" 0.6 "), std::string::npos) << "255 writes too: " << sectionLine(8);
  // Unchanged, the leave writes again.
  std::filesystem::remove(m_docs + "/profile.dat");
  // The file was deleted just before, so whatever section is found after this visit must come from
  // the second leave.
  m_menu->NavForward(PureString("Settings"), 0, 0);
  ASSERT_TRUE(untilRunning("Settings"));
  leave();
  tabletest::FlushProfile();
  EXPECT_NE(sectionLine(8).find(" 0.6 "), std::string::npos) << sectionLine(8);
}

TEST_F(SettingsScreens, AWriteThatFailsStaysPendingAndTheScreenLeavesNormally) {
  // A folder where the file goes: the save cannot replace it.
  std::filesystem::create_directory(m_docs + "/profile.dat");
  load<cControlsScreen>("{ Class = cControlsScreen UseAutoNav = 0 }", "controls.cfg");
  open();
  leave();
  // The process manager runs the save and the profile then takes notice of its result. Fifty
  // rounds give the attempt time to fail.
  for (int i = 0; i < 50; ++i) {
    PlatformLib::gProcessManager.Update();
    userProfile.process(0.0f);
  }
  EXPECT_TRUE(userProfile.IsSaveFailing());
  // The request must survive the failure, otherwise the settings would be lost once the file can
  // be written again.
  EXPECT_TRUE(userProfile.IsWritePending()) << "the profile retries it";
  EXPECT_EQ(m_menu->GetCurrentScreen()->GetName(), PureString("Other"));
  // Once the file can be written the retry writes it.
  std::filesystem::remove(m_docs + "/profile.dat");
  // The folder was empty, so remove() could delete it and the name is free for the file.
  tabletest::FlushProfile();
  EXPECT_FALSE(userProfile.IsSaveFailing());
  EXPECT_NE(sectionLine(8), "");
}

TEST_F(SettingsScreens, TheControlsNavigationIsFixed) {
  auto& screen = load<cControlsScreen>("{ Class = cControlsScreen UseAutoNav = 0 }", "controls.cfg");
  open();
  GUI::cGUINavigationNode* slider = &screen.Slider()->GetNavigationNode();
  GUI::cGUINavigationNode* reset = &screen.DefaultButton()->GetNavigationNode();
  GUI::cGUINavigationNode* home = &screen.GetHomeNode();
  GUI::cGUINavigationNode* back = &screen.GetBackNode();
  // Going down runs in a ring from the slider to the default button, to home and back to the
  // slider. The back button stands beside it: up and down both lead to the default button.
  EXPECT_EQ(back->GetUp(), reset);
  EXPECT_EQ(back->GetDown(), reset);
  EXPECT_EQ(reset->GetDown(), home);
  EXPECT_EQ(home->GetDown(), slider);
  EXPECT_EQ(slider->GetDown(), reset);
  EXPECT_EQ(slider->GetUp(), home);
  // Home and back are a pair, so right leads from each to the other, and left from home also
  // reaches back.
  EXPECT_EQ(home->GetRight(), back);
  EXPECT_EQ(back->GetRight(), home);
  EXPECT_EQ(home->GetLeft(), back);
}

}  // namespace
