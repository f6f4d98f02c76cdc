#pragma once
// VTPendulumBallConstraint ("PendulumBallConstraint"): ties balls on a rope
// of bounded length to an anchor, the node named geometry or, when
// ballCenter is set, that ball. One physics constraint serves every ball
// attached to it; an attached ball is captured.
//
// Attached is the set of attached ball numbers (bit n = ball n), so only
// balls 0 to 31 can be attached (other numbers are ignored); a ball that
// already carries four constraints takes no fifth. Attached is saved
// (except in hot-seat saves) and rebuilt in the physics balls after a
// load; the reset detaches and releases every ball.
#include "TableServices.h"
#include "VTBall.h"
#include "VTRegistration.h"
#include "VTStr.h"
#include "VTTarget.h"

#include "PendulumBallConstraint.h"

#include "rv/Types.h"

class VTPendulumBallConstraint : public VTTarget {
  VT_TARGET(VTPendulumBallConstraint, VTTarget)

  ~VTPendulumBallConstraint() override;

  s32* GetAttached() { return &m_attached; }
  void SetAttached(const s32& v) { m_attached = v; }
  VTStr* Getgeometry() { return &m_geometry; }
  void Setgeometry(const VTStr& v) { m_geometry = v; }
  VTBall** GetballCenter() { return &m_ballCenter; }
  void SetballCenter(VTBall* v) { m_ballCenter = v; }
  f32* GetminLength() { return &m_minLength; }
  void SetminLength(const f32& v) { m_minLength = v; }
  f32* GetmaxLength() { return &m_maxLength; }
  void SetmaxLength(const f32& v) { m_maxLength = v; }

  void Onattach(const s64& ball);
  void Ondetach(const s64& ball);
  void SlotHandlerreset() { Reset(); }

  void InitializeGeometry() override;
  void DestroyGeometry() override;
  void Initialize() override;
  void PreLoad() override;
  bool PostLoad() override;
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  // Detaches every ball.
  void Reset() override;

  PendulumBallConstraint* GetConstraint() const { return m_constraint; }

 private:
  // Adds the constraint to ball n's list and captures it; false when the
  // ball is none or its list is full.
  bool Hold(s32 ball);

  s32 m_attached = 0;
  VTStr m_geometry;
  VTBall* m_ballCenter = nullptr;
  f32 m_minLength = 1.0f;
  f32 m_maxLength = 1.0f;
  PendulumBallConstraint* m_constraint = nullptr;
  TableServices* m_table = nullptr;
};
