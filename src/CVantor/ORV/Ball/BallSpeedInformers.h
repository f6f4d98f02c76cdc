#pragma once
// Ball speed informers: each answers a ball number at once with a signal.
// - BallInformator ("BallInformator"): "getSpeed" n emits "ballSpeed" with
//   the length of ball n's velocity.
// - DirectionalSpeed ("DirectionalSpeed"): "getSpeed" n emits "speed" with
//   ball n's velocity dotted with the node's world x axis, not normalised
//   (a scaled node scales the answer).
// A ball number that names no ball, or a missing node, answers nothing.
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"

#include "Physics/PhysicsSceneNode.h"

#include "rv/Types.h"

class BallInformator : public VTTarget {
  VT_TARGET(BallInformator, VTTarget)
  VT_SIGNAL(f32, ballSpeed)

  void OngetSpeed(const s64& ball);
};

class DirectionalSpeed : public VTTarget {
  VT_TARGET(DirectionalSpeed, VTTarget)
  VT_FIELD(VTStr, geometry)
  VT_SIGNAL(f32, speed)

  void PostInitialize() override;
  void OngetSpeed(const s64& ball);

 private:
  Physics::SceneNode* m_node = nullptr;
};
