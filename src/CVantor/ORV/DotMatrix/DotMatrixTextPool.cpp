#include "DotMatrix/DotMatrixTextPool.h"

#include "Engine/VTGlobalMemoryHolderManager.h"

namespace {
// Set once the pool is destroyed at program exit: texts released by objects
// that outlive it are not handed back to it.
bool s_poolGone = false;
}  // namespace

s32 VTDotMatrixText::RemoveRef() {
  if (refCount <= 0) return 0;  // not held: nothing to release
  --refCount;
  if (refCount == 0 && !s_poolGone) VTDotMatrixTextPool::Get().m_freeList.add(this);
  return refCount;
}

void VTDotMatrixTextRef::Set(VTDotMatrixText* t) {
  if (t == m_text) return;
  if (t) t->AddRef();
  VTDotMatrixText* old = m_text;
  m_text = t;
  RemoveRef(old);
}

struct VTDotMatrixTextPoolHolder {
  VTDotMatrixTextPool pool;
};

VTDotMatrixTextPool& VTDotMatrixTextPool::Get() {
  static VTDotMatrixTextPoolHolder holder;
  return holder.pool;
}

void VTDotMatrixTextPool::CleanupGlobalMemory() { Get().Shutdown(); }

namespace {
[[maybe_unused]] const bool s_registered =
    VTGlobalMemoryHolderManager::Get().Register(&VTDotMatrixTextPool::CleanupGlobalMemory);
}  // namespace

// The free texts go with the pool at program exit (texts still held then
// belong to objects that outlive the pool and are left alone).
VTDotMatrixTextPool::~VTDotMatrixTextPool() {
  Shutdown();
  s_poolGone = true;
}

VTDotMatrixText* VTDotMatrixTextPool::Acquire() {
  if (m_freeList.count() > 0) {
    VTDotMatrixText* t = m_freeList[m_freeList.count() - 1];
    m_freeList.removeAt(m_freeList.count() - 1);
    return t;
  }
  ++m_made;
  return new VTDotMatrixText();
}

void VTDotMatrixTextPool::Reserve(s32 texts, s32 glyphs) {
  for (s32 i = 0; i < m_freeList.count(); ++i) {
    if (m_freeList[i]->capacity() < glyphs) m_freeList[i]->setBufferSize(static_cast<u32>(glyphs));
  }
  const s32 missing = texts - m_freeList.count();
  m_freeList.reserve(m_made + (missing > 0 ? missing : 0));
  while (m_freeList.count() < texts) {
    auto* t = new VTDotMatrixText();
    ++m_made;
    t->setBufferSize(static_cast<u32>(glyphs));
    m_freeList.add(t);
  }
}

void VTDotMatrixTextPool::Shutdown() {
  for (s32 i = 0; i < m_freeList.count(); ++i) delete m_freeList[i];
  m_made -= m_freeList.count();
  m_freeList = Rv::DynamicArray<VTDotMatrixText*>();
}
