#pragma once
// DotMatrixClearer ("DotMatrixClearer"): lets the player clear what the
// display shows, by raising both arms (flipper buttons) at once or through
// its "clear" slot. The clear walk goes over the interfaces listed when it
// begins, highest priority first (one that leaves the list as it is
// cleared does not make the walk skip the next):
// - with ignore_unclearable_background_interfaces false, an interface that
//   allows no user clear ends the walk; one that does is cleared;
// - with it true, those that allow a user clear are cleared, the others
//   left alone;
// - the walk ends after an interface whose stopProcess is set.
//
//   State1, State2  bool  saved  arm 1 / arm 2 is up
//   ignore_unclearable_background_interfaces  bool  saved
//   slots "clear", "arm_1_up", "arm_1_down", "arm_2_up", "arm_2_down"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class DMInterfaceBase;

class DotMatrixClearer : public VTTarget {
  VT_TARGET(DotMatrixClearer, VTTarget)
  VT_FIELD(bool, State1, false)
  VT_FIELD(bool, State2, false)
  VT_FIELD(bool, ignore_unclearable_background_interfaces, false)

  void SlotHandlerclear();
  void SlotHandlerarm_1_up() {
    m_State1 = true;
    if (m_State2) SlotHandlerclear();
  }
  void SlotHandlerarm_1_down() { m_State1 = false; }
  void SlotHandlerarm_2_up() {
    m_State2 = true;
    if (m_State1) SlotHandlerclear();
  }
  void SlotHandlerarm_2_down() { m_State2 = false; }

  void Reset() override {
    m_State1 = false;
    m_State2 = false;
  }

 private:
  Rv::DynamicArray<DMInterfaceBase*> m_walk;
};
