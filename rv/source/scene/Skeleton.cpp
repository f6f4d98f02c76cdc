/*
 * Holds the matrices of skinned models' joints and ties them to scene nodes. Local matrices and
 * parents come from a stream or from animation; calculateJointMatrices_ chains them into world
 * matrices, calculateVertexMatrices_ multiplies in the inverse bind matrices, and m_dirtyFlags
 * records which result is out of date. A Joint shares ownership of its skeleton and uses the
 * matrix inside it, while the skeleton's table holds a plain pointer back that unbind clears.
 * Skeletons must be in the model's collection before Joints are read, as Joints name them by
 * index.
 */
#include "rv/scene/Skeleton.h"

#include "SceneRead.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/ModelMeta.h"
#include "rv/InputStream.h"
#include "rv/Quaternion.h"
#include "rv/scene/Joint.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/Transformable.h"

#include <memory>

namespace Rv::Fp {

// --- Skeleton.

Skeleton::~Skeleton() {
  // Joint nodes outliving the skeleton cannot happen (they hold it); the
  // table is cleared for clarity only.
  m_jointNodes.removeAll();
}

s32 Skeleton::jointCapacity(s32 vertexUniformVectors) {
  // A count of 0 or less sets no limit of its own. Otherwise each joint takes three vectors of
  // what remains after the other uniforms: 120 remaining give 40 joints, while 300 would give 100
  // and are cut to kMaxJoints.
  if (vertexUniformVectors <= 0) return kMaxJoints;
  const s32 joints = (vertexUniformVectors - kOtherVertexUniformVectors) / 3;
  return joints < 0 ? 0 : joints < kMaxJoints ? joints : kMaxJoints;
}

s32 Skeleton::jointCapacity() { return jointCapacity(GraphicsContext::smallestVertexUniformVectors()); }

void Skeleton::setNJoints(s32 n) {
  if (n < 0) n = 0;
  // Earlier joints are dropped. A bound Joint points into m_localJoints, so the size has to be set
  // before any Joint is bound.
  m_jointNodes.removeAll();
  m_localJoints.removeAll();
  m_inverseBindMatrices.removeAll();
  m_jointMatrices.removeAll();
  m_vertexMatrices.removeAll();
  m_jointNodes.reserve(n);
  m_localJoints.reserve(n);
  m_inverseBindMatrices.reserve(n);
  m_jointMatrices.reserve(n);
  m_vertexMatrices.reserve(n);
  for (s32 i = 0; i < n; ++i) {
    m_jointNodes.add(nullptr);
    m_localJoints.add(LocalJoint());
    m_inverseBindMatrices.add(Matrix_float());
    m_jointMatrices.add(Matrix_float());
    m_vertexMatrices.add(Matrix_float());
  }
  m_dirtyFlags = kAllStale;
}

void Skeleton::load(InputStream& stream, ModelMeta& meta) {
  Animatable::load(stream, meta);
  const u32 n = stream.fread_le_u32();
  if (n > u32(kMaxJoints)) detail::corrupt(stream, "skeleton with more joints than skinned drawing holds (77)");
  if (n > u32(jointCapacity()))
    detail::corrupt(stream, "skeleton with more joints than the graphics context's vertex uniforms hold");
  // Each joint needs 132 bytes: an inverse bind matrix of 64, then a local matrix of 64 and a
  // 4-byte parent. With 1000 bytes left, a count of 8 is refused.
  detail::checkCount(stream, n, 64 + 68, "skeleton joint count beyond the data");
  setNJoints(s32(n));
  for (u32 j = 0; j < n; ++j) m_inverseBindMatrices[s32(j)].read_be(stream);
  for (u32 j = 0; j < n; ++j) {
    LocalJoint& joint = m_localJoints[s32(j)];
    joint.matrix.read_be(stream);
    const u32 parent = stream.fread_le_u32();
    // The root's parent is not used.
    if (j > 0 && parent >= j) detail::corrupt(stream, "skeleton joint whose parent does not come before it");
    joint.parent = j > 0 ? s32(parent) : 0;
  }
  m_dirtyFlags = kAllStale;
}

Skeleton* Skeleton::clone() const {
  auto copy = std::make_unique<Skeleton>();
  copy->setNJoints(nJoints());
  // Only the inputs are copied. The computed matrices follow from the stale flags, and the copy
  // has no Joint nodes until some are bound to it.
  for (s32 j = 0; j < nJoints(); ++j) {
    copy->m_localJoints[j] = m_localJoints[j];
    copy->m_inverseBindMatrices[j] = m_inverseBindMatrices[j];
  }
  copy->m_dirtyFlags = kAllStale;
  return copy.release();
}

void Skeleton::calculateJointMatrices_() {
  // Cleared first: a scene graph that puts the root joint under one of its
  // own joints then reads stale matrices instead of recursing.
  m_dirtyFlags &= ~kJointsStale;
  const s32 n = nJoints();
  if (n == 0) return;
  // Row-vector products local x parent are multiplyAffine(parent, local)
  // in the storage of Matrix_float (Space.h).
  const Space* above = m_jointNodes[0] ? m_jointNodes[0]->parent() : nullptr;
  // The scene above the root joint's node places the whole skeleton; the other joints receive this
  // through their chain of parents.
  if (above) {
    multiplyAffine(m_jointMatrices[0], above->getWorldMatrix(), m_localJoints[0].matrix);
  } else {
    m_jointMatrices[0] = m_localJoints[0].matrix;
  }
  for (s32 i = 1; i < n; ++i)
    multiplyAffine(m_jointMatrices[i], m_jointMatrices[m_localJoints[i].parent], m_localJoints[i].matrix);
  for (const Joint* node : m_jointNodes)
    if (node) node->clearDirty(kJointNodeStale);
}

void Skeleton::calculateVertexMatrices_() {
  if (m_dirtyFlags & kJointsStale) calculateJointMatrices_();
  // The product takes a vertex from the bind pose into joint space and on to the joint's current
  // world place.
  for (s32 i = 0; i < nJoints(); ++i)
    multiplyAffine(m_vertexMatrices[i], m_jointMatrices[i], m_inverseBindMatrices[i]);
  m_dirtyFlags &= ~kVerticesStale;
}

void Skeleton::updateOn(GraphicsContext&) { update(); }

void Skeleton::update() {
  if (m_dirtyFlags & kVerticesStale) calculateVertexMatrices_();
}

s32 Skeleton::sizeInMainMemory() const { return nJoints() * s32(4 * sizeof(Matrix_float) + sizeof(s32)); }

LocalJoint* Skeleton::jointFor(int parameter) {
  if (parameter < 0 || parameter / 4 >= nJoints()) return nullptr;
  return &m_localJoints[parameter / 4];
}

void Skeleton::changed(int parameter) {
  m_dirtyFlags |= kJointsStale | kVerticesStale;
  // The parameter must have passed jointFor, as it indexes the table unchecked here.
  Joint* node = m_jointNodes[parameter / 4];
  if (node && node->dirty() != Space::kAllDirty) node->setDirty_(Space::kAllDirty);
}

void Skeleton::animatableSet(int parameter, float value) {
  LocalJoint* joint = jointFor(parameter);
  if (!joint) return;
  // Four parameters belong to each joint and elements 12 to 14 are the translation: parameter 9 is
  // joint 2, component 1, so it sets y.
  joint->matrix.m[12 + (parameter & 3)] = value;
  changed(parameter);
}

void Skeleton::animatableSet(int parameter, const Quaternion_float& q) {
  LocalJoint* joint = jointFor(parameter);
  if (!joint) return;
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  float* m = joint->matrix.m;
  // Expects a unit quaternion; other lengths would distort the matrix. Only the 3x3 part is
  // written, so the translation stays. A quarter turn about z (z = w = 0.7071) gives rows 0, 1, 0
  // and -1, 0, 0 and 0, 0, 1.
  m[0] = 1.0f - 2.0f * (y * y + z * z);
  m[1] = 2.0f * (x * y + z * w);
  m[2] = 2.0f * (x * z - y * w);
  m[4] = 2.0f * (x * y - z * w);
  m[5] = 1.0f - 2.0f * (x * x + z * z);
  m[6] = 2.0f * (y * z + x * w);
  m[8] = 2.0f * (x * z + y * w);
  m[9] = 2.0f * (y * z - x * w);
  m[10] = 1.0f - 2.0f * (x * x + y * y);
  changed(parameter);
}

void Skeleton::animatableSet(int parameter, const Matrix_float& value) {
  LocalJoint* joint = jointFor(parameter);
  if (!joint) return;
  joint->matrix = value;
  changed(parameter);
}

void Skeleton::animatableSet_3x4(int parameter, const float* p) {
  LocalJoint* joint = jointFor(parameter);
  if (!joint) return;
  for (int row = 0; row < 4; ++row) {
    // p holds 12 floats as four rows of three, the last being the translation. The fourth column
    // is filled with 0, 0, 0, 1.
    for (int i = 0; i < 3; ++i) joint->matrix.m[4 * row + i] = p[3 * row + i];
    joint->matrix.m[4 * row + 3] = row == 3 ? 1.0f : 0.0f;
  }
  changed(parameter);
}

// --- Collection.

ModelComponent* ModelComponentCollection_Skeleton_creator::create() { return new ModelComponentCollection_Skeleton(); }

ModelComponent* ModelComponentCollection_Skeleton_creator::create(InputStream& stream, ModelMeta& meta) {
  auto collection = std::make_unique<ModelComponentCollection_Skeleton>();
  collection->load_(stream, meta);
  return collection.release();
}

void ModelComponentCollection_Skeleton::load_(InputStream& stream, ModelMeta& meta) {
  const u32 count = stream.fread_le_u32();
  detail::checkCount(stream, count, 4, "skeleton count beyond the data");
  for (u32 i = 0; i < count; ++i) {
    SharedPointer<Skeleton> skeleton(new Skeleton());
    skeleton->load(stream, meta);
    m_skeletons.add(skeleton);
  }
}

void ModelComponentCollection_Skeleton::addTo(ModelMeta& meta) {
  for (const SharedPointer<Skeleton>& skeleton : m_skeletons) {
    bool driven = false;
    // A skeleton without any Joint node is not registered for animation, so Joints have to be
    // bound before this runs.
    for (s32 j = 0; j < skeleton->nJoints() && !driven; ++j) driven = skeleton->jointNode(j) != nullptr;
    if (driven) meta.addAnimatable(*skeleton);
  }
}

s32 ModelComponentCollection_Skeleton::add(Skeleton& skeleton) {
  // Each Joint of a skeleton adds it through Joint::addTo; repeats get the existing index.
  const s32 at = indexOf(skeleton);
  if (at >= 0) return at;
  m_skeletons.add(SharedPointer<Skeleton>(&skeleton));
  return m_skeletons.count() - 1;
}

s32 ModelComponentCollection_Skeleton::indexOf(const Skeleton& skeleton) const {
  for (s32 i = 0; i < m_skeletons.count(); ++i)
    if (m_skeletons[i].get() == &skeleton) return i;
  return -1;
}

ModelComponentCollection_Skeleton* ModelComponentCollection_Skeleton::find(const ModelMeta& meta) {
  return static_cast<ModelComponentCollection_Skeleton*>(meta.findModelComponentByTypeId(kTypeId));
}

// --- Joint.

Space* Joint_creator::create(InputStream& stream, ModelMeta& meta) {
  return std::make_unique<Joint>(stream, meta).release();
}

Joint::Joint() { m_localMatrix = &m_ownMatrix; }

Joint::Joint(InputStream& stream, ModelMeta& meta) : Base(stream, meta, m_ownMatrix) {
  const u32 skeletonIndex = stream.fread_le_u32();
  const u32 joint = stream.fread_le_u32();
  ModelComponentCollection_Skeleton* collection = ModelComponentCollection_Skeleton::find(meta);
  if (!collection || skeletonIndex >= u32(collection->count()))
    detail::corrupt(stream, "joint naming a skeleton outside the model's skeletons");
  Skeleton& skeleton = *collection->at(s32(skeletonIndex));
  if (joint >= u32(skeleton.nJoints())) detail::corrupt(stream, "joint index outside its skeleton");
  // The table has one entry per joint, so a second bind would push the first node out.
  if (skeleton.jointNode(s32(joint))) detail::corrupt(stream, "two joint nodes for one joint of a skeleton");
  bind(skeleton, s32(joint));
}

Joint::~Joint() { unbind(); }

void Joint::unbind() {
  // The entry may by now belong to another node, or lie outside a resized table; it is cleared
  // only if it is this node's.
  if (m_skeleton && m_jointIndex < m_skeleton->nJoints() && m_skeleton->jointNode(m_jointIndex) == this)
    m_skeleton->setJointNode(m_jointIndex, nullptr);
  m_localMatrix = &m_ownMatrix;
}

void Joint::bind(Skeleton& skeleton, s32 jointIndex) {
  SharedPointer<Skeleton> keep(&skeleton);
  unbind();
  m_skeleton = keep;
  m_jointIndex = jointIndex;
  skeleton.setJointNode(jointIndex, this);
  // From here the node uses the skeleton's own matrix, so node and animation work on the same
  // values. The index is not checked here; callers do that.
  m_localMatrix = &skeleton.localJoint(jointIndex).matrix;
  skeleton.markStale();
}

Animatable* Joint::animatableForward(int& parameter) {
  if (parameter != 0 || !m_skeleton) return this;
  // Reverses the division in jointFor: joint 5 becomes parameter 20.
  parameter = m_jointIndex * 4;
  return m_skeleton.get();
}

Space* Joint::clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const {
  auto copy = std::make_unique<Joint>();
  copyTo_(*copy, flags, source, target);
  return copy.release();
}

void Joint::copyTo_(Joint& target, unsigned flags, const ModelMeta& source, ModelMeta& destination) const {
  Space::copyTo_(target, flags);
  target.m_jointIndex = m_jointIndex;
  if (!m_skeleton) return;
  const ModelComponentCollection_Skeleton* from = ModelComponentCollection_Skeleton::find(source);
  const ModelComponentCollection_Skeleton* to = ModelComponentCollection_Skeleton::find(destination);
  // Skeletons are matched by position, so the target's collection must already hold its copies in
  // the source's order.
  const s32 position = from ? from->indexOf(*m_skeleton) : -1;
  Skeleton* skeleton = to ? to->at(position) : nullptr;
  // A copy without the skeleton's counterpart stays unbound.
  if (skeleton && m_jointIndex < skeleton->nJoints()) target.bind(*skeleton, m_jointIndex);
}

void Joint::addTo(ModelMeta& meta) {
  Space::addTo(meta);
  if (m_skeleton)
    static_cast<ModelComponentCollection_Skeleton&>(meta.addModelComponent(ModelComponentCollection_Skeleton::kTypeId))
        .add(*m_skeleton);
}

void Joint::setDirty_(u32 bits) {
  Space::setDirty_(bits);
  // The world matrix above the root joint enters the joint matrices, so a dirty node makes the
  // skeleton stale as well.
  if (m_skeleton) m_skeleton->markStale();
}

void Joint::calculateWorldMatrix_() const {
  if (!m_skeleton) {
    if (const Space* up = parent()) {
      multiplyAffine(m_worldMatrix, up->getWorldMatrix(), m_ownMatrix);
    } else {
      m_worldMatrix = m_ownMatrix;
    }
    return;
  }
  // A bound node takes its place from the skeleton's chain of parents; its own scene parent enters
  // only for joint 0.
  m_worldMatrix = m_skeleton->jointMatrices()[m_jointIndex];
}

}  // namespace Rv::Fp

namespace Rv::ForceLink {
// The comma expression runs both staticTypeInfo() calls while the variable is initialised, then
// yields true.
bool skeletons = (Fp::ModelComponentCollection_Skeleton::staticTypeInfo(), Fp::Joint::staticTypeInfo(), true);
}  // namespace Rv::ForceLink
