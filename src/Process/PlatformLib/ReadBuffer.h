#pragma once
// ReadBuffer: a read position over a SubBuffer, the form in which received
// packets are parsed. A value type, copied freely: copies share the bytes
// and keep the buffer they view alive, each with its own position. The
// reads are those of DataBuffer at the read position.
#include "Process/PlatformLib/SubBuffer.h"
#include "Process/PlatformLib/WriteBuffer.h"

namespace PlatformLib {

class ReadBuffer {
 public:
  // An empty view, position 0.
  ReadBuffer() = default;
  // All bytes in use of w, position 0.
  explicit ReadBuffer(RCOReference<WriteBuffer> w);
  void Set(RCOReference<WriteBuffer> w);

  int Read(int n, char* dst) { return m_Buffer.View().Read(m_Pos, n, dst); }
  signed char ReadInt8() { return m_Buffer.View().ReadInt8(m_Pos); }
  unsigned char ReadUInt8() { return m_Buffer.View().ReadUInt8(m_Pos); }
  unsigned short ReadUInt16() { return m_Buffer.View().ReadUInt16(m_Pos); }
  unsigned int ReadUInt32() { return m_Buffer.View().ReadUInt32(m_Pos); }
  unsigned long long ReadUInt64() { return m_Buffer.View().ReadUInt64(m_Pos); }
  Rv::PureString ReadRvString1L() { return m_Buffer.View().ReadRvString1L(m_Pos); }

  int GetPosition() const { return m_Pos; }
  void SetPosition(int pos) { m_Pos = pos; }
  int GetLength() const { return m_Buffer.GetLength(); }
  // Bytes between the position and the end (0 past the end).
  int GetRemaining() const {
    const int length = GetLength();
    return m_Pos >= 0 && m_Pos < length ? length - m_Pos : 0;
  }
  SubBuffer& GetSubBuffer() { return m_Buffer; }

 private:
  int m_Pos = 0;
  SubBuffer m_Buffer;
};

}  // namespace PlatformLib
