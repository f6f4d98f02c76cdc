#pragma once
// cOpMenuModeLayer ("cOpMenuModeLayer", created as "OpMenuLayer" by the
// pause menu): the on-screen buttons of the table's dot-matrix service
// menu and its initials entry. Four plane buttons on spaces of the played
// table's GUI model:
//
//   button  id  plane, highlight, touch space                              mask value
//   left    6   "icon_left", "icon_left_select", "rectangle_icon_left"       64
//   right   5   "icon_right", "icon_right_select", "rectangle_icon_right"    32
//   OK      0   "icon_ok", "icon_ok_select", "rectangle_icon_ok"              1
//   cancel  2   "icon_cancel", "icon_cancel_select", "rectangle_icon_cancel"  2
//
// A click ORs the button's value into the pressed mask of the first
// table's input record (Controller::guiCurrent), so the operator menu and
// the initials console read it like a pad press in the same frame. The OK
// and cancel planes show "gui_icon_ok.rvt" and "gui_icon_cancel.rvt"
// (exchanged with the parameter holder's XO switch; the values stay with
// the buttons); left and right keep the model's textures.
//
// Activate (the table host, for the operator-menu modes 1 and 2; again
// while active does nothing): the keyboard handler (id 127) joins the root
// dispatcher and swallows every key, the pointer cursor shows, the table's
// touches go off, the buttons bind to the model's spaces and show.
// Deactivate undoes all of it and turns the table's touches on again. A
// model lacking a button's spaces leaves that button unbound (logged at
// activation); the others work.
//
// The buttons' row: when the model holds them under "opmenu_buttons", the
// layer narrows that node (about its own origin, in x and size alike) while
// it is active so that the bound buttons' touch rectangles fit the width
// the GUI camera sees at the row (a phone held upright at a small size
// would lose the outer buttons past the screen's edges); a wide enough
// screen keeps the row as the model has it. Deactivate puts the model's
// matrix back.
#include "GUI/GUIComponent.h"
#include "GUI/GUIKeyboardEvents.h"
#include "GUI/GUIRVTexture.h"
#include "GUI/GUITouchHandler.h"
#include "QOM_GUI/Components/QOMGUILayer.h"

#include "rv/Matrix.h"
#include "rv/Types.h"

namespace Rv::Fp {
class Transformable;
}

class cGUIRVPlaneButton;

class cOpMenuModeLayer : public cQOMGUILayer {
  GUI_CLASS(cOpMenuModeLayer, cQOMGUILayer)

 public:
  static constexpr const char* kLayerName = "OpMenuLayer";
  static constexpr u8 kKeyHandlerId = 127;
  static constexpr s32 kButtonCount = 4;
  static constexpr const char* kRowSpace = "opmenu_buttons";
  enum eButton : s32 { kLeft = 0, kRight = 1, kOk = 2, kCancel = 3 };

  // A button's component id, spaces and mask value.
  struct sButtonSpec {
    s32 id;
    const char* plane;
    const char* highlight;
    const char* touchSpace;
    u32 value;
  };
  static const sButtonSpec kButtons[kButtonCount];

  cOpMenuModeLayer();
  ~cOpMenuModeLayer() override;

  void Destroy() override;
  void Initialize(Rv::LoadRepository& repository, cGraphicsLib* graphics) override;
  void Upload(Rv::UploadRepository&) override {}
  void PostInitialize() override;
  void Process(f32 dt) override;
  bool IsActive() const override { return m_Active; }
  bool HandleInput() const override { return true; }
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& event) override;
  void PrepareForOrientationChange() override {}
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(s32) override {}
  void SetOwner(cQOMMenuObject*) override {}
  void SetResolution() override {}

  // The table host's switch (the flags are not used).
  void Activate(u32 flags);
  void Deactivate(u32 flags);

  // The keyboard handler's answer: every key is taken.
  bool OnKeyEvent(GUI::sButtonEventData&) { return true; }

  // --- What it holds (tests).
  cGUIRVPlaneButton* GetButton(s32 which) const { return m_Buttons[which]; }
  // Whether the button found its plane at the last activation.
  bool IsBound(s32 which) const { return m_Bound[which]; }
  const GUI::cGUIKeyboardEventHandler& GetKeyHandler() const { return m_KeyHandler; }
  cGUIRVTexture& GetOkIcon() { return m_OkIcon; }
  cGUIRVTexture& GetCancelIcon() { return m_CancelIcon; }
  GUI::cGUIComponentGroup& GetGroup() { return m_Group; }
  // The row's narrowing now (1: as the model has it).
  f32 GetRowFit() const { return m_RowFit; }

 private:
  void OnComponentEvent(s32 event, s32 componentId);
  void BindButtons();
  // Narrows the row to the GUI camera's width (see the header comment).
  void FitRow();

  GUI::cGUIComponentGroup m_Group;
  GUI::cGUITouchHandler m_TouchHandler;
  cGUIRVPlaneButton* m_Buttons[kButtonCount] = {};  // owned by the group
  bool m_Bound[kButtonCount] = {};
  // The row node while active, its model matrix and the half width of its
  // bound touch rectangles (in the row's units).
  Rv::Fp::Transformable* m_Row = nullptr;
  Rv::Matrix_float m_RowMatrix;
  f32 m_RowExtent = 0.0f;
  f32 m_RowFit = 1.0f;
  cGUIRVTexture m_OkIcon;
  cGUIRVTexture m_CancelIcon;
  GUI::tGUIKeyboardEventHandler<cOpMenuModeLayer> m_KeyHandler;
  bool m_KeyHandlerAdded = false;
  bool m_CursorShown = false;
  bool m_Active = false;
};
