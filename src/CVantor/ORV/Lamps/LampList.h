#pragma once
// Lamp lists: everything that names lamps. A list keeps, per priority, the
// host controllers made for it (one entry per creation, ascending
// priority), so that light controllers on the same list and priority share
// one host controller.
//
//   LampListBase  "LampListBase"  no members: an empty list
//   LampList      "LampList"      sizes 2, 4, 8, 16, 32, 64, 128, 160, 256
//                                 ("LampListX8"; plain: 2); properties
//                                 "Lamp_0" .. "Lamp_255" (LampListBase
//                                 references, not saved): lamps or nested
//                                 lists, flattened in slot order by
//                                 Initialize (null slots skipped, a lamp
//                                 listed twice kept twice, a nested list
//                                 initialised on demand)
//
// A lamp (VTLight) is a list of one, itself. A list that contains itself,
// directly or through nested lists, is cut where it repeats, with one log
// line.
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTSortedArray.h"
#include "Engine/VTTarget.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

namespace Table {
class SimpleLightController;
}
class VTLight;

// One host controller of a list, ordered by priority.
struct VTLightControllerEntry {
  s32 priority = 0;
  Table::SimpleLightController* controller = nullptr;
};

struct VTLightControllerEntryCompare {
  static s32 Compare(const VTLightControllerEntry& a, const VTLightControllerEntry& b) {
    return a.priority < b.priority ? -1 : (b.priority < a.priority ? 1 : 0);
  }
};

class LampListBase : public VTTarget {
  VT_TARGET(LampListBase, VTTarget)

  virtual s32 GetLampNum() { return 0; }
  // Null for an index outside the list.
  virtual VTLight* GetLamp(unsigned) { return nullptr; }

  // The host controller entered for exactly that priority (the one the
  // bisection meets first among equals); null when there is none.
  Table::SimpleLightController* GetController(s32 priority) const;
  // Enters a controller: before the equal entry a bisection meets, else
  // before the first higher one.
  void AddController(s32 priority, Table::SimpleLightController* controller);
  const VTSortedArray<VTLightControllerEntry, VTLightControllerEntryCompare>& GetPriorityControllers() const {
    return m_priorityControllers;
  }

 protected:
  VTSortedArray<VTLightControllerEntry, VTLightControllerEntryCompare> m_priorityControllers;
};

VT_OBJECT_PVP(VTObjectPVPLampListBase, LampListBase, "LampListBase");

class LampList : public LampListBase {
  VT_TARGET(LampList, LampListBase)
  static constexpr s32 kSlots = 256;
  VT_FIELDS(LampListBase*, Lamp_, kSlots)

  void Initialize() override;
  s32 GetLampNum() override;
  VTLight* GetLamp(unsigned index) override;

 private:
  Rv::DynamicArray<VTLight*> m_lamps;
  // Set while the list collects its lamps: meeting it again is a cycle.
  bool m_collecting = false;
};
