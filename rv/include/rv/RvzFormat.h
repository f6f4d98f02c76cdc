#pragma once
// The chunk stream of compressed package members, as shared by the reader
// (Rv::RvzInputStream) and the writers: chunk types, the flag bits of an
// archive entry, the buffer sizes of each packing method, the code tables of
// the LZ and Huffman codec and of T1, and the guard values of checked chunks.
//
// A member is a sequence of chunks, each starting with a type byte:
//
//   type  header after the type byte                  unpacked length
//   0     u16 n [u32 crc, not verified]               n stored bytes
//   1     u16 n, u16 p [u32 crc]                      n (<= 4096), LZSS
//   2     u16 n, u16 p [u32 crc]                      n (<= 32768), LZ + Huffman
//   3     u24 p [6 guard bytes, u32 crc]              524288, T1
//   4     u24 n, u24 p [6 guard bytes, u32 crc]       n, T1
//   13    u24 p [6 guard bytes, u32 crc]              65536, T2
//   14    u24 n, u24 p [6 guard bytes, u32 crc]       n, T2
//   64    u16 n, u16 s [u16 guard, u16 guard]         n bytes of the companion
//   65    u32 n, u32 s [u32 guard, u32 guard]         n bytes of the companion
//
// The bracketed fields are present in checked members (entry flag bit 7);
// the CRC-32 covers the p packed bytes. Integers are little-endian.
#include "rv/Types.h"

namespace Rv::Rvz {

// --- Chunk types.
enum ChunkType : s32 {
  kStored = 0,
  kLzss = 1,
  kLzHuffman = 2,
  kT1Full = 3,
  kT1 = 4,
  kT2Full = 13,
  kT2 = 14,
  kCopy16 = 64,
  kCopy32 = 65,
};

// Unpacked lengths implied by types 3 and 13, and the largest unpacked
// lengths of types 1 and 2.
constexpr s32 kT1FullLength = 524288;
constexpr s32 kT2FullLength = 65536;
constexpr s32 kLzssMaxLength = 4096;
constexpr s32 kLzHuffmanMaxLength = 32768;

// --- Archive entry flags.
constexpr s32 kMethodMask = 0x07;     // bits 0-2: the packing method
constexpr s32 kCompanionFlag = 0x40;  // stored as differences against a companion file
constexpr s32 kCheckedFlag = 0x80;    // chunks carry check data

// --- Buffers of a packing method. Every chunk of a member fits into the
// stream buffer of its method, and its packed bytes into the input buffer.
struct MethodSizes {
  s32 streamBuffer;
  s32 inputBuffer;
  s32 ring;  // 0: the method keeps no history ring
};

constexpr MethodSizes methodSizes(s32 method) {
  switch (method) {
    case 1: return {4096, 4100, 4096};          // LZSS chunks
    case 2: return {524288, 525312, 0};         // T1 chunks
    case 3: return {32768, 36864, 32768};       // LZ and Huffman chunks
    default: return {65536, 66560, 0};          // T2 chunks (method 4 and any other)
  }
}

// --- Guards of checked chunks. Types 3, 4, 13 and 14 carry six bytes: the
// three bytes of the unpacked length XOR kGuardUnpacked, then the three
// bytes of the packed length XOR kGuardPacked, each little-endian. Types 64
// and 65 carry the length and the skip XOR their own constants.
constexpr u32 kGuardUnpacked = 0x5AC35Au;
constexpr u32 kGuardPacked = 0xA53CA5u;
constexpr u16 kGuardCopyLength16 = 0x9E37u;
constexpr u16 kGuardCopySkip16 = 0x79B9u;
constexpr u32 kGuardCopyLength32 = 0x9E3779B9u;
constexpr u32 kGuardCopySkip32 = 0x7F4A7C15u;

inline void blockGuards(u32 unpacked, u32 packed, u8 guards[6]) {
  const u32 a = (unpacked ^ kGuardUnpacked) & 0xFFFFFFu;
  const u32 b = (packed ^ kGuardPacked) & 0xFFFFFFu;
  for (int i = 0; i < 3; ++i) {
    guards[i] = static_cast<u8>(a >> (8 * i));
    guards[3 + i] = static_cast<u8>(b >> (8 * i));
  }
}

// --- The LZ and Huffman codec (type 2). Symbols 0-255 of the literal and
// length table are bytes, 256-283 lengths (kLengthBase + kLengthExtra
// bits, a distance symbol follows), and every symbol from 284 on copies two
// bytes from distance symbol - 283.
constexpr s32 kLengthSymbols = 28;
constexpr s32 kShortMatchSymbol = 284;
constexpr u16 kLengthBase[kLengthSymbols] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23,
                                             27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227};
constexpr u8 kLengthExtra[kLengthSymbols] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                             2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
constexpr s32 kDistanceSymbols = 30;
constexpr u16 kDistanceBase[kDistanceSymbols] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                 33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr u8 kDistanceExtra[kDistanceSymbols] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The code-length alphabet of both Huffman codecs: 0-15 lengths, 16 a
// repeat (2 extra bits), 17 a short zero run (3 bits), 18 a long one (7).
constexpr s32 kCodeLengthSymbols = 19;
constexpr s32 kMaxCodeLength = 15;

// --- T1 (types 3 and 4).
constexpr s32 kT1MainSymbols = 512;    // 256 bytes, then match lengths 2-257
constexpr s32 kT1OffsetSymbols = 308;  // 4 recent offsets, then 38 slots of 8
constexpr s32 kT1MinMatch = 2;
constexpr s32 kT1MaxMatch = 257;
constexpr s32 kT1OffsetSlots = 38;

// Extra bits of an offset slot.
constexpr s32 t1SlotExtra(s32 slot) { return slot < 4 ? 0 : slot / 2 - 1; }
// The first offset of a slot: base(0) = 1, base(s + 1) = base(s) + 2^(k(s) + 3).
constexpr u32 t1SlotBase(s32 slot) {
  u32 base = 1;
  for (s32 s = 0; s < slot; ++s) base += 1u << (t1SlotExtra(s) + 3);
  return base;
}
static_assert(t1SlotBase(7) == 97 && t1SlotBase(37) == 3145729);

// --- T2 (types 13 and 14): a sub-block's mode m (1-15) gives the offset
// field's width, the distance unit and the shift of the length field.
constexpr s32 kT2MaxCount = 4095;
constexpr s32 t2OffsetBits(s32 mode) { return 9 + (mode - 1) / 3; }
constexpr s32 t2UnitShift(s32 mode) { return (mode - 1) % 3; }
constexpr s32 t2LengthShift(s32 mode) { return 1 + (mode - 1) / 3; }

}  // namespace Rv::Rvz
