#pragma once
// The process-wide registry of engine classes.
//
// VTTypeMap: registered class name -> descriptor, sorted lazily by name
// (byte order, VTDefaultCompare<VTStr>); a class's type index is its
// position in that order, so adding or renaming a class shifts the indices
// of the classes after it. One instance: VTTarget::GetRegistry.
//
// VTTypeInitializer: the table of registration functions that the source
// files' static initializers fill (VT_REGISTER), arranged by the
// registration orders that name classes (VT_REGISTRATION_ORDER_BY_NAME).
// InitializeTypes, run by every engine construction, registers every class
// not registered yet, sorts the registry and numbers the classes.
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

// The name a registration goes by in a registration order
// (VTTypeInitializer::AddOrder): a class's C++ name, or for a member of a
// typed family the family's prefix and the type's word, which make the
// member's registered name as VTFamilyMemberName forms it ("CounterFilter"
// and "VOID" give "CounterFilterVOID", "Cast_@_INT" and "FLOAT"
// "Cast_FLOAT_INT"). Both refer to literals.
struct VTRegistrationKey {
  const char* name = nullptr;
  const char* word = nullptr;

  // Whether the registration goes by that name (false for an empty key).
  bool Matches(const char* listed) const;
};

class VTTypeInitializer {
 public:
  using Registration = VTTargetDesc* (*)();

  static VTTypeInitializer& Get();

  // Appends a registration function (the table grows as needed), with the
  // name it goes by in registration orders. Returns true (for static
  // initializers).
  bool Add(Registration registration, VTRegistrationKey key = {});

  // A registration order over class names: the registrations that go by
  // these names (those linked into the program; a name nothing goes by is
  // passed over) stand together at the place of this call in the table, in
  // the order of the names, whether they were added before or after it. A
  // registration named by two orders goes with the first added. The names
  // refer to literals. Returns true (for static initializers).
  bool AddOrder(const char* const* names, s32 count);

  // Calls every registration function in table order, sorts the registry
  // by name and sets each descriptor's index to its position.
  void InitializeTypes();

  // Old indices for a save version: classes with versionFrom above it get
  // -1, the others consecutive numbers from 0 in registry order.
  void SetOldIndices(u32 version);

  // The table: the registrations in the order in which InitializeTypes
  // calls them.
  s32 GetCount() const;
  // Registration function i (i below the count).
  Registration GetRegistration(s32 i) const;

 private:
  // One Add (order < 0) or one AddOrder (its index in m_orders), in the
  // order of the calls.
  struct Arrival {
    Registration registration = nullptr;
    VTRegistrationKey key;
    s32 order = -1;
  };
  struct Order {
    const char* const* names = nullptr;
    s32 count = 0;
  };

  // Builds the table from the arrivals when one came since.
  void Arrange() const;

  Rv::DynamicArray<Arrival> m_arrivals;
  Rv::DynamicArray<Order> m_orders;
  mutable Rv::DynamicArray<Registration> m_table;
  mutable bool m_arranged = true;
};
