#pragma once
// WriteBuffer: a DataBuffer with a write position of its own (0 at
// construction), the form in which packets are built. Pooled separately
// from DataBuffer.
//
//   RCOReference<WriteBuffer> packet(new WriteBuffer());
//   packet->WriteUInt8(packet->WritePosition(), 7);
#include "Process/PlatformLib/DataBuffer.h"

namespace PlatformLib {

class WriteBuffer : public DataBuffer, public PooledObject<WriteBuffer> {
 public:
  using PooledObject<WriteBuffer>::operator new;
  using PooledObject<WriteBuffer>::operator delete;

  explicit WriteBuffer(int size = 0);
  ~WriteBuffer() override;

  // Appends the bytes in use of other (which may be this buffer) at the
  // write position and advances it.
  void Write(RCOReference<WriteBuffer> other);
  using DataBuffer::Write;

  int& WritePosition() { return m_WritePos; }
  int GetWritePosition() const { return m_WritePos; }
  void SetWritePosition(int pos) { m_WritePos = pos; }

 private:
  int m_WritePos = 0;
};

}  // namespace PlatformLib
