#pragma once
// Rv::InputStream: the one buffered input class. Concrete sources (files,
// memory, compressed package members) supply raw reads and seeks through
// the l... operations; everything else happens on the buffer.
//
// The window is the part of the buffer not yet consumed: the bytes from the
// cursor to the window's end are available without touching the source.
// The source position is the position in the source just behind the
// window's end. Reads never pass the area end.
//
// Reads come in two kinds:
// - read and read_ return how many bytes arrived (fewer only at the end of
//   the data or on a source error, which is then in lastError());
// - the exact reads (fread, fread_, the byte-order readers and the
//   length-prefixed strings) pass a short read to the stream's error handler,
//   which does not return.
#include "rv/ByteOrder.h"
#include "rv/ErrorHandler.h"
#include "rv/SysError.h"
#include "rv/Types.h"

#include <cstring>

namespace Rv {

class IString;
class StaticString;
class String;
class Ucs2;

class InputStream {
 public:
  static constexpr s64 kNoAreaEnd = 0x7FFFFFFFFFFFFFFFll;

  InputStream();
  virtual ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  // --- Source operations, supplied by the concrete streams.
  // Releases the source.
  virtual void ldestroy() {}
  // Reads up to count bytes from the source into memory. Returns the count
  // read, or 0 (or less) with error set.
  virtual s32 lread(void* memory, s32 count, SysError& error) = 0;
  // Positions the source at an absolute offset; false and error on failure.
  // The base class cannot seek.
  virtual bool lseekSet(s64 position, SysError& error);
  // Makes the whole source the area.
  virtual void lsetWholeArea();

  // --- Reading.
  // Up to n bytes; fewer only at the end of the data or on a source error.
  s32 read(void* data, s32 n) {
    if (n >= 0 && n <= m_end - m_cursor) {
      if (n > 0) std::memcpy(data, m_cursor, static_cast<std::size_t>(n));
      m_cursor += n;
      return n;
    }
    return read_(data, n);
  }
  // The refill path of read.
  s32 read_(void* data, s32 n);

  // Exact reads: exactly n bytes, or the error handler.
  void fread(void* data, s32 n) {
    if (n >= 0 && n <= m_end - m_cursor) {
      if (n > 0) std::memcpy(data, m_cursor, static_cast<std::size_t>(n));
      m_cursor += n;
      return;
    }
    fread_(data, n);
  }
  void fread_(void* data, s32 n);

  // Byte-order readers (exact). The _le forms read little-endian, the _be
  // forms big-endian values; bytes are assembled one by one.
  u8 fread_u8() { return fixed<1>()[0]; }
  s8 fread_s8() { return static_cast<s8>(fread_u8()); }
  u16 fread_le_u16() { return le16(fixed<2>()); }
  s16 fread_le_s16() { return static_cast<s16>(fread_le_u16()); }
  u32 fread_le_u32() { return le32(fixed<4>()); }
  s32 fread_le_s32() { return static_cast<s32>(fread_le_u32()); }
  u64 fread_le_u64() { return le64(fixed<8>()); }
  s64 fread_le_s64() { return static_cast<s64>(fread_le_u64()); }
  f32 fread_le_float() { return bitsToFloat(fread_le_u32()); }
  f64 fread_le_double() { return bitsToDouble(fread_le_u64()); }
  u16 fread_be_u16() { return be16(fixed<2>()); }
  s16 fread_be_s16() { return static_cast<s16>(fread_be_u16()); }
  u32 fread_be_u32() { return be32(fixed<4>()); }
  s32 fread_be_s32() { return static_cast<s32>(fread_be_u32()); }
  u64 fread_be_u64() { return be64(fixed<8>()); }
  s64 fread_be_s64() { return static_cast<s64>(fread_be_u64()); }
  f32 fread_be_float() { return bitsToFloat(fread_be_u32()); }
  f64 fread_be_double() { return bitsToDouble(fread_be_u64()); }

  // --- Length-prefixed strings (lengths little-endian).
  // u8 length and bytes into the caller's buffer; false on short data or
  // when the text does not fit the buffer's capacity (the bytes are still
  // consumed).
  bool read_1l(StaticString& string);
  // u8 length and bytes (255 is a real length).
  void fread_1l(String& string);
  void fread_1l(IString& string);
  // u8 length and bytes; the length 255 gives the null string.
  void fread_1ln(IString& string);
  // u32 length and bytes.
  void fread_4l(String& string);
  // u32 length and bytes; the length 0xFFFFFFFF gives the null string.
  void fread_4ln(String& string);
  void fread_4ln(IString& string);

  // --- Text.
  // Reads a line up to a line feed (not stored); carriage returns are
  // dropped wherever they occur; after max stored bytes the rest of the
  // line is read and dropped. False when the data ends before any byte of
  // the line was stored; an empty line ended by a line feed and a last line
  // without one are returned normally. The string receives exactly the
  // stored bytes.
  bool readLine(String& line, s32 max);
  // The same over UTF-8 code points (read_utf8); a code point above 0xFFFF
  // or a malformed sequence is stored as U+FFFD.
  bool readLine_utf8(Ucs2& line, s32 max);
  // Reads one UTF-8 sequence. False only when no byte could be read;
  // otherwise the code point, or -1 for a malformed or truncated sequence
  // (the rules of Rv::Utf8Util's checked decoder; the bytes examined are
  // consumed).
  bool read_utf8(s32& codePoint);

  // --- Positioning.
  // Asks the source to seek (a position inside the window only moves the
  // cursor); on success the window is emptied and the source position set.
  // False, with the error in lastError(), on failure.
  bool seekSet_(s64 position);
  // Skips n bytes: within the window, or by seeking.
  bool skip(s64 n);
  // The position of the cursor in the source.
  s64 position() const { return m_sourcePosition - (m_end - m_cursor); }

  // --- Buffer and area.
  // Empties the window; keeps an owned buffer of the same size, otherwise
  // replaces it by a new owned one (size 0: no buffer).
  void allocateBuffer_(s32 size);
  // Makes the caller's block the whole window (not owned): source position
  // and area end n, area start 0.
  void setm_(const void* memory, s32 n);
  // Frees an owned buffer and clears buffer and window.
  void freeBuffer_();
  // Sets the area; reads never pass its end. Window bytes past the new end
  // are held back (not consumed) and come back when the area grows again.
  void setArea_(s64 start, s64 end);
  void setWholeArea();
  s64 areaStart() const { return m_areaStart; }
  s64 areaEnd() const { return m_areaEnd; }
  s64 sourcePosition() const { return m_sourcePosition; }
  s32 bufferSize() const { return m_bufferSize; }

  // The window, for sources that decode straight from a stream's buffer.
  const u8* windowCursor() const { return m_cursor; }
  s32 windowAvailable() const { return static_cast<s32>(m_end - m_cursor); }
  // Consumes n bytes of the window (n at most windowAvailable()).
  void consumeWindow(s32 n) { m_cursor += n; }
  // Drops the window's remaining bytes (the source position stays).
  void dropWindow() {
    m_sourcePosition += m_heldBack;
    m_heldBack = 0;
    m_begin = m_end = m_cursor = m_buffer;
  }

  // --- Errors.
  const SysError& lastError() const { return m_lastError; }
  void setLastError(const SysError& error) { m_lastError = error; }
  void clearLastError() { m_lastError.clear(); }
  InputStreamErrorHandler* errorHandler() const { return m_errorHandler; }
  // A null handler puts back the current default.
  void setErrorHandler(InputStreamErrorHandler* handler) {
    m_errorHandler = handler ? handler : defaultInputStreamErrorHandler;
  }
  // Hands the last error to the error handler (end of data when none is
  // recorded); does not return.
  [[noreturn]] void failRead(const PureString& what);

 protected:
  u8* m_buffer = nullptr;
  s32 m_bufferSize = 0;
  const u8* m_begin = nullptr;
  const u8* m_end = nullptr;
  const u8* m_cursor = nullptr;
  s64 m_sourcePosition = 0;
  s64 m_areaStart = 0;
  s64 m_areaEnd = kNoAreaEnd;
  bool m_ownsBuffer = false;
  InputStreamErrorHandler* m_errorHandler;
  SysError m_lastError;
  // Bytes of the buffer behind m_end that the source delivered but that lie
  // past the area end; m_sourcePosition does not count them.
  s32 m_heldBack = 0;

 private:
  void restoreHeldBack();
  void holdBackPastArea();

  // N bytes from the window, or through fread_ into a scratch copy.
  template <int N>
  const u8* fixed() {
    if (m_end - m_cursor >= N) {
      const u8* p = m_cursor;
      m_cursor += N;
      return p;
    }
    fread_(m_scratch, N);
    return m_scratch;
  }
  static f32 bitsToFloat(u32 bits) {
    f32 value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  static f64 bitsToDouble(u64 bits) {
    f64 value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // The bytes of a u32-prefixed text, grown in steps so that a corrupt
  // length fails at the end of the data instead of allocating its size.
  void freadCounted(String& string, u32 length);

  u8 m_scratch[8];
};

// Installs the throwing handler on a stream for the lifetime of a load,
// and the stream's previous handler again at its end.
class ThrowingReads {
 public:
  explicit ThrowingReads(InputStream& stream) : m_stream(stream), m_previous(stream.errorHandler()) {
    stream.setErrorHandler(&throwingErrorHandler);
  }
  ~ThrowingReads() { m_stream.setErrorHandler(m_previous); }
  ThrowingReads(const ThrowingReads&) = delete;
  ThrowingReads& operator=(const ThrowingReads&) = delete;

 private:
  InputStream& m_stream;
  InputStreamErrorHandler* m_previous;
};

}  // namespace Rv
