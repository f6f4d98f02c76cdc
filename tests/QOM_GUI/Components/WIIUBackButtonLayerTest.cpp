// The secondary-screen back-button layer in the GUI rig (one headless
// context for the suite, its OpenGL calls recorded): the buttons a movie
// gives (plain, or with a second animation node), the passes it draws in,
// the touches it ignores while not shown, the callbacks by id, and the
// second animation of cDoubleAnimatedButton.
//
// The model holds two 0.3 x 0.3 button rectangles with a quad each; the
// button clips come from rvapack: "in" 0-0.2 s, "out" 0.2-0.4 s, "select"
// 0.4-0.6 s, "default" 0.6-0.8 s.
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIRVAnimNode.h"
#include "QOM_GUI/Components/QOMRenderFlags.h"
#include "QOM_GUI/Components/WIIUBackButtonLayer.h"

#include "support/GlCallRecorder.h"
#include "support/GuiMovieFrame.h"

#include "rv/scene/Animation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Rv::PureString;
// Time steps are counted in these frames: one is about 0.0167 s, so four make about 0.067 s and
// pass the buttons' 0.05 s appear delay, while the 0.2 s clip "in" takes about twelve.
constexpr f32 kFrame = 1.0f / 60.0f;

std::string buttonsModel() {
  return rvtest::writeGuiModel(
      "material quad effect gui_textured.fx priority 3\nparam textureSampler texture white.rvt\n"
      "node back {\n"
      "  node backarea {\n    rectangle 0.3 0.3\n    translate -0.15 0 0\n  }\n"
      "  node backquad {\n    mesh quad.obj material quad\n    scale 0.1 0.1 1\n    translate -0.15 0 0\n  }\n"
      "  node filterarea {\n    rectangle 0.3 0.3\n    translate 0.15 0 0\n  }\n"
      "  node filterquad {\n    mesh quad.obj material quad\n    scale 0.1 0.1 1\n    translate 0.15 0 0\n  }\n"
      "}\n");
}

// Returns a bare group value without a name, so that buttonsMovie can hang the same button either
// directly on BackButton or one level deeper on its Button child. The rectangle has to be the name
// of a node in buttonsModel.
std::string buttonNode(const char* rectangle) {
  return std::string("{ Class = cGUIRVGroupNode\n      Anim = { Class = cGUIRVAnimNode File = btn.rva }\n"
                     "      Area = { Class = cGUIRVRectangleAreaNode Rectangle = ") +
         rectangle + " } }";
}

// Plain buttons on Root.BackButton and Root.FilterButton; with second
// animations, the buttons on their "Button" children.
std::string buttonsMovie(bool secondAnimations) {
  std::string text = "Root = { Class = cGUIRVModelNode File = back.rvm\n";
  if (!secondAnimations) {
    return text + "  BackButton = " + buttonNode("backarea") + "\n  FilterButton = " + buttonNode("filterarea") +
           "\n}\n";
  }
  // The second animations are siblings of the button groups, named like the group with "Anim"
  // added, and not children of them. The presence of these nodes is the only thing that makes the
  // layer build cDoubleAnimatedButton objects, since the rest of the movie uses the same button
  // groups.
  return text + "  BackButton = { Class = cGUIRVGroupNode Button = " + buttonNode("backarea") + " }\n" +
         "  BackButtonAnim = { Class = cGUIRVAnimNode File = btn.rva }\n" +
         "  FilterButton = { Class = cGUIRVGroupNode Button = " + buttonNode("filterarea") + " }\n" +
         "  FilterButtonAnim = { Class = cGUIRVAnimNode File = btn.rva }\n}\n";
}

// Keeps (event, id) pairs in order of arrival, in one list per callback, so that an event sent to
// the wrong callback shows up in one list and is lacking in the other.
struct CallbackRecord {
  std::vector<std::pair<s32, s32>> back, filter;
  void OnBack(s32 event, s32 id) { back.emplace_back(event, id); }
  void OnFilter(s32 event, s32 id) { filter.emplace_back(event, id); }
};

// The rig and the recorder are shared by the suite, while each test that needs a layer builds its
// own through layer(). draws() works on that layer, so layer() has to be called first.
class WIIUBackButtonLayerTest : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    // The recorder has to exist before the rig opens, because the rig's context is given the
    // recorder's function table.
    s_gl = std::make_unique<rvtest::GlCallRecorder>();
    if (!OpenRig("wiiu_back", false, 64, 64, &s_gl->functions())) return;
    s_rig->addFile("gui/preinit.cfg", "");
    s_rig->addFile("gui/gfx/white.rvt", rvtest::pixelTexture(255, 255, 255));
    s_rig->addFile("gui/gfx/back.rvm", buttonsModel());
    // At rate 10 a frame lasts 0.1 s, so "in" from frame 0 to 2 takes 0.2 s. The tests look clips
    // up by these names and count frames by these lengths.
    s_rig->addFile("gui/gfx/btn.rva", rvaFile("btn", "length 8\nrate 10\nloop 0\nclip in 0 2\nclip out 2 4\n"
                                                     "clip select 4 6\nclip default 6 8\n"));
    s_rig->addFile("gui/plain.cfg", buttonsMovie(false));
    s_rig->addFile("gui/double.cfg", buttonsMovie(true));
    s_rig->holder().initCfgName = "gui/preinit.cfg";
    s_rig->initialize();
  }
  static void TearDownTestSuite() {
    // The rig goes first: it was opened on the recorder's functions, so the recorder has to
    // outlive it.
    GuiMovieSuite::TearDownTestSuite();
    s_gl.reset();
  }
  void TearDown() override {
    // The registration test never calls layer(), so the pointer may be null here. Otherwise the
    // layer is destroyed and released while the rig is still up, before the base class cleans up.
    if (m_layer) m_layer->Destroy();
    m_layer = nullptr;
    GuiMovieSuite::TearDown();
  }

  // Runs the set-up steps in the order the layer needs: the movie is named before Initialize,
  // which gets the load repository, then the queued loads are finished, and PostInitialize comes
  // last. The tests can ask for the buttons as soon as this returns.
  cWIIUBackButtonLayer& layer(const char* movie) {
    m_layer = Rv::SharedPointer<cWIIUBackButtonLayer>(new cWIIUBackButtonLayer());
    m_layer->SetMovie(PureString(movie));
    m_layer->Initialize(s_rig->holder().GetLoadRepository(), &lib());
    loadAndUpload();
    m_layer->PostInitialize();
    return *m_layer;
  }
  // The layer's flagged pass into the back frame buffer; the draw calls
  // it made.
  size_t draws(s32 flags) {
    // The camera is a local, so the scene may only point to it during this call; the active camera
    // is set back to null before returning.
    Rv::Fp::OrthoCamera camera;
    rvtest::lookDownZ(camera, 0.32f);
    m_layer->GetScene().setActiveCamera(&camera);
    m_layer->PreRender();
    Rv::Graphics& graphics = *s_rig->holder().graphics;
    // The active graphics pointer is global state, so it is kept here and put back after the
    // unlock; otherwise later code would find whatever this pass left in it.
    Rv::Graphics* active = Rv::Graphics::m_activeGraphics;
    graphics.lock();
    s_rig->holder().context->setBackFrameBuffer();
    graphics.setViewport(0, 0, 64, 64);
    // Clearing right before Render leaves out the calls made by PreRender, the lock and the
    // viewport, so the count covers the flagged pass alone.
    s_gl->clear();
    auto* flagged = QOMLayerInterface<cQOMGUIFlaggedRenderableLayerInterface>(m_layer.get());
    // A layer without the interface doesn't end the function early: the unlock and the restoring
    // below still have to run, and the expectation at the end reports the null.
    if (flagged) flagged->Render(flags);
    const size_t n = s_gl->count("drawArrays") + s_gl->count("drawElements");
    graphics.unlock();
    Rv::Graphics::m_activeGraphics = active;
    m_layer->GetScene().setActiveCamera(nullptr);
    EXPECT_NE(flagged, nullptr);
    return n;
  }

  static inline std::unique_ptr<rvtest::GlCallRecorder> s_gl;
  Rv::SharedPointer<cWIIUBackButtonLayer> m_layer;
};

TEST_F(WIIUBackButtonLayerTest, RegisteredWithTheFlaggedInterfaceAndItsMovieProperty) {
  cClassRTIRegistry& registry = cClassRTIRegistry::GetInstance();
  cClassRTIBase* rti = registry.GetClass(PureString("cWIIUBackButtonLayer"));
  ASSERT_NE(rti, nullptr);
  EXPECT_TRUE(rti->IsInstanceOf(registry.GetClass(PureString("cQOMGUILayer"))));
  // The object is made by its RTTI class and not with new, so it also goes back through
  // DestroyObject of the same class. That origin is what makes the static_cast below valid.
  cObjectPtr object = rti->CreateObject();
  EXPECT_NE(object.GetInterface<cQOMGUIFlaggedRenderableLayerInterface>(), nullptr);
  Rv::Config config;
  Rv::TextFileMessages messages;
  ASSERT_TRUE(config.load(PureString("l = { Movie = plain.cfg }\n"), messages));
  object.SerializeFrom(config[0], true, nullptr);
  auto* made = static_cast<cWIIUBackButtonLayer*>(object.m_Object);
  ASSERT_TRUE(made->GetMovie());
  const PureString path = made->GetMovie()->GetPath();
  EXPECT_EQ(std::string(path.data(), size_t(path.length())), "gui/plain.cfg");  // under the configuration path
  rti->DestroyObject(object);
  cClassRTIBase* button = registry.GetClass(PureString("cDoubleAnimatedButton"));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->IsInstanceOf(registry.GetClass(PureString("cButtonSetButton"))));
}

TEST_F(WIIUBackButtonLayerTest, MovieWithoutSecondAnimationsGivesPlainButtons) {
  cWIIUBackButtonLayer& l = layer("plain.cfg");
  struct Expected {
    s32 id;
    const char* path;
  };
  // Id 0 is the back button and id 1 the filter button; the callback test relies on the same
  // numbering.
  for (const Expected& e : {Expected{0, "Root.BackButton"}, Expected{1, "Root.FilterButton"}}) {
    cButtonSetButton* button = l.GetButton(e.id);
    ASSERT_NE(button, nullptr) << e.path;
    // GetButton returns the base type, so the failed cast is the proof that no second animation
    // was attached.
    EXPECT_EQ(dynamic_cast<cDoubleAnimatedButton*>(button), nullptr) << e.path;
    EXPECT_EQ(button->GetNodePath(), PureString(e.path));
    EXPECT_TRUE(button->IsUsable()) << e.path;
    EXPECT_FLOAT_EQ(button->GetAppearDelay(), 0.05f);
    // Neither activated with the group nor sounding on a click.
    EXPECT_FALSE(button->HasFlag(GUI::cGUIComponent::kEnabled)) << e.path;
    EXPECT_FALSE(button->HasFlag(cGUIButtonComponent::kClickSound)) << e.path;
  }
  EXPECT_FALSE(l.IsShown());
  EXPECT_FALSE(l.IsActive());
}

TEST_F(WIIUBackButtonLayerTest, DrawsInTheSecondaryAfterPostPassOnly) {
  cWIIUBackButtonLayer& l = layer("plain.cfg");
  // The buttons and the movie are switched on directly, not by showing the layer, so there is
  // something to draw in each case and the flags alone decide.
  for (s32 id : {0, 1}) l.GetButton(id)->Activate();
  l.GetMovie()->Show();
  using namespace QOMRenderFlags;
  struct Case {
    s32 flags;
    bool drawn;
  };
  // The last two rows differ only in kSceneSecondary, and the drawn row differs from the fourth
  // only in kPassAfterPost. Together they show that the three flags are needed at once.
  const Case cases[] = {
      {kPrimary | kScenePrimary | kPassPrimary, false},
      {kPrimary | kScenePrimary | kPassPrimary | kPassAfterPost, false},
      {0x3885, false},
      {kPassSecondary | kSceneSecondary, false},               // before the post effect
      {kPassAfterPost | kPassSecondary, false},                // no scene on the secondary display
      {kPassAfterPost | kPassSecondary | kSceneSecondary, true},
  };
  for (const Case& c : cases) EXPECT_EQ(draws(c.flags) > 0, c.drawn) << std::hex << c.flags;
  // Hidden, not even the secondary pass draws.
  l.GetMovie()->Hide();
  // These are the flags of the row that did draw, so a count of 0 can only come from hiding the
  // movie.
  EXPECT_EQ(draws(kPassAfterPost | kPassSecondary | kSceneSecondary), 0u);
}

TEST_F(WIIUBackButtonLayerTest, TouchesAreIgnoredWhileNotShown) {
  cWIIUBackButtonLayer& l = layer("plain.cfg");
  for (s32 id : {0, 1}) l.GetButton(id)->Activate();
  l.GetMovie()->Show();
  GUI::sTouchEventData touch;
  touch.m_Phase = GUI::sTouchEventData::kBegan;
  touch.m_TouchId = 1;
  // The ray starts at z = 10 and its vector of -20 takes it to z = -10, so it crosses the plane z
  // = 0 halfway, at (-0.15, 0), the centre of the back button's area. It would hit an active
  // button there, so a refusal comes from the layer not being shown.
  touch.m_Point = {-0.15f, 0, 10};
  touch.m_Vector = {0, 0, -20};
  EXPECT_FALSE(l.OnTouchEvent(touch));
  GUI::sGestureData tap;
  tap.m_Type = GUI::sGestureData::kTap;
  tap.m_TouchId = 1;
  tap.m_Point = touch.m_Point;
  tap.m_Vector = touch.m_Vector;
  l.OnGestureEvent(tap);
  // OnGestureEvent reports through the event itself, so being ignored is read from the consumed
  // flag and not from a return value.
  EXPECT_EQ(tap.m_Flags & GUI::sGestureData::kConsumed, 0);
  EXPECT_FALSE(l.GetButton(0)->GetTouchInputHandler().IsTouchOver());
  // Its group at rest, a frame hides the movie again.
  l.Process(kFrame);
  EXPECT_FALSE(l.GetMovie()->IsShown());
}

TEST_F(WIIUBackButtonLayerTest, ButtonEventsReachTheirCallbacksById) {
  cWIIUBackButtonLayer& l = layer("plain.cfg");
  l.GetGroup().OnComponentEvent(0, 1);  // no callbacks yet: nothing happens
  CallbackRecord record;
  // The delegates keep a pointer to the local record and call its member functions on it, which is
  // why the record is declared before they are set.
  l.SetBackCallback(cWIIUBackButtonLayer::Callback::create<CallbackRecord, &CallbackRecord::OnBack>(&record));
  l.SetFilterCallback(cWIIUBackButtonLayer::Callback::create<CallbackRecord, &CallbackRecord::OnFilter>(&record));
  l.GetGroup().OnComponentEvent(0, 1);
  l.GetGroup().OnComponentEvent(2, 0);
  // Sent to the layer itself instead of its group: both ways have to end in the same routing by
  // id.
  l.OnComponentEvent(1, 0);
  l.OnComponentEvent(0, 7);  // no such button
  // There is one entry although (0, 1) was sent twice: the first came before a callback was set
  // and is neither kept nor replayed.
  EXPECT_EQ(record.filter, (std::vector<std::pair<s32, s32>>{{0, 1}}));
  EXPECT_EQ(record.back, (std::vector<std::pair<s32, s32>>{{2, 0}, {1, 0}}));
}

TEST_F(WIIUBackButtonLayerTest, SecondAnimationPlaysInAndOutAndKeepsTheButtonBusy) {
  cWIIUBackButtonLayer& l = layer("double.cfg");
  auto* button = dynamic_cast<cDoubleAnimatedButton*>(l.GetButton(0));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetNodePath(), PureString("Root.BackButton.Button"));
  ASSERT_NE(dynamic_cast<cDoubleAnimatedButton*>(l.GetButton(1)), nullptr);
  EXPECT_EQ(l.GetButton(1)->GetNodePath(), PureString("Root.FilterButton.Button"));
  cGameGUIRVAnim* second = button->SecondAnim();
  ASSERT_NE(second, nullptr);
  l.GetMovie()->Show();
  button->Activate();
  // "in" waits, stopped, for the appear delay.
  EXPECT_EQ(second->GetActiveClip(), second->GetAnimation()->findClipIndexByName(PureString("in")));
  EXPECT_FALSE(second->IsPlaying());
  EXPECT_EQ(button->GetState(), cButtonSetButton::kWaiting);
  // Three frames would come to about 0.05 s, right on the limit, so a fourth is run to be clearly
  // past it.
  for (int i = 0; i < 4; ++i) button->Update(kFrame);  // past the 0.05 s delay
  EXPECT_EQ(button->GetState(), cButtonSetButton::kAnimating);
  EXPECT_TRUE(second->IsPlaying());
  // Busy while the second animation plays, however the button's own ends.
  button->GetNodeOwner().GetMovie()->Process(kFrame);
  button->Update(kFrame);
  EXPECT_TRUE(button->IsBusy());
  // The movie's Process and the button's Update both run in each step, as the animation and the
  // button's state are separate. The limit of 40 frames is about 0.67 s, more than three times the
  // 0.2 s clip, so it is reached only if the clip never stops, and the next expectation then
  // fails.
  for (int i = 0; i < 40 && second->IsPlaying(); ++i) {
    l.GetMovie()->Process(kFrame);
    button->Update(kFrame);
  }
  EXPECT_FALSE(second->IsPlaying());
  button->Update(kFrame);
  EXPECT_FALSE(button->IsBusy());
  // Leaving: "out" on the second node.
  button->Deactivate();
  EXPECT_EQ(second->GetActiveClip(), second->GetAnimation()->findClipIndexByName(PureString("out")));
}

}  // namespace
