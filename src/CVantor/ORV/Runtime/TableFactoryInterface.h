#pragma once
// TableFactoryInterface: the table engine's part through which table objects
// reach the table host: nodes of the loaded table model by name, and the
// upload of the table's material descriptors into the physics scene's
// material table. The table engine derives from it (after VTEngine), sets
// m_Table when it is built and m_PhysicsDescriptor just before the upload.
//
// The upload runs once, on a freshly built scene: material n + 1 takes the
// n-th material slot of the physics descriptor (the properties whose
// provider's signature is "MaterialPhysicsDescriptor", in registration
// order); an empty slot leaves its material as the scene built it and still
// consumes its number. Materials 0 and 1 (the non-solid ones) and 21 to 31
// are never written.
#include "Runtime/PhysicsDescriptors.h"

#include "Table/Table.h"

#include "rv/PureString.h"
#include "rv/Types.h"

namespace Rv::Fp {
class Space;
}

class TableFactoryInterface {
 public:
  // The node of that name in the table model. The two get forms are for
  // names the table must hold: a missing one is logged and gives null;
  // FindSpaceByName is for names that may be missing. Null while no table
  // host is set.
  Rv::Fp::Space* GetSpaceByName(const Rv::PureString& name) const;
  Rv::Fp::Space* GetTransformableByName(const Rv::PureString& name) const;
  Rv::Fp::Space* FindSpaceByName(const Rv::PureString& name) const;

  // Uploads every material slot of m_PhysicsDescriptor (nothing without a
  // descriptor or a table host).
  void SetPhysicsParameters();
  // Uploads one descriptor (none: nothing) into physics material index
  // (2 to 31; other numbers change nothing) and records the number in it.
  void SetPhysicsParameter(MaterialPhysicsDescriptor* descriptor, s32 index);

  // The table-wide values of m_PhysicsDescriptor, taken over once the
  // objects are initialised: the gravity node (false when the table model
  // lacks it), the longest sub-step and the solver's iteration counts (their
  // low 32 bits). The ball-collision limit is the engine's to take.
  bool SetTablePhysics();

  TablePyhicsDescriptor* m_PhysicsDescriptor = nullptr;
  Table::Table* m_Table = nullptr;

 protected:
  ~TableFactoryInterface() = default;
};

// The rolling decay count of a descriptor value: value + 0.5 truncated
// toward zero, saturated to the 32-bit range (NaN gives 0).
s32 RollingDecayCount(f32 value);
