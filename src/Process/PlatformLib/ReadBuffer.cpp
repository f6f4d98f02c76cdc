/*
 * Takes the write buffer's length once, at Set; a null buffer gives length 0, and the position
 * restarts at 0.
 */
#include "Process/PlatformLib/ReadBuffer.h"

#include <utility>

namespace PlatformLib {

ReadBuffer::ReadBuffer(RCOReference<WriteBuffer> w) { Set(std::move(w)); }

void ReadBuffer::Set(RCOReference<WriteBuffer> w) {
  const unsigned int length = w ? static_cast<unsigned int>(w->GetLength()) : 0;
  m_Buffer.Set(RCOReference<DataBuffer>(w), 0, length);
  m_Pos = 0;
}

}  // namespace PlatformLib
