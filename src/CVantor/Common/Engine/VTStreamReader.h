#pragma once
// VTStreamReader: the reader of the binary skeleton stream and of the
// value providers' stream forms. Multi-byte integers are little-endian;
// strings carry a u8 length (8-bit: bytes; UCS-2: units of 2 bytes,
// little-endian). A read that finds the stream short reports false (or
// returns what arrived, zero-filled) and marks the reader failed.
#include "Engine/VTBlockAllocator.h"
#include "Engine/VTStr.h"
#include "Engine/VTUcs2.h"

#include "rv/InputStream.h"
#include "rv/Types.h"

class VTStreamReader {
 public:
  explicit VTStreamReader(Rv::InputStream& stream) : m_stream(stream) {}

  // n raw bytes into dst; false (and the missing bytes zero) when the
  // stream ends first.
  bool ReadLE(void* dst, int n);
  // Little-endian integers assembled byte by byte (0 on a short read).
  u16 ReadU16();
  u32 ReadU32();
  u64 ReadU64();

  // A u8 length, then that many bytes: an owned copy.
  VTStr ReadStr();
  // The same, carved from the allocator (no owned copy on the way).
  VTStr ReadStr(VTBlockAllocator& allocator);
  // A u8 count, then that many little-endian code units: an owned copy.
  VTUcs2 ReadUcs2();

  bool HasFailed() const { return m_failed; }
  Rv::InputStream& GetStream() { return m_stream; }

 private:
  Rv::InputStream& m_stream;
  bool m_failed = false;
};
