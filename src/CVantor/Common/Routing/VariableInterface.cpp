/*
 * Carries out the slots that read, compare and change a number variable held elsewhere. Each slot
 * first fetches the variable through Variable() and stops if it is null. The arithmetic slots
 * compute a result with MathOps and hand it to Set, which stores it and raises the signals.
 */
#include "Routing/VariableInterface.h"

#include "Routing/RoutingLog.h"

#include "Values/Math.h"

template <class V>
typename VariableAccess<V>::NumberClass* VariableAccess<V>::Variable() {
  // The flag is never cleared here, so a variable lost again later is not logged a second time.
  if (!m_Number && !m_reported) {
    m_reported = true;
    log_routing.write(Rv::logWarning, "%n %n: no variable (\"Number\"); its slots do nothing", GetDesc()->name,
                      GetName());
  }
  return m_Number;
}

template <class V>
void VariableAccess<V>::Set(NumberClass* n, const V& v) {
  const V old = Value(n);
  n->Onset(v);
  // Raises what the variable holds, not v, because Onset may store something else: if it keeps 10
  // when given 13, "setted" carries 10.
  Raise(setted, Value(n));
  // Read again after the raise, so a change made to the variable meanwhile counts in the
  // comparison with old.
  const V now = Value(n);
  if (now != old) Raise(changed, now);
}

template <class V>
void VariableAccess<V>::Onset(const V& v) {
  if (NumberClass* n = Variable()) Set(n, v);
}

template <class V>
void VariableAccess<V>::Ontest(const V& v) {
  NumberClass* n = Variable();
  if (!n) return;
  const V x = Value(n);
  // N is the input: a variable at 3 tested with 5 raises "N_above_Number".
  if (x < v) {
    Raise(N_above_Number);
  } else if (x > v) {
    Raise(Number_above_N);
  } else {
    Raise(equals);
  }
}

// The arithmetic is the arithmetic objects' (wrapping, truncating, no
// trap); a zero divisor was refused before.
template <class V>
void VariableAccess<V>::Onadd(const V& v) {
  if (NumberClass* n = Variable()) {
    V r = V(0);
    MathOps::Apply(MathOps::kAdd, Value(n), v, r);
    Set(n, r);
  }
}

template <class V>
void VariableAccess<V>::Onsub(const V& v) {
  if (NumberClass* n = Variable()) {
    V r = V(0);
    MathOps::Apply(MathOps::kSub, Value(n), v, r);
    Set(n, r);
  }
}

template <class V>
void VariableAccess<V>::Onmul(const V& v) {
  if (NumberClass* n = Variable()) {
    V r = V(0);
    MathOps::Apply(MathOps::kMul, Value(n), v, r);
    Set(n, r);
  }
}

template <class V>
void VariableAccess<V>::Ondiv(const V& v) {
  NumberClass* n = Variable();
  if (!n) return;
  V r = V(0);
  // Leaving before Set keeps the placeholder 0 in r from being stored as a quotient.
  if (MathOps::Apply(MathOps::kDiv, Value(n), v, r) != MathOps::kOutput) return;
  Set(n, r);
}

template <class V>
void VariableAccess<V>::SlotHandlerinc1() {
  // Going through Onadd gives the same lookup and signals as "add": from 4, "setted" and "changed"
  // both carry 5.
  Onadd(V(1));
}

template <class V>
void VariableAccess<V>::SlotHandlerdec1() {
  Onsub(V(1));
}

template <class V>
void VariableAccess<V>::SlotHandlerget() {
  if (NumberClass* n = Variable()) Raise(number, Value(n));
}

template <class V>
template <class Self>
void VariableAccess<V>::RegisterAccess(VTRegistrar<Self>& r) {
  VT_PROP(Number, kVTNotSaved);
  r.Slot("set", &Self::Onset);
  r.Slot("test", &Self::Ontest);
  r.Slot("add", &Self::Onadd);
  r.Slot("sub", &Self::Onsub);
  r.Slot("mul", &Self::Onmul);
  r.Slot("div", &Self::Ondiv);
  r.Slot("inc1", &Self::SlotHandlerinc1);
  r.Slot("dec1", &Self::SlotHandlerdec1);
  r.Slot("get", &Self::SlotHandlerget);
  VT_SIG(changed);
  VT_SIG(setted);
  VT_SIG(equals);
  VT_SIG(Number_above_N);
  VT_SIG(N_above_Number);
  VT_SIG(number);
}

// The member bodies are in this file, so another value type needs its own instantiation here.
template class VariableAccess<s64>;
template class VariableAccess<f32>;

VT_REGISTER(VariableInterfaceInt, "VariableInterfaceInt") { RegisterAccess(r); }
VT_REGISTER(VariableInterfaceFloat, "VariableInterfaceFloat") { RegisterAccess(r); }

template class Alias<VariableInterfaceInt>;
