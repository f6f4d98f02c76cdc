/*
 * Adds a local matrix and a list of constraints to the scene node. Setters write the local matrix
 * and mark the node changed; the next request for the world matrix runs the constraints if they
 * are stale, then multiplies the parent's world matrix by the local one. The inverse world matrix
 * is cached separately and derived from the world matrix. A node read from a stream takes its base
 * fields first, then the matrix, then constraints until none is left. The node owns its
 * constraints and deletes them.
 */
#include "rv/scene/Transformable.h"

#include "SceneRead.h"
#include "rv/scene/ModelMeta.h"
#include "rv/Quaternion.h"
#include "rv/Scale3.h"
#include "rv/scene/TransformableConstraint.h"

namespace Rv::Fp {

// Computes a times b for column-major matrices whose last row is 0, 0, 0, 1. The result is built
// in r first, so out may be the same matrix as a or b.
void multiplyAffine(Matrix_float& out, const Matrix_float& a, const Matrix_float& b) {
  float r[16];
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 3; ++row) {
      float v = a.m[row] * b.m[4 * c] + a.m[4 + row] * b.m[4 * c + 1] + a.m[8 + row] * b.m[4 * c + 2];
      // Only the translation column picks up a's translation: moving by 1 and by 2 along x gives
      // m[12] = 1 * 2 + 1 = 3 for an unrotated a with scale 2 and translation 1, b moving by 1.
      if (c == 3) v += a.m[12 + row];
      r[4 * c + row] = v;
    }
    r[4 * c + 3] = c == 3 ? 1.0f : 0.0f;
  }
  for (int i = 0; i < 16; ++i) out.m[i] = r[i];
}

// --- Creator and visitors.

Space* Transformable_creator::create(InputStream& stream, ModelMeta& meta) { return new Transformable(stream, meta); }

Transformable_loadVisitor::~Transformable_loadVisitor() = default;
Transformable_saveVisitor::~Transformable_saveVisitor() = default;

// --- Construction.

void Transformable::ConstraintList::deleteAll() {
  while (TransformableConstraint* c = first) {
    // The list moves on before the delete, because the next pointer is gone with the constraint.
    first = c->m_nextConstraint;
    delete c;
  }
  last = nullptr;
}

Transformable::Transformable() { m_localMatrix = &m_matrix; }

// The base constructor consumes its own part of the stream and stores the address of m_matrix,
// which is filled here afterwards. The order of reads is the order of the data.
Transformable::Transformable(InputStream& stream, ModelMeta& meta) : Base(stream, meta, m_matrix) {
  tModelMeta<Tc>::of(meta).addTransformable(*this);
  m_matrix.read_le(stream);
  // A null result ends the list.
  while (TransformableConstraint* constraint = TransformableConstraint::create(stream, meta)) {
    addConstraint(constraint);
  }
}

// Runs before the base destructor, so constraints can leave their targets' dependent lists even
// when a target is this node itself.
Transformable::~Transformable() { removeAllConstraints(); }

Space* Transformable::clone(unsigned flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new Transformable();
  copyTo_(*copy, flags);
  return copy;
}

void Transformable::copyTo_(Transformable& target, unsigned flags) const {
  Space::copyTo_(target, flags);
  target.m_matrix = m_matrix;
  target.markTransformChanged();
}

// --- Constraints.

void Transformable::addConstraint(TransformableConstraint* constraint) {
  // Takes ownership: deleteAll later deletes the constraint, so it must come from new and belong
  // to no other node.
  constraint->m_owner = this;
  constraint->m_previousConstraint = m_constraints.last;
  constraint->m_nextConstraint = nullptr;
  if (m_constraints.last) {
    m_constraints.last->m_nextConstraint = constraint;
  } else {
    m_constraints.first = constraint;
  }
  m_constraints.last = constraint;
  markTransformChanged();
}

void Transformable::removeAllConstraints() { m_constraints.deleteAll(); }

void Transformable::applyConstraints() const {
  if (!m_constraints.first) return;
  // Constraints work on a copy in list order, each seeing the result of the one before. The
  // outcome then replaces m_matrix, so the unconstrained value is not kept.
  Matrix_float local = m_matrix;
  for (TransformableConstraint* c = m_constraints.first; c; c = c->m_nextConstraint) c->apply(local);
  m_matrix = local;
}

void Transformable::calculateMatrix() const { applyConstraints(); }

void Transformable::calculateWorldMatrix_() const {
  if (m_dirty & kConstraintsStale) {
    // Cleared first: a constraint that reads this node's own world matrix
    // (directly or through a descendant) then gets it without a second
    // round of constraints instead of recursing without end.
    m_dirty &= ~kConstraintsStale;
    applyConstraints();
  }
  if (const Space* up = parent()) {
    // Asking the parent through getWorldMatrix refreshes stale ancestors on the way up.
    multiplyAffine(m_worldMatrix, up->getWorldMatrix(), m_matrix);
  } else {
    m_worldMatrix = m_matrix;
  }
}

const Matrix_float& Transformable::getInverseWorldMatrix() const {
  if (m_dirty & kInverseWorldStale) {
    // Goes through getWorldMatrix so that a stale world matrix is rebuilt before it is inverted.
    getWorldMatrix().getInverse(m_inverseWorldMatrix);
    m_dirty &= ~kInverseWorldStale;
  }
  return m_inverseWorldMatrix;
}

// --- Kind operations.

void Transformable::addTo(BoundingSphereCalculator_Fast_float&) {}
void Transformable::addTo_pass1(BoundingSphereCalculator_Simple_float&) {}
void Transformable::addTo_pass2(BoundingSphereCalculator_Simple_float&) {}

void Transformable::addTo(ModelMeta& meta) {
  Space::addTo(meta);
  // Entered in both tables because look-at constraints name their owner by transformable index and
  // their target by space index.
  tModelMeta<Tc>::of(meta).addTransformable(*this);
}

void Transformable::accept(AcyclicVisitor&) {}
void Transformable::accept(AcyclicVisitor&) const {}

bool Transformable::load(int value, InputStream& stream, AcyclicVisitor& visitor) {
  // Looks for this kind's own hook; a visitor that has just the Space hook gets false here.
  auto* hook = dynamic_cast<Transformable_loadVisitor*>(&visitor);
  if (!hook) return false;
  hook->load(*this, value, stream);
  return true;
}

bool Transformable::saveSize(int& size, AcyclicVisitor& visitor) const {
  auto* hook = dynamic_cast<Transformable_saveVisitor*>(&visitor);
  if (!hook) return false;
  size = hook->saveSize(*this);
  return true;
}

bool Transformable::save(BufferedOutputStream& stream, AcyclicVisitor& visitor) const {
  auto* hook = dynamic_cast<Transformable_saveVisitor*>(&visitor);
  if (!hook) return false;
  hook->save(*this, stream);
  return true;
}

void Transformable::resolveReferences(ModelMeta& meta) {
  for (TransformableConstraint* c = m_constraints.first; c; c = c->m_nextConstraint) c->resolveReferences(meta);
}

// --- Animation setters.

void Transformable::animatableSet(int parameter, float value) {
  if (parameter == kVisibilityParameter) {
    Space::animatableSet(parameter, value);
    return;
  }
  // Values 0 to 15 address one matrix element, such as 13 for the y translation; other numbers are
  // ignored.
  if (parameter < 0 || parameter > 15) return;
  m_matrix.m[parameter] = value;
  markTransformChanged();
}

void Transformable::animatableSet(int, const Point3_float& value) {
  // Replaces the translation and leaves rotation and scale alone.
  m_matrix.m[12] = value.x;
  m_matrix.m[13] = value.y;
  m_matrix.m[14] = value.z;
  markTransformChanged();
}

void Transformable::animatableSet(int, const Quaternion_float& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  float* m = m_matrix.m;
  // Overwrites the upper 3x3 part, so any earlier scale is lost while the translation stays. The
  // quaternion is not normalised: its squared length becomes a scale, so (0, 0, 0, 2) gives 4 on
  // the diagonal.
  m[0] = x * x + w * w - y * y - z * z;
  m[1] = 2.0f * (w * z + x * y);
  m[2] = 2.0f * (x * z - w * y);
  m[4] = 2.0f * (x * y - w * z);
  m[5] = y * y + w * w - x * x - z * z;
  m[6] = 2.0f * (x * w + y * z);
  m[8] = 2.0f * (w * y + x * z);
  m[9] = 2.0f * (y * z - w * x);
  m[10] = z * z + w * w - x * x - y * y;
  markTransformChanged();
}

void Transformable::animatableSet(int, const Scale3_float& value) {
  const float s[3] = {value.x, value.y, value.z};
  for (int row = 0; row < 3; ++row) {
    // Multiplies what is already there, so it belongs after the rotation has been set anew;
    // applying 2 twice without that scales by 4.
    for (int i = 0; i < 3; ++i) m_matrix.m[4 * row + i] *= s[row];
  }
  markTransformChanged();
}

void Transformable::animatableSet(int, const Matrix_float& value) {
  m_matrix = value;
  markTransformChanged();
}

void Transformable::animatableSet_3x3(int, const Matrix_float& value) {
  for (int row = 0; row < 3; ++row) {
    // The translation and the fourth element of each row keep their values.
    for (int i = 0; i < 3; ++i) m_matrix.m[4 * row + i] = value.m[4 * row + i];
  }
  markTransformChanged();
}

void Transformable::animatableSet_3x4(int, const float* value) {
  for (int row = 0; row < 4; ++row) {
    // Takes 12 packed floats, four rows of three; value[9] to value[11] land in m[12] to m[14] as
    // the translation.
    for (int i = 0; i < 3; ++i) m_matrix.m[4 * row + i] = value[3 * row + i];
  }
  markTransformChanged();
}

void Transformable::setMatrix(const Matrix_float& matrix) {
  m_matrix = matrix;
  markTransformChanged();
}

void Transformable::setWorldMatrix(const Matrix_float& world) {
  if (const Space* up = parent()) {
    Matrix_float inverse;
    up->getWorldMatrix().getInverse(inverse);
    Matrix_float local;
    // Solves parent * local = world for local: under an unrotated, unscaled parent at x = 10, a
    // world x of 12 gives a local x of 2.
    multiplyAffine(local, inverse, world);
    setMatrix(local);
  } else {
    setMatrix(world);
  }
}

void Transformable::setTranslation(const Tuple3_float& translation) {
  m_matrix.setTranslation(translation);
  markTransformChanged();
}

void Transformable::markTransformChanged() {
  // With all the bits already set the subtree is stale too, so repeated setters cost no further
  // walk.
  if ((m_dirty & kTransformChanged) != kTransformChanged) setDirty_(kTransformChanged);
}

}  // namespace Rv::Fp

namespace Rv::ForceLink {
// Refers to the type so that the linker keeps the code defining its type information.
bool sceneNodes = (Fp::Transformable::staticTypeInfo(), true);
}  // namespace Rv::ForceLink
