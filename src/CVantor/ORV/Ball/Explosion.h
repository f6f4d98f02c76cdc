#pragma once
// Explosion ("Explosion"): its slot pushes every ball within Radius of a
// node away from the node, by (Radius - distance) x Power, so the push
// falls linearly from Radius x Power at the centre to 0 at the radius.
// Balls whose z differs from the centre's by MaxZ_distance or more, and a
// ball exactly at the centre, are not pushed. Every pushed ball starts the
// launch vibration.
#include "Ball/TableServicesInterface.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"

#include "Physics/PhysicsSceneNode.h"

#include "rv/Types.h"

class Explosion : public VTTarget {
  VT_TARGET(Explosion, VTTarget)
  VT_FIELD(VTStr, Geometry)
  VT_FIELD(f32, MaxZ_distance, 999.0f)  // metres
  VT_FIELD(f32, Power, 1.0f)            // per second
  VT_FIELD(f32, Radius, 1.0f)           // metres

  void PreInitialize() override { m_table = TableServices::Of(m_engine); }
  void InitializeGeometry() override { m_node = TableNode(m_engine, m_Geometry); }

  void Onexplode();

 private:
  Physics::SceneNode* m_node = nullptr;
  TableServices* m_table = nullptr;
};
