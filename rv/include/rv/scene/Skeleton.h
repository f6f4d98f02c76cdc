#pragma once
// Rv::Fp::Skeleton: the joint hierarchy of a skinned model. Each joint has
// an animated local matrix and a parent joint; from them the skeleton
// derives, on demand, every joint's world matrix (jointMatrices: local x
// parent joint's, the root's local x the world matrix of the node above its
// joint node) and every joint's skinning matrix (vertexMatrices: inverse
// bind matrix x joint matrix). Matrices are in the row-vector notation of
// the model files (see Space.h); every product is affine (column 3 forced
// to 0, 0, 0, 1).
//
// The skeleton is shared: its joint nodes (Rv::Fp::Joint), the skinned
// surfaces drawn with it and the skeleton collection of a model's tables
// hold counted references.
//
// Record (after the collection's count): u32 joint count n (LE), n inverse
// bind matrices (16 big-endian floats each), then per joint its local
// matrix (16 big-endian floats) and u32 parent index (LE). Refused as
// corrupt data: more joints than jointCapacity() (the joint uniform block
// of skinned drawing holds kMaxJoints, and no live graphics context may
// hold fewer), a count the data cannot hold, and a parent index of a joint
// other than the root that is not below the joint's own.
//
// Animation reaches the skeleton through its joint nodes' forwarding:
// parameter 4 j + c addresses joint j; the float setter writes element
// 12 + c of its local matrix, a quaternion its rotation, a matrix all of
// it, 12 floats its four rows of three. Every write marks both kinds of
// matrix stale and the joint's node dirty.
#include "rv/DynamicArray.h"
#include "rv/graphics/Animatable.h"
#include "rv/graphics/ModelComponent.h"
#include "rv/Matrix.h"
#include "rv/SharedPointer.h"
#include "rv/scene/UpdateableGraphicsResource.h"
#include "rv/Types.h"

namespace Rv {

class InputStream;
class ModelMeta;

namespace Fp {

class Joint;

struct LocalJoint {
  Matrix_float matrix;
  s32 parent = 0;
};

class Skeleton : public Animatable, public UpdateableGraphicsResource, public ReferenceCounted {
 public:
  static constexpr u32 kJointsStale = 0x1;
  static constexpr u32 kVerticesStale = 0x2;
  static constexpr u32 kAllStale = 0xFFFFFFFF;
  static constexpr s32 kMaxJoints = 77;
  // Vertex uniform vectors a skinned effect needs besides the joint block
  // (its view and projection matrices).
  static constexpr s32 kOtherVertexUniformVectors = 8;
  // The joints one draw can send on a context of that many vertex uniform
  // vectors (three each, after the others), at most kMaxJoints; kMaxJoints
  // for 0 (unknown).
  static s32 jointCapacity(s32 vertexUniformVectors);
  // The same for every live graphics context: what a skeleton may have to
  // load.
  static s32 jointCapacity();
  // The bit a joint node's dirty word carries until the joint matrices are
  // computed again.
  static constexpr u32 kJointNodeStale = 0x100;

  Skeleton() = default;
  ~Skeleton() override;

  // Gives every array n elements (contents not kept, identity matrices,
  // parents 0, no joint nodes); everything stale.
  void setNJoints(s32 n);
  // Reads the record (see the file comment); bad data go to the stream's
  // error handler.
  void load(InputStream& stream, ModelMeta& meta);
  // A skeleton with the same joints (local matrices, parents, inverse bind
  // matrices) and no joint nodes, everything stale; owned by the caller
  // until a reference is taken.
  Skeleton* clone() const;

  s32 nJoints() const { return m_localJoints.count(); }
  const DynamicArray<LocalJoint>& localJoints() const { return m_localJoints; }
  LocalJoint& localJoint(s32 j) { return m_localJoints[j]; }
  const DynamicArray<Matrix_float>& inverseBindMatrices() const { return m_inverseBindMatrices; }
  void setInverseBindMatrix(s32 j, const Matrix_float& m) { m_inverseBindMatrices[j] = m; markStale(); }
  void setParent(s32 j, s32 parent) { m_localJoints[j].parent = parent; markStale(); }
  Joint* jointNode(s32 j) const { return m_jointNodes[j]; }
  void setJointNode(s32 j, Joint* node) { m_jointNodes[j] = node; }
  u32 dirtyFlags() const { return m_dirtyFlags; }
  void markStale() { m_dirtyFlags = kAllStale; }

  // The matrices as last computed (possibly stale).
  const DynamicArray<Matrix_float>& jointMatricesAsComputed() const { return m_jointMatrices; }
  // Brought up to date first.
  const DynamicArray<Matrix_float>& jointMatrices() {
    if (m_dirtyFlags & kJointsStale) calculateJointMatrices_();
    return m_jointMatrices;
  }
  const DynamicArray<Matrix_float>& vertexMatrices() {
    if (m_dirtyFlags & kVerticesStale) calculateVertexMatrices_();
    return m_vertexMatrices;
  }

  void calculateJointMatrices_();
  void calculateVertexMatrices_();

  // --- Animation target (reached through the joints only).
  u32 animatableCategory() const override { return kAnimatableCategorySkeleton; }
  const IString& animatableName() const override { return noName(); }
  using Animatable::addTo;
  using Animatable::animatableSet;
  void animatableSet(int parameter, float value) override;
  void animatableSet(int parameter, const Quaternion_float& value) override;
  void animatableSet(int parameter, const Matrix_float& value) override;
  void animatableSet_3x4(int parameter, const float* value) override;

  // --- Graphics resource: nothing lives on a context; updateOn brings the
  // vertex matrices up to date.
  void upload(GraphicsContext&, bool) override {}
  void removeFrom(GraphicsContext&) override {}
  s32 sizeInMainMemory() const override;
  void updateOn(GraphicsContext& context) override;
  // What updateOn does: the vertex matrices when stale (the joint
  // matrices first when those are).
  void update();

 private:
  // The joint a parameter addresses, or null outside the skeleton.
  LocalJoint* jointFor(int parameter);
  void changed(int parameter);

  DynamicArray<Joint*> m_jointNodes;
  DynamicArray<LocalJoint> m_localJoints;
  DynamicArray<Matrix_float> m_inverseBindMatrices;
  DynamicArray<Matrix_float> m_jointMatrices;
  DynamicArray<Matrix_float> m_vertexMatrices;
  u32 m_dirtyFlags = kAllStale;
};

class ModelComponentCollection_Skeleton_creator : public ModelComponent_creator {
 public:
  ModelComponent* create() override;
  ModelComponent* create(InputStream& stream, ModelMeta& meta) override;
};

// The generic collection kind the skeleton collection derives from
// (registered with id 0: never in files).
class ModelComponentCollection_SkeletonBase
    : public TypeInfoableDerived<0, ModelComponent, ModelComponentCollection_SkeletonBase, ModelComponent_creator> {
 public:
  static constexpr char kTypeName[] = "Fp::ModelComponentCollection<Fp::Skeleton, false>";

 protected:
  ModelComponentCollection_SkeletonBase() = default;
};

// The skeletons of a model (0xB100), in file order. Record: u32 skeleton
// count (LE), then the skeleton records; a count the data cannot hold is
// corrupt. The collection keeps a counted reference to each skeleton.
class ModelComponentCollection_Skeleton
    : public TypeInfoableDerived<0xB100, ModelComponentCollection_SkeletonBase, ModelComponentCollection_Skeleton,
                                 ModelComponentCollection_Skeleton_creator> {
 public:
  static constexpr char kTypeName[] = "Fp::ModelComponentCollection_Skeleton";
  static constexpr u32 kTypeId = 0xB100;

  ModelComponentCollection_Skeleton() = default;
  void load_(InputStream& stream, ModelMeta& meta);

  // Registers every skeleton that a joint node drives as an animatable of
  // the tables (the others cannot be animated, and nothing of the model
  // would keep them alive for the table).
  void addTo(ModelMeta& meta) override;

  // The position of the skeleton, appended when absent.
  s32 add(Skeleton& skeleton);
  // The position of the skeleton, -1 when absent.
  s32 indexOf(const Skeleton& skeleton) const;
  s32 count() const { return m_skeletons.count(); }
  Skeleton* at(s32 i) const { return i >= 0 && i < m_skeletons.count() ? m_skeletons[i].get() : nullptr; }

  // The tables' collection, or null.
  static ModelComponentCollection_Skeleton* find(const ModelMeta& meta);

 private:
  DynamicArray<SharedPointer<Skeleton>> m_skeletons;
};

}  // namespace Fp

namespace ForceLink {
// Set by the static initialiser that registers the skeleton and joint kinds.
extern bool skeletons;
}  // namespace ForceLink

}  // namespace Rv
