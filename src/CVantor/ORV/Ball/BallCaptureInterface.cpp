/*
 * Sets, clears and reports the captured state of the ball with the given number. Initialize must
 * run first, since it fetches the table; until then the slots do nothing.
 */
#include "Ball/BallCaptureInterface.h"

#include "Ball/VTBall.h"

VT_REGISTER(BallCaptureInterface, "BallCaptureInterface") {
  r.Slot("setCaptured", &Self::OnsetCaptured);
  r.Slot("unSetCaptured", &Self::OnunSetCaptured);
  r.Slot("getCaptured", &Self::OngetCaptured);
  VT_SIG(ballCaptured);
}

void BallCaptureInterface::OnsetCaptured(const s64& ball) {
  if (VTBall* b = m_table ? m_table->FindBall(ball) : nullptr) b->BallCaptured(true);
}

void BallCaptureInterface::OnunSetCaptured(const s64& ball) {
  if (VTBall* b = m_table ? m_table->FindBall(ball) : nullptr) b->BallCaptured(false);
}

void BallCaptureInterface::OngetCaptured(const s64& ball) {
  // An unknown ball raises nothing at all, which is not the same as a raised false.
  if (VTBall* b = m_table ? m_table->FindBall(ball) : nullptr) Raise(ballCaptured, b->IsCaptured());
}
