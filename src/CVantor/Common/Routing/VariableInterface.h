#pragma once
// Variable access objects: read, change and compare a number variable that
// lives elsewhere in the table ("Number", a reference that is not saved).
// Every change goes through the variable's own Onset, so a ranged number
// keeps its range and the variable emits its own signals.
//
//   VariableInterfaceInt    IntNumber    Rv::s64
//   VariableInterfaceFloat  FloatNumber  float
//   VariableInterface       VariableInterfaceInt under a second name
//
// Slots "set", "test", "add", "sub", "mul", "div" (V), "inc1", "dec1",
// "get" (void); signals "changed", "setted" (V), "equals",
// "Number_above_N", "N_above_Number" (void), "number" (V).
//
// Set with v: old = the value; the variable's Onset(v); "setted" with the
// value now; "changed" when the value, read again, differs from old (a
// float NaN always differs). The arithmetic slots compute from the value
// and set; integers wrap, "div" truncates (-2^63 / -1 is -2^63), and "div"
// by 0 (or +-0.0) does nothing at all. "test" emits exactly one of
// "N_above_Number" (value < v), "Number_above_N" (value > v), "equals"
// (also when either is NaN). "get" emits "number". Without a variable
// every slot emits nothing; the object logs that once.
#include "Routing/Alias.h"

#include "Values/NumberReference.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTSignal.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

template <class V>
class VariableAccess : public VTTarget {
 public:
  using NumberClass = typename NumberOf<V>::type;

  VT_FIELD(NumberClass*, Number, nullptr)
  VT_SIGNAL(V, changed)
  VT_SIGNAL(V, setted)
  VT_SIGNAL(VTVoid, equals)
  VT_SIGNAL(VTVoid, Number_above_N)
  VT_SIGNAL(VTVoid, N_above_Number)
  VT_SIGNAL(V, number)

  void Initialize() override {}

  void Onset(const V& v);
  void Ontest(const V& v);
  void Onadd(const V& v);
  void Onsub(const V& v);
  void Onmul(const V& v);
  void Ondiv(const V& v);
  void SlotHandlerinc1();
  void SlotHandlerdec1();
  void SlotHandlerget();

  template <class Self>
  static void RegisterAccess(VTRegistrar<Self>& r);

 private:
  // The variable, or null after logging (once) that there is none.
  NumberClass* Variable();
  static V Value(NumberClass* n) { return *n->GetNumber(); }
  void Set(NumberClass* n, const V& v);

  bool m_reported = false;
};

class VariableInterfaceInt : public VariableAccess<s64> {
  VT_TARGET(VariableInterfaceInt, VTTarget)
};

class VariableInterfaceFloat : public VariableAccess<f32> {
  VT_TARGET(VariableInterfaceFloat, VTTarget)
};

VT_ALIAS(VariableInterface, VariableInterfaceInt);
