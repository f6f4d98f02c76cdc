#pragma once
// Writers of the compressed package members' chunk stream (rv/RvzFormat.h),
// for the archive writer and the tests: one encoder per codec, and
// RvzWriter, which puts chunks together into a member the way
// Rv::RvzInputStream reads it (history ring, checked chunks, guards).
#include "rv/Types.h"

#include <string>
#include <vector>

namespace RvTools {

// --- Codecs: each returns the packed bytes of one chunk. The LZ codecs
// take a window whose first historyLength bytes are the history the chunk
// may refer to (the ring's content) and whose next length bytes are the
// chunk's data.
std::vector<u8> encodeLzss(const u8* window, s32 historyLength, s32 length);
// shortDistances: how many 2-byte-match symbols (distances 1 to that count)
// the literal table offers; maxDistance at most 32768.
std::vector<u8> encodeLzHuffman(const u8* window, s32 historyLength, s32 length, s32 maxDistance,
                                s32 shortDistances = 16);
// blockLength: the unpacked length of each block (the last may be shorter).
std::vector<u8> encodeT1(const u8* data, s32 length, s32 blockLength = 65536);
std::vector<u8> encodeT2(const u8* data, s32 length);

class RvzWriter {
 public:
  // flags: the archive entry's flags byte (method in bits 0-2, bit 7 for
  // checked chunks).
  explicit RvzWriter(s32 flags);

  // Chunks. Each returns false and writes nothing when the chunk does not
  // fit the format or the method's buffers (a length field, the stream
  // buffer, the input buffer).
  bool stored(const u8* data, s32 length);      // type 0
  bool lzss(const u8* data, s32 length);        // type 1
  bool lzHuffman(const u8* data, s32 length);   // type 2
  bool t1(const u8* data, s32 length);          // type 3 for 524288 bytes, else 4
  bool t2(const u8* data, s32 length);          // type 13 for 65536 bytes, else 14
  // Copies length bytes of the companion after skipping skip bytes from
  // where the previous copy stopped: type 64, or 65 when a value needs it
  // or wide is set.
  bool copy(u32 skip, u32 length, bool wide = false);
  // Any bytes, for building malformed streams.
  void raw(const std::vector<u8>& bytes);

  // Writes a chunk of the given type with packed bytes taken as they are
  // (for tests that craft packed data): the header, guards and CRC are
  // filled in. unpackedLength is ignored for types 3 and 13.
  void packedChunk(s32 type, s32 unpackedLength, const std::vector<u8>& packed);

  // The codec's chunks at its full length (the method's chunk size): for
  // method 1 LZSS, 2 T1, 3 LZ and Huffman, 4 T2, each falling back to a
  // stored chunk when that is smaller or the packed form does not fit.
  void pack(const u8* data, s64 length);
  // The same as differences against a companion file: runs of at least 32
  // bytes found in the companion (in increasing companion order) become
  // copies, the rest is packed as by pack.
  void packAgainst(const u8* data, s64 length, const u8* companion, s64 companionLength);

  const std::vector<u8>& bytes() const { return m_out; }
  s64 unpackedSize() const { return m_unpacked; }
  s32 flags() const { return m_flags; }
  bool checked() const;

 private:
  void putHeader(s32 type, u32 unpacked, u32 packed, const std::vector<u8>& data);
  void remember(const u8* data, s32 length);
  std::vector<u8> window(const u8* data, s32 length, s32& historyLength) const;

  s32 m_flags;
  s32 m_method;
  s64 m_companionAt = 0;  // where the next copy starts in the companion
  std::vector<u8> m_out;
  std::vector<u8> m_history;  // what the reader's ring holds
  s64 m_unpacked = 0;
};

// A whole member packed with RvzWriter::pack.
std::vector<u8> rvzPack(const u8* data, s64 length, s32 flags);
inline std::vector<u8> rvzPack(const std::string& data, s32 flags) {
  return rvzPack(reinterpret_cast<const u8*>(data.data()), s64(data.size()), flags);
}

}  // namespace RvTools
