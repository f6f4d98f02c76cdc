// The button layer in the GUI rig, made from its configuration and run by
// the GUI root frame by frame: its states (waiting out a rotation of the
// root, "in", shown, rebuilding, "out"), a table of button sets against
// the buttons shown, touches (only when shown, only on buttons that take
// them), the swapped confirm and back icons, the centred row, the refused
// "Buttons" entries and a set of five, a rotation that hides and shows
// the same set, a thousand idle frames without an allocation, and a
// drawn bar of three buttons over a dot indicator.
//
// The fixture: layer.rvm holds the bar's background quad "bg" (the text
// effect, tinted blue), the row's area "row_area" (0.6 x 0.12 at y 0.1)
// and the dummy "row" at its centre on which the four button models hang;
// sbutton1.rvm .. sbutton4.rvm are the buttons: an "icon" plane (a material
// of its own, 0.05 wide, the slots' icon size) and the "caption" rectangle
// (0.3 x 0.16, also its touch area), placed so that with the layout's
// 0.16 shift of a button with an icon the icon fills the button's first
// 0.05 and the text starts 0.05 after it. layer.rva's clips: "in"
// 0-0.25 s and "out" 0.25-0.5 s.
#include "QOM_GUI/Components/ButtonLayer.h"

#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVTexture.h"
#include "GUI/Layout/GUIAreaLayoutComponent.h"
#include "GUI/Layout/GUILayoutContainer.h"
#include "QOM_GUI/Components/GUIIndicators.h"
#include "QOM_GUI/Components/GUIShortcutButton.h"
#include "QOM_GUI/Components/PauseMenuObject.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "IndicatorMovies.h"

#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/scene/Animation.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "support/AllocationCounter.h"
#include "support/GuiFinger.h"
#include "support/GuiWindowSuite.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Rv::PureString;
using Set = cButtonLayer::cButtonSet;

std::string layerModel() {
  // The background's own quad, so that its border is set in model units.
  const std::map<std::string, std::string> meshes{
      {"bg.obj", "v -0.6 -0.12 0\nv 0.6 -0.12 0\nv 0.6 0.12 0\nv -0.6 0.12 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                 "f 1/1 2/2 3/3 4/4\n"}};
  return rvtest::writeGuiModel(
      "material bgmat effect gui_text.fx priority 2\nparam alpha float 1\nparam color float4 0.1 0.2 0.6 1\n"
      "param fadeHorizontal float4 0 0 0 0\nparam fadeVertical float4 0 0 0 0\nparam textureSampler texture white.rvt\n" +
          rvtest::textMaterialLines() +
          "node layer {\n"
          "  node text_keeper {\n    mesh quad.obj material text\n    scale 0.01 0.01 1\n    translate 5 5 0\n  }\n"
          "  node bg {\n    mesh bg.obj material bgmat\n    translate 0 0.1 0\n  }\n"
          "  node row_area {\n    rectangle 0.6 0.12\n    translate 0 0.1 0\n  }\n"
          "  node row {\n    translate 0 0.1 0\n  }\n"
          "}\n",
      meshes);
}

// Button i's model, with an icon material of its own.
std::string buttonModel(int i) {
  const std::string material = "iconmat" + std::to_string(i);
  return rvtest::writeGuiModel("material " + material +
                               " effect gui_textured.fx priority 3\nparam textureSampler texture white.rvt\n"
                               "node sbutton {\n"
                               "  node icon {\n    mesh quad.obj material " +
                               material +
                               "\n    scale 0.05 0.05 1\n    translate 0.185 0 0\n  }\n"
                               "  node caption {\n    rectangle 0.3 0.16\n    translate 0.385 0 0\n  }\n"
                               "}\n");
}

std::string layerMovie() {
  std::string text =
      "Root = { Class = cGUIRVModelNode File = layer.rvm\n"
      "  Anim = { Class = cGUIRVAnimNode File = layer.rva }\n"
      "  ButtonBackground = { Class = cGUIRVSpaceOwnerNode SpaceName = bg }\n"
      "  ButtonSet = { Class = cGUIRVGroupNode\n"
      "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = row_area }\n";
  for (int i = 1; i <= 4; ++i) {
    text += "    Button" + std::to_string(i) +
            " = { Class = cGUIRVModelNode File = sbutton" + std::to_string(i) +
            ".rvm PosDummy = row\n"
            "      Icon = { Class = cGUIRVPlaneNode Plane = icon DefaultTextureName = white.rvt }\n"
            "      Caption = { Class = cGUIRVStaticTextNode Rectangle = caption Alpha = 1 FontSize = 12 }\n"
            "      Area = { Class = cGUIRVRectangleAreaNode Rectangle = caption } }\n";
  }
  return text + "  } }\n";
}

// Eight icons, slots 0 and 1 of different sizes.
const char kButtons[] =
    "{ Button = 0 Texture = icon0.rvt Size = 0.05 } { Button = 1 Texture = icon1.rvt Size = 0.04 } "
    "{ Button = 2 Texture = icon2.rvt Size = 0.05 } { Button = 3 Texture = icon3.rvt Size = 0.05 } "
    "{ Button = 4 Texture = icon4.rvt Size = 0.05 } { Button = 5 Texture = icon5.rvt Size = 0.05 } "
    "{ Button = 6 Texture = icon6.rvt Size = 0.05 } { Button = 7 Texture = icon7.rvt Size = 0.05 }";

// The events of the set's delegate: (event, button code).
struct Listener {
  std::array<std::pair<s32, s32>, 64> got{};
  s32 count = 0;
  void On(s32 event, s32 button) {
    if (count < s32(got.size())) got[count] = {event, button};
    ++count;
  }
  std::vector<std::pair<s32, s32>> Take() {
    std::vector<std::pair<s32, s32>> out(got.begin(), got.begin() + std::min<s32>(count, s32(got.size())));
    count = 0;
    return out;
  }
};

// The layer as the root hands it touches and gestures.
struct LayerTouches {
  cButtonLayer& layer;
  bool OnTouchEvent(GUI::sTouchEventData& e) { return layer.OnTouchEvent(e); }
  void OnGesture(GUI::sGestureData& g) { layer.OnGestureEvent(g); }
};

// A set of {code, caption key, takes touches, no icon} entries.
struct Entry {
  s8 code;
  const char* key;
  bool touch;
  bool noIcon;
};
void fill(Set& set, const std::vector<Entry>& entries) {
  set.m_Count = s32(entries.size());
  for (s32 i = 0; i < s32(entries.size()) && i < cButtonLayer::kButtonCount; ++i) {
    set.SetEntry(i, entries[i].code, PureString(entries[i].key), entries[i].touch, entries[i].noIcon);
  }
}

// The layer's files in the rig (the tools' work in dir): the models, the
// clips, the eight icons, the landscape and portrait movies and captions.
void addLayerFiles(rvtest::GuiRig& rig, const std::string& dir) {
  rig.addFile("gui/gfx/white.rvt", rvtest::pixelTexture(255, 255, 255));
  rig.addFile("gui/gfx/layer.rvm", layerModel());
  for (int i = 1; i <= 4; ++i) rig.addFile("gui/gfx/sbutton" + std::to_string(i) + ".rvm", buttonModel(i));
  rig.addFile("gui/gfx/layer.rva",
              qomtest::animationFile(dir, "layer", "length 10\nrate 20\nloop 0\nclip in 0 5\nclip out 5 10\n"));
  const u8 colours[8][3] = {{255, 64, 64}, {64, 255, 64}, {255, 255, 64}, {64, 64, 255},
                            {255, 64, 255}, {64, 255, 255}, {128, 128, 128}, {255, 128, 0}};
  for (int i = 0; i < 8; ++i) {
    rig.addFile("gui/gfx/icon" + std::to_string(i) + ".rvt",
                rvtest::pixelTexture(colours[i][0], colours[i][1], colours[i][2]));
  }
  rig.addFile("gui/layer.cfg", layerMovie());
  rig.addFile("gui/layer_p.cfg", layerMovie());
  for (const char* key : {"A", "B", "C", "D", "E"}) rig.holder().texts[std::string("CAP_") + key] = u"X";
  rig.holder().texts["CAP_A"] = u"A";
  rig.holder().texts["CAP_B"] = u"B";
  rig.holder().texts["CAP_C"] = u"C";
}

// A button layer of that configuration (after its class name) loaded into
// the GUI root as a menu loads its layers; null (the case failed) when
// the file holds no such layer.
Rv::SharedPointer<GUI::cGUILayer> loadLayer(rvtest::GuiRig& rig, const std::string& properties,
                                            const std::string& buttons) {
  static int files = 0;
  const std::string path = "gui/layers" + std::to_string(files++) + ".cfg";
  rig.addFile(path, "ButtonLayer = { Class = cButtonLayer " + properties + "\n  Buttons = [ " + buttons + " ] }\n");
  Rv::DynamicArray<Rv::SharedPointer<GUI::cGUILayer>> layers;
  GUI::cGUILayer::CreateLayersFrom(PureString(path.data(), s32(path.size())), layers);
  EXPECT_EQ(layers.count(), 1);
  auto* layer = layers.count() == 1 ? dynamic_cast<cButtonLayer*>(layers[0].get()) : nullptr;
  EXPECT_NE(layer, nullptr);
  if (!layer) return {};
  layer->Initialize(rig.holder().GetLoadRepository(), GUI::gGUI.GetGraphicsLib());
  GUI::gGUI.GetGraphicsLib()->Initialize(false);
  Rv::bitmapRepository.loadTextures_(nullptr, false);
  GUI::gGUI.GetGraphicsLib()->Upload();
  layer->Upload(rig.holder().GetUploadRepository());
  layer->PostInitialize();
  GUI::gGUI.AddGUILayer(layer);
  return layers[0];
}

class GuiButtonLayerTest : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    if (!OpenRig("gui_button_layer")) return;
    addTextFiles("layer.rvm");
    addLayerFiles(*s_rig, s_dir);
    for (const auto& [path, bytes] : qomtest::indicatorFiles(s_dir)) s_rig->addFile(path, bytes);
    s_rig->initialize();
    // The game's holder beside the rig's: the menu scene the layer uses.
    s_game = new cQOMGUIParamHolder();
  }
  static void TearDownTestSuite() {
    delete s_game;
    s_game = nullptr;
    rvtest::GuiMovieSuite::TearDownTestSuite();
  }
  void TearDown() override {
    if (m_layer) {
      m_layer->Destroy();
      GUI::gGUI.RemoveGUILayer(m_layer->GetLayerName());
      m_layer = nullptr;
      m_held = nullptr;
    }
    s_rig->holder().orientation = 0;
    s_rig->frames(2);
    rvtest::GuiMovieSuite::TearDown();
  }

  // The layer of that configuration (after its class name), loaded and
  // added to the root.
  cButtonLayer* load(const std::string& properties, const std::string& buttons = kButtons) {
    m_held = loadLayer(*s_rig, properties, buttons);
    m_layer = dynamic_cast<cButtonLayer*>(m_held.get());
    return m_layer;
  }
  cButtonLayer* loadShown(const std::vector<Entry>& entries, const std::string& properties = "Movie = layer.cfg Padding = 4") {
    cButtonLayer* layer = load(properties);
    fill(m_set, entries);
    m_set.m_Delegate = Set::Delegate::create<Listener, &Listener::On>(&m_listener);
    layer->ChangeButtons(m_set, nullptr);
    layer->Activate(0);
    settle(cButtonLayer::kShown);
    return layer;
  }
  // Frames until the layer is in that state (at most two seconds).
  int settle(s32 state) {
    int n = 0;
    for (; n < 128 && m_layer->GetState() != state; ++n) s_rig->frame();
    EXPECT_EQ(m_layer->GetState(), state);
    return n;
  }
  std::string activeClip() const {
    cGUIRVMovieNodeOwner anim;
    anim.Set(m_layer->GetCurrentMovie(), PureString("Root.Anim"));
    const cGameGUIRVAnim* a = anim.IsValid() ? anim.AsAnim() : nullptr;
    if (!a || !a->IsPlaying() || a->GetActiveClip() == cGameGUIRVAnim::kNoClip) return "";
    const PureString name = a->GetAnimation()->clips()[a->GetActiveClip()].name();
    return std::string(name.data(), size_t(name.length()));
  }
  int activeButtons() const {
    int n = 0;
    for (int i = 0; i < cButtonLayer::kButtonCount; ++i) n += m_layer->GetButton(i)->IsActive();
    return n;
  }
  // A tap on button i's caption (the left part of its 0.3 wide area, as
  // wide as the caption); true when it is over the button.
  bool tap(int i) {
    cGUIShortcutButton* b = m_layer->GetButton(i);
    const Rv::Matrix_float& area = b->Area()->GetRectangle()->getWorldMatrix();
    const f32 x = area[12] - 0.15f + b->CaptionWidth() * 0.5f;
    const f32 y = area[13];
    LayerTouches to{*m_layer};
    rvtest::Finger<LayerTouches> finger{to};
    finger.touch(GUI::sTouchEventData::kBegan, x, y);
    GUI::sTouchEventData probe;
    rvtest::aimGuiTouch(probe, x, y);
    const bool over = b->CheckTouch(probe);
    finger.gesture(GUI::sGestureData::kTap, x, y);
    finger.touch(GUI::sTouchEventData::kEnded, x, y);
    return over;
  }

  static inline cQOMGUIParamHolder* s_game = nullptr;
  Rv::SharedPointer<GUI::cGUILayer> m_held;
  cButtonLayer* m_layer = nullptr;
  Set m_set;
  Listener m_listener;
};

TEST_F(GuiButtonLayerTest, RegisteredWithItsProperties) {
  cClassRTIBase* rti = cClassRTIRegistry::GetInstance().GetClass(PureString("cButtonLayer"));
  ASSERT_NE(rti, nullptr);
  EXPECT_TRUE(rti->IsInstanceOf(cClassRTIRegistry::GetInstance().GetClass(PureString("cQOMGUILayer"))));
  cButtonLayer* layer = load("Movie = layer.cfg Padding = 7 SupportOrientationChange = 1 UseDynamicArea = 1");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetLayerName(), PureString("ButtonLayer"));
  EXPECT_EQ(layer->m_Padding, 7);
  EXPECT_TRUE(layer->m_SupportOrientationChange);
  EXPECT_TRUE(layer->m_UseDynamicArea);
  EXPECT_EQ(layer->GetLayout()->m_Padding, 7);
  EXPECT_FALSE(layer->GetLayout()->m_FillParent);
  EXPECT_EQ(layer->GetAreaLayout()->GetId(), cButtonLayer::kAreaId);
  EXPECT_FALSE(layer->GetAreaLayout()->IsEnabled());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(layer->GetButton(i)->GetId(), i);
    EXPECT_FALSE(layer->GetButton(i)->IsEnabled());  // the layer activates them
  }
  for (int slot = 0; slot < 8; ++slot) EXPECT_NE(layer->GetSlotTexture(slot), nullptr) << slot;
  EXPECT_FALSE(layer->IsActive());
  EXPECT_TRUE(layer->HandleInput());
  // With UseDynamicArea the screen's area lays the row out, else the bar's.
  cGUIRVMovieNodeOwner other;
  other.Set(layer->GetCurrentMovie(), PureString("Root.ButtonBackground"));
  fill(m_set, {{0, "CAP_A", true, false}});
  layer->ChangeButtons(m_set, &other);
  EXPECT_EQ(layer->GetAreaLayout()->GetNodeOwner().GetNode(), other.GetNode());
  layer->ChangeButtons(m_set, nullptr);
  EXPECT_EQ(layer->GetAreaLayout()->GetNodeOwner().GetNode(),
            layer->GetCurrentMovie()->GetNode(PureString("Root.ButtonSet.Area")));
}

TEST_F(GuiButtonLayerTest, StatesFrameByFrame) {
  cButtonLayer* layer = load("Movie = layer.cfg Padding = 4");
  fill(m_set, {{0, "CAP_A", true, false}, {1, "CAP_B", true, false}});
  layer->ChangeButtons(m_set, nullptr);
  // A rotation of the root that a layer holds up: the bar waits in 1.
  auto* blocker = new rvtest::GuiRigLayer;
  blocker->SetLayerName(Rv::String("blocker"));
  blocker->m_Ready = false;
  GUI::gGUI.AddGUILayer(blocker);
  s_rig->frame();
  s_rig->holder().orientation = 1;
  layer->Activate(0);
  EXPECT_EQ(layer->GetState(), cButtonLayer::kWaiting);
  for (int i = 0; i < 20; ++i) s_rig->frame();
  ASSERT_TRUE(GUI::gGUI.IsOrientationChangePending());
  EXPECT_EQ(layer->GetState(), cButtonLayer::kWaiting);
  EXPECT_FALSE(layer->GetCurrentMovie()->IsShown());
  blocker->m_Ready = true;
  s_rig->frame();  // the root turns
  EXPECT_FALSE(GUI::gGUI.IsOrientationChangePending());
  s_rig->frame();
  EXPECT_EQ(layer->GetState(), cButtonLayer::kShowing);
  EXPECT_TRUE(layer->GetCurrentMovie()->IsShown());
  EXPECT_EQ(activeClip(), "in");
  // "in" lasts 0.25 s: 16 frames of 1/64 s.
  const int in = settle(cButtonLayer::kShown);
  EXPECT_GE(in, 15);
  EXPECT_LE(in, 17);
  EXPECT_EQ(activeButtons(), 2);

  // Another set: rebuilt in place, no "out" and no "in".
  fill(m_set, {{2, "CAP_C", true, false}});
  layer->ChangeButtons(m_set, nullptr);
  EXPECT_EQ(layer->GetState(), cButtonLayer::kRebuilding);
  std::vector<std::string> clips;
  for (int i = 0; i < 10; ++i) {
    s_rig->frame();
    clips.push_back(activeClip());
  }
  EXPECT_EQ(layer->GetState(), cButtonLayer::kShown);
  EXPECT_EQ(clips, std::vector<std::string>(10, ""));
  EXPECT_EQ(activeButtons(), 1);
  EXPECT_EQ(layer->GetButton(0)->GetCaptionKey(), PureString("CAP_C"));

  // Deactivate plays "out"; a second Deactivate changes nothing; the set
  // is forgotten at the end.
  layer->Deactivate(0);
  EXPECT_EQ(layer->GetState(), cButtonLayer::kHiding);
  EXPECT_EQ(activeClip(), "out");
  s_rig->frames(4);
  cGUIRVMovieNodeOwner anim;
  anim.Set(layer->GetCurrentMovie(), PureString("Root.Anim"));
  const f32 before = anim.AsAnim()->GetTime();
  layer->Deactivate(0);
  EXPECT_EQ(layer->GetState(), cButtonLayer::kHiding);
  EXPECT_EQ(anim.AsAnim()->GetTime(), before);
  settle(cButtonLayer::kHidden);
  EXPECT_FALSE(layer->GetCurrentMovie()->IsShown());
  EXPECT_EQ(layer->GetButtonSet(), nullptr);
  EXPECT_FALSE(layer->IsActive());
  GUI::gGUI.RemoveGUILayer(PureString("blocker"));
}

TEST_F(GuiButtonLayerTest, SetsAgainstTheButtonsShown) {
  struct Row {
    const char* what;
    std::vector<Entry> set;
    s32 stateAfterChange;  // right after ChangeButtons in state 3
    int active;            // once shown again
    int warnings;
  };
  const Row rows[] = {
      {"the same set again", {{0, "CAP_A", true, false}, {1, "CAP_B", true, false}}, cButtonLayer::kShown, 2, 0},
      {"three entries", {{0, "CAP_A", true, false}, {1, "CAP_B", true, false}, {2, "CAP_C", true, false}}, cButtonLayer::kRebuilding, 3, 0},
      {"a caption of the same length", {{0, "CAP_A", true, false}, {1, "CAP_B", true, false}, {2, "CAP_D", true, false}},
       cButtonLayer::kRebuilding, 3, 0},
      {"another code", {{0, "CAP_A", true, false}, {1, "CAP_B", true, false}, {3, "CAP_D", true, false}}, cButtonLayer::kRebuilding, 3, 0},
      {"five entries: the first four", {{0, "CAP_A", true, false}, {1, "CAP_B", true, false}, {2, "CAP_C", true, false},
                                         {3, "CAP_D", true, false}, {4, "CAP_E", true, false}},
       cButtonLayer::kRebuilding, 4, 1},
  };
  cButtonLayer* layer = loadShown({{0, "CAP_A", true, false}, {1, "CAP_B", true, false}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    m_log.messages.clear();
    Set next;
    fill(next, row.set);
    if (row.set.size() > 4) next.m_Count = 5;
    next.m_Delegate = m_set.m_Delegate;
    m_set = next;
    layer->ChangeButtons(m_set, nullptr);
    EXPECT_EQ(layer->GetState(), row.stateAfterChange);
    settle(cButtonLayer::kShown);
    EXPECT_EQ(activeButtons(), row.active);
    EXPECT_EQ(layer->GetShownCount(), row.active);
    EXPECT_EQ(int(logged("the first 4 are shown")), row.warnings);
  }
  // The fourth button reports the fourth entry's code.
  m_listener.Take();
  layer->GetButton(3)->GenerateEvent(0);
  EXPECT_EQ(m_listener.Take(), (std::vector<std::pair<s32, s32>>{{0, 3}}));
  m_log.messages.clear();
}

TEST_F(GuiButtonLayerTest, TouchesOnlyWhenShownAndOnlyWhereTaken) {
  cButtonLayer* layer = load("Movie = layer.cfg Padding = 4");
  fill(m_set, {{5, "CAP_A", true, false}, {6, "CAP_B", false, false}, {7, "CAP_C", true, true}});
  m_set.m_Delegate = Set::Delegate::create<Listener, &Listener::On>(&m_listener);
  layer->ChangeButtons(m_set, nullptr);
  layer->Activate(0);
  s_rig->frames(2);
  ASSERT_EQ(layer->GetState(), cButtonLayer::kShowing);
  // During "in" the buttons are there but take no touch.
  EXPECT_TRUE(tap(0));
  EXPECT_TRUE(m_listener.Take().empty());
  settle(cButtonLayer::kShown);
  EXPECT_TRUE(tap(0));
  EXPECT_EQ(m_listener.Take(), (std::vector<std::pair<s32, s32>>{{0, 5}}));
  // Without the touch flag: not in the touch handler.
  EXPECT_TRUE(tap(1));
  EXPECT_TRUE(m_listener.Take().empty());
  EXPECT_EQ(layer->GetTouchHandler().GetHandlerCount(), 2);
  // The no-icon entry shows its caption only.
  EXPECT_TRUE(layer->GetButton(0)->HasIcon());
  EXPECT_FALSE(layer->GetButton(2)->HasIcon());
  EXPECT_FLOAT_EQ(layer->GetButton(2)->GetWidth(), layer->GetButton(2)->CaptionWidth());
  EXPECT_TRUE(tap(2));
  EXPECT_EQ(m_listener.Take(), (std::vector<std::pair<s32, s32>>{{0, 7}}));
}

TEST_F(GuiButtonLayerTest, TheRowIsCentredWithTheMeasuredWidths) {
  cButtonLayer* layer = loadShown({{0, "CAP_A", true, false}, {1, "CAP_B", true, true}, {2, "CAP_C", true, false}});
  // Widths in layout units (hundredths): caption + icon + 0.05 with an icon.
  std::vector<s32> widths;
  for (int i = 0; i < 3; ++i) widths.push_back(s32(layer->GetButton(i)->GetWidth() * 100.0f));
  EXPECT_EQ(widths[1], s32(layer->GetButton(1)->CaptionWidth() * 100.0f));
  EXPECT_EQ(s32((layer->GetButton(0)->CaptionWidth() + 0.05f + 0.05f) * 100.0f), widths[0]);
  const s32 padding = 4;
  const s32 total = widths[0] + widths[1] + widths[2] + 2 * padding;
  EXPECT_EQ(layer->GetLayout()->GetMeasuredSize().width, total);
  // The row area is 60 units wide from -30: the row starts at
  // -30 + (60 - total) / 2, each button at its left edge (an icon's
  // button 0.16 further left).
  s32 left = -30 + (60 - total) / 2;
  for (int i = 0; i < 3; ++i) {
    const f32 icon = layer->GetButton(i)->HasIcon() ? 0.16f : 0.0f;
    EXPECT_NEAR(layer->GetButton(i)->GetLayoutOffset()[12], f32(left) * 0.01f - icon, 1e-5f) << i;
    left += widths[i] + padding;
  }
}

TEST_F(GuiButtonLayerTest, SwappedConfirmAndBackSwapTheFirstTwoIcons) {
  for (bool swapped : {false, true}) {
    s_rig->holder().xoSwitch = swapped;
    cButtonLayer* layer = load("Movie = layer.cfg");
    EXPECT_FLOAT_EQ(layer->GetSlotSize(0), swapped ? 0.04f : 0.05f);
    EXPECT_FLOAT_EQ(layer->GetSlotSize(1), swapped ? 0.05f : 0.04f);
    EXPECT_FLOAT_EQ(layer->GetSlotSize(2), 0.05f);
    TearDown();
  }
  s_rig->holder().xoSwitch = false;
}

TEST_F(GuiButtonLayerTest, ButtonsOutsideTheSlotsAreRefused) {
  cButtonLayer* layer = load("Movie = layer.cfg",
                             "{ Button = 2 Texture = icon2.rvt Size = 0.05 } { Button = 8 Texture = icon3.rvt } "
                             "{ Button = -1 Texture = icon4.rvt } { Button = two Texture = icon5.rvt } "
                             "{ Texture = icon6.rvt }");
  EXPECT_EQ(logged("has no Button of 0 to 7"), 4u);
  EXPECT_EQ(logged("(\"8\")"), 1u);
  for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(layer->GetSlotTexture(slot) != nullptr, slot == 2) << slot;
  // Empty slots upload and show nothing: a set on them shows captions only.
  fill(m_set, {{0, "CAP_A", true, false}, {2, "CAP_B", true, false}});
  layer->ChangeButtons(m_set, nullptr);
  layer->Activate(0);
  settle(cButtonLayer::kShown);
  EXPECT_FALSE(layer->GetButton(0)->HasIcon());
  EXPECT_TRUE(layer->GetButton(1)->HasIcon());
  m_log.messages.clear();
}

TEST_F(GuiButtonLayerTest, OverATableTheScreensAsksLeaveTheBarHidden) {
  cButtonLayer* layer = load("Movie = layer.cfg Padding = 4");
  fill(m_set, {{0, "CAP_A", true, false}});
  layer->ChangeButtons(m_set, nullptr);
  {
    // A table's pause menu is the one a player sees.
    cGUIPauseMenuObject pause;
    pause.postInitialize();
    ASSERT_EQ(cGUIPauseMenuObject::GetPosted(), &pause);
    layer->Activate(0);
    for (int i = 0; i < 30; ++i) s_rig->frame();
    EXPECT_EQ(layer->GetState(), cButtonLayer::kHidden);
    EXPECT_FALSE(layer->GetCurrentMovie()->IsShown());
    pause.destroy();
  }
  // Back in the menus the same ask shows it.
  layer->ChangeButtons(m_set, nullptr);
  layer->Activate(0);
  settle(cButtonLayer::kShown);
  EXPECT_TRUE(layer->GetCurrentMovie()->IsShown());
}

TEST_F(GuiButtonLayerTest, ARotationHidesAndShowsTheSameSet) {
  cButtonLayer* layer = loadShown({{0, "CAP_A", true, false}, {1, "CAP_B", true, false}},
                                  "LandscapeMovie = layer.cfg PortraitMovie = layer_p.cfg SupportOrientationChange = 1");
  ASSERT_EQ(layer->GetCurrentMovie(), layer->GetLandscapeMovie());
  s_rig->holder().orientation = 1;
  s_rig->frame();
  EXPECT_EQ(layer->GetState(), cButtonLayer::kHiding);
  EXPECT_FALSE(layer->IsReadyForOrientationChange());
  settle(cButtonLayer::kShown);
  EXPECT_EQ(layer->GetCurrentMovie(), layer->GetPortraitMovie());
  EXPECT_TRUE(layer->GetPortraitMovie()->IsShown());
  EXPECT_FALSE(layer->GetLandscapeMovie()->IsShown());
  EXPECT_EQ(layer->GetButtonSet(), &m_set);
  EXPECT_FALSE(layer->IsOrientationChangePending());
  EXPECT_EQ(activeButtons(), 2);
  EXPECT_EQ(layer->GetButton(1)->GetCaptionKey(), PureString("CAP_B"));
  // The buttons follow the new movie.
  EXPECT_EQ(layer->GetButton(0)->GetNodeOwner().GetMovie(), layer->GetPortraitMovie());
}

TEST_F(GuiButtonLayerTest, AThousandIdleFramesAllocateNothing) {
  loadShown({{0, "CAP_A", true, false}, {1, "CAP_B", true, false}, {2, "CAP_C", true, false}});
  s_rig->frames(10);
  rvtest::AllocationCounter counter;
  s_rig->frames(1000);
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_EQ(m_layer->GetState(), cButtonLayer::kShown);
}

// The icons and their captions ("A", "B", "C") in their centred row on
// the stretched background, and the dot of page 1 of 3 below.
TEST_F(GuiButtonLayerTest, ABarOfThreeButtonsOverADotIndicator) {
  loadShown({{0, "CAP_A", true, false}, {1, "CAP_B", true, false}, {2, "CAP_C", true, false}});
  Rv::Fp::Scene& scene = s_game->GetMenuScene();
  s_rig->addFile("gui/dots.cfg", "Root = { Class = cGUIRVModelNode File = ind.rvm\n" +
                                     qomtest::markerIndicatorNode("Dots", "bar04", "mark_low", false) + "}\n");
  Rv::SharedPointer<cGUIRVMovie> dots(new cGUIRVMovie(PureString("dots.cfg")));
  ASSERT_TRUE(dots->Initialize(s_rig->holder().GetLoadRepository(), &lib(), &scene));
  loadAndUpload();
  dots->PostInitialize();
  dots->Show();
  GUI::cGUIComponentGroup group;
  auto* indicator = new cIndicatorHandlerComponent();
  indicator->SetNode(dots, PureString("Root.Dots"));
  group.AddComponent(indicator);
  group.PostInitialize();
  indicator->SetSize(3);
  indicator->SetSelected(1);
  group.Activate();
  dots->Process(rvtest::GuiRig::kFrameTime);
  s_rig->frame();
  auto* font = static_cast<GUI::cGUIRVFont*>(lib().GetFontStorage().GetFont(0));
  EXPECT_TRUE(rvtest::matchesGolden(
      "gui_button_layer", rvtest::drawGuiFrame(scene, *s_rig->holder().context, *s_rig->holder().graphics, font), 64,
      64, 8));
  group.Deactivated();
  dots->Hide();
}

// --- On a real (offscreen) window.

// Keys and a game controller's buttons go through the bar to the screen
// below it, which clicks the bar's buttons with them; a resize of the
// window to portrait hides the bar and shows it again on the portrait
// movie with the same buttons.
class ButtonLayerWindow : public rvtest::GuiWindowSuite {
 protected:
  static void SetUpTestSuite() {
    rvtest::GuiRig::Options options;
    options.window = true;
    options.width = 160;
    options.height = 90;
    s_rig = new rvtest::GuiRig(options);
    if (!s_rig->error().empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "button_layer_window_XXXXXX").string();
    if (mkdtemp(pattern.data())) s_dir = pattern;
    s_rig->addFile("gui/preinit.cfg", "");
    addLayerFiles(*s_rig, s_dir);
    s_rig->initialize();
    s_game = new cQOMGUIParamHolder();
  }
  static void TearDownTestSuite() {
    delete s_game;
    s_game = nullptr;
    rvtest::GuiWindowSuite::TearDownTestSuite();
    std::error_code ec;
    if (!s_dir.empty()) std::filesystem::remove_all(s_dir, ec);
    Rv::materialRepository.cleanup();
    Rv::bitmapRepository.cleanup();
  }
  void SetUp() override {
    ASSERT_TRUE(s_rig->error().empty()) << s_rig->error();
    m_screen = new rvtest::GuiRigLayer;
    m_screen->SetLayerName(Rv::String("screen"));
    m_screen->m_TakesButtons = true;
    GUI::gGUI.AddGUILayer(m_screen);
    m_held = loadLayer(*s_rig, "LandscapeMovie = layer.cfg PortraitMovie = layer_p.cfg SupportOrientationChange = 1 "
                               "Priority = 5",
                       kButtons);
    m_layer = dynamic_cast<cButtonLayer*>(m_held.get());
    ASSERT_NE(m_layer, nullptr);
    fill(m_set, {{3, "CAP_A", true, false}, {4, "CAP_B", true, false}});
    m_set.m_Delegate = Set::Delegate::create<Listener, &Listener::On>(&m_listener);
    m_layer->ChangeButtons(m_set, nullptr);
    m_layer->Activate(0);
    for (int i = 0; i < 64 && m_layer->GetState() != cButtonLayer::kShown; ++i) s_rig->frame();
    ASSERT_EQ(m_layer->GetState(), cButtonLayer::kShown);
  }
  void TearDown() override {
    if (m_layer) m_layer->Destroy();
    GUI::gGUI.RemoveGUILayer(PureString("ButtonLayer"));
    GUI::gGUI.RemoveGUILayer(PureString("screen"));
    m_held = nullptr;
    s_rig->frame();
  }
  // A frame in which the screen clicks the bar's button i with each
  // confirm press it gets (the presses it got, counted).
  void frame() {
    s_rig->frame();
    for (const rvtest::GuiRigLayer::Button& b : m_screen->buttons) {
      if (b.event.m_Button != GUI::kButtonConfirm || b.event.m_Kind != GUI::sButtonEventData::kPressed) continue;
      ++m_presses;
      GUI::sButtonEventData event = b.event;
      m_layer->GetButton(m_presses % 2)->OnButtonEvent(event);
    }
    m_screen->buttons.clear();
  }

  static inline cQOMGUIParamHolder* s_game = nullptr;
  static inline std::string s_dir;
  rvtest::GuiRigLayer* m_screen = nullptr;
  Rv::SharedPointer<GUI::cGUILayer> m_held;
  cButtonLayer* m_layer = nullptr;
  Set m_set;
  Listener m_listener;
  int m_presses = 0;
};

TEST_F(ButtonLayerWindow, KeysAndAGameControllerReachTheButtonsThroughTheScreen) {
  tapKey(SDL_SCANCODE_RETURN, [&] { frame(); });
  tapKey(SDL_SCANCODE_RETURN, [&] { frame(); });
  EXPECT_EQ(m_presses, 2);  // the bar took none
  EXPECT_EQ(m_listener.Take(), (std::vector<std::pair<s32, s32>>{{0, 4}, {0, 3}}));
  ASSERT_TRUE(s_rig->attachVirtualPad()) << SDL_GetError();
  frame();
  tapPad(SDL_CONTROLLER_BUTTON_A, [&] { frame(); });
  EXPECT_EQ(m_presses, 3);
  EXPECT_EQ(m_listener.Take(), (std::vector<std::pair<s32, s32>>{{0, 4}}));
}

TEST_F(ButtonLayerWindow, AWindowResizeHidesAndShowsTheSameButtons) {
  s_rig->orientationFromWindow(true);
  ASSERT_EQ(m_layer->GetCurrentMovie(), m_layer->GetLandscapeMovie());
  s_rig->resizeWindow(90, 160);
  std::vector<s32> states;
  for (int i = 0; i < 80; ++i) {
    s_rig->frame();
    if (states.empty() || states.back() != m_layer->GetState()) states.push_back(m_layer->GetState());
  }
  EXPECT_EQ(GUI::gGUI.GetOrientation(), 1);
  // Hidden (at once, or after "out"), activated again when the root turns
  // and shown through "in" once more.
  ASSERT_GE(states.size(), 3u);
  EXPECT_NE(states.front(), cButtonLayer::kShown);
  EXPECT_EQ(std::vector<s32>(states.end() - 3, states.end()),
            (std::vector<s32>{cButtonLayer::kWaiting, cButtonLayer::kShowing, cButtonLayer::kShown}));
  EXPECT_EQ(m_layer->GetCurrentMovie(), m_layer->GetPortraitMovie());
  EXPECT_EQ(m_layer->GetButtonSet(), &m_set);
  EXPECT_EQ(m_layer->GetShownCount(), 2);
  EXPECT_EQ(m_layer->GetButton(0)->GetCaptionKey(), PureString("CAP_A"));
  s_rig->resizeWindow(160, 90);
  s_rig->frames(80);
  EXPECT_EQ(m_layer->GetCurrentMovie(), m_layer->GetLandscapeMovie());
  EXPECT_EQ(m_layer->GetState(), cButtonLayer::kShown);
  s_rig->orientationFromWindow(false);
}

}  // namespace
