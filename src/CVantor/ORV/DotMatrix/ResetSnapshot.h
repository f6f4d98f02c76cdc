#pragma once
// ResetSnapshot: the saved form of an object's saved properties, taken once
// (at the end of its initialization) and loaded back at every table reset,
// so that the reset returns each of them to the value it had then. The
// record is written for all save versions; the buffer starts at 128 bytes
// and doubles until the whole record fits, so no value is ever left out.
#include "Engine/DataBuffer.h"
#include "Engine/RCOReference.h"

#include "rv/Types.h"

class VTTarget;

class ResetSnapshot {
 public:
  static constexpr u32 kInitialSize = 128;
  // Larger records are not expected (a record holds at most 1,024 mask
  // bytes and values of 255 units); past this the record is cut.
  static constexpr u32 kMaxSize = 1u << 20;

  void Take(VTTarget& object);
  // Loads the record into the object; nothing before the first Take.
  void Restore(VTTarget& object) const;

  bool IsTaken() const { return static_cast<bool>(m_buffer); }
  u32 GetSize() const { return m_buffer ? m_buffer->GetSize() : 0; }

 private:
  RCOReference<DataBuffer> m_buffer;
};
