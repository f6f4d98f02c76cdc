/*
 * Registers the counter filters and holds the counting step they share: Oninput calls Count, and
 * the outcome picks the signal that passes the input on.
 */
#include "Values/CounterFilter.h"

VT_REGISTER(CounterFilterBase, "CounterFilterBase") {
  VT_PROP(counter, kVTSaved);
  VT_PROP_AS(expression, VTExpressionPVP, kVTNotSaved);
  VT_PROP(limit, kVTSaved);
  r.Slot("reset", &Self::Slotreset);
  r.Slot("resetCounter", &Self::OnresetCounter);
  r.Slot("setLimit", &Self::OnsetLimit);
  VT_SIG(count);
}

bool CounterFilterBase::Count() {
  // Added as unsigned because signed overflow is undefined; 2147483647 is followed by -2147483648.
  m_counter = static_cast<s32>(static_cast<u32>(m_counter) + 1u);
  Raise(count, static_cast<s64>(m_counter));
  return Evaluate();
}

VT_REGISTER_FAMILY(CounterFilter, "CounterFilter", VTVoid, bool, s64, f32, VTUcs2) {
  r.Slot("input", &Self::Oninput);
  r.Signal(Self::trueSignal, "true");
  r.Signal(Self::falseSignal, "false");
}

template class CounterFilter<VTVoid>;
template class CounterFilter<bool>;
template class CounterFilter<s64>;
template class CounterFilter<f32>;
template class CounterFilter<VTUcs2>;
