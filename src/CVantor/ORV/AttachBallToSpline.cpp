/*
 * Passes a ball number and the spline property on to the table, which does the attaching and
 * detaching. Both slots look up the table and the ball at each call and do nothing unless the ball
 * has a physics ball.
 */
#include "AttachBallToSpline.h"

#include "TableServices.h"
#include "VTBall.h"
#include "VTBasicPVP.h"
#include "VTGeometryPVP.h"

VT_REGISTER(AttachBallToSpline, "AttachBallToSpline") {
  VT_PROPERTY(spline, VTGeometryPVPTable, 2);
  VT_PROPERTY(setCaptured, VTBoolPVP, 2, false);
  r.Slot("attach", &Self::Onattach, "Rv::s64");
  r.Slot("detach", &Self::Ondetach, "Rv::s64");
}

void AttachBallToSpline::Onattach(const s64& ball) {
  TableServices* table = TableServices::Of(m_engine);
  VTBall* b = table ? table->FindBall(ball) : nullptr;
  // Without a table b is null too, so this test also guards the table pointer used below.
  if (!b || !b->GetPhysicsBall()) return;
  if (m_setCaptured) b->BallCaptured(true);
  table->GetTable().attachBallToSpline(BallNumber(ball), m_spline);
}

void AttachBallToSpline::Ondetach(const s64& ball) {
  TableServices* table = TableServices::Of(m_engine);
  VTBall* b = table ? table->FindBall(ball) : nullptr;
  if (!b || !b->GetPhysicsBall()) return;
  if (m_setCaptured) b->BallCaptured(false);
  table->GetTable().detachBallFromSpline(BallNumber(ball));
}
