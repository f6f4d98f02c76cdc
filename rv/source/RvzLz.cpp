// The LZSS and the LZ and Huffman chunk decoders (types 1 and 2), which may
// refer to the member's history ring.
#include "RvzCopy.h"
#include "rv/RvzCodecs.h"
#include "rv/RvzFormat.h"

namespace Rv {

using Private::copyFromHistory;
using Private::copyMatch;

// Each flag byte governs up to eight items, lowest bit first: 0 is a literal byte, 1 a two-byte
// match. Decoding ends when length bytes are written, and packed bytes left over are not an error.
bool rvzDecompressLzss(const u8* packed, s32 packedLength, u8* output, s32 length, const RvzHistory& history) {
  s32 in = 0;
  s32 out = 0;
  while (out < length) {
    if (in >= packedLength) return false;
    u32 flags = packed[in++];
    for (int item = 0; item < 8 && out < length; ++item, flags >>= 1) {
      if (!(flags & 1)) {
        if (in >= packedLength) return false;
        output[out++] = packed[in++];
        continue;
      }
      if (packedLength - in < 2) return false;
      const u32 b0 = packed[in];
      const u32 b1 = packed[in + 1];
      in += 2;
      s32 len = static_cast<s32>(b0 & 0x0F) + 3;
      // Lengths run from 3 to 18 and distances from 1 to 4096: bytes 21 01 give length 4 and
      // distance 19.
      const s32 dist = static_cast<s32>((b1 << 4) | (b0 >> 4)) + 1;
      if (dist > out + history.fill) return false;
      if (len > length - out) len = length - out;
      // A match may start in the ring and run on into this chunk. With out = 2, dist = 5 and len =
      // 6, three bytes come from the ring and the other three from output[0] on.
      if (dist > out) {
        const s32 n = copyFromHistory(output, out, dist, len, history);
        out += n;
        len -= n;
      }
      if (len > 0) {
        copyMatch(output, out, dist, len, length);
        out += len;
      }
    }
  }
  return true;
}

bool RvzLzHuffmanDecoder::decompress(const u8* packed, s32 packedLength, u8* output, s32 length,
                                     const RvzHistory& history) {
  InputBitStream_Memory bits(packed, packedLength);
  if (!read_m1(bits, m_lengths, m_codeLengths)) return false;
  // Built before the second read_m1, because m_lengths is used again for the distance table.
  if (!m_literals.buildFromLengths(m_lengths.items(), m_lengths.count())) return false;
  if (!read_m1(bits, m_lengths, m_codeLengths)) return false;
  if (!m_distances.buildFromLengths(m_lengths.items(), m_lengths.count())) return false;

  const s32 reach = history.fill;
  s32 out = 0;
  while (out < length) {
    // One refill covers a literal or length code (15 bits), its extra bits
    // (5), a distance code (15) and its extra bits (13).
    bits.refill();
    const s32 symbol = m_literals.decode(bits);
    // A failed decode is negative and lands in this branch too, so the match path needs no test
    // for it.
    if (symbol < 256) {
      if (symbol < 0) return false;
      output[out++] = static_cast<u8>(symbol);
      continue;
    }
    s32 len;
    s32 dist;
    if (symbol < Rvz::kShortMatchSymbol) {
      const s32 k = symbol - 256;
      len = Rvz::kLengthBase[k] + static_cast<s32>(bits.take(Rvz::kLengthExtra[k]));
      const s32 d = m_distances.decode(bits);
      if (d < 0 || d >= Rvz::kDistanceSymbols) return false;
      dist = Rvz::kDistanceBase[d] + static_cast<s32>(bits.take(Rvz::kDistanceExtra[d]));
    } else {
      len = 2;
      // The first short-match symbol means distance 1, the next one 2, and so on.
      dist = symbol - (Rvz::kShortMatchSymbol - 1);
    }
    if (dist > out + reach) return false;
    if (len > length - out) len = length - out;
    if (dist > out) {
      const s32 n = copyFromHistory(output, out, dist, len, history);
      out += n;
      len -= n;
      if (len == 0) continue;
    }
    copyMatch(output, out, dist, len, length);
    out += len;
  }
  // One overrun test at the end is enough: writes are bounded by length and by the distance test,
  // not by the packed size.
  return !bits.overran();
}

}  // namespace Rv
