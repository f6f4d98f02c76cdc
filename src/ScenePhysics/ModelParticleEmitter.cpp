/*
 * Passes the physics' matrix, visibility and particle calls on to scene objects held by reference,
 * which must outlive these wrappers. World and local matrix writes both end in setLocalMatrix, the
 * one place here that changes a node's matrix. An element without an emitter is accepted: process
 * and reset then do nothing, and it counts as not running.
 */
#include "ScenePhysics/ModelParticleEmitter.h"

#include "rv/scene/EffectElement.h"
#include "rv/scene/ParticleEmitter.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable.h"

namespace ScenePhysics {

const Rv::Matrix_float& ModelSceneNode::worldMatrix() { return m_node.getWorldMatrix(); }

void ModelSceneNode::setWorldMatrix(const Rv::Matrix_float& matrix) {
  if (Rv::Fp::Space* parent = m_node.parent()) {
    // The local matrix is the parent's inverse times the wanted world matrix: under an unrotated
    // parent at x = 10, a world x of 12 gives a local x of 2.
    Rv::Matrix_float local;
    parent->getWorldMatrix().getInverse(local);
    local.multiply(matrix);
    setLocalMatrix(local);
  } else {
    setLocalMatrix(matrix);
  }
}

const Rv::Matrix_float& ModelSceneNode::localMatrix() const {
  return m_node.localMatrix() ? *m_node.localMatrix() : m_node.worldMatrix();
}

void ModelSceneNode::setLocalMatrix(const Rv::Matrix_float& matrix) {
  // On a node that is not a Transformable the call has no effect and logs nothing.
  if (auto* t = dynamic_cast<Rv::Fp::Transformable*>(&m_node)) t->setMatrix(matrix);
}

bool ModelSceneNode::isHidden() const { return !m_node.isVisible(); }
void ModelSceneNode::setHidden(bool hidden) { m_node.setVisible(!hidden); }
Rv::PureString ModelSceneNode::name() const { return m_node.name().view(); }

ModelParticleEmitter::ModelParticleEmitter(Rv::Fp::EffectElement_ParticleEmitter& element)
    : m_element(element), m_node(element) {
  if (Rv::Fp::ParticleEmitter* e = element.emitter()) e->setStopped(true);
}

void ModelParticleEmitter::process(float dt, const Rv::Matrix_float& frame) {
  Rv::Fp::ParticleEmitter* e = m_element.emitter();
  if (!e) return;
  e->setStopped(false);
  e->process(dt, frame);
  e->setStopped(true);
}

void ModelParticleEmitter::reset() {
  if (Rv::Fp::ParticleEmitter* e = m_element.emitter()) e->reset();
}

bool ModelParticleEmitter::isRunning() const {
  const Rv::Fp::ParticleEmitter* e = m_element.emitter();
  return e && e->particleCount > 0;
}

}  // namespace ScenePhysics
