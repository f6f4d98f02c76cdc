/*
 * Implements the switching shared by the element interfaces, the upkeep of an element's callback
 * list, and the load error for badly set up elements. The three slots end in Onset, which passes
 * the request to SwitchProcessing along with m_LastProcessEnabled. Pause hands the same field to
 * PauseProcessing, and Continue feeds its value back through Onset.
 */
#include "Elements/ElementInterface.h"

#include "Ball/TableServicesInterface.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTResourceOwner.h"

#include "rv/EmbeddedString.h"
#include "rv/ErrorHandler.h"
#include "rv/SysError.h"

// The slingshot and bumper unit: the interface base, the elements that
// call interfaces back, the spring, the magnets, the vari-targets and the
// object movers register in this order.
VT_REGISTRATION_ORDER_BY_NAME(BumperObjects, "SBInterfaceBase", "SlingShot", "VTAnimatedSpring", "VTPointMagnet",
                              "VTBumper", "VTVariTarget", "PointMagnetInterface", "VariTargetInterface",
                              "BumperInterface", "SlingShotInterface", "ObjectMoverBase", "ObjectMover",
                              "ObjectMoverInterface", "ObjectShower", "ObjectShowerInterface");

VT_REGISTER(SBInterfaceBase, "SBInterfaceBase") {
  VT_PROP(LastProcessEnabled, kVTSavedState);
  r.Slot("setOn", &Self::SlotHandlersetOn);
  r.Slot("setOff", &Self::SlotHandlersetOff);
  r.Slot("set", &Self::Onset);
  VT_SIG(hit);
}

void RefuseElement(const Rv::PureString& what) {
  throw Rv::LoadError(Rv::SysError(Rv::SysError::CorruptData, 0), what);
}

void RefuseElement(const char* kind, const VTStr& name, const char* reason) {
  Rv::EmbeddedString<120> what;
  what.format("%n \"%n\": %n", Rv::PureString(kind), name, Rv::PureString(reason));
  RefuseElement(what.view());
}

void SBInterfaceBase::Onset(const bool& on) { SwitchProcessing(*this, on, m_LastProcessEnabled); }

void SBInterfaceBase::Pause(bool) { PauseProcessing(*this, m_LastProcessEnabled); }

void SBInterfaceBase::Continue() {
  // Onset takes a reference and also hands m_LastProcessEnabled on as the place to store a
  // request. The local copy keeps the request from aliasing that field.
  const bool on = m_LastProcessEnabled;
  Onset(on);
}

void SBInterfaceBase::RequireOwnerAndResource(const void* resource, const char* what) {
  if (!TableServices::Of(m_engine)) return;
  // The owner is tested first, so an interface lacking both is reported for "Owner" alone.
  const char* missing = !m_Owner ? "\"Owner\"" : !resource ? "\"Resource\"" : nullptr;
  if (!missing) return;
  Rv::EmbeddedString<120> text;
  text.format("%n interface \"%n\": %n names no object", Rv::PureString(what), m_name, Rv::PureString(missing));
  RefuseElement(text.view());
}

namespace ElementCallbacks {

void Register(Rv::DynamicArray<SBInterfaceBase*>& callbacks, Rv::DynamicArray<SBInterfaceBase*>& snapshot,
              SBInterfaceBase* entry) {
  // Registering A, B, A leaves A, B, so one pass calls each interface once.
  if (!entry || callbacks.indexOf(entry) >= 0) return;
  callbacks.add(entry);
  // Reserving here means the next pass finds room for the longer list.
  snapshot.reserve(callbacks.count());
}

// The snapshot is not touched: an interface removed during a pass is still called if its turn has
// not come, so it must outlive that pass.
void Unregister(Rv::DynamicArray<SBInterfaceBase*>& callbacks, SBInterfaceBase* entry) {
  const s32 i = callbacks.indexOf(entry);
  if (i >= 0) callbacks.removeAt(i);
}

}  // namespace ElementCallbacks
