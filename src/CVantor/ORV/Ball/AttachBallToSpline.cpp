/*
 * Ties a ball to a table spline and frees it again, with an optional change of its captured state
 * before each step. Nothing is remembered between the two slots: each finds the table and the ball
 * anew.
 */
#include "Ball/AttachBallToSpline.h"

#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"
#include "Ball/VTBall.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"

VT_REGISTER(AttachBallToSpline, "AttachBallToSpline") {
  VT_PROP_AS(spline, VTGeometryPVPTable, kVTSaved);
  VT_PROP(setCaptured, kVTSaved);
  r.Slot("attach", &Self::Onattach);
  r.Slot("detach", &Self::Ondetach);
}

void AttachBallToSpline::Onattach(const s64& ball) {
  TableServices* table = TableServices::Of(m_engine);
  VTBall* b = table ? table->FindBall(ball) : nullptr;
  // A missing table leaves b null, so the later use of table needs no test of its own.
  if (!b || !b->GetPhysicsBall()) return;
  if (m_setCaptured) b->BallCaptured(true);
  table->GetTable().attachBallToSpline(BallNumber(ball), m_spline);
}

void AttachBallToSpline::Ondetach(const s64& ball) {
  TableServices* table = TableServices::Of(m_engine);
  VTBall* b = table ? table->FindBall(ball) : nullptr;
  if (!b || !b->GetPhysicsBall()) return;
  // Reads setCaptured as it stands now, so it must still be true here for a capture made at attach
  // to be undone.
  if (m_setCaptured) b->BallCaptured(false);
  table->GetTable().detachBallFromSpline(BallNumber(ball));
}
