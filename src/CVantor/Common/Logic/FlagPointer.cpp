/*
 * Moves a number to the index of a flag in the wanted state. Each slot runs Step, which lists the
 * matching flags, settles the cases of none and one itself and leaves two or more to Pick, then
 * sets the pointer and raises its value. The list is a member that a nested slot call overwrites,
 * so Step holds its target in a local before it raises "cantStep" or sets the pointer.
 */
#include "Logic/FlagPointer.h"

#include "Logic/SelectionLog.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"

#include <limits>

// It stands in VTCommonObjects3.cpp's order.
VT_REGISTER(SemiAutomaticCircularSwitchControllOverABooleanField,
            "SemiAutomaticCircularSwitchControllOverABooleanField") {
  VT_PROP(filed, kVTSaved);
  VT_PROP(pointer, kVTSaved);
  VT_PROP(selectableValue, kVTSaved);
  r.Slot("setRandom", &Self::OnsetRandom);
  r.Slot("setDifferentRandom", &Self::OnsetDifferentRandom);
  r.Slot("setNext", &Self::OnsetNext);
  r.Slot("setPrev", &Self::OnsetPrev);
  VT_SIG(cantStep);
  VT_SIG(allCasesClosed);
  VT_SIG(pointerValue);
}

void SemiAutomaticCircularSwitchControllOverABooleanField::Initialize() {
  if (!m_filed) {
    log_selection.write(Rv::logWarning, "%n %n: no bit field (\"filed\"); its slots do nothing", GetDesc()->name,
                        GetName());
  }
  if (!m_pointer) {
    log_selection.write(Rv::logWarning, "%n %n: no pointer number (\"pointer\"); its slots do nothing",
                        GetDesc()->name, GetName());
  }
}

void SemiAutomaticCircularSwitchControllOverABooleanField::Step(Move move) {
  BooleanFieldBase* const field = m_filed;
  IntNumber* const pointer = m_pointer;
  if (!field || !pointer) return;

  m_candidates.resize(0);
  u32 length = field->GetLength();
  // Candidates are stored as signed 32-bit indices, so a longer row is cut at 2147483647 flags.
  if (length > static_cast<u32>(std::numeric_limits<s32>::max())) length = std::numeric_limits<s32>::max();
  for (u32 i = 0; i < length; ++i) {
    if (field->GetAt(i) == m_selectableValue) m_candidates.add(static_cast<s32>(i));
  }

  const s32 n = m_candidates.count();
  // The pointer keeps its old number and "pointerValue" is not raised.
  if (n == 0) return Raise(allCasesClosed);
  s32 target;
  if (n == 1) {
    // Taken before "cantStep": a listener that runs a slot of this object
    // again lists the candidates anew.
    target = m_candidates[0];
    Raise(cantStep);
    // A ranged draw over one value still takes its draw.
    if (move == Move::Random) static_cast<void>(m_engine->GetRandom().getU32(0));
  } else {
    target = Pick(move, *pointer->GetNumber());
  }

  pointer->Onset(static_cast<s64>(target));
  Raise(pointerValue, *pointer->GetNumber());
}

s32 SemiAutomaticCircularSwitchControllOverABooleanField::Pick(Move move, s64 p) {
  const s32 n = m_candidates.count();
  // Only the low half takes part in stepping: 4294967299, which is 2^32 + 3, steps as 3.
  const s32 q = static_cast<s32>(static_cast<u32>(static_cast<u64>(p)));
  switch (move) {
    case Move::Random:
      return m_candidates[static_cast<s32>(m_engine->GetRandom().getU32(static_cast<u32>(n - 1)))];
    case Move::DifferentRandom: {
      // The candidates differ from each other, so at most one equals p
      // and, with two or more, the draws end.
      s32 k;
      do {
        // The repeat test uses the full p, not q, so a pointer beyond the 32-bit range matches no
        // candidate and the first draw stands.
        k = static_cast<s32>(m_engine->GetRandom().getU32(static_cast<u32>(n - 1)));
      } while (static_cast<s64>(m_candidates[k]) == p);
      return m_candidates[k];
    }
    // With candidates 1, 4 and 6, a pointer at 4 or 5 goes to 6, and one at 6 wraps to 1.
    case Move::Next:
      for (s32 k = 0; k < n; ++k) {
        if (m_candidates[k] > q) return m_candidates[k];
      }
      return m_candidates[0];
    // With the same candidates, 4 goes to 1, and 1 wraps to 6.
    case Move::Prev:
      for (s32 k = n - 1; k >= 0; --k) {
        if (m_candidates[k] < q) return m_candidates[k];
      }
      return m_candidates[n - 1];
  }
  // Each case above returns, so this serves only a value outside the enum.
  return m_candidates[0];
}
