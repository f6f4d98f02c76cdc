#pragma once
// GlobalLampOnOffHandler ("GlobalLampOnOffHandler"): the table's one switch
// for whole lamp lists, for objects that own a list (the buttons). They
// find it with GetSingleton("GlobalLampOnOffHandler", true), register their
// list once (AddHandler) and then switch it On, Off, Blink or Release; each
// answers the list's new state (-1 released, 0 off, 1 on, 2 blinking). Per
// list it keeps a private host controller of the list's first lamp at its
// priority and the list's state (0 at registration and after a reset); a
// call whose state already holds does nothing. Programs are applied with
// keep set, and no change effect plays.
//
//   "State"   VTStr -> int map, saved: the states by list name, filled at a
//             save, applied and emptied at a load ({"name":state, ...})
//   "OnFx", "OffFx", "BlinkFx"  (LampFx), "priority" (s64) 7; all saved
//
// Safe forms: a list never registered is left alone (every call answers
// -1); a list without lamps registers nothing; a state whose program is not
// set switches the controller off, as the lamp handler does.
#include "Lamps/LampFx.h"
#include "Lamps/LampList.h"

#include "Ball/LampOnOffServices.h"
#include "Ball/TableServicesInterface.h"

#include "Engine/VTMap.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

namespace Table {
class SimpleLightController;
}

struct LHEntry {
  Table::SimpleLightController* controller = nullptr;
  s32 state = 0;
};

class GlobalLampOnOffHandler : public VTTarget, public LampOnOffServices {
  VT_TARGET(GlobalLampOnOffHandler, VTTarget)
  using StateMap = VTMap<VTStr, s32>;
  VT_FIELD_GET(StateMap, State)
  VT_FIELD(LampFx*, OnFx, nullptr)
  VT_FIELD(LampFx*, OffFx, nullptr)
  VT_FIELD(LampFx*, BlinkFx, nullptr)
  VT_FIELD(s64, priority, 7)

  // The property's setter ("State"; SetState switches a list).
  void SetStateMap(const StateMap& value) { m_State = value; }

  void PreSave() override;
  bool PostLoad() override;
  void Reset() override;

  void AddHandler(LampListBase* list);
  s32 On(LampListBase* list) { return Switch(list, 1); }
  s32 Off(LampListBase* list) { return Switch(list, 0); }
  s32 Blink(LampListBase* list) { return Switch(list, 2); }
  s32 Release(LampListBase* list) { return Switch(list, -1); }
  // The same for a list passed as an engine object (the buttons and
  // targets); an object that is no lamp list is left alone (-1).
  void AddHandler(VTTarget& list) override { AddHandler(dynamic_cast<LampListBase*>(&list)); }
  s32 On(VTTarget& list) override { return Switch(dynamic_cast<LampListBase*>(&list), 1); }
  s32 Off(VTTarget& list) override { return Switch(dynamic_cast<LampListBase*>(&list), 0); }
  s32 Blink(VTTarget& list) override { return Switch(dynamic_cast<LampListBase*>(&list), 2); }
  s32 Release(VTTarget& list) override { return Switch(dynamic_cast<LampListBase*>(&list), -1); }
  // 0 Off, 1 On, 2 Blink, -1 Release; other states change nothing.
  void SetState(LampListBase* list, s32 state);

  // The entry of the list (null when it was never registered).
  LHEntry* Entry(LampListBase* list);

 private:
  s32 Switch(LampListBase* list, s32 state);

  VTMap<VTStr, LHEntry> m_entries;
};
