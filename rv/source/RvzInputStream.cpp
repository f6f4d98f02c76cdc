/*
 * Unpacks one packed member as a stream: setStream prepares the state, then lread serves requests
 * by turning chunks from the source into bytes. For a chunk, readHeader leaves either a pending
 * type and length, which decodeChunk unpacks straight into the caller's memory, or a pending copy,
 * which lread takes piece by piece from the companion stream. Chunks are decoded whole, so a
 * request smaller than the next chunk gets fewer bytes and no error. Stored, LZSS and LZ-Huffman
 * chunks also feed a history ring that later LZ chunks refer back to.
 */
#include "rv/RvzInputStream.h"

#include "rv/Crc32.h"
#include "rv/RvzFormat.h"

#include <cstring>

namespace Rv {

namespace {

// Little-endian reads, one byte at a time, so p needs no alignment: bytes 34 12 give 0x1234.
u32 get16(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8); }
u32 get24(const u8* p) { return get16(p) | (u32(p[2]) << 16); }
u32 get32(const u8* p) { return get24(p) | (u32(p[3]) << 24); }

// Methods other than 1-3 share the buffers of method 4.
s32 normalMethod(s32 flags) {
  const s32 method = flags & Rvz::kMethodMask;
  return method >= 1 && method <= 3 ? method : 4;
}

}  // namespace

RvzInputStream::~RvzInputStream() = default;

void RvzInputStream::setStream(InputStream* source, s32 unpackedSize, s32 flags) {
  const s32 method = normalMethod(flags);
  const Rvz::MethodSizes sizes = Rvz::methodSizes(method);
  allocateBuffer_(sizes.streamBuffer);  // keeps a buffer of the same size
  if (method != m_method) {
    m_input.resize(sizes.inputBuffer);
    m_ring.resize(sizes.ring);
    m_method = method;
  }
  // Method 1 lets the ring position run on from the member before. No old bytes become reachable
  // by this, because the fill below starts at 0 and limits how far back a match may go.
  if (method != 1) m_ringPosition = 0;
  m_ringFill = 0;
  m_flags = flags;
  m_source = source;
  m_unpackedSize = unpackedSize > 0 ? unpackedSize : 0;
  m_remaining = m_unpackedSize;
  // -1 means that no chunk header has been read ahead; lread then starts with readHeader.
  m_pendingType = -1;
  m_pendingLength = 0;
  // The companion is dropped with each new source, so it has to be set again after this call.
  // Without one, startCopy reports a copy chunk as corrupt.
  m_companion = nullptr;
  m_companionPending = 0;
  m_failure.clear();
  m_lastError.clear();
  m_sourcePosition = 0;
  m_areaStart = 0;
  m_areaEnd = m_unpackedSize;
}

void RvzInputStream::ldestroy() {
  freeBuffer_();
  m_input.resize(0);
  m_ring.resize(0);
  // No real method equals -1, so the next setStream sizes the emptied input buffer and ring again.
  m_method = -1;
  m_source = nullptr;
  m_companion = nullptr;
  m_remaining = 0;
  m_pendingType = -1;
  m_companionPending = 0;
}

void RvzInputStream::lsetWholeArea() {
  m_areaStart = 0;
  m_areaEnd = m_unpackedSize;
}

// Makes the error permanent: lread returns it at once on later calls, until setStream clears it.
// corrupt, in contrast, only fills in the caller's error, and lread passes that on to here.
bool RvzInputStream::fail(const SysError& error) {
  m_failure = error;
  return false;
}

bool RvzInputStream::corrupt(SysError& error) {
  error.set(SysError::CorruptData, 0);
  return false;
}

// Reads exactly count bytes or fails. A short read for which the source reports no error of its
// own, or a missing source, becomes EndOfData.
bool RvzInputStream::sourceRead(void* memory, s32 count, SysError& error) {
  if (m_source && m_source->read(memory, count) == count) return true;
  const SysError sourceError = m_source ? m_source->lastError() : SysError();
  error = sourceError.isError() ? sourceError : SysError(SysError::EndOfData, 0);
  return false;
}

// The result points into the ring, so a chunk is decoded with it before addToRing moves the
// position and overwrites old bytes.
RvzHistory RvzInputStream::history() const {
  return RvzHistory{m_ring.items(), m_ring.count(), m_ringPosition, m_ringFill};
}

void RvzInputStream::addToRing(const u8* data, s32 n) {
  const s32 size = m_ring.count();
  if (size == 0 || n <= 0) return;
  // Compares against the free space rather than adding first, so the fill stops at the ring size
  // and the sum cannot overflow.
  m_ringFill = n >= size - m_ringFill ? size : m_ringFill + n;
  // Only the last size bytes can survive. The position still advances by the full n, as if each
  // byte had been written in turn.
  if (n > size) {
    m_ringPosition += static_cast<u32>(n - size);
    data += n - size;
    n = size;
  }
  // The mask needs a ring size that is a power of two. With size 16, position 30 and n = 5, at is
  // 14: two bytes go to the end and three to the start.
  const s32 at = static_cast<s32>(m_ringPosition & static_cast<u32>(size - 1));
  const s32 first = n < size - at ? n : size - at;
  std::memcpy(m_ring.items() + at, data, static_cast<std::size_t>(first));
  std::memcpy(m_ring.items(), data + first, static_cast<std::size_t>(n - first));
  m_ringPosition += static_cast<u32>(n);
}

// Returns the bytes produced, which may be fewer than count. When a chunk fails midway, the bytes
// before it are still counted and error is set along with them.
s32 RvzInputStream::lread(void* memory, s32 count, SysError& error) {
  if (m_failure.isError()) {
    error = m_failure;
    return 0;
  }
  if (count > m_remaining) count = m_remaining;
  if (count <= 0) {
    if (m_remaining <= 0) error.set(SysError::EndOfData, 0);
    return 0;
  }
  u8* const out = static_cast<u8*>(memory);
  s32 produced = 0;
  bool ok = true;
  while (produced < count) {
    // Bytes of a companion copy that did not fit the previous request.
    if (m_companionPending > 0) {
      const s32 take = m_companionPending < count - produced ? m_companionPending : count - produced;
      if (!m_companion) {
        ok = corrupt(error);
        break;
      }
      if (m_companion->read(out + produced, take) != take) {
        const SysError companionError = m_companion->lastError();
        error = companionError.isError() ? companionError : SysError(SysError::EndOfData, 0);
        ok = false;
        break;
      }
      produced += take;
      m_companionPending -= take;
      continue;
    }
    if (m_pendingType < 0) {
      // m_remaining is reduced only after the loop, so the bytes produced in this call are
      // subtracted here.
      if (!readHeader(m_remaining - produced, error)) {
        ok = false;
        break;
      }
      if (m_pendingType < 0) continue;  // a companion copy began
    }
    // A chunk that does not fit waits for a larger request.
    if (m_pendingLength > count - produced) break;
    if (!decodeChunk(out + produced, error)) {
      ok = false;
      break;
    }
    produced += m_pendingLength;
    m_pendingType = -1;
    m_pendingLength = 0;
  }
  m_remaining -= produced;
  if (!ok) fail(error);
  return produced;
}

// Reads the type byte and the lengths after it. On success it has either set the pending type and
// length, or begun a companion copy and left m_pendingType at -1. left is the unpacked size still
// to come and is above 0 here.
bool RvzInputStream::readHeader(s32 left, SysError& error) {
  u8 bytes[8];
  if (!sourceRead(bytes, 1, error)) return false;
  const s32 type = bytes[0];
  const bool checked = (m_flags & Rvz::kCheckedFlag) != 0;
  u32 n;
  switch (type) {
    case Rvz::kT1Full:
      n = Rvz::kT1FullLength;
      break;
    case Rvz::kT2Full:
      n = Rvz::kT2FullLength;
      break;
    case Rvz::kT1:
    case Rvz::kT2:
      if (!sourceRead(bytes, 3, error)) return false;
      n = get24(bytes);
      break;
    case Rvz::kCopy16: {
      if (!sourceRead(bytes, checked ? 8 : 4, error)) return false;
      const u32 length = get16(bytes);
      const u32 skip = get16(bytes + 2);
      // With the checked flag, each field is stored a second time, XORed with a constant, so a
      // damaged length or skip is found before the companion is moved.
      if (checked && (get16(bytes + 4) != (length ^ Rvz::kGuardCopyLength16) ||
                      get16(bytes + 6) != (skip ^ Rvz::kGuardCopySkip16))) {
        return corrupt(error);
      }
      return startCopy(length, skip, left, error);
    }
    case Rvz::kCopy32: {
      if (!sourceRead(bytes, 8, error)) return false;
      const u32 length = get32(bytes);
      const u32 skip = get32(bytes + 4);
      if (checked) {
        if (!sourceRead(bytes, 8, error)) return false;
        if (get32(bytes) != (length ^ Rvz::kGuardCopyLength32) || get32(bytes + 4) != (skip ^ Rvz::kGuardCopySkip32)) {
          return corrupt(error);
        }
      }
      return startCopy(length, skip, left, error);
    }
    default:  // 0, 1, 2, and a type not known, which is reported when decoded
      if (!sourceRead(bytes, 2, error)) return false;
      n = get16(bytes);
      break;
  }

  // The chunk must fit the member's rest and the method's stream buffer,
  // or no refill could ever take it.
  const bool fits = n <= static_cast<u32>(left) && n <= static_cast<u32>(m_bufferSize);
  switch (type) {
    case Rvz::kStored:
    case Rvz::kT1Full:
    case Rvz::kT1:
    case Rvz::kT2Full:
    case Rvz::kT2:
      if (!fits) return corrupt(error);
      break;
    case Rvz::kLzss:
      if (!fits || n > static_cast<u32>(Rvz::kLzssMaxLength)) return corrupt(error);
      break;
    case Rvz::kLzHuffman:
      if (!fits || n > static_cast<u32>(Rvz::kLzHuffmanMaxLength)) return corrupt(error);
      break;
    // An unknown type ends in SysError::Error either way: here if its length does not fit,
    // otherwise in decodeChunk.
    default:
      if (!fits) {
        error.set(SysError::Error, 0);
        return false;
      }
      break;
  }
  m_pendingType = type;
  m_pendingLength = static_cast<s32>(n);
  return true;
}

bool RvzInputStream::startCopy(u32 length, u32 skip, s32 left, SysError& error) {
  // Compared as unsigned before the cast below, so a length of 2^31 or more is refused instead of
  // turning negative.
  if (length > static_cast<u32>(left) || !m_companion) return corrupt(error);
  if (skip > 0 && !m_companion->skip(skip)) {
    const SysError companionError = m_companion->lastError();
    error = companionError.isError() ? companionError : SysError(SysError::EndOfData, 0);
    return false;
  }
  // Only notes the length; lread does the copying and may spread it over several calls. These
  // bytes are not added to the ring, so later chunks cannot refer to them.
  m_companionPending = static_cast<s32>(length);
  return true;
}

// Returns the packed bytes, or null with error set. The pointer may lead into the source's window,
// so decodeChunk finishes decoding before it reads from the source again. m_source is not null
// here, since the caller has just read the chunk's prefix from it.
const u8* RvzInputStream::packedBytes(s32 packedLength, bool checked, u32 crc, SysError& error) {
  // The limit holds for chunks decoded in place too, so acceptance does not depend on how much the
  // window happens to hold.
  if (packedLength > m_input.count()) {
    corrupt(error);
    return nullptr;
  }
  const u8* packed;
  if (m_source->windowAvailable() >= packedLength) {
    // Decoded in place when the whole chunk is in the source's window.
    packed = m_source->windowCursor();
    m_source->consumeWindow(packedLength);
  } else {
    if (!sourceRead(m_input.items(), packedLength, error)) return nullptr;
    packed = m_input.items();
  }
  if (checked && crc32(packed, packedLength) != crc) {
    corrupt(error);
    return nullptr;
  }
  return packed;
}

// Unpacks the pending chunk to output, which must have room for m_pendingLength bytes; lread
// checks that first. The pending fields are left for lread to clear.
bool RvzInputStream::decodeChunk(u8* output, SysError& error) {
  const s32 type = m_pendingType;
  const s32 n = m_pendingLength;
  const bool checked = (m_flags & Rvz::kCheckedFlag) != 0;
  u8 bytes[16];
  switch (type) {
    case Rvz::kStored:
      if (checked && !sourceRead(bytes, 4, error)) return false;  // a CRC that is not verified
      if (!sourceRead(output, n, error)) return false;
      addToRing(output, n);
      return true;

    case Rvz::kLzss:
    case Rvz::kLzHuffman: {
      // The prefix is a 2-byte packed length, followed by a 4-byte CRC of the packed bytes if
      // checked.
      if (!sourceRead(bytes, checked ? 6 : 2, error)) return false;
      const s32 p = static_cast<s32>(get16(bytes));
      const u8* packed = packedBytes(p, checked, checked ? get32(bytes + 2) : 0, error);
      if (!packed) return false;
      if (m_ring.isEmpty()) return corrupt(error);  // the method keeps no history
      const bool decoded = type == Rvz::kLzss ? rvzDecompressLzss(packed, p, output, n, history())
                                              : m_lzHuffman.decompress(packed, p, output, n, history());
      if (!decoded) return corrupt(error);
      addToRing(output, n);
      return true;
    }

    case Rvz::kT1Full:
    case Rvz::kT1:
    case Rvz::kT2Full:
    case Rvz::kT2: {
      // The prefix is a 3-byte packed length; if checked, 6 guard bytes and a 4-byte CRC follow,
      // 13 in all. The guards are compared first, so a damaged length is not used to read data.
      // The output is not added to the ring.
      if (!sourceRead(bytes, checked ? 13 : 3, error)) return false;
      const u32 p = get24(bytes);
      if (checked) {
        u8 guards[6];
        Rvz::blockGuards(static_cast<u32>(n), p, guards);
        if (std::memcmp(guards, bytes + 3, 6) != 0) return corrupt(error);
      }
      const u8* packed = packedBytes(static_cast<s32>(p), checked, checked ? get32(bytes + 9) : 0, error);
      if (!packed) return false;
      const bool t1 = type == Rvz::kT1Full || type == Rvz::kT1;
      const bool decoded = t1 ? m_t1.decompress(packed, static_cast<s32>(p), output, n)
                              : rvzDecompressT2(packed, static_cast<s32>(p), output, n);
      return decoded || corrupt(error);
    }

    default:
      error.set(SysError::Error, 0);
      return false;
  }
}

}  // namespace Rv
