/*
 * Implements the scene graph node: a named, optionally visible element of a parent/child tree with
 * a lazily computed world matrix and visibility. Changes do not recompute anything; setDirty_
 * marks caches stale down the subtree, and getWorldMatrix and calculateVisibilityCache_ rebuild
 * them on request, parents first. Both the children and the dependents are intrusive doubly linked
 * lists, so each node or dependent sits in at most one list at a time. Dependents hear when the
 * world matrix goes stale and when the node dies. Kind-specific loading and saving goes through
 * visitors that are probed with dynamic_cast.
 */
#include "rv/scene/Space.h"

#include "SceneRead.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/Renderable.h"

namespace Rv::Fp {

// --- Dependents.

SpaceDependent::~SpaceDependent() {
  // Leaves the watched node's list, which would otherwise keep a pointer to a destroyed dependent.
  if (m_space) m_space->removeDependent(*this);
}

void SpaceDependent::spaceDied(Space&) {}

// --- Creators and visitors.

Space_creator::~Space_creator() = default;

// A bare Space cannot be built from a stream, so a stream that names this type is refused as
// corrupt.
Space* Space_creator::create(InputStream& stream, ModelMeta&) {
  detail::corrupt(stream, "abstract scene node type in stream");
}

Space_loadVisitor::~Space_loadVisitor() = default;
Space_saveVisitor::~Space_saveVisitor() = default;

// --- Construction.

Space::Space() = default;

Space::Space(InputStream& stream, ModelMeta& meta) { load(stream, meta); }

// Only the address of local is stored here. Transformable passes its own matrix, which is not
// constructed yet at this point, so load must not read through it.
Space::Space(InputStream& stream, ModelMeta& meta, Matrix_float& local) : m_localMatrix(&local) {
  load(stream, meta);
}

void Space::load(InputStream& stream, ModelMeta& meta) {
  // Registered before its fields are read; look-at constraints later find their target by index in
  // this table.
  tModelMeta<Tc>::of(meta).addSpace(*this);
  const u32 flags = stream.fread_le_u32();
  // Bit 0 means hidden: flags of 1 give an invisible node, flags of 0 or 2 a visible one.
  m_visible = (flags & 1) == 0;
  stream.fread_le_u32();  // reserved
  stream.fread_1ln(m_name);
  m_passMask = stream.fread_le_u32();
  m_userFlags = stream.fread_le_u32();
  stream.fread_4ln(m_userText);
  const s32 size = detail::readSize(stream, "scene node user data larger than the file");
  if (size > 0) detail::readBlock(stream, m_userData, size);
}

Space::~Space() {
  // Children are detached, not deleted. Dependents come last, and each is unlinked before
  // spaceDied, so its handler no longer refers to this node's list. Taking the first entry anew on
  // each round tolerates handlers that change the list.
  remove();
  unlinkChildren();
  while (SpaceDependent* dependent = m_firstDependent) {
    removeDependent(*dependent);
    dependent->spaceDied(*this);
  }
}

void Space::unlinkChildren() {
  while (m_firstChild) m_firstChild->remove();
}

// --- Animation.

u32 Space::animatableCategory() const { return kAnimatableCategorySpace; }

void Space::animatableSet(int, bool value) { setVisible(value); }

// Exactly 0.5 hides the node; 0.6 shows it.
void Space::animatableSet(int, float value) { setVisible(value > 0.5f); }

// --- Kind operations with a default.

void Space::addTo(Scene& scene) {
  if (m_renderable) m_renderable->addTo(*this, scene);
}

void Space::removeFrom(Scene& scene) {
  if (m_renderable) m_renderable->removeFrom(*this, scene);
}

void Space::addTo(ModelMeta& meta) {
  tModelMeta<Tc>::of(meta).addSpace(*this);
  meta.addAnimatable(*this);
}

void Space::accept(AcyclicVisitor&) {}
void Space::accept(AcyclicVisitor&) const {}

bool Space::load(int value, InputStream& stream, AcyclicVisitor& visitor) {
  auto* hook = dynamic_cast<Space_loadVisitor*>(&visitor);
  // False means the visitor has no hook for this kind, and the stream has not been touched.
  if (!hook) return false;
  hook->load(*this, value, stream);
  return true;
}

bool Space::saveSize(int& size, AcyclicVisitor& visitor) const {
  auto* hook = dynamic_cast<Space_saveVisitor*>(&visitor);
  // On false, size keeps the caller's value.
  if (!hook) return false;
  size = hook->saveSize(*this);
  return true;
}

bool Space::save(BufferedOutputStream& stream, AcyclicVisitor& visitor) const {
  auto* hook = dynamic_cast<Space_saveVisitor*>(&visitor);
  if (!hook) return false;
  hook->save(*this, stream);
  return true;
}

void Space::resolveReferences(ModelMeta&) {}

void Space::resolveCopy(const ModelMeta&, const ModelMeta&) {}
void Space::unloadStaticData() {}
void Space::reloadStaticData_pass1() {}
void Space::reloadStaticData_pass2() {}

bool Space::childVisible_(const Camera& camera, const Space*) const {
  if (!m_parent) return true;
  // Tests the ancestors' own flags, not this node's, and bypasses the visibility cache.
  if (!m_parent->m_visible) return false;
  return m_parent->childVisible_(camera, this);
}

void Space::setDirty_(u32 bits) {
  // Must be worked out before the bits are merged, or it would always be false. Dependents are
  // told only when the world matrix turns from fresh to stale, which also ends notification
  // cycles.
  const bool worldNewlyStale = (bits & kWorldStale) && !(m_dirty & kWorldStale);
  m_dirty |= bits;
  if (worldNewlyStale) {
    for (SpaceDependent* d = m_firstDependent; d; d = d->m_nextDependent) d->spaceChanged();
  }
  for (Space* child = m_firstChild; child; child = child->m_nextSibling) {
    // A child that already has all the bits is skipped with its subtree: refreshing a cache
    // refreshes the parent's first, so nothing below a stale node is fresh.
    if ((child->m_dirty & bits) != bits) child->setDirty_(bits);
  }
}

// --- Tree.

void Space::appendChild(Space& child) {
  // Also covers a node that is already a child here: with children A and B, appending A gives B,
  // A.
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
  if (child.m_dirty != kAllDirty) child.setDirty_(kAllDirty);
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
  // World matrix and visibility depended on the old parent, so the whole subtree goes stale.
  if (m_dirty != kAllDirty) setDirty_(kAllDirty);
}

// --- Visibility.

void Space::setVisible(bool visible) {
  if (m_visible == visible) return;
  m_visible = visible;
  if (!(m_dirty & kVisibilityStale)) setDirty_(kVisibilityStale);
}

void Space::calculateVisibilityCache_() const {
  m_dirty &= ~kVisibilityStale;
  if (m_parent) {
    // The parent is brought up to date first; one hidden ancestor then makes every node below it
    // invisible, whatever its own flag says.
    if (m_parent->m_dirty & kVisibilityStale) m_parent->calculateVisibilityCache_();
    if (!m_parent->m_visibleCache) {
      m_visibleCache = false;
      return;
    }
  }
  m_visibleCache = m_visible;
}

// --- Matrices.

const Matrix_float& Space::getWorldMatrix() const {
  if (m_dirty & kWorldStale) {
    calculateWorldMatrix_();
    // Cleared after the calculation, so a nested call during it calculates again instead of
    // returning the old matrix.
    m_dirty &= ~kWorldStale;
  }
  return m_worldMatrix;
}

// --- Renderable and dependents.

void Space::setRenderable(Renderable* renderable) { m_renderable = renderable; }

void Space::addDependent(SpaceDependent& dependent) {
  // A dependent watches one node at a time, so adding it here takes it away from the previous one.
  if (dependent.m_space) dependent.m_space->removeDependent(dependent);
  dependent.m_space = this;
  dependent.m_previousDependent = m_lastDependent;
  dependent.m_nextDependent = nullptr;
  if (m_lastDependent) {
    m_lastDependent->m_nextDependent = &dependent;
  } else {
    m_firstDependent = &dependent;
  }
  m_lastDependent = &dependent;
}

void Space::removeDependent(SpaceDependent& dependent) {
  // The links belong to another node's list in this case; unlinking here would damage both.
  if (dependent.m_space != this) return;
  if (dependent.m_previousDependent) {
    dependent.m_previousDependent->m_nextDependent = dependent.m_nextDependent;
  } else {
    m_firstDependent = dependent.m_nextDependent;
  }
  if (dependent.m_nextDependent) {
    dependent.m_nextDependent->m_previousDependent = dependent.m_previousDependent;
  } else {
    m_lastDependent = dependent.m_previousDependent;
  }
  dependent.m_space = nullptr;
  dependent.m_previousDependent = dependent.m_nextDependent = nullptr;
}

// --- Copying.

void Space::copyTo_(Space& target, unsigned flags) const {
  // Without bit 0 the target's name is emptied, not kept.
  target.m_name = (flags & 1) ? m_name : IString();
  target.m_passMask = m_passMask;
  target.m_userFlags = m_userFlags;
  target.m_userText = m_userText;
  target.m_userData = m_userData;
  for (s32 i = 0; i < kAppSlots; ++i) target.m_appSlots[i] = m_appSlots[i];
  // Goes through setVisible so that the target's subtree is marked stale as well.
  if (target.m_visible != m_visible) target.setVisible(m_visible);
  target.m_renderEnabled = m_renderEnabled;
}

}  // namespace Rv::Fp
