#pragma once
// BallCaptureInterface ("BallCaptureInterface"): marks balls as held by a
// mechanism or free again (VTBall::BallCaptured), and tells whether a ball
// is held.
#include "Ball/TableServicesInterface.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

class BallCaptureInterface : public VTTarget {
  VT_TARGET(BallCaptureInterface, VTTarget)
  VT_SIGNAL(bool, ballCaptured)

  void Initialize() override { m_table = TableServices::Of(m_engine); }

  void OnsetCaptured(const s64& ball);
  void OnunSetCaptured(const s64& ball);
  // Emits "ballCaptured" with the ball's captured state.
  void OngetCaptured(const s64& ball);

 private:
  TableServices* m_table = nullptr;
};
