/*
 * Records an object's saved properties in a memory buffer and loads them back on request.
 */
#include "DotMatrix/ResetSnapshot.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTTarget.h"

namespace {
constexpr u32 kAllVersions = 0xFFFFFFFF;
}

void ResetSnapshot::Take(VTTarget& object) {
  for (u32 size = kInitialSize;; size *= 2) {
    RCOReference<DataBuffer> buffer = DataBuffer::Create(size);
    DataBufferIOHandler out(buffer);
    // Each attempt writes the whole record again into a new buffer, so Save has to leave the
    // object unchanged.
    object.Save(out, kAllVersions);
    if (!out.HasOverflowed() || size >= kMaxSize) {
      buffer->SetSize(out.GetPosition());
      m_buffer = buffer;
      return;
    }
  }
}

void ResetSnapshot::Restore(VTTarget& object) const {
  if (!m_buffer) return;
  DataBufferIOHandler in(m_buffer);
  object.Load(in, kAllVersions);
}
