/*
 * Appends every value to one growing string and returns the writer, so a record is written as a
 * chain of calls in field order. Wider numbers are split down to u8_, which keeps the low eight
 * bits and drops higher ones unchecked.
 */
#pragma once
// Building binary test records by hand: numbers appended in either byte
// order.
#include "rv/Types.h"

#include <bit>
#include <string>

namespace rvtest {

class ByteWriter {
 public:
  ByteWriter& u8_(u32 v) {
    bytes += char(v & 0xFF);
    return *this;
  }
  ByteWriter& le16(u32 v) { return u8_(v).u8_(v >> 8); }
  ByteWriter& be16(u32 v) { return u8_(v >> 8).u8_(v); }
  ByteWriter& le32(u32 v) { return le16(v).le16(v >> 16); }
  // be32(0x01020304) writes 0x0102 then 0x0304, giving bytes 01 02 03 04.
  ByteWriter& be32(u32 v) { return be16(v >> 16).be16(v); }
  ByteWriter& leF(float f) { return le32(std::bit_cast<u32>(f)); }
  ByteWriter& beF(float f) { return be32(std::bit_cast<u32>(f)); }
  // In the given byte order.
  ByteWriter& w16(u32 v, bool bigEndian) { return bigEndian ? be16(v) : le16(v); }
  ByteWriter& w32(u32 v, bool bigEndian) { return bigEndian ? be32(v) : le32(v); }
  ByteWriter& wF(float f, bool bigEndian) { return w32(std::bit_cast<u32>(f), bigEndian); }
  ByteWriter& raw(const std::string& more) {
    bytes += more;
    return *this;
  }
  ByteWriter& zeros(size_t n) {
    bytes.append(n, '\0');
    return *this;
  }

  std::string bytes;
};

}  // namespace rvtest
