// The game's buttons in the GUI rig (one headless context for the suite):
// the animated button's focus machine frame by frame, the order of its
// events on touches, the pressable button's repeat, the tooltip, the
// layout adapter, the shortcut button's width and hit test, what the
// METRO back button, the plane button and the QB3 variants do
// differently, broken button movies and the allocation-free frame; and on
// a window of the offscreen driver, the SDL mouse as the touch and the
// keys and a virtual game controller moving the focus along the row.
//
// The fixture model is written with the model writer: three buttons side
// by side (an "area" rectangle 0.2 x 0.1, an "icon" plane, a "selection"
// quad and a "tooltip" quad each), a caption rectangle and the text
// material. The clips come from rvapack: the button's "in" 0-0.2 s, "out"
// 0.2-0.4 s, "select" 0.4-0.6 s, "hit" 0.6-0.8 s, "default" 0.8-1 s; the
// tooltip's "popup" (clip 0, showing) 0-0.2 s and "hide" 0.2-0.4 s.
#include "GUI/GUI.h"
#include "GUI/GUIComponent.h"
#include "GUI/GUIInput.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUINavigation.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/GUITouchHandler.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/GUIShortcutButton.h"
#include "QOM_GUI/Components/MenuSetWidgets.h"

#include "support/AllocationCounter.h"
#include "support/GuiFinger.h"
#include "support/GuiMovieFrame.h"
#include "support/EventRecordingGroup.h"
#include "support/GuiQuietLayer.h"
#include "support/GuiSceneTouchLayer.h"
#include "support/GuiWindowSuite.h"
#include "support/TextMaterialDesc.h"
#include "support/TextureFileBytes.h"
#include "GUI/GUIRVAnimNode.h"
#include "Game/DisplayManager.h"

#include "rv/graphics/EffectMaterial.h"
#include "rv/scene/Animation.h"
#include "rv/scene/Space.h"
#include "GUI/GUIRVModelNode.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <string>
#include <vector>

namespace {

using Rv::PureString;
constexpr f32 kFrame = 1.0f / 60.0f;

std::string buttonsModel() {
  std::string text =
      "material quad effect gui_textured.fx priority 3\nparam textureSampler texture white.rvt\n"
      + rvtest::textMaterialLines() +
      "node buttons {\n"
      "  node text_keeper {\n    mesh quad.obj material text\n    scale 0.01 0.01 1\n    translate 5 5 0\n  }\n"
      "  node caption {\n    rectangle 2 0.2\n    translate 0 -0.2 0\n  }\n";
  for (int i = 0; i < 3; ++i) {
    const std::string x = std::to_string(-0.22f + 0.22f * f32(i));
    const std::string n = std::to_string(i);
    text += "  node area" + n + " {\n    rectangle 0.2 0.1\n    translate " + x + " 0 0\n  }\n";
    text += "  node icon" + n + " {\n    mesh quad.obj material quad\n    scale 0.02 0.02 1\n    translate " + x +
            " 0 0\n  }\n";
    text += "  node sel" + n + " {\n    mesh quad.obj material quad\n    scale 0.1 0.01 1\n    translate " + x +
            " -0.06 0\n  }\n";
    text += "  node tip" + n + " {\n    mesh quad.obj material quad\n    scale 0.08 0.02 1\n    translate " + x +
            " 0.1 0\n  }\n";
  }
  return rvtest::writeGuiModel(text + "}\n");
}

// Button i's node: the full set of children (without "Anim" when noAnim).
std::string buttonNode(int i, bool noAnim = false, bool data = true) {
  const std::string n = std::to_string(i);
  std::string text = "  B" + n + " = { Class = cGUIRVGroupNode\n";
  if (!noAnim) text += "    Anim = { Class = cGUIRVAnimNode File = button.rva }\n";
  text += "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = area" + n + " }\n";
  text += "    Icon = { Class = cGUIRVPlaneNode Plane = icon" + n + " DefaultTextureName = white.rvt }\n";
  text += "    Selection = { Class = cGUIRVPlaneNode Plane = sel" + n + " }\n";
  text += "    Tooltip = { Class = cGUIRVGroupNode Plane = { Class = cGUIRVPlaneNode Plane = tip" + n +
          " }\n      Anim = { Class = cGUIRVAnimNode File = tip.rva } }\n";
  if (data) text += "    Data = { Class = cGUIRVDataNode Tooltip = TIP_KEY }\n";
  return text + "  }\n";
}

std::string buttonsMovie(bool noAnim = false) {
  std::string text = "Root = { Class = cGUIRVModelNode File = buttons.rvm\n";
  for (int i = 0; i < 3; ++i) text += buttonNode(i, noAnim && i == 0, i != 2);
  return text + "}\n";
}

using RecordingGroup = rvtest::EventRecordingGroup;

bool confirm(cBasicNavComponent& to) {
  GUI::sButtonEventData e;
  e.m_Button = 0;
  e.m_Kind = GUI::sButtonEventData::kPressed;
  return to.OnButtonEvent(e);
}

std::u16string text16(const Rv::PureUcs2& text) {
  std::u16string out;
  for (s32 i = 0; i < text.length(); ++i) out += char16_t(text[i]);
  return out;
}

f32 centreX(int i) { return -0.22f + 0.22f * f32(i); }

class GuiButtonsTest : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() { OpenSuite(false); }
  // The rig (with window, one of the offscreen driver with its view) and
  // the suite's files.
  static void OpenSuite(bool window) {
    if (!OpenRig("gui_buttons", window)) return;
    if (window && !s_rig->attachView()) ADD_FAILURE() << "no view on the rig's window";
    addTextFiles("buttons.rvm");
    s_rig->addFile("gui/gfx/button.rva", rvaFile("button", "length 10\nrate 10\nloop 0\nclip in 0 2\n"
                                                           "clip out 2 4\nclip select 4 6\nclip hit 6 8\n"
                                                           "clip default 8 10\n"));
    s_rig->addFile("gui/gfx/tip.rva", rvaFile("tip", "length 4\nrate 10\nloop 0\nclip popup 0 2\nclip hide 2 4\n"));
    s_rig->addFile("gui/gfx/buttons.rvm", buttonsModel());
    // A second texture, told apart from the model's own white one.
    s_rig->addFile("gui/gfx/red.rvt", rvtest::pixelTexture(255, 0, 0));
    s_rig->addFile("gui/gfx/lamp.rvm",
                   rvtest::writeGuiModel("material quad effect gui_textured.fx priority 3\n"
                                         "param textureSampler texture white.rvt\nnode lamp {\n"
                                         "  node gui_choser_off {\n    mesh quad.obj material quad\n"
                                         "    scale 0.01 0.01 1\n  }\n"
                                         "  node gui_choser_on {\n    mesh quad.obj material quad\n"
                                         "    scale 0.01 0.01 1\n  }\n}\n"));
    s_rig->holder().texts["TIP_KEY"] = u"Restore the table";
    s_rig->holder().texts["SHORT"] = u"Play";
    s_rig->holder().texts["LONG"] = u"Play the table";
    s_rig->initialize();
  }

  // The movie shown and three buttons of class T in a recording group,
  // activated.
  template <class T>
  std::vector<T*> buttons(Rv::SharedPointer<cGUIRVMovie>& m, f32 delay, bool noAnim = false) {
    m = movie("buttons.cfg", buttonsMovie(noAnim));
    m->Show();
    std::vector<T*> made;
    for (int i = 0; i < 3; ++i) {
      made.push_back(new T(&m_group, m, PureString(("Root.B" + std::to_string(i)).c_str()), 10 + i, delay));
    }
    m_group.PostInitialize();
    m_group.Activate();
    return made;
  }
  void frame(Rv::SharedPointer<cGUIRVMovie>& m, int n = 1) {
    for (int i = 0; i < n; ++i) {
      m->Process(kFrame);
      m_group.Update(kFrame);
    }
  }
  // Frames until the button rests (its player stopped, not busy).
  void settle(Rv::SharedPointer<cGUIRVMovie>& m, cButtonSetButton& b) {
    for (int i = 0; i < 200 && (b.IsBusy() || b.GetState() == cButtonSetButton::kAnimating ||
                                b.GetState() == cButtonSetButton::kWaiting);
         ++i) {
      frame(m);
    }
  }

  // Deactivates the group and hides the movie; with remove the buttons go.
  void close(Rv::SharedPointer<cGUIRVMovie>& m, bool remove = false) {
    m_group.Deactivate();
    m_group.Deactivated();
    m->Hide();
    while (remove && m_group.GetComponentCount() > 0) {
      GUI::cGUIComponent* gone = m_group.GetComponentByIndex(0);
      m_group.RemoveComponent(gone);
      delete gone;
    }
  }

  RecordingGroup m_group;
};

// --- Registration.

TEST_F(GuiButtonsTest, RegisteredNamesParentsAndInterfaces) {
  struct Row {
    const char* name;
    const char* parent;  // null: none checked
    bool creatable;
    bool autoNav;
  };
  const Row rows[] = {
      {"cGUIButtonComponent", "cBasicNavComponent", false, false},
      {"cButtonSetButton", "cGUIButtonComponent", true, true},
      {"cMETROButtonComponent", "cGUIButtonComponent", true, true},
      {"cMETROBackButton", "cMETROButtonComponent", true, true},
      {"cGUIMultiScreenButton", "cButtonSetButton", true, true},
      {"cSimpleLabelButton", nullptr, false, false},
      {"cGUIRVPlaneButton", nullptr, false, false},
      {"cMenuSetBasicComponent", "cGUIButtonComponent", false, false},
      {"cMenuSetButtonComponent", "cMenuSetBasicComponent", true, true},
      {"cMenuSetChooserBaseComponent", "cMenuSetBasicComponent", false, false},
      {"cMenuSetSwitchComponent", "cMenuSetChooserBaseComponent", true, true},
      {"cSimpleGUIButtonComponent", "cGUIButtonComponent", true, false},
      {"cPressableGUIButton", "cButtonSetButton", true, true},
      {"cQB3ButtonSetButton", "cGUIButtonComponent", true, true},
      {"cQB3InfoPageNumber", "cQB3ButtonSetButton", true, true},
      {"cGUIShortcutButton", "cGUIButtonComponent", false, false},
  };
  cClassRTIRegistry& registry = cClassRTIRegistry::GetInstance();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cClassRTIBase* rti = registry.GetClass(PureString(row.name));
    ASSERT_NE(rti, nullptr);
    EXPECT_EQ(rti->IsCreatable(), row.creatable);
    if (row.parent) EXPECT_TRUE(rti->IsInstanceOf(registry.GetClass(PureString(row.parent))));
    if (!row.creatable) continue;
    // Made by name: no delay, no movie; it takes part in layouts (and in
    // auto-navigation where the family does).
    cObjectPtr object = rti->CreateObject();
    ASSERT_FALSE(object.IsNull());
    EXPECT_NE(object.GetInterface<GUI::cGUILayoutObjectInterface>(), nullptr);
    EXPECT_EQ(object.GetInterface<cQOMAutoNavInterfaceBase>() != nullptr, row.autoNav);
    EXPECT_NE(object.GetInterface<GUI::cGUINavigationNode>(), nullptr);
    rti->DestroyObject(object);
  }
}

// --- The focus machine.

TEST_F(GuiButtonsTest, FocusMachineByFrame) {
  Rv::SharedPointer<cGUIRVMovie> m;
  auto bs = buttons<cButtonSetButton>(m, 0.1f);
  cButtonSetButton& b = *bs[0];
  ASSERT_TRUE(b.IsUsable());
  ASSERT_NE(b.Anim(), nullptr);
  ASSERT_NE(b.Anim()->GetAnimation(), nullptr);
  EXPECT_TRUE(b.GetNodeOwner().IsVisible());

  // The appear delay of 0.1 s holds state 1 for six frames at 1/60 s.
  enum Input { kNone, kFocus, kConfirm, kLose };
  struct Row {
    int frames;
    Input input;
    s32 state;                 // after the input and the frames
    std::vector<s32> events;   // raised by the input
    bool consumed;
    const char* clip;          // the clip active after the input (null: any)
  };
  EXPECT_EQ(b.GetState(), cButtonSetButton::kWaiting);
  const Row rows[] = {
      {5, kNone, cButtonSetButton::kWaiting, {}, false, "in"},
      // The sixth frame ends the 0.1 s (give or take rounding), the
      // seventh at the latest.
      {2, kNone, cButtonSetButton::kAnimating, {}, false, "in"},
      {15, kNone, cButtonSetButton::kIdle, {}, false, nullptr},    // "in" over, not focused
      {0, kFocus, cButtonSetButton::kSelected, {1}, false, "select"},
      {0, kConfirm, cButtonSetButton::kSelected, {}, false, "select"},  // busy: refused
      {15, kNone, cButtonSetButton::kSelected, {}, false, nullptr},
      {0, kConfirm, cButtonSetButton::kClicked, {0}, true, "hit"},
      {15, kNone, cButtonSetButton::kClicked, {}, false, nullptr},
      {0, kLose, cButtonSetButton::kIdle, {2}, false, "default"},
  };
  const auto clipName = [&](u8 clip) -> std::string {
    Rv::Fp::Animation* a = b.Anim()->GetAnimation();
    if (clip == cGameGUIRVAnim::kNoClip || !a || clip >= a->clips().count()) return "";
    const PureString name = a->clips()[clip].name();
    return std::string(name.data(), size_t(name.length()));
  };
  int row = 0;
  for (const Row& r : rows) {
    m_group.Take();
    bool consumed = false;
    switch (r.input) {
      case kFocus: b.OnFocused(); break;
      case kConfirm: consumed = confirm(b); break;
      case kLose: b.OnFocusLost(); break;
      default: break;
    }
    const std::vector<s32> events = m_group.Take();
    if (r.clip) EXPECT_EQ(clipName(b.Anim()->GetActiveClip()), r.clip) << "row " << row;
    frame(m, r.frames);
    EXPECT_EQ(b.GetState(), r.state) << "row " << row;
    EXPECT_EQ(events, r.events) << "row " << row;
    EXPECT_EQ(consumed, r.consumed) << "row " << row;
    ++row;
  }
  close(m);
}

TEST_F(GuiButtonsTest, ConfirmOnAnUnselectedButtonSelectsItAndClicks) {
  Rv::SharedPointer<cGUIRVMovie> m;
  auto bs = buttons<cButtonSetButton>(m, 0.0f);
  cButtonSetButton& b = *bs[1];
  settle(m, b);
  ASSERT_EQ(b.GetState(), cButtonSetButton::kIdle);
  m_group.Take();
  // Not selected: the press only selects it, and still clicks.
  EXPECT_TRUE(confirm(b));
  EXPECT_EQ(b.GetState(), cButtonSetButton::kSelected);
  EXPECT_EQ(m_group.Take(), std::vector<s32>{0});
  // Other codes and held presses fall through.
  GUI::sButtonEventData held;
  held.m_Kind = GUI::sButtonEventData::kHeld;
  EXPECT_FALSE(b.OnButtonEvent(held));
  GUI::sButtonEventData other;
  other.m_Button = 3;
  EXPECT_FALSE(b.OnButtonEvent(other));
  close(m);
}

// --- Touches.

// Touch down and up on a button, or dragged off it first, and the events
// that the button raises.
struct TouchCase {
  const char* name;
  bool layout;  // a navigation layout that is not enabled
  bool dragOff;
  std::vector<s32> events;
};
const TouchCase kTouchCases[] = {
    {"no layout", false, false, {1, 2, 0}},
    {"layout not enabled", true, false, {1, 0, 2}},
    {"dragged off", false, true, {1, 2}},
};

TEST_F(GuiButtonsTest, TouchEventOrder) {
  for (const TouchCase& c : kTouchCases) {
    Rv::SharedPointer<cGUIRVMovie> m;
    auto bs = buttons<cButtonSetButton>(m, 0.0f);
    cButtonSetButton& b = *bs[0];
    settle(m, b);
    GUI::cGUINavigationLayout layout;
    if (c.layout) b.GetNavigationNode().m_Layout = &layout;
    m_group.Take();
    const f32 x = centreX(0);
    rvtest::Finger<cBasicNavComponent> finger{b};
    finger.touch(GUI::sTouchEventData::kBegan, x, 0);
    finger.gesture(GUI::sGestureData::kStart, x, 0);
    if (c.dragOff) {
      finger.touch(GUI::sTouchEventData::kMoved, x, 0.2f);
      // The frame's update finds the touch gone from the button.
      b.GetTouchInputHandler().Update(kFrame);
      b.GetTouchInputHandler().Update(kFrame);
      finger.gesture(GUI::sGestureData::kScrollEnd, x, 0.2f);
    } else {
      finger.gesture(GUI::sGestureData::kTap, x, 0);
    }
    finger.touch(GUI::sTouchEventData::kEnded, x, 0);
    EXPECT_EQ(m_group.Take(), c.events) << c.name;
    b.GetNavigationNode().m_Layout = nullptr;
    close(m, true);  // the next case builds its own buttons
  }
}

TEST_F(GuiButtonsTest, PressableButtonRepeatsWhileHeld) {
  struct Case {
    f32 held;
    std::vector<f32> times;
  };
  const Case cases[] = {
      {1.2f, {0, 0.5f, 1.0f}},
      {2.0f, {0, 0.5f, 1.0f, 1.3f, 1.48f, 1.588f, 1.668f, 1.748f, 1.828f, 1.908f, 1.988f}},
  };
  for (const Case& c : cases) {
    Rv::SharedPointer<cGUIRVMovie> m;
    auto bs = buttons<cPressableGUIButton>(m, 0.0f);
    cPressableGUIButton& b = *bs[2];
    settle(m, b);
    m_group.Take();
    const f32 x = centreX(2);
    std::vector<f32> times;
    rvtest::Finger<cBasicNavComponent> finger{b};
    finger.touch(GUI::sTouchEventData::kBegan, x, 0);
    finger.gesture(GUI::sGestureData::kStart, x, 0);
    f32 t = 0;
    const auto note = [&] {
      for (s32 e : m_group.Take()) {
        if (e == 0) times.push_back(t);
      }
    };
    note();
    // Fine steps so that the times are exact to a millisecond.
    const f32 step = 0.001f;
    const int steps = int(c.held / step + 0.5f);
    for (int i = 0; i < steps; ++i) {
      t = f32(i + 1) * step;
      finger.touch(GUI::sTouchEventData::kMoved, x, 0);
      b.Update(step);
      note();
    }
    finger.touch(GUI::sTouchEventData::kEnded, x, 0);
    EXPECT_FALSE(b.IsPressed());
    for (int i = 0; i < 100; ++i) b.Update(step);
    note();
    ASSERT_EQ(times.size(), c.times.size()) << "held " << c.held;
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.times[i], 0.0011f * f32(i + 1)) << "event " << i;
    close(m, true);
  }
}

// --- Tooltip.

TEST_F(GuiButtonsTest, TooltipShowsAfterHalfASecond) {
  Rv::SharedPointer<cGUIRVMovie> m;
  auto bs = buttons<cButtonSetButton>(m, 0.0f);
  cButtonSetButton& b = *bs[0];
  settle(m, b);
  const std::u16string tip = text16(b.GetTooltip());
  EXPECT_EQ(tip, u"Restore the table");
  // Button 2 has no Data node: the empty text; a Data node without the
  // table's key: the fallback text.
  EXPECT_EQ(bs[2]->GetTooltip().length(), 0);

  auto& sounds = s_rig->holder().sounds;
  sounds.clear();
  const f32 x = centreX(0);
  rvtest::Finger<cBasicNavComponent> finger{b};
  finger.touch(GUI::sTouchEventData::kBegan, x, 0);
  EXPECT_EQ(b.GetTooltipState(), cButtonSetButton::kTipWaiting);
  // Still waiting after 29 frames (0.483 s), shown by the 31st.
  for (int i = 0; i < 29; ++i) {
    finger.touch(GUI::sTouchEventData::kMoved, x, 0);
    frame(m);
  }
  EXPECT_EQ(b.GetTooltipState(), cButtonSetButton::kTipWaiting);
  EXPECT_TRUE(sounds.empty());
  for (int i = 0; i < 2; ++i) {
    finger.touch(GUI::sTouchEventData::kMoved, x, 0);
    frame(m);
  }
  EXPECT_EQ(b.GetTooltipState(), cButtonSetButton::kTipShowing);
  EXPECT_EQ(sounds.size(), 1u);  // the pop-up, once
  for (int i = 0; i < 20; ++i) {
    finger.touch(GUI::sTouchEventData::kMoved, x, 0);
    frame(m);
  }
  EXPECT_EQ(b.GetTooltipState(), cButtonSetButton::kTipShown);
  EXPECT_EQ(sounds.size(), 1u);
  // A tap while it shows gives no click.
  m_group.Take();
  finger.gesture(GUI::sGestureData::kTap, x, 0);
  for (s32 e : m_group.Take()) EXPECT_NE(e, 0);
  // Leaving hides it.
  finger.touch(GUI::sTouchEventData::kEnded, x, 0);
  EXPECT_EQ(b.GetTooltipState(), cButtonSetButton::kTipHiding);
  frame(m, 20);
  EXPECT_EQ(b.GetTooltipState(), cButtonSetButton::kTipHidden);
  close(m);
}

TEST_F(GuiButtonsTest, TooltipKeyMissingFromTheTableGivesTheFallbackText) {
  auto m = movie("tip.cfg",
                 "Root = { Class = cGUIRVModelNode File = buttons.rvm\n" +
                     std::string(buttonNode(0)).replace(buttonNode(0).find("TIP_KEY"), 7, "NO_SUCH") + "}\n");
  m->Show();
  auto* b = new cButtonSetButton(&m_group, m, PureString("Root.B0"), 1, 0);
  m_group.PostInitialize();
  const std::u16string got = text16(b->GetTooltip());
  EXPECT_EQ(got, s_rig->holder().fallback);
  m->Hide();
}

// --- Seen.

TEST_F(GuiButtonsTest, RowOfThreeWithTheMiddleFocusedAndItsTooltip) {
  Rv::SharedPointer<cGUIRVMovie> m;
  auto bs = buttons<cButtonSetButton>(m, 0.0f);
  for (auto* b : bs) settle(m, *b);
  const f32 x = centreX(1);
  rvtest::Finger<cBasicNavComponent> finger{*bs[1]};
  finger.touch(GUI::sTouchEventData::kBegan, x, 0);
  for (int i = 0; i < 60; ++i) {
    finger.touch(GUI::sTouchEventData::kMoved, x, 0);
    frame(m);
  }
  ASSERT_TRUE(bs[1]->IsFocused());
  ASSERT_EQ(bs[1]->GetTooltipState(), cButtonSetButton::kTipShown);
  EXPECT_TRUE(rvtest::matchesGolden("gui_buttons",
                                    rvtest::drawGuiFrame(m_scene, *s_rig->holder().context, *s_rig->holder().graphics,
                                                         nullptr),
                                    64, 64, 8));
  finger.touch(GUI::sTouchEventData::kEnded, x, 0);
  close(m);
}

// --- The METRO and multi-screen buttons.

TEST_F(GuiButtonsTest, MetroAndMultiScreenButtonsFocus) {
  auto m = movie("metro.cfg", buttonsMovie());
  m->Show();
  // Created by name, then bound.
  auto* metro = new cMETROButtonComponent();
  metro->SetNode(m, PureString("Root.B0"));
  metro->SetId(3);
  m_group.AddComponent(metro);
  auto* multi = new cGUIMultiScreenButton(&m_group, m, PureString("Root.B1"), 4, 0);
  m_group.PostInitialize();
  ASSERT_TRUE(metro->IsUsable());
  cGUIRVMovieNodeOwner selection;
  selection.Set(m, PureString("Root.B0.Selection"));

  // Disabled while inactive: out of navigation, active after Activate.
  metro->Disable();
  metro->Activate();
  EXPECT_TRUE(metro->IsActive());
  EXPECT_FALSE(metro->IsNavigationActive());
  metro->Enable();
  EXPECT_TRUE(metro->IsNavigationActive());
  m_group.Take();
  metro->OnFocused();
  EXPECT_TRUE(selection.GetNode()->IsVisible());
  metro->OnFocusLost();
  EXPECT_FALSE(selection.GetNode()->IsVisible());
  EXPECT_EQ(m_group.Take(), std::vector<s32>{1});  // no event 2
  EXPECT_TRUE(confirm(*metro));
  EXPECT_EQ(m_group.Take(), std::vector<s32>{0});

  // A screen node whose layout is enabled keeps the focus on a leave.
  cGUIMultiScreenButton::cScreenNavNode node;
  GUI::cGUINavigationLayout layout;
  node.m_Layout = &layout;
  multi->SetScreenNavNode(&node);
  EXPECT_EQ(node.m_Button, multi);
  multi->Activate();
  settle(m, *multi);
  EXPECT_TRUE(node.IsNavigationActive());
  layout.Enable();
  multi->OnFocused();
  multi->OnTouchLeave(5);
  EXPECT_TRUE(multi->IsFocused());
  layout.Disable();
  multi->OnTouchLeave(5);
  EXPECT_FALSE(multi->IsFocused());
  multi->ClearScreenNavNode();
  EXPECT_EQ(multi->GetScreenNavNode(), nullptr);
  close(m);
}

// --- The METRO back button, the plane button and the QB3 variants.

// The texture in "textureSampler" of the space's first material.
const Rv::Texture* samplerTexture(Rv::Fp::Space* space) {
  const Rv::EffectMaterial* material = GUISpaceMaterial(space, 0);
  if (!material) return nullptr;
  for (const Rv::EffectMaterial::Parameter& p : material->parameters) {
    if (p.name == PureString("textureSampler")) return p.texture.get();
  }
  return nullptr;
}

// Button 0's node with its Icon's default texture red (the model's is
// white) and without the nodes the back button does not need.
std::string backButtonMovie(bool icon = true) {
  std::string text = "Root = { Class = cGUIRVModelNode File = buttons.rvm\n  B0 = { Class = cGUIRVGroupNode\n"
                     "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = area0 }\n";
  if (icon) text += "    Icon = { Class = cGUIRVPlaneNode Plane = icon0 DefaultTextureName = red.rvt }\n";
  return text + "  }\n}\n";
}

// Created by name: focus puts the Icon on its default texture, the loss
// back on the model's; activation chooses by the focus; Deactivate is
// Deactivated (the model's texture again, the node hidden). No Selection
// is needed, but the Icon is.
TEST_F(GuiButtonsTest, MetroBackButtonSwitchesItsIcon) {
  auto m = movie("back.cfg", backButtonMovie());
  m->Show();
  cClassRTIBase* rti = cClassRTIRegistry::GetInstance().GetClass(PureString("cMETROBackButton"));
  ASSERT_NE(rti, nullptr);
  cObjectPtr object = rti->CreateObject();
  auto* back = object.GetInterface<cMETROBackButton>();
  ASSERT_NE(back, nullptr);
  back->SetNode(m, PureString("Root.B0"));
  back->SetId(9);
  m_group.AddComponent(back);
  m_group.PostInitialize();
  ASSERT_TRUE(back->IsUsable());
  cGUIRVMovieNodeOwner iconNode;
  iconNode.Set(m, PureString("Root.B0.Icon"));
  cGUIRVPlaneNode* icon = iconNode.AsPlane();
  ASSERT_NE(icon, nullptr);
  const auto shows = [&] { return samplerTexture(icon->GetSpace()); };
  back->Activate();
  EXPECT_TRUE(back->IsActive());
  EXPECT_EQ(icon->GetTextureState(), cGUIRVPlaneNode::TEXTURE_OWN);
  const Rv::Texture* own = shows();
  const Rv::Texture* red = icon->GetDefaultTexture()->GetTexture();
  ASSERT_NE(own, nullptr);
  ASSERT_NE(red, nullptr);
  ASSERT_NE(own, red);
  m_group.Take();
  back->OnFocused();
  EXPECT_EQ(shows(), red);
  EXPECT_EQ(icon->GetTextureState(), cGUIRVPlaneNode::TEXTURE_DEFAULT);
  back->OnFocusLost();
  EXPECT_EQ(shows(), own);
  EXPECT_EQ(m_group.Take(), std::vector<s32>{1});  // no event 2
  // Activated while focused: the default texture at once.
  back->OnFocused();
  back->Deactivate();
  EXPECT_FALSE(back->IsActive());
  EXPECT_FALSE(icon->IsVisible());  // the node hidden
  EXPECT_EQ(shows(), own);
  back->Activate();
  EXPECT_TRUE(icon->IsVisible());
  EXPECT_EQ(shows(), red);
  EXPECT_TRUE(confirm(*back));
  m_group.Take();
  back->Deactivated();
  m_group.RemoveComponent(back);
  rti->DestroyObject(object);

  // Without its Icon the button is refused.
  auto bare = movie("back_bare.cfg", backButtonMovie(false));
  bare->Show();
  auto* refused = new cMETROBackButton();
  refused->SetNode(bare, PureString("Root.B0"));
  m_group.AddComponent(refused);
  m_group.PostInitialize();
  EXPECT_FALSE(refused->IsUsable());
  EXPECT_EQ(logged("no node 'Root.B0.Icon'"), 1u);
  refused->Activate();
  EXPECT_FALSE(refused->IsActive());
  m_group.RemoveComponent(refused);
  delete refused;
  bare->Hide();
  m->Hide();
  m_log.messages.clear();
}

// Three spaces of the model: the plane (button 0's icon), the highlight
// (its tooltip quad) and the touch space (its area rectangle). The space
// touch button, not the component, joins the touch handler; a touch on
// the rectangle shows the highlight and a tap clicks (event 0); a touch
// beside it does nothing; inactive, it takes no touch. ChangeTexture
// shows the texture while active; Deactivated puts the plane's own back.
TEST_F(GuiButtonsTest, PlaneButtonHitsItsTouchSpace) {
  auto m = movie("plane.cfg", "Root = { Class = cGUIRVModelNode File = buttons.rvm }\n");
  m->Show();
  m->Process(kFrame);
  cGUIRVMovieNodeOwner root;
  root.Set(m, PureString("Root"));
  auto* model = dynamic_cast<cGUIRVModelNode*>(root.GetNode());
  ASSERT_NE(model, nullptr);
  Rv::Fp::Space* plane = model->FindSpaceByName(PureString("icon0"));
  Rv::Fp::Space* highlight = model->FindSpaceByName(PureString("tip0"));
  Rv::Fp::Space* area = model->FindSpaceByName(PureString("area0"));
  ASSERT_TRUE(plane && highlight && area);
  const Rv::Texture* own = samplerTexture(plane);
  ASSERT_NE(own, nullptr);

  auto* b = new cGUIRVPlaneButton(&m_group, 6);
  b->BindToSpace(plane, highlight, area);
  EXPECT_FALSE(plane->isVisible());
  EXPECT_FALSE(highlight->isVisible());
  GUI::cGUITouchHandler touches;
  b->AddTo(&touches);
  ASSERT_EQ(touches.GetHandlerCount(), 1);
  EXPECT_EQ(touches.GetHandler(0), &b->GetTouchButton());

  cGUIRVTexture red;
  red.Create(PureString("red.rvt"), true);
  b->ChangeTexture(red);  // inactive: kept for the activation
  EXPECT_EQ(samplerTexture(plane), own);
  b->Activate();
  EXPECT_TRUE(plane->isVisible());
  EXPECT_FALSE(highlight->isVisible());
  ASSERT_NE(red.GetTexture(), nullptr);
  EXPECT_EQ(samplerTexture(plane), red.GetTexture());

  m_group.Take();
  rvtest::Finger<GUI::cGUITouchInputHandler> finger{b->GetTouchButton()};
  finger.touch(GUI::sTouchEventData::kBegan, centreX(2), 0);  // beside the rectangle
  EXPECT_FALSE(highlight->isVisible());
  finger.touch(GUI::sTouchEventData::kEnded, centreX(2), 0);
  finger.touch(GUI::sTouchEventData::kBegan, centreX(0), 0);
  EXPECT_TRUE(highlight->isVisible());
  finger.gesture(GUI::sGestureData::kTap, centreX(0), 0);
  finger.touch(GUI::sTouchEventData::kEnded, centreX(0), 0);
  EXPECT_FALSE(highlight->isVisible());
  EXPECT_EQ(m_group.Take(), std::vector<s32>{0});
  EXPECT_EQ(m_group.ids[0], 6);

  b->Deactivate();
  EXPECT_FALSE(plane->isVisible());
  finger.touch(GUI::sTouchEventData::kBegan, centreX(0), 0);
  finger.gesture(GUI::sGestureData::kTap, centreX(0), 0);
  finger.touch(GUI::sTouchEventData::kEnded, centreX(0), 0);
  EXPECT_TRUE(m_group.Take().empty());
  b->Deactivated();
  EXPECT_EQ(samplerTexture(plane), own);
  m_group.RemoveComponent(b);
  delete b;
  m->Hide();
}

// Button 0 as the QB3 variant wants it: "BG" and "Text" nodes, "Anim"
// only when asked for, and a "SelectionAnim".
std::string qb3Movie(bool anim) {
  std::string node = buttonNode(0, !anim);
  node.insert(node.rfind("  }"), "    BG = { Class = cGUIRVPlaneNode Plane = icon1 }\n"
                                 "    Text = { Class = cGUIRVPlaneNode Plane = icon2 }\n"
                                 "    SelectionAnim = { Class = cGUIRVAnimNode File = button.rva }\n");
  return "Root = { Class = cGUIRVModelNode File = buttons.rvm\n" + node + "}\n";
}

// What differs from the animated button: no wait (state 2 at activation,
// the "in" clip playing at once, or no clip at all without "Anim"); "BG"
// and "Text" shown with the button and hidden after it; no "out" clip on
// leaving; SetSelected shows the Selection.
TEST_F(GuiButtonsTest, QB3ButtonDifferences) {
  for (const bool anim : {true, false}) {
    SCOPED_TRACE(anim ? "with Anim" : "without Anim");
    auto m = movie(anim ? "qb3.cfg" : "qb3_bare.cfg", qb3Movie(anim));
    m->Show();
    auto* b = new cQB3ButtonSetButton(&m_group, m, PureString("Root.B0"), 2);
    m_group.PostInitialize();
    ASSERT_TRUE(b->IsUsable());
    cGUIRVMovieNodeOwner bg, text, selection;
    bg.Set(m, PureString("Root.B0.BG"));
    text.Set(m, PureString("Root.B0.Text"));
    selection.Set(m, PureString("Root.B0.Selection"));
    m_group.Activate();
    EXPECT_EQ(b->GetState(), cButtonSetButton::kAnimating);
    EXPECT_EQ(b->Anim() != nullptr, anim);
    if (anim) {
      EXPECT_TRUE(b->Anim()->IsPlaying());
      EXPECT_EQ(b->Anim()->GetActiveClip(), 0);  // "in"
    }
    EXPECT_TRUE(bg.GetNode()->IsVisible());
    EXPECT_TRUE(text.GetNode()->IsVisible());
    settle(m, *b);
    EXPECT_EQ(b->GetState(), cButtonSetButton::kIdle);
    b->SetSelected(true);
    EXPECT_TRUE(selection.GetNode()->IsVisible());
    b->SetSelected(false);
    EXPECT_FALSE(selection.GetNode()->IsVisible());
    b->Deactivate();
    EXPECT_EQ(b->GetState(), cButtonSetButton::kAnimating);  // not waiting for "out"
    b->Deactivated();
    EXPECT_FALSE(bg.GetNode()->IsVisible());
    EXPECT_FALSE(text.GetNode()->IsVisible());
    close(m, true);
  }
}

// Created by name it has no info-pane layer; its Update runs neither the
// focus machine nor the tooltip; SetAnimationPosition poses
// "SelectionAnim" at that share of the animation's length (1 s).
TEST_F(GuiButtonsTest, QB3InfoPageNumber) {
  cClassRTIBase* rti = cClassRTIRegistry::GetInstance().GetClass(PureString("cQB3InfoPageNumber"));
  ASSERT_NE(rti, nullptr);
  cObjectPtr object = rti->CreateObject();
  auto* byName = object.GetInterface<cQB3InfoPageNumber>();
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->GetLayer(), nullptr);
  rti->DestroyObject(object);

  auto m = movie("page.cfg", qb3Movie(true));
  m->Show();
  auto* page = new cQB3InfoPageNumber(nullptr, &m_group, m, PureString("Root.B0"), 3);
  m_group.PostInitialize();
  m_group.Activate();
  ASSERT_EQ(page->GetState(), cButtonSetButton::kAnimating);
  page->OnTouchEnter(5);
  ASSERT_TRUE(page->IsFocused());
  ASSERT_EQ(page->GetTooltipState(), cButtonSetButton::kTipWaiting);
  s_rig->holder().sounds.clear();
  frame(m, 90);  // 1.5 s: "in" is over, the tooltip would show
  EXPECT_EQ(page->GetState(), cButtonSetButton::kAnimating);
  EXPECT_EQ(page->GetTooltipState(), cButtonSetButton::kTipWaiting);
  EXPECT_TRUE(s_rig->holder().sounds.empty());  // no pop-up
  cGUIRVMovieNodeOwner poseNode;
  poseNode.Set(m, PureString("Root.B0.SelectionAnim"));
  cGameGUIRVAnim* pose = poseNode.AsAnim();
  ASSERT_NE(pose, nullptr);
  for (const f32 at : {0.0f, 0.25f, 1.0f}) {
    page->SetAnimationPosition(at);
    EXPECT_FLOAT_EQ(pose->GetTime(), at);
    EXPECT_FALSE(pose->IsPlaying());
  }
  close(m, true);
}

// --- Auto-navigation.

TEST_F(GuiButtonsTest, AutoNavigationMovesAlongTheRow) {
  Rv::SharedPointer<cGUIRVMovie> m;
  auto bs = buttons<cButtonSetButton>(m, 0.0f);
  frame(m, 2);
  // The search's reach follows the display (a hundredth of it per unit).
  const s32 width = displayManager.width(), height = displayManager.height();
  displayManager.onDisplayResized(64, 64);
  tQOMAutoNavList list;
  for (auto* b : bs) b->GetAutoNav().AddTo(list);
  ASSERT_EQ(list.count(), 3);
  EXPECT_NEAR(bs[1]->GetAutoNav().GetSize().x, 0.2f, 1e-5f);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(bs[i]->GetAutoNav().GetWorldMatrix()[12], centreX(i), 1e-5f) << i;
  GUI::cGUINavigationNode* right = bs[0]->GetAutoNav().DoNavigation(list, {1, 0});
  EXPECT_EQ(right, &bs[1]->GetNavigationNode());
  GUI::cGUINavigationNode* left = bs[2]->GetAutoNav().DoNavigation(list, {-1, 0});
  EXPECT_EQ(left, &bs[1]->GetNavigationNode());

  // A layout over the list: the direction buttons move the focus along
  // the row, and each button reports its focus and its loss.
  GUI::cGUINavigationLayout layout;
  layout.SetNavigationFunction(&QOMAutoNavigate, &list);
  for (auto* b : bs) b->GetAutoNav().SetNavigationLayout(&layout);
  layout.SetDefault(&bs[0]->GetNavigationNode());
  layout.SetFocused(&bs[0]->GetNavigationNode());
  layout.Enable();
  EXPECT_TRUE(bs[0]->IsFocused());
  m_group.Take();
  const auto press = [&](s32 code) {
    GUI::sButtonEventData e;
    e.m_Button = code;
    return layout.OnButtonEvent(e);
  };
  EXPECT_TRUE(press(GUI::kButtonRight));
  EXPECT_TRUE(bs[1]->IsFocused());
  EXPECT_FALSE(bs[0]->IsFocused());
  EXPECT_TRUE(press(GUI::kButtonRight));
  EXPECT_TRUE(bs[2]->IsFocused());
  EXPECT_TRUE(press(GUI::kButtonLeft));
  EXPECT_TRUE(bs[1]->IsFocused());
  EXPECT_EQ(m_group.Take(), (std::vector<s32>{2, 1, 2, 1, 2, 1}));
  for (auto* b : bs) b->GetNavigationNode().m_Layout = nullptr;
  displayManager.onDisplayResized(width, height);
  close(m);
}

// --- Through a window: the mouse as the touch, keys and a game controller.

// What a screen does with the GUI's input for a row of buttons: touches
// and gestures, turned into the camera space of the movie's scene, go to
// the buttons' touch handler; buttons go to their navigation layout.
class RowLayer : public rvtest::GuiSceneTouchLayer {
 public:
  bool OnButtonEvent(GUI::sButtonEventData& event) override { return layout.IsEnabled() && layout.OnButtonEvent(event); }
  GUI::cGUINavigationLayout layout;
};

// The three buttons on a 64 x 64 window whose SDL events reach the GUI as
// the player's do; its points are hundredths of the movie's units (the
// window's point (32, 32) is the origin).
class GuiButtonsWindow : public GuiButtonsTest {
 protected:
  static void SetUpTestSuite() { OpenSuite(true); }
  void SetUp() override {
    GuiButtonsTest::SetUp();
    if (HasFatalFailure()) return;
    rvtest::lookDownZ(m_camera, 0.32f);
    m_scene.setActiveCamera(&m_camera);
    m_layer = new RowLayer;
    m_layer->SetLayerName(Rv::String("row"));
    m_layer->scene = &m_scene;
    GUI::gGUI.AddGUILayer(m_layer);
    m_buttons = buttons<cButtonSetButton>(m_movie, 0.0f);
    for (cButtonSetButton* b : m_buttons) b->AddTo(&m_layer->touches);
    for (cButtonSetButton* b : m_buttons) settle(m_movie, *b);
    step();
    m_group.Take();
  }
  void TearDown() override {
    for (cButtonSetButton* b : m_buttons) b->GetNavigationNode().m_Layout = nullptr;
    if (m_movie) close(m_movie, true);
    m_scene.setActiveCamera(nullptr);
    if (m_layer) GUI::gGUI.RemoveGUILayer(PureString("row"));
    GuiButtonsTest::TearDown();
  }
  // A frame: the window's events through the GUI input to the layer, then
  // the buttons' touches, the movie and the buttons.
  void step() {
    s_rig->frame(kFrame);
    m_layer->touches.Update(kFrame);
    frame(m_movie);
  }
  static s32 pointX(f32 x) { return s32(std::lround(x * 100.0f)) + 32; }
  static s32 pointY(f32 y) { return 32 - s32(std::lround(y * 100.0f)); }

  Rv::Fp::OrthoCamera m_camera;
  RowLayer* m_layer = nullptr;
  Rv::SharedPointer<cGUIRVMovie> m_movie;
  std::vector<cButtonSetButton*> m_buttons;
};

// The left mouse button pressed on button 0 and released there, or
// dragged off it first: the same events as the touches above.
TEST_F(GuiButtonsWindow, MouseAsTouchGivesTheSameEventOrder) {
  GUI::cGUINavigationLayout layout;
  const s32 x = pointX(centreX(0)), y = pointY(0);
  for (const TouchCase& c : kTouchCases) {
    m_buttons[0]->GetNavigationNode().m_Layout = c.layout ? &layout : nullptr;
    s_rig->pushMouseButton(x, y, true);
    step();
    step();
    if (c.dragOff) {
      s_rig->pushMouseMotion(x, pointY(0.1f));
      step();
      s_rig->pushMouseMotion(x, pointY(0.2f));
      step();
      step();
      s_rig->pushMouseButton(x, pointY(0.2f), false);
    } else {
      s_rig->pushMouseButton(x, y, false);
    }
    step();
    EXPECT_EQ(m_group.Take(), c.events) << c.name;
    EXPECT_FALSE(m_buttons[0]->IsFocused()) << c.name;
    for (int i = 0; i < 30; ++i) step();  // the buttons' clips come to rest
  }
}

// With the row's auto-navigation as the layout: the arrow keys, and the
// direction pad of a virtual game controller, move the focus along the
// row and round past either end, each move a focus loss and a focus.
TEST_F(GuiButtonsWindow, KeysAndAGameControllerMoveTheFocusAlongTheRow) {
  const s32 width = displayManager.width(), height = displayManager.height();
  displayManager.onDisplayResized(64, 64);
  tQOMAutoNavList list;
  for (cButtonSetButton* b : m_buttons) b->GetAutoNav().AddTo(list);
  GUI::cGUINavigationLayout& layout = m_layer->layout;
  layout.SetNavigationFunction(&QOMAutoNavigate, &list);
  for (cButtonSetButton* b : m_buttons) b->GetAutoNav().SetNavigationLayout(&layout);
  layout.SetDefault(&m_buttons[0]->GetNavigationNode());
  layout.SetFocused(&m_buttons[0]->GetNavigationNode());
  layout.Enable();
  const auto focused = [&] {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
      if (m_buttons[i]->IsFocused()) return int(i);
    }
    return -1;
  };
  const std::vector<int> expected = {1, 2, 0, 2, 1};
  const std::vector<s32> events = {2, 1, 2, 1, 2, 1, 2, 1, 2, 1};
  const s32 keys[] = {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT, SDL_SCANCODE_LEFT};
  const s32 pads[] = {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                      SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                      SDL_CONTROLLER_BUTTON_DPAD_LEFT};
  ASSERT_EQ(focused(), 0);
  m_group.Take();
  std::vector<int> seen;
  for (const s32 key : keys) {
    rvtest::tapKey(*s_rig, key, [&] { step(); });
    seen.push_back(focused());
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(m_group.Take(), events);

  layout.SetFocused(&m_buttons[0]->GetNavigationNode());
  ASSERT_TRUE(s_rig->attachVirtualPad()) << SDL_GetError();
  step();
  m_group.Take();
  seen.clear();
  for (const s32 pad : pads) {
    rvtest::tapPad(*s_rig, pad, [&] { step(); });
    seen.push_back(focused());
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(m_group.Take(), events);
  layout.Disable();
  displayManager.onDisplayResized(width, height);
}

// --- Layout.

TEST_F(GuiButtonsTest, LayoutAdapterMeasuresAndPlaces) {
  // A stand-in size through the area: a 1 x 0.4 button is 100 x 40 units.
  struct Sized : cButtonSetButton {
    f32 w = 1.0f, h = 0.4f;
    f32 GetWidth() const override { return w; }
    f32 GetHeight() const override { return h; }
  };
  Sized b;
  GUI::cGUILayoutObjectInterface& layout = b.GetLayoutObject();
  struct Case {
    s32 modeX, sizeX, modeY, sizeY;
    bool scaled;
    f32 scale;
    s32 w, h;
  };
  const Case cases[] = {
      {GUI::LAYOUT_AT_MOST, 50, GUI::LAYOUT_EXACTLY, 80, true, 0.5f, 50, 20},
      {GUI::LAYOUT_UNSPECIFIED, 0, GUI::LAYOUT_UNSPECIFIED, 0, false, 1.0f, 100, 40},
      {GUI::LAYOUT_AT_MOST, 200, GUI::LAYOUT_AT_MOST, 40, false, 1.0f, 100, 40},
      {GUI::LAYOUT_EXACTLY, 200, GUI::LAYOUT_AT_MOST, 400, true, 2.0f, 200, 80},
      {GUI::LAYOUT_EXACTLY, 200, GUI::LAYOUT_AT_MOST, 20, true, 0.5f, 50, 20},
  };
  for (const Case& c : cases) {
    layout.OnMeasure(GUI::sGUILayoutMeasureParam(c.modeX, c.sizeX, c.modeY, c.sizeY));
    EXPECT_EQ(b.GetLayoutButton().IsScaled(), c.scaled) << c.sizeX << " " << c.sizeY;
    EXPECT_FLOAT_EQ(b.GetLayoutButton().GetScale(), c.scale) << c.sizeX << " " << c.sizeY;
    EXPECT_EQ(layout.GetMeasuredSize().width, c.w);
    EXPECT_EQ(layout.GetMeasuredSize().height, c.h);
  }
  // Unscaled 2 x 1 at (10, 20): the pivot moves it by half its size.
  b.w = 2.0f;
  b.h = 1.0f;
  layout.OnMeasure(GUI::sGUILayoutMeasureParam());
  GUI::sGUILayoutRefPosition at;
  at.x = 10;
  at.y = 20;
  layout.OnLayout(at, layout.GetMeasuredSize());
  EXPECT_FLOAT_EQ(b.GetLayoutOffset()[12], 1.1f);
  EXPECT_FLOAT_EQ(b.GetLayoutOffset()[13], -0.7f);
  EXPECT_FLOAT_EQ(b.GetLayoutOffset()[0], 1.0f);
  EXPECT_EQ(layout.GetParams()->GetWeight(), 1.0f);
}

// --- Shortcut button.

// Its Area is the 2 x 0.2 caption rectangle, from x = -1 to 1.
const char kShortcutMovie[] =
    "Root = { Class = cGUIRVModelNode File = buttons.rvm\n"
    "  S = { Class = cGUIRVGroupNode\n"
    "    Icon = { Class = cGUIRVPlaneNode Plane = icon0 DefaultTextureName = white.rvt }\n"
    "    Caption = { Class = cGUIRVStaticTextNode Rectangle = caption Alpha = 1 FontSize = 12 }\n"
    "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = caption } } }\n";

TEST_F(GuiButtonsTest, ShortcutButtonWidthTouchAndHide) {
  auto m = movie("shortcut.cfg", kShortcutMovie);
  m->Show();
  m->Process(kFrame);
  auto* s = new cGUIShortcutButton(&m_group, m, PureString("Root.S"), 4);
  m_group.PostInitialize();
  m_group.Activate();
  EXPECT_FALSE(s->IsActive());  // its owner activates it
  s->Setup(nullptr, PureString("SHORT"), 0.5f, false);
  EXPECT_EQ(s->GetWidth(), 0.0f);  // stored, not shown while inactive
  s->Activate();
  const f32 caption = s->CaptionWidth();
  ASSERT_GT(caption, 0.05f);
  EXPECT_FLOAT_EQ(s->GetWidth(), caption);
  EXPECT_GT(s->GetHeight(), 0.0f);

  cGUIRVTexture icon;
  icon.Create(PureString("white.rvt"), true);
  s->Setup(&icon, PureString("SHORT"), 0.5f, false);
  EXPECT_TRUE(s->HasIcon());
  EXPECT_NEAR(s->GetWidth(), s->CaptionWidth() + 0.55f, 1e-5f);

  // The Area is 2 wide from x = -1: the caption's text spans from there.
  const auto hits = [&](f32 x) {
    GUI::sTouchEventData t;
    rvtest::aimGuiTouch(t, x, -0.2f);
    return s->CheckTouch(t);
  };
  EXPECT_TRUE(hits(-1.0f + s->CaptionWidth() * 0.5f));
  EXPECT_FALSE(hits(-1.0f + s->CaptionWidth() + 0.05f));
  EXPECT_FALSE(hits(1.5f));

  s->HideButton();
  EXPECT_EQ(s->GetWidth(), 0.0f);
  EXPECT_EQ(s->GetHeight(), 0.0f);
  // After Deactivated the icon is gone; Activate shows the caption only.
  s->Deactivated();
  EXPECT_FALSE(s->HasIcon());
  s->Activate();
  EXPECT_FLOAT_EQ(s->GetWidth(), s->CaptionWidth());
  s->Deactivated();
  m->Hide();
}

// --- The menu-set button.

TEST_F(GuiButtonsTest, MenuSetButtonFocusPressAndTap) {
  auto m = movie("menuset.cfg", buttonsMovie());
  m->Show();
  cClassRTIBase* rti = cClassRTIRegistry::GetInstance().GetClass(PureString("cMenuSetButtonComponent"));
  cObjectPtr made = rti->CreateObject();
  auto* b = made.GetInterface<cMenuSetButtonComponent>();
  ASSERT_NE(b, nullptr);
  b->SetNode(m, PureString("Root.B1"));
  b->SetId(6);
  m_group.AddComponent(b);
  b->PostInitialize();
  ASSERT_TRUE(b->IsUsable());
  // Focus before activation is only noted.
  b->OnFocused();
  EXPECT_EQ(m_group.Take(), std::vector<s32>{});
  b->OnFocusLost();
  b->Activate();
  cGUIRVMovieNodeOwner animNode;
  animNode.Set(m, b->GetNodeOwner().GetNodeByName(PureString("Anim")));
  cGameGUIRVAnim* anim = animNode.AsAnim();
  ASSERT_NE(anim, nullptr);
  EXPECT_FLOAT_EQ(anim->GetTime(), 0.4f);  // at rest: the end of clip 1
  b->OnFocused();
  EXPECT_EQ(anim->GetActiveClip(), 0);
  EXPECT_EQ(m_group.Take(), std::vector<s32>{1});
  auto& sounds = s_rig->holder().sounds;
  sounds.clear();
  EXPECT_TRUE(confirm(*b));
  GUI::sButtonEventData held;
  held.m_Kind = GUI::sButtonEventData::kHeld;
  EXPECT_FALSE(b->OnButtonEvent(held));
  GUI::sButtonEventData other;
  other.m_Button = GUI::kButtonRight;
  EXPECT_FALSE(b->OnButtonEvent(other));
  // A tap on its area.
  rvtest::Finger<cBasicNavComponent> finger{*b};
  finger.touch(GUI::sTouchEventData::kBegan, centreX(1), 0);
  finger.gesture(GUI::sGestureData::kTap, centreX(1), 0);
  finger.touch(GUI::sTouchEventData::kEnded, centreX(1), 0);
  const std::vector<s32> events = m_group.Take();
  EXPECT_EQ(std::count(events.begin(), events.end(), 0), 2);
  EXPECT_EQ(sounds.size(), 2u);
  b->Deactivate();
  EXPECT_FALSE(b->IsFocused());
  EXPECT_EQ(anim->GetActiveClip(), 1);
  m_group.RemoveComponent(b);
  rti->DestroyObject(made);
  m->Hide();
}

// The two-lamp switch: PrevButton's lamp is on exactly while option 0 is
// selected; the lamps change when the fade-out (0.2 per update from the
// caption's alpha of 0.8) reaches 0, and the alpha comes back as fast.
TEST_F(GuiButtonsTest, MenuSetSwitchLightsItsLampsByTheSelection) {
  auto m = movie("switch.cfg",
                 "Root = { Class = cGUIRVModelNode File = buttons.rvm\n"
                 "  Sw = { Class = cGUIRVGroupNode\n"
                 "    Name = { Class = cGUIRVStaticTextNode Rectangle = caption Alpha = 0.8 FontSize = 12 }\n"
                 "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = area2 }\n"
                 "    Anim = { Class = cGUIRVAnimNode File = button.rva }\n"
                 "    PrevButton = { Class = cGUIRVModelNode File = lamp.rvm }\n"
                 "    NextButton = { Class = cGUIRVModelNode File = lamp.rvm } } }\n");
  m->Show();
  cClassRTIBase* rti = cClassRTIRegistry::GetInstance().GetClass(PureString("cMenuSetSwitchComponent"));
  cObjectPtr made = rti->CreateObject();
  auto* sw = made.GetInterface<cMenuSetSwitchComponent>();
  ASSERT_NE(sw, nullptr);
  sw->SetNode(m, PureString("Root.Sw"));
  sw->SetId(8);
  m_group.AddComponent(sw);
  sw->PostInitialize();
  ASSERT_TRUE(sw->IsUsable());
  sw->AddOption(PureString("OFF"), 0);
  sw->AddOption(PureString("ON"), 1);
  sw->SetSelected(1);  // inactive: stored, silent
  sw->SetSelected(0);
  sw->Activate();
  EXPECT_FLOAT_EQ(sw->GetFullAlpha(), 0.8f);
  const auto lamp = [&](const char* button, const char* part) {
    cGUIRVMovieNodeOwner node;
    node.Set(m, sw->GetNodeOwner().GetNodeByName(PureString(button)));
    const auto* model = dynamic_cast<cGUIRVModelNode*>(node.GetNode());
    const Rv::Fp::Space* space = model ? model->FindSpaceByName(PureString(part)) : nullptr;
    return space && space->isVisible();
  };
  const auto prevLit = [&] {
    EXPECT_NE(lamp("PrevButton", "gui_choser_on"), lamp("PrevButton", "gui_choser_off"));
    EXPECT_NE(lamp("NextButton", "gui_choser_on"), lamp("NextButton", "gui_choser_off"));
    EXPECT_NE(lamp("PrevButton", "gui_choser_on"), lamp("NextButton", "gui_choser_on"));
    return lamp("PrevButton", "gui_choser_on");
  };
  EXPECT_TRUE(prevLit());
  EXPECT_EQ(m_group.Take(), std::vector<s32>{});
  struct Step {
    s32 code;
    u16 kind;
    s32 selected;
  };
  const Step steps[] = {
      {GUI::kButtonRight, GUI::sButtonEventData::kPressed, 1},
      {GUI::kButtonConfirm, GUI::sButtonEventData::kRepeated, 0},  // wraps
      {GUI::kButtonLeft, GUI::sButtonEventData::kPressed, 1},      // wraps
      {GUI::kButtonRight, GUI::sButtonEventData::kHeld, 1},        // held: nothing
  };
  for (const Step& step : steps) {
    GUI::sButtonEventData e;
    e.m_Button = step.code;
    e.m_Kind = step.kind;
    EXPECT_FALSE(sw->OnButtonEvent(e));  // never taken
    EXPECT_EQ(sw->GetSelected(), step.selected);
    // The fifth update of the fade-out reaches 0 (in floats, 0.8 - 4 x
    // 0.2 stays above it) and changes the lamps...
    for (int i = 0; i < 4 && step.kind != GUI::sButtonEventData::kHeld; ++i) sw->Update(kFrame);
    if (step.kind != GUI::sButtonEventData::kHeld) EXPECT_NE(prevLit(), step.selected == 0);
    sw->Update(kFrame);
    EXPECT_EQ(prevLit(), step.selected == 0);
    // ... and four more bring the alpha back.
    for (int i = 0; i < 4; ++i) sw->Update(kFrame);
    EXPECT_EQ(sw->GetTransition(), cMenuSetChooserBaseComponent::kIdle);
    EXPECT_FLOAT_EQ(sw->GetAlpha(), 0.8f);
  }
  EXPECT_EQ(m_group.Take(), (std::vector<s32>{4, 4, 4}));
  sw->OnFocused();
  EXPECT_EQ(m_group.Take(), std::vector<s32>{1});
  sw->Deactivated();
  m_group.RemoveComponent(sw);
  rti->DestroyObject(made);
  m->Hide();
}

// --- Bad input.

TEST_F(GuiButtonsTest, BrokenButtonMoviesAreRefused) {
  Rv::SharedPointer<cGUIRVMovie> m;
  auto bs = buttons<cButtonSetButton>(m, 0.0f, /*noAnim=*/true);
  EXPECT_FALSE(bs[0]->IsUsable());
  EXPECT_FALSE(bs[0]->IsActive());
  EXPECT_GE(logged("no node 'Root.B0.Anim'"), 1u);
  EXPECT_GE(logged("buttons.cfg"), 1u);
  // The others work; the broken one takes no input.
  EXPECT_TRUE(bs[1]->IsUsable());
  EXPECT_TRUE(bs[1]->IsActive());
  EXPECT_FALSE(confirm(*bs[0]));
  frame(m, 30);
  close(m);
  m_log.messages.clear();
}

TEST_F(GuiButtonsTest, OverlongCaptionKeyShowsTheMissingKeyText) {
  auto m = movie("shortcut2.cfg", kShortcutMovie);
  m->Show();
  m->Process(kFrame);
  auto* s = new cGUIShortcutButton(&m_group, m, PureString("Root.S"), 4);
  m_group.PostInitialize();
  s->Activate();
  const std::string longKey(65, 'K');
  s->Setup(nullptr, PureString(longKey.c_str()), 0, false);
  EXPECT_EQ(s->GetCaptionKey().length(), 0);
  EXPECT_GE(logged("longer than 64 bytes"), 1u);
  s->Setup(nullptr, PureString(std::string(64, 'K').c_str()), 0, false);
  EXPECT_EQ(s->GetCaptionKey().length(), 64);
  s->Deactivated();
  m->Hide();
  m_log.messages.clear();
}

// --- Per-frame allocation.

TEST_F(GuiButtonsTest, ThousandFramesOfFocusAndPressesAllocateNothing) {
  Rv::SharedPointer<cGUIRVMovie> m;
  auto bs = buttons<cButtonSetButton>(m, 0.0f);
  frame(m, 60);
  const f32 x = centreX(1);
  rvtest::Finger<cBasicNavComponent> finger{*bs[1]};
  s_rig->holder().sounds.clear();
  s_rig->holder().sounds.reserve(4096);  // the double's record of sounds
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 1000; ++i) {
    cButtonSetButton& b = *bs[(i / 50) % 3];
    if (i % 50 == 0) {
      for (auto* other : bs) other->OnFocusLost();
      b.OnFocused();
    }
    if (i % 50 == 25) confirm(b);
    if (i % 100 == 10) finger.touch(GUI::sTouchEventData::kBegan, x, 0);
    if (i % 100 == 40) finger.touch(GUI::sTouchEventData::kEnded, x, 0);
    frame(m);
  }
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_GT(m_group.count, 20);
  close(m);
}

}  // namespace
