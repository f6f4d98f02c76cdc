// Oriented screens in a game screen layer that follows rotation, on a
// portrait window of the offscreen driver: the movie each activation picks
// for the root's orientation and the handler told only when the movie
// changes (turned by the holder for the orientations a window cannot give,
// and by resizing the window), and the screen's navigation node for the
// layer's buttons, reached with an arrow key pushed as an SDL event; and
// the parts of the screen harness these screens stand on that no other case
// drives yet (fingers, sounds, events, captured frames).
#include "QOM_GUI/Screens/OrientedScreen.h"

#include "GUI/GUI.h"
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/GUIEvents.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "QOM_GUI/Components/TabletScreenLayerHandler.h"

#include "support/GuiRig.h"
#include "support/GuiScreenRig.h"
#include "support/GuiWindowSuite.h"
#include "support/OrientedScreenDoubles.h"
#include "support/ScreenLayerDoubles.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Rv::PureString;

// A component that notes the movies it is given (following movie changes
// or not).
class MovieNoter : public cBasicGUIComponent {
  GUI_CLASS(MovieNoter, cBasicGUIComponent)

 public:
  MovieNoter() = default;
  MovieNoter(GUI::cGUIComponentGroup* group, s32 id, bool follows) : cBasicGUIComponent(group, id), m_Follows(follows) {}
  bool AutoHandleMovieChange() const override { return m_Follows; }
  void SetMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) override {
    movies.push_back(movie.get());
    cBasicGUIComponent::SetMovie(movie);
  }
  void SetupNodes() override {}
  void Activate() override { SetFlag(kActive, true); }
  void Deactivate() override { SetFlag(kActive, false); }
  void Deactivated() override { SetFlag(kActive, false); }
  void Update(f32) override { ++updates; }

  bool m_Follows = true;
  std::vector<const cGUIRVMovie*> movies;
  s32 updates = 0;
};

// A navigation node that can always take the focus.
struct PlainNode final : GUI::cGUINavigationNode {
  bool IsNavigationActive() const override { return true; }
  bool IsFocused() const override { return focused; }
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  void OnFocused() override { focused = true; }
  void OnFocusLost() override { focused = false; }
  void OnActivate() override {}
  void OnDeactivate() override {}
  bool focused = false;
};

// The handler of the screens under test: it notes the orientation changes
// and SetupNodes, holds a component that follows movie changes and one
// that does not, and lays out two nodes: a plain one (the default) above
// the screen's node for the layer's back button.
class OrientedNoter : public cOrientedScreenHandler {
  GUI_CLASS(OrientedNoter, cOrientedScreenHandler)

 public:
  void OnInitialize(Rv::LoadRepository&) override {
    follower = new MovieNoter(m_Group, 1, true);
    fixed = new MovieNoter(m_Group, 2, false);
  }
  void OnPostInitialize() override {
    first.m_Layout = back.m_Layout = m_Layout;
    first.m_Down = &back;
    back.m_Up = &first;
    m_Layout->SetDefault(&first);
  }
  void OnOrientationChanged(s32 orientation) override {
    changes.push_back(orientation);
    cOrientedScreenHandler::OnOrientationChanged(orientation);
  }
  void SetupNodes() override { ++setups; }

  std::vector<s32> changes;
  s32 setups = 0;
  MovieNoter* follower = nullptr;
  MovieNoter* fixed = nullptr;
  PlainNode first;
  cGUIMultiScreenButton::cScreenNavNode back;
};

// A back button that is navigable when told and notes its focus.
class NavButton : public cGUIMultiScreenButton {
 public:
  bool IsNavigationActive() const override { return navigable; }
  bool IsFocused() const override { return focused; }
  void OnFocused() override { focused = true; }
  void OnFocusLost() override { focused = false; }
  bool navigable = true;
  bool focused = false;
};

}  // namespace

GUI_REGISTER(MovieNoter, "cTestMovieNoter") {}
GUI_REGISTER(OrientedNoter, "cTestOrientedNoter") {}

namespace {

// A, the screen under test; Plain with the framework's handler; One
// without a portrait movie.
const char kLayers[] =
    "Menu = { Class = cQOMScreenLayer SupportOrientationChange = 1\n"
    "  LandscapeMovie = \"page_l.cfg\" PortraitMovie = \"page_p.cfg\"\n"
    "  Handler = { Class = cTabletScreenLayerHandler }\n"
    "  A = { Handler = cTestOrientedNoter Movie = \"a.cfg\" MovieP = \"a_p.cfg\" }\n"
    "  Plain = { Handler = cGUIScreenHandler Movie = \"a.cfg\" MovieP = \"a_p.cfg\" }\n"
    "  One = { Handler = cTestOrientedNoter Movie = \"a.cfg\" } }\n";

class OrientedScreens : public rvtest::GuiWindowSuite {
 protected:
  static void SetUpTestSuite() {
    rvtest::GuiRig::Options options;
    options.window = true;
    options.width = 90;
    options.height = 160;
    s_rig = new rvtest::GuiRig(options);
    if (!s_rig->error().empty()) return;
    s_rig->addFile("gui/preinit.cfg", "");
    for (const char* movie : {"gui/page_l.cfg", "gui/page_p.cfg", "gui/a.cfg", "gui/a_p.cfg"}) {
      s_rig->addFile(movie, rvtest::kGroupMovie);
    }
    s_rig->initialize();
  }
  void SetUp() override {
    ASSERT_TRUE(s_rig->error().empty()) << s_rig->error();
    ASSERT_TRUE(s_rig->turnWindow(90, 160));
    m_layers = std::make_unique<rvtest::GuiLayerSet>(*s_rig);
    ASSERT_EQ(m_layers->Load(kLayers), 1);
    m_menu = m_layers->Get<cQOMScreenLayer>("Menu");
    ASSERT_TRUE(m_menu);
  }
  void TearDown() override {
    m_layers.reset();
    s_rig->frame();
  }

  cOrientedScreen* screen(const char* name) const {
    return dynamic_cast<cOrientedScreen*>(m_menu->GetScreenByName(PureString(name)));
  }
  OrientedNoter& noter(const char* name) const { return *dynamic_cast<OrientedNoter*>(screen(name)->GetHandler()); }
  // Turns the root through the holder (the orientations a window cannot
  // give too); true once turned.
  static bool turnTo(s32 orientation) {
    s_rig->orientationFromWindow(false);
    s_rig->holder().orientation = orientation;
    for (int i = 0; i < 256; ++i) {
      s_rig->frame();
      if (GUI::gGUI.GetOrientation() == orientation && !GUI::gGUI.IsOrientationChangePending()) return true;
    }
    return false;
  }
  static bool portraitShown(const cOrientedScreen& s) { return s.GetMovie() == s.GetPortraitMovie(); }

  std::unique_ptr<rvtest::GuiLayerSet> m_layers;
  cQOMScreenLayer* m_menu = nullptr;
};

TEST_F(OrientedScreens, TheGameMakesOrientedScreensLinkedToTheLayersMovies) {
  for (const char* name : {"A", "Plain", "One"}) ASSERT_TRUE(screen(name)) << name;
  cOrientedScreen& a = *screen("A");
  EXPECT_EQ(a.GetOrientedHandler(), &noter("A"));
  EXPECT_FALSE(screen("Plain")->GetOrientedHandler());
  EXPECT_NE(a.GetPortraitMovie(), a.GetLandscapeMovie());
  EXPECT_EQ(screen("One")->GetPortraitMovie(), screen("One")->GetLandscapeMovie());
  EXPECT_EQ(a.GetLandscapeMovie()->GetLinkMovie().get(), m_menu->GetLandscapeMovie());
  EXPECT_EQ(a.GetPortraitMovie()->GetLinkMovie().get(), m_menu->GetPortraitMovie());
  EXPECT_TRUE(a.IsLoaded());

  // The recording screens of the layer tests replace them only while
  // installed.
  rvtest::installRecordingScreens();
  rvtest::uninstallRecordingScreens();
  m_layers->Unload();
  ASSERT_EQ(m_layers->Load(kLayers), 1);
  EXPECT_TRUE(dynamic_cast<cOrientedScreen*>(m_layers->Get<cQOMScreenLayer>("Menu")->GetScreenByName(PureString("A"))));
}

TEST_F(OrientedScreens, ActivationPicksTheMovieOfTheOrientationAndTellsOnlyChanges) {
  // The orientation at activation, the later turns, and then the movie
  // shown and the orientations the handler was told.
  struct Row {
    const char* screen;
    std::vector<s32> turns;
    bool portrait;
    std::vector<s32> told;
  };
  const std::vector<Row> rows = {
      {"A", {3}, true, {3}},
      {"A", {3, 0}, false, {3, 0}},
      {"A", {3, 2}, false, {3, 2}},
      {"A", {0, 2}, false, {}},
      {"A", {1, 3}, true, {1}},
      {"A", {2, 1, 0}, false, {1, 0}},
      {"One", {3, 0}, false, {}},
  };
  for (const Row& row : rows) {
    const std::string what = std::string(row.screen) + " turned " + ::testing::PrintToString(row.turns);
    m_layers->Unload();
    ASSERT_EQ(m_layers->Load(kLayers), 1);
    m_menu = m_layers->Get<cQOMScreenLayer>("Menu");
    cOrientedScreen& s = *screen(row.screen);
    OrientedNoter& h = noter(row.screen);
    ASSERT_TRUE(turnTo(row.turns[0])) << what;
    m_menu->Activate(PureString(row.screen), 0);
    s_rig->frames(2);
    for (size_t i = 1; i < row.turns.size(); ++i) ASSERT_TRUE(turnTo(row.turns[i])) << what;
    s_rig->frames(2);
    ASSERT_EQ(s.GetPhase(), GUI::cGUIScreen::kRunning) << what;
    EXPECT_EQ(s.GetMovie(), row.portrait ? s.GetPortraitMovie() : s.GetLandscapeMovie()) << what;
    EXPECT_TRUE(s.GetMovie()->IsShown()) << what;
    const cGUIRVMovie* hidden = (row.portrait ? s.GetLandscapeMovie() : s.GetPortraitMovie()).get();
    if (hidden != s.GetMovie().get()) EXPECT_FALSE(hidden->IsShown()) << what;
    EXPECT_EQ(h.changes, row.told) << what;
    EXPECT_EQ(h.setups, s32(row.told.size())) << what;
    // Only the component that follows movie changes gets each new movie.
    EXPECT_EQ(h.follower->movies.size(), row.told.size()) << what;
    if (!row.told.empty()) EXPECT_EQ(h.follower->movies.back(), s.GetMovie().get()) << what;
    EXPECT_TRUE(h.fixed->movies.empty()) << what;
  }

  // A plain handler's screen picks its movie all the same.
  m_layers->Unload();
  ASSERT_EQ(m_layers->Load(kLayers), 1);
  m_menu = m_layers->Get<cQOMScreenLayer>("Menu");
  ASSERT_TRUE(turnTo(3));
  m_menu->Activate(PureString("Plain"), 0);
  s_rig->frames(2);
  EXPECT_TRUE(portraitShown(*screen("Plain")));
  ASSERT_TRUE(turnTo(0));
  s_rig->frames(2);
  EXPECT_FALSE(portraitShown(*screen("Plain")));
}

TEST_F(OrientedScreens, APortraitWindowResizedToLandscapeShowsTheLandscapeMovie) {
  rvtest::GuiFrameLog log(*s_rig);
  log.addProbe([this] { return rvtest::screenLayerState(*m_menu); });
  m_menu->Activate(PureString("A"), 0);
  log.frames(2);
  cOrientedScreen& a = *screen("A");
  EXPECT_TRUE(portraitShown(a));
  EXPECT_TRUE(a.GetPortraitMovie()->IsShown());
  EXPECT_EQ(log.last().states.back(), "Menu o1 s0 A/4");
  EXPECT_EQ(noter("A").changes, std::vector<s32>{1});

  ASSERT_TRUE(s_rig->turnWindow(160, 90));
  log.frames(2);
  EXPECT_FALSE(portraitShown(a));
  EXPECT_TRUE(a.GetLandscapeMovie()->IsShown());
  EXPECT_FALSE(a.GetPortraitMovie()->IsShown());
  EXPECT_EQ(noter("A").changes, (std::vector<s32>{1, 0}));
  EXPECT_EQ(log.last().states.back(), "Menu o0 s0 A/4");
  EXPECT_EQ(log.last().states.front(), "Menu:on A/4");
}

TEST_F(OrientedScreens, TheScreenNavNodeTakesTheFocusOnlyWithAnAttachedNavigableButton) {
  // How the node stands when the down arrow is pressed, and whether the
  // focus moved onto it.
  enum Button { kNone, kAttached, kCleared, kDestroyed };
  struct Row {
    const char* what;
    Button button;
    bool active;     // the node's flag
    bool navigable;  // the button's answer
    bool reached;
  };
  const std::vector<Row> rows = {
      {"no button attached", kNone, true, true, false},
      {"a navigable button", kAttached, true, true, true},
      {"the node's flag cleared", kAttached, false, true, false},
      {"a button that cannot take the focus", kAttached, true, false, false},
      {"the button taken off again", kCleared, true, true, false},
      {"the button gone", kDestroyed, true, true, false},
  };
  for (const Row& row : rows) {
    m_layers->Unload();
    ASSERT_EQ(m_layers->Load(kLayers), 1);
    m_menu = m_layers->Get<cQOMScreenLayer>("Menu");
    m_menu->Activate(PureString("A"), 0);
    s_rig->frames(2);
    OrientedNoter& h = noter("A");
    auto button = std::make_unique<NavButton>();
    button->navigable = row.navigable;
    if (row.button != kNone) button->SetScreenNavNode(&h.back);
    if (row.button == kCleared) button->ClearScreenNavNode();
    if (row.button == kDestroyed) button.reset();
    h.back.m_Available = row.active;
    EXPECT_EQ(h.back.IsNavigationActive(), row.reached) << row.what;

    tapKey(SDL_SCANCODE_DOWN);
    GUI::cGUINavigationLayout& layout = screen("A")->GetNavigationLayout();
    EXPECT_EQ(layout.GetFocused() == &h.back, row.reached) << row.what;
    EXPECT_EQ(h.first.focused, !row.reached) << row.what;
    if (button) EXPECT_EQ(button->focused, row.reached) << row.what;
    if (row.reached) EXPECT_TRUE(h.back.IsFocused()) << row.what;

    // Leaving the screen ends it without telling its navigation layout,
    // and an inactive screen does not run.
    m_menu->NavForward(PureString("One"), 0, 0);
    s_rig->frames(3);
    EXPECT_FALSE(screen("A")->IsActive()) << row.what;
    EXPECT_TRUE(layout.IsEnabled()) << row.what;
    EXPECT_FALSE(screen("A")->GetMovie()->IsShown()) << row.what;
    GUI::cGUIComponentGroup& group = screen("A")->GetComponentGroup();
    group.Activate();
    ASSERT_TRUE(h.follower->IsActive());
    const s32 updates = h.follower->updates;
    screen("A")->Update(rvtest::GuiRig::kFrameTime);
    EXPECT_EQ(h.follower->updates, updates) << row.what;
    group.Deactivated();
    m_layers->Unload();
  }
}

TEST_F(OrientedScreens, TheHarnessHearsFingersSoundsAndEventsAndCapturesBothShapes) {
  ASSERT_TRUE(s_rig->attachView());
  ASSERT_EQ(m_layers->Load("Touches = { Class = cGuiRigLayer TakesTouches = 1 }\n", "touches.cfg"), 1);
  auto* touches = m_layers->Get<rvtest::GuiRigLayer>("Touches");
  ASSERT_TRUE(touches);
  rvtest::GuiFrameLog log(*s_rig);
  rvtest::GuiEventRecorder events(&log);
  {
    rvtest::GuiSoundTable sounds(*s_rig);
    log.frame();
    // A finger of the window, half way across and a quarter down.
    s_rig->pushFinger(rvtest::GuiRig::kFingerDown, 0.5f, 0.25f);
    log.frame();
    s_rig->pushFinger(rvtest::GuiRig::kFingerUp, 0.5f, 0.25f);
    s_rig->holder().PlaySFX(gGUISFX.GetSfx(cGUISFX::kPageTurn02));
    cPinballOnEnterScreenEvent(PureString("Book")).Trigger();
    log.frame();
    ASSERT_GE(touches->touches.size(), 2u);
    EXPECT_EQ(touches->touches.front().m_Phase, GUI::sTouchEventData::kBegan);
    EXPECT_EQ(touches->touches.front().m_X, 45);
    EXPECT_EQ(touches->touches.front().m_Y, 40);
    EXPECT_EQ(touches->touches.back().m_Phase, GUI::sTouchEventData::kEnded);
    EXPECT_EQ(rvtest::GuiSoundTable::Names(log.last().sounds), std::vector<std::string>{"page_turn02"});
    EXPECT_TRUE(log.records()[1].sounds.empty());
    EXPECT_EQ(log.framesNoting("cPinballOnEnterScreenEvent Book"), std::vector<s32>{2});
    // Every slot has a sound, its copies their original's.
    EXPECT_EQ(rvtest::GuiSoundTable::Name(gGUISFX.GetSfx(cGUISFX::kAudioSample)), "button_press");
    EXPECT_NE(gGUISFX.GetSfx(cGUISFX::kFailed), gGUISFX.GetSfx(cGUISFX::kFailed02));
  }
  EXPECT_EQ(gGUISFX.GetSfx(cGUISFX::kButtonPress), -1);
  EXPECT_EQ(events.lines, std::vector<std::string>{"cPinballOnEnterScreenEvent Book"});

  // The frame of each shape: what was drawn, top row first.
  const auto red = [] {
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  const std::vector<u8> portrait = s_rig->captureFrame(90, 160, red);
  ASSERT_TRUE(s_rig->turnWindow(160, 90));
  const std::vector<u8> landscape = s_rig->captureFrame(160, 90, [] {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 89, 1, 1);  // the top left pixel
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  });
  ASSERT_EQ(portrait.size(), size_t(90 * 160 * 4));
  ASSERT_EQ(landscape.size(), size_t(160 * 90 * 4));
  EXPECT_EQ(std::vector<u8>(portrait.end() - 4, portrait.end()), (std::vector<u8>{255, 0, 0, 255}));
  EXPECT_EQ(std::vector<u8>(landscape.begin(), landscape.begin() + 8), (std::vector<u8>{0, 0, 255, 255, 0, 0, 0, 255}));
}

}  // namespace
