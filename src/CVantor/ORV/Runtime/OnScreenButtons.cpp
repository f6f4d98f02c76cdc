/*
 * Keeps one object's button settings and forwards changes to the table's record for the component
 * in "Type". Each setter stores its own field first, then asks Target whether anything may be
 * sent. SetState builds a whole new record from this object's fields, while the other setters read
 * the table's record, replace one field and send it back. Objects that share a component therefore
 * overwrite each other on a state change but not on a texture or enabled change.
 */
#include "Runtime/OnScreenButtons.h"

#include "Ball/BallNumbers.h"
#include "Runtime/OSBInterface.h"
#include "Runtime/TableObjectServices.h"

#include "Engine/VTBasicPVP.h"

// The label order is the component numbering, since GetValue returns the index itself; i must be
// below N.
VTStr VTOSBList::GetLabel(unsigned int i) {
  static const VTStr labels[N] = {VTStr::Ref("Left"), VTStr::Ref("Right"), VTStr::Ref("Launch"), VTStr::Ref("Back"),
                                  VTStr::Ref("Fullscreen Launch")};
  return labels[i];
}

VTStr VTOSBPosList::GetLabel(unsigned int i) {
  static const VTStr labels[N] = {VTStr::Ref("Default"), VTStr::Ref("Left"), VTStr::Ref("Right"), VTStr::Ref("Top"),
                                  VTStr::Ref("Bottom")};
  return labels[i];
}

VT_REGISTER(OnScreenButtons, "OnScreenButtons") {
  VT_PROP(State, kVTSavedState).Versions(0, 5);
  VT_PROP(Enabled, kVTNotSaved);
  VT_PROP_AS(Type, VTOSBListPVP, kVTSaved).Versions(0, 5);
  VT_PROP_AS(Position, VTOSBPosListPVP, kVTNotSaved);
  VT_PROP(Texture, kVTNotSaved);
  VT_PROP(DisabledTexture, kVTNotSaved);
  r.Slot("On", &Self::SlotHandlerOn);
  r.Slot("Off", &Self::SlotHandlerOff);
  r.Slot("Set", &Self::OnSet);
  r.Slot("Get", &Self::SlotHandlerGet);
  r.Slot("Enable", &Self::SlotHandlerEnable);
  r.Slot("Disable", &Self::SlotHandlerDisable);
  r.Slot("SetEnabled", &Self::OnSetEnabled);
  r.Slot("SetTexture", &Self::OnSetTexture);
  r.Slot("SetDisabledTexture", &Self::OnSetDisabledTexture);
  VT_SIG(State);
}

TableObjectServices* OnScreenButtons::Target() {
  // Tested before "Type", so an out-of-range type set during loading is not logged until the
  // object is initialized and tries to send.
  if (!(GetInitFlags() & kInitialized)) return nullptr;
  TableObjectServices* table = TableObjectServices::Of(GetEngine());
  if (!table) return nullptr;
  if (m_Type < 0 || m_Type >= OSBInterface::kComponents) {
    log_table_objects.write(Rv::logError, "OnScreenButtons %n: Type %n names no button; nothing is sent", GetName(),
                            m_Type);
    return nullptr;
  }
  return table;
}

// Example: one object disables component 2, then another with m_Enabled true switches it on; the
// record ends up enabled, with the second object's position and textures. This is also the only
// setter that sends m_Position, so a new position waits for the next state change.
void OnScreenButtons::SetState(const bool& on) {
  m_State = on;
  if (TableObjectServices* table = Target()) {
    table->SendOSBState(static_cast<OSBComponent>(m_Type),
                        OSBState(on, m_Enabled, Low32(m_Position), m_Texture, m_DisabledTexture));
  }
}

void OnScreenButtons::SetEnabled(const bool& enabled) {
  m_Enabled = enabled;
  if (TableObjectServices* table = Target()) {
    // Starts from the table's record, not from m_State, so a button that another object switched
    // on stays on.
    OSBState record = table->GetOSBRecord(static_cast<OSBComponent>(m_Type));
    record.enabled = enabled;
    table->SendOSBState(static_cast<OSBComponent>(m_Type), record);
  }
}

void OnScreenButtons::SetTexture(const VTStr& texture) {
  m_Texture = texture;
  if (TableObjectServices* table = Target()) {
    OSBState record = table->GetOSBRecord(static_cast<OSBComponent>(m_Type));
    record.texture = texture;
    table->SendOSBState(static_cast<OSBComponent>(m_Type), record);
  }
}

void OnScreenButtons::SetDisabledTexture(const VTStr& texture) {
  m_DisabledTexture = texture;
  if (TableObjectServices* table = Target()) {
    OSBState record = table->GetOSBRecord(static_cast<OSBComponent>(m_Type));
    record.disabledTexture = texture;
    table->SendOSBState(static_cast<OSBComponent>(m_Type), record);
  }
}

// The snapshot covers only the fields marked VT_RESET: Enabled, Texture and DisabledTexture.
// Changes to Type and Position survive a reset.
void OnScreenButtons::Initialize() { TakeResetSnapshot(); }

void OnScreenButtons::Reset() {
  // Must come before SetState, which sends the enabled flag and textures; the other way round, the
  // table would get the values from before the reset.
  RestoreResetSnapshot();
  SetState(false);
}

void OnScreenButtons::SlotHandlerGet() {
  TableObjectServices* table = Target();
  // With no valid target no signal is raised, so the asker gets no answer rather than false.
  if (!table) return;
  Raise(State, table->GetOSBRecord(static_cast<OSBComponent>(m_Type)).state);
}
