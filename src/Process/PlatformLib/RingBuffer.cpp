#include "Process/PlatformLib/RingBuffer.h"

#include <cstdint>
#include <utility>

namespace PlatformLib {

namespace {

int roundUp(int value, int alignment) {
  const int rest = value % alignment;
  return rest == 0 ? value : value + (alignment - rest);
}

}  // namespace

RingBuffer::RingBuffer(int size) { Initialize(size); }

RingBuffer::~RingBuffer() { Clear(); }

void RingBuffer::Initialize(int size) {
  Rv::MutexLock lock(m_Mutex);
  Clear();
  m_Capacity = size > 0 ? size : 0;
  m_Storage = m_Capacity > 0 ? new char[static_cast<unsigned>(m_Capacity)] : nullptr;
}

void RingBuffer::Clear() {
  Rv::MutexLock lock(m_Mutex);
  for (s32 i = 0; i < m_InUse.count(); ++i) m_InUse[i].buffer->Detach();
  m_InUse.removeAll();
  delete[] m_Storage;
  m_Storage = nullptr;
  m_Capacity = 0;
}

int RingBuffer::GetInUseCount() {
  Rv::MutexLock lock(m_Mutex);
  return m_InUse.count();
}

void RingBuffer::Reclaim() {
  s32 n = 0;
  while (n < m_InUse.count() && m_InUse[n].buffer->GetReferenceCount() < 2) ++n;
  for (s32 i = 0; i < n; ++i) m_InUse[i].buffer->Detach();
  if (n > 0) m_InUse.removeArrayAt(0, n);
}

RCOReference<WriteBuffer> RingBuffer::GetBuffer(int size, int alignment) {
  Rv::MutexLock lock(m_Mutex);
  if (size < 0) size = 0;
  if (alignment < 1) alignment = 1;
  Reclaim();

  // An empty request takes no stretch: it would sit at the free end and
  // make the order of the stretches ambiguous.
  if (size == 0) return RCOReference<WriteBuffer>(new WriteBuffer(0));

  int start = 0;
  int end = 0;
  if (m_InUse.count() == 0) {
    end = m_Capacity < size ? m_Capacity : size;
  } else {
    const InUse& oldest = m_InUse[0];
    const InUse& newest = m_InUse[m_InUse.count() - 1];
    const int head = oldest.offset;
    const int tail = roundUp(newest.offset + newest.size, alignment);
    // Stretches are never empty, so the newest lies before the oldest only
    // once the ring has wrapped; then the room is between the two, even
    // when it is none at all.
    const bool wrapped = newest.offset < oldest.offset;
    if (wrapped) {
      start = tail;
      end = head;
    } else if (m_Capacity - tail >= size) {
      start = tail;
      end = m_Capacity;
    } else {
      const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(m_Storage);
      const std::uintptr_t misaligned = base % static_cast<std::uintptr_t>(alignment);
      start = misaligned == 0 ? 0 : static_cast<int>(static_cast<std::uintptr_t>(alignment) - misaligned);
      end = head;
    }
  }

  if (end - start < size) {
    RCOReference<WriteBuffer> heap(new WriteBuffer(size));
    heap->SetLength(0);
    return heap;
  }
  RCOReference<WriteBuffer> buffer(new WriteBuffer(0));
  buffer->SetView(m_Storage + start, 0, size);
  InUse& entry = m_InUse.add();
  entry.buffer = RCOReference<DataBuffer>(buffer);
  entry.offset = start;
  entry.size = size;
  return buffer;
}

}  // namespace PlatformLib
