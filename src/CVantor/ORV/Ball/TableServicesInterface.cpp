/*
 * Bounds-checks a ball number against the table's list; an in-range entry may still be null, so
 * FindPhysicsBall tests it.
 */
#include "Ball/TableServicesInterface.h"

#include "Ball/VTBall.h"

VTBall* TableServices::FindBall(s64 number) {
  const s32 n = BallNumber(number);
  Rv::DynamicArray<VTBall*>& balls = GetBalls();
  return n >= 0 && n < balls.count() ? balls[n] : nullptr;
}

Physics::Ball* TableServices::FindPhysicsBall(s64 number) {
  VTBall* ball = FindBall(number);
  return ball ? ball->GetPhysicsBall() : nullptr;
}
