#pragma once
// DataBuffer: a reference-counted byte block of fixed size, the storage of
// saved engine state, settings storage and profile blocks. Its content is
// not initialised. size is the number of meaningful bytes: it starts as the
// allocated size, and an owner may lower it to what it wrote (it never
// exceeds the allocation). The filled flag tells whether the block holds
// data worth reading; the block itself never reads it.
#include "Engine/RCOReference.h"
#include "Engine/ReferenceCountedObject.h"

#include "rv/Types.h"

class DataBuffer : public ReferenceCountedObject {
 public:
  explicit DataBuffer(u32 size);
  ~DataBuffer() override;

  // A new buffer in a handle (count 1).
  static RCOReference<DataBuffer> Create(u32 size) { return RCOReference<DataBuffer>(new DataBuffer(size)); }

  u8* GetData() { return m_data; }
  const u8* GetData() const { return m_data; }
  u32 GetSize() const { return m_size; }
  u32 GetCapacity() const { return m_capacity; }
  // Clamped to the allocated size.
  void SetSize(u32 size) { m_size = size < m_capacity ? size : m_capacity; }

  bool IsFilled() const { return m_filled; }
  void SetFilled(bool filled) { m_filled = filled; }

 private:
  u8* m_data;
  u32 m_size;
  bool m_filled = false;
  u32 m_capacity;
};
