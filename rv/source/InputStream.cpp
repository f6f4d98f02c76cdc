/*
 * Reads bytes, counted strings, lines and UTF-8 from a source behind lread(), through a window of
 * bytes already in memory. m_begin to m_end is that window, m_cursor the next byte to hand out,
 * and m_sourcePosition the source position that belongs to m_end. An area can limit reading;
 * window bytes past its end are held back by moving m_end, and are restored before the area or the
 * cursor changes. The read functions report a short result and leave the reason in m_lastError,
 * while the fread functions pass it to the error handler.
 */
#include "rv/InputStream.h"

#include "rv/DynamicArray.h"
#include "rv/IString.h"
#include "rv/StaticString.h"
#include "rv/String.h"
#include "rv/Ucs2.h"

namespace Rv {

namespace {

// Text taken straight from the window; never null, so that an empty text
// stays apart from the null string.
const char* windowText(const u8* cursor) { return cursor ? reinterpret_cast<const char*>(cursor) : ""; }

// A source that stops without naming an error has simply run out, so that case becomes EndOfData.
SysError orEndOfData(const SysError& error) { return error.isError() ? error : SysError(SysError::EndOfData, 0); }

// Scratch space for a line: inline up to 1024 elements, on the heap for a
// larger maximum.
template <class T>
class LineScratch {
 public:
  explicit LineScratch(s32 max) : m_items(max > 1024 ? new T[static_cast<std::size_t>(max)] : m_inline) {}
  ~LineScratch() {
    if (m_items != m_inline) delete[] m_items;
  }
  // Copying is ruled out because m_items may point into the object's own inline array.
  LineScratch(const LineScratch&) = delete;
  LineScratch& operator=(const LineScratch&) = delete;
  T* items() { return m_items; }

 private:
  T m_inline[1024];
  T* m_items;
};

}  // namespace

InputStream::InputStream() : m_errorHandler(defaultInputStreamErrorHandler) {}

InputStream::~InputStream() { freeBuffer_(); }

// A source that does not override this cannot be repositioned; seekSet_() then succeeds only
// inside the window.
bool InputStream::lseekSet(s64, SysError& error) {
  error.set(SysError::Error, 0);
  return false;
}

void InputStream::lsetWholeArea() {
  m_areaStart = 0;
  m_areaEnd = kNoAreaEnd;
}

// Returns the number of bytes delivered. Anything less than n means that m_lastError has been set.
s32 InputStream::read_(void* data, s32 n) {
  if (n <= 0) return 0;
  u8* const destination = static_cast<u8*>(data);
  s32 total = 0;

  // 1. What the window holds.
  const s32 inWindow = static_cast<s32>(m_end - m_cursor);
  if (inWindow > 0) {
    total = inWindow < n ? inWindow : n;
    std::memcpy(destination, m_cursor, static_cast<std::size_t>(total));
    m_cursor += total;
    if (total == n) return n;
  }
  s32 remaining = n - total;

  // 2. Never past the area end. The consumed window stays known, so that a
  // later seek back into it needs no source.
  bool reachedAreaEnd = false;
  const s64 areaLeft = m_areaEnd - m_sourcePosition;
  if (remaining > areaLeft) {
    reachedAreaEnd = true;
    // While bytes are held back, m_sourcePosition is already at or past the area end, so this
    // return is taken and the window survives with its held back part.
    if (areaLeft <= 0) {
      m_lastError.set(SysError::EndOfData, 0);
      return total;
    }
    // With 10 bytes left in the area and 30 wanted, 10 are read and returned, and step 6 sets
    // EndOfData.
    remaining = static_cast<s32>(areaLeft);
  }

  // 3. The buffer is about to be refilled.
  dropWindow();
  SysError error;

  // 4. Large requests bypass the buffer in multiples of 64 bytes; without a
  // buffer everything goes straight to the destination.
  if (m_bufferSize <= 0) {
    while (remaining > 0) {
      const s32 got = lread(destination + total, remaining, error);
      if (got <= 0) {
        m_lastError = orEndOfData(error);
        return total;
      }
      total += got;
      remaining -= got;
      m_sourcePosition += got;
    }
  } else {
    const s32 usable = static_cast<s32>(m_bufferSize < areaLeft ? m_bufferSize : areaLeft);
    // Below 64 the mask in the loop could turn the request into 0 bytes, which would look like the
    // end of the data.
    if (usable >= 64) {
      while (remaining > usable) {
        // With a buffer of 4096 and 5000 bytes wanted, 4992 go straight to the destination and the
        // last 8 come from the buffer.
        const s32 got = lread(destination + total, remaining & ~63, error);
        if (got <= 0) {
          m_lastError = orEndOfData(error);
          return total;
        }
        total += got;
        remaining -= got;
        m_sourcePosition += got;
      }
    }
  }

  // 5. Fill the buffer completely (read-ahead) and serve the rest from it.
  // A buffer smaller than the request is filled as often as needed. A
  // source may end a fill early without an error (a compressed member whose
  // next chunk does not fit the rest of the buffer): the buffer then serves
  // what it holds and is filled again from its start.
  while (remaining > 0) {
    const s64 areaNow = m_areaEnd - m_sourcePosition;
    const s32 capacity = static_cast<s32>(m_bufferSize < areaNow ? m_bufferSize : areaNow);
    if (capacity <= 0) break;
    s32 filled = 0;
    bool failed = false;
    while (filled < capacity) {
      const s32 got = lread(m_buffer + filled, capacity - filled, error);
      if (got <= 0) {
        // A fill that ends early but brought some bytes and no error is not a failure; the outer
        // loop just fills again. Only an empty fill or a real error stops it.
        failed = filled == 0 || error.isError();
        break;
      }
      filled += got;
      m_sourcePosition += got;
    }
    const s32 take = filled < remaining ? filled : remaining;
    std::memcpy(destination + total, m_buffer, static_cast<std::size_t>(take));
    total += take;
    remaining -= take;
    m_begin = m_buffer;
    m_end = m_buffer + filled;
    m_cursor = m_buffer + take;
    // A failure behind the bytes asked for is not reported now. The next read that needs more
    // meets it again.
    if (failed && remaining > 0) {
      m_lastError = orEndOfData(error);
      return total;
    }
  }

  // 6.
  if (reachedAreaEnd) m_lastError.set(SysError::EndOfData, 0);
  return total;
}

void InputStream::failRead(const PureString& what) { m_errorHandler->fail(orEndOfData(m_lastError), what); }

void InputStream::fread_(void* data, s32 n) {
  if (n < 0) {
    m_lastError.set(SysError::CorruptData, 0);
    failRead("negative read length");
  }
  if (read_(data, n) != n) failRead("read past the end of the data");
}

// Makes the window whole again. m_end and m_sourcePosition move together, so the position of each
// byte stays the same.
void InputStream::restoreHeldBack() {
  m_end += m_heldBack;
  m_sourcePosition += m_heldBack;
  m_heldBack = 0;
}

// With m_sourcePosition 1000, an area end of 900 and 300 unread bytes, the last 100 are hidden and
// m_sourcePosition becomes 900. With only 40 unread, those 40 are hidden and m_sourcePosition
// stays past the area end at 960, which read_() treats as the end of the data.
void InputStream::holdBackPastArea() {
  if (m_sourcePosition <= m_areaEnd) return;
  const s64 past = m_sourcePosition - m_areaEnd;
  const s64 available = m_end - m_cursor;
  const s32 n = static_cast<s32>(past < available ? past : available);
  m_end -= n;
  m_sourcePosition -= n;
  m_heldBack = n;
}

void InputStream::setArea_(s64 start, s64 end) {
  // Restoring first lets a wider area show bytes that the former one had hidden.
  restoreHeldBack();
  m_areaStart = start;
  m_areaEnd = end;
  holdBackPastArea();
}

void InputStream::setWholeArea() {
  restoreHeldBack();
  lsetWholeArea();
  holdBackPastArea();
}

bool InputStream::seekSet_(s64 position) {
  if (m_begin) {
    // The bytes held back count as window: the cursor may move into them,
    // and the area end then holds back what lies past it again.
    const s64 fullEnd = m_sourcePosition + m_heldBack;
    // With the full end at 5000 and 4096 bytes in the window, the window starts at 904, and a seek
    // to 2000 puts the cursor 1096 bytes into it.
    const s64 windowStart = fullEnd - (m_end + m_heldBack - m_begin);
    if (position >= windowStart && position <= fullEnd) {
      restoreHeldBack();
      m_cursor = m_begin + (position - windowStart);
      holdBackPastArea();
      return true;
    }
  }
  SysError error;
  // The window is dropped only after the source has moved, so a failed seek leaves the stream
  // where it was.
  if (!lseekSet(position, error)) {
    m_lastError = error.isError() ? error : SysError(SysError::Error, 0);
    return false;
  }
  dropWindow();
  m_sourcePosition = position;
  return true;
}

// Short forward skips only move the cursor. A negative n, or one beyond the window, becomes an
// absolute seek and can fail where the source cannot be repositioned.
bool InputStream::skip(s64 n) {
  if (n >= 0 && n <= m_end - m_cursor) {
    m_cursor += n;
    return true;
  }
  return seekSet_(position() + n);
}

// An owned buffer of the same size is kept. Size 0 leaves the stream unbuffered, and read_() then
// reads straight into the destination.
void InputStream::allocateBuffer_(s32 size) {
  if (size < 0) size = 0;
  if (!(m_ownsBuffer && m_bufferSize == size)) {
    freeBuffer_();
    if (size > 0) {
      m_buffer = new u8[static_cast<std::size_t>(size)];
      m_bufferSize = size;
      m_ownsBuffer = true;
    }
  }
  dropWindow();
}

void InputStream::setm_(const void* memory, s32 n) {
  freeBuffer_();
  m_heldBack = 0;
  if (n < 0) n = 0;
  // The caller's block is the window, never a buffer to fill.
  m_buffer = const_cast<u8*>(static_cast<const u8*>(memory));
  m_begin = m_cursor = m_buffer;
  m_end = m_buffer ? m_buffer + n : m_buffer;
  m_sourcePosition = m_buffer ? n : 0;
  m_areaStart = 0;
  // The area ends with the block, so read_() reports EndOfData there instead of asking lread() for
  // more.
  m_areaEnd = m_sourcePosition;
}

void InputStream::freeBuffer_() {
  // The source itself stands behind the held back bytes, so they are counted in again before the
  // window is forgotten.
  m_sourcePosition += m_heldBack;
  m_heldBack = 0;
  // A block given to setm_() belongs to the caller and is never deleted here.
  if (m_ownsBuffer) delete[] m_buffer;
  m_buffer = nullptr;
  m_bufferSize = 0;
  m_ownsBuffer = false;
  m_begin = m_end = m_cursor = nullptr;
}

bool InputStream::read_1l(StaticString& string) {
  u8 length = 0;
  if (read(&length, 1) != 1) return false;
  // The text is read and thrown away, so that the stream stands at the next item although the call
  // fails. A one-byte length cannot exceed the 255 bytes of discard.
  if (length > string.capacity()) {
    char discard[255];
    read(discard, length);
    return false;
  }
  if (read(string.buffer(), length) != length) return false;
  string.setLength(length);
  return true;
}

void InputStream::fread_1l(String& string) {
  const s32 length = fread_u8();
  // When the whole text is in the window, it is set from there without the copy. Length 0 always
  // takes this path, even when there is no window.
  if (m_end - m_cursor >= length) {
    string.set(windowText(m_cursor), length);
    m_cursor += length;
    return;
  }
  char copy[256];
  fread_(copy, length);
  string.set(copy, length);
}

void InputStream::fread_1l(IString& string) {
  const s32 length = fread_u8();
  if (m_end - m_cursor >= length) {
    string.set(windowText(m_cursor), length);
    m_cursor += length;
    return;
  }
  char copy[256];
  fread_(copy, length);
  string.set(copy, length);
}

// The length byte 255 stands for the null string, so the longest text is 254 bytes. Length 0 gives
// an empty string, which is not null.
void InputStream::fread_1ln(IString& string) {
  if (m_cursor < m_end && *m_cursor == 255) {
    ++m_cursor;
    string.set(nullptr, 0);
    return;
  }
  const s32 length = fread_u8();
  if (length == 255) {
    string.set(nullptr, 0);
    return;
  }
  char copy[256];
  if (m_end - m_cursor >= length) {
    string.set(windowText(m_cursor), length);
    m_cursor += length;
    return;
  }
  fread_(copy, length);
  string.set(copy, length);
}

void InputStream::freadCounted(String& string, u32 length) {
  // Lengths are s32 from here on, so a larger one is reported as corrupt before the cast could
  // make it negative.
  if (length > 0x7FFFFFFFu) {
    m_lastError.set(SysError::CorruptData, 0);
    failRead("string length out of range");
  }
  const s32 n = static_cast<s32>(length);
  if (m_end - m_cursor >= n) {
    string.set(windowText(m_cursor), n);
    m_cursor += n;
    return;
  }
  // Grows with what arrives: a corrupt length runs into the end of the
  // data before it can claim its size in memory.
  DynamicArray<char> bytes;
  s32 got = 0;
  while (got < n) {
    // At most 1 MiB is requested at a time: 2,500,000 bytes arrive as two chunks of 1,048,576 and
    // one of 402,848.
    const s32 chunk = n - got < (1 << 20) ? n - got : (1 << 20);
    bytes.resize(got + chunk);
    fread_(bytes.items() + got, chunk);
    got += chunk;
  }
  string.set(bytes.items() ? bytes.items() : "", n);
}

void InputStream::fread_4l(String& string) { freadCounted(string, fread_le_u32()); }

void InputStream::fread_4ln(String& string) {
  const u32 length = fread_le_u32();
  // All bits set marks the null string; it has to be tested before freadCounted(), which rejects
  // such a length.
  if (length == 0xFFFFFFFFu) {
    string.set(static_cast<const char*>(nullptr));
    return;
  }
  freadCounted(string, length);
}

void InputStream::fread_4ln(IString& string) {
  const u32 length = fread_le_u32();
  if (length == 0xFFFFFFFFu) {
    string.set(nullptr, 0);
    return;
  }
  // Short texts go through the stack; longer ones need a temporary String on the heap before they
  // are interned.
  if (length <= 1024) {
    char copy[1024];
    const s32 n = static_cast<s32>(length);
    fread_(copy, n);
    string.set(copy, n);
    return;
  }
  String copy;
  freadCounted(copy, length);
  string.set(copy);
}

// Carriage returns are removed wherever they stand, and text beyond max is consumed but not
// stored, so the next call starts at the next line. "ab\r\ncd" gives "ab", then "cd", then false.
bool InputStream::readLine(String& line, s32 max) {
  if (max < 0) max = 0;
  LineScratch<char> scratch(max);
  char* const out = scratch.items();
  s32 stored = 0;
  bool ended = false;  // a line feed ended the line
  for (;;) {
    // Reading one byte through read_() refills the window of a buffered stream, after which the
    // faster memchr path takes over. An unbuffered stream comes through here for every byte.
    if (m_cursor == m_end) {
      u8 c;
      if (read_(&c, 1) != 1) break;
      if (c == '\n') {
        ended = true;
        break;
      }
      if (c != '\r' && stored < max) out[stored++] = static_cast<char>(c);
      continue;
    }
    const u8* lineFeed = static_cast<const u8*>(std::memchr(m_cursor, '\n', static_cast<std::size_t>(m_end - m_cursor)));
    const u8* stop = lineFeed ? lineFeed : m_end;
    for (const u8* p = m_cursor; p < stop && stored < max; ++p)
      if (*p != '\r') out[stored++] = static_cast<char>(*p);
    m_cursor = stop;
    if (lineFeed) {
      ++m_cursor;
      ended = true;
      break;
    }
  }
  // An empty line that ended in a line feed still counts as a line; only the end of the data with
  // nothing stored returns false.
  if (!ended && stored == 0) return false;
  line.set(out, stored);
  return true;
}

bool InputStream::readLine_utf8(Ucs2& line, s32 max) {
  if (max < 0) max = 0;
  LineScratch<u16> scratch(max);
  u16* const out = scratch.items();
  s32 stored = 0;
  bool ended = false;
  s32 c;
  while (read_utf8(c)) {
    if (c == '\n') {
      ended = true;
      break;
    }
    if (c == '\r') continue;
    // Each code point takes one u16, so malformed input and anything above 0xFFFF become the
    // replacement character 0xFFFD.
    if (stored < max) out[stored++] = (c < 0 || c > 0xFFFF) ? u16(0xFFFD) : static_cast<u16>(c);
  }
  if (!ended && stored == 0) return false;
  line.set(out, stored);
  return true;
}

// Returns false only when no lead byte can be read. A malformed or cut off sequence returns true
// with codePoint -1, so a caller can tell bad text from the end of the data.
bool InputStream::read_utf8(s32& codePoint) {
  u8 lead;
  if (read(&lead, 1) != 1) return false;
  codePoint = -1;
  if (lead < 0x80) {
    codePoint = lead;
    return true;
  }
  // 0x80 to 0xBF are continuation bytes and cannot start a sequence; 0xF8 and above start none in
  // UTF-8.
  if (lead < 0xC0 || lead >= 0xF8) return true;
  s32 length;
  s32 value;
  if (!(lead & 0x20)) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead & 0x10) {
    length = 4;
    value = lead & 0x07;
  } else {
    length = 3;
    value = lead & 0x0F;
  }
  for (s32 i = 1; i < length; ++i) {
    u8 next;
    if (read(&next, 1) != 1) return true;
    if ((next & 0xC0) != 0x80) return true;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (next & 0x3F);
  }
  // Values that would fit a shorter sequence are refused: C0 80 decodes to 0 but yields -1.
  if (length == 2 && value < 0x80) return true;
  if (length == 3 && value < 0x800) return true;
  if (length == 4 && (value < 0x10000 || value > 0x10FFFF)) return true;
  codePoint = value;
  return true;
}

}  // namespace Rv
