#pragma once
// DotMatrixHandler ("DotMatrixHandler"): the table's logic takes over the
// on-screen placement of the dot-matrix display. Its slot "On" puts the
// table host into display mode 3 (TableObjectServices::SetDisplayMode)
// and gives it the remembered size and position; "Off" returns the host to
// mode 0, where the HUD layout places the display, and keeps them.
//
//   properties  "On" (false), "last_size" (3: 0 off, 1 small, 2 medium,
//               3 large), "last_pos" (-1: the HUD layout's position, 0 top
//               left, 1 top centre, 2 top right, 3 bottom left, 4 bottom
//               right); all saved with every engine state, so each hot-seat
//               player and a stored game keep their own. Their setters
//               only store.
//   slots       "On", "Off"; "DMD_size_OFF/Small/Medium/Large" (0 to 3)
//               and "DMD_Position_Center/topLeft/topCenter/topRight/
//               bottomLeft/bottomRight" (-1 to 4) remember the value and,
//               while on, give it to the host; "setDotmatrixColorPreset"
//               (s64) selects the display's colour preset while on (the
//               display clamps it to 0 to 7) and is ignored while off.
//
// The host gets the low 32 bits of the remembered values, clamped to
// sizes 0 to 3 and positions -1 to 4 (a skeleton may set any value; one
// outside is logged with the object's name and the nearest one used).
//
// Reset: off, size 3, position -1, the host left alone (the table's own
// reset returns it to mode 0). After a load: in host modes 0 and 3 the
// handler's "On" decides the mode (on: mode 3 with size 3 and position
// -1), and a handler that is on then gives the host its size and position,
// whatever the mode (so also over the operator menu and the initials
// entry, whose mode stays).
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "rv/Log.h"
#include "rv/Types.h"

extern Rv::Log log_table_objects;

class DotMatrixHandler : public VTTarget {
  VT_TARGET(DotMatrixHandler, VTTarget)
  VT_FIELD(bool, On, false)
  VT_FIELD(s64, last_size, 3)
  VT_FIELD(s64, last_pos, -1)

  static constexpr s32 kDisplayMode = 3;

  void Reset() override;
  bool PostLoad() override;

  void OnOn();
  void SlotHandlerOff();
  // The size and position slots: the value the slot stands for.
  template <s64 size>
  void SlotHandlerSize() {
    m_last_size = size;
    if (m_On) ApplySize();
  }
  template <s64 position>
  void SlotHandlerPosition() {
    m_last_pos = position;
    if (m_On) ApplyPosition();
  }
  void OnsetDotmatrixColorPreset(const s64& preset);

 private:
  // The host to mode 3 with size 3 at -1 (on), or to mode 0.
  void Set(bool on);
  void ApplySize();
  void ApplyPosition();
};
