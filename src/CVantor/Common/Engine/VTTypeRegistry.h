#pragma once
// The process-wide registry of engine classes.
//
// VTTypeMap: registered class name -> descriptor, sorted lazily by name
// (byte order, VTDefaultCompare<VTStr>); a class's type index is its
// position in that order, so adding or renaming a class shifts the indices
// of the classes after it. One instance: VTTarget::GetRegistry.
//
// VTTypeInitializer: the table of registration functions that the source
// files' static initializers fill (VT_REGISTER). InitializeTypes, run by
// every engine construction, registers every class not registered yet,
// sorts the registry and numbers the classes.
//
// Registration happens on the thread that constructs the first engine;
// afterwards the descriptors are read-only.
#include "Engine/Shutdownable.h"
#include "Engine/VTMap.h"
#include "Engine/VTStr.h"
#include "Engine/VTTargetDesc.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class VTTypeMap : public Shutdownable, public VTMap<VTStr, VTTargetDesc*> {
 public:
  VTTypeMap() { Reserve(256); }
  // Every registered class back to the unregistered state (the next
  // GetDescStatic or InitializeTypes registers it again); the entries are
  // released.
  void Shutdown() override;

  // Changes whenever the class set or the type indices may have changed (a
  // class registered, the registry shut down, the classes renumbered), so
  // that what is derived from them (the engines' state hashes) can be kept
  // until then.
  u64 GetGeneration() const { return m_generation; }
  void Changed() { ++m_generation; }

 private:
  u64 m_generation = 0;
};

class VTTypeInitializer {
 public:
  using Registration = VTTargetDesc* (*)();

  static VTTypeInitializer& Get();

  // Appends a registration function (the table grows as needed). Returns
  // true (for static initializers).
  bool Add(Registration registration);

  // Calls every registration function in registration order, sorts the
  // registry by name and sets each descriptor's index to its position.
  void InitializeTypes();

  // Old indices for a save version: classes with versionFrom above it get
  // -1, the others consecutive numbers from 0 in registry order.
  void SetOldIndices(u32 version);

  s32 GetCount() const { return m_registrations.count(); }
  // Registration function i (i below the count).
  Registration GetRegistration(s32 i) const { return m_registrations[i]; }

 private:
  Rv::DynamicArray<Registration> m_registrations;
};
