#pragma once
// Vacuum ("Vacuum"): a shot corrector. Every frame it looks for a fast ball
// travelling from a tail point toward a head point that will narrowly miss
// the head, and turns that ball straight at the head at its own speed.
//
// The table engine collects its correctors once its objects are
// initialized, sorts them by ascending priority (the low 32 bits, signed)
// and calls InitVacuum on each; then, every running frame after the
// physics steps and before its processing queues, it calls Process on
// each corrector whose processEnabled is set, in that order, until one
// returns true: a ball on course or a corrected ball ends the correcting
// for the frame, so at most one ball is turned per frame.
//
// In the skeleton the angles are degrees and the distances centimetres;
// InitVacuum turns them into cosines and squared metres in place. A
// corrector whose Head or Tail names no node, or whose two points
// coincide, has no lane and corrects nothing; a ball exactly at the head
// has no direction to it and is passed over.
#include "Ball/TableServicesInterface.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"
#include "rv/Vector3.h"

class Vacuum : public VTTarget {
  VT_TARGET(Vacuum, VTTarget)
  VT_RESET_FIELDS
  VT_FIELD(s64, priority, 0)
  VT_FIELD(VTStr, Head)
  VT_FIELD(VTStr, Tail)
  VT_FIELD(f32, HeadAngleThreshold, 1.75f)
  VT_FIELD(f32, TailAngleThreshold, 2.5f)
  VT_FIELD(f32, TailAngleThreshold2, 5.0f)
  VT_FIELD(f32, SpeedLimit, 1.5f)
  VT_FIELD(f32, minDistance, 10.0f)
  VT_FIELD(f32, maxDistance, 200.0f)
  // A colour, read by nothing.
  VT_FIELD(s64, Rgb, 255)
  VT_FIELD(s64, rGb, 0)
  VT_FIELD(s64, rgB, 0)
  VT_FIELD_RESET(bool, processEnabled, false)
  VT_SIGNAL(s64, corrected)

  void OnenableProcess() { m_processEnabled = true; }
  void OndisableProcess() { m_processEnabled = false; }

  void Initialize() override { TakeResetSnapshot(); }
  void Reset() override { RestoreResetSnapshot(); }

  // Once per table load: the head and tail points, the thresholds
  // converted.
  void InitVacuum();
  // True when a ball was on course or was turned onto the head.
  bool Process();

 private:
  TableServices* m_table = nullptr;
  Rv::Point3_float m_headPoint;
  Rv::Point3_float m_tailPoint;
  // Both points were found and differ (otherwise the corrector does
  // nothing); the lane's direction from tail to head.
  bool m_hasLane = false;
  Rv::Vector3_float m_lane;
};
