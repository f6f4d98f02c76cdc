#pragma once
// Big-endian writers of the table host's element records (lamps, lamp
// controllers, toys, animation players): 4-byte floats and integers and
// 1-byte flags. The readers are the input stream's own fread_be_* calls.
#include "rv/OutputStream.h"
#include "rv/Types.h"

#include <bit>

namespace Table::StateIo {

inline void writeBeU32(Rv::OutputStream& out, u32 v) {
  const u8 bytes[4] = {u8(v >> 24), u8(v >> 16), u8(v >> 8), u8(v)};
  out.writeSafe(bytes, 4);
}
inline void writeBeS32(Rv::OutputStream& out, s32 v) { writeBeU32(out, u32(v)); }
inline void writeBeFloat(Rv::OutputStream& out, float f) { writeBeU32(out, std::bit_cast<u32>(f)); }
inline void writeByte(Rv::OutputStream& out, u8 v) { out.writeSafe(&v, 1); }

}  // namespace Table::StateIo
