#pragma once
// Element interfaces: the resource interfaces (Engine/VTResourceInterface.h)
// through which a game mode, their "Owner", borrows one playfield element,
// their "Resource" (a slingshot, a pop bumper). SBInterfaceBase
// ("SBInterfaceBase") is their common base: one on/off switch driven by
// the table's logic ("setOn", "setOff", "set"), a remembered switch state
// ("LastProcessEnabled") that survives the owner's pauses, and the two
// callbacks through which the element reports to its interfaces:
// Activated (the element fired) and Contact (a ball touched it).
//
// The switching rule:
// - A switch request acts (EnableProcess / DisableProcess, through which
//   the concrete interface acts on its element) only while the owner runs
//   (activated and not paused); otherwise it is only stored in
//   "LastProcessEnabled".
// - The owner's Pause stores whether the interface is on and switches it
//   off; its Continue applies the stored state again, which now acts.
// - Reset leaves the interface off ("originalProcessEnabled" is not
//   consulted).
// - A request made before the owner was ever activated is not applied at
//   the activation (only "AutoOn" switches on there); the owner's first
//   pause overwrites it with the interface's actual state.
//
// The element side: every element that calls its interfaces back keeps
// the registered interfaces in its property "Callbacks" (an array of
// SBInterfaceBase*, in order of registration, without duplicates) and
// calls them through a snapshot (ElementCallbacks below), so that an
// interface that a callback registers or unregisters changes the list at
// once, and the change reaches the next pass only.
//
// A table refuses an interface without an owner or a resource at load
// (Rv::LoadError naming the object); in an engine that is not a table such
// an interface is one whose owner never runs.
#include "Ball/VTBall.h"  // the value type of contact signals
#include "Engine/VTArrayPVP.h"  // the provider of "Callbacks"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTOwnerGate.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResourceInterface.h"
#include "Engine/VTVoid.h"

#include "Physics/PhysicsContact.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/Types.h"

class SBInterfaceBase : public VTResourceInterfaceRo {
  VT_TARGET(SBInterfaceBase, VTResourceInterfaceRo)
  VT_FIELD(bool, LastProcessEnabled, false)
  VT_SIGNAL(VTVoid, hit)

  // --- Slots "setOn", "setOff" and "set" (the virtual operation).
  void SlotHandlersetOn() { Onset(true); }
  void SlotHandlersetOff() { Onset(false); }

  // --- Operations after those of the resource interface.
  // On or off while the owner runs; otherwise the request is stored.
  virtual void Onset(const bool& on);
  // Stores whether the interface is on, then switches it off.
  void Pause(bool release) override;
  // Onset(LastProcessEnabled).
  void Continue() override;
  // The element's callbacks; nothing here.
  virtual void Activated() {}
  virtual void Contact(Physics::Contact&) {}

  // Off, whatever "originalProcessEnabled" and "LastProcessEnabled" hold.
  void Reset() override { DisableProcess(); }


 protected:
  // At PreInitialize of a table: refuses the interface when it names no
  // owner or no resource (what names the element's kind, "slingshot").
  void RequireOwnerAndResource(const void* resource, const char* what);
};
VT_OBJECT_PVP(VTObjectPVPSBInterfaceBase, SBInterfaceBase, "SBInterfaceBase");

// An element's "Callbacks" and the snapshot it calls them through. The
// element owns both arrays: the property (a VT_FIELD of its class) and the
// snapshot (a plain member).
namespace ElementCallbacks {

// Appends the interface unless it is listed already (or null).
void Register(Rv::DynamicArray<SBInterfaceBase*>& callbacks, Rv::DynamicArray<SBInterfaceBase*>& snapshot,
              SBInterfaceBase* entry);
// Removes the interface; an interface that is not listed changes nothing.
void Unregister(Rv::DynamicArray<SBInterfaceBase*>& callbacks, SBInterfaceBase* entry);

// One pass: the list copied into the snapshot, f called on each entry in
// order, the snapshot emptied (its room is kept: a pass over a list no
// longer than any before allocates nothing).
template <class F>
void Call(const Rv::DynamicArray<SBInterfaceBase*>& callbacks, Rv::DynamicArray<SBInterfaceBase*>& snapshot, F&& f) {
  if (callbacks.count() == 0) return;
  snapshot.removeAll();
  snapshot.reserve(callbacks.count());
  for (s32 i = 0; i < callbacks.count(); ++i) {
    if (callbacks[i]) snapshot.add(callbacks[i]);
  }
  for (s32 i = 0; i < snapshot.count(); ++i) f(*snapshot[i]);
  snapshot.removeAll();
}

}  // namespace ElementCallbacks

// Load refusals of the elements: Rv::LoadError (corrupt data) with the text.
[[noreturn]] void RefuseElement(const Rv::PureString& what);
// The same with the text `kind "name": reason`.
[[noreturn]] void RefuseElement(const char* kind, const VTStr& name, const char* reason);
