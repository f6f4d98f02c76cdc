/*
 * Appends one packet buffer's bytes to another at its write position; a null source changes
 * nothing.
 */
#include "Process/PlatformLib/WriteBuffer.h"

namespace PlatformLib {

WriteBuffer::WriteBuffer(int size) : DataBuffer(size) {}

WriteBuffer::~WriteBuffer() = default;

void WriteBuffer::Write(RCOReference<WriteBuffer> other) {
  if (!other) return;
  DataBuffer::Write(m_WritePos, other->GetLength(), other->GetData());
}

}  // namespace PlatformLib
