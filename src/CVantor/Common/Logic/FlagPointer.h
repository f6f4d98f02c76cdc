#pragma once
// The pointer controller over a row of flags: it moves a number that holds
// a flag index to another flag of one chosen state, so that a table's
// rules step a mode pointer to the next mode not yet completed or jump it
// to a random unlit lamp.
//
//   SemiAutomaticCircularSwitchControllOverABooleanField (that name)
//     properties  filed (BooleanFieldBase, the row), pointer (IntNumber,
//                 the flag index), selectableValue (bool, false: the
//                 state of the flags the pointer may stop at); all saved
//     slots       setRandom, setDifferentRandom, setNext, setPrev (void)
//     signals     cantStep, allCasesClosed (void), pointerValue (Rv::s64)
//
// Every slot first lists the candidates: the indices i < filed's
// GetLength() whose GetAt(i) equals selectableValue, ascending. None:
// "allCasesClosed" and nothing else. Exactly one: "cantStep", and the
// pointer is still set to it. Then, with n candidates and p the pointer's
// Number, the slot picks position k:
//   setRandom           the engine generator's getU32(n - 1);
//   setDifferentRandom  k = 0 for one candidate, else drawn as setRandom
//                       again while the candidate at k equals p;
//   setNext             the first candidate above q, else the lowest;
//   setPrev             the last candidate below q, else the highest;
// q being the low 32 bits of p as a signed number (so "None" counts as 0).
// The pointer is set through its Onset (its own signals run inside), then
// "pointerValue" carries its Number read again (a ranged number's clamped
// value). Without both references the slots do nothing; Initialize says so
// once in the "selection" log.
#include "Logic/BooleanFieldBase.h"

#include "Values/NumberReference.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class SemiAutomaticCircularSwitchControllOverABooleanField : public VTTarget {
  VT_TARGET(SemiAutomaticCircularSwitchControllOverABooleanField, VTTarget)
  VT_FIELD(BooleanFieldBase*, filed, nullptr)
  VT_FIELD(IntNumber*, pointer, nullptr)
  VT_FIELD(bool, selectableValue, false)
  VT_SIGNAL(VTVoid, cantStep)
  VT_SIGNAL(VTVoid, allCasesClosed)
  VT_SIGNAL(s64, pointerValue)

 public:
  enum class Move { Random, DifferentRandom, Next, Prev };

  void OnsetRandom() { Step(Move::Random); }
  void OnsetDifferentRandom() { Step(Move::DifferentRandom); }
  void OnsetNext() { Step(Move::Next); }
  void OnsetPrev() { Step(Move::Prev); }

  void Initialize() override;

  // The slots' common course (above).
  void Step(Move move);

 private:
  // The candidate a move picks among two or more listed ones, p being the
  // pointer's Number.
  s32 Pick(Move move, s64 p);

  // The candidates of the slot running now (scratch; its capacity stays).
  Rv::DynamicArray<s32> m_candidates;
};
