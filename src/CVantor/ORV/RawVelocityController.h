#pragma once
// RawVelocityController ("RawVelocityController"): turns a node of the
// table model into a kinematic collision body (a Collider) whose velocity
// table logic sets directly: "setVelocity" f moves it at f x maxVelocity
// along its x axis instead of following its node; "reset" (and the
// engine's reset) stops it and lets it follow its node again. The body's
// state is saved with the physics scene.
#include "Collider.h"
#include "VTRegistration.h"
#include "VTStr.h"
#include "VTTarget.h"

#include "rv/Types.h"

class RawVelocityController : public VTTarget {
  VT_TARGET(RawVelocityController, VTTarget)

  ~RawVelocityController() override;

  VTStr* Getgeometry() { return &m_geometry; }
  void Setgeometry(const VTStr& v) { m_geometry = v; }
  f32* GetmaxVelocity() { return &m_maxVelocity; }
  void SetmaxVelocity(const f32& v) { m_maxVelocity = v; }

  // The body under the node named geometry, registered with the physics;
  // it records every contact (threshold 0).
  void InitializeGeometry() override;
  void DestroyGeometry() override;
  void Reset() override;

  void OnsetVelocity(const f32& f);
  void SlotHandlerreset();

  Collider* GetBody() const { return m_body; }

 private:
  VTStr m_geometry;
  f32 m_maxVelocity = 0.0f;
  Collider* m_body = nullptr;
};
