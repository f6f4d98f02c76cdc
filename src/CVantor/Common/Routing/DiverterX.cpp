/*
 * Registers the numbered outputs before Else, so output v sits at signal index v.
 */
#include "Routing/DiverterX.h"

VT_REGISTER(DiverterX, "DiverterX") {
  r.SetMultiSizes(2, 4, 8, 10, 16, 32, 64, 128, kOutputs);
  r.SetMaxSize(kOutputs);
  r.Slot("select", &Self::Onselect);
  r.Signals(Self::Value_, "Value_#", kOutputs);
  VT_SIG(Else);
}
