#pragma once
// DistanceMeter ("DistanceMeter"): the distance, or its square, between a
// ball and a node of the table model, read at the time of the call.
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsSceneNode.h"

#include "rv/Types.h"

class DistanceMeter : public VTTarget {
  VT_TARGET(DistanceMeter, VTTarget)
  VT_FIELD(VTStr, geometry)
  VT_SIGNAL(f32, distance)
  VT_SIGNAL(f32, distanceSquared)

  void InitializeGeometry() override;

  // The squared distance and the distance from ball n to the node; 0 when
  // the number names no ball or the node is missing (the slots then emit
  // nothing).
  f32 GetDistanceSquared(s64 ball);
  f32 GetDistance(s64 ball);
  void OngetDistance(const s64& ball);
  void OngetDistanceSquared(const s64& ball);

 private:
  Physics::Ball* Find(s64 ball);

  Physics::SceneNode* m_node = nullptr;
};
