#pragma once
// An application loader of model files that does what the table host does
// with collision meshes: a node whose application-state block holds a
// collision mesh (the form tools/meshpack and modelpack's "collision"
// statement write) gets a kinematic body of that mesh in a physics scene,
// placed by the node's world matrix and following the node. Empty blocks
// are left alone.
#include "Physics/PhysicsBody.h"
#include "Physics/PhysicsMesh.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsSceneNode.h"

#include "rv/InputStream.h"
#include "rv/Matrix3x4.h"
#include "rv/scene/ModelAppLoader.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable.h"

#include <memory>
#include <string>
#include <vector>

namespace rvtest {

// A model node as the physics sees it.
class ModelSceneNode : public Physics::SceneNode {
 public:
  explicit ModelSceneNode(Rv::Fp::Space& node) : m_node(node) {}

  const Rv::Matrix_float& worldMatrix() override { return m_node.getWorldMatrix(); }
  // Nodes of these tests have no parent: the world matrix is the local one.
  void setWorldMatrix(const Rv::Matrix_float& matrix) override { setLocalMatrix(matrix); }
  const Rv::Matrix_float& localMatrix() const override {
    return m_node.localMatrix() ? *m_node.localMatrix() : m_node.worldMatrix();
  }
  void setLocalMatrix(const Rv::Matrix_float& matrix) override {
    if (auto* t = dynamic_cast<Rv::Fp::Transformable*>(&m_node)) t->setMatrix(matrix);
  }
  bool isHidden() const override { return !m_node.isVisible(); }
  void setHidden(bool hidden) override { m_node.setVisible(!hidden); }
  Rv::PureString name() const override { return m_node.name().view(); }

 private:
  Rv::Fp::Space& m_node;
};

class PhysicsModelLoader : public Rv::Fp::ModelAppLoader {
 public:
  explicit PhysicsModelLoader(Physics::Scene& scene) : m_scene(scene) {}

  void load(Rv::Fp::Space& node, int size, Rv::InputStream& stream) override {
    if (size == 0) return;
    auto mesh = std::make_unique<Physics::Mesh>();
    mesh->load(stream);
    auto sceneNode = std::make_unique<ModelSceneNode>(node);
    auto body = std::make_unique<Physics::RigidBody>();
    body->m_matrix = Rv::Matrix3x4c_float(node.getWorldMatrix());
    body->setCollidable(*mesh);
    body->setNode(sceneNode.get());
    if (m_scene.add(*body)) registered.push_back(&node);
    m_meshes.push_back(std::move(mesh));
    m_nodes.push_back(std::move(sceneNode));
    m_bodies.push_back(std::move(body));
  }

  // The nodes whose bodies the scene took, in load order.
  std::vector<Rv::Fp::Space*> registered;

 private:
  Physics::Scene& m_scene;
  std::vector<std::unique_ptr<Physics::Mesh>> m_meshes;
  std::vector<std::unique_ptr<ModelSceneNode>> m_nodes;
  std::vector<std::unique_ptr<Physics::RigidBody>> m_bodies;
};

}  // namespace rvtest
