#pragma once
// Little-endian writers and checked readers of the physics state stream.
#include "rv/InputStream.h"
#include "rv/Matrix3x4.h"
#include "rv/OutputStream.h"
#include "rv/Quaternion.h"
#include "rv/SysError.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

#include <bit>

namespace Physics::StateIo {

inline void writeU32(Rv::OutputStream& out, u32 v) {
  const u8 bytes[4] = {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16),
                       static_cast<u8>(v >> 24)};
  out.writeSafe(bytes, 4);
}
inline void writeS32(Rv::OutputStream& out, s32 v) { writeU32(out, static_cast<u32>(v)); }
// Big-endian, for the few records that are stored so.
inline void writeBigEndianFloat(Rv::OutputStream& out, float f) {
  const u32 v = std::bit_cast<u32>(f);
  const u8 bytes[4] = {static_cast<u8>(v >> 24), static_cast<u8>(v >> 16), static_cast<u8>(v >> 8),
                       static_cast<u8>(v)};
  out.writeSafe(bytes, 4);
}
inline void writeU8(Rv::OutputStream& out, u8 v) { out.writeSafe(&v, 1); }
inline void writeFloat(Rv::OutputStream& out, float f) { writeU32(out, std::bit_cast<u32>(f)); }
inline void writeFloats(Rv::OutputStream& out, const float* f, s32 n) {
  for (s32 i = 0; i < n; ++i) writeFloat(out, f[i]);
}
inline void writeTuple(Rv::OutputStream& out, const Rv::Tuple3_float& t) {
  writeFloat(out, t.x);
  writeFloat(out, t.y);
  writeFloat(out, t.z);
}
inline void writeQuaternion(Rv::OutputStream& out, const Rv::Quaternion_float& q) {
  writeFloat(out, q.x);
  writeFloat(out, q.y);
  writeFloat(out, q.z);
  writeFloat(out, q.w);
}

inline Rv::Vector3_float readVector(Rv::InputStream& in) {
  const float x = in.fread_le_float();
  const float y = in.fread_le_float();
  const float z = in.fread_le_float();
  return {x, y, z};
}
inline Rv::Point3_float readPoint(Rv::InputStream& in) { return Rv::Point3_float(readVector(in)); }
inline Rv::Quaternion_float readQuaternion(Rv::InputStream& in) {
  Rv::Quaternion_float q;
  q.x = in.fread_le_float();
  q.y = in.fread_le_float();
  q.z = in.fread_le_float();
  q.w = in.fread_le_float();
  return q;
}

// Refuses the state: corrupt data to the stream's error handler, which does
// not return.
[[noreturn]] inline void refuse(Rv::InputStream& in, const char* what) {
  in.setLastError(Rv::SysError(Rv::SysError::CorruptData, 0));
  in.failRead(what);
}

// A count or index read as s32 and checked to lie in [0, limit).
inline s32 readIndex(Rv::InputStream& in, s32 limit, const char* what) {
  const s32 v = in.fread_le_s32();
  if (v < 0 || v >= limit) refuse(in, what);
  return v;
}

}  // namespace Physics::StateIo
