/*
 * Keeps a row of flags as bits of one integer and reports changes to them through signals. Slots
 * that change flags end up in Write, which stores a bit before raising anything; CheckAll then
 * compares the number of set bits with the size. Operations on the whole row hold that check back
 * until their last step. The passive interface at the end only reads, through GetLength and GetAt
 * of whatever row it refers to.
 */
#include "Logic/BooleanField.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTHotseat.h"

#include <bit>

// The three classes stand in VTCommonObjects3.cpp's order.
VT_REGISTER(BooleanFieldBase, "BooleanFieldBase") {}

VT_REGISTER(BooleanField, "BooleanField") {
  r.SetMultiSizes(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, kFlags);
  r.SetMaxSize(kFlags);
  VT_PROP(Field, kVTSavedState);
  VT_PROP(skipHotseat, kVTSaved);
  // The slot names count from 1 but the handlers get the index from 0, so setOn1 calls
  // OnsetOnFlag(0).
  r.Slots("setOn#", kFlags, &Self::OnsetOnFlag, 1);
  r.Slots("setOff#", kFlags, &Self::OnsetOffFlag, 1);
  r.Slots("get#", kFlags, &Self::OngetFlag, 1);
  r.Slot("setAllOn", &Self::OnsetAllOn);
  r.Slot("setAllOff", &Self::OnsetAllOff);
  r.Slot("setAll", &Self::OnsetAll);
  r.Slot("shiftUp", &Self::OnshiftUp);
  r.Slot("shiftDown", &Self::OnshiftDown);
  r.Slot("setOn", &Self::OnsetOn);
  r.Slot("setOff", &Self::OnsetOff);
  r.Slot("invert", &Self::Oninvert);
  r.Slot("get", &Self::Onget);
  r.Slot("getIntValue", &Self::OngetIntValue);
  r.Slot("setIntValue", &Self::OnsetIntValue);
  r.Signals(Self::turnOnFlag, "turnOn#", kFlags, 1);
  r.Signals(Self::turnOffFlag, "turnOff#", kFlags, 1);
  r.Signals(Self::changedFlag, "changed#", kFlags, 1);
  r.Signals(Self::valueFlag, "value#", kFlags, 1);
  VT_SIG(turnOn);
  VT_SIG(turnOff);
  VT_SIG(allTurnedOn);
  VT_SIG(allTurnedOff);
  VT_SIG(intValue);
}

VT_REGISTER(BooleanFieldPassiveInterface, "BooleanFieldPassiveInterface") {
  r.SetMultiSizes(2, 3, 4, 5, 6, 7, 8, 9, 10, 12);
  VT_PROP(field, kVTSaved);
  r.Slot("get", &Self::Onget);
  r.Signals(Self::value, "value#", BooleanField::kFlags, 1);
}

// --- BooleanField.

bool BooleanField::GetAt(u32 index) { return index < 32 && Bit(static_cast<s32>(index)); }

void BooleanField::Reset() { m_Field = 0; }

bool BooleanField::IsPropertySerializable(const VTPropertyDesc& property) {
  return VTHotseatSerializable(m_engine, property, m_skipHotseat);
}

void BooleanField::SetFlag(s64 index, bool on) {
  // The range test runs on the 64-bit index before the cast; narrowed first, 4294967296 would
  // become flag 0.
  if (InRange(index)) Write(static_cast<s32>(index), on, true);
}

void BooleanField::Read(s64 index) {
  if (InRange(index)) Raise(valueFlag[static_cast<s32>(index)], Bit(static_cast<s32>(index)));
}

void BooleanField::Oninvert(const s64& index) {
  // The written state is the opposite of the stored one, so Write never leaves early here and the
  // all-check follows.
  if (InRange(index)) Write(static_cast<s32>(index), !Bit(static_cast<s32>(index)), true);
}

void BooleanField::Write(s32 i, bool on, bool check) {
  // Leaving here skips the all-check as well as the signals, even when check is true.
  if (Bit(i) == on) return;
  const u32 bit = 1u << i;
  if (on) {
    m_Field = static_cast<s32>(static_cast<u32>(m_Field) | bit);
    Raise(turnOnFlag[i]);
    Raise(turnOn, static_cast<s64>(i));
  } else {
    m_Field = static_cast<s32>(static_cast<u32>(m_Field) & ~bit);
    Raise(turnOffFlag[i]);
    Raise(turnOff, static_cast<s64>(i));
  }
  Raise(changedFlag[i], on);
  if (check) CheckAll();
}

// Counting the whole integer means stray high bits matter: with size 3 and Field 15 the count is
// 4, so allTurnedOn stays silent.
void BooleanField::CheckAll() {
  const s32 count = std::popcount(static_cast<u32>(m_Field));
  if (count == static_cast<s32>(GetVariantSize())) Raise(allTurnedOn);
  // The count taken before: a receiver of allTurnedOn that clears the field
  // has had its own all-check.
  if (count == 0) Raise(allTurnedOff);
}

void BooleanField::SetAll(bool on) {
  const s32 before = m_Field;
  const s32 size = GetVariantSize();
  for (s32 i = 0; i < size; ++i) Write(i, on, false);
  // One check serves the whole row, and only if Field differs from its starting value, so setAllOn
  // on a full row raises nothing.
  if (m_Field != before) CheckAll();
}

// Only the low bits up to the size are used: with size 3, value 13 (1101) sets flags 0 and 2. The
// check runs even when no flag changed, so setting 0 on a cleared field raises allTurnedOff again.
void BooleanField::OnsetIntValue(const s64& value) {
  const s32 size = GetVariantSize();
  for (s32 i = 0; i < size; ++i) Write(i, ((static_cast<u64>(value) >> i) & 1u) != 0, false);
  CheckAll();
}

// Rotates the row by one, the top flag wrapping to flag 0: with size 4, Field 9 (1001) becomes 3
// (0011).
void BooleanField::OnshiftUp() {
  const u32 old = static_cast<u32>(m_Field);
  const s32 size = GetVariantSize();
  // An empty row must stop here, as the wrap below would shift by -1.
  if (size == 0) return;
  for (s32 i = size - 2; i >= 0; --i) Write(i + 1, ((old >> i) & 1u) != 0, false);
  Write(0, ((old >> (size - 1)) & 1u) != 0, true);
}

// The opposite rotation, flag 0 wrapping to the top: with size 4, Field 9 (1001) becomes 12
// (1100).
void BooleanField::OnshiftDown() {
  const u32 old = static_cast<u32>(m_Field);
  const s32 size = GetVariantSize();
  if (size == 0) return;
  for (s32 i = 0; i <= size - 2; ++i) Write(i, ((old >> (i + 1)) & 1u) != 0, false);
  Write(size - 1, (old & 1u) != 0, true);
}

// --- BooleanFieldPassiveInterface.

void BooleanFieldPassiveInterface::Onget(const s64& index) {
  // Negative indices are refused before the cast to u32 below, which would turn them into large
  // positive ones.
  if (index < 0 || !m_field) return;
  if (index >= static_cast<s64>(m_field->GetLength())) return;
  Raise(value[static_cast<s32>(index)], m_field->GetAt(static_cast<u32>(index)));
}
