// The info-pane layer on the GUI rig (one headless context for the suite,
// InfoPaneFixture.h): its registered classes, the states over scripted
// frames, the automatic turns on the fixed frame time, its input and the
// configurations it refuses.
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIRVMovie.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "Game/TableInfo.h"
#include "QOM_GUI/Screens/OrientedScreen.h"
#include "QOM_GUI/Screens/TableIconComponent.h"

#include "InfoPaneFixture.h"
#include "rv/scene/Space.h"
#include "support/GuiCamera.h"
#include "support/GuiFinger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using Rv::PureString;
using iptest::TestInfoPane;
using Layer = cInfoPaneLayer;

// The fixture of the layer's tests, all on the one rig context opened for the suite. A test that
// loops over cases takes each case's layer down by calling TearDown() itself, and gtest calls it
// once more after the body, so TearDown() has to stand being run twice in a row.
class InfoPaneLayerTest : public iptest::InfoPaneSuite {
 public:
  static void SetUpTestSuite() { OpenSuite("infopane_layer", false); }

  static GUI::sButtonEventData button(s32 code, u16 kind = GUI::sButtonEventData::kPressed) {
    GUI::sButtonEventData e;
    e.m_Button = code;
    e.m_Kind = kind;
    return e;
  }
  // Frames until the current pane is another one (at most limit); the
  // frames it took, or -1.
  s32 framesToTurn(s32 limit) {
    // The starting pane is read before the first frame. If there is no current pane yet, the first
    // pane to become current counts as the turn.
    const s32 from = current();
    for (s32 i = 1; i <= limit; ++i) {
      frame();
      // A negative index means no current pane. It differs from the starting index too, so without
      // the second test the gap between two panes would be counted as a turn.
      if (current() != from && current() >= 0) return i;
    }
    return -1;
  }
};

// Configurations name these classes as text, so the test goes through the registry by name rather
// than through the C++ types: the class exists, descends from the expected parent, and can be
// created from a configuration or, for the abstract bases, cannot.
TEST_F(InfoPaneLayerTest, RegisteredUnderTheirNames) {
  cClassRTIRegistry& registry = cClassRTIRegistry::GetInstance();
  struct Case {
    const char* name;
    const char* parent;
    bool creatable;
  };
  const Case cases[] = {
      {"cInfoPaneLayer", "cQOMGUILayer", true},
      {"cInfoPane", "cOrientedScreenHandler", false},
      {"cInfoPaneDialSwitchBase", "cDialSwitchBaseComponent", false},
      {"cInfoPaneDefaultDialSwitch", "cInfoPaneDialSwitchBase", true},
      {"cInfoPaneRVADialSwitch", "cInfoPaneDialSwitchBase", true},
      {"cTableIconComponent", "cBasicGUIComponent", true},
  };
  for (const Case& c : cases) {
    cClassRTIBase* rti = registry.GetClass(PureString(c.name));
    // An ASSERT leaves the whole test, so the first missing class ends the loop before its null
    // pointer is used below.
    ASSERT_NE(rti, nullptr) << c.name;
    EXPECT_TRUE(rti->IsInstanceOf(registry.GetClass(PureString(c.parent)))) << c.name;
    EXPECT_EQ(rti->IsCreatable(), c.creatable) << c.name;
  }
}

TEST_F(InfoPaneLayerTest, MadeFromItsConfiguration) {
  Layer* layer = makeDefault();
  ASSERT_NE(layer, nullptr);
  // The lines below index the panes 0 and 1, so a wrong count has to end the test here.
  ASSERT_EQ(layer->GetPaneCount(), 2);
  EXPECT_EQ(layer->GetPane(0)->GetName(), PureString("PaneA"));
  EXPECT_EQ(layer->GetPaneHandler(1)->GetIndex(), 1);
  EXPECT_EQ(layer->GetPaneHandler(1)->GetLayer(), layer);
  EXPECT_EQ(layer->GetPaneByName(PureString("PaneB")), layer->GetPane(1));
  // Of an unknown name: null, logged.
  EXPECT_EQ(layer->GetPaneByName(PureString("LocalLBPane")), nullptr);
  // Exactly one message: the failed lookup logged once and the successful one for PaneB before it
  // logged nothing of the kind.
  EXPECT_EQ(logged("no pane \"LocalLBPane\""), 1u);
  ASSERT_NE(layer->GetDialSwitch(), nullptr);
  EXPECT_NE(dynamic_cast<cInfoPaneDefaultDialSwitch*>(layer->GetDialSwitch()), nullptr);
  GUI::cGUIComponentGroup& group = layer->GetComponents();
  EXPECT_EQ(group.GetComponent(Layer::kDialSwitchId), layer->GetDialSwitch());
  EXPECT_NE(dynamic_cast<cQB3ButtonSetButton*>(group.GetComponent(Layer::kFilter1Id)), nullptr);
  EXPECT_NE(dynamic_cast<cQB3ButtonSetButton*>(group.GetComponent(Layer::kFilter2Id)), nullptr);
  // Nodes the movie lacks make nothing.
  for (s32 id : {Layer::kIndicatorId, Layer::kScrollBarId, Layer::kTableIconId, Layer::kHeaderId,
                 Layer::kArrowLeftId, Layer::kArrowRightId}) {
    EXPECT_EQ(group.GetComponent(id), nullptr) << id;
  }
  // Making a layer does not open it: it stays closed and inactive until it is activated.
  EXPECT_EQ(layer->GetState(), Layer::kClosed);
  EXPECT_FALSE(layer->IsActive());
  // Shown, the dummy spaces of the pane box's model.
  ASSERT_TRUE(open());
  ASSERT_NE(layer->GetDummySpaceMain(), nullptr);
  ASSERT_NE(layer->GetDummySpaceLeft(), nullptr);
  // Element 12 of the 4 x 4 matrix is the x translation. The side spaces lie 8 units to the left
  // and right of the middle, the width of one pane on the dial.
  EXPECT_EQ(layer->GetDummySpaceLeft()->getWorldMatrix()[12], -8.0f);
  EXPECT_EQ(layer->GetDummySpaceRight()->getWorldMatrix()[12], 8.0f);
}

// The states over scripted frames: each case drives the layer and checks
// the state after each step.
TEST_F(InfoPaneLayerTest, StatesOverScriptedFrames) {
  // Stands for another owner of the info-pane spot. Just its address matters, as the key for
  // locking and unlocking, which is why the scripts capture it by reference; its value is not
  // read.
  int other = 0;
  struct Case {
    const char* name;
    const char* config;  // "" the default layer
    std::function<void(InfoPaneLayerTest&, Layer&)> script;
  };
  // The cases below hold pointers into this string and the next one, so both must outlive the
  // table and must not be changed after it is built.
  const std::string oriented = iptest::layerConfig(
      "SupportOrientationChange = 1 LandscapeMovie = ipl.cfg PortraitMovie = iplp.cfg",
      {"PaneA:pane_a.cfg", "PaneB:pane_b.cfg"});
  // The third part of PaneA's entry gives that pane a portrait movie of its own. PaneB has none.
  const std::string portraitPane = iptest::layerConfig(
      "SupportOrientationChange = 1 LandscapeMovie = ipl.cfg PortraitMovie = iplp.cfg",
      {"PaneA:pane_a.cfg:pane_ap.cfg", "PaneB:pane_b.cfg"});
  const Case cases[] = {
      {"no valid pane opens on the first", "",
       [](InfoPaneLayerTest& t, Layer& l) {
         // Both panes are made invalid before the layer opens, so the choice of the first pane has
         // nothing valid to pick and must fall back to index 0 instead of opening empty.
         t.pane(0)->SetValid(false);
         t.pane(1)->SetValid(false);
         EXPECT_TRUE(t.open());
         EXPECT_EQ(t.current(), 0);
         EXPECT_TRUE(l.GetCurrentPane()->IsActive());
       }},
      {"a held spot keeps it waiting", "",
       [&other](InfoPaneLayerTest& t, Layer& l) {
         // The spot is taken before Activate, so the layer finds it held from its first frame on.
         // It then counts as active, although it shows nothing yet.
         ASSERT_TRUE(t.m_screens->LockInfoPaneSpot(&other));
         l.Activate(0);
         t.frame(10);
         EXPECT_EQ(l.GetState(), Layer::kWaiting);
         EXPECT_TRUE(l.IsActive());
         t.m_screens->UnlockInfoPaneSpot(&other);
         // One frame after the release is enough: the layer tries for the spot again in each frame
         // it waits and starts opening as soon as it gets it.
         t.frame();
         EXPECT_EQ(l.GetState(), Layer::kOpening);
         EXPECT_FALSE(t.m_screens->LockInfoPaneSpot(&other));  // the layer's now
         EXPECT_TRUE(t.frameUntil(Layer::kShown, 30));
       }},
      {"deactivated while waiting closes at once", "",
       [&other](InfoPaneLayerTest& t, Layer& l) {
         ASSERT_TRUE(t.m_screens->LockInfoPaneSpot(&other));
         l.Activate(0);
         t.frame(3);
         ASSERT_EQ(l.GetState(), Layer::kWaiting);
         l.Deactivate(0);
         // No frame is run between Deactivate and this check. A waiting layer has nothing on show
         // to play out, so it skips kClosing, unlike the shown layer of the next case.
         EXPECT_EQ(l.GetState(), Layer::kClosed);
         t.m_screens->UnlockInfoPaneSpot(&other);
         // The spot is free during these frames. A layer that still remembered its request would
         // take it and open now.
         t.frame(3);
         EXPECT_EQ(l.GetState(), Layer::kClosed);
         // Taking the lock succeeds only if the layer did not keep it. It is given back at once,
         // so the next case finds the spot free.
         EXPECT_TRUE(t.m_screens->LockInfoPaneSpot(&other));
         t.m_screens->UnlockInfoPaneSpot(&other);
       }},
      {"deactivated while closing changes nothing", "",
       [&other](InfoPaneLayerTest& t, Layer& l) {
         ASSERT_TRUE(t.open());
         l.Deactivate(0);
         EXPECT_EQ(l.GetState(), Layer::kClosing);
         t.frame();
         // The second call comes in the middle of the closing and must neither restart it nor cut
         // it short: the layer still arrives at kClosed within the 30 frames.
         l.Deactivate(0);
         EXPECT_EQ(l.GetState(), Layer::kClosing);
         EXPECT_TRUE(t.frameUntil(Layer::kClosed, 30));
         EXPECT_FALSE(l.GetMovie()->IsShown());
         // After closing, the layer may have no current pane or an inactive one; both are
         // accepted, and the null test comes first.
         EXPECT_FALSE(l.GetCurrentPane() && l.GetCurrentPane()->IsActive());
         EXPECT_TRUE(t.m_screens->LockInfoPaneSpot(&other));  // released
         t.m_screens->UnlockInfoPaneSpot(&other);
       }},
      {"an orientation change reopens on the other movie", oriented.c_str(),
       [](InfoPaneLayerTest& t, Layer& l) {
         ASSERT_TRUE(t.open());
         EXPECT_EQ(l.GetMovie(), l.GetLandscapeMovie());
         // The orientation changes in the platform double alone, and nobody tells the layer. It
         // notices by itself in the next frame, closes, passes through kWaiting rather than
         // kClosed, and opens again on the movie of the new orientation.
         s_rig->holder().orientation = 1;
         t.frame();
         EXPECT_EQ(l.GetState(), Layer::kClosing);
         EXPECT_TRUE(t.frameUntil(Layer::kWaiting, 30));
         EXPECT_TRUE(t.frameUntil(Layer::kShown, 60));
         EXPECT_EQ(l.GetMovie(), l.GetPortraitMovie());
         EXPECT_EQ(l.GetOrientation(), 1);
         EXPECT_TRUE(l.GetCurrentPane()->IsActive());
       }},
      {"a turn while shown reopens the pane on its portrait movie and back", portraitPane.c_str(),
       [](InfoPaneLayerTest& t, Layer& l) {
         auto* screen = dynamic_cast<cOrientedScreen*>(l.GetPane(0));
         ASSERT_NE(screen, nullptr);
         // Precondition of the case: with one movie for both orientations, the comparisons below
         // would hold without any switch.
         ASSERT_NE(screen->GetPortraitMovie(), screen->GetLandscapeMovie());
         // Asks the pane anew at each call, because the clip area is bound to another movie after
         // each turn. A value kept from before would hide the change.
         const auto clipMovie = [&] { return t.pane(0)->GetContentClipArea().GetMovie(); };
         ASSERT_TRUE(t.open());
         ASSERT_EQ(l.GetCurrentPane(), screen);
         EXPECT_EQ(screen->GetMovie(), screen->GetLandscapeMovie());
         EXPECT_TRUE(screen->GetLandscapeMovie()->IsShown());
         EXPECT_FALSE(clipMovie());  // the landscape movie has no clip area of its own
         struct Turn {
           s32 orientation;
           bool portrait;
         };
         // Starting from landscape, orientation 1 leads to the portrait movie, and 2 has to lead
         // back to the landscape one, so both directions of the switch are run on the same layer.
         for (const Turn& turn : {Turn{1, true}, Turn{2, false}}) {
           SCOPED_TRACE(turn.orientation);
           s_rig->holder().orientation = turn.orientation;
           t.frame();
           EXPECT_EQ(l.GetState(), Layer::kClosing);
           EXPECT_TRUE(t.frameUntil(Layer::kWaiting, 30));
           EXPECT_TRUE(t.frameUntil(Layer::kShown, 60));
           ASSERT_EQ(l.GetCurrentPane(), screen);
           const auto& shown = turn.portrait ? screen->GetPortraitMovie() : screen->GetLandscapeMovie();
           const auto& hidden = turn.portrait ? screen->GetLandscapeMovie() : screen->GetPortraitMovie();
           EXPECT_EQ(screen->GetMovie(), shown);
           EXPECT_EQ(screen->GetNode(), shown->GetRoot());
           EXPECT_TRUE(shown->IsShown());
           EXPECT_FALSE(hidden->IsShown());
           // The pane's nodes follow its movie.
           EXPECT_EQ(bool(clipMovie()), turn.portrait);
           // Having some clip area is not enough in portrait: it must belong to the movie now on
           // show.
           if (turn.portrait) EXPECT_EQ(clipMovie(), shown);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layer* l = std::string(c.config).empty() ? makeDefault() : make(c.config);
    ASSERT_NE(l, nullptr);
    // An ASSERT inside a script returns from that lambda alone, so after a failed case the layer
    // is still taken down and the next case still runs.
    c.script(*this, *l);
    // Takes this case's layer down before the next one is made under the same name. SetUp() is not
    // run again between the cases.
    TearDown();
  }
}

TEST_F(InfoPaneLayerTest, TurnsByItselfOnTheFixedFrameTime) {
  ASSERT_NE(makeDefault(), nullptr);
  ASSERT_TRUE(open());
  ASSERT_EQ(current(), 0);
  // Cut to a whole number of frames. The limits and distances below are seconds multiplied by it,
  // so they follow the fixture's frame time.
  const s32 perSecond = s32(1.0f / kFrame);
  // 20 s after opening the first turn (counted to the change of the
  // current pane, halfway through the turn; the countdown runs while the
  // layer rests).
  const s32 first = framesToTurn(25 * perSecond);
  // At 60 frames a second the two bounds accept 1187 to 1230 frames, that is 20 s less 13 frames
  // up to 20 s and a half.
  EXPECT_GT(first, 20 * perSecond - 14);
  EXPECT_LE(first, 20 * perSecond + 30);
  EXPECT_EQ(current(), 1);
  EXPECT_NEAR(m_layer->GetAutoAdvanceTime(), 120.0f, 1.0f);
  // Then every 120 s.
  const s32 second = framesToTurn(125 * perSecond);
  // Accepts 120 to 121 s: the interval itself and up to a second for the part of the turn that
  // passes before the current pane changes. With two panes this turn leads back to pane 0.
  EXPECT_NEAR(f32(second) / f32(perSecond), 120.5f, 0.5f);
  EXPECT_EQ(current(), 0);
  // The count stops in the middle of a turn. The next part has to start from rest, or the end of
  // this turn would mix into its time.
  ASSERT_TRUE(frameUntil(Layer::kShown));
  // A list key 60 s on restarts the 120 s.
  frame(60 * perSecond);
  GUI::sButtonEventData down = button(Layer::kButtonListDown);
  EXPECT_TRUE(m_layer->OnButtonEvent(down));
  const s32 third = framesToTurn(125 * perSecond);
  EXPECT_NEAR(f32(third) / f32(perSecond), 120.5f, 0.5f);
  ASSERT_TRUE(frameUntil(Layer::kShown));
  // The current pane's data turns invalid: one turn at once, and 120 s.
  const s32 before = current();
  pane(before)->SetValid(false);
  const s32 fourth = framesToTurn(perSecond);
  // framesToTurn gives -1 when no turn came within the second allowed, so 1 or more also tells
  // that there was a turn.
  EXPECT_GE(fourth, 1);
  EXPECT_NE(current(), before);
  ASSERT_TRUE(frameUntil(Layer::kShown));
  EXPECT_NEAR(m_layer->GetAutoAdvanceTime(), 120.0f, 1.0f);
  const s32 after = current();
  // The forced turn came within one second, so a second one caused by the same invalid pane would
  // show in this time as well.
  frame(perSecond);
  EXPECT_EQ(current(), after);  // no second turn
}

TEST_F(InfoPaneLayerTest, ListKeysAreAlwaysTakenAndReachTheShownPane) {
  ASSERT_NE(makeDefault(), nullptr);
  // Closed, nothing can take them: consumed all the same.
  for (s32 code : {Layer::kButtonListUp, Layer::kButtonListDown}) {
    GUI::sButtonEventData e = button(code);
    EXPECT_TRUE(m_layer->OnButtonEvent(e)) << code;
  }
  ASSERT_TRUE(open());
  struct Case {
    s32 code;
    s32 passed;
  };
  for (const Case& c : {Case{Layer::kButtonListUp, GUI::kButtonUp}, Case{Layer::kButtonListDown, GUI::kButtonDown}}) {
    // The pane keeps a record of the buttons it got. Emptied for each case, it must hold exactly
    // the one passed on by the call below.
    pane(current())->buttons.clear();
    GUI::sButtonEventData e = button(c.code);
    EXPECT_TRUE(m_layer->OnButtonEvent(e));
    ASSERT_EQ(pane(current())->buttons.size(), 1u) << c.code;
    // The pane gets the general up or down code, not the layer's own list code: the layer
    // translates before passing on.
    EXPECT_EQ(pane(current())->buttons[0], c.passed);
  }
  // Other codes are the other layers'.
  GUI::sButtonEventData confirm = button(GUI::kButtonConfirm);
  EXPECT_FALSE(m_layer->OnButtonEvent(confirm));
}

TEST_F(InfoPaneLayerTest, TurnsByButtonsGesturesAndComponents) {
  ASSERT_NE(makeDefault(), nullptr);
  struct Case {
    const char* name;
    std::function<bool(InfoPaneLayerTest&)> act;  // false: not handled
    bool handled;
    bool turns;
  };
  // The makers below build the actions of the table. This one taps the layer at an x of its scene.
  // OnGestureEvent's result is not looked at, so the action always reports handled, and the case
  // rests on whether a turn starts.
  const auto gestureAt = [](f32 x) {
    return [x](InfoPaneLayerTest& t) {
      GUI::sGestureData g;
      g.m_Type = GUI::sGestureData::kTap;
      rvtest::aimGuiTouch(g, x, 0);
      t.m_layer->OnGestureEvent(g);
      return true;
    };
  };
  const auto code = [](s32 c, u16 kind) {
    return [c, kind](InfoPaneLayerTest& t) {
      GUI::sButtonEventData e = button(c, kind);
      return t.m_layer->OnButtonEvent(e);
    };
  };
  // Calls the layer's handler directly with a component's id. The default movie has no arrow nodes
  // and so no arrow components, yet their ids still turn the pane: the handler goes by the id
  // alone.
  const auto component = [](s32 id) {
    return [id](InfoPaneLayerTest& t) {
      t.m_layer->OnComponentEvent(0, id);
      return true;
    };
  };
  const Case cases[] = {
      {"next pane key", code(Layer::kButtonNextPane, GUI::sButtonEventData::kPressed), true, true},
      {"previous pane key, repeated", code(Layer::kButtonPrevPane, GUI::sButtonEventData::kRepeated), true, true},
      {"next pane key, held", code(Layer::kButtonNextPane, GUI::sButtonEventData::kHeld), false, false},
      {"previous pane key, held", code(Layer::kButtonPrevPane, GUI::sButtonEventData::kHeld), false, false},
      {"left touch area", gestureAt(-3.5f), true, true},
      {"right touch area", gestureAt(3.5f), true, true},
      {"the dial's middle", gestureAt(0.0f), true, false},
      {"left arrow", component(Layer::kArrowLeftId), true, true},
      {"right arrow", component(Layer::kArrowRightId), true, true},
      {"filter button", component(Layer::kFilter2Id), true, false},
  };
  ASSERT_TRUE(open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from rest. A turn still running from the case before would make the state
    // check below true for an action that does nothing.
    ASSERT_TRUE(frameUntil(Layer::kShown));
    const s32 before = current();
    const bool handled = c.act(*this);
    EXPECT_EQ(handled, c.handled);
    // Checked without a frame in between: a turn starts inside the handler itself, not at the next
    // update.
    EXPECT_EQ(m_layer->GetState() == Layer::kTurning, c.turns);
    if (c.turns) {
      EXPECT_NEAR(m_layer->GetAutoAdvanceTime(), 120.0f, 0.1f);
      ASSERT_TRUE(frameUntil(Layer::kShown));
      // With two panes the next and the previous one are the same, so this tells that a turn
      // happened but not its direction. The drag test below uses three panes for that.
      EXPECT_NE(current(), before);
    }
  }
  // The filter buttons: the pressed one selected, the other not.
  cGUIRVMovie& movie = *m_layer->GetMovie();
  // Reads the visibility of a filter's Selection node in the movie. The last case of the table
  // pressed filter 2, which is the state the first two checks expect.
  const auto selected = [&](const char* path) { return movie.GetNode(PureString(path))->IsVisible(); };
  EXPECT_TRUE(selected("Root.PaneBox.ButtonFilter02.Selection"));
  EXPECT_FALSE(selected("Root.PaneBox.ButtonFilter01.Selection"));
  m_layer->OnComponentEvent(0, Layer::kFilter1Id);
  EXPECT_TRUE(selected("Root.PaneBox.ButtonFilter01.Selection"));
  EXPECT_FALSE(selected("Root.PaneBox.ButtonFilter02.Selection"));
}

// A finger dragged across the dial, its touches given to the GUI input as
// the view publishes them (fractions of the 64 x 64 display) and turned
// into touch and gesture events by it: the panes follow the finger, and on
// release the dial settles on the neighbour the drag went to, right to
// left the next pane, left to right the previous one. The layer's scene
// is seen through the drawn frames' camera, 5 units either side, so the
// drag runs between x = about +-2.7 of the dial's 8-unit Area, clear of the
// side touch areas at +-3.5.
TEST_F(InfoPaneLayerTest, ADragAcrossTheDialTurnsToTheNeighbourItGoesTo) {
  // Three panes, so that next and previous lead to different ones: from pane 0 they are 1 and 2.
  ASSERT_NE(make(iptest::layerConfig("Movie = ipl.cfg", {"PaneA:pane_a.cfg", "PaneB:pane_b.cfg", "PaneC:pane_c.cfg"})),
            nullptr);
  Rv::Fp::OrthoCamera camera;
  rvtest::lookDownZ(camera, 5.0f);
  m_layer->GetScene()->setActiveCamera(&camera);
  // Takes the camera off the scene on every way out, a failed ASSERT included. It is declared
  // after the camera and therefore destroyed before it, so the scene is not left pointing at a
  // dead local.
  struct Unseen {
    Rv::Fp::Scene& scene;
    ~Unseen() { scene.setActiveCamera(nullptr); }
  } unseen{*m_layer->GetScene()};
  ASSERT_TRUE(open());
  cInfoPaneDialSwitchBase& dial = *m_layer->GetDialSwitch();
  struct Case {
    const char* name;
    f32 from, to;  // the finger's x, in fractions of the display
    s32 pane;      // the current pane after it
  };
  const Case cases[] = {
      {"right to left", 0.78f, 0.22f, 1},
      {"left to right, back", 0.22f, 0.78f, 0},
      {"left to right again, round the first", 0.22f, 0.78f, 2},
  };
  // The dial's travel from start (wrapped to the nearer way round).
  const auto travel = [&dial](f32 start) {
    const f32 length = dial.GetStripLength();
    f32 d = dial.GetDialPosition() - start;
    if (d > length / 2) d -= length;
    if (d < -length / 2) d += length;
    return d;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(frameUntil(Layer::kShown));
    const f32 start = dial.GetDialPosition();
    // The id names this finger for the moves and the release below.
    const s32 id = s_rig->touchDown(c.from, 0.5f);
    frame(2);
    // Four steps, each beyond the display's scroll threshold (a ninth of
    // it); the first only tells a scroll, the dial follows from the second.
    for (s32 i = 1; i <= 4; ++i) {
      // A step is 0.56 / 4 = 0.14 of the display, above the threshold of about 0.11. The last one
      // ends exactly on c.to.
      s_rig->touchMove(id, c.from + (c.to - c.from) * f32(i) / 4.0f, 0.5f);
      frame(2);
    }
    EXPECT_EQ(m_layer->GetState(), Layer::kTurning);
    EXPECT_EQ(dial.GetState(), cDialSwitchBaseComponent::STATE_DRAG);
    // One unit of the finger's way (pixels of 5 / 32 units) is one unit of
    // the dial's, the other way.
    const f32 finger = (std::floor(c.to * 64) - std::floor(c.from * 64)) * 5.0f / 32.0f;
    EXPECT_NEAR(travel(start), -finger, 1e-3f);
    // Compared exactly, although frames have passed since the drag began: the countdown stays at
    // its full 120 s while the finger holds the dial.
    EXPECT_EQ(m_layer->GetAutoAdvanceTime(), 120.0f);
    s_rig->touchUp(id);
    ASSERT_TRUE(frameUntil(Layer::kShown));
    EXPECT_EQ(current(), c.pane);
    EXPECT_EQ(dial.GetState(), cDialSwitchBaseComponent::STATE_IDLE);
    // The dial has to rest exactly on the pane's centre, not wherever the finger let go of it.
    EXPECT_FLOAT_EQ(dial.GetDialPosition(), dial.GetOption(c.pane).m_Centre);
    EXPECT_EQ(m_layer->GetActivePanes().count(), 0);
  }
}

TEST_F(InfoPaneLayerTest, ClosesOnDeactivateAndOpensAgain) {
  ASSERT_NE(makeDefault(), nullptr);
  ASSERT_TRUE(open());
  m_layer->Deactivate(0);
  EXPECT_TRUE(frameUntil(Layer::kClosed, 30));
  EXPECT_FALSE(m_layer->IsActive());
  // And opens again.
  EXPECT_TRUE(open());
}

TEST_F(InfoPaneLayerTest, RefusedConfigurationsAreLoggedOnceAndTheRestRuns) {
  struct Case {
    const char* name;
    std::string config;
    const char* message;
    s32 panes;  // -1: the layer is refused
  };
  const Case cases[] = {
      {"pane without a movie",
       "InfoPane = { Class = cInfoPaneLayer Movie = ipl.cfg\n"
       "  PaneA = { Handler = cTestInfoPane }\n  PaneB = { Handler = cTestInfoPane Movie = pane_b.cfg } }\n",
       "pane \"PaneA\": no \"Movie\"", 1},
      {"pane of an unknown handler",
       "InfoPane = { Class = cInfoPaneLayer Movie = ipl.cfg\n"
       "  PaneA = { Handler = cNoSuchPane Movie = pane_a.cfg }\n  PaneB = { Handler = cTestInfoPane Movie = pane_b.cfg } }\n",
       "no pane class \"cNoSuchPane\"", 1},
      {"pane whose handler is no pane",
       "InfoPane = { Class = cInfoPaneLayer Movie = ipl.cfg\n"
       "  PaneA = { Handler = cGUIScreenHandler Movie = pane_a.cfg }\n  PaneB = { Handler = cTestInfoPane Movie = pane_b.cfg } }\n",
       "no pane class \"cGUIScreenHandler\"", 1},
      {"unknown dial switch",
       "InfoPane = { Class = cInfoPaneLayer Movie = ipl.cfg DialSwitch = cNoSuchDial\n"
       "  PaneA = { Handler = cTestInfoPane Movie = pane_a.cfg } }\n"
       "Other = { Class = cInfoPaneLayer Movie = ipl.cfg\n  PaneC = { Handler = cTestInfoPane Movie = pane_c.cfg } }\n",
       "no info-pane dial switch \"cNoSuchDial\"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, since both counts below are over this case's messages alone.
    m_log.messages.clear();
    Layer* l = make(c.config);
    // A refused layer is still returned as an object. The refusal shows in IsRefused() and in
    // Activate having no effect.
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(logged(c.message), 1u);
    // One message in all, so the refusal draws no further complaints from later steps.
    EXPECT_EQ(m_log.messages.size(), 1u);
    if (c.panes < 0) {
      EXPECT_TRUE(l->IsRefused());
      l->Activate(0);
      frame(3);
      EXPECT_EQ(l->GetState(), Layer::kClosed);
      // The other layer opens.
      auto* other = dynamic_cast<Layer*>(GUI::gGUI.GetGUILayerByName(PureString("Other")).get());
      ASSERT_NE(other, nullptr);
      other->Activate(0);
      // The fixture's helpers work on m_layer, so it has to point to the second layer before
      // frameUntil can wait for that one.
      m_layer = other;
      EXPECT_TRUE(frameUntil(Layer::kShown));
    } else {
      EXPECT_EQ(l->GetPaneCount(), c.panes);
      EXPECT_TRUE(open());
      // With PaneA left out, PaneB is the single pane and the one the layer opens on.
      EXPECT_EQ(m_layer->GetCurrentPane()->GetName(), PureString("PaneB"));
    }
    TearDown();
  }
}

TEST_F(InfoPaneLayerTest, PanesAreProcessedEveryFrameWithTheActiveTable) {
  ASSERT_NE(makeDefault(), nullptr);
  // The active table is a global that other tests read too, so its old value is put back at the
  // end.
  const s32 saved = gActiveTableID;
  gActiveTableID = 7;
  ASSERT_TRUE(open());
  // Read after opening, because the frames of the opening have already processed the pane. Just
  // the five frames below are to be counted.
  const s32 before = pane(1)->processed;
  frame(5);
  // The pane not shown is asked too.
  EXPECT_EQ(pane(1)->processed, before + 5);
  EXPECT_EQ(pane(1)->lastTable, 7);
  EXPECT_FALSE(pane(1)->lastOnline);
  EXPECT_EQ(m_layer->GetTableID(), 7);
  gActiveTableID = saved;
}

}  // namespace

namespace {

TEST_F(InfoPaneLayerTest, ThePageIndicatorFollowsTheLayer) {
  ASSERT_NE(make(iptest::layerConfig("Movie = ipl.cfg Indicator = cTestRecordingIndicator",
                                     {"PaneA:pane_a.cfg", "PaneB:pane_b.cfg"})),
            nullptr);
  auto* indicator = dynamic_cast<iptest::RecordingIndicator*>(m_layer->GetComponents().GetComponent(Layer::kIndicatorId));
  ASSERT_NE(indicator, nullptr);
  // The cast brings the component to the interface type, so that two pointers to the same base
  // part are compared.
  EXPECT_EQ(static_cast<cIndicatorInterface*>(indicator), m_layer->GetIndicator());
  ASSERT_TRUE(open());
  EXPECT_EQ(indicator->size, 2);
  ASSERT_FALSE(indicator->selected.empty());
  EXPECT_EQ(indicator->selected.back(), 0);
  // The shown pane's loading mark, every frame.
  pane(0)->SetLoading(true);
  frame();
  EXPECT_TRUE(indicator->loading);
  pane(0)->SetLoading(false);
  frame();
  EXPECT_FALSE(indicator->loading);
  // A turn: the dial's position along its length while it moves, the
  // rest at the next pane's centre.
  indicator->positions.clear();
  m_layer->OnNextPane(true);
  ASSERT_TRUE(frameUntil(Layer::kShown));
  ASSERT_GE(indicator->positions.size(), 3u);
  EXPECT_GT(indicator->positions[1], indicator->positions[0]);
  // Two panes of 8 units make a strip of 16. The second pane spans 8 to 16, and its centre is at
  // 12.
  EXPECT_FLOAT_EQ(indicator->positions.back(), 12.0f);
  EXPECT_FLOAT_EQ(indicator->length, 16.0f);
}

// An unknown indicator costs the layer just its indicator: it is logged once and the layer still
// opens. An unknown dial switch, in contrast, refuses the whole layer.
TEST_F(InfoPaneLayerTest, AnUnknownIndicatorClassIsLeftOut) {
  ASSERT_NE(make(iptest::layerConfig("Movie = ipl.cfg Indicator = cNoSuchIndicator", {"PaneA:pane_a.cfg"})), nullptr);
  EXPECT_EQ(m_layer->GetComponents().GetComponent(Layer::kIndicatorId), nullptr);
  EXPECT_EQ(m_layer->GetIndicator(), nullptr);
  EXPECT_EQ(logged("Indicator \"cNoSuchIndicator\""), 1u);
  EXPECT_TRUE(open());
}

}  // namespace

namespace {

// A pane's Handler can be a plain class name or a block with a Class and further keys. PaneA uses
// the name and shows the defaults, PaneB the block, so the two are compared within one layer.
TEST_F(InfoPaneLayerTest, APaneBlockSetsThePanesOwnKeys) {
  ASSERT_NE(make("InfoPane = { Class = cInfoPaneLayer Movie = ipl.cfg\n"
                 "  PaneA = { Handler = cTestInfoPane Movie = pane_a.cfg }\n"
                 "  PaneB = { Handler = { Class = cTestInfoPane Indicator = cTestRecordingIndicator\n"
                 "                        ContentRoot = Root.Content UseRVA = 0 } Movie = pane_i.cfg } }\n"),
            nullptr);
  ASSERT_EQ(m_layer->GetPaneCount(), 2);
  EXPECT_EQ(pane(0)->GetContentRoot(), PureString("Root"));
  EXPECT_EQ(pane(1)->GetContentRoot(), PureString("Root.Content"));
  EXPECT_EQ(pane(0)->GetIndicator(), nullptr);
  auto* indicator = dynamic_cast<iptest::RecordingIndicator*>(pane(1)->GetIndicator());
  ASSERT_NE(indicator, nullptr);
  // The pane's indicator sits in the pane's own component group, apart from the layer's indicator,
  // which this configuration does not have.
  EXPECT_EQ(pane(1)->GetComponentGroup()->GetComponent(cInfoPane::kIndicatorId), indicator);
  // Brought into view by the dial: the layer's page count and its index.
  ASSERT_TRUE(open());
  m_layer->OnNextPane(true);
  ASSERT_TRUE(frameUntil(Layer::kShown));
  // The pane's indicator gets the number of the layer's panes and this pane's index among them,
  // not anything about the pane's own rows.
  EXPECT_EQ(indicator->size, 2);
  ASSERT_FALSE(indicator->selected.empty());
  EXPECT_EQ(indicator->selected.back(), 1);
  EXPECT_TRUE(pane(1)->IsPaneActive());
  EXPECT_EQ(pane(1)->GetPaneState(), cInfoPane::kIdle);
  EXPECT_FALSE(pane(0)->IsPaneActive());
}

}  // namespace
