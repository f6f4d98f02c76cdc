#pragma once
// RingBuffer: write buffers carved out of one block of storage, handed out
// in order and taken back oldest first, so that steady traffic allocates
// nothing. A buffer it hands out views its stretch of the storage (it does
// not own the bytes) and has exactly the capacity asked for.
//
//   PlatformLib::RingBuffer ring(262144);
//   PlatformLib::RCOReference<PlatformLib::WriteBuffer> b = ring.GetBuffer(64, 4);
//   ...fill it, pass it on, drop it...
//
// The ring keeps its own reference to every buffer it handed out and takes
// a stretch back once only the ring holds it and every older one; a buffer
// released out of order waits for the older ones. When no free stretch is
// large enough, the buffer comes from the heap and the ring does not track
// it. A ring buffer written past its capacity grows into heap storage of
// its own; its stretch stays reserved until it is released, and the ring
// never takes that heap storage for its own.
#include "Process/PlatformLib/WriteBuffer.h"

#include "rv/DynamicArray.h"
#include "rv/Mutex.h"

namespace PlatformLib {

class RingBuffer {
 public:
  explicit RingBuffer(int size);
  ~RingBuffer();
  RingBuffer(const RingBuffer&) = delete;
  RingBuffer& operator=(const RingBuffer&) = delete;

  // Clear, then new storage of size bytes.
  void Initialize(int size);
  // Every buffer handed out is detached (its holders see an empty buffer),
  // and the storage freed.
  void Clear();
  // A buffer of capacity size, length 0, whose data lies at a multiple of
  // alignment; from the heap when the ring has no room.
  RCOReference<WriteBuffer> GetBuffer(int size, int alignment);

  int GetCapacity() const { return m_Capacity; }
  // Buffers the ring tracks (handed out and not yet taken back).
  int GetInUseCount();

 private:
  // One stretch handed out: where it lies in the storage and how long it
  // is, kept apart from the buffer, whose data may have moved to the heap.
  struct InUse {
    RCOReference<DataBuffer> buffer;
    int offset = 0;
    int size = 0;
  };

  void Reclaim();

  char* m_Storage = nullptr;
  int m_Capacity = 0;
  Rv::DynamicArray<InUse> m_InUse;
  Rv::Mutex m_Mutex;
};

}  // namespace PlatformLib
