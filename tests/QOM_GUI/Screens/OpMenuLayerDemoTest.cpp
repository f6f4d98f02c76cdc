// The operator menu's on-screen buttons on the build's demo table, as the
// game runs them: the kit's pause menu (its "OpMenuLayer") over the demo's
// table flow, a window whose keys and mouse are the player's (SDL events
// through the shell's controls), the table's debug keys on (as with
// --debug-keys). The 0 key opens the demo's service menu, which switches
// the layer on through the table host; clicks on its buttons step the menu
// in the frame of the click, as the controller's keys do; leaving the menu
// switches it off and gives the touches back to the flippers. An initials
// entry (a console added to the demo's engine) is typed by clicks exactly
// as by the keys.
#include "TableFlow/DemoFixture.h"

#include "CVantor/ORV/Runtime/ProfileFolder.h"

#include "DotMatrix/InitialsConsole.h"
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIKeyboardEvents.h"
#include "Game/Applet.h"
#include "Game/Controller.h"
#include "Game/Controls.h"
#include "OperatorMenu/OperatorMenu.h"
#include "OperatorMenu/Setting.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/OpMenuModeLayer.h"
#include "QOM_GUI/Components/QOMPlayedTables.h"
#include "Table/PlayTable.h"
#include "Table/TableView.h"
#include "TableFlow/GuiPauseMenu.h"
#include "Values/VTString.h"

#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/GraphicsServices_Rendering.h"
#include "rv/scene/Model.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "support/GoldenImage.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiRig.h"
#include "support/InputDoubles.h"

#include <GLES2/gl2.h>

#include <memory>
#include <string>
#include <vector>

namespace flowtest {
namespace {

constexpr s32 kWidth = 320;
constexpr s32 kHeight = 480;
constexpr f32 kDt = 1.0f / 60.0f;
// SDL's scancodes: the menu's key, and the controls the operator menu and
// the initials console read (Enter launch: enter; V view: back; the arrows
// nudge left and right: left and right).
constexpr s32 kKey0 = 39;
constexpr s32 kEnter = 40;
constexpr s32 kV = 25;
constexpr s32 kRight = 79;
constexpr s32 kLeft = 80;

std::string text(const Rv::PureUcs2& s) {
  std::string out;
  for (s32 i = 0; i < s.length(); ++i) out += s[i] < 0x80 ? char(s[i]) : '?';
  return out;
}

class OpMenuLayerDemo : public DemoTable {
 protected:
  void SetUp() override {
    m_rig = rvtest::makeSizedGuiRig(m_width, m_height, true);
    ASSERT_TRUE(m_rig->error().empty()) << m_rig->error();
    // The table and the kit from the build folder, as the game reads them.
    DemoTable::SetUp();
    rvtest::GuiParamHolderDouble& holder = m_rig->holder();
    holder.configPath = "gui_cfg_iphone.rvp|";
    holder.fontPath = holder.gfxPath = "gui_iphone.rvp|";
    holder.initCfgName = "gui_cfg_iphone.rvp|preinit.cfg";
    holder.keyRoot = &m_keys;
    m_rig->initialize();
    m_savedSource = Rv::gamepadSource;
    Rv::gamepadSource = &m_source;
    controller.reset();
    m_savedSettings = controller.settings();
    controller.setSettings(&m_settings);
    Game::setDebugKeyControls(&m_rig->controls());
    parts.guiMenu = true;
    resetProfileNode();
    tabletest::UseProfileFolder();
  }
  void TearDown() override {
    Game::setDebugKeyControls(nullptr);
    DemoTable::TearDown();
    resetProfileNode();
    Rv::gamepadSource = m_savedSource;
    controller.setSettings(m_savedSettings);
    controller.reset();
    m_rig.reset();
    Rv::materialRepository.cleanup();
    Rv::bitmapRepository.cleanup();
  }
  void resetProfileNode() {
    if (sTableNodeBase* node = userProfile.m_TablesSection.GetNode(info.contextId)) node->Reset();
  }

  // The demo loaded with the kit's pause menu; whether it loaded with its
  // operator-menu layer.
  bool start() {
    m_flow = load();
    if (!m_flow || !m_flow->loaded() || !parts.gui) return false;
    m_table = m_flow->table(0);
    m_layer = dynamic_cast<cOpMenuModeLayer*>(parts.gui->menu().GetOpMenuLayer());
    m_menu = dynamic_cast<OperatorMenu*>(m_table->FindObjectByID(Rv::PureString("menu")));
    frame();
    return m_layer && m_menu;
  }
  // A frame of the shell: the window's events through the controls into
  // the gamepad, the controller, the flow's frame (the GUI's, then the
  // table's), and the table GUI's placement of the render pass (the GUI
  // camera the touches are converted with; nothing is drawn).
  void frame() {
    m_rig->window().pollEvents();
    m_rig->controls().publish(m_source);
    controller.process(kDt);
    m_flow->process(kDt);
    Table::TableGuiFrame at;
    at.screenWidth = m_width;
    at.screenHeight = m_height;
    at.operatorMenuLayer = parts.gui->operatorMenuLayerActive();
    if (Table::TableView* view = QOMGui::playedTableView(0)) view->renderTableGui(*m_rig->holder().graphics, 0, true, at);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // A key pressed for a frame and let go.
  void key(s32 scancode) {
    m_rig->pushKey(scancode, true);
    frame();
    m_rig->pushKey(scancode, false);
    frame();
  }
  // A mouse click on the button's touch rectangle (the GUI: 100 pixels a
  // unit round the screen's middle, y up), ending with the frame of the
  // release, where the click is taken: the pressed mask the table read in
  // that frame.
  u32 click(s32 which) {
    Rv::Fp::Space* space = m_table->GetHost()->guiModel().findSpaceByName(
        Rv::PureString(cOpMenuModeLayer::kButtons[which].touchSpace));
    if (!space) {
      ADD_FAILURE() << "no touch space for button " << which;
      return 0;
    }
    const Rv::Point3_float at = space->getWorldMatrix().getTranslation();
    const s32 x = s32(f32(m_width) / 2.0f + at.x * 100.0f);
    const s32 y = s32(f32(m_height) / 2.0f - at.y * 100.0f);
    m_rig->pushMouseButton(x, y, true);
    frame();
    m_rig->pushMouseButton(x, y, false);
    frame();
    return controller.current().m_pressed;
  }
  // The table GUI as the render pass draws it over the table, on a clear
  // green screen; its pixels.
  std::vector<u8> drawGui() {
    Rv::Graphics& graphics = *m_rig->holder().graphics;
    Rv::GraphicsContext& context = *m_rig->holder().context;
    Rv::Graphics* active = Rv::Graphics::m_activeGraphics;
    Table::TableView& view = *QOMGui::playedTableView(0);
    graphics.lock();
    context.setBackFrameBuffer();
    graphics.setViewport(0, 0, m_width, m_height);
    glClearColor(0.1f, 0.3f, 0.15f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    view.prerender(context);
    Table::TableGuiFrame at;
    at.screenWidth = m_width;
    at.screenHeight = m_height;
    at.operatorMenuLayer = parts.gui->operatorMenuLayerActive();
    view.renderTableGui(graphics, 0, false, at);
    std::vector<u8> pixels = rvtest::readPixels(m_width, m_height);
    graphics.unlock();
    Rv::Graphics::m_activeGraphics = active;
    return pixels;
  }
  bool planesShown() {
    for (const char* name : {"icon_left", "icon_right", "icon_ok", "icon_cancel"}) {
      Rv::Fp::Space* plane = m_table->GetHost()->guiModel().findSpaceByName(Rv::PureString(name));
      if (!plane || !plane->isVisible()) return false;
    }
    return true;
  }
  // A mouse press low on the left half (outside every button) for two
  // frames: whether it pressed the left flipper.
  bool touchFlipsLeft() {
    m_rig->pushMouseButton(60, 440, true);
    frames(2);
    const bool flipped = controller.current().m_leftButton != 0;
    m_rig->pushMouseButton(60, 440, false);
    frames(2);
    return flipped;
  }

  // The window's size (a suite of its own may take another).
  s32 m_width = kWidth;
  s32 m_height = kHeight;
  std::unique_ptr<rvtest::GuiRig> m_rig;
  GUI::cGUIKeyboardEventDispatcher m_keys;
  Rv::GamepadSource m_source;
  Rv::GamepadSource* m_savedSource = nullptr;
  rvtest::RecordingControllerSettings m_settings;
  Game::ControllerSettings* m_savedSettings = nullptr;
  TableFlow::GameFlowObject_Table* m_flow = nullptr;
  VTTable* m_table = nullptr;
  cOpMenuModeLayer* m_layer = nullptr;
  OperatorMenu* m_menu = nullptr;
};

// The menu's key switches the layer on; the clicks go through the menu as
// the demo's key test goes with the controller's inputs (the adjustments'
// folder, balls per game edited from 3 to 5 and saved, back out); the menu
// left, the layer is off and the touches flip again.
TEST_F(OpMenuLayerDemo, ItsButtonsDriveTheServiceMenuAndLeavingItGivesTheTouchesBack) {
  ASSERT_TRUE(start()) << "the demo with the kit's pause menu and its operator-menu layer";
  auto* setting = dynamic_cast<Setting*>(m_table->FindObjectByID(Rv::PureString("balls per game")));
  ASSERT_NE(setting, nullptr);
  frames(30);
  EXPECT_FALSE(m_layer->IsActive());
  EXPECT_FALSE(planesShown());
  EXPECT_TRUE(touchFlipsLeft()) << "before the menu a touch is a flipper";
  const s32 cursor = gApplet.cursorCounter();
  GUI::sButtonEventData anyKey;
  anyKey.m_Button = 3;
  EXPECT_FALSE(m_keys.OnKeyEvent(anyKey));

  key(kKey0);
  ASSERT_TRUE(m_menu->IsOpen());
  EXPECT_EQ(m_table->GetHost()->operatorMenuMode(), 1);
  EXPECT_TRUE(m_layer->IsActive());
  EXPECT_TRUE(parts.gui->operatorMenuLayerActive()) << "the flag the table view is given";
  EXPECT_TRUE(planesShown());
  EXPECT_EQ(gApplet.cursorCounter(), cursor + 1);
  EXPECT_TRUE(controller.touchDisabled());
  for (s32 button : {0, 1, 7, 42}) {
    anyKey.m_Button = button;
    EXPECT_TRUE(m_keys.OnKeyEvent(anyKey)) << "key " << button << " reaches no menu behind the layer";
  }
  EXPECT_FALSE(touchFlipsLeft()) << "the table's touches are off";

  // The main page: right to the adjustments' folder, OK opens it, OK edits
  // the adjustment, right steps it to 5, OK saves it; each in the frame of
  // its click.
  EXPECT_EQ(click(cOpMenuModeLayer::kRight), 32u);
  EXPECT_EQ(click(cOpMenuModeLayer::kOk), 1u);
  EXPECT_EQ(click(cOpMenuModeLayer::kOk), 1u);
  EXPECT_EQ(setting->EditState(), 1);
  EXPECT_EQ(click(cOpMenuModeLayer::kRight), 32u);
  EXPECT_EQ(setting->GetAct(), 5);
  EXPECT_EQ(click(cOpMenuModeLayer::kOk), 1u);
  EXPECT_EQ(setting->Stored().AsInt(), 5);
  // After the saving notice the adjustment is edited again: left steps
  // back to 3 and cancel drops the edit (the stored 5 stays).
  frames(120);
  EXPECT_EQ(setting->EditState(), 1);
  EXPECT_EQ(click(cOpMenuModeLayer::kLeft), 64u);
  EXPECT_EQ(setting->GetAct(), 3);
  EXPECT_EQ(click(cOpMenuModeLayer::kCancel), 2u);
  EXPECT_EQ(setting->EditState(), 0);
  EXPECT_EQ(setting->GetAct(), 5);
  EXPECT_EQ(setting->Stored().AsInt(), 5) << "back does not save";
  EXPECT_EQ(gApplet.cursorCounter(), cursor + 1) << "shown once while the menu runs";
  // Back out: the adjustment, the folder, the main page; the menu left.
  for (int i = 0; i < 8 && m_menu->IsOpen(); ++i) click(cOpMenuModeLayer::kCancel);
  ASSERT_FALSE(m_menu->IsOpen()) << "cancel on the main page leaves the menu";
  frames(5);
  EXPECT_EQ(m_table->GetHost()->operatorMenuMode(), 0);
  EXPECT_FALSE(m_layer->IsActive());
  EXPECT_FALSE(parts.gui->operatorMenuLayerActive());
  EXPECT_FALSE(planesShown());
  EXPECT_EQ(gApplet.cursorCounter(), cursor);
  EXPECT_FALSE(controller.touchDisabled());
  anyKey.m_Button = 3;
  EXPECT_FALSE(m_keys.OnKeyEvent(anyKey)) << "the layer's key handler left the dispatcher";
  EXPECT_TRUE(touchFlipsLeft()) << "touches drive the flippers again";
}

// With the confirm and back buttons exchanged in the settings, OK shows
// the cancel icon and cancel the OK icon; what they press stays.
TEST_F(OpMenuLayerDemo, TheXOSwitchSwapsTheIconsNotWhatTheButtonsPress) {
  m_rig->holder().xoSwitch = true;
  ASSERT_TRUE(start());
  frames(30);
  key(kKey0);
  ASSERT_TRUE(m_layer->IsActive());
  const s32 ok = m_layer->GetOkIcon().GetIndex();
  const s32 cancel = m_layer->GetCancelIcon().GetIndex();
  ASSERT_GT(ok, 0);
  ASSERT_GT(cancel, 0);
  EXPECT_EQ(m_layer->GetButton(cOpMenuModeLayer::kOk)->GetChangedTexture().GetIndex(), cancel);
  EXPECT_EQ(m_layer->GetButton(cOpMenuModeLayer::kCancel)->GetChangedTexture().GetIndex(), ok);
  EXPECT_EQ(click(cOpMenuModeLayer::kRight), 32u);
  EXPECT_EQ(click(cOpMenuModeLayer::kOk), 1u);
  EXPECT_EQ(click(cOpMenuModeLayer::kCancel), 2u);
  EXPECT_TRUE(m_menu->IsOpen());
  m_rig->holder().xoSwitch = false;
}

// An initials entry on the demo's engine (mode 2): the same steps by
// clicks and by the keys give the console the same texts step by step,
// "ABC" at the end; the layer stays on from the operator menu into the
// entry without binding again, and the entry's end switches it off.
TEST_F(OpMenuLayerDemo, InitialsTypedByClicksAreTheKeysInitials) {
  ASSERT_TRUE(start());
  auto* chars = static_cast<VTStringBase*>(
      VTTarget::Create(m_table, Rv::PureString("String"), VTStr::Ref("initials chars"), true));
  ASSERT_NE(chars, nullptr);
  VTUcs2 set;
  set.Set("ABC#");
  chars->SetValue(set);
  // A console of three initials on the set (one for each run).
  const auto console = [&](const char* id) {
    auto* made = static_cast<InitialsConsole*>(
        VTTarget::Create(m_table, Rv::PureString("InitialsConsole"), VTStr::Ref(id), true));
    if (made) {
      made->SetChars(chars);
      made->SetinitialLenght(3);
    }
    return made;
  };
  InitialsConsole* byKeysConsole = console("initials by keys");
  InitialsConsole* byClicksConsole = console("initials by clicks");
  ASSERT_TRUE(byKeysConsole && byClicksConsole);
  frames(30);
  enum Step { kOk, kRightStep, kLeftStep, kBack };
  // A; the wheel to B, C and back to B; AB; back deletes: A; AB; C;
  // ABC; confirmed.
  const Step steps[] = {kOk, kRightStep, kRightStep, kLeftStep, kOk, kBack, kOk, kRightStep, kOk, kOk};
  // The console's initials and wheel position after each step.
  const auto entry = [&](InitialsConsole& entering, bool byClicks) {
    std::vector<std::string> texts;
    entering.OngetInitial();
    frame();
    EXPECT_EQ(m_table->GetHost()->operatorMenuMode(), 2);
    EXPECT_TRUE(m_layer->IsActive());
    for (Step step : steps) {
      if (byClicks) {
        const s32 button[] = {cOpMenuModeLayer::kOk, cOpMenuModeLayer::kRight, cOpMenuModeLayer::kLeft,
                              cOpMenuModeLayer::kCancel};
        click(button[step]);
      } else {
        const s32 keys[] = {kEnter, kRight, kLeft, kV};
        key(keys[step]);
      }
      texts.push_back(text(*entering.GetName()) + "/" + std::to_string(*entering.GetX()));
    }
    frames(3);
    EXPECT_FALSE(*entering.GetprocessEnabled()) << "the confirmed entry ended";
    EXPECT_EQ(m_table->GetHost()->operatorMenuMode(), 0);
    EXPECT_FALSE(m_layer->IsActive());
    EXPECT_FALSE(controller.touchDisabled());
    return texts;
  };
  const std::vector<std::string> byKeys = entry(*byKeysConsole, false);
  EXPECT_EQ(text(*byKeysConsole->GetName()), "ABC");
  EXPECT_EQ(entry(*byClicksConsole, true), byKeys);
  EXPECT_EQ(text(*byClicksConsole->GetName()), "ABC");

  // From the operator menu (mode 1) straight into an entry (mode 2): the
  // layer stays on, its buttons not bound again (a button unbound by hand
  // stays so).
  key(kKey0);
  ASSERT_TRUE(m_menu->IsOpen());
  ASSERT_TRUE(m_layer->IsActive());
  m_layer->GetButton(cOpMenuModeLayer::kLeft)->BindToSpace(nullptr, nullptr, nullptr);
  byClicksConsole->OngetInitial();
  frame();
  EXPECT_EQ(m_table->GetHost()->operatorMenuMode(), 2);
  EXPECT_TRUE(m_layer->IsActive());
  EXPECT_EQ(click(cOpMenuModeLayer::kLeft), 0u) << "not bound again by the second activation";
  EXPECT_EQ(click(cOpMenuModeLayer::kOk), 1u);
  byClicksConsole->Oncancel();
  frames(3);
}

// Seen: the demo in its service menu, its table GUI (the model all tables
// share) with the four buttons, as drawn over the table.
TEST_F(OpMenuLayerDemo, SeenInTheServiceMenuWithTheFourButtons) {
  Rv::GraphicsServices* services = Rv::graphicsServices;
  Rv::graphicsServices = &Rv::graphicsServices_rendering;
  struct Restore {
    Rv::GraphicsServices* services;
    ~Restore() { Rv::graphicsServices = services; }
  } restore{services};
  manager.addGraphicsContext(*m_rig->holder().context);
  ASSERT_TRUE(start());
  frames(30);
  key(kKey0);
  ASSERT_TRUE(m_layer->IsActive());
  frame();
  EXPECT_TRUE(rvtest::matchesGolden("ingame_opmenu_buttons", drawGui(), kWidth, kHeight, 8));
  manager.removeCurrent();
  Rv::graphicsServices->cleanupMaterials();
  Rv::graphicsServices->cleanupBitmaps();
}

// A phone held upright at a small size: the row of buttons, wider than the
// screen as the model has it, is narrowed while the layer is on, so that
// every button lies on the screen and is pressed by a click at the middle
// of its drawn plane; the row is the model's again when the layer goes.
class OpMenuLayerDemoNarrow : public OpMenuLayerDemo {
 protected:
  OpMenuLayerDemoNarrow() {
    m_width = 180;
    m_height = 320;
  }
};

TEST_F(OpMenuLayerDemoNarrow, EveryButtonIsOnTheScreenAndPressedWhereItIsDrawn) {
  ASSERT_TRUE(start());
  frames(30);
  Rv::Fp::Model& model = m_table->GetHost()->guiModel();
  Rv::Fp::Space* row = model.findSpaceByName(Rv::PureString(cOpMenuModeLayer::kRowSpace));
  ASSERT_NE(row, nullptr);
  const Rv::Matrix_float authored = row->getWorldMatrix();
  key(kKey0);
  ASSERT_TRUE(m_layer->IsActive());
  frame();
  EXPECT_LT(m_layer->GetRowFit(), 1.0f);
  for (s32 which = 0; which < cOpMenuModeLayer::kButtonCount; ++which) {
    const cOpMenuModeLayer::sButtonSpec& spec = cOpMenuModeLayer::kButtons[which];
    SCOPED_TRACE(spec.plane);
    const auto* touch =
        dynamic_cast<const Rv::Fp::Transformable_MaxRectangle*>(model.findSpaceByName(Rv::PureString(spec.touchSpace)));
    const Rv::Fp::Space* plane = model.findSpaceByName(Rv::PureString(spec.plane));
    ASSERT_TRUE(touch && plane);
    const Rv::Matrix_float& world = touch->getWorldMatrix();
    // In pixels: 100 a unit round the screen's middle.
    const f32 centre = f32(m_width) / 2.0f + world.getTranslation().x * 100.0f;
    const f32 half = 0.5f * touch->width * world.m[0] * 100.0f;
    EXPECT_GE(centre - half, 0.0f);
    EXPECT_LE(centre + half, f32(m_width));
    EXPECT_NEAR(plane->getWorldMatrix().getTranslation().x, world.getTranslation().x, 1e-4f);
    EXPECT_NEAR(plane->getWorldMatrix().getTranslation().y, world.getTranslation().y, 1e-4f);
  }
  // Left and right on the main page, OK into a folder, cancel back out.
  EXPECT_EQ(click(cOpMenuModeLayer::kRight), 32u);
  EXPECT_EQ(click(cOpMenuModeLayer::kLeft), 64u);
  EXPECT_EQ(click(cOpMenuModeLayer::kOk), 1u);
  EXPECT_EQ(click(cOpMenuModeLayer::kCancel), 2u);
  for (int i = 0; i < 8 && m_menu->IsOpen(); ++i) click(cOpMenuModeLayer::kCancel);
  ASSERT_FALSE(m_layer->IsActive());
  for (s32 i = 0; i < 16; ++i) EXPECT_EQ(row->getWorldMatrix().m[i], authored.m[i]) << i;
}

}  // namespace
}  // namespace flowtest
