/*
 * Lets table logic capture, release and query a ball by number, passing changes through
 * VTBall::BallCaptured so that its other bookkeeping follows. Unknown numbers change nothing.
 */
#include "BallCaptureInterface.h"

#include "VTBall.h"

VT_REGISTER(BallCaptureInterface, "BallCaptureInterface") {
  r.Slot("setCaptured", &Self::OnsetCaptured, "Rv::s64");
  r.Slot("unSetCaptured", &Self::OnunSetCaptured, "Rv::s64");
  r.Slot("getCaptured", &Self::OngetCaptured, "Rv::s64");
  r.Signal("ballCaptured", "bool");
}

void BallCaptureInterface::OnsetCaptured(const s64& ball) {
  if (VTBall* b = m_table ? m_table->FindBall(ball) : nullptr) b->BallCaptured(true);
}

void BallCaptureInterface::OnunSetCaptured(const s64& ball) {
  if (VTBall* b = m_table ? m_table->FindBall(ball) : nullptr) b->BallCaptured(false);
}

void BallCaptureInterface::OngetCaptured(const s64& ball) {
  VTBall* b = m_table ? m_table->FindBall(ball) : nullptr;
  // An unknown ball raises no signal at all, so a false answer always comes from an existing ball
  // that is not captured.
  if (!b) return;
  const bool captured = b->IsCaptured();
  RaiseSignal(kBallCaptured, &captured);
}
