/*
 * Looks the watchdog up by interface name and offers two answers to its absence: null, or a load
 * error.
 */
#include "Ball/StickBarrierServices.h"

#include "Engine/VTTarget.h"

#include "rv/ErrorHandler.h"
#include "rv/SysError.h"

StickBarrierServices* FindStickBarrier(VTEngine& engine) {
  VTInterfaceMap::Iterator it = engine.GetInterfaceIterator(Rv::PureString(StickBarrierServices::kInterfaceName));
  VTTarget* barrier = nullptr;
  // GetNext returns false when no object is registered under the name, and barrier is then not
  // used.
  return it.GetNext(barrier) ? barrier->GetInterface<StickBarrierServices>() : nullptr;
}

StickBarrierServices& RequireStickBarrier(VTEngine& engine) {
  StickBarrierServices* barrier = FindStickBarrier(engine);
  if (!barrier) {
    // Throwing here lets the function return a reference, so callers need no null test.
    throw Rv::LoadError(Rv::SysError(Rv::SysError::CorruptData, 0),
                        Rv::PureString("the table declares no \"StickBarrier\" (the stuck-ball watchdog)"));
  }
  return *barrier;
}
