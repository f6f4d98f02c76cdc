#pragma once
// Rv::RvzInputStream: the plain bytes of a compressed package member. Its
// source is the archive stream positioned at the member's chunk stream
// (see RvzFormat.h); lread decodes chunk after chunk straight into the
// caller's memory.
//
// A chunk is decoded only when the whole of its unpacked length fits into
// the request; otherwise it stays pending (only its type and length are
// read) and the call returns what it has produced so far. The stream buffer
// of a member's method holds every chunk of that method, so a refill, which
// asks for a full buffer, always takes the next chunk.
//
// Errors (in the error of lread and then in lastError()):
// - code 2 (number 0): a chunk of unknown type;
// - code 4 (number 0): corrupt data: a CRC-32 or guard that does not match,
//   a chunk longer than the member's rest or than its method's buffers, a
//   packed stream that does not describe its chunk, a companion copy
//   without a companion;
// - the source's (or the companion's) own error when it cannot deliver.
// A member that failed stays failed until the next setStream.
#include "rv/InputStream.h"
#include "rv/RvzCodecs.h"
#include "rv/SysError.h"
#include "rv/Types.h"

#include <cstddef>

namespace Rv {

class RvzInputStream : public InputStream {
  // A block of bytes that is never initialised: its users write before
  // they read.
  class OwnedBytes {
   public:
    OwnedBytes() = default;
    ~OwnedBytes() { delete[] m_bytes; }
    OwnedBytes(const OwnedBytes&) = delete;
    OwnedBytes& operator=(const OwnedBytes&) = delete;
    // Exactly n bytes (0: none), keeping the block when it has them.
    void resize(s32 n) {
      if (n == m_count) return;
      delete[] m_bytes;
      m_bytes = n > 0 ? new u8[static_cast<std::size_t>(n)] : nullptr;
      m_count = n > 0 ? n : 0;
    }
    u8* items() const { return m_bytes; }
    s32 count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

   private:
    u8* m_bytes = nullptr;
    s32 m_count = 0;
  };

 public:
  RvzInputStream() = default;
  ~RvzInputStream() override;

  // Prepares the stream for one member: the source is positioned at the
  // member's first chunk, flags is the archive entry's flags byte (bits 0-2
  // the method, bit 7 checked chunks). Empties the window and gives the
  // stream the buffers and ring of the method, keeping those it has when
  // the previous member had the same method. Detaches the companion.
  void setStream(InputStream* source, s32 unpackedSize, s32 flags);
  // The companion file of a member stored as differences (null: none).
  // Copies continue from where the previous one stopped, starting at the
  // companion's current position.
  void setCompanion(InputStream* companion) { m_companion = companion; }

  InputStream* source() const { return m_source; }
  InputStream* companion() const { return m_companion; }
  s32 flags() const { return m_flags; }
  // Unpacked bytes of the member that no lread has produced yet.
  s32 remaining() const { return m_remaining; }
  // The chunk whose header was read but which did not fit a request (-1:
  // none), and its unpacked length.
  s32 pendingType() const { return m_pendingType; }
  s32 pendingLength() const { return m_pendingLength; }

  s32 lread(void* memory, s32 count, SysError& error) override;
  // Frees the buffers and the ring.
  void ldestroy() override;
  // The area is the member.
  void lsetWholeArea() override;

 private:
  bool fail(const SysError& error);
  bool corrupt(SysError& error);
  bool sourceRead(void* memory, s32 count, SysError& error);
  bool readHeader(s32 left, SysError& error);
  bool startCopy(u32 length, u32 skip, s32 left, SysError& error);
  bool decodeChunk(u8* output, SysError& error);
  const u8* packedBytes(s32 packedLength, bool checked, u32 crc, SysError& error);
  void addToRing(const u8* data, s32 n);
  RvzHistory history() const;

  InputStream* m_source = nullptr;
  s32 m_remaining = 0;
  s32 m_pendingType = -1;
  s32 m_pendingLength = 0;
  OwnedBytes m_input;
  OwnedBytes m_ring;
  u32 m_ringPosition = 0;
  s32 m_flags = 0;
  InputStream* m_companion = nullptr;
  s32 m_companionPending = 0;

  s32 m_method = -1;       // the method whose buffers the stream holds
  s32 m_unpackedSize = 0;  // of the current member
  s32 m_ringFill = 0;      // bytes of the current member in the ring
  SysError m_failure;      // the member's error, once one occurred
  RvzLzHuffmanDecoder m_lzHuffman;
  RvzT1Decoder m_t1;
};

}  // namespace Rv
