/*
 * Hands out integer slots under a mutex, reusing the one at the end of the free list before
 * raising m_count, so count() never falls and still includes freed slots.
 */
#include "rv/graphics/SimpleMeshSurfaceRepository.h"

namespace Rv {

SimpleMeshSurfaceRepository simpleMeshSurfaceRepository;

s32 SimpleMeshSurfaceRepository::add() {
  MutexLock lock(m_mutex);
  if (!m_free.isEmpty()) {
    const s32 slot = m_free[m_free.count() - 1];
    m_free.remove();
    return slot;
  }
  return m_count++;
}

void SimpleMeshSurfaceRepository::remove(s32 slot) {
  MutexLock lock(m_mutex);
  m_free.add(slot);
}

s32 SimpleMeshSurfaceRepository::count() {
  MutexLock lock(m_mutex);
  return m_count;
}

s32 SimpleMeshSurfaceRepository::freeCount() {
  MutexLock lock(m_mutex);
  return m_free.count();
}

}  // namespace Rv
