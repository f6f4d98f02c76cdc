#pragma once
// Rv::MemoryInputStream: an input stream over the caller's block of memory
// (not owned). The window covers the whole block, so reads never reach the
// source; positioning moves within the block.
#include "rv/InputStream.h"
#include "rv/Types.h"

namespace Rv {

class MemoryInputStream : public InputStream {
 public:
  MemoryInputStream() = default;
  MemoryInputStream(const void* data, s32 length) { set(data, length); }

  // Reads the block from its start; a null block reads nothing.
  void set(const void* data, s32 length) { setm_(data, length); }
  void clear() { setm_(nullptr, 0); }
  bool isEmpty() const { return m_buffer == nullptr; }
  s32 length() const { return static_cast<s32>(m_sourcePosition); }

  s32 lread(void* memory, s32 count, SysError& error) override;
  bool lseekSet(s64 position, SysError& error) override;
  void lsetWholeArea() override;
};

}  // namespace Rv
