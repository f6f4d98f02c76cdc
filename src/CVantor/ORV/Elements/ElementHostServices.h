#pragma once
// Playfield elements: what the slingshots, pop bumpers, animated
// springs and point magnets need of the table host beyond
// TableHostServices. Reached like GameFlowServices:
// ElementHostServices::Of(engine) is null for an engine that is not a
// table.
#include "Ball/AnimationPlayer.h"

#include "Engine/VTEngine.h"
#include "Physics/PhysicsBody.h"
#include "Physics/PhysicsScene.h"

#include "rv/PureString.h"

namespace Physics {
class AnimationPlayer;  // Physics/PhysicsAnimationPlayer.h
}

class ElementHostServices {
 public:
  static ElementHostServices* Of(VTEngine* engine) { return engine ? engine->Services().Get<ElementHostServices>() : nullptr; }

  // The kicking body takes the named node's world matrix and collision
  // shape, follows the node and joins the scene's effectors. False when no
  // node has the name.
  virtual bool AddEffector(const Rv::PureString& nodeName, Physics::Effector& body) = 0;
  // The same for a body that the scene post-initializes once and steps
  // every sub-step (it joins the scene's processable bodies).
  virtual bool AddProcessableBody(const Rv::PureString& nodeName, Physics::ProcessableRigidBody& body) = 0;
  // The table's animation player as the physics drives it (the animated
  // spring's body poses its node through it); null when there is none.
  virtual Physics::AnimationPlayer* GetPhysicsPlayer(AnimationPlayer& player) = 0;
  // The point magnet's record is bound to the named node and joins the
  // scene's magnets. False, and nothing changed, when no node has the name.
  virtual bool AddPointMagnet(const Rv::PureString& nodeName, Physics::PointMagnet& magnet) = 0;

 protected:
  ~ElementHostServices() = default;
};
