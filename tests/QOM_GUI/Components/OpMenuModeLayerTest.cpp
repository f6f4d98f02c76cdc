// The operator-menu layer over the in-game layer's fixture table (the
// build's tablegui.rvm, the kit's packages): clicks by the window's mouse
// on its four buttons reach the first table's input record as pad
// presses in the frame of the click.
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIKeyboardEvents.h"
#include "GUI/GUILayer.h"
#include "GUI/RTISystem/ClassRTI.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/Applet.h"
#include "Game/Controller.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/OpMenuModeLayer.h"
#include "Table/PlayTable.h"

#include "rv/scene/Model.h"
#include "rv/scene/Space.h"
#include "support/Command.h"
#include "support/GoldenImage.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiRig.h"
#include "support/InGameTableFixture.h"
#include "support/InputDoubles.h"
#include "support/ModelFiles.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Rv::PureString;
using rvtest::InGameTable;

constexpr s32 kWidth = 320;
constexpr s32 kHeight = 480;
constexpr f32 kFrame = 1.0f / 60.0f;

// Copies by the string's length, so zero bytes inside a binary file survive. An empty string gives
// an empty vector.
std::vector<u8> bytesOf(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

// The table GUI model packed from its source with one space renamed.
std::vector<u8> modelWithout(const std::string& space, std::string& error) {
  const std::string source = RV_SOURCE_DIR;
  std::string text = rvtest::readFile(source + "/data/game/tablegui.txt");
  // The leading "node " and the trailing brace make the match exact: looking for icon_right does
  // not hit rectangle_icon_right, nor a longer name that starts the same way.
  const std::string node = "node " + space + " {";
  const size_t at = text.find(node);
  if (at == std::string::npos) {
    error = "no node " + space;
    return {};
  }
  text.replace(at, node.size(), "node renamed_space {");
  const RvTools::ModelFileReader read = [&source](const std::string& name, std::string& bytes) {
    // Names in the model text are relative to data/game, so "../effects/a" becomes data/effects/a
    // under the source root and a plain "a" becomes data/game/a. An empty file counts as a failed
    // read.
    const std::string effects = "../effects/";
    const std::string path = name.rfind(effects, 0) == 0 ? source + "/data/effects/" + name.substr(effects.size())
                                                         : source + "/data/game/" + name;
    bytes = rvtest::readFile(path);
    return !bytes.empty();
  };
  RvTools::ModelDescription model;
  std::vector<u8> bytes;
  if (!RvTools::parseModelText(text, read, model, error) || !RvTools::writeModel(model, bytes, error)) return {};
  return bytes;
}

class OpMenuLayer : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    if (!OpenRig(nullptr, true, kWidth, kHeight)) return;
    // The kit's packages go in before the rig initializes. When the rig cannot be opened, neither
    // step runs.
    s_kit.use(s_rig->holder());
    s_rig->initialize();
  }
  static void TearDownTestSuite() {
    s_kit.restore();
    GuiMovieSuite::TearDownTestSuite();
  }

  void SetUp() override {
    GuiMovieSuite::SetUp();
    // The holder belongs to the rig that the whole suite shares, so its key root is saved here and
    // put back in TearDown. With m_keys as the root, a test can send keys straight to it and see
    // from the return value whether the layer's handler is attached.
    m_oldKeyRoot = s_rig->holder().keyRoot;
    s_rig->holder().keyRoot = &m_keys;
    open(bytesOf(rvtest::readFile("tablegui.rvm")));
  }
  void TearDown() override {
    // The layer is closed while m_keys is still the key root, so its handler leaves the same
    // dispatcher it joined. The XO switch is reset because a test may have left it on in the
    // shared holder.
    close();
    s_rig->holder().keyRoot = m_oldKeyRoot;
    s_rig->holder().xoSwitch = false;
    GuiMovieSuite::TearDown();
  }

  // The order matters: the table's model is opened before the layer exists, name and priority are
  // set before Initialize, and resources are loaded and uploaded between Initialize and
  // PostInitialize. A failed ASSERT leaves only this helper, not the test that called it.
  void open(const std::vector<u8>& model) {
    controller.reset();
    m_table = std::make_unique<InGameTable>();
    ASSERT_TRUE(m_table->open(model, *s_rig->holder().context)) << "the fixture's GUI model";
    cObjectPtr object = cClassRTIRegistry::GetInstance().GetClass(PureString("cOpMenuModeLayer"))->CreateObject();
    m_layer = CastObject<cOpMenuModeLayer>(object);
    ASSERT_NE(m_layer, nullptr);
    m_layer->SetLayerName(Rv::String(cOpMenuModeLayer::kLayerName));
    m_layer->SetPriority(4);
    m_held = m_layer;
    m_layer->Initialize(s_rig->holder().GetLoadRepository(), &lib());
    loadAndUpload();
    m_layer->PostInitialize();
    GUI::gGUI.AddGUILayer(m_layer);
    frame();
  }
  // May be called again, or after an open that failed early: the layer steps are skipped when
  // m_layer is null. The layer is released before the table whose GUI it works on.
  void close() {
    if (m_layer) {
      m_layer->Deactivate(0);
      GUI::gGUI.RemoveGUILayer(m_layer);
      m_layer->Destroy();
    }
    m_layer = nullptr;
    m_held = nullptr;
    m_table.reset();
    controller.reset();
  }
  // The pad step comes before the GUI frame, so controller.current() read after this call shows
  // the record as the GUI frame left it.
  void frame() {
    controller.processGamepad();
    s_rig->frame(kFrame);
  }
  std::vector<u8> draw() {
    Rv::Graphics& graphics = *s_rig->holder().graphics;
    Rv::Graphics* active = Rv::Graphics::m_activeGraphics;
    m_table->drawGui(graphics, kWidth, kHeight);
    // Pixels are read back before the unlock, and the active graphics pointer is restored so that
    // later frames find it as it was.
    std::vector<u8> pixels = rvtest::readPixels(kWidth, kHeight);
    graphics.unlock();
    Rv::Graphics::m_activeGraphics = active;
    return pixels;
  }
  Rv::Fp::Space* space(const char* name) { return m_table->host().guiModel().findSpaceByName(PureString(name)); }
  // A click on the button's touch rectangle (the view: 100 pixels a unit
  // round the screen's middle, y up); the mask the table reads in the
  // frame of the release.
  // The layer switched on, taken among the root's active layers in a
  // frame, and the view drawn once (which places its camera).
  void activate() {
    m_layer->Activate(0);
    frame();
    draw();
  }
  // The touch space must exist in the model, since the lookup result is used unchecked. Only x
  // comes from the space; y is fixed at 0.9 units below the middle. A space at x = -0.5 gives px =
  // 160 - 50 = 110 and py = 240 + 90 = 330.
  u32 click(s32 which) {
    const f32 x = space(cOpMenuModeLayer::kButtons[which].touchSpace)->getWorldMatrix().getTranslation().x;
    const s32 px = s32(f32(kWidth) / 2.0f + x * 100.0f);
    const s32 py = s32(f32(kHeight) / 2.0f + 0.9f * 100.0f);
    s_rig->pushMouseButton(px, py, true);
    frame();
    s_rig->pushMouseButton(px, py, false);
    frame();
    const u32 pressed = controller.current().m_pressed;
    // One more frame without input separates this click from the next one.
    frame();
    return pressed;
  }
  // The icon file (its registry index) the button shows.
  s32 iconOf(s32 which) { return m_layer->GetButton(which)->GetChangedTexture().GetIndex(); }

  static inline rvtest::GuiKitPackages s_kit;
  GUI::cGUIKeyboardEventDispatcher m_keys;
  GUI::cGUIKeyboardEventDispatcher* m_oldKeyRoot = nullptr;
  std::unique_ptr<InGameTable> m_table;
  cOpMenuModeLayer* m_layer = nullptr;
  // Keeps the layer alive after the local object pointer in open() is gone; m_layer is only a
  // plain pointer to it.
  Rv::SharedPointer<GUI::cGUILayer> m_held;
};

TEST_F(OpMenuLayer, ActivationShowsTheButtonsTakesKeysAndTouchesAndDeactivationUndoesIt) {
  const char* planes[] = {"icon_left", "icon_right", "icon_ok", "icon_cancel"};
  for (const char* plane : planes) EXPECT_FALSE(space(plane)->isVisible()) << plane;
  const s32 cursor = gApplet.cursorCounter();
  GUI::sButtonEventData key;
  key.m_Button = 3;
  EXPECT_FALSE(m_keys.OnKeyEvent(key));
  m_layer->Activate(0);
  EXPECT_TRUE(m_layer->IsActive());
  for (const char* plane : planes) EXPECT_TRUE(space(plane)->isVisible()) << plane;
  for (s32 i = 0; i < cOpMenuModeLayer::kButtonCount; ++i) EXPECT_TRUE(m_layer->IsBound(i)) << i;
  EXPECT_EQ(gApplet.cursorCounter(), cursor + 1);
  EXPECT_TRUE(controller.touchDisabled());
  EXPECT_EQ(m_layer->GetKeyHandler().m_Id, cOpMenuModeLayer::kKeyHandlerId);
  for (s32 button : {0, 1, 7, 42}) {
    key.m_Button = button;
    EXPECT_TRUE(m_keys.OnKeyEvent(key)) << button;
  }
  // Activated again (operator menu to initials entry): nothing added twice.
  m_layer->Activate(0);
  EXPECT_EQ(gApplet.cursorCounter(), cursor + 1);
  m_layer->Deactivate(0);
  EXPECT_FALSE(m_layer->IsActive());
  for (const char* plane : planes) EXPECT_FALSE(space(plane)->isVisible()) << plane;
  EXPECT_EQ(gApplet.cursorCounter(), cursor);
  EXPECT_FALSE(controller.touchDisabled());
  // The key still carries 42, the last button of the loop above, which the active layer accepted.
  EXPECT_FALSE(m_keys.OnKeyEvent(key)) << "the handler left the dispatcher";
  EXPECT_TRUE(m_log.messages.empty()) << m_log.text();
}

TEST_F(OpMenuLayer, AClickPressesItsButtonInTheRecordInTheSameFrame) {
  activate();
  struct Row {
    s32 button;
    u32 value;
  };
  // The whole mask is compared, so a click that also set another button's bit would fail.
  for (const Row& row : {Row{cOpMenuModeLayer::kCancel, 2}, Row{cOpMenuModeLayer::kLeft, 64},
                         Row{cOpMenuModeLayer::kRight, 32}, Row{cOpMenuModeLayer::kOk, 1}}) {
    EXPECT_EQ(click(row.button), row.value) << row.button;
  }
  // Inactive, a click presses nothing.
  m_layer->Deactivate(0);
  EXPECT_EQ(click(cOpMenuModeLayer::kOk), 0u);
}

TEST_F(OpMenuLayer, TheXOSwitchSwapsTheIconsNotTheButtons) {
  for (bool swapped : {false, true}) {
    // The switch is set before Activate, and each pass ends with Deactivate, so the second pass
    // activates afresh with the new value. With the switch on, the OK button shows the cancel
    // icon, yet clicking it still gives 1.
    s_rig->holder().xoSwitch = swapped;
    m_layer->Activate(0);
    const s32 ok = m_layer->GetOkIcon().GetIndex();
    const s32 cancel = m_layer->GetCancelIcon().GetIndex();
    ASSERT_GT(ok, 0) << "gui_icon_ok.rvt loaded";
    ASSERT_GT(cancel, 0) << "gui_icon_cancel.rvt loaded";
    // If both icons had the same index, the checks below would pass whether or not they were
    // swapped.
    ASSERT_NE(ok, cancel);
    EXPECT_EQ(iconOf(cOpMenuModeLayer::kOk), swapped ? cancel : ok) << swapped;
    EXPECT_EQ(iconOf(cOpMenuModeLayer::kCancel), swapped ? ok : cancel) << swapped;
    frame();
    draw();
    EXPECT_EQ(click(cOpMenuModeLayer::kOk), 1u) << swapped;
    EXPECT_EQ(click(cOpMenuModeLayer::kCancel), 2u) << swapped;
    m_layer->Deactivate(0);
  }
}

TEST_F(OpMenuLayer, AModelWithoutAButtonsSpaceShowsTheOthersAndLogsIt) {
  // SetUp has already opened the full model, so that layer and table are closed before the altered
  // one is opened.
  close();
  std::string error;
  const std::vector<u8> model = modelWithout("rectangle_icon_right", error);
  ASSERT_FALSE(model.empty()) << error;
  open(model);
  m_layer->Activate(0);
  EXPECT_FALSE(m_layer->IsBound(cOpMenuModeLayer::kRight));
  // The icon_right plane is still in the model; only its touch rectangle was renamed. The button
  // stays hidden because it could not be bound.
  EXPECT_FALSE(space("icon_right")->isVisible());
  for (s32 i : {cOpMenuModeLayer::kLeft, cOpMenuModeLayer::kOk, cOpMenuModeLayer::kCancel}) {
    EXPECT_TRUE(m_layer->IsBound(i)) << i;
  }
  EXPECT_NE(m_log.text().find("rectangle_icon_right"), std::string::npos) << m_log.text();
  frame();
  draw();
  EXPECT_EQ(click(cOpMenuModeLayer::kLeft), 64u);
  // The logged message was expected, so it is dropped before TearDown runs.
  m_log.messages.clear();
}

TEST_F(OpMenuLayer, TheDemoTableInTheOperatorMenuShowsTheFourButtons) {
  // Activates directly instead of through activate(), which would draw once beforehand; the image
  // compared is the first one drawn after activation.
  m_layer->Activate(0);
  frame();
  EXPECT_TRUE(rvtest::matchesGolden("ingame_opmenu_buttons", draw(), kWidth, kHeight, 8));
}

}  // namespace
