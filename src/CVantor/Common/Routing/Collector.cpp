/*
 * Registers a single handler for all 128 numbered slots, which tells them apart by the number
 * passed in.
 */
#include "Routing/Collector.h"

VT_REGISTER(Collector, "Collector") {
  r.SetMultiSizes(2, 4, 8, 10, 16, 24, 32, 64, kInputs);
  r.Slots("Select_##", kInputs, &Self::OnSelect);
  VT_SIG(Output);
}
