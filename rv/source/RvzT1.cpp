// The T1 chunk decoder (types 3 and 4): a sequence of stored or coded
// blocks whose lengths add up to the chunk's unpacked length.
#include "RvzCopy.h"
#include "rv/RvzCodecs.h"
#include "rv/RvzFormat.h"

#include <cstring>

namespace Rv {

namespace {

// Filled at compile time, so the match loop looks up a slot's base and extra bit count instead of
// working them out.
struct OffsetSlots {
  u32 base[Rvz::kT1OffsetSlots];
  u8 extra[Rvz::kT1OffsetSlots];
  constexpr OffsetSlots() : base(), extra() {
    for (s32 s = 0; s < Rvz::kT1OffsetSlots; ++s) {
      base[s] = Rvz::t1SlotBase(s);
      extra[s] = static_cast<u8>(Rvz::t1SlotExtra(s));
    }
  }
};
constexpr OffsetSlots kSlots;

}  // namespace

// A block header is one bit for the form of the length, the length, and one bit for coded or
// stored. Coded blocks follow on at the next bit, without alignment.
bool RvzT1Decoder::decompress(const u8* packed, s32 packedLength, u8* output, s32 length) {
  InputBitStream_Memory bits(packed, packedLength);
  s32 out = 0;
  while (out < length) {
    bits.refill();
    s32 blockLength;
    if (bits.take(1)) {
      blockLength = static_cast<s32>(bits.take(24));
    } else {
      // The short form counts units of 1024 bytes: a field of 3 gives 4096, and the largest, 511,
      // gives 524288.
      blockLength = (static_cast<s32>(bits.take(9)) + 1) * 1024;
    }
    const bool coded = bits.take(1) != 0;
    // An exact length of 0 is accepted and produces nothing; the overrun test ends a run of such
    // blocks.
    if (bits.overran() || blockLength > length - out) return false;
    const s32 end = out + blockLength;
    if (!coded) {
      // Stored bytes begin at a byte boundary. memcpy goes around the bit reader, so seekToByte
      // must move it past them before the next header.
      bits.alignToByte();
      const s64 at = bits.bytePosition();
      if (bits.overran() || blockLength > bits.length() - at) return false;
      std::memcpy(output + out, packed + at, static_cast<std::size_t>(blockLength));
      bits.seekToByte(at + blockLength);
    } else if (!codedBlock(bits, output, out, end)) {
      return false;
    }
    out = end;
  }
  return true;
}

// Decodes one block into output[start..end). Tables and recent offsets are set up anew for each
// block, but matches may reach back into earlier blocks, since offsets are checked against the
// chunk's start.
bool RvzT1Decoder::codedBlock(InputBitStream_Memory& bits, u8* output, s32 start, s32 end) {
  // The code-length alphabet, then the main and offset tables in it.
  u8 alphabet[Rvz::kCodeLengthSymbols];
  for (s32 i = 0; i < Rvz::kCodeLengthSymbols; ++i) {
    bits.refill();
    alphabet[i] = static_cast<u8>(bits.take(3));
  }
  if (!m_codeLengths.build(alphabet, Rvz::kCodeLengthSymbols)) return false;

  constexpr s32 kTotal = Rvz::kT1MainSymbols + Rvz::kT1OffsetSymbols;
  u8 lengths[kTotal];
  u8 last = 0;  // the last non-zero length
  // Both tables' lengths form one sequence, so a run may cross from the main table into the offset
  // table.
  for (s32 i = 0; i < kTotal;) {
    bits.refill();
    const s32 symbol = m_codeLengths.decode(bits);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[i++] = static_cast<u8>(symbol);
      if (symbol) last = static_cast<u8>(symbol);
      continue;
    }
    s32 run;
    u8 value = 0;
    // 16 repeats the last non-zero length 3 to 6 times, 17 writes 3 to 10 zeros, and 18 writes 11
    // to 138. After lengths 5, 0, a 16 with extra bits 1 writes four 5s, not zeros.
    if (symbol == 16) {
      run = 3 + static_cast<s32>(bits.take(2));
      value = last;
    } else if (symbol == 17) {
      run = 3 + static_cast<s32>(bits.take(3));
    } else {
      run = 11 + static_cast<s32>(bits.take(7));
    }
    if (run > kTotal - i) return false;
    std::memset(lengths + i, value, static_cast<std::size_t>(run));
    i += run;
  }
  if (bits.overran()) return false;
  if (!m_main.build(lengths, Rvz::kT1MainSymbols)) return false;
  if (!m_offsets.build(lengths + Rvz::kT1MainSymbols, Rvz::kT1OffsetSymbols)) return false;

  u32 recent[4] = {1, 1, 1, 1};
  s32 out = start;
  while (out < end) {
    // One refill covers a main code (15 bits), an offset code (15) and the
    // offset's extra bits (at most 17).
    bits.refill();
    const s32 symbol = m_main.decode(bits);
    if (symbol < 256) {
      if (symbol < 0) return false;
      output[out++] = static_cast<u8>(symbol);
      continue;
    }
    s32 len = symbol - 256 + Rvz::kT1MinMatch;
    const s32 c = m_offsets.decode(bits);
    u32 offset;
    // Codes 0 to 3 pick a recent offset and move it to the front: with {10, 20, 30, 40}, code 2
    // gives 30 and leaves {30, 10, 20, 40}. Higher codes carry a new offset, which pushes out the
    // oldest.
    switch (c) {
      case -1:
        return false;
      case 0:
        offset = recent[0];
        break;
      case 1:
        offset = recent[1];
        recent[1] = recent[0];
        recent[0] = offset;
        break;
      case 2:
        offset = recent[2];
        recent[2] = recent[1];
        recent[1] = recent[0];
        recent[0] = offset;
        break;
      case 3:
        offset = recent[3];
        recent[3] = recent[2];
        recent[2] = recent[1];
        recent[1] = recent[0];
        recent[0] = offset;
        break;
      default: {
        // The code holds the slot and the offset's low three bits, and the extra bits go above
        // those. Code 14 means slot 1 with low = 2.
        const s32 slot = (c - 4) >> 3;
        const u32 low = static_cast<u32>(c - 4) & 7;
        offset = kSlots.base[slot] + (bits.take(kSlots.extra[slot]) << 3) + low;
        recent[3] = recent[2];
        recent[2] = recent[1];
        recent[1] = recent[0];
        recent[0] = offset;
        break;
      }
    }
    // Matches refer to this chunk only.
    if (offset > static_cast<u32>(out)) return false;
    // Cut at the block's end, not the chunk's, so the next block starts exactly at end.
    if (len > end - out) len = end - out;
    Private::copyMatch(output, out, static_cast<s32>(offset), len, end);
    out += len;
  }
  return !bits.overran();
}

// Sets up a decoder for a single call; RvzInputStream keeps one as a member instead.
bool rvzDecompressT1(const u8* packed, s32 packedLength, u8* output, s32 unpackedLength) {
  RvzT1Decoder decoder;
  return decoder.decompress(packed, packedLength, output, unpackedLength);
}

}  // namespace Rv
