#pragma once
// The codecs of the compressed package members' chunks (see RvzFormat.h),
// each decoding one chunk's packed bytes into exactly its unpacked length.
//
// Every decoder checks what it reads: codes, lengths, distances, table and
// block sizes, and the end of the packed bytes. A chunk that does not
// describe its unpacked length gives false; the output is then partly
// written and not meaningful. Matches that run past the end of a chunk (or
// of a T1 block) stop there.
#include "rv/DynamicArray.h"
#include "rv/Huffman.h"
#include "rv/Types.h"

namespace Rv {

// The history that LZSS and LZ and Huffman chunks may refer to: the bytes
// that earlier chunks of the same member put into the ring. The byte at
// distance d before the chunk's first byte is ring[(position - d) mod size].
struct RvzHistory {
  const u8* ring = nullptr;
  s32 size = 0;      // a power of two, or 0 without a ring
  u32 position = 0;  // bytes ever written to the ring
  s32 fill = 0;      // bytes of the current member in the ring, at most size
};

// LZSS (type 1): a flag byte per 8 items, least significant bit first;
// literal bytes, or two bytes giving a length of 3-18 and a distance of
// 1-4096.
bool rvzDecompressLzss(const u8* packed, s32 packedLength, u8* output, s32 length, const RvzHistory& history);

// LZ with Huffman tables (type 2). The decoder keeps its tables between
// chunks.
class RvzLzHuffmanDecoder {
 public:
  bool decompress(const u8* packed, s32 packedLength, u8* output, s32 length, const RvzHistory& history);

 private:
  HuffmanDecoder m_literals;
  HuffmanDecoder m_distances;
  HuffmanDecoder m_codeLengths;
  DynamicArray<u8> m_lengths;
};

// T1 (types 3 and 4): blocks of stored bytes or of Huffman-coded literals
// and matches with four recent offsets. The decoder keeps its tables.
class RvzT1Decoder {
 public:
  bool decompress(const u8* packed, s32 packedLength, u8* output, s32 length);

 private:
  bool codedBlock(InputBitStream_Memory& bits, u8* output, s32 start, s32 end);

  HuffmanDecoderr16 m_main;
  HuffmanDecoderr16 m_offsets;
  HuffmanDecoderr16 m_codeLengths;
};

// One T1 chunk with tables of its own.
bool rvzDecompressT1(const u8* packed, s32 packedLength, u8* output, s32 unpackedLength);

// One T2 chunk (types 13 and 14): sub-blocks of plain bytes or of literals
// and matches under a mode that fixes the offset width and unit.
bool rvzDecompressT2(const u8* packed, s32 packedLength, u8* output, s32 unpackedLength);

}  // namespace Rv
