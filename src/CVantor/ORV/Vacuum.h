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
#include "TableServices.h"
#include "VTRegistration.h"
#include "VTStr.h"
#include "VTTarget.h"

#include "rv/Types.h"
#include "rv/Vector3.h"

class Vacuum : public VTTarget {
  VT_TARGET(Vacuum, VTTarget)

  enum Signal : u32 { kCorrected = 0 };

  s64* Getpriority() { return &m_priority; }
  void Setpriority(const s64& v) { m_priority = v; }
  VTStr* GetHead() { return &m_head; }
  void SetHead(const VTStr& v) { m_head = v; }
  VTStr* GetTail() { return &m_tail; }
  void SetTail(const VTStr& v) { m_tail = v; }
  f32* GetHeadAngleThreshold() { return &m_headAngleThreshold; }
  void SetHeadAngleThreshold(const f32& v) { m_headAngleThreshold = v; }
  f32* GetTailAngleThreshold() { return &m_tailAngleThreshold; }
  void SetTailAngleThreshold(const f32& v) { m_tailAngleThreshold = v; }
  f32* GetTailAngleThreshold2() { return &m_tailAngleThreshold2; }
  void SetTailAngleThreshold2(const f32& v) { m_tailAngleThreshold2 = v; }
  f32* GetSpeedLimit() { return &m_speedLimit; }
  void SetSpeedLimit(const f32& v) { m_speedLimit = v; }
  f32* GetminDistance() { return &m_minDistance; }
  void SetminDistance(const f32& v) { m_minDistance = v; }
  f32* GetmaxDistance() { return &m_maxDistance; }
  void SetmaxDistance(const f32& v) { m_maxDistance = v; }
  s64* GetRgb() { return &m_colour[0]; }
  void SetRgb(const s64& v) { m_colour[0] = v; }
  s64* GetrGb() { return &m_colour[1]; }
  void SetrGb(const s64& v) { m_colour[1] = v; }
  s64* GetrgB() { return &m_colour[2]; }
  void SetrgB(const s64& v) { m_colour[2] = v; }
  bool* GetprocessEnabled() { return &m_processEnabled; }
  void SetprocessEnabled(const bool& v) { m_processEnabled = v; }

  void SlotHandlerenableProcess() { m_processEnabled = true; }
  void SlotHandlerdisableProcess() { m_processEnabled = false; }

  void Initialize() override;
  void Reset() override;

  // Once per table load: the head and tail points, the thresholds
  // converted.
  void InitVacuum();
  // True when a ball was on course or was turned onto the head.
  bool Process();

 private:
  s64 m_priority = 0;
  VTStr m_head;
  VTStr m_tail;
  f32 m_headAngleThreshold = 1.75f;
  f32 m_tailAngleThreshold = 2.5f;
  f32 m_tailAngleThreshold2 = 5.0f;
  f32 m_speedLimit = 1.5f;
  f32 m_minDistance = 10.0f;
  f32 m_maxDistance = 200.0f;
  s64 m_colour[3] = {255, 0, 0};  // read by nothing
  bool m_processEnabled = false;
  TableServices* m_table = nullptr;
  bool m_savedProcessEnabled = false;
  Rv::Point3_float m_headPoint;
  Rv::Point3_float m_tailPoint;
  // Both points were found and differ (otherwise the corrector does
  // nothing); the lane's direction from tail to head.
  bool m_hasLane = false;
  Rv::Vector3_float m_lane;
};
