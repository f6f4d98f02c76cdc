/*
 * Runs the enabled processables of one queue in list order and drops the others after the pass.
 * Each listed object stores its own index in m_queuePosition, -1 meaning not listed, so every
 * change to the list has to keep the two in step. While a pass runs, entries are only appended or
 * nulled, and Compact closes the gaps afterwards.
 */
#include "Engine/ProcessableQueue.h"

#include "Engine/VTProcessable.h"

ProcessableQueue::ProcessableQueue(s32 reserve) {
  m_entries.reserve(reserve > 0 ? reserve : 0);
  m_removed.reserve(m_entries.capacity());
}

void ProcessableQueue::Add(VTProcessableBase* p) {
  // A disabled object still waiting to be dropped keeps its place and is not added twice. The
  // enabled flag must be set after this call, since an enabled p is turned away.
  if (!p || p->m_enabled || p->m_queuePosition >= 0) return;
  p->m_queuePosition = m_entries.count();
  m_entries.add(p);
  // A pass collects at most every entry as dropped: room for that grows
  // with the list, so a pass never allocates.
  if (m_removed.capacity() < m_entries.capacity()) m_removed.reserve(m_entries.capacity());
}

void ProcessableQueue::ReserveOne() {
  ++m_reserved;
  if (m_entries.capacity() < m_reserved) {
    // From capacity 4 a fifth reservation gives 8; from 0 doubling gives nothing, so the reserved
    // count is taken.
    const s32 doubled = 2 * m_entries.capacity();
    m_entries.reserve(doubled > m_reserved ? doubled : m_reserved);
  }
  if (m_removed.capacity() < m_entries.capacity()) m_removed.reserve(m_entries.capacity());
}

void ProcessableQueue::Process(f32 dt) {
  if (m_processing) return;
  m_processing = true;
  m_removed.removeAll();
  for (s32 i = 0; i < m_entries.count(); ++i) {
    VTProcessableBase* p = m_entries[i];
    if (!p) continue;
    if (p->m_enabled) {
      // The call may append entries or destroy p, so p is not used after it.
      p->Process(dt);
    } else {
      m_removed.add(p);
    }
  }
  m_processing = false;
  Compact();
  m_removed.removeAll();
}

void ProcessableQueue::Compact() {
  // Collected entries that are still disabled are marked (position -1),
  // then one sweep drops them and the holes and renumbers the rest.
  bool sweep = m_holes > 0;
  for (s32 i = 0; i < m_removed.count(); ++i) {
    VTProcessableBase* p = m_removed[i];
    // An object enabled again since it was collected keeps its place.
    if (p && !p->m_enabled && p->m_queuePosition >= 0) {
      p->m_queuePosition = -1;
      sweep = true;
    }
  }
  if (!sweep) return;
  s32 kept = 0;
  for (s32 i = 0; i < m_entries.count(); ++i) {
    VTProcessableBase* p = m_entries[i];
    if (!p || p->m_queuePosition < 0) continue;
    p->m_queuePosition = kept;
    // Entries move forward in place, as kept never passes i: A, a hole, C becomes A, C with
    // positions 0 and 1.
    m_entries[kept++] = p;
  }
  m_entries.resize(kept);
  m_holes = 0;
}

void ProcessableQueue::Clear() {
  for (s32 i = 0; i < m_entries.count(); ++i) {
    if (m_entries[i]) m_entries[i]->m_queuePosition = -1;
  }
  m_entries.removeAll();
  m_holes = 0;
}

void ProcessableQueue::Remove(VTProcessableBase* p) {
  const s32 at = p->m_queuePosition;
  p->m_queuePosition = -1;
  // Done before the position check, so that Compact cannot reach a destroyed object even if it is
  // no longer listed.
  for (s32 i = 0; i < m_removed.count(); ++i) {
    if (m_removed[i] == p) m_removed[i] = nullptr;
  }
  if (at < 0 || at >= m_entries.count() || m_entries[at] != p) return;
  if (m_processing) {
    // Removing the entry now would shift the next one under the running index, and the pass would
    // skip it.
    m_entries[at] = nullptr;
    ++m_holes;
    return;
  }
  m_entries.removeAt(at);
  for (s32 i = at; i < m_entries.count(); ++i) {
    if (m_entries[i]) m_entries[i]->m_queuePosition = i;
  }
}
