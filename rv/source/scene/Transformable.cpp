#include "rv/Transformable.h"

namespace Rv::Fp {

namespace {

[[noreturn]] void failCorrupt(InputStream& stream, const char* what) {
  stream.setLastError(SysError(SysError::CorruptData, 0));
  stream.failRead(what);
}

}  // namespace

void multiplyAffine(Matrix_float& out, const Matrix_float& a, const Matrix_float& b) {
  float r[16];
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 3; ++row) {
      float v = a.m[row] * b.m[4 * c] + a.m[4 + row] * b.m[4 * c + 1] + a.m[8 + row] * b.m[4 * c + 2];
      if (c == 3) v += a.m[12 + row];
      r[4 * c + row] = v;
    }
    r[4 * c + 3] = c == 3 ? 1.0f : 0.0f;
  }
  for (int i = 0; i < 16; ++i) out.m[i] = r[i];
}

// --- Creators.

Space_creator::~Space_creator() = default;

Space* Space_creator::create(InputStream& stream, ModelMeta&) { failCorrupt(stream, "abstract scene node type in stream"); }

Space* Transformable_creator::create(InputStream& stream, ModelMeta& meta) { return new Transformable(stream, meta); }

// --- Space.

Space::Space() = default;

Space::Space(InputStream& stream, ModelMeta&) {
  const u32 flags = stream.fread_le_u32();
  m_visible = (flags & 1) == 0;
  stream.fread_le_u32();  // reserved
  stream.fread_1ln(m_name);
  m_passMask = stream.fread_le_u32();
  m_userFlags = stream.fread_le_u32();
  stream.fread_4ln(m_userText);
  String data;
  stream.fread_4l(data);
  if (data.length() > 0) {
    m_userData.expand_tight(data.length());
    for (s32 i = 0; i < data.length(); ++i) m_userData[i] = static_cast<u8>(data[i]);
  }
}

Space::~Space() {
  remove();
  unlinkChildren();
}

void Space::unlinkChildren() {
  while (m_firstChild) m_firstChild->remove();
}

void Space::setDirty_(u32 bits) {
  m_dirty |= bits;
  for (Space* child = m_firstChild; child; child = child->m_nextSibling) {
    if ((child->m_dirty & bits) != bits) child->setDirty_(bits);
  }
}

void Space::animatableSet(int, float value) { setVisible(value > 0.5f); }

void Space::appendChild(Space& child) {
  if (child.m_parent) child.remove();
  child.m_parent = this;
  child.m_previousSibling = m_lastChild;
  child.m_nextSibling = nullptr;
  if (m_lastChild) {
    m_lastChild->m_nextSibling = &child;
  } else {
    m_firstChild = &child;
  }
  m_lastChild = &child;
  if (child.m_dirty != 0xFFFFFFFF) child.setDirty_(0xFFFFFFFF);
}

void Space::remove() {
  if (!m_parent) return;
  if (m_previousSibling) {
    m_previousSibling->m_nextSibling = m_nextSibling;
  } else {
    m_parent->m_firstChild = m_nextSibling;
  }
  if (m_nextSibling) {
    m_nextSibling->m_previousSibling = m_previousSibling;
  } else {
    m_parent->m_lastChild = m_previousSibling;
  }
  m_parent = m_previousSibling = m_nextSibling = nullptr;
  if (m_dirty != 0xFFFFFFFF) setDirty_(0xFFFFFFFF);
}

void Space::setVisible(bool visible) {
  if (m_visible == visible) return;
  m_visible = visible;
  if (!(m_dirty & kVisibilityStale)) setDirty_(kVisibilityStale);
}

const Matrix_float& Space::getWorldMatrix() const {
  if (m_dirty & kWorldStale) {
    calculateWorldMatrix_();
    m_dirty &= ~kWorldStale;
  }
  return m_worldMatrix;
}

void Space::copyTo_(Space& target, unsigned flags) const {
  target.m_name = (flags & 1) ? m_name : IString();
  target.m_passMask = m_passMask;
  target.m_userFlags = m_userFlags;
  target.m_userText = m_userText;
  target.m_userData = m_userData;
  target.m_visible = m_visible;
}

// --- Transformable.

Transformable::Transformable() = default;

Transformable::Transformable(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {
  m_matrix.read_le(stream);
  if (stream.fread_le_u32() != 0) failCorrupt(stream, "scene node constraints are not supported");
}

Transformable::~Transformable() = default;

Space* Transformable::clone(unsigned flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new Transformable();
  copyTo_(*copy, flags);
  return copy;
}

void Transformable::calculateWorldMatrix_() const {
  m_dirty &= ~kConstraintsStale;
  const Space* up = parent();
  if (up) {
    multiplyAffine(m_worldMatrix, up->getWorldMatrix(), m_matrix);
  } else {
    m_worldMatrix = m_matrix;
  }
}

void Transformable::animatableSet(int parameter, float value) {
  if (parameter == 16) {
    Space::animatableSet(parameter, value);
    return;
  }
  if (parameter < 0 || parameter > 15) return;
  m_matrix.m[parameter] = value;
  markTransformChanged();
}

void Transformable::setMatrix(const Matrix_float& matrix) {
  m_matrix = matrix;
  markTransformChanged();
}

void Transformable::markTransformChanged() {
  if ((m_dirty & kTransformChanged) != kTransformChanged) setDirty_(kTransformChanged);
}

const Matrix_float& Transformable::getInverseWorldMatrix() const {
  if (m_dirty & kInverseWorldStale) {
    getWorldMatrix().getInverse(m_inverseWorldMatrix);
    m_dirty &= ~kInverseWorldStale;
  }
  return m_inverseWorldMatrix;
}

void Transformable::copyTo_(Transformable& target, unsigned flags) const {
  Space::copyTo_(target, flags);
  target.m_matrix = m_matrix;
  target.markTransformChanged();
}

}  // namespace Rv::Fp
