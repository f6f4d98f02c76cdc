/*
 * Translates a type text into a launch button state and passes it to the GUI.
 */
#include "Runtime/SysEvent.h"

#include "Ball/TableServicesInterface.h"
#include "Engine/VTBasicPVP.h"
#include "Runtime/OSBInterface.h"

VT_REGISTER(SysEvent, "SysEvent") {
  VT_PROP(type, kVTSaved);
  r.Slot("trigger", &Self::Ontrigger);
}

void SysEvent::Ontrigger() {
  static constexpr OSBComponent kLaunch = 2;
  // Looked up on each trigger, so the GUI may register at a later time.
  OSBInterface* osb = OSBInterface::Find();
  if (!osb) return;
  bool on = false;
  // The flag starts false, so the stop text needs no assignment.
  if (m_type == Rv::PureString("launchbutton_start")) {
    on = true;
  } else if (!(m_type == Rv::PureString("launchbutton_stop"))) {
    return;
  }
  osb->SetOSBComponentState(GetEngine(), kLaunch, OSBState(on, true, 0, VTStr(), VTStr()));
}
