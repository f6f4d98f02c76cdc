// The menu screen and its menu sets on small movies in the GUI rig: the
// widget pool the movie gives, the layout over the position dummies in
// both orientations, the appear delays, the button commands and their
// checks, the choosers' choices and the sliders bound to a screen's
// values, menu changes, the book and table-guide options, and the
// configurations refused as they load; and, on a window of the offscreen
// driver, the drawn menu in both orientations driven by SDL keys and a
// finger.
//
// The models are written with the model writer: the page "menupage.rvm"
// holds the text material and twelve position dummies "dummy_01" ..
// "dummy_12" a quarter of a unit apart from y 1.25 down; each widget has a
// model of its own (a caption rectangle 2.0 x 0.2 and a dim bar behind
// it), placed on its dummy; the page's camera sees 3.2 units square. Clips
// from rvapack: "in" 0-0.2 s, "out"
// 0.2-0.4 s, "select" 0.4-0.6 s, "default" 0.6-0.8 s.
#include "QOM_GUI/Screens/MenuScreen.h"

#include "Game/GameConfig.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUINavigation.h"
#include "GUI/GUIRVModelNode.h"
#include "Game/DisplayManager.h"
#include "GUI/GUIScreen.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "QOM_GUI/Components/GUIChooser.h"
#include "QOM_GUI/Components/MenuSetWidgets.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "QOM_GUI/Components/Slider.h"
#include "QOM_GUI/Screens/MenuOptions.h"
#include "TableFlow/GameFlowObject_Table.h"

#include "rv/Ucs2.h"

#include "MenuMovieParts.h"

#include "support/BookScreenDouble.h"
#include "support/Command.h"
#include "support/GameDoubles.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiScreenRig.h"
#include "support/MsgBoxLayerDouble.h"
#include "support/PauseMenuDoubles.h"
#include "support/TextMaterialDesc.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Rv::PureString;
// Half the height the page's camera sees. It must match the "camera ortho -1.6 1.6 -1.6 1.6"
// written into navpage.rvm, because draw() frames the picture with it and checkFrames() turns a
// button's y into a finger position with it.
constexpr f32 kHalfView = 1.6f;

// The length bounds the copy, so the data need not end in a zero.
std::string text(const PureString& s) { return std::string(s.data(), size_t(s.length())); }
// Each 16-bit unit is cut to one char, so the result is right for plain ASCII texts, which is what
// these cases compare.
std::string text(const Rv::PureUcs2& s) {
  std::string out;
  for (s32 i = 0; i < s.length(); ++i) out += char(s[i]);
  return out;
}

// The screen under test: values and functions for its options to bind.
class TestMenuScreen : public cMenuScreen {
  GUI_CLASS(TestMenuScreen, cMenuScreen)

 public:
  // The three handlers note their name and value as one line in calls. The cases compare the whole
  // vector, so an extra call, a lost one or a changed order fails as well as a wrong value.
  void Selected(s32 param) { calls.push_back("selected " + std::to_string(param)); }
  void Picked(s32 value) { calls.push_back("picked " + std::to_string(value)); }
  void Slid(f32 value) { calls.push_back("slid " + std::to_string(value)); }
  // An option passes the name it is bound by: OnSelected's for a complex button, Property's for a
  // chooser or slider. A case therefore disables one option by putting "Selected", "Mode" or
  // "Volume" into the set.
  bool Disabled(const PureString& name) { return disabled.count(text(name)) > 0; }
  // Being asked is noted too, not just the answer, so that a case can count how often a layout
  // asks an option whether it is active.
  bool Shown(const PureString& name) {
    calls.push_back("shown " + text(name));
    return hidden.count(text(name)) == 0;
  }
  Rv::Ucs2 Caption(const PureString& name) { return Rv::Ucs2(("Say " + text(name)).c_str()); }
  // Steps by two without wrapping or clamping: from index 0 a step of 1 gives 2. A chooser that
  // ignored the callback would land on 1, which is how the case tells them apart.
  s32 Skip(s32 index, s32 step, cGUIChooserBase*) { return index + 2 * step; }

  // The values the options bind with Property = Mode and Property = Volume. Their types matter: a
  // chooser takes the s32 and a slider the f32, and the refusal case expects the opposite pairings
  // to be turned down.
  GUI_MEMBER(s32, Mode, 0)
  GUI_MEMBER(f32, Volume, 0.5f)
  std::vector<std::string> calls;
  // Both start empty, so options are enabled and shown by default. A case that wants the first
  // layout to see a name in them fills them between load() and open().
  std::set<std::string> disabled, hidden;
};

// Its interface: options targeting "cTestMenuScreen" (or "cMenuScreen")
// reach it.
class TestMenuScreenInterface : public cMenuScreenInterface {
  GUI_CLASS(TestMenuScreenInterface, cMenuScreenInterface)

 public:
  // The unchecked cast holds because load() names this interface in the same handler entry as
  // cTestMenuScreen. Paired with another screen class it would be undefined behaviour.
  TestMenuScreen* Screen() const { return static_cast<TestMenuScreen*>(m_Screen); }
};

// The loading screen keeping the flow objects it is given.
class MenuLoadingScreen : public rvtest::RecordingLoadingScreen {
  GUI_CLASS(MenuLoadingScreen, rvtest::RecordingLoadingScreen)
};

}  // namespace

// The strings given here are what the configurations use in Target, OnSelected, IsActive, Function
// and Property. An option naming something not registered is left out at load, so renaming an
// entry means changing the configurations with it.
GUI_REGISTER(TestMenuScreen, "cTestMenuScreen") {
  r.Function("Selected", &Self::Selected);
  r.Function("Picked", &Self::Picked);
  r.Function("Slid", &Self::Slid);
  r.Function("Disabled", &Self::Disabled);
  r.Function("Shown", &Self::Shown);
  r.Function("Caption", &Self::Caption);
  r.Function("Skip", &Self::Skip);
  GUI_PROP(Mode);
  GUI_PROP(Volume);
}
// This call makes the screen reachable as a Target. cTestBookScreen, registered below without one,
// is the refusal case's example of a class that exists but "is not provided".
GUI_REGISTER(TestMenuScreenInterface, "cTestMenuScreenInterface") { r.InterfaceCall<TestMenuScreen, &Self::Screen>(); }
// The two empty registrations give the classes names that load() can put in a Handler entry; no
// option binds a member of theirs by these names.
GUI_REGISTER(rvtest::RecordingBookScreen, "cTestBookScreen") {}
GUI_REGISTER(MenuLoadingScreen, "cTestMenuLoadingScreen") {}

namespace {

std::string widgetModel(const std::string& name) { return rvtest::menuWidgetModel(name); }
// Twelve dummies end at 1.25 - 0.25 * 11 = -1.5, still inside the camera's 1.6, and cover the ten
// that kDummies uses in portrait.
std::string pageModel() { return rvtest::menuPageModel(12); }
std::string textNode(const char* name, const char* klass, const std::string& extra = "") {
  return rvtest::menuTextNode(name, klass, extra);
}

// The movie of the screen: menu buttons Menu01 .., choosers, sliders.
std::string menuMovie(int buttons, int choosers = 0, int sliders = 0) {
  // The Buttons node opened here holds every widget, so node paths read "Root.Buttons.Menu01".
  // Both it and Root stay open until the return closes them.
  std::string movie = "Root = { Class = cGUIRVGroupNode\n  Buttons = { Class = cGUIRVModelNode File = menupage.rvm\n";
  for (int n = 1; n <= buttons; ++n) {
    // The "0" is fixed text and not padding: the ninth button is Menu09 and the tenth Menu010, the
    // name the pool case expects. The model file has no zero, as in menu10.rvm.
    movie += "    Menu0" + std::to_string(n) + " = { Class = cGUIRVModelNode File = menu" + std::to_string(n) + ".rvm\n" +
             textNode("Caption", "cGUIRVDynamicTextNode") +
             "      Anim = { Class = cGUIRVAnimNode File = widget.rva }\n"
             "      Area = { Class = cGUIRVRectangleAreaNode Rectangle = cap } }\n";
  }
  // A chooser has two texts, a fixed Name and an Option that changes with the choice, and no area
  // of its own. SetUpFiles() writes models for two choosers and two sliders, so a larger count
  // would name files that do not exist.
  for (int n = 1; n <= choosers; ++n) {
    movie += "    Chooser0" + std::to_string(n) + " = { Class = cGUIRVModelNode File = chooser" + std::to_string(n) +
             ".rvm\n" + textNode("Name", "cGUIRVStaticTextNode", "Text = CAP_BALLS ") +
             textNode("Option", "cGUIRVDynamicTextNode") + "      Anim = { Class = cGUIRVAnimNode File = widget.rva } }\n";
  }
  for (int n = 1; n <= sliders; ++n) {
    // A slider needs two animations, the widget's own clips and the scroll one, and calls its area
    // SlideArea where a button has Area.
    movie += "    Slider0" + std::to_string(n) + " = { Class = cGUIRVModelNode File = slider" + std::to_string(n) +
             ".rvm\n" + textNode("Caption", "cGUIRVStaticTextNode", "Text = CAP_VOLUME ") +
             "      Anim = { Class = cGUIRVAnimNode File = widget.rva }\n"
             "      ScrollAnim = { Class = cGUIRVAnimNode File = scroll.rva }\n"
             "      SlideArea = { Class = cGUIRVRectangleAreaNode Rectangle = cap } }\n";
  }
  return movie + "  } }\n";
}

// The back and home buttons of the page, far below the menu's column.
const char kPageMovie[] =
    "Root = { Class = cGUIRVModelNode File = navpage.rvm\n"
    "  Home = { Class = cGUIRVGroupNode Anim = { Class = cGUIRVGroupNode }\n"
    "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = homearea } }\n"
    "  Back = { Class = cGUIRVGroupNode Anim = { Class = cGUIRVGroupNode }\n"
    "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = backarea } } }\n";

// The usual dummies: from 1, eight in landscape and ten in portrait.
const char kDummies[] = "FirstDummy = 1 DummyNum = 8 DummyNumP = 10 DummyNameFormat = \"dummy_%n\"";

// The rig is shared by the whole suite, while the screen layer is built anew by each load(). A
// case runs load(), sets values on the screen, then open(), then press() or frames, and calls
// unload() before loading again. References to screens and widgets die with unload().
class MenuScreens : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpFiles() {
    addTextFiles("menupage.rvm");
    s_rig->addFile("gui/gfx/menupage.rvm", pageModel());
    s_rig->addFile("gui/gfx/grey.rvt", rvtest::pixelTexture(90, 90, 90));
    // Each widget gets a model file and a node name of its own, so that several can stand in one
    // movie on different dummies.
    for (int n = 1; n <= 10; ++n) s_rig->addFile("gui/gfx/menu" + std::to_string(n) + ".rvm", widgetModel("m" + std::to_string(n)));
    for (int n = 1; n <= 2; ++n) {
      s_rig->addFile("gui/gfx/chooser" + std::to_string(n) + ".rvm", widgetModel("c" + std::to_string(n)));
      s_rig->addFile("gui/gfx/slider" + std::to_string(n) + ".rvm", widgetModel("s" + std::to_string(n)));
    }
    // Clip bounds are frames at ten a second: "clip in 0 2" runs from 0 to 0.2 s, or twelve frames
    // of 1/60 s. The waits in the cases have to be longer than that.
    s_rig->addFile("gui/gfx/widget.rva", rvaFile("widget", "length 8\nrate 10\nloop 0\nclip in 0 2\nclip out 2 4\n"
                                                           "clip select 4 6\nclip default 6 8\n"));
    s_rig->addFile("gui/gfx/scroll.rva", rvaFile("scroll", "length 10\nrate 10\nloop 0\n"));
    // The back and home areas are centred at x 3 and 4 and y -3, well outside the 1.6 the camera
    // sees, so a tap on the menu cannot land on them.
    s_rig->addFile("gui/gfx/navpage.rvm",
                   rvtest::writeGuiModel("node page {\n  node Cam_GUI {\n    camera ortho -1.6 1.6 -1.6 1.6 1 20\n"
                                         "    translate 0 0 10\n  }\n  node backarea {\n    rectangle 0.8 0.4\n    translate 3 -3 0\n  }\n"
                                         "  node homearea {\n    rectangle 0.8 0.4\n    translate 4 -3 0\n  }\n}\n"));
    s_rig->addFile("gui/page.cfg", kPageMovie);
    s_rig->addFile("gui/blank.cfg", rvtest::kGroupMovie);
    // A Buttons group without a single widget, for the case of the empty pool.
    s_rig->addFile("gui/none.cfg", "Root = { Class = cGUIRVGroupNode Buttons = { Class = cGUIRVGroupNode } }");
    s_rig->addFile("gui/menu3c1.cfg", menuMovie(3, 1));
    s_rig->addFile("gui/menu10.cfg", menuMovie(10));
    s_rig->addFile("gui/menu6c2s1.cfg", menuMovie(6, 2, 1));
    s_rig->initialize();
  }
  // Hides the base's function of the same name, as MenuScreenFrames hides this one to open a rig
  // with a window. If the rig does not open, no files are added.
  static void SetUpTestSuite() {
    if (!OpenRig("menu_screens")) return;
    SetUpFiles();
  }
  void SetUp() override {
    GuiMovieSuite::SetUp();
    // The tables, the active table and the string table are globals. They are kept here and put
    // back in TearDown(), since catalogue() and the next lines replace them.
    m_savedTables = tableInfo;
    m_savedActive = gActiveTableID;
    m_savedStrings = StringTable::sInstance;
    // The fixture's own table stands in for the global one; the book case checks that the book
    // screen is handed exactly this object.
    StringTable::sInstance = &m_strings;
    s_rig->holder().orientation = 0;
    s_rig->holder().texts = {{"MENU_PLAY", u"Play"}, {"MENU_OPTIONS", u"Options"}, {"MENU_QUIT", u"Quit"},
                             {"CAP_BALLS", u"Balls"}, {"CAP_VOLUME", u"Volume"}};
    net.Reset();
  }
  void TearDown() override {
    // The screens go first, while the test's strings, tables and network state are still in place.
    // Restoring the globals earlier would let a closing screen see values from outside the test.
    unload();
    s_rig->frame();
    // True just in a case that called localServiceSignedOut(). The service is a process-wide
    // object, so left open it would carry its player into the next case.
    if (m_localService) {
      GameCenter::service().close();
      GameCenter::service().setLogSink(nullptr);
      GameCenter::reset();
      m_localService = false;
    }
    net.Reset();
    StringTable::sInstance = m_savedStrings;
    gTableInfoHolder.Clear();
    tableInfo = m_savedTables;
    gActiveTableID = m_savedActive;
    s_rig->holder().orientation = 0;
    GuiMovieSuite::TearDown();
  }

  // The screen layer with the menu screen "Menu" (its handler's keys and
  // its set's menus) on the movie, and the screens it may go to.
  TestMenuScreen& load(const std::string& menus, const std::string& movie = "menu3c1.cfg",
                       const std::string& keys = "", const std::string& setKeys = kDummies,
                       const std::string& layerKeys = "") {
    // The caller's texts land at different depths: layerKeys on the layer, keys on the menu
    // screen's handler, setKeys on the menu set, and menus inside its list. Several menus are
    // passed as one string, joined with +, and are numbered from 0 in that order.
    const std::string config =
        "Screens = { Class = cQOMScreenLayer BackgroundMovie = \"page.cfg\" " + layerKeys +
        "\n  Handler = { Class = cTabletScreenLayerHandler }\n"
        "  Menu = { Handler = { Class = cTestMenuScreen CustomInterface = cTestMenuScreenInterface " + keys +
        "\n    MenuSet = { Class = cGUIMenuSet " + setKeys + "\n      Menu = [ " + menus + " ] } }\n"
        "    Movie = \"" + movie + "\" }\n"
        "  Other = { Handler = cGuiRigRecordingScreenHandler Movie = \"blank.cfg\" }\n"
        "  BookScreen = { Handler = cTestBookScreen Movie = \"blank.cfg\" }\n"
        "  TableGuide = { Handler = cTestBookScreen Movie = \"blank.cfg\" }\n"
        "  LoadingScreen = { Handler = cTestMenuLoadingScreen Movie = \"blank.cfg\" } }\n";
    // The new set is constructed before the assignment destroys the old one, so without an
    // unload() in between two layer sets would exist at once.
    m_layers = std::make_unique<rvtest::GuiLayerSet>(*s_rig);
    // Loading still counts as a success when single options are refused, which the refusal case
    // relies on. The whole configuration is printed on failure because it is pieced together from
    // the arguments.
    EXPECT_EQ(m_layers->Load(config), 1) << config;
    m_menu = m_layers->Get<cQOMScreenLayer>("Screens");
    return screen();
  }
  // The layer left and gone.
  void unload() {
    // Works without a loaded layer and when called twice, so a case may end with unload() and
    // TearDown() may repeat it. The layer is deactivated before the frames run, to let the screen
    // close before its objects are destroyed.
    if (m_menu && m_menu->GetCurrentScreen()) m_menu->Deactivate(0);
    s_rig->frames(3);
    m_layers.reset();
    m_menu = nullptr;
  }
  TestMenuScreen& screen() const {
    // Valid between load() and unload() alone: without a layer, or with another handler class, a
    // null pointer would be dereferenced.
    return *dynamic_cast<TestMenuScreen*>(m_menu->GetScreenByName(PureString("Menu"))->GetHandler());
  }
  template <class T = rvtest::RecordingScreenHandler>
  T& handler(const char* name) const {
    // The caller picks the class it needs, RecordingScreenHandler unless told otherwise. Like
    // screen(), this assumes that the screen exists and its handler is of that class.
    return *dynamic_cast<T*>(m_menu->GetScreenByName(PureString(name))->GetHandler());
  }
  // Frames until the screen runs (at most n).
  bool untilRunning(const char* name, s32 n = 60) {
    // The check comes before the frame, so a screen that already runs returns at once and costs no
    // frame.
    for (s32 i = 0; i < n; ++i) {
      // The current screen may be null during a change and is fetched anew on each turn for that
      // reason.
      const GUI::cGUIScreen* s = m_menu->GetCurrentScreen();
      if (s && s->GetName() == PureString(name) && s->GetPhase() == GUI::cGUIScreen::kRunning) return true;
      s_rig->frame();
    }
    return false;
  }
  // The menu screen entered (from "Other" when it is to go back there).
  TestMenuScreen& open(bool fromOther = false) {
    // Going forward from a running "Other" gives the menu a screen to go back to. Entered by
    // Activate() alone it has none, and the case of a missing menu depends on that difference.
    if (fromOther) {
      m_menu->Activate(PureString("Other"), 0);
      EXPECT_TRUE(untilRunning("Other"));
      m_menu->NavForward(PureString("Menu"), 0, 0);
    } else {
      m_menu->Activate(PureString("Menu"), 0);
    }
    // A turn of the root since the last case takes its frames.
    EXPECT_TRUE(untilRunning("Menu", 300));
    return screen();
  }
  std::string current() const {
    const GUI::cGUIScreen* s = m_menu->GetCurrentScreen();
    // No current screen gives an empty string, so a comparison with a screen's name fails instead
    // of crashing.
    return s ? text(s->GetName()) : "";
  }
  // The option's widget (null while unbound).
  cBasicGUIComponent* widgetOf(s32 menu, s32 option) const {
    // A negative widget id means the option holds no widget. Otherwise the id is the index into
    // the pool, an equality the pool case checks for each of its widgets.
    cGUIMenuOption* o = screen().GetMenuSet()->GetMenu(menu)->m_Options[option];
    const s32 id = o->GetWidgetId();
    return id < 0 ? nullptr : screen().GetWidgetPool()[id];
  }
  std::string dummyOf(s32 menu, s32 option) const {
    // "-" is returned for an unbound option, and also when the widget's node is not a model node
    // and so has no position dummy.
    cBasicGUIComponent* w = widgetOf(menu, option);
    auto* node = w ? dynamic_cast<cGUIRVModelNode*>(w->GetNodeOwner().GetNode()) : nullptr;
    return node ? text(node->GetPositionDummyName()) : "-";
  }
  // A press of the option's widget, as its group hands it on.
  void press(s32 menu, s32 option, s32 event = 0) {
    // ASSERT_NE leaves this helper and not the case that called it; the case goes on with the
    // failure recorded.
    cBasicGUIComponent* w = widgetOf(menu, option);
    ASSERT_NE(w, nullptr);
    w->GenerateEvent(event);
    // Work started by the event may sit in the process manager or wait for a frame. Both are
    // turned twice here, so that callers can look at calls, message boxes and the loading screen
    // straight away.
    PlatformLib::gProcessManager.Update();
    PlatformLib::gProcessManager.Update();
    s_rig->frames(2);
  }
  // The local game service open on a folder of the test's own, its player
  // signed in and then out, and the online layer told so; false when the
  // layer never saw either.
  bool localServiceSignedOut() {
    const std::string folder = rvtest::testTempDir();
    // The player begins signed in, because the function has to see the online state before it can
    // see it lost.
    rvtest::writeFile(folder + "/player.cfg", "authenticated 1\nid 4321\nalias Ann\n");
    net.Reset();
    net.Init();
    GameCenter::service().setLogSink([](const std::string&) {});
    GameCenter::service().open(folder);
    // Set before anything can fail, so that TearDown() closes the service even when this function
    // returns false.
    m_localService = true;
    cAppleRankingSystemHandler::Init();
    // One turn lets the processes run, hands out the service's answers and then updates the
    // network layer. After at most 200 turns the condition is asked a last time, so a service that
    // never answers fails the case instead of hanging it.
    const auto until = [](const std::function<bool()>& done) {
      for (s32 i = 0; i < 200 && !done(); ++i) {
        PlatformLib::gProcessManager.Update();
        GameCenter::service().deliver();
        net.Update();
      }
      return done();
    };
    // Being online has to be seen first. After net.Reset() the layer is offline anyway, and
    // waiting straight for "not online" would succeed before the sign-out had any effect.
    if (!until([] { return net.IsUserOnline(); })) return false;
    GameCenter::service().signOut();
    return until([] { return !net.IsUserOnline(); });
  }
  // A catalogue of one installed table.
  void catalogue(s32 contextId, s32 appVersion = 1) {
    // The short name "demo" shows up in the table guide's prefix as "DEMO". The base path names a
    // folder that is not meant to exist.
    TableInfo table;
    table.name = Rv::Ucs2("Demo Table");
    table.shortName = Rv::String(PureString("demo"));
    table.contextId = contextId;
    table.appVersion = appVersion;
    table.basePath.set(PureString("./no_such_table/"));
    // The list is emptied so that the new table is its one entry, and the holder is initialised
    // after the table is in. The active id then points at it, which the table check and the game
    // start need.
    tableInfo.removeAll();
    tableInfo.add(table);
    gTableInfoHolder.Init();
    gActiveTableID = contextId;
  }

  // Declared ahead of m_layers, so by the order of destruction the services outlive the layers.
  rvtest::ScopedGameServices m_services;
  std::unique_ptr<rvtest::GuiLayerSet> m_layers;
  // Points into what m_layers holds; unload() clears both together.
  cQOMScreenLayer* m_menu = nullptr;
  bool m_localService = false;
  StringTable m_strings;
  StringTable* m_savedStrings = nullptr;
  Rv::DynamicArray<TableInfo> m_savedTables;
  s32 m_savedActive = -1;
};

// Command 4 does nothing but run the option's event handlers, so a case sees the effect of the
// keys it adds and no screen change.
std::string button(const std::string& keys) { return "{ Class = cGUIMenuButton Command = 4 " + keys + " }"; }
std::string menu(const std::vector<std::string>& options) {
  std::string text = "{ Options = [ ";
  for (const std::string& o : options) text += o + " ";
  return text + "] }";
}

// --- The pool.

TEST_F(MenuScreens, ThePoolHoldsTheButtonsThenTheChoosersAndSlidersOfTheMovie) {
  load(menu({button("")}), "menu3c1.cfg");
  const cGUIMenuSet::tWidgetPool& pool = screen().GetWidgetPool();
  // Three buttons and one chooser. The ids run on over both kinds, which makes the chooser's id 3.
  ASSERT_EQ(pool.count(), 4);
  for (s32 i = 0; i < 3; ++i) {
    EXPECT_NE(dynamic_cast<cMenuButtonComponent*>(pool[i]), nullptr) << i;
    EXPECT_EQ(pool[i]->GetId(), i);
  }
  EXPECT_NE(dynamic_cast<cGUIChooser*>(pool[3]), nullptr);
  EXPECT_EQ(pool[3]->GetId(), 3);
  EXPECT_EQ(text(pool[3]->GetNodePath()), "Root.Buttons.Chooser01");
  // Until the screen is entered no widget may take part; open() then activates just those that
  // hold an option.
  for (cBasicGUIComponent* w : pool) EXPECT_FALSE(w->IsEnabled()) << "activated with the group";
  open();
  // Only the widget of the one option is shown.
  EXPECT_TRUE(pool[0]->IsActive());
  for (s32 i = 1; i < 4; ++i) EXPECT_FALSE(pool[i]->IsActive()) << i;

  // The reference pool points into the screen destroyed here, so the second movie's pool is taken
  // as a new one.
  unload();
  load(menu({button("")}), "menu10.cfg");
  const cGUIMenuSet::tWidgetPool& ten = screen().GetWidgetPool();
  ASSERT_EQ(ten.count(), 10);
  // Nine and ten are where a padded name and a fixed "0" before the number part ways.
  EXPECT_EQ(text(ten[8]->GetNodePath()), "Root.Buttons.Menu09");
  EXPECT_EQ(text(ten[9]->GetNodePath()), "Root.Buttons.Menu010");
  EXPECT_EQ(ten[9]->GetId(), 9);
}

TEST_F(MenuScreens, AnEmptyPoolLaysOutNothingAndSaysSo) {
  load(menu({button("")}), "none.cfg");
  EXPECT_EQ(screen().GetWidgetPool().count(), 0);
  open();
  s_rig->frames(3);
  // With no widgets the menu is not laid out at all, so no menu counts as active, even after the
  // second request below.
  EXPECT_EQ(screen().GetMenuSet()->GetActiveMenu(), -1);
  EXPECT_EQ(logged("has no widgets"), 1u);
  screen().ActivateMenu(0);
  s_rig->frames(5);
  EXPECT_EQ(logged("has no widgets"), 1u) << "said once";
  EXPECT_EQ(current(), "Menu");
}

// --- Layout.

TEST_F(MenuScreens, OptionsTakeTheDummiesFromTheFirstOrCentred) {
  struct Row {
    const char* name;
    std::string setKeys;
    s32 orientation;
    std::vector<std::string> options;
    std::vector<std::string> dummies;  // per option; "-" for none
  };
  // Size is the number of dummies an option takes, so two of these sit two dummies apart.
  const std::string two = button("Size = 2");
  const std::string chooser = "{ Class = cGUIMenuChooser NumericOptions = [ 1 ] }";
  // IsActive asks Shown() with the OnSelected name. "Selected" is put into hidden before each row
  // opens, so this option is inactive from its first layout.
  const std::string hidden = "{ Class = cComplexGUIMenuButton Target = cTestMenuScreen IsActive = Shown OnSelected = Selected }";
  // With AlignCenter the start moves down by (dummies - sizes + 1) / 2. Two options of size 2
  // among 6 give (6 - 4 + 1) / 2 = 1, hence dummy_02 and dummy_04; among the 10 of portrait they
  // give 3, hence dummy_04 and dummy_06.
  const std::string centred = "FirstDummy = 1 DummyNum = 6 DummyNumP = 10 AlignCenter = 1 DummyNameFormat = \"dummy_%n\"";
  // In the row with three choosers the movie has two. Each bound one takes two dummies without a
  // Size key, the third takes none, and the button follows on dummy_05. In the last row the
  // inactive option adds nothing to the sizes, so (6 - 2 + 1) / 2 = 2 puts the button on dummy_03.
  const std::vector<Row> rows = {
      {"sizes 4 of 6 from 1: 2", centred, 0, {two, two}, {"dummy_02", "dummy_04"}},
      {"orientation 2 as 0", centred, 2, {two, two}, {"dummy_02", "dummy_04"}},
      {"portrait: of 10", centred, 1, {two, two}, {"dummy_04", "dummy_06"}},
      {"orientation 3 as 1", centred, 3, {two, two}, {"dummy_04", "dummy_06"}},
      // (6 - 8 + 1) / 2 is 0 truncated toward zero (-1 rounded down).
      {"more than fit: truncated toward zero", centred, 0, {two, two, two, two},
       {"dummy_01", "dummy_03", "dummy_05", "dummy_07"}},
      {"from 3", "FirstDummy = 3 DummyNameFormat = \"dummy_%n\"", 0, {button("Size = 1"), two},
       {"dummy_03", "dummy_04"}},
      {"no third chooser: no widget, no position", kDummies, 0, {chooser, chooser, chooser, two},
       {"dummy_01", "dummy_03", "-", "dummy_05"}},
      {"an inactive complex button takes nothing", centred, 0, {hidden, two}, {"-", "dummy_03"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Set before load(), so the movie and the first layout already see the row's orientation.
    s_rig->holder().orientation = row.orientation;
    load(menu(row.options), "menu6c2s1.cfg", "", row.setKeys);
    screen().hidden = {"Selected"};
    open();
    for (size_t i = 0; i < row.options.size(); ++i) EXPECT_EQ(dummyOf(0, s32(i)), row.dummies[i]) << i;
    unload();
  }
  // The name binds the page's dummy of that name.
  s_rig->holder().orientation = 0;
  load(menu({two}), "menu6c2s1.cfg");
  open();
  // The rows compared names; here the node must also have found the real dummy in the page's
  // model, which for dummy_01 stands at y 1.25.
  auto* node = dynamic_cast<cGUIRVModelNode*>(widgetOf(0, 0)->GetNodeOwner().GetNode());
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->GetPositionDummy(), nullptr);
  EXPECT_NEAR(node->GetPositionDummy()->getWorldMatrix().getTranslation().y, 1.25f, 1e-4f);
}

TEST_F(MenuScreens, DelaysComeFromTheOptionOrItsIndex) {
  // Without a Delay key an option waits 0.05 s times its index. Option 2 has an explicit 0 where
  // its index would give 0.1, which proves that a given zero is not taken for a missing key. The
  // index still counts it, so option 3 waits 0.15 s.
  load(menu({button(""), button(""), button("Delay = 0"), button(""), button("Delay = 0.5")}), "menu6c2s1.cfg");
  open();
  const auto delay = [&](s32 option) { return dynamic_cast<cMenuButtonComponent*>(widgetOf(0, option))->m_AppearDelay; };
  EXPECT_FLOAT_EQ(delay(0), 0.0f);
  EXPECT_FLOAT_EQ(delay(1), 0.05f);
  EXPECT_FLOAT_EQ(delay(2), 0.0f);
  EXPECT_FLOAT_EQ(delay(3), 0.15f);
  EXPECT_FLOAT_EQ(delay(4), 0.5f);

  // Seen from the layout on: at once with 0, after 0.15 s at index 3.
  m_menu->Deactivate(0);
  // The first showing is left and played out, so that the second entry starts from widgets at
  // rest.
  s_rig->frames(30);
  m_menu->Activate(PureString("Menu"), 0);
  // Five active buttons take the pool in order, so widgets 2 and 3 belong to options 2 and 3.
  auto* third = dynamic_cast<cMenuButtonComponent*>(screen().GetWidgetPool()[2]);
  auto* fourth = dynamic_cast<cMenuButtonComponent*>(screen().GetWidgetPool()[3]);
  s32 frames = 0;
  // The layout comes some frames after Activate(), and counting from there would mix the two
  // times. The loop stops once the fourth button is waiting, which marks the layout.
  while (fourth->GetAppearState() != sMenuButtonAppear::kWaiting && frames < 30) {
    s_rig->frame();
    ++frames;
  }
  ASSERT_EQ(fourth->GetAppearState(), sMenuButtonAppear::kWaiting) << "never laid out";
  // The frames each waits from the layout on; 0.15 s is nine of 1/60 s.
  s32 thirdWaited = -1, fourthWaited = -1;
  // The states are read before the frame is run, so i is the number of frames passed since the
  // layout. A button already past waiting at the first look counts as 0.
  for (s32 i = 0; i < 60 && fourthWaited < 0; ++i) {
    if (thirdWaited < 0 && third->GetAppearState() != sMenuButtonAppear::kWaiting) thirdWaited = i;
    if (fourth->GetAppearState() != sMenuButtonAppear::kWaiting) fourthWaited = i;
    s_rig->frame();
  }
  EXPECT_GE(thirdWaited, 0);
  EXPECT_LE(thirdWaited, 1) << "a delay of 0 waited";
  // One frame either way is allowed around the nine, for rounding in the summed frame times.
  EXPECT_GE(fourthWaited, 8);
  EXPECT_LE(fourthWaited, 10);
}

// --- Buttons.

TEST_F(MenuScreens, ButtonCommandsAndTheirChecks) {
  rvtest::MsgBoxScope boxes;
  const std::string picked =
      "EventHandlers = { Class = cSimpleFunctionMenuEventHandler Event = 0 Target = cTestMenuScreen Function = Picked }";
  // Rows that expect no calls still carry the "picked" handler, so an empty list proves that the
  // failed check stopped the handlers as well.
  struct Row {
    const char* name;
    std::string option;
    bool online;
    s32 appVersion;      // of the active table
    const char* screen;  // where the press leads
    std::vector<std::string> calls;
    const char* box;  // the message shown, or null
    bool signedOut = false;  // on the local game service, its player signed out
  };
  // The row with the table check asks for a version one above the game's own, the smallest
  // difference that must bring up PATCH_REQUIRED.
  const s32 game = gGameConfig.m_GameVersion;
  const std::vector<Row> rows = {
      {"command 4: only the handlers", button(picked), false, 1, "Menu", {"picked 0"}, nullptr},
      {"online check with the local service signed out", button("OnlineCheck = 1 " + picked), false, 1, "Menu", {},
       "SIGNIN_GAMECENTER", true},
      {"online check while online", button("OnlineCheck = 1 " + picked), true, 1, "Menu", {"picked 0"}, nullptr},
      {"table check failing", button("TableCheck = 1 " + picked), false, game + 1, "Menu", {}, "PATCH_REQUIRED"},
      {"command 0", "{ Class = cGUIMenuButton Command = 0 TargetScreen = Other Param = 7 " + picked + " }", false, 1,
       "Other", {"picked 0"}, nullptr},
      {"complex: OnSelected with Param",
       "{ Class = cComplexGUIMenuButton Target = cTestMenuScreen OnSelected = Selected Param = 12 }", false, 1, "Menu",
       {"selected 12"}, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Made anew for each row, since the table check looks at the active table's version.
    catalogue(41, row.appVersion);
    if (row.online) {
      net.OnUserLoggedIn(12, "Ann");
      net.SetOnline(true);
    } else if (row.signedOut) {
      ASSERT_TRUE(localServiceSignedOut());
    } else {
      net.Reset();
    }
    load(menu({row.option}));
    open();
    // Boxes shown while the screen opened are dropped, so the count below belongs to the press.
    boxes.layer->shown.clear();
    press(0, 0);
    // Read before unload(), which destroys the screen and its list, also in the row where the
    // press leads to "Other".
    EXPECT_EQ(screen().calls, row.calls);
    EXPECT_TRUE(untilRunning(row.screen, 20));
    if (std::string(row.screen) == "Other") {
      const std::vector<std::string>& calls = handler<>("Other").calls;
      EXPECT_NE(std::find(calls.begin(), calls.end(), "Activate 7"), calls.end()) << "the option's Param";
    }
    // An ASSERT, because the next lines read shown[0].
    ASSERT_EQ(boxes.layer->shown.size(), row.box ? 1u : 0u);
    if (row.box) {
      EXPECT_EQ(text(boxes.layer->shown[0]->GetLogName()), row.box);
      // The box gets a few frames to appear before it is answered and a few to close, so that it
      // does not stay up into the next row.
      s_rig->frames(3);
      EXPECT_TRUE(boxes.layer->Answer(0));
      s_rig->frames(5);
    }
    unload();
  }
}

TEST_F(MenuScreens, StartGameWithTwoPlayersStartsAHotSeatGame) {
  // The game is started on the active table, so there has to be one; its id 41 is looked for in
  // the flow object below.
  catalogue(41);
  load(menu({"{ Class = cGUIMenuButton Command = 3 Param = 2 }", "{ Class = cGUIMenuButton Command = 3 Param = 1 }"}));
  open();
  press(0, 0);
  auto& loading = handler<rvtest::RecordingLoadingScreen>("LoadingScreen");
  // The loading screen keeps what it is given, so the flow object can be inspected without a table
  // being loaded.
  ASSERT_EQ(loading.given.size(), 1u);
  auto* flow = dynamic_cast<TableFlow::GameFlowObject_Table*>(loading.given[0].get());
  ASSERT_NE(flow, nullptr);
  EXPECT_EQ(flow->info().contextId, 41);
  EXPECT_EQ(flow->gameType(), 2);
  EXPECT_NE(flow->metaGame(), nullptr);
  EXPECT_EQ(screen().GetPlayerCount(), 2);
  EXPECT_TRUE(untilRunning("LoadingScreen"));
}

TEST_F(MenuScreens, ComplexButtonsAskTheirTarget) {
  // The first button targets the base class name cMenuScreen and still reaches functions
  // registered on the derived test screen. It has both a Caption key and GetCaptionText, and the
  // text function wins: the key reads back empty.
  load(menu({"{ Class = cComplexGUIMenuButton Target = cMenuScreen OnSelected = Selected GetCaptionText = Caption "
             "IsDisabled = Disabled Caption = MENU_PLAY }",
             "{ Class = cComplexGUIMenuButton Target = cTestMenuScreen Caption = MENU_QUIT IsDisabled = Disabled }"}));
  TestMenuScreen& s = screen();
  // The second button has no OnSelected, so its question carries another name than "Selected" and
  // it stays enabled.
  s.disabled = {"Selected"};
  open();
  auto* first = dynamic_cast<cMenuButtonComponent*>(widgetOf(0, 0));
  auto* second = dynamic_cast<cMenuButtonComponent*>(widgetOf(0, 1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(first->HasFlag(GUI::cGUIComponent::kNavigable)) << "IsDisabled with the OnSelected name";
  EXPECT_TRUE(second->HasFlag(GUI::cGUIComponent::kNavigable));
  EXPECT_EQ(text(first->GetCaptionKey()), "") << "the caption is a text";
  EXPECT_EQ(text(second->GetCaptionKey()), "MENU_QUIT");
  s.disabled.clear();
  // Clearing the set alone changes nothing on the widget; Refresh() makes the options ask their
  // target again.
  s.GetMenuSet()->Refresh();
  EXPECT_TRUE(first->HasFlag(GUI::cGUIComponent::kNavigable));
  unload();

  // A complex button that turns inactive leaves its old widget to the next
  // option: refreshing it touches nothing.
  load(menu({"{ Class = cComplexGUIMenuButton Target = cTestMenuScreen OnSelected = Selected IsActive = Shown "
             "GetCaptionText = Caption IsDisabled = Disabled }",
             button("Caption = MENU_QUIT")}));
  // Opened while both options are shown, so the complex button holds widget 0 at first. Hiding it
  // and activating the same menu again forces a new layout, in which the second option gets that
  // widget.
  TestMenuScreen& again = open();
  again.hidden = {"Selected"};
  again.disabled = {"Selected"};
  again.ActivateMenu(0);
  for (s32 i = 0; i < 60 && again.IsMenuChangePending(); ++i) s_rig->frame();
  auto* taken = dynamic_cast<cMenuButtonComponent*>(widgetOf(0, 1));
  ASSERT_EQ(taken, again.GetWidgetPool()[0]);
  // Were the hidden option still tied to widget 0, this would disable it, as "Selected" is in the
  // disabled set, and overwrite its caption. Both are checked.
  again.GetMenuSet()->Refresh();
  EXPECT_EQ(text(taken->GetCaptionKey()), "MENU_QUIT");
  EXPECT_TRUE(taken->HasFlag(GUI::cGUIComponent::kNavigable));
}

// --- Choosers and sliders.

TEST_F(MenuScreens, ChooserChoicesComeInTheOrderReadAndBindTheProperty) {
  // Three sources of choices are mixed. Numbers are their own data and are written with a
  // thousands comma, the pattern makes K0 to K2 with the index as data, and listed options carry
  // UserData. The stray word "junk" is skipped without losing its neighbours.
  const std::string chooser =
      "{ Class = cGUIMenuChooser Caption = CAP_BALLS Target = cTestMenuScreen Property = Mode IsDisabled = Disabled\n"
      "  NumericOptions = [ 1000 25 ] OptionsPattern = { Num = 3 Key = \"K%n\" }\n"
      "  Options = [ { Key = A UserData = 5 } junk { Key = B UserData = 6 } ]\n"
      "  EventHandlers = { Class = cSimpleChooserMenuEventHandler Event = 4 Target = cTestMenuScreen Function = Picked } }";
  load(menu({chooser}));
  TestMenuScreen& s = screen();
  // Set before the first layout. The value 2 is the data of K2, which stands at index 4, so
  // selecting by index instead of by data would show.
  s.m_Mode = 2;
  open();
  auto* c = dynamic_cast<cGUIChooserBase*>(widgetOf(0, 0));
  ASSERT_NE(c, nullptr);
  const std::vector<std::pair<std::string, s32>> expected = {{"1,000", 1000}, {"25", 25}, {"K0", 0}, {"K1", 1},
                                                             {"K2", 2},       {"A", 5},   {"B", 6}};
  ASSERT_EQ(c->GetOptions().count(), s32(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(text(c->GetOptions()[s32(i)].GetText()), expected[i].first) << i;
    EXPECT_EQ(c->GetOptions()[s32(i)].m_Data, expected[i].second) << i;
  }
  EXPECT_EQ(c->GetSelectedData(), 2) << "selected by the property";
  EXPECT_TRUE(c->HasFlag(GUI::cGUIComponent::kNavigable));

  // A change writes the choice's data into the property, then the handlers run.
  c->SetSelected(5);
  press(0, 0, cGUIChooserBase::kEventChanged);
  EXPECT_EQ(s.m_Mode, 5);
  EXPECT_EQ(s.calls, (std::vector<std::string>{"picked 5"}));

  // Refresh reads the property and the enabled state again.
  s.m_Mode = 25;
  // A chooser asks IsDisabled with its Property name, unlike a complex button, which uses
  // OnSelected's.
  s.disabled = {"Mode"};
  s.GetMenuSet()->Refresh();
  EXPECT_EQ(c->GetSelectedData(), 25);
  EXPECT_FALSE(c->HasFlag(GUI::cGUIComponent::kNavigable));

  // A value no choice carries selects nothing and is told once.
  unload();
  load(menu({chooser}));
  // The choice is looked up at the layout and again at the Refresh() below, yet the log may hold
  // one line.
  screen().m_Mode = 999;
  open();
  c = dynamic_cast<cGUIChooserBase*>(widgetOf(0, 0));
  EXPECT_EQ(c->GetSelected(), -1);
  screen().GetMenuSet()->Refresh();
  EXPECT_EQ(logged("which no choice carries"), 1u);
}

TEST_F(MenuScreens, AChooserStepsThroughItsTargetsCallback) {
  load(menu({"{ Class = cGUIMenuChooser Target = cTestMenuScreen Property = Mode StepCallback = Skip "
             "OptionsPattern = { Num = 6 Key = \"K%n\" } }"}));
  open();
  auto* c = dynamic_cast<cGUIChooserBase*>(widgetOf(0, 0));
  ASSERT_NE(c, nullptr);
  // The widget has to finish its "in" clip before it is given a button.
  s_rig->frames(30);
  GUI::sButtonEventData right;
  right.m_Button = GUI::kButtonRight;
  right.m_Kind = GUI::sButtonEventData::kPressed;
  c->OnButtonEvent(right);
  s_rig->frames(20);
  // Mode starts at 0 and selects K0. One press to the right calls Skip(0, 1), which returns 2, and
  // the data of K2 is then written to the property.
  EXPECT_EQ(c->GetSelected(), 2) << "the callback steps by two";
  EXPECT_EQ(screen().m_Mode, 2);
}

TEST_F(MenuScreens, SlidersWriteAndReadTheirProperty) {
  load(menu({"{ Class = cGUIMenuSlider Caption = CAP_VOLUME Target = cTestMenuScreen Property = Volume "
             "IsDisabled = Disabled EventHandlers = { Class = cSimpleSliderMenuEventHandler Event = 5 "
             "Target = cTestMenuScreen Function = Slid } }"}),
       "menu6c2s1.cfg");
  TestMenuScreen& s = screen();
  s.m_Volume = 0.25f;
  open();
  auto* slider = dynamic_cast<cGUISlider*>(widgetOf(0, 0));
  ASSERT_NE(slider, nullptr);
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);
  EXPECT_TRUE(slider->HasFlag(GUI::cGUIComponent::kNavigable));
  // Both events write the property, but the option's handler listens to event 5, the committed
  // one. So Volume follows 0.3 and then 0.8, while calls ends up with the single line for 0.8.
  for (s32 event : {cGUISlider::kEventChanged, cGUISlider::kEventCommitted}) {
    SCOPED_TRACE(event);
    const f32 value = event == cGUISlider::kEventChanged ? 0.3f : 0.8f;
    slider->SetValue(value);
    press(0, 0, event);
    EXPECT_FLOAT_EQ(s.m_Volume, value);
  }
  EXPECT_EQ(s.calls, (std::vector<std::string>{"slid " + std::to_string(0.8f)}));
  s.m_Volume = 0.6f;
  s.disabled = {"Volume"};
  s.GetMenuSet()->Refresh();
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.6f);
  EXPECT_FALSE(slider->HasFlag(GUI::cGUIComponent::kNavigable)) << "IsDisabled true disables";
}

// --- The screen.

TEST_F(MenuScreens, MenuChangesWaitForTheWidgetsAndTheLastRequestWins) {
  // The OnSelected name is what Shown() receives, so each option leaves a line of its own in calls
  // and shows which menu was laid out.
  const auto shown = [](const char* name) {
    return "{ Class = cComplexGUIMenuButton Target = cTestMenuScreen IsActive = Shown OnSelected = " + std::string(name) +
           " }";
  };
  load(menu({button("")}) + menu({shown("Selected")}) + menu({shown("Picked"), button("")}));
  TestMenuScreen& s = open();
  ASSERT_EQ(s.GetMenuSet()->GetActiveMenu(), 0);
  // The request is accepted at once but carried out after the old widgets have left. One frame
  // later the second request replaces it while it is still pending.
  EXPECT_TRUE(s.ActivateMenu(1));
  s_rig->frame();
  EXPECT_TRUE(s.ActivateMenu(2));
  EXPECT_TRUE(s.IsMenuChangePending());
  EXPECT_EQ(s.GetMenuSet()->GetActiveMenu(), 0) << "laid out before the widgets played out";
  s32 frames = 0;
  // Bounded at 60 frames, so a change that never completes fails the checks below instead of
  // looping for ever.
  while (s.IsMenuChangePending() && frames < 60) {
    s_rig->frame();
    ++frames;
  }
  EXPECT_GT(frames, 1);
  EXPECT_EQ(s.GetMenuSet()->GetActiveMenu(), 2);
  // One layout: the option of menu 2 asked twice (the sizes, the
  // placement), menu 1 never.
  EXPECT_EQ(s.calls, (std::vector<std::string>{"shown Picked", "shown Picked"}));
  ASSERT_NE(widgetOf(2, 1), nullptr);
  EXPECT_TRUE(widgetOf(2, 1)->IsActive());

  // A menu the set does not have goes back.
  s.ActivateMenu(7);
  EXPECT_TRUE(untilRunning("Menu"));
  s_rig->frames(30);
  EXPECT_EQ(current(), "Menu") << "nowhere to go back to";
  unload();
  load(menu({button("")}));
  open(true);
  screen().ActivateMenu(-1);
  EXPECT_TRUE(untilRunning("Other"));
}

TEST_F(MenuScreens, ForceDefaultFocusedMovesTheFocusToTheFirstWidgetOnAChange) {
  // The same steps with and without the key. They differ in the last check alone, the focus after
  // the change; the default is the first widget in both.
  for (bool force : {false, true}) {
    SCOPED_TRACE(force);
    load(menu({button(""), button("")}) + menu({button(""), button("")}), "menu3c1.cfg",
         force ? "ForceDefaultFocused = 1" : "");
    TestMenuScreen& s = open();
    s_rig->frames(30);
    GUI::cGUINavigationLayout* layout = s.GetNavigationLayout();
    auto* first = dynamic_cast<cBasicNavComponent*>(s.GetWidgetPool()[0]);
    auto* second = dynamic_cast<cBasicNavComponent*>(s.GetWidgetPool()[1]);
    EXPECT_EQ(layout->GetFocused(), &first->GetNavigationNode()) << "the first layout focuses the default";
    // The focus is moved off the default first, otherwise a change that left it alone and one that
    // reset it would look the same.
    layout->SetFocused(&second->GetNavigationNode());
    s.ActivateMenu(1);
    for (s32 i = 0; i < 60 && s.IsMenuChangePending(); ++i) s_rig->frame();
    ASSERT_EQ(s.GetMenuSet()->GetActiveMenu(), 1);
    EXPECT_EQ(layout->GetDefault(), &first->GetNavigationNode());
    EXPECT_EQ(layout->GetFocused(), force ? &first->GetNavigationNode() : &second->GetNavigationNode());
    unload();
  }
}

TEST_F(MenuScreens, EventsForWidgetsNoOptionHoldsDoNothing) {
  const std::string handler =
      "EventHandlers = { Class = cSimpleFunctionMenuEventHandler Event = 0 Target = cTestMenuScreen Function = Picked }";
  load(menu({button(handler)}));
  TestMenuScreen& s = open();
  // The pool has four widgets and the menu one option. So -1 and 99 lie outside the pool, while 1
  // and 3 are real widgets, a button and the chooser, that no option holds.
  for (s32 id : {-1, 1, 3, 99}) {
    SCOPED_TRACE(id);
    s.OnComponentEvent(0, id);
  }
  s_rig->frames(3);
  EXPECT_TRUE(s.calls.empty());
  EXPECT_EQ(current(), "Menu");
  // The counter-check: widget 0 holds the option, and the same call reaches its handler.
  s.OnComponentEvent(0, 0);
  EXPECT_EQ(s.calls, (std::vector<std::string>{"picked 0"}));
}

TEST_F(MenuScreens, SideChangeIsDisabledOnlyInThePauseMenu) {
  for (bool pause : {false, true}) {
    SCOPED_TRACE(pause);
    load(menu({button("")}), "menu3c1.cfg", "", kDummies, pause ? "PauseMenu = 1" : "");
    TestMenuScreen& s = open();
    // The function is looked up by name on the screen's class, the way the property system reaches
    // it, so the case covers the registration as well as the answer.
    const cObjectPtr object(&s, s.GetClass());
    // The cast succeeds for a function with exactly this signature, so a changed parameter or
    // result type fails at the ASSERT below.
    auto* call = dynamic_cast<tRTIFunctionProperty<bool(const PureString&)>*>(
        object.GetProperty(PureString("IsSideChangeDisabled")));
    ASSERT_NE(call, nullptr);
    // The side's name makes no difference, not even an empty one; the layer's PauseMenu key alone
    // decides.
    for (const char* name : {"", "left", "right"}) EXPECT_EQ(call->Invoke(object, PureString(name)), pause) << name;
    EXPECT_NE(object.GetProperty(PureString("ForceSide")), nullptr);
    unload();
  }
}

TEST_F(MenuScreens, BookOptionsFillTheBookScreenOrTheTableGuide) {
  catalogue(41);
  // The handler's Param is an object of its own class, filled from the given keys and passed to
  // NavToBookScreen.
  const auto bookButton = [](const std::string& params) {
    return "{ Class = cGUIMenuButton Command = 4 EventHandlers = { Class = cParamOwnerMenuEventHandler Event = 0 "
           "Target = cMenuScreen Function = NavToBookScreen Param = { Class = cBookScreenOpenParams " +
           params + " } } }";
  };
  load(menu({bookButton("Prefix = \"HELP_\" Title = HELP HAlign = 2 VAlign = 3"),
             bookButton("TableGuide = 1 Prefix = \"guide_%n_\" Title = GUIDE")}));
  open();
  press(0, 0);
  ASSERT_TRUE(untilRunning("BookScreen"));
  auto& book = handler<rvtest::RecordingBookScreen>("BookScreen");
  ASSERT_EQ(book.infos.size(), 1u);
  // An ordinary book takes its images from the general graphics path and keeps its prefix as
  // written. The table guide below leaves the folder empty and turns "guide_%n_" into
  // "GUIDE_DEMO_", with the table's short name in capitals.
  EXPECT_EQ(book.infos[0].imageFolder, text(GUI::gGUI.GetParamHolder()->GetGFxPath()));
  EXPECT_EQ(book.infos[0].prefix, "HELP_");
  EXPECT_EQ(book.infos[0].title, "HELP");
  EXPECT_EQ(book.infos[0].strings, &m_strings);
  EXPECT_EQ(book.infos[0].hAlign, 2);
  EXPECT_EQ(book.infos[0].vAlign, 3);

  // The table guide: the table's pages, opened only when there are any.
  auto& guide = handler<rvtest::RecordingBookScreen>("TableGuide");
  for (int pages : {0, 2}) {
    SCOPED_TRACE(pages);
    guide.pages = pages;
    // The first turn comes back from the book screen. The second finds the menu still current,
    // because a guide with no pages was not opened.
    m_menu->NavBackTo(PureString("Menu"), 0, 0);
    ASSERT_TRUE(untilRunning("Menu"));
    press(0, 1);
    // The guide is filled before its pages are counted, so an info is recorded even on the turn
    // that stays on the menu.
    ASSERT_FALSE(guide.infos.empty());
    EXPECT_EQ(guide.infos.back().prefix, "GUIDE_DEMO_");
    EXPECT_EQ(guide.infos.back().imageFolder, "");
    EXPECT_EQ(guide.infos.back().title, "GUIDE");
    // The option gives no alignment, so 4 and 1 are the values used when the keys are absent.
    EXPECT_EQ(guide.infos.back().hAlign, 4);
    EXPECT_EQ(guide.infos.back().vAlign, 1);
    s_rig->frames(10);
    EXPECT_EQ(current(), pages ? "TableGuide" : "Menu");
  }
}

TEST_F(MenuScreens, RefusedConfigurationsAreLeftOutWithOneLineEach) {
  // Placed after each refused option, to show that one bad entry does not take the rest of the
  // menu with it.
  const std::string good = button("Caption = MENU_PLAY");
  struct Row {
    std::string option;
    const char* why;
  };
  // The lengths lie one past their limits, 65 for 64 and 33 for 32. "Shown" and "Slid" do exist
  // but have the wrong parameters for their use, and "Volume" and "Mode" the wrong type for
  // theirs, so they are refused just like unknown names.
  const std::vector<Row> rows = {
      {"{ Class = cComplexGUIMenuButton Target = cNoSuchClass OnSelected = Selected }", "names no class"},
      {"{ Class = cComplexGUIMenuButton Target = cTestBookScreen OnSelected = Selected }", "is not provided"},
      {"{ Class = cComplexGUIMenuButton Target = cTestMenuScreen OnSelected = Nothing }", "OnSelected \"Nothing\""},
      {"{ Class = cComplexGUIMenuButton Target = cTestMenuScreen OnSelected = Shown }", "OnSelected \"Shown\""},
      {"{ Class = cGUIMenuChooser Target = cTestMenuScreen Property = Nothing }", "Property \"Nothing\""},
      {"{ Class = cGUIMenuChooser Target = cTestMenuScreen Property = Volume }", "Property \"Volume\""},
      {"{ Class = cGUIMenuSlider Target = cTestMenuScreen Property = Mode }", "Property \"Mode\""},
      {"{ Class = cGUIMenuChooser Property = Mode }", "no Target"},
      {"{ Class = cGUIMenuButton Command = 2 }", "Command 2"},
      {button("Caption = \"" + std::string(65, 'C') + "\""), "longer than 64"},
      {button("TargetScreen = \"" + std::string(65, 'S') + "\""), "longer than 64"},
      {"{ Class = cGUIMenuChooser Options = { Key = \"" + std::string(33, 'K') + "\" UserData = 1 } }",
       "longer than 32"},
      {"{ Class = cGUIMenuChooser OptionsPattern = { Num = 300 Key = \"K%n\" } }", "more than 256 choices"},
      {button("EventHandlers = { Class = cSimpleFunctionMenuEventHandler Event = 0 Target = cTestMenuScreen "
              "Function = Slid }"),
       "Function \"Slid\""},
      {button("Component = cNoSuchWidget"), "names no class"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.option);
    // The log lasts for the whole case, so it is emptied for each row to make the counts of one
    // hold.
    m_log.messages.clear();
    load(menu({row.option, good}));
    EXPECT_EQ(logged("is left out"), 1u);
    EXPECT_EQ(logged(row.why), 1u);
    EXPECT_EQ(logged("screen \"Menu\": menu 0, option 0"), 1u);
    // The refused option leaves no gap: the good one moves up to index 0, and the layout gives it
    // the first dummy.
    ASSERT_EQ(screen().GetMenuSet()->GetMenu(0)->m_Options.count(), 1);
    open();
    EXPECT_EQ(dummyOf(0, 0), "dummy_01") << "the rest runs";
    unload();
  }
}

// --- Frames: a window of the offscreen driver, its keys and the mouse's
// touches as a player's, in both orientations.

class MenuScreenFrames : public MenuScreens {
 protected:
  // Opens a rig with a window in place of the base suite's. Without an attached view touches do
  // not arrive, which checkFrames() asserts before it relies on them.
  static void SetUpTestSuite() {
    if (!OpenRig("menu_frames", true)) return;
    SetUpFiles();
    s_viewAttached = s_rig->attachView();
  }
  void SetUp() override {
    MenuScreens::SetUp();
    // checkFrames() reports another display size to the global manager, so the real one is kept
    // here and put back after the screens are gone.
    m_width = displayManager.width();
    m_height = displayManager.height();
  }
  void TearDown() override {
    MenuScreens::TearDown();
    displayManager.onDisplayResized(m_width, m_height);
  }
  std::vector<u8> draw() {
    rvtest::GuiParamHolderDouble& holder = s_rig->holder();
    return rvtest::drawGuiFrame(m_layers->scene(), *holder.context, *holder.graphics, nullptr, kHalfView);
  }
  // Down and up each get a frame of their own, so that the press is seen before the release.
  void key(s32 scancode) {
    s_rig->pushKey(scancode, true);
    s_rig->frame();
    s_rig->pushKey(scancode, false);
    s_rig->frame();
  }
  // Three buttons and a chooser, centred among the dummies, after the in
  // transition and after two presses of Down; then a click on the first
  // button presses it.
  void checkFrames(bool portrait) {
    const std::string name = portrait ? "portrait" : "landscape";
    ASSERT_TRUE(s_viewAttached) << "the window has no view: no touches";
    // The window is turned before load(), so the layout and the centring already work with the new
    // orientation.
    ASSERT_TRUE(s_rig->turnWindow(portrait ? 64 : 96, portrait ? 96 : 64));
    ASSERT_EQ(s_rig->holder().GetOrientation(), portrait ? 1 : 0);
    // The navigation weighs distances in hundredths of the display.
    displayManager.onDisplayResized(450, 800);
    const std::string picked =
        "EventHandlers = { Class = cSimpleFunctionMenuEventHandler Event = 0 Target = cTestMenuScreen Function = Picked }";
    load(menu({button("Caption = MENU_PLAY " + picked), button("Caption = MENU_OPTIONS"),
               "{ Class = cGUIMenuChooser Caption = CAP_BALLS Target = cTestMenuScreen Property = Mode "
               "NumericOptions = [ 3 5 ] }",
               button("Caption = MENU_QUIT")}),
         "menu3c1.cfg", "",
         "FirstDummy = 1 DummyNum = 8 DummyNumP = 10 AlignCenter = 1 DummyNameFormat = \"dummy_%n\"");
    // The chooser starts on its second and last choice, which makes the later press of Right wrap
    // round to the first, 3.
    screen().m_Mode = 5;
    TestMenuScreen& s = open();
    // The last button waits 0.15 s and then plays its "in" clip of 0.2 s, so sixty frames of 1/60
    // s leave the picture at rest.
    s_rig->frames(60);
    // Four options of two dummies each make 8. Landscape gives (8 - 8 + 1) / 2 = 0 and so
    // dummy_01; portrait gives (10 - 8 + 1) / 2 = 1 and so dummy_02.
    EXPECT_EQ(dummyOf(0, 0), portrait ? "dummy_02" : "dummy_01");
    EXPECT_TRUE(rvtest::matchesGolden("menu_screen_" + name + "_in", draw(), 64, 64, 8));

    GUI::cGUINavigationLayout* layout = s.GetNavigationLayout();
    auto* chooser = dynamic_cast<cGUIChooserBase*>(widgetOf(0, 2));
    ASSERT_NE(chooser, nullptr);
    // From the first button, two steps down pass the second and reach the chooser, the third
    // option.
    key(SDL_SCANCODE_DOWN);
    key(SDL_SCANCODE_DOWN);
    s_rig->frames(30);
    EXPECT_EQ(layout->GetFocused(), &chooser->GetNavigationNode());
    EXPECT_TRUE(rvtest::matchesGolden("menu_screen_" + name + "_chooser", draw(), 64, 64, 8));

    // Right steps the chooser and writes its choice.
    key(SDL_SCANCODE_RIGHT);
    s_rig->frames(30);
    EXPECT_EQ(s.m_Mode, 3);

    // A tap on the first button presses it: the page's camera sees 3.2
    // units from the window's top to its bottom; the button sits on its
    // dummy (dummy_01 at 1.25, dummy_02 at 1.0).
    const f32 y = (kHalfView - (portrait ? 1.0f : 1.25f)) / (2.0f * kHalfView);
    s_rig->pushFinger(rvtest::GuiRig::kFingerDown, 0.5f, y);
    s_rig->frames(2);
    s_rig->pushFinger(rvtest::GuiRig::kFingerUp, 0.5f, y);
    s_rig->frames(4);
    // One line in all: the key presses before the tap set off no handler, and the tap pressed the
    // first button once.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"picked 0"}));
  }

  s32 m_width = 0, m_height = 0;
  // Static because the view is attached once for the suite, before any fixture object exists.
  static inline bool s_viewAttached = false;
};

TEST_F(MenuScreenFrames, Landscape) { checkFrames(false); }
TEST_F(MenuScreenFrames, Portrait) { checkFrames(true); }

}  // namespace
