#pragma once
// Helpers for tests of compressed package members: test corpora, a byte
// builder for hand-made chunk streams, a walker over a chunk stream, and
// reading a whole member through Rv::RvzInputStream.
#include "rv/InputStream.h"
#include "rv/MemoryInputStream.h"
#include "rv/RvzFormat.h"
#include "rv/RvzInputStream.h"
#include "rv/SysError.h"
#include "support/TestBytes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rvtest {

// --- Corpora, reproducible from a seed.

// English-like text: words from a small vocabulary, lines and numbers.
inline std::string textCorpus(std::size_t length, std::uint32_t seed) {
  static const char* const words[] = {"the",    "ball",   "rolls",  "over", "ramp",  "flipper", "bumper", "score",
                                      "multi",  "jackpot", "lane",  "left", "right", "orbit",   "magnet", "table",
                                      "player", "extra",  "bonus",  "tilt", "drain", "spinner", "target", "lock"};
  std::uint32_t x = seed * 2654435761u + 7;
  std::string out;
  while (out.size() < length) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    const std::uint32_t r = x >> 8;
    if (r % 11 == 0) {
      out += std::to_string(r % 100000);
    } else {
      out += words[r % 24];
    }
    out += (r % 9 == 0) ? '\n' : ' ';
  }
  out.resize(length);
  return out;
}

// Runs of bytes and short repeated patterns (periods 1, 2, 4 and longer),
// with some noise between them.
inline std::string runCorpus(std::size_t length, std::uint32_t seed) {
  std::uint32_t x = seed * 2246822519u + 3;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  std::string out;
  while (out.size() < length) {
    const std::uint32_t r = next();
    const std::size_t run = 3 + (r >> 8) % 300;
    const std::size_t period = std::size_t(1) << ((r >> 4) % 5);  // 1 to 16
    std::string pattern;
    for (std::size_t i = 0; i < period; ++i) pattern += char(next() >> 24);
    for (std::size_t i = 0; i < run; ++i) out += pattern[i % period];
    if (r % 3 == 0) {
      for (int i = 0; i < 5; ++i) out += char(next() >> 24);
    }
  }
  out.resize(length);
  return out;
}

// --- Building chunk streams by hand.

struct Bytes {
  std::vector<u8> v;
  Bytes& b(std::uint32_t x) {
    v.push_back(u8(x));
    return *this;
  }
  Bytes& w(std::uint32_t x) { return b(x).b(x >> 8); }
  Bytes& t(std::uint32_t x) { return w(x).b(x >> 16); }
  Bytes& d(std::uint32_t x) { return w(x).w(x >> 16); }
  Bytes& s(const std::string& text) {
    v.insert(v.end(), text.begin(), text.end());
    return *this;
  }
  Bytes& add(const std::vector<u8>& bytes) {
    v.insert(v.end(), bytes.begin(), bytes.end());
    return *this;
  }
};

// --- Walking a chunk stream (as written; no decoding).

struct Chunk {
  s32 type = 0;
  u32 length = 0;       // unpacked
  u32 skip = 0;         // companion copies
  bool hasCrc = false;
  u32 crc = 0;
  std::string payload;  // packed bytes, or the stored bytes of type 0
};

// The chunks of a member of the given unpacked size; false when the stream
// does not parse.
inline bool walkChunks(const std::vector<u8>& bytes, s64 unpacked, s32 flags, std::vector<Chunk>& chunks) {
  const bool checked = (flags & Rv::Rvz::kCheckedFlag) != 0;
  std::size_t at = 0;
  auto get = [&](int n, u32& value) {
    if (at + std::size_t(n) > bytes.size()) return false;
    value = 0;
    for (int i = 0; i < n; ++i) value |= u32(bytes[at + std::size_t(i)]) << (8 * i);
    at += std::size_t(n);
    return true;
  };
  auto take = [&](u32 n, std::string& out) {
    if (at + n > bytes.size()) return false;
    out.assign(reinterpret_cast<const char*>(bytes.data() + at), n);
    at += n;
    return true;
  };
  s64 produced = 0;
  while (produced < unpacked) {
    Chunk c;
    u32 type;
    u32 p = 0;
    u32 ignored;
    if (!get(1, type)) return false;
    c.type = s32(type);
    switch (type) {
      case 0:
        if (!get(2, c.length) || (checked && !get(4, c.crc))) return false;
        c.hasCrc = checked;
        if (!take(c.length, c.payload)) return false;
        break;
      case 1:
      case 2:
        if (!get(2, c.length) || !get(2, p) || (checked && !get(4, c.crc))) return false;
        c.hasCrc = checked;
        if (!take(p, c.payload)) return false;
        break;
      case 3:
      case 4:
      case 13:
      case 14:
        c.length = type == 3 ? 524288u : 65536u;
        if ((type == 4 || type == 14) && !get(3, c.length)) return false;
        if (!get(3, p)) return false;
        if (checked && (!get(3, ignored) || !get(3, ignored) || !get(4, c.crc))) return false;
        c.hasCrc = checked;
        if (!take(p, c.payload)) return false;
        break;
      case 64:
      case 65: {
        const int n = type == 64 ? 2 : 4;
        if (!get(n, c.length) || !get(n, c.skip) || (checked && (!get(n, ignored) || !get(n, ignored)))) return false;
        break;
      }
      default:
        return false;
    }
    produced += c.length;
    chunks.push_back(c);
  }
  return at == bytes.size();
}

// --- Reading a member.

struct MemberRead {
  std::string data;
  Rv::SysError error;
};

// Reads a member through a fresh stream in pieces that pieceSize chooses
// (the whole rest when it is empty), stopping at the first short read.
inline MemberRead readMember(Rv::InputStream& source, s32 unpacked, s32 flags, Rv::InputStream* companion = nullptr,
                             const std::function<s32()>& pieceSize = {}) {
  Rv::RvzInputStream stream;
  stream.setStream(&source, unpacked, flags);
  stream.setCompanion(companion);
  MemberRead result;
  result.data.assign(std::size_t(unpacked), '\0');
  s32 at = 0;
  while (at < unpacked) {
    s32 want = pieceSize ? pieceSize() : unpacked - at;
    if (want > unpacked - at) want = unpacked - at;
    const s32 got = stream.read(&result.data[std::size_t(at)], want);
    at += got;
    if (got < want) break;
  }
  result.data.resize(std::size_t(at));
  result.error = stream.lastError();
  return result;
}

inline MemberRead readMember(const std::vector<u8>& bytes, s32 unpacked, s32 flags,
                             Rv::InputStream* companion = nullptr, const std::function<s32()>& pieceSize = {}) {
  Rv::MemoryInputStream source(bytes.data(), s32(bytes.size()));
  return readMember(source, unpacked, flags, companion, pieceSize);
}

}  // namespace rvtest
