#pragma once
// Resources: the playfield devices and logic objects that game modes
// compete for (a bumper, a magnet, a diverter, a light controller, ...).
// A resource is an engine object that implements the run-time interface
// VTResource; game modes (VTResourceOwner.h) reach it only through resource
// interfaces (VTResourceInterface.h), which register with it at
// pre-initialization.
//
// An engine class becomes a resource either by deriving from
// VTResourceTarget, or by listing VTResource among its bases, returning
// itself from GetVTTarget and declaring the interface in its registration:
//
//   class VTMagnet : public VTTarget, public VTResource {
//     VT_TARGET(VTMagnet, VTTarget)
//     VT_FIELD(f32, Power, 1.0f)
//     VTTarget* GetVTTarget() override { return this; }
//   };
//   VT_REGISTER(VTMagnet, "Magnet") {
//     VT_PROP(Power, kVTSaved);
//     r.Implements<VTResource>("VTResource");
//   }
#include "Engine/Interface.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "rv/DynamicArray.h"

class VTResourceInterfaceBase;

class VTResource : public Interface<VTResource> {
 public:
  ~VTResource() override = default;
  // The engine object that carries the resource.
  virtual VTTarget* GetVTTarget() = 0;

  // The interfaces that name this resource, in the order they registered.
  void AddInterface(VTResourceInterfaceBase* resourceInterface) { m_interfaces.add(resourceInterface); }
  const Rv::DynamicArray<VTResourceInterfaceBase*>& GetInterfaces() const { return m_interfaces; }

 private:
  Rv::DynamicArray<VTResourceInterfaceBase*> m_interfaces;
};

// One claim of an owner on a resource, through one interface.
struct VTResourceEntry {
  VTResource* resource = nullptr;
  VTResourceInterfaceBase* resourceInterface = nullptr;
};

// "ResourceTarget": the base of engine objects that are resources
// (base-only; declares the interface "VTResource").
class VTResourceTarget : public VTTarget, public VTResource {
  VT_TARGET(VTResourceTarget, VTTarget)
  VTTarget* GetVTTarget() override { return this; }
};
