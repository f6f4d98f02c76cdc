#pragma once
// Explosion ("Explosion"): its slot pushes every ball within Radius of a
// node away from the node, by (Radius - distance) x Power, so the push
// falls linearly from Radius x Power at the centre to 0 at the radius.
// Balls whose z differs from the centre's by MaxZ_distance or more, and a
// ball exactly at the centre, are not pushed. Every pushed ball starts the
// launch vibration.
#include "TableServices.h"
#include "VTRegistration.h"
#include "VTStr.h"
#include "VTTarget.h"

#include "PhysicsSceneNode.h"

#include "rv/Types.h"

class Explosion : public VTTarget {
  VT_TARGET(Explosion, VTTarget)

  VTStr* GetGeometry() { return &m_geometry; }
  void SetGeometry(const VTStr& v) { m_geometry = v; }
  f32* GetMaxZ_distance() { return &m_maxZDistance; }
  void SetMaxZ_distance(const f32& v) { m_maxZDistance = v; }
  f32* GetPower() { return &m_power; }
  void SetPower(const f32& v) { m_power = v; }
  f32* GetRadius() { return &m_radius; }
  void SetRadius(const f32& v) { m_radius = v; }

  void PreInitialize() override;
  void InitializeGeometry() override;

  void SlotHandlerexplode() { Onexplode(); }
  void Onexplode();

 private:
  VTStr m_geometry;
  f32 m_maxZDistance = 999.0f;  // metres
  f32 m_power = 1.0f;           // per second
  f32 m_radius = 1.0f;          // metres
  Physics::SceneNode* m_node = nullptr;
  TableServices* m_table = nullptr;
};
