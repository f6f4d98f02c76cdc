#pragma once
// Bit fields: a row of up to 18 on/off flags kept in one 32-bit integer
// (lit lamps of a bank, completed targets of a set, collected letters),
// and a read-only view of a row.
//
//   BooleanField ("BooleanField", base BooleanFieldBase), sizes 1 .. 10,
//   12, 18 ("BooleanFieldX8"; the plain name gives 1 flag): flag i is bit i
//   (value 1 << i) of "Field".
//     properties  Field (int, 0, saved), skipHotseat (bool, false, saved)
//     slots       setOn1 .. setOn18, setOff1 .. setOff18, get1 .. get18
//                 (void; number k acts on flag k - 1), setAllOn, setAllOff,
//                 setAll (bool), shiftUp, shiftDown, setOn, setOff, invert,
//                 get (Rv::s64 flag index), getIntValue, setIntValue
//                 (Rv::s64)
//     signals     turnOn1 .. 18, turnOff1 .. 18 (void), changed1 .. 18,
//                 value1 .. 18 (bool), turnOn, turnOff (Rv::s64 index),
//                 allTurnedOn, allTurnedOff (void), intValue (Rv::s64)
//   The numbered members exist for all 18 flags whatever the size; indices
//   outside 0 .. size - 1 are ignored. Sizes above 18 are cut to 18.
//
//   BooleanFieldPassiveInterface ("BooleanFieldPassiveInterface"), sizes 2
//   .. 10, 12 (its size plays no part): property field (BooleanFieldBase,
//   saved); slot get (Rv::s64) raises value<v + 1> (bool; signals value1 ..
//   value18) with flag v of field, for 0 <= v < field's length. Without a
//   field a read does nothing.
//
// The write of one flag, Write(i, on, check): nothing at all when the flag
// already has that state; else the bit is stored, then turnOn<i+1> and
// turnOn(i) (or turnOff<i+1> and turnOff(i)), then changed<i+1> with the
// new state, then with check the all-check: the set bits of the whole
// 32-bit Field are counted (bits at or above the size too, which only the
// property can set); allTurnedOn when the count equals the size, then
// allTurnedOff when it is 0.
//
// Signals are delivered at once, so a receiver may change the field in the
// middle of an operation: every step reads the field again (the all-check
// counts it as it is then), while the rotations and setAll* work from the
// value they started with.
//
// Reset clears Field silently (no signal). In hot-seat play (the engine's
// user flag "HotseatSaveMode") a field with skipHotseat saves and loads
// neither property, so it keeps its flags across player changes.
#include "Logic/BooleanFieldBase.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

class BooleanField : public BooleanFieldBase {
  VT_TARGET(BooleanField, BooleanFieldBase)
  VT_FIELD(s32, Field, 0)
  VT_FIELD(bool, skipHotseat, false)
  VT_SIGNALS(VTVoid, turnOnFlag)
  VT_SIGNALS(VTVoid, turnOffFlag)
  VT_SIGNALS(bool, changedFlag)
  VT_SIGNALS(bool, valueFlag)
  VT_SIGNAL(s64, turnOn)
  VT_SIGNAL(s64, turnOff)
  VT_SIGNAL(VTVoid, allTurnedOn)
  VT_SIGNAL(VTVoid, allTurnedOff)
  VT_SIGNAL(s64, intValue)

 public:
  static constexpr s32 kFlags = 18;

  // The size; the bit of Field (false from index 32 on).
  u32 GetLength() override { return GetVariantSize(); }
  bool GetAt(u32 index) override;

  void OnsetOnFlag(int k) { SetFlag(k, true); }
  void OnsetOffFlag(int k) { SetFlag(k, false); }
  void OngetFlag(int k) { Read(k); }
  void OnsetAllOn() { SetAll(true); }
  void OnsetAllOff() { SetAll(false); }
  void OnsetAll(const bool& on) { SetAll(on); }
  void OnshiftUp();
  void OnshiftDown();
  void OnsetOn(const s64& index) { SetFlag(index, true); }
  void OnsetOff(const s64& index) { SetFlag(index, false); }
  void Oninvert(const s64& index);
  void Onget(const s64& index) { Read(index); }
  void OngetIntValue() { Raise(intValue, static_cast<s64>(m_Field)); }
  void OnsetIntValue(const s64& value);

  // Field := 0, silently.
  void Reset() override;
  using VTTarget::IsPropertySerializable;
  // The saved bit, and nothing in a hot-seat save or restore while
  // skipHotseat is set.
  bool IsPropertySerializable(const VTPropertyDesc& property) override;

 private:
  bool InRange(s64 index) const { return index >= 0 && index < static_cast<s64>(GetVariantSize()); }
  bool Bit(s32 i) const { return ((static_cast<u32>(m_Field) >> i) & 1u) != 0; }
  // Write(index, on, check) for an index in range.
  void SetFlag(s64 index, bool on);
  void Read(s64 index);
  void Write(s32 i, bool on, bool check);
  void CheckAll();
  void SetAll(bool on);
};

class BooleanFieldPassiveInterface : public VTTarget {
  VT_TARGET(BooleanFieldPassiveInterface, VTTarget)
  VT_FIELD(BooleanFieldBase*, field, nullptr)
  VT_SIGNALS(bool, value)

 public:
  void Onget(const s64& index);
};
