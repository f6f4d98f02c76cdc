#pragma once
// AnimatedSpring: a plunger-like part whose node an animation poses, moved
// between positions 0 (the animation's start) and 1 (its end). A higher
// target is taken at once; towards a lower one the spring falls with
// constant acceleration, and while it falls the body pushes along its
// node's x axis with a speed that grows with the fall, so balls it meets
// are kicked.
#include "Physics/PhysicsAnimationPlayer.h"
#include "Physics/PhysicsBody.h"

#include "rv/InputStream.h"
#include "rv/OutputStream.h"
#include "rv/Types.h"

class AnimatedSpring : public Physics::ProcessableRigidBody {
 public:
  AnimatedSpring();

  void setAnimationPlayer(Physics::AnimationPlayer* player) { m_player = player; }
  // The node the animation poses and whose x axis is the push direction.
  void setSpringNode(Physics::SceneNode* node) { m_springNode = node; }
  // Target, position and both speeds 0.
  void initialize();
  // Pulling back (a higher target) is immediate and stops the push.
  void setTargetPosition(float position);
  // The time the fall from the present position and fall speed needs to
  // reach the target (infinite when it never does).
  float releaseTime() const;

  // Finds the channel that poses the node.
  void postInitialize() override;
  void reset() override;
  void process(float h) override;
  // Sets the player to the present position and applies it.
  void actualize() override;

  // The body record, then strength, acceleration, target, position, push
  // speed and fall speed as big-endian f32 (unlike the rest of the physics
  // state); loading applies the animation at the loaded position.
  void loadState(Physics::Scene& scene, Rv::InputStream& stream) override;
  void saveState(const Physics::Scene& scene, Rv::OutputStream& stream) const override;

  Physics::AnimationPlayer* m_player = nullptr;
  float m_strength = 4.0f;       // "strength": push speed gain of the fall
  float m_acceleration = 16.0f;  // "accleration": of the fall (positions/s^2)
  float m_targetPosition = 0.0f;
  Physics::SceneNode* m_springNode = nullptr;
  float m_position = 0.0f;
  float m_pushSpeed = 0.0f;
  float m_releaseVelocity = 0.0f;  // the fall speed (positions/s)
  s32 m_channel = -1;
};
