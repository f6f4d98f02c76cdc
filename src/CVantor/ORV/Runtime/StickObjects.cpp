/*
 * Turns controller input and a player setting into signals for the table's logic. The stick object
 * polls every time it is processed and compares with the values it kept, while the control method
 * object holds no state and works only when its slot is called.
 */
#include "Runtime/StickObjects.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTInterface.h"
#include "Game/Controller.h"
#include "Runtime/VTController.h"
#include "Runtime/VTTable.h"

VT_REGISTER(DEBUG_Stick_Interface, "DEBUG_Stick_Interface") {
  VT_PROCESSABLE(kVTProcessInterpolators);
  VT_SIG(leftThumbStickY);
  VT_SIG(leftThumbStickX);
  VT_SIG(rightThumbStickY);
  VT_SIG(rightThumbStickX);
}

void DEBUG_Stick_Interface::Process(f32) {
  VTTable* table = m_engine ? m_engine->Services().Get<VTTable>() : nullptr;
  // Prefers the table's own input record and falls back to the global controller when there is no
  // engine or table.
  const Controller::Node& record = table ? table->GetVTController().Record() : controller.current();
  // All four axes are copied before any signal goes out, so the values compared, sent and
  // remembered are the same even if a receiver changes the record.
  const f32 leftX = record.m_sticks[0];
  const f32 leftY = record.m_sticks[1];
  const f32 rightX = record.m_sticks[2];
  const f32 rightY = record.m_sticks[3];
  // The comparison is exact, with no dead zone: a move from 0 to 0.25 raises once, and holding
  // 0.25 raises nothing more.
  if (rightX != m_rightX) Raise(rightThumbStickX, rightX);
  if (rightY != m_rightY) Raise(rightThumbStickY, rightY);
  if (leftX != m_leftX) Raise(leftThumbStickX, leftX);
  if (leftY != m_leftY) Raise(leftThumbStickY, leftY);
  m_rightX = rightX;
  m_rightY = rightY;
  m_leftX = leftX;
  m_leftY = leftY;
}

void DEBUG_Stick_Interface::Reset() {
  m_rightX = m_rightY = m_leftX = m_leftY = 0.0f;
  VTProcessableTarget::Reset();
}

VT_REGISTER(ControlMethod, "ControlMethod") {
  r.Slot("getFreeViewControlMethod", &Self::OngetFreeViewControlMethod);
  VT_SIG(Thumbstic_FreeViewControlMethod);
  VT_SIG(Gyro_FreeViewControlMethod);
  VT_SIG(Other_FreeViewControlMethod);
}

void ControlMethod::OngetFreeViewControlMethod() {
  // Without a host interface the method counts as 2, so the caller still gets an answer.
  const s32 method = VTInterface::m_Instance ? VTInterface::m_Instance->GetControlMethod() : 2;
  if (method == 0) {
    Raise(Thumbstic_FreeViewControlMethod);
  } else if (method == 1) {
    Raise(Gyro_FreeViewControlMethod);
  } else {
    Raise(Other_FreeViewControlMethod);
  }
}
