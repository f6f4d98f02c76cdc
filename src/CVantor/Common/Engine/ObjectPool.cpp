/*
 * Keeps freed cells on a list and hands them out again before asking the heap. The live count
 * rises in Alloc and falls in Free, and Reserve relies on it to know how many cells exist.
 */
#include "Engine/ObjectPool.h"

#include "Engine/VTPoolThreadCheck.h"

ObjectPool::ObjectPool(s32 objectSize, s32 reserve) : m_objectSize(objectSize) { m_freeList.reserve(reserve); }

ObjectPool::~ObjectPool() = default;

void* ObjectPool::Alloc(int size) {
  VTPoolThreadCheck::Check();
  if (size > m_objectSize) Rv::unreachable("object pool: request larger than its cells");
  ++m_liveCount;
  if (!m_freeList.isEmpty()) {
    void* cell = m_freeList.last();
    m_freeList.remove();
    return cell;
  }
  return ::operator new(static_cast<std::size_t>(size > 0 ? size : 1));
}

void ObjectPool::Free(void* p) {
  VTPoolThreadCheck::Check();
  m_freeList.add(p);
  --m_liveCount;
}

void ObjectPool::Reserve(s32 cells) {
  VTPoolThreadCheck::Check();
  // The list gets its room before it is filled. With 3 live and 2 free cells, Reserve(8) then
  // makes 3 more.
  m_freeList.reserve(cells);
  while (m_liveCount + m_freeList.count() < cells) {
    m_freeList.add(::operator new(static_cast<std::size_t>(m_objectSize > 0 ? m_objectSize : 1)));
  }
}

void ObjectPool::Shutdown() {
  for (s32 i = 0; i < m_freeList.count(); ++i) ::operator delete(m_freeList[i]);
  m_freeList = Rv::DynamicArray<void*>();
  m_liveCount = 0;
}
