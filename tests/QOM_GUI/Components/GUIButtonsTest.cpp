// The game's buttons in the GUI rig (one headless context for the suite):
// the animated button's focus machine frame by frame, the order of its
// events on touches, the pressable button's repeat, the tooltip, the
// layout adapter, the shortcut button's width and hit test, broken button
// movies and the allocation-free frame.
//
// The fixture model is written with the model writer: three buttons side
// by side (an "area" rectangle 0.2 x 0.1, an "icon" plane, a "selection"
// quad and a "tooltip" quad each), a caption rectangle and the text
// material. The clips come from rvapack: the button's "in" 0-0.2 s, "out"
// 0.2-0.4 s, "select" 0.4-0.6 s, "hit" 0.6-0.8 s, "default" 0.8-1 s; the
// tooltip's "popup" (clip 0, showing) 0-0.2 s and "hide" 0.2-0.4 s.
#include "GUI/GUIComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUINavigation.h"
#include "GUI/GUIRVAreaNodes.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/GUIShortcutButton.h"
#include "QOM_GUI/Components/MenuSetWidgets.h"

#include "support/AllocationCounter.h"
#include "support/GuiEventGroup.h"
#include "support/GuiFinger.h"
#include "support/GuiMovieFrame.h"
#include "support/TextMaterialDesc.h"
#include "support/TextureFileBytes.h"
#include "GUI/GUIRVAnimNode.h"
#include "Game/DisplayManager.h"

#include "rv/scene/Animation.h"
#include "rv/scene/Space.h"
#include "GUI/GUIRVModelNode.h"

#include <gtest/gtest.h>

#include <algorithm>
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

using rvtest::RecordingGroup;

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
  static void SetUpTestSuite() {
    if (!OpenRig("gui_buttons")) return;
    addTextFiles("buttons.rvm");
    s_rig->addFile("gui/gfx/button.rva", rvaFile("button", "length 10\nrate 10\nloop 0\nclip in 0 2\n"
                                                           "clip out 2 4\nclip select 4 6\nclip hit 6 8\n"
                                                           "clip default 8 10\n"));
    s_rig->addFile("gui/gfx/tip.rva", rvaFile("tip", "length 4\nrate 10\nloop 0\nclip popup 0 2\nclip hide 2 4\n"));
    s_rig->addFile("gui/gfx/buttons.rvm", buttonsModel());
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

TEST_F(GuiButtonsTest, TouchEventOrder) {
  struct Case {
    const char* name;
    bool layout;
    bool dragOff;
    std::vector<s32> events;
  };
  const Case cases[] = {
      {"no layout", false, false, {1, 2, 0}},
      {"layout not enabled", true, false, {1, 0, 2}},
      {"dragged off", false, true, {1, 2}},
  };
  for (const Case& c : cases) {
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
