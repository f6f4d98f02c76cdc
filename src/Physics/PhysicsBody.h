#pragma once
// Bodies: everything a ball can hit is a collision mesh placed by a matrix.
//
// Physics::RigidBodyBase carries the pose (without the scene's additional
// position, the table shake), the velocities, the mesh's grid, the contact
// resolver and the contacts recorded in the current frame. The four kinds
// the scene keeps in separate lists:
// - Physics::RigidBody: kinematic, follows its scene node;
// - Physics::ResponsiveRigidBody: has dynamics of its own (flipper arms,
//   spinners, diverters, targets) and usually its own resolver;
// - Physics::ProcessableRigidBody: driven by something else every
//   sub-step (animated parts);
// - Physics::Effector: kicks balls (bumpers, slingshots).
// Static, kinematic and effector bodies are infinitely heavy: the default
// resolver never pushes them.
#include "Physics/PhysicsCollidable.h"
#include "Physics/PhysicsContact.h"
#include "Physics/PhysicsMesh.h"
#include "Physics/PhysicsSceneNode.h"

#include "rv/DynamicArray.h"
#include "rv/InputStream.h"
#include "rv/Matrix.h"
#include "rv/Matrix3x4.h"
#include "rv/OutputStream.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

namespace Physics {

class Scene;

class RigidBodyBase {
 public:
  // Motion flags.
  static constexpr u8 kNodeNeedsUpdate = 1;  // actualize writes the node
  static constexpr u8 kMoving = 2;
  static constexpr u8 kRotating = 4;

  RigidBodyBase();
  virtual ~RigidBodyBase();
  RigidBodyBase(const RigidBodyBase&) = delete;
  RigidBodyBase& operator=(const RigidBodyBase&) = delete;

  // The body record of the physics state stream; subclasses append their
  // own fields. Loading checks the contacts' ball, body and material
  // indices against the scene and refuses a mismatch through the stream's
  // error handler (corrupt data); it then sets all motion flags and runs
  // actualize().
  virtual void loadState(Scene& scene, Rv::InputStream& stream);
  virtual void saveState(const Scene& scene, Rv::OutputStream& stream) const;

  // Binds the shape and copies its bounds and (for a mesh) its grid.
  void setCollidable(Collidable& shape);
  // The node the body follows or drives.
  void setNode(SceneNode* node) { m_node = node; }

  Rv::Point3_float translation() const { return m_matrix.getTranslation(); }

  // Tests the triangles of one cell run against the ball of c, with L the
  // ball's centre in the body's frame, and improves c: a triangle replaces
  // the contact when it is strictly closer and not receding.
  void getContact(Contact& c, const Rv::Point3_float& L, const u16* run) { getContact(c, L, run + 1, run[0]); }
  // The same over a list of triangle indices in run order.
  void getContact(Contact& c, const Rv::Point3_float& L, const u16* indices, s32 count);
  // The triangles of the run that a ball of radius r centred anywhere within
  // margin of L may touch (pass getContact's plane and bounding-sphere tests
  // with and come closer than r to), in run order; -1 when there are more
  // than capacity.
  s32 gatherCandidates(const Rv::Point3_float& L, float r, float margin, const u16* run, u16* out,
                       s32 capacity) const;

  // --- Kinematics from the node (the additional position is subtracted
  // from the node's translation).
  // Frame start: velocities from the motion of the node over dt; nothing
  // while the body does not follow its node.
  void updateVelocitiesAccordingToTransformable_(float dt);
  // The same for the translation alone.
  void updateVelocityAccordingToTransformable_(float dt);
  // Every sub-step: translation += velocity h when moving.
  void updatePositionAccordingToTransformable_(float h);
  // Every sub-step: rotation and translation advanced by the velocities.
  void updateMatrixAccordingToTransformable_(float h);
  // Frame end: the matrix, or its translation alone, from the node.
  void setMatrixAccordingToTransformable_();
  void setPositionAccordingToTransformable_();
  // When the node needs an update, clears the flag and writes the matrix
  // (plus the additional position) to the node.
  void actualize();
  // The pose with the additional position added.
  void getMatrixWithAdditionals(Rv::Matrix_float& out) const;

  // --- State.
  ContactResolver m_resolver = &resolveStaticContact;
  Rv::Matrix3x4c_float m_matrix;  // the pose without the additional position
  float m_outerBound = 0.0f;  // (R + two ball radii)^2
  float m_nearBound = 0.0f;   // (R + one ball radius)^2
  u8 m_motionFlags = kNodeNeedsUpdate | kMoving | kRotating;
  u8 m_enabled = 1;
  u8 m_followsNode = 1;
  Collidable* m_shape = nullptr;
  Mesh::Grid m_grid;
  SceneNode* m_node = nullptr;
  Rv::Vector3_float m_additionalPosition;
  Rv::Vector3_float m_velocity;
  Rv::Vector3_float m_additionalVelocity;
  Rv::Vector3_float m_angularVelocity;  // world frame
  // A resolved contact whose normal speed exceeds this is recorded.
  float m_contactThreshold;
  ContactList m_contacts;  // a slice of the scene's contact pool

 private:
  bool takeContact(Contact& c, const Rv::Point3_float& L, const Rv::Point3_float& Q, float distance,
                   const Mesh::Triangle& triangle);
  // The node's world matrix with the additional position subtracted.
  Rv::Matrix3x4c_float nodeTarget() const;
};

// A kinematic body following its node.
class RigidBody : public RigidBodyBase {};

// A body with dynamics of its own.
class ResponsiveRigidBody : public RigidBodyBase {
 public:
  // The scene's gravity when it changes (and on registration); kept in
  // m_gravity.
  virtual void setGravity(const Rv::Vector3_float& gravity);
  // Every frame before the sub-steps; nothing by default.
  virtual void reset();
  // On a full reset; nothing by default.
  virtual void restart();
  // Frame start; by default the velocities from the node.
  virtual void updateVelocitiesAccordingToTransformable(float dt);
  // Frame end; by default the matrix from the node.
  virtual void setMatrixAccordingToTransformable();
  // Every sub-step (scene phase 2); nothing by default.
  virtual void process(float h);

  Rv::Vector3_float m_gravity;
};

// A kicking body.
class Effector : public RigidBodyBase {
 public:
  // Every frame before the sub-steps; nothing by default.
  virtual void reset();
};

// A body driven every sub-step by something else.
class ProcessableRigidBody : public RigidBodyBase {
 public:
  // Once, after the table is built; nothing by default.
  virtual void postInitialize();
  // Every frame before the sub-steps; nothing by default.
  virtual void reset();
  // Every sub-step (scene phase 3); nothing by default.
  virtual void process(float h);
  // After the frame; by default the node from the matrix.
  virtual void actualize();
};

}  // namespace Physics
