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
#include "Ball/TableServicesInterface.h"
#include "Ball/VTBall.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"

#include "Physics/PendulumBallConstraint.h"

#include "rv/Types.h"

class VTPendulumBallConstraint : public VTTarget {
  VT_TARGET(VTPendulumBallConstraint, VTTarget)
  VT_FIELD(s32, Attached, 0)
  VT_FIELD(VTStr, geometry)
  VT_FIELD(VTBall*, ballCenter)
  VT_FIELD(f32, minLength, 1.0f)
  VT_FIELD(f32, maxLength, 1.0f)

  ~VTPendulumBallConstraint() override { delete m_constraint; }

  void Onattach(const s64& ball);
  void Ondetach(const s64& ball);

  void InitializeGeometry() override;
  void DestroyGeometry() override;
  void Initialize() override;
  void PreLoad() override;
  bool PostLoad() override;
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  // Detaches every ball; also the slot "reset".
  void Reset() override;

  PendulumBallConstraint* GetConstraint() const { return m_constraint; }

 private:
  // Adds the constraint to ball n's list and captures it; false when the
  // ball is none or its list is full.
  bool Hold(s32 ball);

  PendulumBallConstraint* m_constraint = nullptr;
  TableServices* m_table = nullptr;
};
