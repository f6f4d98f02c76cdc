/*
 * Registers the watchdog and publishes its StickBarrierServices side by interface name.
 */
#include "Runtime/StandIns/StickBarrier.h"

VT_REGISTER(StickBarrier, "StickBarrier") {
  r.Implements<StickBarrierServices>(StickBarrierServices::kInterfaceName);
}
