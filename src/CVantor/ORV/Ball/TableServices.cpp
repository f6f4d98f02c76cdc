/*
 * Looks up balls and the stuck-ball watchdog, answering null for what is absent, except that
 * RequireStickBarrier turns a null from FindStickBarrier into a load error.
 */
#include "Ball/TableServices.h"

#include "Ball/VTBall.h"

#include "rv/ErrorHandler.h"
#include "rv/SysError.h"

VTBall* TableServices::FindBall(s64 number) {
  // Number 0x100000002 gives ball 2; 0xFFFFFFFF gives -1, which the range check rejects.
  const s32 n = BallNumber(number);
  Rv::DynamicArray<VTBall*>& balls = GetBalls();
  // An entry within range may still be null.
  return n >= 0 && n < balls.count() ? balls[n] : nullptr;
}

Physics::Ball* TableServices::FindPhysicsBall(s64 number) {
  VTBall* ball = FindBall(number);
  return ball ? ball->GetPhysicsBall() : nullptr;
}

StickBarrierServices* FindStickBarrier(VTEngine& engine) {
  VTInterfaceMap::Iterator it = engine.GetInterfaceIterator(Rv::PureString(StickBarrierServices::kInterfaceName));
  VTTarget* barrier = nullptr;
  // The iterator's first hit decides; barrier is read only after GetNext succeeds.
  return it.GetNext(barrier) ? barrier->GetInterface<StickBarrierServices>() : nullptr;
}

StickBarrierServices& RequireStickBarrier(VTEngine& engine) {
  StickBarrierServices* barrier = FindStickBarrier(engine);
  if (!barrier) {
    throw Rv::LoadError(Rv::SysError(Rv::SysError::CorruptData, 0),
                        Rv::PureString("the table declares no \"StickBarrier\" (the stuck-ball watchdog)"));
  }
  return *barrier;
}
