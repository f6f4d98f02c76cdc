// The menu buttons and the menu-set widgets on small movies in the GUI rig
// (one headless context for the suite): the row of menu buttons flying in
// one after another, the final pose at once, the tooltip, the captions,
// the METRO variant, the switch's touch buttons, broken movies, the
// allocation-free frame and the drawn settings page; and, on a window of
// the offscreen driver, the focus moving over a column of them with keys
// and a virtual game controller.
//
// The model is written with the model writer, seen through a camera 2.56
// units wide: five caption rectangles 2.0 x 0.36 down the page (the menu
// buttons' captions and hit areas), tooltip and "Btn" quads, the menu-set
// button's area, the switch's caption and area, the menu-set slider's
// caption, bar and thumb; each switch lamp is a model of its own (an "off"
// and an "on" quad and a hit rectangle). The clips come from rvapack: the
// menu button's "in" 0-0.2 s, "out" 0.2-0.4 s, "select" 0.4-0.6 s,
// "default" 0.6-0.8 s; the menu-set widgets' clips 0 (0-0.2 s) and 1
// (0.2-0.4 s); the tooltip's "popup" and "hide".
#include "GUI/GUIComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUINavigation.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/RenderableTextObject.h"
#include "Game/DisplayManager.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/MenuSetWidgets.h"
#include "QOM_GUI/Components/Slider.h"

#include "support/AllocationCounter.h"
#include "support/EventRecordingGroup.h"
#include "support/GuiFinger.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiWindowSuite.h"
#include "support/ScreenLayerDoubles.h"
#include "support/TextMaterialDesc.h"
#include "support/TextureFileBytes.h"

#include "rv/scene/Space.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rv::PureString;
constexpr f32 kFrame = 1.0f / 60.0f;
constexpr f32 kHalfView = 1.28f;
constexpr f32 kRowY[5] = {0.9f, 0.45f, 0.0f, -0.45f, -0.9f};

std::string num(f32 v) { return std::to_string(v); }

std::string menuSetModel() {
  std::string text = "material quad effect gui_textured.fx priority 3\nparam textureSampler texture white.rvt\n"
                     "material dim effect gui_textured.fx priority 3\nparam textureSampler texture grey.rvt\n" +
                     rvtest::textMaterialLines() +
                     "node page {\n"
                     "  node text_keeper {\n    mesh quad.obj material text\n    scale 0.01 0.01 1\n"
                     "    translate 5 5 0\n  }\n";
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i + 1), y = num(kRowY[i]);
    text += "  node cap" + n + " {\n    rectangle 2.0 0.36\n    translate 0 " + y + " 0\n  }\n";
  }
  // The first button's tooltip and "Btn"; an icon out of sight.
  text += "  node tip1 {\n    mesh quad.obj material quad\n    scale 0.3 0.05 1\n    translate 0.6 1.1 0\n  }\n"
          "  node btn1 {\n    mesh quad.obj material dim\n    scale 1 0.18 1\n    translate 0 0.9 0\n  }\n"
          "  node icon {\n    mesh quad.obj material quad\n    scale 0.01 0.01 1\n    translate 5 4 0\n  }\n";
  text +=
      "  node setarea {\n    rectangle 2.0 0.36\n    translate 0 0.3 0\n  }\n"
      "  node swcap {\n    rectangle 1.4 0.36\n    translate -0.3 -0.3 0\n  }\n"
      "  node swarea {\n    rectangle 2.0 0.36\n    translate 0 -0.3 0\n  }\n"
      "  node slcap {\n    rectangle 2.0 0.36\n    translate 0 -0.72 0\n  }\n"
      "  node slbar {\n    rectangle 2.0 0.2\n    translate 0 -1.05 0\n  }\n"
      "  node slline {\n    mesh quad.obj material dim\n    scale 1 0.02 1\n    translate 0 -1.05 0\n  }\n"
      "  node slthumb {\n    mesh thumb.obj material quad\n    translate 0 -1.05 0\n  }\n"
      "  node prevhit {\n    rectangle 0.26 0.3\n    translate 0.75 -0.3 0\n  }\n"
      "  node nexthit {\n    rectangle 0.26 0.3\n    translate 1.05 -0.3 0\n  }\n"
      "}\n";
  // The slider places the thumb with the bar's own scale: the mesh is
  // small itself.
  return rvtest::writeGuiModel(text, {{"thumb.obj", "v -0.04 -0.1 0\nv 0.04 -0.1 0\nv 0.04 0.1 0\nv -0.04 0.1 0\n"
                                                    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n"}});
}

// A switch lamp at x on the switch's row: its "off" and "on" quads (its
// hit rectangle is the page model's).
std::string lampModel(f32 x) {
  const std::string at = num(x) + " -0.3 0";
  return rvtest::writeGuiModel(
      "material lampon effect gui_textured.fx priority 4\nparam textureSampler texture white.rvt\n"
      "material lampoff effect gui_textured.fx priority 4\nparam textureSampler texture grey.rvt\n"
      "node lamp {\n"
      "  node gui_choser_off {\n    mesh quad.obj material lampoff\n    scale 0.1 0.1 1\n    translate " +
      at + "\n  }\n  node gui_choser_on {\n    mesh quad.obj material lampon\n    scale 0.1 0.1 1\n    translate " +
      at + "\n  }\n}\n");
}

std::string textNode(const char* name, const char* klass, const std::string& rectangle, const std::string& extra) {
  return std::string("    ") + name + " = { Class = " + klass + " Rectangle = " + rectangle +
         " Alpha = 1 FontSize = 40 VAlign = 2 HAlign = 4 Color = 0xFFFFFF SelectionColor = 0xFFFF00 " + extra + "}\n";
}

// Menu button n (1 to 5); the first one's caption is upper-cased and only
// it has a "Btn" and a tooltip.
std::string menuButtonNode(int n, const char* clips = "mbutton.rva", bool caption = true) {
  const std::string k = std::to_string(n);
  std::string text = "    Menu0" + k + " = { Class = cGUIRVGroupNode\n";
  if (caption) {
    text += textNode("Caption", "cGUIRVDynamicTextNode", "cap" + k, n == 1 ? "ToUpperCase = true " : "");
  }
  text += std::string("    Anim = { Class = cGUIRVAnimNode File = ") + clips + " }\n";
  text += "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = cap" + k + " }\n";
  if (n == 1) {
    text += "    Btn = { Class = cGUIRVPlaneNode Plane = btn1 }\n"
            "    Tooltip = { Class = cGUIRVGroupNode Plane = { Class = cGUIRVPlaneNode Plane = tip1 }\n"
            "      Anim = { Class = cGUIRVAnimNode File = tip.rva } }\n";
  }
  text += "    Data = { Class = cGUIRVDataNode Tooltip = TIP_PLAY DMD = play_clip }\n";
  return text + "    }\n";
}

std::string rowMovie() {
  std::string text = "Root = { Class = cGUIRVModelNode File = menuset.rvm\n  Buttons = { Class = cGUIRVGroupNode\n";
  for (int n = 1; n <= 5; ++n) text += menuButtonNode(n);
  return text + "  }\n}\n";
}

std::string switchNode(const char* name, bool next = true) {
  std::string text = std::string("  ") + name + " = { Class = cGUIRVGroupNode\n" +
                     textNode("Name", "cGUIRVStaticTextNode", "swcap", "Text = CAP_SOUND ") +
                     "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = swarea }\n"
                     "    Anim = { Class = cGUIRVAnimNode File = set.rva }\n"
                     "    PrevButton = { Class = cGUIRVModelNode File = lampl.rvm\n"
                     "      Area = { Class = cGUIRVRectangleAreaNode Rectangle = prevhit } }\n";
  if (next) {
    text += "    NextButton = { Class = cGUIRVModelNode File = lampr.rvm\n"
            "      Area = { Class = cGUIRVRectangleAreaNode Rectangle = nexthit } }\n";
  }
  return text + "  }\n";
}

// A settings page: a menu button, a menu-set button, a switch and a
// menu-set slider down a column.
std::string pageMovie() {
  return "Root = { Class = cGUIRVModelNode File = menuset.rvm\n  Buttons = { Class = cGUIRVGroupNode\n" +
         menuButtonNode(1) + "  }\n" +
         "  Set = { Class = cGUIRVGroupNode\n"
         "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = setarea }\n"
         "    Anim = { Class = cGUIRVAnimNode File = set.rva } }\n" +
         switchNode("Sw") +
         "  Sl = { Class = cGUIRVGroupNode\n" +
         textNode("Caption", "cGUIRVStaticTextNode", "slcap", "Text = CAP_VOLUME ") +
         "    Anim = { Class = cGUIRVAnimNode File = set.rva }\n"
         "    SlideArea = { Class = cGUIRVRectangleAreaNode Rectangle = slbar }\n"
         "    SlideBar = { Class = cGUIRVRectangleAreaNode Rectangle = slbar }\n"
         "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = slbar }\n"
         "    Line = { Class = cGUIRVPlaneNode Plane = slline }\n"
         "    Thumb = { Class = cGUIRVPlaneNode Plane = slthumb } }\n}\n";
}

// Broken widgets: a menu button without its caption, one whose clips lack
// "select" and "default", a menu-set button without Anim, a switch
// without NextButton.
std::string brokenMovie() {
  return "Root = { Class = cGUIRVModelNode File = menuset.rvm\n  Broken = { Class = cGUIRVGroupNode\n" +
         menuButtonNode(2, "mbutton.rva", false) + menuButtonNode(3, "inout.rva") +
         "    NoAnim = { Class = cGUIRVGroupNode Area = { Class = cGUIRVRectangleAreaNode Rectangle = setarea } }\n" +
         switchNode("NoNext", false) + "  }\n}\n";
}

GUI::sButtonEventData button(s32 code, u16 kind = GUI::sButtonEventData::kPressed, u16 controller = 0) {
  GUI::sButtonEventData e;
  e.m_Button = code;
  e.m_Kind = kind;
  e.m_Controller = controller;
  return e;
}

// The laid-out width of a shown text (0 without one).
f32 textWidth(const cGUIRVMovieNodeOwner& owner, const char* child) {
  cGUIRVMovieNodeOwner node;
  node.Set(owner.GetMovie(), owner.GetNodeByName(PureString(child)));
  cRenderableTextObject* text = node.IsValid() ? node.AsText() : nullptr;
  return text && text->HasText() ? text->TextInfo().m_Width : 0.0f;
}

// A group node shows and hides its children: the button's caption tells.
bool rootShown(const cBasicGUIComponent& c) {
  const cGUIRVMovieNode* caption = c.GetNodeOwner().GetNodeByName(PureString("Caption"));
  return caption && caption->IsVisible();
}

Rv::PureUcs2 ucs2(const std::u16string& text) {
  return Rv::PureUcs2(reinterpret_cast<const u16*>(text.data()), s32(text.size()));
}

class GuiMenuSetTest : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpFiles() {
    addTextFiles("menuset.rvm");
    // Latin-1 letters too, so that upper-casing shows in the widths.
    s_rig->addFile("gui/fonts/f.fnt",
                   rvtest::toolOutput(s_dir, "fontpack", "", "",
                                      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 12 " +
                                          rvtest::shellQuote(s_dir + "/f.fnt") + " --ranges 32-126,192-255",
                                      "f.fnt"));
    s_rig->addFile("gui/gfx/mbutton.rva", rvaFile("mbutton", "length 8\nrate 10\nloop 0\nclip in 0 2\n"
                                                             "clip out 2 4\nclip select 4 6\nclip default 6 8\n"));
    s_rig->addFile("gui/gfx/inout.rva", rvaFile("inout", "length 4\nrate 10\nloop 0\nclip in 0 2\nclip out 2 4\n"));
    s_rig->addFile("gui/gfx/set.rva", rvaFile("set", "length 4\nrate 10\nloop 0\nclip on 0 2\nclip off 2 4\n"));
    s_rig->addFile("gui/gfx/tip.rva", rvaFile("tip", "length 4\nrate 10\nloop 0\nclip popup 0 2\nclip hide 2 4\n"));
    s_rig->addFile("gui/gfx/menuset.rvm", menuSetModel());
    s_rig->addFile("gui/gfx/lampl.rvm", lampModel(0.75f));
    s_rig->addFile("gui/gfx/lampr.rvm", lampModel(1.05f));
    s_rig->addFile("gui/gfx/grey.rvt", rvtest::pixelTexture(90, 90, 90));
    auto& texts = s_rig->holder().texts;
    texts["MENU_PLAY"] = u"Play";
    texts["MENU_SUMMER"] = u"\u00e9t\u00e9";
    texts["TIP_PLAY"] = u"Start a game";
    texts["CAP_SOUND"] = u"Sound";
    texts["CAP_VOLUME"] = u"Volume";
    s_rig->initialize();
  }
  static void SetUpTestSuite() {
    if (!OpenRig("gui_menu_set")) return;
    SetUpFiles();
  }

  // The row's movie, shown, its group active (the buttons are activated
  // one by one).
  Rv::SharedPointer<cGUIRVMovie> row() {
    Rv::SharedPointer<cGUIRVMovie> m = movie("row.cfg", rowMovie());
    m->Show();
    m_group.Activate();
    return m;
  }
  void frame(Rv::SharedPointer<cGUIRVMovie>& m, int n = 1, f32 dt = kFrame) {
    for (int i = 0; i < n; ++i) {
      m->Process(dt);
      m_group.Update(dt);
    }
  }
  // Frames until the menu button has settled.
  void settle(Rv::SharedPointer<cGUIRVMovie>& m, cMenuButtonComponent& b) {
    for (int i = 0; i < 200 && b.GetAppearState() != sMenuButtonAppear::kSettled; ++i) frame(m);
    ASSERT_EQ(b.GetAppearState(), sMenuButtonAppear::kSettled);
    frame(m);
  }
  // A widget made by class name on the node, in the group, initialised.
  template <class T>
  T* make(Rv::SharedPointer<cGUIRVMovie>& m, const char* className, const char* path, s32 id) {
    cObjectPtr made = cClassRTIRegistry::GetInstance().GetClass(PureString(className))->CreateObject();
    T* widget = made.GetInterface<T>();
    EXPECT_NE(widget, nullptr) << className;
    if (!widget) return nullptr;
    widget->SetNode(m, PureString(path));
    widget->SetId(id);
    m_group.AddComponent(widget);
    widget->Initialize();
    widget->PostInitialize();
    return widget;
  }
  struct Page {
    cMenuButtonComponent* menu = nullptr;
    cMenuSetButtonComponent* set = nullptr;
    cMenuSetSwitchComponent* sw = nullptr;
    cMenuSetSliderComponent* slider = nullptr;
  };
  // The page's four widgets, activated and settled (the switch at 0, the
  // slider at 0.75).
  Page page(Rv::SharedPointer<cGUIRVMovie>& m) {
    m = movie("page.cfg", pageMovie());
    m->Show();
    m_group.Activate();
    Page p;
    p.menu = new cMenuButtonComponent(&m_group, m, PureString("Root.Buttons.Menu01"), 0, -1.0f);
    p.menu->SetCaption(PureString("MENU_PLAY"));
    p.set = make<cMenuSetButtonComponent>(m, "cMenuSetButtonComponent", "Root.Set", 1);
    p.sw = make<cMenuSetSwitchComponent>(m, "cMenuSetSwitchComponent", "Root.Sw", 2);
    p.slider = make<cMenuSetSliderComponent>(m, "cMenuSetSliderComponent", "Root.Sl", 3);
    if (!p.set || !p.sw || !p.slider) return p;
    p.sw->AddOption(PureString("OPT_OFF"), 0);
    p.sw->AddOption(PureString("OPT_ON"), 1);
    p.sw->SetSelected(0);
    p.slider->SetValue(0.75f);
    p.menu->Activate();
    p.set->Activate();
    p.sw->Activate();
    p.slider->Activate();
    settle(m, *p.menu);
    return p;
  }
  // Deactivates and deletes every widget of the group; hides the movie.
  void close(Rv::SharedPointer<cGUIRVMovie>& m) {
    m_group.Deactivate();
    m_group.Deactivated();
    while (m_group.GetComponentCount() > 0) {
      GUI::cGUIComponent* gone = m_group.GetComponentByIndex(0);
      m_group.RemoveComponent(gone);
      delete gone;
    }
    m->Hide();
  }

  rvtest::EventRecordingGroup m_group;
};

// --- Registration.

TEST_F(GuiMenuSetTest, MenuButtonsAreRegisteredWithTheAutoNavigation) {
  cClassRTIRegistry& registry = cClassRTIRegistry::GetInstance();
  for (const char* name : {"cMenuButtonComponent", "cMETROMenuButtonComponent"}) {
    SCOPED_TRACE(name);
    cClassRTIBase* rti = registry.GetClass(PureString(name));
    ASSERT_NE(rti, nullptr);
    EXPECT_TRUE(rti->IsCreatable());
    EXPECT_TRUE(rti->IsInstanceOf(registry.GetClass(PureString("cBasicNavComponent"))));
    cObjectPtr object = rti->CreateObject();
    ASSERT_FALSE(object.IsNull());
    EXPECT_NE(object.GetInterface<cQOMAutoNavInterfaceBase>(), nullptr);
    EXPECT_NE(object.GetInterface<GUI::cGUINavigationNode>(), nullptr);
    EXPECT_NE(object.GetInterface<GUI::cGUITouchInputHandler>(), nullptr);
    rti->DestroyObject(object);
  }
}

// --- The menu button's appear.

// Five buttons made from the movie's row, each activated by its screen:
// each is hidden until its delay of 0.05 n has run out, then plays "in"
// and settles; the first update past the delay shows it.
TEST_F(GuiMenuSetTest, FiveMenuButtonsAppearOneAfterAnother) {
  auto m = row();
  cMenuButtonComponent* made[8] = {};
  ASSERT_EQ(cMenuButtonComponent::CreateRow(&m_group, m, made, 8), 5);
  for (s32 i = 0; i < 5; ++i) {
    ASSERT_TRUE(made[i]->IsUsable()) << i;
    EXPECT_EQ(made[i]->GetId(), i);
    EXPECT_FLOAT_EQ(made[i]->m_AppearDelay, 0.05f * f32(i));
    EXPECT_FALSE(made[i]->IsEnabled());  // not activated with its group
  }
  EXPECT_FALSE(made[0]->IsActive());
  // The "Btn" node is hidden for good.
  cGUIRVMovieNodeOwner btn;
  btn.Set(m, PureString("Root.Buttons.Menu01.Btn"));
  EXPECT_FALSE(btn.GetNode()->IsVisible());

  for (s32 i = 0; i < 5; ++i) {
    made[i]->Activate();
    EXPECT_FALSE(rootShown(*made[i])) << i;
    EXPECT_TRUE(made[i]->IsBusy());
  }
  f32 shownAt[5] = {-1, -1, -1, -1, -1};
  f32 settledAt[5] = {-1, -1, -1, -1, -1};
  f32 t = 0;
  for (int f = 0; f < 60; ++f) {
    frame(m);
    t += kFrame;
    for (s32 i = 0; i < 5; ++i) {
      if (shownAt[i] < 0 && rootShown(*made[i])) shownAt[i] = t;
      if (settledAt[i] < 0 && made[i]->GetAppearState() == sMenuButtonAppear::kSettled) settledAt[i] = t;
    }
  }
  for (s32 i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const f32 delay = 0.05f * f32(i);
    EXPECT_GE(shownAt[i], delay);
    EXPECT_LE(shownAt[i], delay + kFrame + 1e-4f);
    if (i > 0) EXPECT_GT(shownAt[i], shownAt[i - 1]);
    // "in" lasts 0.2 s.
    EXPECT_NEAR(settledAt[i] - shownAt[i], 0.2f, 2 * kFrame + 1e-4f);
    EXPECT_FALSE(made[i]->IsBusy());
  }
  close(m);
}

// A delay of -1 (written before activation, as the menu options do):
// shown at once in the last frame of "in"; the next update settles it.
// Leaving with -1 hides it at once too.
TEST_F(GuiMenuSetTest, DelayMinusOneShowsTheFinalPoseAtOnce) {
  auto m = row();
  auto* b = new cMenuButtonComponent(&m_group, m, PureString("Root.Buttons.Menu02"), 1, 0.1f);
  b->m_AppearDelay = -1.0f;
  b->Activate();
  EXPECT_TRUE(rootShown(*b));
  EXPECT_EQ(b->GetAppearState(), sMenuButtonAppear::kPlaying);
  cGUIRVMovieNodeOwner anim;
  anim.Set(m, PureString("Root.Buttons.Menu02.Anim"));
  ASSERT_NE(anim.AsAnim(), nullptr);
  EXPECT_FLOAT_EQ(anim.AsAnim()->GetTime(), 0.2f);
  EXPECT_FALSE(anim.AsAnim()->IsPlaying());
  b->Update(kFrame);
  EXPECT_EQ(b->GetAppearState(), sMenuButtonAppear::kSettled);
  EXPECT_FALSE(b->IsBusy());
  b->Deactivate();
  EXPECT_FALSE(rootShown(*b));
  EXPECT_FLOAT_EQ(anim.AsAnim()->GetTime(), 0.4f);  // the end of "out"
  close(m);
}

// --- Tooltip, press and focus.

TEST_F(GuiMenuSetTest, TooltipAfterHalfASecondPlaysPopupOnceAndBlocksTaps) {
  auto m = row();
  auto* b = new cMenuButtonComponent(&m_group, m, PureString("Root.Buttons.Menu01"), 0, 0.0f);
  b->Activate();
  settle(m, *b);
  // Every sound slot filled, so that a recorded id names its slot.
  rvtest::GuiSoundTable table(*s_rig);
  auto& sounds = s_rig->holder().sounds;
  const auto heard = [&] { return rvtest::GuiSoundTable::Names(sounds); };
  m_group.Take();
  rvtest::Finger<cBasicNavComponent> finger{*b};
  const f32 y = kRowY[0];
  // A tap before the tooltip is up clicks, with the press sound.
  sounds.clear();
  finger.touch(GUI::sTouchEventData::kBegan, 0, y);
  finger.gesture(GUI::sGestureData::kTap, 0, y);
  finger.touch(GUI::sTouchEventData::kEnded, 0, y);
  EXPECT_EQ(m_group.Take(), (std::vector<s32>{1, 0}));
  EXPECT_EQ(heard(), std::vector<std::string>{"button_press"});
  // Lifting during the wait shows nothing.
  sounds.clear();
  finger.touch(GUI::sTouchEventData::kBegan, 0, y);
  frame(m, 20);
  finger.touch(GUI::sTouchEventData::kEnded, 0, y);
  frame(m, 40);
  EXPECT_EQ(b->GetTooltipState(), cWidgetTooltip::kHidden);
  EXPECT_TRUE(sounds.empty());
  // Held: still waiting at 0.483 s, up by 0.517 s with one "popup".
  finger.touch(GUI::sTouchEventData::kBegan, 0, y);
  for (int i = 0; i < 29; ++i) {
    finger.touch(GUI::sTouchEventData::kMoved, 0, y);
    frame(m);
  }
  EXPECT_EQ(b->GetTooltipState(), cWidgetTooltip::kWaiting);
  for (int i = 0; i < 2; ++i) {
    finger.touch(GUI::sTouchEventData::kMoved, 0, y);
    frame(m);
  }
  EXPECT_EQ(b->GetTooltipState(), cWidgetTooltip::kShowing);
  EXPECT_EQ(heard(), std::vector<std::string>{"popup"});
  cGUIRVMovieNodeOwner tip;
  tip.Set(m, PureString("Root.Buttons.Menu01.Tooltip.Plane"));
  EXPECT_TRUE(tip.GetNode()->IsVisible());
  frame(m, 20);
  EXPECT_EQ(b->GetTooltipState(), cWidgetTooltip::kShown);
  // A tap while it is up is ignored (and left for others).
  m_group.Take();
  GUI::sGestureData tap;
  tap.m_TouchId = finger.id;
  tap.m_Type = GUI::sGestureData::kTap;
  rvtest::aimGuiTouch(tap, 0, y);
  b->OnGesture(tap);
  EXPECT_EQ(tap.m_Flags & GUI::sGestureData::kConsumed, 0);
  EXPECT_EQ(m_group.Take(), std::vector<s32>{});
  EXPECT_EQ(sounds.size(), 1u);
  finger.touch(GUI::sTouchEventData::kEnded, 0, y);
  EXPECT_EQ(b->GetTooltipState(), cWidgetTooltip::kHiding);
  frame(m, 20);
  EXPECT_EQ(b->GetTooltipState(), cWidgetTooltip::kHidden);
  EXPECT_FALSE(tip.GetNode()->IsVisible());
  // The tooltip key written by the options wins over the Data node's.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(b->GetTooltip().data()), b->GetTooltip().length()),
            u"Start a game");
  b->m_TooltipKey.set(PureString("MENU_PLAY"));
  EXPECT_EQ(b->GetTooltip().length(), 4);
  EXPECT_EQ(b->GetDMDClipName(), PureString("play_clip"));
  close(m);
}

// The confirm button: refused while the button flies in (busy), a press
// clicks with the press sound, a repeat or a hold is taken and ignored,
// other buttons are not taken. A disabled button still clicks.
TEST_F(GuiMenuSetTest, MenuButtonConfirmAndFocus) {
  auto m = row();
  auto* b = new cMenuButtonComponent(&m_group, m, PureString("Root.Buttons.Menu03"), 2, 0.1f);
  b->Activate();
  GUI::sButtonEventData press = button(GUI::kButtonConfirm);
  EXPECT_FALSE(b->OnButtonEvent(press));
  settle(m, *b);
  m_group.Take();
  b->OnFocused();
  b->OnFocused();
  struct Row {
    GUI::sButtonEventData event;
    bool taken;
    std::vector<s32> events;
  };
  const Row rows[] = {
      {button(GUI::kButtonConfirm), true, {0}},
      {button(GUI::kButtonConfirm, GUI::sButtonEventData::kRepeated), true, {}},
      {button(GUI::kButtonConfirm, GUI::sButtonEventData::kHeld), true, {}},
      {button(GUI::kButtonRight), false, {}},
  };
  EXPECT_EQ(m_group.Take(), std::vector<s32>{1});  // focused once
  for (const Row& row : rows) {
    GUI::sButtonEventData e = row.event;
    EXPECT_EQ(b->OnButtonEvent(e), row.taken);
    EXPECT_EQ(m_group.Take(), row.events);
  }
  b->Disable();
  EXPECT_FALSE(b->IsNavigationActive());
  EXPECT_TRUE(b->OnButtonEvent(press));
  EXPECT_EQ(m_group.Take(), std::vector<s32>{0});
  // Focus lost raises nothing.
  b->OnFocusLost();
  EXPECT_EQ(m_group.Take(), std::vector<s32>{});
  close(m);
}

// --- Captions.

// A caption node with ToUpperCase shows the text upper-cased with the
// fixed table ("été" as "ÉTÉ"); a caption key set while inactive is
// looked up at activation; a text set with the key cleared survives a
// re-activation, one set without clearing gives way to the key again.
TEST_F(GuiMenuSetTest, CaptionsAreUpperCasedAndAClearedKeyStaysCleared) {
  auto m = row();
  auto* upper = new cMenuButtonComponent(&m_group, m, PureString("Root.Buttons.Menu01"), 0, -1.0f);
  auto* plain = new cMenuButtonComponent(&m_group, m, PureString("Root.Buttons.Menu02"), 1, -1.0f);
  EXPECT_TRUE(upper->IsCaptionUpperCase());
  EXPECT_FALSE(plain->IsCaptionUpperCase());
  const auto width = [&](cMenuButtonComponent* b) { return textWidth(b->GetNodeOwner(), "Caption"); };
  EXPECT_TRUE(upper->SetCaption(PureString("MENU_SUMMER")));  // stored only
  EXPECT_EQ(width(upper), 0.0f);
  upper->Activate();
  plain->Activate();
  const f32 summerUpper = width(upper);
  EXPECT_GT(summerUpper, 0.0f);
  plain->SetCaption(ucs2(u"\u00c9T\u00c9"), false);
  EXPECT_FLOAT_EQ(width(plain), summerUpper);
  plain->SetCaption(ucs2(u"\u00e9t\u00e9"), false);
  EXPECT_NE(width(plain), summerUpper);

  // Cleared: the text stays through a re-activation.
  upper->SetCaption(ucs2(u"Quit"), true);
  EXPECT_EQ(upper->GetCaptionKey().length(), 0);
  plain->SetCaption(ucs2(u"QUIT"), false);
  const f32 quit = width(plain);
  EXPECT_FLOAT_EQ(width(upper), quit);
  upper->Deactivate();
  upper->Deactivated();
  upper->Activate();
  EXPECT_FLOAT_EQ(width(upper), quit);
  // Not cleared: the key's text comes back.
  upper->SetCaption(PureString("MENU_PLAY"));
  upper->SetCaption(ucs2(u"Quit"), false);
  upper->Deactivate();
  upper->Deactivated();
  upper->Activate();
  plain->SetCaption(ucs2(u"PLAY"), false);
  EXPECT_FLOAT_EQ(width(upper), width(plain));
  close(m);
}

// --- The METRO variant.

TEST_F(GuiMenuSetTest, MetroMenuButtonAppearsPressesAndLeaves) {
  auto m = row();
  auto* b = make<cMETROMenuButtonComponent>(m, "cMETROMenuButtonComponent", "Root.Buttons.Menu04", 5);
  ASSERT_NE(b, nullptr);
  // No Icon: refused.
  EXPECT_FALSE(b->IsUsable());
  EXPECT_GE(logged("no node 'Root.Buttons.Menu04.Icon'"), 1u);
  m_group.RemoveComponent(b);
  delete b;
  // With an Icon: the default delay of -1 shows it at once.
  auto withIcon = movie("metro.cfg",
                        "Root = { Class = cGUIRVModelNode File = menuset.rvm\n" +
                            std::string(menuButtonNode(4)).insert(menuButtonNode(4).rfind("    }"),
                                                                  "    Icon = { Class = cGUIRVPlaneNode Plane = icon "
                                                                  "DefaultTextureName = white.rvt }\n") +
                            "}\n");
  withIcon->Show();
  b = make<cMETROMenuButtonComponent>(withIcon, "cMETROMenuButtonComponent", "Root.Menu04", 5);
  ASSERT_TRUE(b->IsUsable());
  EXPECT_FLOAT_EQ(b->GetAppearDelay(), -1.0f);
  b->Activate();
  EXPECT_TRUE(rootShown(*b));
  b->Update(kFrame);
  EXPECT_EQ(b->GetAppearState(), sMenuButtonAppear::kSettled);
  m_group.Take();
  // The controller of the press is kept (0xFFFE as -1), a tap keeps -1.
  GUI::sButtonEventData pad = button(GUI::kButtonConfirm, GUI::sButtonEventData::kPressed, 3);
  EXPECT_TRUE(b->OnButtonEvent(pad));
  EXPECT_EQ(b->m_Controller, 3);
  GUI::sButtonEventData none = button(GUI::kButtonConfirm, GUI::sButtonEventData::kPressed, 0xFFFE);
  EXPECT_TRUE(b->OnButtonEvent(none));
  EXPECT_EQ(b->m_Controller, -1);
  b->m_Controller = 7;
  rvtest::Finger<cBasicNavComponent> finger{*b};
  finger.touch(GUI::sTouchEventData::kBegan, 0, kRowY[3]);
  finger.gesture(GUI::sGestureData::kTap, 0, kRowY[3]);
  EXPECT_EQ(b->m_Controller, -1);
  EXPECT_EQ(m_group.Take(), (std::vector<s32>{0, 0, 1, 0}));
  // Leaving after the appear plays "out" (state 32), then hides (33).
  b->Deactivate();
  EXPECT_EQ(b->GetAppearState(), sMenuButtonAppear::kOutPlaying);
  EXPECT_TRUE(b->IsBusy());
  frame(withIcon, 20);
  EXPECT_EQ(b->GetAppearState(), sMenuButtonAppear::kOutPlaying + 1);
  EXPECT_FALSE(rootShown(*b));
  EXPECT_FALSE(b->IsBusy());
  close(withIcon);
  close(m);
  m_log.messages.clear();
}

// --- The switch's touch buttons.

// PrevButton and NextButton by touch step the switch as left and right
// do, with "settings_onoff"; and a touch on them does not reach the
// switch's own area.
TEST_F(GuiMenuSetTest, SwitchTouchButtonsStepLikeLeftAndRight) {
  Rv::SharedPointer<cGUIRVMovie> m;
  Page p = page(m);
  ASSERT_NE(p.sw, nullptr);
  ASSERT_TRUE(p.sw->CreateTouchButtons());
  rvtest::GuiSoundTable table(*s_rig);
  auto& sounds = s_rig->holder().sounds;
  sounds.clear();
  m_group.Take();
  rvtest::Finger<cBasicNavComponent> finger{*p.sw};
  const auto tap = [&](f32 x) {
    finger.touch(GUI::sTouchEventData::kBegan, x, -0.32f);
    finger.gesture(GUI::sGestureData::kTap, x, -0.32f);
    finger.touch(GUI::sTouchEventData::kEnded, x, -0.32f);
    frame(m, 12);  // the fade out and in
  };
  tap(1.08f);  // next
  EXPECT_EQ(p.sw->GetSelected(), 1);
  tap(1.08f);  // next wraps
  EXPECT_EQ(p.sw->GetSelected(), 0);
  tap(0.78f);  // previous wraps
  EXPECT_EQ(p.sw->GetSelected(), 1);
  tap(0.78f);
  EXPECT_EQ(p.sw->GetSelected(), 0);
  EXPECT_EQ(m_group.Take(), (std::vector<s32>{4, 4, 4, 4}));
  EXPECT_EQ(rvtest::GuiSoundTable::Names(sounds), std::vector<std::string>(4, "settings_onoff"));
  // The same steps by the keys.
  for (s32 code : {GUI::kButtonRight, GUI::kButtonRight, GUI::kButtonLeft}) {
    GUI::sButtonEventData e = button(code);
    p.sw->OnButtonEvent(e);
    frame(m, 12);
  }
  EXPECT_EQ(p.sw->GetSelected(), 1);
  // Inactive, the touch buttons take nothing.
  p.sw->Deactivate();
  tap(1.08f);
  EXPECT_EQ(p.sw->GetSelected(), 1);
  close(m);
}

// --- Bad input.

// Broken widget movies are refused with a message naming the movie and
// the path; the page's other widgets go on. A row number beyond the
// movie's buttons leaves that button inactive, logged; a caption over 256
// characters is cut, a surrogate pair kept whole.
TEST_F(GuiMenuSetTest, BrokenWidgetsAreRefusedAndThePageGoesOn) {
  Rv::SharedPointer<cGUIRVMovie> m;
  Page p = page(m);
  ASSERT_NE(p.sw, nullptr);
  auto bad = movie("broken.cfg", brokenMovie());
  bad->Show();
  struct Row {
    const char* path;
    const char* message;
  };
  const Row rows[] = {
      {"Root.Broken.Menu02", "no node 'Root.Broken.Menu02.Caption'"},
      {"Root.Broken.Menu03", "no clip 'select'"},
      {"Root.Broken.NoAnim", "no node 'Root.Broken.NoAnim.Anim'"},
      {"Root.Broken.NoNext", "no node 'Root.Broken.NoNext.NextButton'"},
      {"Root.Buttons.Menu06", "no node 'Root.Buttons.Menu06'"},
  };
  std::vector<GUI::cGUIComponent*> broken;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    m_log.messages.clear();
    GUI::cGUIComponent* c = nullptr;
    const std::string path = row.path;
    if (path.find("Menu0") != std::string::npos) {
      c = new cMenuButtonComponent(&m_group, bad, PureString(row.path), 9, 0.0f);
    } else if (path.find("NoAnim") != std::string::npos) {
      c = make<cMenuSetButtonComponent>(bad, "cMenuSetButtonComponent", row.path, 9);
    } else {
      c = make<cMenuSetSwitchComponent>(bad, "cMenuSetSwitchComponent", row.path, 9);
    }
    ASSERT_NE(c, nullptr);
    EXPECT_GE(logged(row.message), 1u);
    EXPECT_GE(logged("broken.cfg"), 1u);
    c->Activate();
    EXPECT_FALSE(c->IsActive());
    GUI::sButtonEventData press = button(GUI::kButtonConfirm);
    EXPECT_FALSE(static_cast<cBasicNavComponent*>(c)->OnButtonEvent(press));
    broken.push_back(c);
  }
  // The row of the page's movie ends after one button.
  cMenuButtonComponent* made[4] = {};
  EXPECT_EQ(cMenuButtonComponent::CreateRow(&m_group, m, made, 4), 1);
  // The page goes on.
  m_group.Take();
  GUI::sButtonEventData right = button(GUI::kButtonRight);
  p.sw->OnButtonEvent(right);
  GUI::sButtonEventData press = button(GUI::kButtonConfirm);
  EXPECT_TRUE(p.set->OnButtonEvent(press));
  EXPECT_TRUE(p.menu->OnButtonEvent(press));
  EXPECT_EQ(m_group.Take(), (std::vector<s32>{4, 0, 0}));
  frame(m, 30);

  // Captions: 300 characters are cut to 256; with a surrogate pair across
  // the cut, to 255.
  m_log.messages.clear();
  std::u16string longText(300, u'a');
  p.menu->SetCaption(ucs2(longText), false);
  EXPECT_GE(logged("cut to 256"), 1u);
  longText[255] = 0xD83D;
  longText[256] = 0xDE00;
  p.menu->SetCaption(ucs2(longText), false);
  EXPECT_GE(logged("cut to 255"), 1u);
  // A caption key over 64 bytes is refused.
  EXPECT_FALSE(p.menu->SetCaption(PureString(std::string(65, 'K').c_str())));
  EXPECT_GE(logged("longer than 64 bytes"), 1u);
  close(m);
  bad->Hide();
  m_log.messages.clear();
}

// --- Per-frame allocation.

TEST_F(GuiMenuSetTest, ThousandFramesOfAPageCyclingFocusAllocateNothing) {
  Rv::SharedPointer<cGUIRVMovie> m;
  Page p = page(m);
  ASSERT_NE(p.slider, nullptr);
  cBasicNavComponent* column[] = {p.menu, p.set, p.sw, p.slider};
  s_rig->holder().sounds.clear();
  s_rig->holder().sounds.reserve(4096);
  const auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      if (i % 25 == 0) {
        for (cBasicNavComponent* c : column) c->OnFocusLost();
        column[(i / 25) % 4]->OnFocused();
      }
      if (i % 25 == 10) {
        GUI::sButtonEventData e = button(i % 50 == 10 ? GUI::kButtonRight : GUI::kButtonConfirm);
        for (cBasicNavComponent* c : column) {
          if (c->IsFocused()) c->OnButtonEvent(e);
        }
      }
      frame(m);
    }
  };
  frames(100);
  m_group.Take();
  rvtest::AllocationCounter counter;
  frames(1000);
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_GE(m_group.Count(cGUIButtonComponent::kEventFocused), 40);
  EXPECT_GE(m_group.Count(cGUIChooserBase::kEventChanged), 5);
  close(m);
}

// --- Seen.

// A settings page: the menu button "PLAY" (upper-cased) over the switch
// "Sound" with its right lamp lit and the slider "Volume" at 0.75; the
// switch has the focus.
TEST_F(GuiMenuSetTest, SettingsPageWithAMenuButtonASwitchAndASlider) {
  Rv::SharedPointer<cGUIRVMovie> m;
  Page p = page(m);
  ASSERT_NE(p.sw, nullptr);
  GUI::sButtonEventData right = button(GUI::kButtonRight);
  p.sw->OnButtonEvent(right);
  p.sw->OnFocused();
  frame(m, 30);
  ASSERT_EQ(p.sw->GetSelected(), 1);
  auto* font = static_cast<GUI::cGUIRVFont*>(lib().GetFontStorage().GetFont(0));
  EXPECT_TRUE(rvtest::matchesGolden(
      "gui_menu_set",
      rvtest::drawGuiFrame(m_scene, *s_rig->holder().context, *s_rig->holder().graphics, font, kHalfView), 64, 64,
      8));
  close(m);
}

}  // namespace

namespace {

// The page on a window of the offscreen driver: the keys and a virtual
// game controller go through the shell's controls and the GUI input to a
// rig layer, which hands its buttons to the page's navigation layout.
class GuiMenuSetWindowTest : public GuiMenuSetTest {
 protected:
  static void SetUpTestSuite() {
    if (!OpenRig("gui_menu_set_window", true)) return;
    SetUpFiles();
  }
  void SetUp() override {
    GuiMenuSetTest::SetUp();
    if (HasFatalFailure()) return;
    m_layer = new rvtest::GuiRigLayer;
    m_layer->SetLayerName(Rv::String("page"));
    GUI::gGUI.AddGUILayer(m_layer);
    s_rig->frames(2);
    m_width = displayManager.width();
    m_height = displayManager.height();
    // The auto-navigation reaches a hundredth of the display per unit.
    displayManager.onDisplayResized(256, 256);
  }
  void TearDown() override {
    displayManager.onDisplayResized(m_width, m_height);
    GUI::gGUI.RemoveGUILayer(PureString("page"));
    GuiMenuSetTest::TearDown();
  }
  void pageFrame(Rv::SharedPointer<cGUIRVMovie>& m, GUI::cGUINavigationLayout& layout) {
    s_rig->frame(kFrame);
    for (rvtest::GuiRigLayer::Button b : m_layer->buttons) layout.OnButtonEvent(b.event);
    m_layer->buttons.clear();
    m_layer->touches.clear();
    m_layer->gestures.clear();
    frame(m);
  }

  rvtest::GuiRigLayer* m_layer = nullptr;
  s32 m_width = 0, m_height = 0;
};

// The column (menu button, menu-set button, switch, slider) with its
// auto-navigation as the layout: down and up move the focus, right steps
// the focused switch, confirm clicks the focused menu-set button once, up
// from the top wraps to the bottom; the keys and the pad give the same
// path.
TEST_F(GuiMenuSetWindowTest, KeysAndPadMoveTheFocusDownTheColumnAlike) {
  ASSERT_TRUE(s_rig->error().empty()) << s_rig->error();
  Rv::SharedPointer<cGUIRVMovie> m;
  Page p = page(m);
  ASSERT_NE(p.slider, nullptr);
  cBasicNavComponent* column[] = {p.menu, p.set, p.sw, p.slider};
  tQOMAutoNavList list;
  p.menu->GetAutoNav().AddTo(list);
  p.set->GetAutoNav().AddTo(list);
  p.sw->GetAutoNav().AddTo(list);
  p.slider->GetAutoNav().AddTo(list);
  ASSERT_EQ(list.count(), 4);
  GUI::cGUINavigationLayout layout;
  layout.SetNavigationFunction(&QOMAutoNavigate, &list);
  for (cQOMAutoNavInterfaceBase* entry : list) entry->SetNavigationLayout(&layout);
  const auto focused = [&] {
    for (s32 i = 0; i < 4; ++i) {
      if (column[i]->IsFocused()) return i;
    }
    return -1;
  };
  struct State {
    s32 focused, selected, clicks;
    bool operator==(const State& o) const {
      return focused == o.focused && selected == o.selected && clicks == o.clicks;
    }
  };
  // 0 down, 1 up, 2 right, 3 confirm.
  const s32 moves[] = {0, 3, 0, 2, 0, 1, 1, 1, 1};
  const auto run = [&](auto&& hold) {
    p.sw->SetSelected(0);
    frame(m, 12);
    layout.SetDefault(&p.menu->GetNavigationNode());
    layout.SetFocused(&p.menu->GetNavigationNode());
    layout.Enable();
    m_group.Take();
    std::vector<State> states;
    for (s32 move : moves) {
      hold(move, true);
      pageFrame(m, layout);
      hold(move, false);
      for (int i = 0; i < 15; ++i) pageFrame(m, layout);
      states.push_back({focused(), p.sw->GetSelected(), m_group.Count(cGUIButtonComponent::kEventClicked)});
    }
    layout.Disable();
    return states;
  };
  const s32 keys[] = {SDL_SCANCODE_DOWN, SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN};
  const s32 pads[] = {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                      SDL_CONTROLLER_BUTTON_A};
  const std::vector<State> byKeys = run([&](s32 which, bool down) { s_rig->pushKey(keys[which], down); });
  ASSERT_TRUE(s_rig->attachVirtualPad()) << SDL_GetError();
  s_rig->frame();
  const std::vector<State> byPad = run([&](s32 which, bool down) { s_rig->padButton(pads[which], down); });
  const std::vector<State> expected = {
      {1, 0, 0}, {1, 0, 1}, {2, 0, 1}, {2, 1, 1}, {3, 1, 1}, {2, 1, 1}, {1, 1, 1}, {0, 1, 1}, {3, 1, 1},
  };
  ASSERT_EQ(byKeys.size(), expected.size());
  ASSERT_EQ(byPad.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(byKeys[i] == expected[i]) << "step " << i << ": " << byKeys[i].focused << " " << byKeys[i].selected
                                          << " " << byKeys[i].clicks;
    EXPECT_TRUE(byPad[i] == expected[i]) << "step " << i << ": " << byPad[i].focused << " " << byPad[i].selected
                                         << " " << byPad[i].clicks;
  }
  for (cQOMAutoNavInterfaceBase* entry : list) entry->SetNavigationLayout(nullptr);
  close(m);
}

}  // namespace
