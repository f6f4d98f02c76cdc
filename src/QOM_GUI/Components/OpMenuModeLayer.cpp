/*
 * Puts four buttons, found by name in the first table's GUI model, on screen and turns their
 * presses into bits of the GUI controller record. Activate adds the key handler, disables the
 * controller's touch, shows the cursor and binds the buttons; Deactivate reverses this and
 * restores the row's matrix. In between, a touch is converted to the table's GUI scene and passed
 * to m_TouchHandler, and a press comes back from m_Group through OnComponentEvent. Process keeps
 * the button row within the width the camera sees.
 */
#include "QOM_GUI/Components/OpMenuModeLayer.h"

#include "GUI/GUI.h"
#include "GUI/GUIInput.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/Applet.h"
#include "Game/Controller.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/QOMPlayedTables.h"
#include "Runtime/VTTable.h"
#include "Table/PlayTable.h"
#include "Table/TableView.h"

#include "rv/scene/Camera.h"
#include "rv/scene/Model.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable.h"
#include "rv/scene/Transformable_MaxRectangle.h"

#include <cmath>

GUI_REGISTER(cOpMenuModeLayer, "cOpMenuModeLayer") {}

// The order must match the button indexes, since Activate picks m_Buttons[kOk] and
// m_Buttons[kCancel] by position. The first number is the component id, the last the bit to set,
// and one does not follow from the other: cancel has id 2 and value 2, not 1 << 2.
const cOpMenuModeLayer::sButtonSpec cOpMenuModeLayer::kButtons[kButtonCount] = {
    {6, "icon_left", "icon_left_select", "rectangle_icon_left", 64},
    {5, "icon_right", "icon_right_select", "rectangle_icon_right", 32},
    {0, "icon_ok", "icon_ok_select", "rectangle_icon_ok", 1},
    {2, "icon_cancel", "icon_cancel_select", "rectangle_icon_cancel", 2},
};

namespace {

Table::PlayTable* Host() {
  VTTable* table = QOMGui::playedTable(0);
  return table ? table->GetHost() : nullptr;
}

}  // namespace

cOpMenuModeLayer::cOpMenuModeLayer() { m_KeyHandler.SetOwner(this); }

// Deactivate returns at once when the layer is inactive, so a Destroy before this leaves nothing
// to undo twice.
cOpMenuModeLayer::~cOpMenuModeLayer() { Deactivate(0); }

void cOpMenuModeLayer::Destroy() { Deactivate(0); }

void cOpMenuModeLayer::Initialize(Rv::LoadRepository&, cGraphicsLib*) {
  m_TouchHandler.Clear();
  for (s32 i = 0; i < kButtonCount; ++i) {
    m_Buttons[i] = new cGUIRVPlaneButton(&m_Group, kButtons[i].id);
    m_Buttons[i]->AddTo(&m_TouchHandler);
  }
  m_OkIcon.Create(Rv::PureString("gui_icon_ok.rvt"), true);
  m_CancelIcon.Create(Rv::PureString("gui_icon_cancel.rvt"), true);
  m_Group.Initialize();
}

void cOpMenuModeLayer::PostInitialize() {
  m_OkIcon.Upload();
  m_CancelIcon.Upload();
  m_KeyHandler.SetOwner(this);
  m_KeyHandler.m_Id = kKeyHandlerId;
  // Just the low byte is kept, as a signed value: 3 stays 3, but 200 becomes -56.
  m_KeyHandler.m_Priority = s8(GetPriority() & 0xff);
  m_Active = false;
  m_Group.PostInitialize();
  m_Group.SetEventDelegate(
      GUI::cGUIComponentGroup::EventDelegate::create<cOpMenuModeLayer, &cOpMenuModeLayer::OnComponentEvent>(this));
}

void cOpMenuModeLayer::BindButtons() {
  Table::PlayTable* host = Host();
  Rv::Fp::Model* model = host ? &host->guiModel() : nullptr;
  for (s32 i = 0; i < kButtonCount; ++i) {
    const sButtonSpec& spec = kButtons[i];
    Rv::Fp::Space* plane = model ? model->findSpaceByName(Rv::PureString(spec.plane)) : nullptr;
    Rv::Fp::Space* highlight = model ? model->findSpaceByName(Rv::PureString(spec.highlight)) : nullptr;
    Rv::Fp::Space* touch = model ? model->findSpaceByName(Rv::PureString(spec.touchSpace)) : nullptr;
    // The highlight is optional. Without a host model, each button ends up unbound and logged.
    m_Bound[i] = plane && touch;
    if (!m_Bound[i]) {
      GUI::log_gui.write(Rv::logError, "layer '%n': the table's GUI model has no space '%n'; that button is left out",
                         GetLayerName(), Rv::PureString(!plane ? spec.plane : spec.touchSpace));
      // Nothing to show or touch: the button stays unbound.
      plane = nullptr;
      highlight = nullptr;
      touch = nullptr;
    }
    m_Buttons[i]->BindToSpace(plane, highlight, touch);
  }
  m_Row = model ? dynamic_cast<Rv::Fp::Transformable*>(model->findSpaceByName(Rv::PureString(kRowSpace))) : nullptr;
  m_RowFit = 1.0f;
  m_RowExtent = 0.0f;
  if (!m_Row) return;
  // Kept as found: FitRow scales from this matrix and Deactivate puts it back.
  m_RowMatrix = m_Row->matrix();
  for (s32 i = 0; i < kButtonCount; ++i) {
    if (!m_Bound[i]) continue;
    const Rv::Fp::Space* touch = model->findSpaceByName(Rv::PureString(kButtons[i].touchSpace));
    const auto* rectangle = dynamic_cast<const Rv::Fp::Transformable_MaxRectangle*>(touch);
    // The matrix read below is relative to the parent, so only a direct child of the row can be
    // measured in the row's own units.
    if (!rectangle || rectangle->parent() != m_Row) continue;
    // Element 12 is the x offset: a rectangle at -3 with width 2 reaches 3 + 1 = 4 from the row's
    // origin, and the farthest reach on either side counts.
    const f32 edge = std::fabs(rectangle->matrix().m[12]) + 0.5f * rectangle->width;
    if (edge > m_RowExtent) m_RowExtent = edge;
  }
}

void cOpMenuModeLayer::FitRow() {
  if (!m_Row || !(m_RowExtent > 0.0f)) return;
  Table::TableView* view = QOMGui::playedTableView(0);
  if (!view) return;
  // The camera the touches are converted with.
  Rv::Fp::Scene& scene = view->guiScene();
  Rv::Fp::Camera* seeing = scene.activeCamera();
  if (!seeing && scene.cameras().count() > 0) seeing = scene.cameras()[0].camera;
  auto* camera = dynamic_cast<Rv::Fp::PerspectiveCamera*>(seeing);
  if (!camera || !(camera->frustum().xScale() > 0.0f)) return;
  // The half width seen at the row's plane: its distance from the camera
  // over the horizontal scale of the projection.
  const f32 distance = camera->getWorldMatrix().getTranslation().z - m_Row->getWorldMatrix().getTranslation().z;
  const f32 seen = distance / camera->frustum().xScale();
  // At distance 10 and scale 2 the camera sees 5 to each side: an extent of 8 gives 0.625, while
  // an extent of 4 gives 1, as the row is never widened.
  const f32 fit = seen > 0.0f && seen < m_RowExtent ? seen / m_RowExtent : 1.0f;
  if (fit == m_RowFit) return;
  m_RowFit = fit;
  // Starting from the saved matrix keeps successive fits from multiplying up. The loop scales the
  // three axes and leaves the translation in elements 12 to 14, so the row shrinks about its own
  // origin.
  Rv::Matrix_float narrowed = m_RowMatrix;
  for (s32 i = 0; i < 12; ++i) {
    if (i % 4 != 3) narrowed.m[i] *= fit;
  }
  m_Row->setMatrix(narrowed);
}

void cOpMenuModeLayer::Activate(u32) {
  if (m_Active) return;
  GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (GUI::cGUIKeyboardEventDispatcher* root = holder ? holder->GetKeyEventHandlersRoot() : nullptr) {
    root->AddHandler(&m_KeyHandler, true);
    m_KeyHandlerAdded = true;
  }
  controller.disableTouch();
  controller.resetIgnorList();
  if (!m_CursorShown) {
    gApplet.ShowCursor();
    m_CursorShown = true;
  }
  m_Active = true;
  // BindButtons finds the row and its extent, without which FitRow does nothing, so it must run
  // first.
  BindButtons();
  FitRow();
  // The switch exchanges just the pictures; the OK button still sends its value 1.
  const bool swapped = holder && holder->IsXOSwitch();
  if (m_Buttons[kOk]) m_Buttons[kOk]->ChangeTexture(swapped ? m_CancelIcon : m_OkIcon);
  if (m_Buttons[kCancel]) m_Buttons[kCancel]->ChangeTexture(swapped ? m_OkIcon : m_CancelIcon);
  m_Group.Activate();
}

void cOpMenuModeLayer::Deactivate(u32) {
  if (!m_Active) return;
  if (m_KeyHandlerAdded) {
    GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    if (GUI::cGUIKeyboardEventDispatcher* root = holder ? holder->GetKeyEventHandlersRoot() : nullptr) {
      root->RemoveHandler(s8(kKeyHandlerId));
    }
    m_KeyHandlerAdded = false;
  }
  if (m_CursorShown) {
    gApplet.HideCursor();
    m_CursorShown = false;
  }
  m_Active = false;
  m_Group.Deactivate();
  m_Group.Deactivated();
  // The model is the table's, so the narrowing must be taken back before the pointer is dropped.
  if (m_Row) m_Row->setMatrix(m_RowMatrix);
  m_Row = nullptr;
  m_RowFit = 1.0f;
  controller.enableTouch();
  controller.resetIgnorList();
}

void cOpMenuModeLayer::Process(f32 dt) {
  if (m_Active) FitRow();
  m_TouchHandler.Update(dt);
  m_Group.Update(dt);
}

bool cOpMenuModeLayer::OnTouchEvent(GUI::sTouchEventData& event) {
  if (!m_Active) return false;
  Table::TableView* view = QOMGui::playedTableView(0);
  GUI::cGUIInput::ConvertTouchToScene(event, view ? &view->guiScene() : nullptr);
  return m_TouchHandler.OnTouch(event);
}

void cOpMenuModeLayer::OnGestureEvent(GUI::sGestureData& event) {
  if (m_Active) m_TouchHandler.OnGesture(event);
}

void cOpMenuModeLayer::OnComponentEvent(s32 event, s32 componentId) {
  if (event != 0) return;
  u32 value = 0;
  for (const sButtonSpec& spec : kButtons) {
    if (spec.id == componentId) value = spec.value;
  }
  // An id without an entry in kButtons ends here with 0.
  if (value == 0) return;
  Controller::Node& record = controller.guiNode(0);
  // Adding the bit keeps those already set: with 1 pressed, the right button's 32 gives 33.
  record.m_pressed |= value;
}
