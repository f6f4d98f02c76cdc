#pragma once
// RawVelocityController ("RawVelocityController"): turns a node of the
// table model into a kinematic collision body (a Collider) whose velocity
// table logic sets directly: "setVelocity" f moves it at f x maxVelocity
// along its x axis instead of following its node; "reset" (and the
// engine's reset) stops it and lets it follow its node again. The body's
// state is saved with the physics scene.
#include "Ball/Collider.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

class RawVelocityController : public VTTarget {
  VT_TARGET(RawVelocityController, VTTarget)
  VT_FIELD(VTStr, geometry)
  VT_FIELD(f32, maxVelocity, 0.0f)

  ~RawVelocityController() override { delete m_body; }

  // The body under the node named geometry, registered with the physics;
  // it records every contact (threshold 0).
  void InitializeGeometry() override;
  void DestroyGeometry() override;
  // Also the slot "reset".
  void Reset() override;

  void OnsetVelocity(const f32& f);

  Collider* GetBody() const { return m_body; }

 private:
  Collider* m_body = nullptr;
};
