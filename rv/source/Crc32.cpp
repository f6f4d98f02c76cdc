#include "rv/Crc32.h"

namespace Rv {

namespace {

// Slicing-by-16 tables: kTables.t[0] is the classic byte table, and
// t[k][x] is the CRC of byte x followed by k zero bytes.
struct CrcTables {
  u32 t[16][256];
};

constexpr CrcTables makeTables() {
  CrcTables tables{};
  for (u32 i = 0; i < 256; ++i) {
    u32 c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    tables.t[0][i] = c;
  }
  for (int k = 1; k < 16; ++k)
    for (int i = 0; i < 256; ++i) {
      u32 prev = tables.t[k - 1][i];
      tables.t[k][i] = (prev >> 8) ^ tables.t[0][prev & 0xFF];
    }
  return tables;
}

alignas(64) constexpr CrcTables kTables = makeTables();

inline u32 loadLe32(const u8* p) {
  return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}

}  // namespace

void crc32Kernel(const void* data, int length, u32& state) {
  if (!data || length <= 0) return;
  const u8* p = static_cast<const u8*>(data);
  const auto& t = kTables.t;
  u32 crc = state;
  std::size_t n = std::size_t(length);

  // Sixteen bytes a step. Only the first word depends on the running CRC, so
  // the lookups of the other three are combined first, off its critical path.
  while (n >= 16) {
    u32 w1 = loadLe32(p + 4);
    u32 w2 = loadLe32(p + 8);
    u32 w3 = loadLe32(p + 12);
    u32 x1 = (t[11][w1 & 0xFF] ^ t[10][(w1 >> 8) & 0xFF]) ^ (t[9][(w1 >> 16) & 0xFF] ^ t[8][w1 >> 24]);
    u32 x2 = (t[7][w2 & 0xFF] ^ t[6][(w2 >> 8) & 0xFF]) ^ (t[5][(w2 >> 16) & 0xFF] ^ t[4][w2 >> 24]);
    u32 x3 = (t[3][w3 & 0xFF] ^ t[2][(w3 >> 8) & 0xFF]) ^ (t[1][(w3 >> 16) & 0xFF] ^ t[0][w3 >> 24]);
    u32 rest = x1 ^ x2 ^ x3;
    u32 w0 = loadLe32(p) ^ crc;
    u32 x0 = (t[15][w0 & 0xFF] ^ t[14][(w0 >> 8) & 0xFF]) ^ (t[13][(w0 >> 16) & 0xFF] ^ t[12][w0 >> 24]);
    crc = x0 ^ rest;
    p += 16;
    n -= 16;
  }
  while (n-- > 0) crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
  state = crc;
}

u32 crc32(const void* data, int length) {
  u32 state = 0xFFFFFFFFu;
  crc32Kernel(data, length, state);
  return state ^ 0xFFFFFFFFu;
}

}  // namespace Rv
