// Compressed package members over arbitrary bytes. The input is a header
// (entry flags, u24 unpacked size, a read-size seed, u24 companion length),
// the companion's bytes and a chunk stream (tools/rvzpack --fuzz-input
// writes such inputs).
//
// - Normally the chunk stream is read through Rv::RvzInputStream in pieces
//   the seed chooses, from memory or from a source with a tiny buffer: it
//   must never read outside its data, never produce more than the member,
//   and fail only with codes 1, 2 or 4.
// - With flag bit 3 set, the rest of the input is content instead: packed
//   with the writers (as differences against the companion when bit 6 is
//   set) and read back, it must come out unchanged.
#include "lib/RvzWriter.h"
#include "rv/MemoryInputStream.h"
#include "rv/RvzFormat.h"
#include "rv/RvzInputStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// A source that delivers at most 5 bytes a read through a 7-byte buffer, so
// that packed bytes are never whole in its window.
class TrickleSource : public Rv::InputStream {
 public:
  TrickleSource(const u8* data, s32 length) : m_data(data), m_length(length) { allocateBuffer_(7); }
  s32 lread(void* memory, s32 count, Rv::SysError& error) override {
    s32 n = m_length - m_at;
    if (n > count) n = count;
    if (n > 5) n = 5;
    if (n <= 0) {
      error.set(Rv::SysError::EndOfData, 0);
      return 0;
    }
    std::memcpy(memory, m_data + m_at, static_cast<size_t>(n));
    m_at += n;
    return n;
  }

 private:
  const u8* m_data;
  s32 m_length;
  s32 m_at = 0;
};

// Reads the whole member in pieces; returns the bytes produced.
std::vector<u8> readAll(Rv::InputStream& source, s32 unpacked, s32 flags, Rv::InputStream* companion, u32 seed) {
  Rv::RvzInputStream stream;
  stream.setStream(&source, unpacked, flags);
  stream.setCompanion(companion);
  std::unique_ptr<u8[]> out(new u8[static_cast<size_t>(unpacked) + 1]);
  s32 at = 0;
  u32 x = seed * 2654435761u + 1;
  while (at < unpacked) {
    x = x * 1664525u + 1013904223u;
    s32 want = (x >> 28) < 4 ? s32(1 + (x >> 8) % 16) : s32(1 + (x >> 8) % 70000);
    if (want > unpacked - at) want = unpacked - at;
    const s32 got = stream.read(out.get() + at, want);
    check(got >= 0 && got <= want);
    at += got;
    if (got < want) {
      const int code = stream.lastError().code();
      check(code == 1 || code == 2 || code == 4);
      check(stream.read(out.get(), 1) == 0);  // a failed member stays failed
      break;
    }
  }
  check(stream.remaining() == unpacked - at);
  return std::vector<u8>(out.get(), out.get() + at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > (1 << 20)) return 0;
  const s32 flags = data[0];
  const s32 unpacked = s32(u32(data[1]) | (u32(data[2]) << 8) | (u32(data[3]) << 16)) & 0x1FFFFF;
  const u32 seed = data[4];
  u32 companionLength = u32(data[5]) | (u32(data[6]) << 8) | (u32(data[7]) << 16);
  if (companionLength > size - 8) companionLength = u32(size - 8);
  const u8* companion = data + 8;
  const u8* rest = companion + companionLength;
  const s32 restLength = s32(size - 8 - companionLength);
  Rv::MemoryInputStream companionStream(companion, s32(companionLength));

  if (flags & 0x08) {
    if (restLength > 16384) return 0;
    const s32 packFlags = flags & ~0x08;
    RvTools::RvzWriter writer(packFlags);
    if (packFlags & Rv::Rvz::kCompanionFlag) {
      writer.packAgainst(rest, restLength, companion, companionLength);
    } else {
      writer.pack(rest, restLength);
    }
    check(writer.unpackedSize() == restLength);
    Rv::MemoryInputStream source(writer.bytes().data(), s32(writer.bytes().size()));
    const std::vector<u8> back = readAll(source, restLength, packFlags, &companionStream, seed);
    check(back.size() == size_t(restLength) && (restLength == 0 || std::memcmp(back.data(), rest, back.size()) == 0));
    return 0;
  }

  Rv::MemoryInputStream memory(rest, restLength);
  TrickleSource trickle(rest, restLength);
  Rv::InputStream& source = (seed & 1) ? static_cast<Rv::InputStream&>(trickle) : memory;
  readAll(source, unpacked, flags, (seed & 2) ? nullptr : &companionStream, seed);
  return 0;
}
