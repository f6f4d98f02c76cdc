#pragma once
// A stand-in of the table's display object ("DotMatrix", which the table
// engine creates itself) with the operations the table engine runs: it
// keeps the display interfaces linked to it, counts its frames and
// clears, and draws nothing. Replaced
// by the display subsystem's class of the same name.
#include "Ball/TableFrameServices.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "rv/DynamicArray.h"

class DotMatrix : public VTTarget, public DisplayServices {
  VT_TARGET(DotMatrix, VTTarget)

  void Process() override { ++m_frames; }
  void LinkInterface(VTTarget& displayInterface) override { m_interfaces.add(&displayInterface); }
  void DisplayInterfaces() override {}
  void ClearPresentBuffer(u32) override { ++m_clears; }
  const Rv::DynamicArray<VTTarget*>& Interfaces() const { return m_interfaces; }
  // The frames it ran and the clears of its present buffer.
  s32 Frames() const { return m_frames; }
  s32 Clears() const { return m_clears; }

 private:
  Rv::DynamicArray<VTTarget*> m_interfaces;
  s32 m_frames = 0;
  s32 m_clears = 0;
};
