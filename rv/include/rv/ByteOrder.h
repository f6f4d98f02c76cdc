#pragma once
// Fixed byte-order reads from byte buffers, byte by byte (no alignment is
// assumed).
#include "rv/Types.h"

namespace Rv {

inline u16 le16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
inline u32 le32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }
inline u64 le64(const u8* p) { return u64(le32(p)) | (u64(le32(p + 4)) << 32); }
inline u16 be16(const u8* p) { return static_cast<u16>((p[0] << 8) | p[1]); }
inline u32 be32(const u8* p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]); }
inline u64 be64(const u8* p) { return (u64(be32(p)) << 32) | u64(be32(p + 4)); }

}  // namespace Rv
