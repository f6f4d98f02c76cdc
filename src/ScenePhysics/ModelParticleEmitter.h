#pragma once
// The scene graph as the physics sees it: a model node as a
// Physics::SceneNode, and a model's particle-emitter node as a
// Physics::ParticleEmitter (the ball's sparks and impact systems).
//
// The emitter runs in bursts: process clears the stopped flag, steps the
// emitter once at the given frame and sets the flag again, so that the
// emitter emits only when the physics fires it while its live particles go
// on moving with the node's own steps. reset starts it over; it runs while
// particles live.
#include "Physics/PhysicsSceneNode.h"

namespace Rv::Fp {
class EffectElement_ParticleEmitter;
class Space;
}  // namespace Rv::Fp

namespace ScenePhysics {

class ModelSceneNode : public Physics::SceneNode {
 public:
  explicit ModelSceneNode(Rv::Fp::Space& node) : m_node(node) {}

  const Rv::Matrix_float& worldMatrix() override;
  // Sets the local matrix that gives this world matrix under the parent.
  void setWorldMatrix(const Rv::Matrix_float& matrix) override;
  const Rv::Matrix_float& localMatrix() const override;
  void setLocalMatrix(const Rv::Matrix_float& matrix) override;
  bool isHidden() const override;
  void setHidden(bool hidden) override;
  Rv::PureString name() const override;

  Rv::Fp::Space& space() const { return m_node; }

 private:
  Rv::Fp::Space& m_node;
};

class ModelParticleEmitter : public Physics::ParticleEmitter {
 public:
  // The element's emitter is stopped until the physics fires it.
  explicit ModelParticleEmitter(Rv::Fp::EffectElement_ParticleEmitter& element);

  Physics::SceneNode& node() override { return m_node; }
  void process(float dt, const Rv::Matrix_float& frame) override;
  void reset() override;
  bool isRunning() const override;

  Rv::Fp::EffectElement_ParticleEmitter& element() const { return m_element; }

 private:
  Rv::Fp::EffectElement_ParticleEmitter& m_element;
  ModelSceneNode m_node;
};

}  // namespace ScenePhysics
