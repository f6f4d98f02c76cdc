#pragma once
// Comparators: an input on "test" against a limit, answered by exactly one
// of "under", "over" and "equals".
//
//   Comparator<V, S>   V the input and limit type, S the signals' (V, or
//                      VTVoid for the forms that carry nothing)
//   TestINT, TestINT_VOID        limit Rv::s64, default -2^63
//   TestFLOAT, TestFLOAT_VOID    limit float, default -3.4028235e38
//   TestSTR, TestSTR_VOID        limit VTUcs2, default 46 '?'
//
// Members: property "limit" (saved); slots "test", "setLimit" (V); signals
// "under", "over", "equals" (S, carrying the tested value). Integers
// compare signed, floats by IEEE (a NaN on either side is neither less
// nor greater, so it gives "equals"), texts unit by unit as unsigned
// numbers with a prefix before the longer text. "setLimit" changes the
// live limit only: Initialize keeps the limit, Reset restores it.
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTSignal.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

#include <type_traits>

template <class V>
struct ComparatorLimit;
template <>
struct ComparatorLimit<s64> {
  static constexpr s64 kDefault = VTInt64PVP::kInvalid;
};
template <>
struct ComparatorLimit<f32> {
  static constexpr f32 kDefault = VTFloatPVP::kInvalid;
};
template <>
struct ComparatorLimit<VTUcs2> {
  static constexpr const char* kDefault = "??????????????????????????????????????????????";
};

template <class V, class S>
class Comparator : public VTTarget {
 public:
  static constexpr bool kCarriesValue = !std::is_same_v<S, VTVoid>;

  VT_RESET_FIELDS
  VT_FIELD_RESET(V, limit, ComparatorLimit<V>::kDefault)
  VT_SIGNAL(S, under)
  VT_SIGNAL(S, over)
  VT_SIGNAL(S, equals)

  void Ontest(const V& value) {
    if (value < m_limit) {
      Emit(under, value);
    } else if (value > m_limit) {
      Emit(over, value);
    } else {
      Emit(equals, value);
    }
  }
  void OnsetLimit(const V& value) { m_limit = value; }

  void Initialize() override { this->TakeResetSnapshot(); }
  void Reset() override { this->RestoreResetSnapshot(); }

  template <class Self>
  static void RegisterComparator(VTRegistrar<Self>& r) {
    VT_PROP(limit, kVTSaved);
    r.Slot("test", &Self::Ontest);
    r.Slot("setLimit", &Self::OnsetLimit);
    VT_SIG(under);
    VT_SIG(over);
    VT_SIG(equals);
  }

 private:
  void Emit(const VTSignal<S>& signal, const V& value) {
    if constexpr (kCarriesValue) {
      Raise(signal, value);
    } else {
      Raise(signal);
    }
  }

};

class TestINT : public Comparator<s64, s64> {
  VT_TARGET(TestINT, VTTarget)
};
class TestINT_VOID : public Comparator<s64, VTVoid> {
  VT_TARGET(TestINT_VOID, VTTarget)
};
class TestFLOAT : public Comparator<f32, f32> {
  VT_TARGET(TestFLOAT, VTTarget)
};
class TestFLOAT_VOID : public Comparator<f32, VTVoid> {
  VT_TARGET(TestFLOAT_VOID, VTTarget)
};
class TestSTR : public Comparator<VTUcs2, VTUcs2> {
  VT_TARGET(TestSTR, VTTarget)
};
class TestSTR_VOID : public Comparator<VTUcs2, VTVoid> {
  VT_TARGET(TestSTR_VOID, VTTarget)
};
