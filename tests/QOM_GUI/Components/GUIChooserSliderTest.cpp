// Choosers and sliders on a small movie in the GUI rig (one headless
// context for the suite): stepping, wrapping, the step callback, silent
// selections, the fade counted in updates, held keys, disabled choosers,
// pictures, the slider's margin, keys, drags, step gestures, appear and
// leave, broken movies, the allocation-free frame and the drawn page; and,
// on a window of the offscreen driver, a page of two choosers and a slider
// driven by injected keys, a virtual game controller and the mouse.
//
// The model is written with the model writer, seen through a camera 2.56
// units wide: caption rectangles 2.4 wide (chooser, texture chooser,
// METRO chooser, slider caption, a chooser with touch buttons), the
// picture plane 0.64 x 0.5, the slider's bar and its thumb, and the slide
// area, a rectangle turned a quarter about z so that its local y runs from
// right to left. The clips come from rvapack: "in" 0-0.2 s, "out"
// 0.2-0.4 s, "select" 0.4-0.6 s, "default" 0.6-0.8 s; the slider's scroll
// animation moves the thumb from x -1 to 1 over 1 s.
#include "GUI/GUIComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUINavigation.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/RenderableTextObject.h"
#include "Game/DisplayManager.h"
#include "Game/StringTable.h"
#include "QOM_GUI/Components/GUIChooser.h"
#include "QOM_GUI/Components/Slider.h"

#include "support/AllocationCounter.h"
#include "support/EventRecordingGroup.h"
#include "support/GuiFinger.h"
#include "support/GuiMovieFrame.h"
#include "support/TextMaterialDesc.h"
#include "support/TextureFileBytes.h"

#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/scene/Space.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Rv::PureString;
constexpr f32 kFrame = 1.0f / 60.0f;
// Half the width of the camera's view, so x and y from -1.28 to 1.28 are visible. Finger positions
// elsewhere in the tests may lie outside this range, since they are given straight in page units.
constexpr f32 kHalfView = 1.28f;

// Lays out a single page node whose rectangles and meshes are named by the movie text further
// down. Only c0, c1, pic, scap, slide, bar and thumb lie within 1.28 of the centre; c2, c3, next,
// prev and the nodes starting with m sit above or below the view, so they can be tested without
// appearing in the drawn page. Moving one of them inward would change the golden picture.
// text_keeper is the one mesh that uses the text material, and it stands far outside at 5, 5.
std::string choosersModel() {
  std::string text = "material quad effect gui_textured.fx priority 3\nparam textureSampler texture white.rvt\n"
                     "material picture effect gui_textured.fx priority 3\nparam textureSampler texture white.rvt\n" +
                     rvtest::textMaterialLines() +
                     "node page {\n"
                     "  node text_keeper {\n    mesh quad.obj material text\n    scale 0.01 0.01 1\n"
                     "    translate 5 5 0\n  }\n"
                     "  node c0 {\n    rectangle 2.4 0.5\n    translate 0 0.9 0\n  }\n"
                     "  node c1 {\n    rectangle 2.4 0.6\n    translate 0 0.3 0\n  }\n"
                     "  node pic {\n    mesh pic.obj material picture\n    translate 0 0.3 0\n  }\n"
                     "  node c2 {\n    rectangle 2.4 0.6\n    translate 0 2.5 0\n  }\n"
                     "  node c3 {\n    rectangle 2.4 0.5\n    translate 0 3.5 0\n  }\n"
                     "  node next {\n    rectangle 0.3 0.3\n    translate 1.5 3.5 0\n  }\n"
                     "  node prev {\n    rectangle 0.3 0.3\n    translate -1.5 3.5 0\n  }\n"
                     "  node scap {\n    rectangle 2.4 0.4\n    translate 0 -0.35 0\n  }\n"
                     "  node slide {\n    rectangle 0.4 2.0\n    rotate 0 0 90\n    translate 0 -0.85 0\n  }\n"
                     "  node mslide {\n    rectangle 2.0 0.4\n    translate 0 -3 0\n  }\n"
                     "  node mcap {\n    rectangle 2.4 0.4\n    translate 0 -3.5 0\n  }\n"
                     "  node mthumb {\n    mesh quad.obj material quad\n    scale 0.06 0.15 1\n    translate 0 -3 0\n"
                     "  }\n"
                     "  node bar {\n    mesh quad.obj material quad\n    scale 1 0.03 1\n    translate 0 -0.85 0\n  }\n"
                     "  node thumb {\n    mesh quad.obj material quad\n    scale 0.06 0.15 1\n    translate 0 -0.85 0\n"
                     "  }\n"
                     "}\n";
  // The picture quad is written here as its own mesh with corners at 0.32 and 0.25 from its centre
  // and texture coordinates from 0 to 1, so a texture covers it exactly once.
  return rvtest::writeGuiModel(
      text, {{"pic.obj", "v -0.32 -0.25 0\nv 0.32 -0.25 0\nv 0.32 0.25 0\nv -0.32 0.25 0\n"
                         "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n"}});
}

// A text node on a rectangle, white, yellow when focused.
std::string textNode(const char* name, const char* klass, const char* rectangle, const std::string& extra = "") {
  // The extra text lands just before the closing brace on the same line, so callers end it with a
  // space, as in "Text = CAP_SOUND ".
  return std::string("    ") + name + " = { Class = " + klass + " Rectangle = " + rectangle +
         " Alpha = 1 FontSize = 40 VAlign = 2 HAlign = 4 Color = 0xFFFFFF SelectionColor = 0xFFFF00 " + extra + "}\n";
}

// Builds a group with the children Name, Option and Anim that the chooser tests look up by these
// names. Setting anim or option to false leaves that child out, which is how the movies that a
// chooser must refuse are made. Further children go in through more, which has to be complete
// lines because it is placed straight before the group's closing brace.
std::string chooserNode(const char* name, const char* rectangle, const char* caption, const std::string& more = "",
                        bool anim = true, bool option = true) {
  std::string text = std::string("  ") + name + " = { Class = cGUIRVGroupNode\n" +
                     textNode("Name", "cGUIRVStaticTextNode", rectangle, std::string("Text = ") + caption + " ");
  if (option) text += textNode("Option", "cGUIRVDynamicTextNode", rectangle);
  if (anim) text += "    Anim = { Class = cGUIRVAnimNode File = chooser.rva }\n";
  return text + more + "  }\n";
}

// The clips argument is the animation file for the Anim child: chooser.rva has an "out" clip,
// noout.rva has none, and the leaving test depends on that difference. With scroll false the
// ScrollAnim child is left out, and the slider is expected to refuse the node.
std::string sliderNode(const char* name, const char* clips, bool scroll = true) {
  std::string text = std::string("  ") + name + " = { Class = cGUIRVGroupNode\n" +
                     textNode("Caption", "cGUIRVStaticTextNode", "scap", "Text = CAP_VOLUME ") +
                     "    Anim = { Class = cGUIRVAnimNode File = " + clips + " }\n" +
                     "    SlideArea = { Class = cGUIRVRectangleAreaNode Rectangle = slide }\n"
                     "    Data = { Class = cGUIRVDataNode Tooltip = TIP_VOLUME DMD = vol_clip }\n";
  if (scroll) text += "    ScrollAnim = { Class = cGUIRVAnimNode File = scroll.rva }\n";
  return text + "  }\n";
}

// Puts every widget of the suite under one Root, so each test takes the same movie and creates
// components only for the paths it needs. S, SNoOut and NoScroll share the same rectangles, as do
// C2, NoAnim and NoOption; a test that drives two widgets by touch should therefore pick two that
// do not overlap. M differs from the other sliders: it has a Thumb plane and a SlideBar instead of
// a ScrollAnim.
std::string pageMovie() {
  return "Root = { Class = cGUIRVModelNode File = choosers.rvm\n" + chooserNode("C0", "c0", "CAP_SOUND") +
         chooserNode("C1", "c1", "CAP_PIC",
                     "    Btn = { Class = cGUIRVPlaneNode Plane = pic DefaultTextureName = white.rvt }\n") +
         chooserNode("C2", "c2", "CAP_SOUND") +
         chooserNode("C3", "c3", "CAP_SOUND",
                     "    NextButton = { Class = cGUIRVGroupNode Area = { Class = cGUIRVRectangleAreaNode "
                     "Rectangle = next } }\n"
                     "    PrevButton = { Class = cGUIRVGroupNode Area = { Class = cGUIRVRectangleAreaNode "
                     "Rectangle = prev } }\n") +
         sliderNode("S", "chooser.rva") + sliderNode("SNoOut", "noout.rva") +
         "  M = { Class = cGUIRVGroupNode\n" + textNode("Caption", "cGUIRVStaticTextNode", "mcap", "Text = CAP_VOLUME ") +
         "    Anim = { Class = cGUIRVAnimNode File = chooser.rva }\n"
         "    SlideArea = { Class = cGUIRVRectangleAreaNode Rectangle = mslide }\n"
         "    SlideBar = { Class = cGUIRVRectangleAreaNode Rectangle = mslide }\n"
         "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = mslide }\n"
         "    Thumb = { Class = cGUIRVPlaneNode Plane = mthumb } }\n" +
         // Broken widgets: no Anim, no Option, no ScrollAnim.
         chooserNode("NoAnim", "c2", "CAP_SOUND", "", false) + chooserNode("NoOption", "c2", "CAP_SOUND", "", true, false) +
         sliderNode("NoScroll", "chooser.rva", false) + "}\n";
}

using RecordingGroup = rvtest::EventRecordingGroup;

// Handlers take the event by reference, so the tests keep the result in a named variable before
// passing it on.
GUI::sButtonEventData button(s32 code, u16 kind = GUI::sButtonEventData::kPressed) {
  GUI::sButtonEventData e;
  e.m_Button = code;
  e.m_Kind = kind;
  return e;
}

// Copies unit by unit into a standard string, so that the expectations can compare with u""
// literals. A text of length 0 gives an empty string.
std::u16string text16(const Rv::PureUcs2& text) {
  std::u16string out;
  for (s32 i = 0; i < text.length(); ++i) out += char16_t(text[i]);
  return out;
}

// Sets only the two step keys. A test that wants a step callback adds the function and its context
// to the returned descriptor before the chooser is built.
cGUIChooserBase::sDescriptor leftRight() {
  cGUIChooserBase::sDescriptor d;
  d.m_NextKey = GUI::kButtonRight;
  d.m_PrevKey = GUI::kButtonLeft;
  return d;
}

// With a margin m the value is (position - m) / (1 - 2m), held between 0 and 1. At the default of
// 0.1, position 0.3 gives 0.2 / 0.8 = 0.25. Tests that want the value to equal the finger's
// position pass a margin of 0.
cGUISlider::sDescriptor sliderKeys(f32 margin = 0.1f) {
  cGUISlider::sDescriptor d;
  d.m_IncreaseKey = GUI::kButtonRight;
  d.m_DecreaseKey = GUI::kButtonLeft;
  d.m_Step = 0.01f;
  d.m_Margin = margin;
  d.m_Filter = cGUITouchAreaBase::kFilterHorizontal;
  return d;
}

// Each test gets its own movies and group, while the rig, its files and the string table are
// shared by the whole suite. A test that changes shared state, such as the rig's texts or the
// global frame time, can therefore affect the ones after it.
class GuiChooserTest : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpFiles() {
    addTextFiles("choosers.rvm");
    // Clip bounds are frame numbers at 10 frames a second, so "in 0 2" ends at 0.2 s. The test of
    // a slider shown at once compares the animation's time with exactly this end.
    s_rig->addFile("gui/gfx/chooser.rva", rvaFile("chooser", "length 8\nrate 10\nloop 0\nclip in 0 2\n"
                                                             "clip out 2 4\nclip select 4 6\nclip default 6 8\n"));
    // The same clips without "out". The gap between frames 2 and 4 stays, so "select" and
    // "default" keep the times they have in chooser.rva.
    s_rig->addFile("gui/gfx/noout.rva", rvaFile("noout", "length 8\nrate 10\nloop 0\nclip in 0 2\n"
                                                         "clip select 4 6\nclip default 6 8\n"));
    s_rig->addFile("gui/gfx/scroll.rva",
                   rvaFile("scroll", "length 10\nrate 10\nloop 0\nnamed 0x200000 thumb 12 linear 0 -1 10 1\n"));
    s_rig->addFile("gui/gfx/choosers.rvm", choosersModel());
    s_rig->addFile("gui/gfx/red.rvt", rvtest::pixelTexture(255, 40, 40));
    // Allocated here for the whole suite and released through destroyInstance() in
    // TearDownTestSuite, not by the single tests.
    StringTable::sInstance = new StringTable();
    // Every text goes to two places: the rig's own map and the string table. Both are needed
    // because the tests read option names through the table, while a caption such as CAP_LONG,
    // which one test puts only in the rig's map, is still expected to show.
    const auto text = [](const char* key, const std::u16string& value) {
      s_rig->holder().texts[key] = value;
      StringTable::sInstance->addData(PureString(key),
                                      Rv::PureUcs2(reinterpret_cast<const u16*>(value.data()), s32(value.size())));
    };
    text("CAP_SOUND", u"Snd");
    text("CAP_PIC", u"Pic");
    text("CAP_VOLUME", u"Volume");
    text("OPT_ON", u"On");
    text("OPT_OFF", u"Off");
    text("OPT_AUTO", u"Auto");
    text("TIP_VOLUME", u"Loudness");
    s_rig->initialize();
  }
  static void SetUpTestSuite() {
    if (!OpenRig("gui_choosers")) return;
    SetUpFiles();
  }
  static void TearDownTestSuite() {
    StringTable::destroyInstance();
    GuiMovieSuite::TearDownTestSuite();
  }

  // Loads and shows a fresh movie and activates the group while it is still empty. Call it before
  // creating any component, and call close() at the end of the test, or of each case when a test
  // loops over several.
  Rv::SharedPointer<cGUIRVMovie> page() {
    Rv::SharedPointer<cGUIRVMovie> m = movie("page.cfg", pageMovie());
    m->Show();
    m_group.Activate();  // the widgets are activated one by one
    return m;
  }
  // The movie advances first, then the components, so a component sees the clip times of the
  // current frame. Tests that call m_group.Update() alone leave the movie's time standing and
  // measure only what the components count themselves.
  void frame(Rv::SharedPointer<cGUIRVMovie>& m, int n = 1) {
    for (int i = 0; i < n; ++i) {
      m->Process(kFrame);
      m_group.Update(kFrame);
    }
  }
  // Creates a chooser that belongs to m_group until close() deletes it. Option i carries the data
  // 100 + i, so selecting by data 102 must give index 2 and cannot be confused with an index. The
  // keys repeat after five; index 3 is a key that the string table does not have.
  template <class T>
  T* chooser(Rv::SharedPointer<cGUIRVMovie>& m, const char* path, s32 options, f32 delay = 0.0f,
             cGUIChooserBase::sDescriptor d = leftRight()) {
    auto* c = new T(&m_group, m, PureString(path), d, 7, delay);
    c->PostInitialize();
    const char* const keys[] = {"OPT_ON", "OPT_OFF", "OPT_AUTO", "NO_SUCH_KEY", "OPT_ON"};
    for (s32 i = 0; i < options; ++i) c->AddOption(PureString(keys[i % 5]), 100 + i);
    return c;
  }
  // Activated and settled (the appear over).
  void settle(Rv::SharedPointer<cGUIRVMovie>& m, cGUIChooserBase& c) {
    c.Activate();
    // The limit of 100 frames, about 1.7 s, ends the loop if the state is never reached. The
    // ASSERT below then leaves only this helper, not the calling test, whose later expectations
    // still run.
    for (int i = 0; i < 100 && c.GetState() != cGUIChooserBase::kSettled; ++i) frame(m);
    ASSERT_EQ(c.GetState(), cGUIChooserBase::kSettled);
  }
  void settle(Rv::SharedPointer<cGUIRVMovie>& m, cGUISlider& s) {
    s.Activate();
    // The slider's resting state is kInteractive where the chooser's is kSettled, which is why
    // there are two overloads. Each frame here also updates the widgets settled earlier in the
    // same group.
    for (int i = 0; i < 100 && s.GetState() != cGUISlider::kInteractive; ++i) frame(m);
    ASSERT_EQ(s.GetState(), cGUISlider::kInteractive);
  }
  void close(Rv::SharedPointer<cGUIRVMovie>& m) {
    // Tells the group first, then each component, that it is inactive. A component leaves the
    // group before it is deleted, so the group never holds a pointer to freed memory. Everything
    // still in the group is deleted with delete; an object made by the class registry must be
    // removed and destroyed by its own test beforehand.
    m_group.Deactivated();
    while (m_group.GetComponentCount() > 0) {
      GUI::cGUIComponent* gone = m_group.GetComponentByIndex(0);
      gone->Deactivated();
      m_group.RemoveComponent(gone);
      delete gone;
    }
    m->Hide();
  }
  static std::u16string optionText(cGUIChooserBase& c) {
    cGUIRVMovieNodeOwner option;
    option.Set(c.GetNodeOwner().GetMovie(), c.GetNodeOwner().GetNodeByName(PureString("Option")));
    cRenderableTextObject* text = option.AsText();
    return text && text->HasText() ? u"shown" : u"";
  }

  // Collects the event ids raised by the components in order. Take() returns them and starts again
  // from nothing, so a test calls it before the action it wants to measure; Count() looks without
  // removing.
  RecordingGroup m_group;
};

// --- Registration.

TEST_F(GuiChooserTest, RegisteredNamesParentsAndInterfaces) {
  struct Row {
    const char* name;
    const char* parent;
    bool creatable;
  };
  const Row rows[] = {
      {"cGUIChooserBase", "cBasicNavComponent", false},
      {"cGUIChooser", "cGUIChooserBase", true},
      {"cMETROChooser", "cGUIChooserBase", true},
      {"cGUITextureChooser", "cGUIChooserBase", true},
      {"cGUISlider", "cBasicNavComponent", true},
      {"cMenuSetSliderComponent", "cMenuSetBasicComponent", true},
  };
  cClassRTIRegistry& registry = cClassRTIRegistry::GetInstance();
  // The chooser base is the one row that cannot be created, so only its registration and parent
  // are checked. The others are made without a movie or a group, which means that default
  // construction, the three interfaces and destruction have to work with nothing set up.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cClassRTIBase* rti = registry.GetClass(PureString(row.name));
    ASSERT_NE(rti, nullptr);
    EXPECT_EQ(rti->IsCreatable(), row.creatable);
    EXPECT_TRUE(rti->IsInstanceOf(registry.GetClass(PureString(row.parent))));
    if (!row.creatable) continue;
    cObjectPtr object = rti->CreateObject();
    ASSERT_FALSE(object.IsNull());
    EXPECT_NE(object.GetInterface<cQOMAutoNavInterfaceBase>(), nullptr);
    EXPECT_NE(object.GetInterface<GUI::cGUINavigationNode>(), nullptr);
    EXPECT_NE(object.GetInterface<GUI::cGUITouchInputHandler>(), nullptr);
    rti->DestroyObject(object);
  }
}

// --- Stepping.

s32 PlusTwo(void*, s32 index, s32 step, cGUIChooserBase*) { return index + 2 * step; }

TEST_F(GuiChooserTest, StepsWrapAndRaiseOneChangePerStep) {
  // The keys are pressed one after the other, and consumed holds one expected return value for
  // each of them. The number of changes is separate from it, because a chooser with one option
  // takes the key, and plays the sound, without changing anything.
  struct Case {
    const char* name;
    s32 options;
    s32 start;
    std::vector<s32> keys;  // pressed codes
    bool callback;
    s32 index;
    s32 changes;
    std::vector<bool> consumed;
  };
  // Going past the end leads to the first option and not to a remainder: the callback turns 2 into
  // 2 + 2 = 4, and with three options the result is 0, where 4 modulo 3 would give 1. Going below
  // 0 leads to the last option, so 1 - 2 = -1 gives 2.
  const Case cases[] = {
      {"next from the last wraps to the first", 3, 2, {GUI::kButtonRight}, false, 0, 1, {true}},
      {"previous from the first wraps to the last", 3, 0, {GUI::kButtonLeft}, false, 2, 1, {true}},
      {"confirm steps forward", 3, 0, {GUI::kButtonConfirm}, false, 1, 1, {true}},
      {"other keys pass", 3, 1, {GUI::kButtonUp, GUI::kButtonDown}, false, 1, 0, {false, false}},
      {"callback +2 from 2 of 3 gives 4, wrapped to 0", 3, 2, {GUI::kButtonRight}, true, 0, 1, {true}},
      {"callback -2 from 1 of 3 gives -1, wrapped to 2", 3, 1, {GUI::kButtonLeft}, true, 2, 1, {true}},
      {"one option stays", 1, 0, {GUI::kButtonRight, GUI::kButtonLeft}, false, 0, 0, {true, true}},
      {"five options, forward twice", 5, 3, {GUI::kButtonRight, GUI::kButtonRight}, false, 0, 2, {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = page();
    int context = 0;
    cGUIChooserBase::sDescriptor d = leftRight();
    if (c.callback) {
      // The context pointer is set together with the function. PlusTwo ignores it and answers
      // index + 2 * step, where step is 1 for the next key and -1 for the previous one.
      d.m_CallbackContext = &context;
      d.m_StepCallback = &PlusTwo;
    }
    auto* ch = chooser<cGUIChooser>(m, "Root.C0", c.options, 0.0f, d);
    ch->SetSelected(c.start);
    settle(m, *ch);
    ASSERT_EQ(ch->GetSelected(), c.start);
    // Events and sounds from appearing are dropped here, so the counts below belong to the pressed
    // keys alone.
    m_group.Take();
    s_rig->holder().sounds.clear();
    std::vector<bool> consumed;
    for (s32 key : c.keys) {
      GUI::sButtonEventData e = button(key);
      consumed.push_back(ch->OnButtonEvent(e));
      // A full change takes ten updates down and ten up, so 30 frames bring the chooser back to
      // rest before the next key is pressed.
      frame(m, 30);
    }
    EXPECT_EQ(ch->GetSelected(), c.index);
    EXPECT_EQ(m_group.Count(cGUIChooserBase::kEventChanged), c.changes);
    EXPECT_EQ(consumed, c.consumed);
    // Every step plays the step sound, changed or not.
    s32 steps = 0;
    for (bool taken : c.consumed) steps += taken;
    EXPECT_EQ(s32(s_rig->holder().sounds.size()), steps);
    close(m);
  }
}

TEST_F(GuiChooserTest, SelectionBeforeActivationIsSilentAndShownWhenSettled) {
  auto m = page();
  auto* ch = chooser<cGUIChooser>(m, "Root.C0", 3, 0.1f);
  ch->SetSelectedByData(102);
  EXPECT_EQ(ch->GetSelected(), 2);
  ch->SetSelectedByData(555);  // no such data: unchanged
  EXPECT_EQ(ch->GetSelected(), 2);
  ch->Activate();
  // Still appearing: a selection only stores.
  ch->SetSelectedByData(101);
  // 40 frames are about 0.67 s, more than the 0.1 s delay and the 0.2 s "in" clip together.
  frame(m, 40);
  EXPECT_EQ(ch->GetState(), cGUIChooserBase::kSettled);
  EXPECT_EQ(ch->GetSelected(), 1);
  EXPECT_EQ(ch->GetSelectedData(), 101);
  EXPECT_EQ(m_group.Count(cGUIChooserBase::kEventChanged), 0);
  EXPECT_EQ(text16(ch->GetOptionName(1)), u"Off");
  // A key the table lacks is shown as it stands.
  EXPECT_EQ(text16(ch->GetOptionName(3)), u"");  // beyond the three options
  ch->AddOption(PureString("NO_SUCH_KEY"), 9);
  // An index of -1 marks a key that the string table does not know. GetOptionName() then falls
  // back to the text stored in the option, as the next expectation shows.
  EXPECT_EQ(ch->GetOptions()[3].m_StringIndex, -1);
  EXPECT_EQ(text16(ch->GetOptionName(3)), u"NO_SUCH_KEY");
  close(m);
}

TEST_F(GuiChooserTest, TwoQuickStepsFadeOnFromTheAlphaReached) {
  auto m = page();
  auto* ch = chooser<cGUIChooser>(m, "Root.C0", 3);
  settle(m, *ch);
  m_group.Take();
  GUI::sButtonEventData next = button(GUI::kButtonRight);
  ch->OnButtonEvent(next);
  EXPECT_EQ(ch->GetState(), cGUIChooserBase::kFadingOut);
  // Only the group is updated, so the movie's clips stand still. The option's alpha falls by 0.1
  // per update: after three updates it is 0.7.
  m_group.Update(kFrame);
  m_group.Update(kFrame);
  m_group.Update(kFrame);
  EXPECT_NEAR(ch->GetOptionAlphaValue(), 0.7f, 1e-4f);
  ch->OnButtonEvent(next);
  // Both events are already there although the first fade has not ended. The selection and its
  // event come with the key press; the fade only concerns what is shown.
  EXPECT_EQ(m_group.Take(), (std::vector<s32>{4, 4}));
  EXPECT_EQ(ch->GetSelected(), 2);
  EXPECT_NEAR(ch->GetOptionAlphaValue(), 0.7f, 1e-4f);
  // Seven more updates to 0 (then fading in), ten up to 1 again.
  int updates = 0;
  // The count would be ten if the second press had started the fade again from 1. Seven shows that
  // it went on from 0.7. The bound of 50 keeps a fade that never ends from hanging the test.
  while (ch->GetState() == cGUIChooserBase::kFadingOut && updates < 50) {
    m_group.Update(kFrame);
    ++updates;
  }
  EXPECT_EQ(updates, 7);
  EXPECT_EQ(ch->GetState(), cGUIChooserBase::kFadingIn);
  updates = 0;
  while (ch->GetState() == cGUIChooserBase::kFadingIn && updates < 50) {
    m_group.Update(kFrame);
    ++updates;
  }
  EXPECT_EQ(updates, 10);
  EXPECT_EQ(ch->GetState(), cGUIChooserBase::kSettled);
  EXPECT_FLOAT_EQ(ch->GetOptionAlphaValue(), 1.0f);
  close(m);
}

// A held key must not run through the options, so no held event steps. The return values still
// differ by key: next and confirm report the event as taken, while previous lets it pass to
// whoever asks next.
TEST_F(GuiChooserTest, HeldEventsOfTheNextKeyAreTakenThoseOfThePreviousAreNot) {
  auto m = page();
  auto* ch = chooser<cGUIChooser>(m, "Root.C0", 3);
  settle(m, *ch);
  GUI::sButtonEventData heldNext = button(GUI::kButtonRight, GUI::sButtonEventData::kHeld);
  GUI::sButtonEventData heldPrev = button(GUI::kButtonLeft, GUI::sButtonEventData::kHeld);
  GUI::sButtonEventData heldConfirm = button(GUI::kButtonConfirm, GUI::sButtonEventData::kHeld);
  EXPECT_TRUE(ch->OnButtonEvent(heldNext));
  EXPECT_FALSE(ch->OnButtonEvent(heldPrev));
  EXPECT_TRUE(ch->OnButtonEvent(heldConfirm));
  EXPECT_EQ(ch->GetSelected(), 0);  // held events do not step
  EXPECT_EQ(m_group.Count(cGUIChooserBase::kEventChanged), 0);
  close(m);
}

TEST_F(GuiChooserTest, DisabledChooserShowsFaintAndStillSteps) {
  auto m = page();
  auto* ch = chooser<cGUIChooser>(m, "Root.C0", 3);
  // Disabled before it is activated, so the appear itself has to end at the faint alpha and not at
  // 1.
  ch->Disable();
  settle(m, *ch);
  EXPECT_FALSE(ch->IsNavigationActive());
  // Reads the alpha that the text's material really carries, not a value kept by the chooser. A
  // missing text, material or parameter gives -1, which no expected alpha comes near, so the check
  // fails without following a null pointer.
  const auto alphaOf = [&](const char* child) {
    cGUIRVMovieNodeOwner node;
    node.Set(m, ch->GetNodeOwner().GetNodeByName(PureString(child)));
    const Rv::EffectMaterial* material = node.AsText() ? node.AsText()->Material() : nullptr;
    const s32 i = material ? material->getParameterIndexByName("alpha") : -1;
    return i < 0 ? -1.0f : material->parameters[i].value[0];
  };
  EXPECT_NEAR(alphaOf("Name"), 0.4f, 1e-5f);
  EXPECT_NEAR(alphaOf("Option"), 0.4f, 1e-5f);
  m_group.Take();
  GUI::sButtonEventData next = button(GUI::kButtonRight);
  EXPECT_TRUE(ch->OnButtonEvent(next));
  frame(m, 30);
  EXPECT_EQ(ch->GetSelected(), 1);
  EXPECT_EQ(m_group.Take(), std::vector<s32>{4});
  EXPECT_NEAR(alphaOf("Option"), 0.4f, 1e-5f);  // faded back to the faint alpha
  // Enabling takes effect at once: both alphas are read again without a frame in between.
  ch->Enable();
  EXPECT_NEAR(alphaOf("Name"), 1.0f, 1e-5f);
  EXPECT_NEAR(alphaOf("Option"), 1.0f, 1e-5f);
  close(m);
}

TEST_F(GuiChooserTest, FocusTouchButtonsAndTheStepGesture) {
  auto m = page();
  auto* ch = chooser<cGUIChooser>(m, "Root.C3", 3);
  ASSERT_NE(ch->GetNextButton(), nullptr);
  ASSERT_NE(ch->GetPrevButton(), nullptr);
  settle(m, *ch);
  m_group.Take();
  ch->OnFocused();
  ch->OnFocused();  // once
  ch->OnFocusLost();
  EXPECT_EQ(m_group.Take(), std::vector<s32>{1});  // no event 2
  // A tap on the next button, then one on the previous button.
  for (f32 x : {1.5f, -1.5f, -1.5f}) {
    // A new finger for every tap keeps the touches apart. Each tap sends the whole sequence of
    // began, gesture start, tap and ended, so nothing is left pressed for the next one.
    rvtest::Finger<cBasicNavComponent> finger{*ch};
    finger.touch(GUI::sTouchEventData::kBegan, x, 3.5f);
    finger.gesture(GUI::sGestureData::kStart, x, 3.5f);
    finger.gesture(GUI::sGestureData::kTap, x, 3.5f);
    finger.touch(GUI::sTouchEventData::kEnded, x, 3.5f);
    frame(m, 30);
  }
  EXPECT_EQ(ch->GetSelected(), 2);  // 0 -> 1 -> 0 -> 2
  EXPECT_EQ(m_group.Count(cGUIChooserBase::kEventChanged), 3);
  m_group.Take();
  // The step gesture of the pointer over the caption steps by its dy.
  rvtest::Finger<cBasicNavComponent> mouse{*ch, -2};
  mouse.touch(GUI::sTouchEventData::kBegan, 0, 3.5f);
  EXPECT_TRUE(ch->IsFocused());  // a touch entering focuses
  GUI::sGestureData g;
  g.m_TouchId = -2;
  g.m_Type = cGUIChooserBase::kStepGesture;
  // From index 2 a step of -1 gives 1. Rounding to -2 would give 0, so the value 1.7 tells
  // truncation and rounding apart.
  g.m_Dy = -1.7f;  // truncated to -1
  ch->OnGesture(g);
  EXPECT_NE(g.m_Flags & GUI::sGestureData::kConsumed, 0);
  EXPECT_EQ(ch->GetSelected(), 1);
  close(m);
}

TEST_F(GuiChooserTest, MetroChooserShowsTheStoredTextBelowTheCaption) {
  auto m = page();
  auto* ch = chooser<cMETROChooser>(m, "Root.C2", 2);
  settle(m, *ch);
  cGUIRVMovieNodeOwner option;
  option.Set(m, ch->GetNodeOwner().GetNodeByName(PureString("Option")));
  ASSERT_NE(option.AsText(), nullptr);
  // Stored, never looked up: the key itself.
  EXPECT_GT(option.AsText()->TextInfo().m_Width, 0.5f);
  cGUIRVMovieNodeOwner name;
  name.Set(m, ch->GetNodeOwner().GetNodeByName(PureString("Name")));
  const f32 n = name.AsText()->TextInfo().m_Height;
  // The c2 rectangle is 0.6 high, so 0.3 is its upper edge measured from its centre. The option
  // starts below the caption's height n and a gap of 0.05.
  EXPECT_NEAR(option.AsText()->OffsetY(), 0.3f - n - 0.05f, 0.011f);
  close(m);
}

TEST_F(GuiChooserTest, CaptionGivesWayWhenCaptionAndOptionDoNotFit) {
  // Added before the page is loaded and the caption key is set. It stays in the rig's shared map
  // after this test, so another test should not use the same key for a different text.
  s_rig->holder().texts["CAP_LONG"] = u"A very long caption here";
  auto m = page();
  auto* ch = chooser<cGUIChooser>(m, "Root.C0", 1);
  ASSERT_TRUE(ch->SetNameKey(PureString("CAP_LONG")));
  settle(m, *ch);
  cGUIRVMovieNodeOwner name, option;
  name.Set(m, ch->GetNodeOwner().GetNodeByName(PureString("Name")));
  option.Set(m, ch->GetNodeOwner().GetNodeByName(PureString("Option")));
  const f32 o = option.AsText()->TextInfo().m_Width;
  // The rectangle is 2.4 wide. The option keeps its full width o, 0.1 stays free, and the
  // caption's box gets the rest; with an option 0.4 wide, the box would be 1.9.
  EXPECT_NEAR(name.AsText()->BoxWidth(), 2.4f - o - 0.1f, 1e-4f);
  // Laid out again, smaller, in the narrower box.
  EXPECT_LE(name.AsText()->TextInfo().m_Width, name.AsText()->BoxWidth());
  EXPECT_NEAR(option.AsText()->OffsetX(), name.AsText()->OffsetX() + name.AsText()->TextInfo().m_Width + 0.05f,
              0.011f);
  close(m);
}

// --- Pictures.

TEST_F(GuiChooserTest, TextureChooserShowsPicturesAndTexts) {
  auto m = page();
  auto* ch = new cGUITextureChooser(&m_group, m, PureString("Root.C1"), leftRight(), 3, 0.0f);
  ch->PostInitialize();
  // The three options cover the three ways an option can be shown: a picture that exists, a text
  // that is no picture name, and a picture name without a file.
  ch->AddOption(PureString("red.rvt"), 0);
  ch->AddOption(PureString("OPT_ON"), 1);
  ch->AddOption(PureString("gone.rvt"), 2);
  settle(m, *ch);
  cGUIRVMovieNodeOwner btn, option;
  btn.Set(m, ch->GetNodeOwner().GetNodeByName(PureString("Btn")));
  option.Set(m, ch->GetNodeOwner().GetNodeByName(PureString("Option")));
  EXPECT_FALSE(ch->IsTextMode());
  EXPECT_TRUE(btn.GetNode()->IsVisible());
  // A failed load also leaves a texture set, so a null check would not notice it. Comparing with
  // the repository's missing texture does.
  EXPECT_NE(ch->GetTexture().GetTexture(), static_cast<Rv::Texture*>(Rv::bitmapRepository.missingTexture()));
  EXPECT_FLOAT_EQ(option.AsText()->TextInfo().m_Width, 0.0f);  // no text with the picture
  // An option of any other text hides the picture and shows that text
  // (as stored).
  GUI::sButtonEventData next = button(GUI::kButtonRight);
  ch->OnButtonEvent(next);
  frame(m, 30);
  EXPECT_TRUE(ch->IsTextMode());
  EXPECT_FALSE(btn.GetNode()->IsVisible());
  EXPECT_GT(option.AsText()->TextInfo().m_Width, 0.2f);
  // A picture that is not there: the missing texture and the option's key.
  ch->OnButtonEvent(next);
  frame(m, 30);
  EXPECT_FALSE(ch->IsTextMode());
  EXPECT_TRUE(ch->IsPictureMissing());
  EXPECT_TRUE(btn.GetNode()->IsVisible());
  EXPECT_EQ(ch->GetTexture().GetTexture(), static_cast<Rv::Texture*>(Rv::bitmapRepository.missingTexture()));
  EXPECT_GT(option.AsText()->TextInfo().m_Width, 0.2f);
  EXPECT_GE(logged("gone.rvt"), 1u);
  close(m);
  // The message about gone.rvt was expected here and is removed, so it does not stay in the log
  // after the test.
  m_log.messages.clear();
}

// --- Bad input.

TEST_F(GuiChooserTest, OverlongOptionIsCutAtACharacterBoundary) {
  auto m = page();
  auto* ch = chooser<cGUIChooser>(m, "Root.C0", 0);
  // 63 ASCII characters, then a two-byte one, then more: cut after the
  // 64th character, never inside its bytes.
  const std::string key = std::string(63, 'k') + "\xC3\xA9" + "zz";
  ch->AddOption(PureString(key.c_str()), 1);
  const cGUIChooserBase::sOption& option = ch->GetOptions()[0];
  // The key has 66 characters in 67 bytes. The limit counts characters: the two-byte one is number
  // 64 and is kept whole as 0xE9 at index 63. A cut after 64 bytes would have ended on 0xC3, half
  // of that character.
  EXPECT_EQ(option.m_TextLength, 64);
  EXPECT_EQ(option.m_Text[63], 0xE9);
  EXPECT_GE(logged("longer than 64 characters"), 1u);
  // 65 ASCII characters: 64 kept.
  ch->AddOption(PureString(std::string(65, 'a').c_str()), 2);
  EXPECT_EQ(ch->GetOptions()[1].m_TextLength, 64);
  // One more message for this option: the log must now hold two, so the warning is given for every
  // option that is cut, not once per chooser.
  EXPECT_GE(logged("longer than 64 characters"), 2u);
  // 64 exactly: whole, no message.
  m_log.messages.clear();
  ch->AddOption(PureString(std::string(64, 'b').c_str()), 3);
  EXPECT_EQ(ch->GetOptions()[2].m_TextLength, 64);
  EXPECT_EQ(logged("longer than"), 0u);
  close(m);
}

TEST_F(GuiChooserTest, BrokenWidgetMoviesAreRefusedAndThePageGoesOn) {
  struct Case {
    const char* path;
    const char* missing;
    bool slider;
  };
  const Case cases[] = {
      {"Root.NoAnim", "no node 'Root.NoAnim.Anim'", false},
      {"Root.NoOption", "no node 'Root.NoOption.Option'", false},
      {"Root.NoScroll", "no node 'Root.NoScroll.ScrollAnim'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto m = page();
    m_log.messages.clear();
    // Choosers and sliders share this base, so the calls after construction run the same way for
    // both kinds.
    cBasicNavComponent* broken = nullptr;
    if (c.slider) {
      auto* s = new cGUISlider(&m_group, m, PureString(c.path), sliderKeys(), 1, 0);
      EXPECT_FALSE(s->IsUsable());
      broken = s;
    } else {
      auto* ch = new cGUIChooser(&m_group, m, PureString(c.path), leftRight(), 1, 0);
      EXPECT_FALSE(ch->IsUsable());
      broken = ch;
    }
    // Refused at construction, with the movie and the path.
    EXPECT_GE(logged(c.missing), 1u);
    EXPECT_GE(logged("page.cfg"), 1u);
    auto* good = chooser<cGUIChooser>(m, "Root.C0", 2);
    // The refused component stays in the group and goes through the usual calls. They must leave
    // it inactive and deaf to keys, while a sound chooser in the same group appears and takes its
    // key as usual.
    broken->PostInitialize();
    broken->Activate();
    good->Activate();
    frame(m, 40);
    EXPECT_FALSE(broken->IsActive());
    GUI::sButtonEventData right = button(GUI::kButtonRight);
    EXPECT_FALSE(broken->OnButtonEvent(right));
    EXPECT_EQ(good->GetState(), cGUIChooserBase::kSettled);
    EXPECT_TRUE(good->OnButtonEvent(right));
    close(m);
  }
  m_log.messages.clear();
}

// --- Sliders.

TEST_F(GuiChooserTest, SliderMarginMapsTheEndsAndTheMiddle) {
  struct Case {
    f32 x;  // along the slide, from -1 (left end) to 1
    f32 value;
  };
  // The slide runs from x -1 to 1, so the position is (x + 1) / 2. For x = -0.4 that is 0.3, and
  // (0.3 - 0.1) / 0.8 = 0.25. For x = -0.82 it is 0.09, inside the margin, so the value is 0.
  const Case cases[] = {{-0.95f, 0}, {-0.82f, 0}, {0, 0.5f}, {0.82f, 1}, {0.95f, 1}, {-0.4f, 0.25f}};
  EXPECT_FLOAT_EQ(SliderValueAt(0.05f, 0.1f), 0.0f);
  EXPECT_FLOAT_EQ(SliderValueAt(0.95f, 0.1f), 1.0f);
  EXPECT_FLOAT_EQ(SliderValueAt(0.5f, 0.1f), 0.5f);
  auto m = page();
  auto* s = new cGUISlider(&m_group, m, PureString("Root.S"), sliderKeys(), 2, 0);
  s->PostInitialize();
  settle(m, *s);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    rvtest::Finger<cBasicNavComponent> finger{*s};
    finger.down(c.x, -0.85f);
    frame(m);
    ASSERT_EQ(s->GetState(), cGUISlider::kDragging);
    EXPECT_NEAR(s->GetValue(), c.value, 1e-4f);
    // Ending the touch and running a frame brings the slider back to kInteractive, so each case
    // starts a new drag and does not continue the last one.
    finger.up();
    finger.touch(GUI::sTouchEventData::kEnded, c.x, -0.85f);
    frame(m);
    EXPECT_EQ(s->GetState(), cGUISlider::kInteractive);
  }
  close(m);
}

TEST_F(GuiChooserTest, HeldKeyMovesOneStepPerFrameAndCommitsOnceOnRelease) {
  auto m = page();
  auto* s = new cGUISlider(&m_group, m, PureString("Root.S"), sliderKeys(), 2, 0);
  s->PostInitialize();
  s->SetValue(0.95f);
  settle(m, *s);
  m_group.Take();
  GUI::sButtonEventData pressed = button(GUI::kButtonRight);
  EXPECT_TRUE(s->OnButtonEvent(pressed));  // taken, no move
  frame(m);
  EXPECT_FLOAT_EQ(s->GetValue(), 0.95f);
  // The value moves only with held events, one step of 0.01 each: 0.96, 0.97, 0.98. The press
  // before them was taken without moving anything.
  for (int i = 0; i < 3; ++i) {
    GUI::sButtonEventData held = button(GUI::kButtonRight, GUI::sButtonEventData::kHeld);
    EXPECT_TRUE(s->OnButtonEvent(held));
    frame(m);
    EXPECT_NEAR(s->GetValue(), 0.95f + 0.01f * f32(i + 1), 1e-4f);
  }
  // Stops at 1.
  for (int i = 0; i < 5; ++i) {
    GUI::sButtonEventData held = button(GUI::kButtonRight, GUI::sButtonEventData::kHeld);
    s->OnButtonEvent(held);
    frame(m);
  }
  EXPECT_FLOAT_EQ(s->GetValue(), 1.0f);
  // As long as a held event arrives every frame the slider waits with the commit, even though it
  // already stands at its end.
  EXPECT_EQ(m_group.Count(cGUISlider::kEventCommitted), 0);
  // Released: one commit, on the first frame without a held event.
  frame(m, 5);
  const std::vector<s32> events = m_group.Take();
  // Three held events in the first loop and five in the second make eight changes. The value
  // reaches 1 at the fifth of them, so a held key at the end of the range still raises the change
  // event each frame.
  EXPECT_EQ(std::count(events.begin(), events.end(), 4), 8);
  EXPECT_EQ(std::count(events.begin(), events.end(), 5), 1);
  EXPECT_EQ(events.back(), 5);
  close(m);
}

TEST_F(GuiChooserTest, DragChangesOnEveryMoveAndCommitsOnceAtItsEnd) {
  auto m = page();
  // With a margin of 0 the value is the finger's position itself: the drag ends at x = 0.5, which
  // is (0.5 + 1) / 2 = 0.75.
  auto* s = new cGUISlider(&m_group, m, PureString("Root.S"), sliderKeys(0), 2, 0);
  s->PostInitialize();
  settle(m, *s);
  m_group.Take();
  rvtest::Finger<cBasicNavComponent> finger{*s};
  finger.down(-0.5f, -0.85f);
  frame(m);
  for (int i = 1; i <= 10; ++i) {
    finger.move(-0.5f + 0.1f * f32(i), -0.85f, GUI::sGestureData::kHorizontal);
    frame(m);
  }
  EXPECT_NEAR(s->GetValue(), 0.75f, 1e-3f);
  EXPECT_EQ(m_group.Count(cGUISlider::kEventCommitted), 0);
  EXPECT_GE(m_group.Count(cGUISlider::kEventChanged), 10);
  finger.up();
  finger.touch(GUI::sTouchEventData::kEnded, 0.5f, -0.85f);
  // The extra frames give a second commit time to appear; the count of exactly one is checked
  // after them.
  frame(m, 30);
  EXPECT_EQ(m_group.Count(cGUISlider::kEventCommitted), 1);
  close(m);
}

TEST_F(GuiChooserTest, StepGestureCommitsWhenTheTimerFallsBelowTheFrameTime) {
  auto m = page();
  auto* s = new cGUISlider(&m_group, m, PureString("Root.S"), sliderKeys(), 2, 0);
  s->PostInitialize();
  s->SetValue(0.5f);
  settle(m, *s);
  const f32 saved = GUI::gGUI.GetFrameTime();
  // The commit timer counts down by the GUI's global frame time and not by the time passed to
  // Update(), which stays at kFrame below. 0.05 makes the number of updates easy to follow.
  GUI::gGUI.SetFrameTime(0.05f);
  rvtest::Finger<cBasicNavComponent> finger{*s};
  finger.touch(GUI::sTouchEventData::kBegan, 0, -0.85f);
  m_group.Take();
  GUI::sGestureData g;
  g.m_TouchId = finger.id;
  g.m_Type = cGUISlider::kStepGesture;
  g.m_Dy = 2;
  s->OnGesture(g);
  // A dy of 2 moves the value by 0.06, that is 0.03 per unit. The change event comes at once, and
  // the commit waits for the timer.
  EXPECT_NEAR(s->GetValue(), 0.56f, 1e-4f);
  EXPECT_FLOAT_EQ(s->GetCommitTimer(), 0.3f);
  EXPECT_EQ(m_group.Take(), std::vector<s32>{4});
  // 0.3 -> 0.25 -> ... -> 0.05: below 0.05 + 0.01 at the sixth update.
  int updates = 0;
  while (m_group.Count(cGUISlider::kEventCommitted) == 0 && updates < 20) {
    finger.touch(GUI::sTouchEventData::kMoved, 0, -0.85f);
    m_group.Update(kFrame);
    ++updates;
  }
  // Five updates bring the timer from 0.3 to 0.05, and the commit falls in the update after that.
  // A commit sets the timer to -1, which means that none is pending.
  EXPECT_EQ(updates, 6);
  EXPECT_FLOAT_EQ(s->GetCommitTimer(), -1.0f);
  // The frame time is global, so it is put back for the tests that follow.
  GUI::gGUI.SetFrameTime(saved);
  close(m);
}

TEST_F(GuiChooserTest, SliderValueAppearAndLeave) {
  auto m = page();
  // SetValue clamps and raises nothing.
  auto* s = new cGUISlider(&m_group, m, PureString("Root.S"), sliderKeys(), 2, -1.0f);
  s->PostInitialize();
  s->SetValue(1.5f);
  EXPECT_FLOAT_EQ(s->GetValue(), 1.0f);
  s->SetValue(-3);
  EXPECT_FLOAT_EQ(s->GetValue(), 0.0f);
  EXPECT_EQ(m_group.count, 0);
  // A delay of -1: shown at once, "in" posed at its end, not played.
  s->Activate();
  EXPECT_TRUE(s->GetNodeOwner().GetNode()->IsVisible());
  cGUIRVMovieNodeOwner anim;
  anim.Set(m, s->GetNodeOwner().GetNodeByName(PureString("Anim")));
  EXPECT_FLOAT_EQ(anim.AsAnim()->GetTime(), 0.2f);
  frame(m, 3);
  EXPECT_EQ(s->GetState(), cGUISlider::kInteractive);
  EXPECT_EQ(m_group.count, 0);
  // Without an "out" clip: finished leaving in its first update.
  auto* noOut = new cGUISlider(&m_group, m, PureString("Root.SNoOut"), sliderKeys(), 3, 0.0f);
  noOut->PostInitialize();
  settle(m, *noOut);
  noOut->Deactivate();
  // Leaving is finished by an update, not by Deactivate() itself. Until then the slider reports
  // that it is busy, even with no clip to play.
  EXPECT_TRUE(noOut->IsBusy());
  m_group.Update(kFrame);
  EXPECT_EQ(noOut->GetState(), cGUISlider::kInactive);
  EXPECT_FALSE(noOut->IsBusy());
  // With one: the delay, then "out", then inactive.
  s->Deactivate();
  m_group.Update(kFrame);
  EXPECT_NE(s->GetState(), cGUISlider::kInactive);
  frame(m, 30);
  EXPECT_EQ(s->GetState(), cGUISlider::kInactive);
  // The Data node's values.
  EXPECT_EQ(text16(s->GetTooltip()), u"Loudness");
  // The name is read with its length, so the check does not depend on a terminating zero.
  EXPECT_EQ(std::string(s->GetDMDClipName().data(), size_t(s->GetDMDClipName().length())), "vol_clip");
  close(m);
}

// The menu-set slider, made by class name with the screens' keys, step
// and margin: a held key moves it a step a frame, a drag follows the
// area's left-to-right position, the thumb runs along the bar.
TEST_F(GuiChooserTest, MenuSetSliderKeysDragAndThumb) {
  auto m = page();
  cClassRTIBase* rti = cClassRTIRegistry::GetInstance().GetClass(PureString("cMenuSetSliderComponent"));
  cObjectPtr object = rti->CreateObject();
  auto* ms = object.GetInterface<cMenuSetSliderComponent>();
  ASSERT_NE(ms, nullptr);
  // What the other widgets receive through their constructor is set step by step here: node, id
  // and group first, then Initialize() and PostInitialize(). Only after these is the component
  // checked for use and activated.
  ms->SetNode(m, PureString("Root.M"));
  ms->SetId(9);
  m_group.AddComponent(ms);
  ms->Initialize();
  ms->PostInitialize();
  ASSERT_TRUE(ms->IsUsable());
  ms->Activate();
  EXPECT_EQ(ms->GetState(), cMenuSetSliderComponent::kIdle);
  cGUIRVMovieNodeOwner thumb;
  thumb.Set(m, ms->GetNodeOwner().GetNodeByName(PureString("Thumb")));
  // Element 12 of the world matrix is the x of the translation. A thumb without a space gives -99,
  // far off any position on the bar.
  const auto thumbX = [&] {
    const Rv::Fp::Space* space = thumb.AsSpace();
    return space ? space->getWorldMatrix()[12] : -99.0f;
  };
  EXPECT_NEAR(thumbX(), -1.0f, 1e-4f);  // 0: the bar's left edge
  m_group.Take();
  for (int i = 0; i < 3; ++i) {
    GUI::sButtonEventData held = button(GUI::kButtonRight, GUI::sButtonEventData::kHeld);
    EXPECT_TRUE(ms->OnButtonEvent(held));
    m_group.Update(kFrame);
  }
  EXPECT_NEAR(ms->GetValue(), 0.03f, 1e-5f);
  // The bar is 2 wide and centred on 0, so the value 0.03 puts the thumb at (0.03 - 0.5) * 2 =
  // -0.94.
  EXPECT_NEAR(thumbX(), (0.03f - 0.5f) * 2.0f, 1e-4f);
  // The first update without a held event ends the key's move. It adds the single commit, 5, after
  // the three changes.
  m_group.Update(kFrame);
  EXPECT_EQ(m_group.Take(), (std::vector<s32>{4, 4, 4, 5}));
  // Pressed events are not its own.
  GUI::sButtonEventData pressed = button(GUI::kButtonRight);
  EXPECT_FALSE(ms->OnButtonEvent(pressed));
  // A drag at 0.6 of the bar's half width: position 0.8, 0.875 with the
  // margin of 0.1.
  rvtest::Finger<cBasicNavComponent> finger{*ms};
  finger.down(0.6f, -3.0f);
  m_group.Update(kFrame);
  EXPECT_EQ(ms->GetState(), cMenuSetSliderComponent::kDragging);
  EXPECT_NEAR(ms->GetValue(), 0.875f, 1e-4f);
  // The thumb follows the value, not the finger: (0.875 - 0.5) * 2 = 0.75, although the finger is
  // at 0.6.
  EXPECT_NEAR(thumbX(), 0.75f, 1e-4f);
  finger.up();
  finger.touch(GUI::sTouchEventData::kEnded, 0.6f, -3.0f);
  m_group.Update(kFrame);
  EXPECT_EQ(ms->GetState(), cMenuSetSliderComponent::kIdle);
  EXPECT_EQ(m_group.Count(cGUISlider::kEventCommitted), 1);
  // Focus plays clip 0 and reports it.
  m_group.Take();
  ms->OnFocused();
  EXPECT_EQ(m_group.Take(), std::vector<s32>{1});
  ms->Deactivated();
  EXPECT_EQ(ms->GetState(), cMenuSetSliderComponent::kInactive);
  // The registry made this object, so the registry destroys it. It has to leave the group before
  // close(), which would delete every component it finds there.
  m_group.RemoveComponent(ms);
  rti->DestroyObject(object);
  close(m);
}

// --- Per-frame allocation.

TEST_F(GuiChooserTest, ThousandFramesOfChangingChoosersAndADraggedSliderAllocateNothing) {
  auto m = page();
  auto* a = chooser<cGUIChooser>(m, "Root.C0", 3);
  auto* b = chooser<cMETROChooser>(m, "Root.C2", 3);
  auto* s = new cGUISlider(&m_group, m, PureString("Root.S"), sliderKeys(), 2, 0);
  s->PostInitialize();
  settle(m, *a);
  settle(m, *b);
  settle(m, *s);
  frame(m, 10);
  s_rig->holder().sounds.clear();
  // The rig records every step sound. Without room reserved in advance, the growing record itself
  // could allocate during the counted frames.
  s_rig->holder().sounds.reserve(4096);
  rvtest::Finger<cBasicNavComponent> finger{*s};
  // Once through every option and a drag first, so that the text
  // objects' buffers have grown to what these texts need.
  const auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      // A step every seven frames is quicker than the 20 updates of a whole fade, so most presses
      // arrive in the middle of one. Right and left take turns, so both choosers keep changing
      // their text.
      if (i % 7 == 0) {
        GUI::sButtonEventData e = button(i % 14 == 0 ? GUI::kButtonRight : GUI::kButtonLeft);
        a->OnButtonEvent(e);
        b->OnButtonEvent(e);
      }
      // The finger moves from -0.9 to about 0.9 over 1000 frames. Each 100 frames hold one
      // complete drag: down on the first, moves between, up and ended on the last.
      const f32 x = -0.9f + 0.0018f * f32(i % 1000);
      if (i % 100 == 0) {
        finger.down(x, -0.85f);
      } else if (i % 100 == 99) {
        finger.up();
        finger.touch(GUI::sTouchEventData::kEnded, x, -0.85f);
      } else {
        finger.move(x, -0.85f, GUI::sGestureData::kHorizontal);
      }
      frame(m);
    }
  };
  frames(200);
  m_group.Take();
  // The counter starts only after all widgets have settled and the recorded events were taken, and
  // it stops before the expectations, which may allocate themselves.
  rvtest::AllocationCounter counter;
  frames(1000);
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_GT(m_group.Count(cGUIChooserBase::kEventChanged), 100);
  // 1000 frames contain ten drags. Nine commits are enough here, which leaves room for one that is
  // still due after the last counted frame.
  EXPECT_GE(m_group.Count(cGUISlider::kEventCommitted), 9);
  close(m);
}

// --- Seen.

TEST_F(GuiChooserTest, PageOfAChooserATextureChooserAndASlider) {
  auto m = page();
  auto* a = chooser<cGUIChooser>(m, "Root.C0", 3);
  auto* t = new cGUITextureChooser(&m_group, m, PureString("Root.C1"), leftRight(), 3, 0.0f);
  t->PostInitialize();
  t->AddOption(PureString("red.rvt"), 0);
  auto* s = new cGUISlider(&m_group, m, PureString("Root.S"), sliderKeys(), 2, 0);
  s->PostInitialize();
  s->SetValue(0.75f);
  settle(m, *a);
  settle(m, *t);
  settle(m, *s);
  // Focus gives the first chooser its selected look. The 30 frames after it outlast the 0.2 s
  // "select" clip, so the picture is taken at rest and not during the animation.
  a->OnFocused();
  frame(m, 30);
  // The drawing helper needs the font that the texts were laid out with; the page uses the first
  // one in the library's storage.
  auto* font = static_cast<GUI::cGUIRVFont*>(lib().GetFontStorage().GetFont(0));
  EXPECT_TRUE(rvtest::matchesGolden(
      "gui_choosers_slider",
      rvtest::drawGuiFrame(m_scene, *s_rig->holder().context, *s_rig->holder().graphics, font, kHalfView), 64, 64,
      8));
  close(m);
}

}  // namespace

namespace {

// The page on a window of the offscreen driver: the keys, a virtual game
// controller and the mouse go through the shell's controls and the GUI
// input to a rig layer, which hands what it got to the page's navigation
// layout (buttons) and to the slider (touches and gestures) each frame.
class GuiChooserWindowTest : public GuiChooserTest {
 protected:
  static void SetUpTestSuite() {
    if (!OpenRig("gui_choosers_window", true)) return;
    SetUpFiles();
  }
  void SetUp() override {
    GuiChooserTest::SetUp();
    m_layer = new rvtest::GuiRigLayer;
    m_layer->SetLayerName(Rv::String("page"));
    GUI::gGUI.AddGUILayer(m_layer);
    // The layer takes input from the frame after the one it joined in.
    s_rig->frames(2);
    // The display size is global, so it is kept here and restored in TearDown().
    m_width = displayManager.width();
    m_height = displayManager.height();
    // The auto-navigation reaches a hundredth of the display per unit:
    // the page is 2.56 units wide.
    displayManager.onDisplayResized(256, 256);
    // The camera shows the same 2.56 units as the drawn page, so a mouse position in the window
    // meets the widget that is seen there.
    rvtest::lookDownZ(m_camera, kHalfView);
    m_scene.setActiveCamera(&m_camera);
  }
  void TearDown() override {
    // The scene holds only a pointer to m_camera, a member of this fixture. It is cleared before
    // the fixture goes away.
    m_scene.setActiveCamera(nullptr);
    displayManager.onDisplayResized(m_width, m_height);
    // The layer is found by name, so this must stay the same as the name given in SetUp().
    GUI::gGUI.RemoveGUILayer(PureString("page"));
    GuiChooserTest::TearDown();
  }
  // A rig frame, what the layer got handed on, the page's frame.
  void pageFrame(Rv::SharedPointer<cGUIRVMovie>& m, GUI::cGUINavigationLayout& layout, cGUISlider& slider) {
    // The rig's frame fills the layer's lists, which are handed on and then emptied so that no
    // event is delivered twice. The page is processed last and therefore reacts to input in the
    // same frame. Buttons go through the layout to the focused widget; touches and gestures go
    // straight to the slider.
    s_rig->frame(kFrame);
    for (rvtest::GuiRigLayer::Button b : m_layer->buttons) layout.OnButtonEvent(b.event);
    for (GUI::sTouchEventData t : m_layer->touches) slider.OnTouchEvent(t);
    for (GUI::sGestureData g : m_layer->gestures) slider.OnGesture(g);
    m_layer->buttons.clear();
    m_layer->touches.clear();
    m_layer->gestures.clear();
    m->Process(kFrame);
    m_group.Update(kFrame);
  }

  rvtest::GuiRigLayer* m_layer = nullptr;
  Rv::Fp::OrthoCamera m_camera;
  s32 m_width = 0, m_height = 0;
};

TEST_F(GuiChooserWindowTest, KeysAndPadMoveTheFocusAndChangeTheFocusedWidgetAlike) {
  ASSERT_TRUE(s_rig->error().empty()) << s_rig->error();
  auto m = page();
  auto* sound = chooser<cGUIChooser>(m, "Root.C0", 3);
  auto* look = new cGUITextureChooser(&m_group, m, PureString("Root.C1"), leftRight(), 3, 0.0f);
  look->PostInitialize();
  look->AddOption(PureString("OPT_ON"), 0);
  look->AddOption(PureString("OPT_OFF"), 1);
  auto* volume = new cGUISlider(&m_group, m, PureString("Root.S"), sliderKeys(), 2, 0);
  volume->PostInitialize();
  settle(m, *sound);
  settle(m, *look);
  settle(m, *volume);
  // The layout gets only a pointer to this list. The list is declared first, so it outlives the
  // layout.
  tQOMAutoNavList list;
  sound->GetAutoNav().AddTo(list);
  look->GetAutoNav().AddTo(list);
  volume->GetAutoNav().AddTo(list);
  GUI::cGUINavigationLayout layout;
  layout.SetNavigationFunction(&QOMAutoNavigate, &list);
  for (cQOMAutoNavInterfaceBase* entry : list) entry->SetNavigationLayout(&layout);

  struct State {
    s32 sound, look, focused;
    f32 volume;
    // The volume is a sum of many small steps, so it is compared with a tolerance; the other
    // members must match exactly.
    bool operator==(const State& o) const {
      return sound == o.sound && look == o.look && focused == o.focused && std::fabs(volume - o.volume) < 1e-5f;
    }
  };
  const auto state = [&] {
    const s32 focused = sound->IsFocused() ? 0 : look->IsFocused() ? 1 : volume->IsFocused() ? 2 : -1;
    return State{sound->GetSelected(), look->GetSelected(), focused, volume->GetValue()};
  };
  // The same moves with keys and with the pad: right, down, right, right
  // (wraps), down, right held 10 frames, up, left.
  const auto run = [&](auto&& hold) {
    sound->SetSelected(0);
    look->SetSelected(0);
    volume->SetValue(0.5f);
    layout.SetDefault(&sound->GetNavigationNode());
    layout.SetFocused(&sound->GetNavigationNode());
    layout.Enable();
    frame(m, 30);
    std::vector<State> states;
    const auto tap = [&](s32 which) {
      // The key is down for a single page frame, so the widget gets a press and no long hold. The
      // 30 frames afterwards let the fade finish before the state is recorded.
      hold(which, true);
      pageFrame(m, layout, *volume);
      hold(which, false);
      for (int i = 0; i < 30; ++i) pageFrame(m, layout, *volume);
      states.push_back(state());
    };
    tap(0);
    tap(1);
    tap(0);
    tap(0);
    tap(1);
    // Of the ten frames the first brings the press, which does not move the slider, and the other
    // nine bring held events. The volume goes from 0.5 to 0.59, not to 0.6.
    hold(0, true);
    for (int i = 0; i < 10; ++i) pageFrame(m, layout, *volume);
    hold(0, false);
    for (int i = 0; i < 30; ++i) pageFrame(m, layout, *volume);
    states.push_back(state());
    tap(2);
    tap(3);
    layout.Disable();
    return states;
  };
  // 0 right, 1 down, 2 up, 3 left.
  const s32 keys[] = {SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN, SDL_SCANCODE_UP, SDL_SCANCODE_LEFT};
  const s32 pads[] = {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_UP,
                      SDL_CONTROLLER_BUTTON_DPAD_LEFT};
  m_group.Take();
  const std::vector<State> byKeys = run([&](s32 which, bool down) { s_rig->pushKey(keys[which], down); });
  ASSERT_TRUE(s_rig->attachVirtualPad()) << SDL_GetError();
  // One rig frame lets the newly attached controller be noticed before its buttons are used.
  s_rig->frame();
  const std::vector<State> byPad = run([&](s32 which, bool down) { s_rig->padButton(pads[which], down); });
  // Each row is the state after one move. The fourth shows the second chooser wrapping from 1 to
  // 0, the sixth the held key on the slider, and the last a step to the left from 0, which wraps
  // back to 1.
  const std::vector<State> expected = {
      {1, 0, 0, 0.5f},  {1, 0, 1, 0.5f},  {1, 1, 1, 0.5f}, {1, 0, 1, 0.5f},
      {1, 0, 2, 0.5f},  {1, 0, 2, 0.59f}, {1, 0, 1, 0.59f}, {1, 1, 1, 0.59f},
  };
  ASSERT_EQ(byKeys.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(byKeys[i] == expected[i]) << "step " << i << ": " << byKeys[i].sound << " " << byKeys[i].look << " "
                                          << byKeys[i].focused << " " << byKeys[i].volume;
    // The controller is compared with the keys and not with the table, so a difference between the
    // devices shows up as such. Both lists have the same length, as run records eight states every
    // time.
    EXPECT_TRUE(byPad[i] == byKeys[i]) << "step " << i;
  }
  // The held key's release committed the slider once each run.
  EXPECT_EQ(m_group.Count(cGUISlider::kEventCommitted), 2);
  close(m);
}

TEST_F(GuiChooserWindowTest, MouseDragChangesTheSliderAndCommitsOnceWhenItEnds) {
  ASSERT_TRUE(s_rig->error().empty()) << s_rig->error();
  auto m = page();
  auto* volume = new cGUISlider(&m_group, m, PureString("Root.S"), sliderKeys(0), 2, 0);
  volume->PostInitialize();
  settle(m, *volume);
  // pageFrame() needs a layout for the buttons. This one stays empty because the mouse reaches the
  // slider directly.
  GUI::cGUINavigationLayout layout;
  m_group.Take();
  // Pixels: x = (units + 1.28) / 0.04, the slide at y -0.85 on row 53.
  s_rig->pushMouseButton(20, 53, true);
  for (int i = 0; i < 3; ++i) pageFrame(m, layout, *volume);
  // Twelve moves of two pixels, each with its own page frame. At least eight of them must arrive
  // as changes.
  for (s32 x = 22; x <= 44; x += 2) {
    s_rig->pushMouseMotion(x, 53);
    pageFrame(m, layout, *volume);
  }
  EXPECT_EQ(volume->GetState(), cGUISlider::kDragging);
  EXPECT_GE(m_group.Count(cGUISlider::kEventChanged), 8);
  EXPECT_EQ(m_group.Count(cGUISlider::kEventCommitted), 0);
  // The centre of pixel 44 lies at x = 0.5, which is position 0.75 on the slide. One pixel is 0.04
  // units or 0.02 of the slide's length, so the tolerance of 0.03 allows for an error of about one
  // pixel.
  EXPECT_NEAR(volume->GetValue(), (44.5f * 0.04f - 1.28f + 1.0f) / 2.0f, 0.03f);
  s_rig->pushMouseButton(44, 53, false);
  for (int i = 0; i < 30; ++i) pageFrame(m, layout, *volume);
  EXPECT_EQ(m_group.Count(cGUISlider::kEventCommitted), 1);
  EXPECT_EQ(volume->GetState(), cGUISlider::kInteractive);
  close(m);
}

}  // namespace
