/*
 * Implements constraints that adjust a node's local matrix, with look-at as the concrete kind. A
 * look-at is read as two indices, which resolveReferences turns into a checked owner and a live
 * target once the tables are filled. It then watches the target as a dependent: when the target's
 * world matrix goes stale, the owner is marked stale too, and apply turns the owner's axes at its
 * next world matrix calculation.
 */
#include "rv/scene/TransformableConstraint.h"

#include "SceneRead.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/Transformable.h"

#include <cmath>

namespace Rv::Fp {

namespace {

bool isFinite(const Vector3_float& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

s32 readIndex(InputStream& stream, const char* what) {
  const u32 index = stream.fread_le_u32();
  // Indices above the s32 range are refused, so a stream can never yield the negative value that
  // means none.
  if (index > 0x7FFFFFFFu) detail::corrupt(stream, what);
  return s32(index);
}

}  // namespace

// --- Creators.

TransformableConstraint_creator::~TransformableConstraint_creator() = default;

TransformableConstraint* TransformableConstraint_creator::create(InputStream& stream, ModelMeta&) {
  detail::corrupt(stream, "abstract node constraint type in stream");
}

TransformableConstraint* TransformableConstraint_LookAt_creator::create(InputStream& stream, ModelMeta& meta) {
  return new TransformableConstraint_LookAt(stream, meta);
}

// --- Base.

TransformableConstraint::~TransformableConstraint() = default;

void TransformableConstraint::spaceChanged() {
  constexpr u32 kBits = Space::kWorldStale | Space::kConstraintsStale;
  // The check and the bits set by setDirty_ before it notifies others stop the recursion when two
  // nodes look at each other.
  if (m_owner && (m_owner->dirty() & kBits) != kBits) m_owner->setDirty_(kBits);
}

// --- Look-at.

TransformableConstraint_LookAt::TransformableConstraint_LookAt(InputStream& stream, ModelMeta&) {
  m_ownerIndex = readIndex(stream, "look-at owner index out of range");
  m_targetIndex = readIndex(stream, "look-at target index out of range");
}

TransformableConstraint_LookAt::~TransformableConstraint_LookAt() { setTarget(nullptr); }

void TransformableConstraint_LookAt::spaceDied(Space& space) {
  // The dying node has already unlinked this constraint, so forgetting the pointer is enough.
  if (&space == m_target) m_target = nullptr;
}

void TransformableConstraint_LookAt::setTarget(Space* target) {
  // Leaves the old target's list before entering the new one; null just ends the watching.
  if (m_target) m_target->removeDependent(*this);
  m_target = target;
  if (m_target) m_target->addDependent(*this);
}

TransformableConstraint* TransformableConstraint_LookAt::clone(const ModelMeta& source, ModelMeta&) const {
  const tModelMeta<Tc>& tables = tModelMeta<Tc>::of(source);
  auto* copy = new TransformableConstraint_LookAt();
  // The copy holds indices from the source's tables, with -1 for none, and gets its target when
  // resolveReferences runs on it.
  copy->m_ownerIndex = owner() ? tables.indexOfTransformable(*owner()) : -1;
  copy->m_targetIndex = m_target ? tables.indexOfSpace(*m_target) : -1;
  return copy;
}

void TransformableConstraint_LookAt::resolveReferences(ModelMeta& meta) {
  const tModelMeta<Tc>& tables = tModelMeta<Tc>::of(meta);
  if (m_ownerIndex >= 0) {
    if (m_ownerIndex >= tables.transformables.count()) tables.failCorrupt("look-at owner index out of range");
    // The stream names the owner redundantly; it must be the node that holds this constraint.
    if (tables.transformables[m_ownerIndex] != owner()) tables.failCorrupt("look-at owner is not its node");
  }
  Space* target = nullptr;
  if (m_targetIndex >= 0) {
    if (m_targetIndex >= tables.spaces.count()) tables.failCorrupt("look-at target index out of range");
    target = tables.spaces[m_targetIndex];
  }
  setTarget(target);
}

void TransformableConstraint_LookAt::apply(Matrix_float& local) {
  const Transformable* self = owner();
  if (!m_target || !self) return;
  const Point3_float t = m_target->getWorldMatrix().getTranslation();
  const Space* up = self->parent();
  const Point3_float localPosition = local.getTranslation();
  const Point3_float p = up ? up->getWorldMatrix().transformPoint(localPosition) : localPosition;

  // Points from the target to the owner, so the owner's z axis faces away from the target.
  Vector3_float d(p.x - t.x, p.y - t.y, p.z - t.z);
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // The owner at the target (or a non-finite position): no direction, the
  // rows stay.
  if (!(length > 0.0f) || !std::isfinite(length)) return;
  d = Vector3_float(d.x / length, d.y / length, d.z / length);
  if (up) {
    Matrix_float inverse;
    // The direction was found in world space, but the local matrix is relative to the parent.
    up->getWorldMatrix().getInverse(inverse);
    d = inverse.transformVector(d);
    if (!isFinite(d)) return;
  }

  // Straight up or down: the x axis stays (1, 0, 0).
  Vector3_float x(1.0f, 0.0f, 0.0f);
  const float h = std::sqrt(d.x * d.x + d.z * d.z);
  // x is horizontal and perpendicular to d, and y is the cross product of d and x. For d = (0, 0,
  // 1), h is 1, x is (1, 0, 0) and y is (0, 1, 0), so the node is unrotated.
  if (h > 0.0f) x = Vector3_float(d.z / h, 0.0f, -d.x / h);
  const Vector3_float y(d.y * x.z - d.z * x.y, d.z * x.x - d.x * x.z, d.x * x.y - d.y * x.x);
  float* m = local.m;
  // Replaces rotation and any scale in the local matrix; the translation stays.
  m[0] = x.x, m[1] = x.y, m[2] = x.z;
  m[4] = y.x, m[5] = y.y, m[6] = y.z;
  m[8] = d.x, m[9] = d.y, m[10] = d.z;
}

}  // namespace Rv::Fp

namespace Rv::ForceLink {
// Keeps the look-at type's code in the link.
bool transformableConstraints = (Fp::TransformableConstraint_LookAt::staticTypeInfo(), true);
}  // namespace Rv::ForceLink
