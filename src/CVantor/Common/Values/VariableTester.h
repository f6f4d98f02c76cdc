#pragma once
// Variable testers: on "test", the state of another object against a
// limit.
//
//   VariableTester<L, S>  L the state read and the limit's type (Rv::s64:
//                         GetState sign-extended; float: GetStateF), S
//                         what the signals carry (Rv::s64, or VTVoid)
//   VariableTesterINT_INT, VariableTesterINT_VOID,
//   VariableTesterFLOAT_INT, VariableTesterFLOAT_VOID
//
// Members: properties "Number" (StateHolder reference, saved), "limit" (L,
// 0, saved); slots "setLimit" (L), "test" (void); signals "under", "over",
// "equals", "notEquals" (S). A test reads the state once and computes the
// argument once (the float state is truncated toward zero and saturated
// to 64 bits, NaN giving 0), raises "under" or "over" when the state is
// below or above the limit, then "equals" or "notEquals" against the limit
// read again (a listener may have moved it). Without a holder a test
// raises nothing. Initialize keeps the limit, Reset restores it.
#include "Values/Number.h"
#include "Values/StateHolder.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTSignal.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

#include <type_traits>

template <class L, class S>
class VariableTester : public VTTarget {
 public:
  static constexpr bool kCarriesValue = !std::is_same_v<S, VTVoid>;

  VT_FIELD(StateHolder*, Number, nullptr)
  VT_RESET_FIELDS
  VT_FIELD_RESET(L, limit, L(0))
  VT_SIGNAL(S, under)
  VT_SIGNAL(S, over)
  VT_SIGNAL(S, equals)
  VT_SIGNAL(S, notEquals)

  void OnsetLimit(const L& value) { m_limit = value; }
  void Ontest();

  void Initialize() override { TakeResetSnapshot(); }
  void Reset() override { RestoreResetSnapshot(); }

  template <class Self>
  static void RegisterTester(VTRegistrar<Self>& r) {
    VT_PROP(Number, kVTSaved);
    VT_PROP(limit, kVTSaved);
    r.Slot("setLimit", &Self::OnsetLimit);
    r.Slot("test", &Self::Ontest);
    VT_SIG(under);
    VT_SIG(over);
    VT_SIG(equals);
    VT_SIG(notEquals);
  }
};

template <class L, class S>
void VariableTester<L, S>::Ontest() {
  if (!m_Number) return;
  L state;
  if constexpr (std::is_same_v<L, s64>) {
    state = static_cast<s64>(m_Number->GetState());
  } else {
    state = m_Number->GetStateF();
  }
  s64 argument = 0;
  if constexpr (std::is_same_v<L, s64>) {
    argument = state;
  } else {
    argument = NumberMath::Truncate(state);
  }
  auto emit = [&](const VTSignal<S>& signal) {
    if constexpr (kCarriesValue) {
      Raise(signal, argument);
    } else {
      Raise(signal);
    }
  };
  if (state < m_limit) {
    emit(under);
  } else if (state > m_limit) {
    emit(over);
  }
  emit(state == m_limit ? equals : notEquals);
}

class VariableTesterINT_INT : public VariableTester<s64, s64> {
  VT_TARGET(VariableTesterINT_INT, VTTarget)
};
class VariableTesterINT_VOID : public VariableTester<s64, VTVoid> {
  VT_TARGET(VariableTesterINT_VOID, VTTarget)
};
class VariableTesterFLOAT_INT : public VariableTester<f32, s64> {
  VT_TARGET(VariableTesterFLOAT_INT, VTTarget)
};
class VariableTesterFLOAT_VOID : public VariableTester<f32, VTVoid> {
  VT_TARGET(VariableTesterFLOAT_VOID, VTTarget)
};
