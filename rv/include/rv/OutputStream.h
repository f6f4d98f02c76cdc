#pragma once
// Rv::OutputStream: the abstract byte output of the library (files, memory,
// the formatter's adapters). Write errors are the stream's business; the
// callers do not check them.
#include "rv/Types.h"

namespace Rv {

class OutputStream {
 public:
  OutputStream() = default;
  virtual ~OutputStream() = default;
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  virtual void close() {}
  // One write attempt; returns the bytes written. The base class writes
  // through writeSafe.
  virtual s32 writeRaw(const void* data, s32 count);
  // Writes all count bytes (as far as the stream can).
  virtual void writeSafe(const void* data, s32 count) = 0;
  // The current position, in the stream's own unit.
  virtual s32 position() = 0;
  // Positioning; the base class does not support it (false).
  virtual bool seekSet(s32 position);
  virtual bool seekCurrent(s32 offset);
  // Writes the byte count times; the base class through writeSafe in
  // chunks of up to 1024 bytes.
  virtual void fill(char byte, s32 count);
};

}  // namespace Rv
