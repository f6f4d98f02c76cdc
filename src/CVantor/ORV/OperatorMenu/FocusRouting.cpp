/*
 * Registers the focus routing classes and instantiates the case selector and the version checker
 * for Focus; the slot bodies are inline in the header.
 */
#include "OperatorMenu/FocusRouting.h"

VT_REGISTER(ReplicatorFocus, "ReplicatorFocus") {
  r.Slot("input", &Self::Oninput);
  r.Signals(Self::Signal, "Signal#", Self::kOutputs, 1);
}

// CaseFOCUS and VersionCheckerNG_Focus (each instantiation registers its
// class).
template class Case<Focus>;
template class VersionChecker<Focus>;

VT_REGISTER(Cast_Focus_VOID, "Cast_Focus_VOID") {
  r.Slot("cast", &Self::Oncast);
  VT_SIG(signal);
}

VT_REGISTER(GUIDebugGate, "GUIDebugGate") {
  r.Slot("focus", &Self::Onfocus);
  VT_SIG(send);
}
