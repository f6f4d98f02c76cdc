#pragma once
// Adapters that let the 8-bit printers write into UCS-2 output, and a
// buffered stream stand in for an Rv::OutputStream.
//
// The CharToUcs2 adapters widen each byte to a 16-bit unit as a signed
// value (0x80-0xFF become 0xFF80-0xFFFF). Their writeRaw is writeSafe,
// close does nothing, and their position is the wrapped stream's.
#include "rv/BufferedOutputStream.h"
#include "rv/OutputStream.h"
#include "rv/Types.h"

namespace Rv {

inline u16 widenByte(char byte) { return static_cast<u16>(static_cast<s16>(static_cast<s8>(byte))); }

// Widens into the wrapped stream in chunks of 256 units.
class CharToUcs2_OutputStream_OutputStreamWrapper : public OutputStream {
 public:
  explicit CharToUcs2_OutputStream_OutputStreamWrapper(OutputStream& target) : m_target(target) {}

  void writeSafe(const void* data, s32 count) override;
  s32 position() override { return m_target.position(); }

 private:
  OutputStream& m_target;
};

// Widens unit by unit into a buffered stream, through its inline path.
class CharToUcs2_BufferedOutputStream_OutputStreamWrapper : public OutputStream {
 public:
  explicit CharToUcs2_BufferedOutputStream_OutputStreamWrapper(BufferedOutputStream& target) : m_target(target) {}

  void writeSafe(const void* data, s32 count) override {
    const char* p = static_cast<const char*>(data);
    for (s32 i = 0; i < count; ++i) {
      const u16 unit = widenByte(p[i]);
      m_target.writeSafe(&unit, 2);
    }
  }
  // The wrapped stream's target position plus what waits in its buffer.
  s32 position() override { return m_target.position(); }

 private:
  BufferedOutputStream& m_target;
};

// Passes bytes unchanged into a buffered stream.
class BufferedOutputStream_OutputStreamWrapper : public OutputStream {
 public:
  explicit BufferedOutputStream_OutputStreamWrapper(BufferedOutputStream& target) : m_target(target) {}

  void writeSafe(const void* data, s32 count) override { m_target.writeSafe(data, count); }
  void fill(char byte, s32 count) override { m_target.fill(byte, count); }
  s32 position() override { return m_target.position(); }

 private:
  BufferedOutputStream& m_target;
};

}  // namespace Rv
