/*
 * Compresses data into a stream of chunks, in which a type byte leads the sizes, optional checks
 * and body. The encode functions turn one chunk's bytes into a packed body and know nothing of the
 * stream; the RvzWriter methods test the method's size limits, call them and append to m_out. LZSS
 * and LZ-Huffman chunks may refer back to earlier bytes, so m_history is carried along, while T1
 * and T2 chunks stand alone. pack cuts its input into chunks, and packAgainst turns stretches
 * found in a companion into copy chunks and hands the rest to pack.
 */
#include "lib/RvzWriter.h"

#include "lib/BitWriter.h"
#include "lib/HuffmanWriter.h"
#include "lib/LzMatchFinder.h"
#include "rv/Crc32.h"
#include "rv/RvzFormat.h"

#include <algorithm>
#include <unordered_map>

namespace RvTools {

namespace Rvz = Rv::Rvz;

namespace {

void put16(std::vector<u8>& out, u32 v) {
  out.push_back(static_cast<u8>(v));
  out.push_back(static_cast<u8>(v >> 8));
}
void put24(std::vector<u8>& out, u32 v) {
  put16(out, v);
  out.push_back(static_cast<u8>(v >> 16));
}
void put32(std::vector<u8>& out, u32 v) {
  put16(out, v);
  put16(out, v >> 16);
}

u32 crcOf(const std::vector<u8>& bytes) { return Rv::crc32(bytes.data(), static_cast<int>(bytes.size())); }

// A literal (length 0, value the byte) or a match.
struct Token {
  s32 length;
  s32 value;  // the byte, or the distance
};

// --- LZ and Huffman (type 2).

s32 lengthSymbol(s32 length) {
  // Finds the last symbol whose base is not above the length; the remainder goes into extra bits.
  // The length must reach the first base, or the search would run off the table.
  s32 k = Rvz::kLengthSymbols - 1;
  while (Rvz::kLengthBase[k] > length) --k;
  return k;
}

s32 distanceSymbol(s32 distance) {
  s32 c = Rvz::kDistanceSymbols - 1;
  while (Rvz::kDistanceBase[c] > distance) --c;
  return c;
}

void writeTable(BitWriter& bits, const std::vector<u8>& lengths) {
  bits.put(static_cast<u32>(lengths.size()), 16);
  std::vector<CodeLengthSymbol> symbols;
  runLengthCode(lengths.data(), static_cast<s32>(lengths.size()), symbols);
  writeCodeLengths(bits, symbols, CodeOrder::Reversed);
}

// --- T1.

struct T1Slots {
  u32 base[Rvz::kT1OffsetSlots + 1];
  T1Slots() {
    for (s32 s = 0; s <= Rvz::kT1OffsetSlots; ++s) base[s] = Rvz::t1SlotBase(s);
  }
};
const T1Slots kT1Slots;

struct T1Token {
  s32 main;       // main symbol
  s32 offset;     // offset symbol, -1 for a literal
  u32 extra;      // extra bits of an explicit offset
  s32 extraBits;
};

// A length of 1024 to 524288 in whole multiples of 1024 takes the short form: 65536 is stored as
// 63 in 9 bits. Other lengths, such as that of an odd last block, take 24 bits.
void writeT1BlockHeader(BitWriter& bits, s32 length, bool coded) {
  if (length % 1024 == 0 && length >= 1024 && length / 1024 <= 512) {
    bits.put(0, 1);
    bits.put(static_cast<u32>(length / 1024 - 1), 9);
  } else {
    bits.put(1, 1);
    bits.put(static_cast<u32>(length), 24);
  }
  bits.put(coded ? 1 : 0, 1);
}

void writeT1Tables(BitWriter& bits, const std::vector<u8>& main, const std::vector<u8>& offsets) {
  std::vector<CodeLengthSymbol> symbols;
  runLengthCode(main.data(), static_cast<s32>(main.size()), symbols);
  runLengthCode(offsets.data(), static_cast<s32>(offsets.size()), symbols);
  writeCodeLengths(bits, symbols, CodeOrder::Canonical);
}

// --- T2.

struct T2Mode {
  s32 maxDistance;
  s32 unit;
  s32 maxLength;
};

// The second byte of a match holds the length above the high offset bits, so a larger length shift
// means shorter matches. A shift of 4 leaves lengths up to 15 + 3 = 18.
T2Mode t2Mode(s32 mode) {
  const s32 unit = 1 << Rvz::t2UnitShift(mode);
  return {(1 << Rvz::t2OffsetBits(mode)) * unit, unit, (255 >> Rvz::t2LengthShift(mode)) + 3};
}

// Bytes a coded sub-block of the mode would take per input byte over the
// next trialBytes bytes (greedy parse).
double t2Trial(LzMatchFinder& finder, s32 pos, s32 end, s32 mode, s32 trialBytes) {
  const T2Mode m = t2Mode(mode);
  const s32 stop = std::min(end, pos + trialBytes);
  s32 items = 0;
  // The two bytes of the sub-block header. A match then adds two bytes, a literal one, and each
  // started group of eight items a flag byte: 256 literals cost 2 + 256 + 32 = 290, a ratio of
  // 1.13, so plain bytes win.
  s32 cost = 2;
  s32 at = pos;
  while (at < stop && items < Rvz::kT2MaxCount) {
    finder.insertUpTo(at);
    const LzMatchFinder::Match match = finder.find(at, std::min(m.maxLength, end - at), m.maxDistance, m.unit);
    if (match.length >= 3) {
      cost += 2;
      at += match.length;
    } else {
      cost += 1;
      at += 1;
    }
    ++items;
  }
  cost += (items + 7) / 8;
  // The last match may run past stop, so the cost is divided by the bytes really covered. pos must
  // be below end, or this would divide by zero.
  return double(cost) / double(at - pos);
}

}  // namespace

// The window starts with historyLength bytes of earlier data, which serve only as match sources;
// coding starts after them.
std::vector<u8> encodeLzss(const u8* window, s32 historyLength, s32 length) {
  const s32 end = historyLength + length;
  LzMatchFinder finder(window, end, 32);
  std::vector<u8> out;
  size_t flagAt = 0;
  // Starts full so that the first item opens a flag byte. flagAt is an index because out may move
  // as it grows.
  int item = 8;
  for (s32 pos = historyLength; pos < end;) {
    if (item == 8) {
      flagAt = out.size();
      out.push_back(0);
      item = 0;
    }
    finder.insertUpTo(pos);
    // The limits follow from the two-byte form: 4 bits of length hold 3 to 18, and 12 bits of
    // distance hold 1 to 4096.
    const LzMatchFinder::Match match = finder.find(pos, 18, 4096);
    if (match.length >= 3) {
      out[flagAt] = static_cast<u8>(out[flagAt] | (1u << item));
      const u32 d = static_cast<u32>(match.distance - 1);
      // Distance 100 and length 5 give d = 99 = 0x63, so the bytes are 0x32 and 0x06.
      out.push_back(static_cast<u8>(((d & 15) << 4) | static_cast<u32>(match.length - 3)));
      out.push_back(static_cast<u8>(d >> 4));
      pos += match.length;
    } else {
      out.push_back(window[pos++]);
    }
    ++item;
  }
  return out;
}

// Parses the whole chunk into tokens first, because the Huffman codes depend on how often each
// symbol occurs, then writes both tables and the tokens. A token of length 0 is a literal, 2 a
// short match coded by its distance alone, and 3 or more a full match.
std::vector<u8> encodeLzHuffman(const u8* window, s32 historyLength, s32 length, s32 maxDistance,
                                s32 shortDistances) {
  const s32 end = historyLength + length;
  maxDistance = std::min(maxDistance, Rvz::kLzHuffmanMaxLength);
  LzMatchFinder finder(window, end, 32);
  std::vector<Token> tokens;
  for (s32 pos = historyLength; pos < end;) {
    finder.insertUpTo(pos);
    LzMatchFinder::Match match = finder.find(pos, 258, maxDistance);
    if (match.length >= 3 && pos + 1 < end) {
      // One step of lazy matching.
      finder.insertUpTo(pos + 1);
      const LzMatchFinder::Match next = finder.find(pos + 1, 258, maxDistance);
      // A longer match one byte on cancels this one, and the position goes to the short-match or
      // literal branch below.
      if (next.length > match.length) match.length = 0;
    }
    if (match.length >= 3) {
      tokens.push_back({match.length, match.distance});
      pos += match.length;
      continue;
    }
    s32 shortDistance = 0;
    if (end - pos >= 2) {
      // Bounded by pos so that it cannot reach before the window. The nearest distance is tried
      // first, and 1 works too, since a copy may overlap its own output.
      const s32 reach = std::min({shortDistances, pos, maxDistance});
      for (s32 d = 1; d <= reach; ++d) {
        if (window[pos - d] == window[pos] && window[pos - d + 1] == window[pos + 1]) {
          shortDistance = d;
          break;
        }
      }
    }
    if (shortDistance) {
      tokens.push_back({2, shortDistance});
      pos += 2;
    } else {
      tokens.push_back({0, window[pos]});
      pos += 1;
    }
  }

  // Symbols and their counts.
  std::vector<u32> literalCounts(static_cast<size_t>(Rvz::kShortMatchSymbol + shortDistances), 0);
  std::vector<u32> distanceCounts(Rvz::kDistanceSymbols, 0);
  s32 literalSymbols = 0;
  s32 distanceSymbols = 0;
  // Puts three kinds in one alphabet: bytes at 0 to 255, match lengths from 256, and short
  // distances from kShortMatchSymbol, which itself means distance 1.
  auto literalOf = [](const Token& t) {
    if (t.length == 0) return t.value;
    if (t.length == 2) return Rvz::kShortMatchSymbol - 1 + t.value;
    return 256 + lengthSymbol(t.length);
  };
  for (const Token& t : tokens) {
    const s32 l = literalOf(t);
    ++literalCounts[static_cast<size_t>(l)];
    literalSymbols = std::max(literalSymbols, l + 1);
    if (t.length >= 3) {
      const s32 d = distanceSymbol(t.value);
      ++distanceCounts[static_cast<size_t>(d)];
      distanceSymbols = std::max(distanceSymbols, d + 1);
    }
  }
  // Cuts both tables after the highest used symbol, which is why writeTable puts a count first. A
  // chunk without full matches has an empty distance table.
  literalCounts.resize(static_cast<size_t>(literalSymbols));
  distanceCounts.resize(static_cast<size_t>(distanceSymbols));
  const std::vector<u8> literalLengths = huffmanLengths(literalCounts, Rvz::kMaxCodeLength);
  const std::vector<u8> distanceLengths = huffmanLengths(distanceCounts, Rvz::kMaxCodeLength);
  // The bit order has to agree with the CodeOrder given for the tables: reversed here, canonical
  // in encodeT1.
  const std::vector<u32> literalCodes = reversedCodes(literalLengths);
  const std::vector<u32> distanceCodes = reversedCodes(distanceLengths);

  BitWriter bits;
  writeTable(bits, literalLengths);
  writeTable(bits, distanceLengths);
  for (const Token& t : tokens) {
    const s32 l = literalOf(t);
    bits.put(literalCodes[static_cast<size_t>(l)], literalLengths[static_cast<size_t>(l)]);
    if (t.length >= 3) {
      const s32 k = l - 256;
      bits.put(static_cast<u32>(t.length - Rvz::kLengthBase[k]), Rvz::kLengthExtra[k]);
      const s32 d = distanceSymbol(t.value);
      bits.put(distanceCodes[static_cast<size_t>(d)], distanceLengths[static_cast<size_t>(d)]);
      bits.put(static_cast<u32>(t.value - Rvz::kDistanceBase[d]), Rvz::kDistanceExtra[d]);
    }
  }
  bits.alignToWord();
  return bits.bytes();
}

// Blocks have their own Huffman tables and recent distances but share the match finder, so a match
// can reach back into an earlier block.
std::vector<u8> encodeT1(const u8* data, s32 length, s32 blockLength) {
  if (blockLength <= 0) blockLength = 65536;
  LzMatchFinder finder(data, length, 32);
  BitWriter bits;
  for (s32 start = 0; start < length; start += blockLength) {
    const s32 end = std::min(length, start + blockLength);
    std::vector<T1Token> tokens;
    u32 recent[4] = {1, 1, 1, 1};
    for (s32 pos = start; pos < end;) {
      finder.insertUpTo(pos);
      const s32 room = std::min(Rvz::kT1MaxMatch, end - pos);
      s32 repLength = 0;
      s32 rep = -1;
      for (s32 i = 0; i < 4; ++i) {
        const s32 n = finder.lengthAt(pos, static_cast<s32>(recent[i]), room);
        if (n > repLength) {
          repLength = n;
          rep = i;
        }
      }
      const LzMatchFinder::Match match = finder.find(pos, room, pos);
      // A repeated distance needs no extra bits, so it is preferred even when it is one byte
      // shorter than the best new match.
      if (repLength >= Rvz::kT1MinMatch && repLength + 1 >= match.length) {
        const u32 offset = recent[rep];
        // Moves the used distance to the front: 7 3 9 1 with rep 2 becomes 9 7 3 1.
        for (s32 i = rep; i > 0; --i) recent[i] = recent[i - 1];
        recent[0] = offset;
        tokens.push_back({256 + repLength - Rvz::kT1MinMatch, rep, 0, 0});
        pos += repLength;
      } else if (match.length >= 3) {
        const u32 offset = static_cast<u32>(match.distance);
        s32 slot = Rvz::kT1OffsetSlots - 1;
        while (kT1Slots.base[slot] > offset) --slot;
        // The low three bits of the rest go into the offset symbol and the others follow as extra
        // bits: a rest of 21 gives 5 and 2. Symbols 0 to 3 are left for the recent distances.
        const u32 rest = offset - kT1Slots.base[slot];
        tokens.push_back({256 + match.length - Rvz::kT1MinMatch, 4 + slot * 8 + static_cast<s32>(rest & 7),
                          rest >> 3, Rvz::t1SlotExtra(slot)});
        recent[3] = recent[2];
        recent[2] = recent[1];
        recent[1] = recent[0];
        recent[0] = offset;
        pos += match.length;
      } else {
        tokens.push_back({data[pos], -1, 0, 0});
        pos += 1;
      }
    }

    std::vector<u32> mainCounts(Rvz::kT1MainSymbols, 0);
    std::vector<u32> offsetCounts(Rvz::kT1OffsetSymbols, 0);
    for (const T1Token& t : tokens) {
      ++mainCounts[static_cast<size_t>(t.main)];
      if (t.offset >= 0) ++offsetCounts[static_cast<size_t>(t.offset)];
    }
    const std::vector<u8> mainLengths = huffmanLengths(mainCounts, Rvz::kMaxCodeLength);
    const std::vector<u8> offsetLengths = huffmanLengths(offsetCounts, Rvz::kMaxCodeLength);
    const std::vector<u32> mainCodes = canonicalCodes(mainLengths);
    const std::vector<u32> offsetCodes = canonicalCodes(offsetLengths);

    // Coded or stored, whichever is smaller.
    BitWriter tables;
    writeT1Tables(tables, mainLengths, offsetLengths);
    u64 codedBits = tables.bitCount();
    for (const T1Token& t : tokens) {
      codedBits += mainLengths[static_cast<size_t>(t.main)];
      if (t.offset >= 0) codedBits += offsetLengths[static_cast<size_t>(t.offset)] + u64(t.extraBits);
    }
    // codedBits was counted without touching bits, so only the chosen form is written. On a tie
    // the block is stored.
    const bool coded = codedBits < u64(end - start) * 8;
    writeT1BlockHeader(bits, end - start, coded);
    if (!coded) {
      bits.alignToByte();
      bits.putBytes(data + start, end - start);
      continue;
    }
    writeT1Tables(bits, mainLengths, offsetLengths);
    for (const T1Token& t : tokens) {
      bits.put(mainCodes[static_cast<size_t>(t.main)], mainLengths[static_cast<size_t>(t.main)]);
      if (t.offset < 0) continue;
      bits.put(offsetCodes[static_cast<size_t>(t.offset)], offsetLengths[static_cast<size_t>(t.offset)]);
      bits.put(t.extra, t.extraBits);
    }
  }
  bits.alignToByte();
  return bits.bytes();
}

std::vector<u8> encodeT2(const u8* data, s32 length) {
  LzMatchFinder finder(data, length, 16);
  std::vector<u8> out;
  for (s32 pos = 0; pos < length;) {
    // The mode that does best on the next bytes; plain bytes unless one
    // saves something.
    s32 mode = 0;
    double best = 1.0;
    for (s32 m = 1; m <= 15; ++m) {
      const double ratio = t2Trial(finder, pos, length, m, 256);
      if (ratio < best - 1e-9) {
        best = ratio;
        mode = m;
      }
    }
    if (mode == 0) {
      const s32 n = std::min(length - pos, 1024);
      // Plain sub-blocks store the count less one: 1024 bytes give 0xFF 0x03. With at most 1024
      // bytes the top four bits stay 0, which is the mode number.
      out.push_back(static_cast<u8>((n - 1) & 0xFF));
      out.push_back(static_cast<u8>((n - 1) >> 8));
      out.insert(out.end(), data + pos, data + pos + n);
      pos += n;
      continue;
    }
    const T2Mode m = t2Mode(mode);
    const size_t header = out.size();
    out.push_back(0);
    out.push_back(0);
    size_t flagAt = 0;
    s32 items = 0;
    // The mode was chosen from about 256 bytes, but the sub-block runs on until the item limit or
    // the end of the data.
    while (pos < length && items < Rvz::kT2MaxCount) {
      if ((items & 7) == 0) {
        flagAt = out.size();
        out.push_back(0);
      }
      finder.insertUpTo(pos);
      const LzMatchFinder::Match match = finder.find(pos, std::min(m.maxLength, length - pos), m.maxDistance, m.unit);
      if (match.length >= 3) {
        out[flagAt] = static_cast<u8>(out[flagAt] | (1u << (items & 7)));
        const u32 field = static_cast<u32>(match.distance / m.unit - 1);
        const u32 lengthField = static_cast<u32>(match.length - 3);
        out.push_back(static_cast<u8>(field & 0xFF));
        out.push_back(static_cast<u8>((lengthField << Rvz::t2LengthShift(mode)) | (field >> 8)));
        pos += match.length;
      } else {
        out.push_back(data[pos++]);
      }
      ++items;
    }
    // Filled in now that the count is known, as the count itself and not less one: 300 items in
    // mode 5 give 0x2C 0x51.
    out[header] = static_cast<u8>(items & 0xFF);
    out[header + 1] = static_cast<u8>((items >> 8) | (mode << 4));
  }
  return out;
}

// --- RvzWriter.

RvzWriter::RvzWriter(s32 flags) : m_flags(flags) {
  const s32 method = flags & Rvz::kMethodMask;
  // Any method outside 1 to 3 is treated as 4, while m_flags keeps the value given.
  m_method = method >= 1 && method <= 3 ? method : 4;
}

bool RvzWriter::checked() const { return (m_flags & Rvz::kCheckedFlag) != 0; }

// Keeps the last ring bytes of unpacked data, the part a later chunk can still refer to. Methods
// without a ring keep nothing.
void RvzWriter::remember(const u8* data, s32 length) {
  const s32 ring = Rvz::methodSizes(m_method).ring;
  if (ring == 0) return;
  m_history.insert(m_history.end(), data, data + length);
  if (m_history.size() > size_t(ring)) m_history.erase(m_history.begin(), m_history.end() - ring);
}

std::vector<u8> RvzWriter::window(const u8* data, s32 length, s32& historyLength) const {
  std::vector<u8> w(m_history);
  historyLength = static_cast<s32>(w.size());
  w.insert(w.end(), data, data + length);
  return w;
}

// The checksum covers the packed bytes and not the unpacked ones. The full T1 and T2 kinds omit
// the unpacked size, since the type byte implies it.
void RvzWriter::putHeader(s32 type, u32 unpacked, u32 packed, const std::vector<u8>& data) {
  m_out.push_back(static_cast<u8>(type));
  switch (type) {
    case Rvz::kLzss:
    case Rvz::kLzHuffman:
      put16(m_out, unpacked);
      put16(m_out, packed);
      if (checked()) put32(m_out, crcOf(data));
      break;
    default: {  // T1 and T2
      if (type == Rvz::kT1 || type == Rvz::kT2) put24(m_out, unpacked);
      put24(m_out, packed);
      if (checked()) {
        u8 guards[6];
        Rvz::blockGuards(unpacked, packed, guards);
        m_out.insert(m_out.end(), guards, guards + 6);
        put32(m_out, crcOf(data));
      }
      break;
    }
  }
  m_out.insert(m_out.end(), data.begin(), data.end());
}

// Plain bytes enter the history as well, since later chunks may match against them.
bool RvzWriter::stored(const u8* data, s32 length) {
  if (length < 0 || length > 0xFFFF || length > Rvz::methodSizes(m_method).streamBuffer) return false;
  m_out.push_back(Rvz::kStored);
  put16(m_out, static_cast<u32>(length));
  if (checked()) put32(m_out, Rv::crc32(data, length));
  m_out.insert(m_out.end(), data, data + length);
  remember(data, length);
  m_unpacked += length;
  return true;
}

// Each refusal comes before the first change to the writer, so false leaves the stream as it was;
// lzHuffman works the same way.
bool RvzWriter::lzss(const u8* data, s32 length) {
  const Rvz::MethodSizes sizes = Rvz::methodSizes(m_method);
  if (length < 0 || length > Rvz::kLzssMaxLength || length > sizes.streamBuffer || sizes.ring == 0) return false;
  s32 history;
  const std::vector<u8> w = window(data, length, history);
  const std::vector<u8> packed = encodeLzss(w.data(), history, length);
  if (packed.size() > 0xFFFF || packed.size() > size_t(sizes.inputBuffer)) return false;
  putHeader(Rvz::kLzss, static_cast<u32>(length), static_cast<u32>(packed.size()), packed);
  remember(data, length);
  m_unpacked += length;
  return true;
}

bool RvzWriter::lzHuffman(const u8* data, s32 length) {
  const Rvz::MethodSizes sizes = Rvz::methodSizes(m_method);
  if (length < 0 || length > Rvz::kLzHuffmanMaxLength || length > sizes.streamBuffer || sizes.ring == 0) return false;
  s32 history;
  const std::vector<u8> w = window(data, length, history);
  const std::vector<u8> packed = encodeLzHuffman(w.data(), history, length, sizes.ring);
  if (packed.size() > 0xFFFF || packed.size() > size_t(sizes.inputBuffer)) return false;
  putHeader(Rvz::kLzHuffman, static_cast<u32>(length), static_cast<u32>(packed.size()), packed);
  remember(data, length);
  m_unpacked += length;
  return true;
}

bool RvzWriter::t1(const u8* data, s32 length) {
  const Rvz::MethodSizes sizes = Rvz::methodSizes(m_method);
  if (length < 0 || length > sizes.streamBuffer || length > 0xFFFFFF) return false;
  const std::vector<u8> packed = encodeT1(data, length);
  if (packed.size() > size_t(sizes.inputBuffer)) return false;
  putHeader(length == Rvz::kT1FullLength ? Rvz::kT1Full : Rvz::kT1, static_cast<u32>(length),
            static_cast<u32>(packed.size()), packed);
  m_unpacked += length;
  return true;
}

bool RvzWriter::t2(const u8* data, s32 length) {
  const Rvz::MethodSizes sizes = Rvz::methodSizes(m_method);
  if (length < 0 || length > sizes.streamBuffer || length > 0xFFFFFF) return false;
  const std::vector<u8> packed = encodeT2(data, length);
  if (packed.size() > size_t(sizes.inputBuffer)) return false;
  putHeader(length == Rvz::kT2FullLength ? Rvz::kT2Full : Rvz::kT2, static_cast<u32>(length),
            static_cast<u32>(packed.size()), packed);
  m_unpacked += length;
  return true;
}

// Appends an instruction and no data: skip counts from the companion position after the previous
// copy, not from the start of the companion. wide forces the 32-bit form even for small values.
bool RvzWriter::copy(u32 skip, u32 length, bool wide) {
  if (length > 0x7FFFFFFFu) return false;
  if (!wide && skip <= 0xFFFF && length <= 0xFFFF) {
    m_out.push_back(Rvz::kCopy16);
    put16(m_out, length);
    put16(m_out, skip);
    if (checked()) {
      put16(m_out, length ^ Rvz::kGuardCopyLength16);
      put16(m_out, skip ^ Rvz::kGuardCopySkip16);
    }
  } else {
    m_out.push_back(Rvz::kCopy32);
    put32(m_out, length);
    put32(m_out, skip);
    if (checked()) {
      put32(m_out, length ^ Rvz::kGuardCopyLength32);
      put32(m_out, skip ^ Rvz::kGuardCopySkip32);
    }
  }
  m_unpacked += length;
  m_companionAt += s64(skip) + s64(length);
  return true;
}

void RvzWriter::raw(const std::vector<u8>& bytes) { m_out.insert(m_out.end(), bytes.begin(), bytes.end()); }

void RvzWriter::packedChunk(s32 type, s32 unpackedLength, const std::vector<u8>& packed) {
  // The full kinds write no unpacked size, so the length given is replaced to keep m_unpacked in
  // step with the type.
  if (type == Rvz::kT1Full) unpackedLength = Rvz::kT1FullLength;
  if (type == Rvz::kT2Full) unpackedLength = Rvz::kT2FullLength;
  putHeader(type, static_cast<u32>(unpackedLength), static_cast<u32>(packed.size()), packed);
  m_unpacked += unpackedLength;
}

void RvzWriter::pack(const u8* data, s64 length) {
  const s32 chunk = m_method == 1   ? Rvz::kLzssMaxLength
                    : m_method == 2 ? Rvz::kT1FullLength
                    : m_method == 3 ? Rvz::kLzHuffmanMaxLength
                                    : Rvz::kT2FullLength;
  for (s64 at = 0; at < length; at += chunk) {
    const s32 n = static_cast<s32>(std::min<s64>(chunk, length - at));
    const u8* p = data + at;
    switch (m_method) {
      case 2:
        t1(p, n);
        break;
      case 4:
        t2(p, n);
        break;
      default: {
        // Keep the coded chunk only when it is smaller than the bytes.
        const size_t before = m_out.size();
        // A rejected chunk has already changed the output, the history and the unpacked count, so
        // the three must be put back together.
        const std::vector<u8> history = m_history;
        const bool coded = m_method == 1 ? lzss(p, n) : lzHuffman(p, n);
        // Checksum aside, a stored chunk costs three bytes on top of the data: for 1000 bytes the
        // coded one must stay under 1003, header included.
        if (coded && m_out.size() - before < size_t(n) + 3) break;
        if (coded) {
          m_out.resize(before);
          m_history = history;
          m_unpacked -= n;
        }
        stored(p, n);
        break;
      }
    }
  }
}

// Scans data for stretches of the companion and writes them as copies in increasing companion
// order. The indexed blocks lie at multiples of 16, but data is probed at each position outside a
// copy, so a stretch that has moved by an odd amount can still be found.
void RvzWriter::packAgainst(const u8* data, s64 length, const u8* companion, s64 companionLength) {
  constexpr s64 kBlock = 16;
  constexpr s64 kMinCopy = 32;
  auto key = [](const u8* p) {
    u64 h = 1469598103934665603ull;
    for (s64 i = 0; i < kBlock; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
  };
  // Blocks of the companion at every multiple of the block size.
  std::unordered_multimap<u64, s64> blocks;
  for (s64 at = 0; at + kBlock <= companionLength; at += kBlock) blocks.emplace(key(companion + at), at);

  s64 literalStart = 0;
  s64 pos = 0;
  while (pos + kBlock <= length) {
    s64 bestAt = -1;
    s64 bestLength = 0;
    const auto range = blocks.equal_range(key(data + pos));
    for (auto it = range.first; it != range.second; ++it) {
      const s64 c = it->second;
      // A skip cannot go backwards, so parts of the companion already passed are out of reach.
      if (c < m_companionAt) continue;
      // The hash only proposes a candidate; comparing the bytes from the start rules out a
      // collision.
      s64 n = 0;
      while (pos + n < length && c + n < companionLength && data[pos + n] == companion[c + n]) ++n;
      if (n > bestLength) {
        bestLength = n;
        bestAt = c;
      }
    }
    if (bestLength < kMinCopy) {
      ++pos;
      continue;
    }
    // Grow the copy backwards over the pending bytes.
    while (pos > literalStart && bestAt > m_companionAt && data[pos - 1] == companion[bestAt - 1]) {
      // A stretch that starts at companion byte 5 is first met at block 16, 11 bytes in, and these
      // steps win the 11 back. They stop at bytes already written and at the companion position,
      // so the skip cannot turn negative.
      --pos;
      --bestAt;
      ++bestLength;
    }
    // The pending bytes precede the copy in the output, so they go first; an empty run adds
    // nothing.
    pack(data + literalStart, pos - literalStart);
    for (s64 done = 0; done < bestLength;) {
      const s64 n = std::min<s64>(bestLength - done, 0x7FFFFFFF);
      // Only the first piece skips; copy has by then moved the position to where the next one
      // starts.
      copy(static_cast<u32>(done == 0 ? bestAt - m_companionAt : 0), static_cast<u32>(n));
      done += n;
    }
    pos += bestLength;
    literalStart = pos;
  }
  pack(data + literalStart, length - literalStart);
}

std::vector<u8> rvzPack(const u8* data, s64 length, s32 flags) {
  RvzWriter writer(flags);
  writer.pack(data, length);
  return writer.bytes();
}

}  // namespace RvTools
