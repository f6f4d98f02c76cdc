/*
 * Lets a signal ask for another object's state: getState reads the referenced holder at that
 * moment and raises the result, caching nothing.
 */
#include "Values/StateHolder.h"

VT_REGISTER(StateHolder, "StateHolder") {}

VT_REGISTER(StateGetter, "StateGetter") {
  VT_PROP(stateHolder, kVTSaved);
  r.Slot("getState", &Self::OngetState);
  VT_SIG(state);
}

void StateGetter::OngetState() {
  if (!m_stateHolder) return;
  Raise(state, static_cast<s64>(m_stateHolder->GetState()));
}
