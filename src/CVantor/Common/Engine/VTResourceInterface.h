#pragma once
// Resource interfaces: the engine objects through which one game mode
// (VTResourceOwner.h) drives one or more resources (VTResource.h). An
// interface names its owner and its resources through ordinary object
// properties; at pre-initialization it registers one claim per resource
// property with the resource and with the owner, and starts unprocessed.
// Afterwards the owner calls its hooks:
//
//   Allocate(resource)    the mode took the resource (start, every resume)
//   Deallocate(resource)  the mode gives it back (stop, releasing pause);
//                         DisableProcess follows
//   Pause(release)        the mode is paused (once per interface)
//   Continue()            the mode resumed (once per interface)
//   IsExclusive()         whether the claim pauses lower-priority claimants
//
// The interface is processed in queue 2 only while its owner runs: a
// request for processing ("enableProcess", a reset with
// originalProcessEnabled set, a load with processEnabled set) is granted
// only then and otherwise dropped. Subclasses act on their resources only
// while the owner IsRunning.
//
// The owner is the last property (in property order) that holds an object
// of class "ResourceOwnerBase" or a subclass; it is looked up once found.
// Every single-object property that holds a resource is a claim; objects
// named inside array properties are neither claims nor owners. An
// interface without an owner makes no claim and is never processed.
//
// Concrete interfaces derive from VTResourceInterface or
// VTResourceInterfaceRo and fill in the hooks:
//
//   class VTMagnetInterface : public VTResourceInterfaceRo {
//     VT_TARGET(VTMagnetInterface, VTResourceInterfaceRo)
//     VT_FIELD(VTMagnet*, Magnet)          // VT_OBJECT_PVP(..., VTMagnet, "Magnet")
//     void Allocate(VTResource*) override;
//     void Process(f32 dt) override;
//   };
//   VT_REGISTER(VTMagnetInterface, "MagnetInterface") { VT_PROP(Magnet, kVTNotSaved); }
#include "Engine/VTObjectPVP.h"
#include "Engine/VTProcessable.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResource.h"
#include "Engine/VTResourceOwner.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

class VTResourceInterfaceBase : public VTProcessable<kVTProcessResources> {
 public:
  // The engine object that carries the interface.
  virtual VTTarget* GetVTTarget() = 0;
  // Registers with the processing machinery, disables processing and makes
  // the claims.
  virtual void InitializeResources();
  virtual void Allocate(VTResource*) {}
  virtual void Deallocate(VTResource*) {}
  virtual bool IsExclusive() { return true; }
  virtual void Pause(bool) {}
  virtual void Continue() {}
  // Granted only while the owner runs.
  void EnableProcess() override;

  // The owner, found by scanning the object's properties (see above); null
  // when none holds one (the next call scans again).
  VTResourceOwnerBase* GetCachedOwner();

 private:
  VTResourceOwnerBase* m_cachedOwner = nullptr;
};

// "ResourceInterface".
class VTResourceInterface : public VTTarget, public VTResourceInterfaceBase {
  VT_TARGET(VTResourceInterface, VTTarget)
  VT_PROCESSABLE_FIELDS
  VT_FIELD(VTResourceOwnerBase*, Owner)
  VT_FIELD(bool, AutoOn, false)
  VT_FIELD(bool, AutoOff, false)

  ~VTResourceInterface() override;

  void PreInitialize() override { InitializeResources(); }
  void Reset() override { ResetProcess(); }

  VTEngine* GetEngine() const override { return m_engine; }
  VTTarget* GetVTTarget() override { return this; }

  // Slots "enableProcess" and "disableProcess" (the virtual operations).
};

// "ResourceInterfaceRo": an interface whose claims are exclusive only when
// "Exclusive" is set.
class VTResourceInterfaceRo : public VTResourceInterface {
  VT_TARGET(VTResourceInterfaceRo, VTResourceInterface)
  VT_FIELD(bool, Exclusive, false)

  bool IsExclusive() override { return m_Exclusive; }
};
