#pragma once
// Occurrence counters: every input is counted and let through on "true"
// or "false" by how the count stands against the limit under the chosen
// test (VTExpressionList).
//
//   CounterFilterBase  "CounterFilterBase" (a StateHolder): properties
//                      "counter" (int, 0, saved), "expression"
//                      (VTExpressionList, 0, not saved), "limit" (Rv::s64,
//                      1, saved); slots "reset", "resetCounter" (void),
//                      "setLimit" (Rv::s64); signal "count" (Rv::s64)
//   CounterFilter<V>   "CounterFilterVOID" ... "CounterFilterSTRING": slot
//                      "input" (V); signals "true", "false" (V, the input)
//
// An input adds 1 to the counter (wrapping at 32 bits), raises "count",
// then tests the counter and limit of that moment, so a listener of
// "count" that moves the limit or the counter decides the outcome. The
// state is 1 (1.0) while the test holds, else 0. Initialize keeps the
// limit (all 64 bits); Reset, and the "reset" slot, set the counter to 0
// and the limit back; "resetCounter" clears the counter only.
#include "Values/StateHolder.h"
#include "Values/VTExpressionList.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTHeldValue.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTSignal.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

class CounterFilterBase : public StateHolder {
  VT_TARGET(CounterFilterBase, StateHolder)
  VT_FIELD(s32, counter, 0)
  VT_FIELD(s32, expression, 0)
  VT_RESET_FIELDS
  VT_FIELD_RESET(s64, limit, 1)
  VT_SIGNAL(s64, count)

  bool Evaluate() const { return VTExpressionList::Evaluate(m_expression, m_counter, m_limit); }
  s32 GetState() override { return Evaluate() ? 1 : 0; }
  f32 GetStateF() override { return Evaluate() ? 1.0f : 0.0f; }

  void Slotreset() { Reset(); }
  void OnresetCounter() { m_counter = 0; }
  void OnsetLimit(const s64& value) { m_limit = value; }

  void Initialize() override { TakeResetSnapshot(); }
  void Reset() override {
    m_counter = 0;
    RestoreResetSnapshot();
  }

 protected:
  // Counts one input and raises "count"; returns the test's outcome after
  // the "count" listeners ran.
  bool Count();
};

template <class V>
class CounterFilter : public CounterFilterBase {
  VT_TARGET(CounterFilter, CounterFilterBase)
  VT_SIGNAL(V, trueSignal)   // "true"
  VT_SIGNAL(V, falseSignal)  // "false"

  void Oninput(const V& value) {
    const VTHeldValue<V> held(value);
    VTRaiseHeld(*this, Count() ? trueSignal : falseSignal, held);
  }
};
