/*
 * Exercises the input stream base class through a memory stream and a scripted source that can
 * limit the bytes per call, fail at a chosen position and record the requests and seeks it
 * receives. Plain reads may come back short and leave the reason in lastError, while exact reads
 * (the fread family) go to the stream's error handler instead. Many tests repeat the same data
 * over several buffer sizes, zero included, because results must not depend on where the window
 * ends. The records show whether bytes came from the window or from the source.
 */
#include "rv/Crc32.h"
#include "rv/ErrorHandler.h"
#include "rv/IString.h"
#include "rv/InputStream.h"
#include "rv/MemoryInputStream.h"
#include "rv/StaticString.h"
#include "rv/String.h"
#include "rv/Ucs2.h"

#include "support/TestBytes.h"
#include "support/TestStreams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Rv::SysError;
using rvtest::ScriptedInputStream;

namespace {

// Keeps null apart from empty in comparisons and failure messages.
std::string str(const Rv::PureString& s) { return s.isNull() ? std::string("<null>") : std::string(s.data(), size_t(s.length())); }

// Makes one read call and cuts the result to the bytes delivered, so a short read shows as a
// shorter string.
std::string readAll(Rv::InputStream& stream, s32 n) {
  std::string out(size_t(n), '\0');
  out.resize(size_t(stream.read(out.data(), n)));
  return out;
}

// Runs an exact read that must reach the error handler; answers the error
// the handler received.
template <class F>
SysError expectLoadError(Rv::InputStream& stream, F&& read) {
  // The default handler would end the program, so a throwing one takes its place. It stays
  // installed on the stream after this function returns.
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  try {
    read();
  } catch (const Rv::LoadError& error) {
    return error.error();
  }
  ADD_FAILURE() << "the exact read came back";
  return SysError();
}

}  // namespace

TEST(MemoryInputStream, ShortReadSetsEndOfDataAndSeeksInsideTheBlock) {
  const char data[] = "0123456789";
  Rv::MemoryInputStream stream(data, 10);
  char out[16];
  EXPECT_EQ(stream.read(out, 4), 4);
  EXPECT_FALSE(stream.lastError().isError());
  // Six of the eight bytes exist. They are still delivered, and the short count is what sets the
  // error.
  EXPECT_EQ(stream.read(out, 8), 6);
  EXPECT_EQ(std::string(out, 6), "456789");
  EXPECT_EQ(stream.lastError(), SysError(SysError::EndOfData, 0));
  EXPECT_EQ(stream.read(out, 1), 0);

  // An earlier end of data does not block a seek back into the block.
  EXPECT_TRUE(stream.seekSet_(2));
  EXPECT_EQ(stream.position(), 2);
  EXPECT_EQ(readAll(stream, 3), "234");
  EXPECT_TRUE(stream.skip(4));
  EXPECT_EQ(readAll(stream, 10), "9");
  // The block has 10 bytes, so 11 lies outside. The cursor is at the end by now, which makes a
  // skip of 5 fail as well.
  EXPECT_FALSE(stream.seekSet_(11));
  EXPECT_FALSE(stream.skip(5));
}

// A 16-byte buffer over a source that delivers 5 bytes per call: reads of
// every size give the right bytes, whatever the window boundaries.
TEST(InputStream, ReadsAcrossRefills) {
  const std::string data = rvtest::randomBytes(1000, 7);
  for (s32 piece : {0, 1, 5, 64}) {
    for (s32 bufferSize : {0, 4, 16, 128}) {
      ScriptedInputStream stream(data, bufferSize, piece);
      std::string got;
      s32 size = 1;
      while (got.size() < data.size()) {
        const std::string part = readAll(stream, size);
        // An empty part would never advance got, and the loop would not end.
        ASSERT_FALSE(part.empty());
        got += part;
        // Sizes run 1, 4, 13, 40, 24, 73, ... and stay within 1 to 97, so reads fall both inside
        // one window and across several refills.
        size = size * 3 % 97 + 1;
      }
      EXPECT_EQ(got, data) << "piece " << piece << " buffer " << bufferSize;
      EXPECT_EQ(stream.position(), s64(data.size()));
      EXPECT_EQ(readAll(stream, 10), "");
      EXPECT_EQ(stream.lastError(), SysError(SysError::EndOfData, 0));
    }
  }
}

TEST(InputStream, LargeReadsBypassTheBufferInMultiplesOf64) {
  const std::string data = rvtest::randomBytes(1000, 8);
  ScriptedInputStream stream(data, 128);
  EXPECT_EQ(readAll(stream, 300), data.substr(0, 300));
  // 256 bytes straight into the destination, then one full buffer.
  EXPECT_EQ(stream.requests(), (std::vector<s32>{256, 128}));
  stream.clearRecord();
  // The first read needed 300 - 256 = 44 bytes of the 128 buffered, which leaves exactly these 84.
  EXPECT_EQ(readAll(stream, 84), data.substr(300, 84));  // from the window
  EXPECT_TRUE(stream.requests().empty());
}

TEST(InputStream, AreaEndStopsReadsAndShortensTheFill) {
  const std::string data = rvtest::randomBytes(100, 9);
  ScriptedInputStream stream(data, 128);
  stream.setArea_(0, 50);
  EXPECT_EQ(readAll(stream, 80), data.substr(0, 50));
  EXPECT_EQ(stream.lastError(), SysError(SysError::EndOfData, 0));
  // The fill asks for 50 bytes, not the buffer's 128, so the source is never read past the area's
  // end.
  EXPECT_EQ(stream.requests(), (std::vector<s32>{50}));
  EXPECT_EQ(readAll(stream, 1), "");

  // A new area further on, after a seek.
  stream.setArea_(60, 70);
  // The area is given by start and end positions, not by a length: 60 to 70 allows 10 bytes.
  // Setting an area does not move the cursor, hence the seek.
  ASSERT_TRUE(stream.seekSet_(60));
  EXPECT_EQ(readAll(stream, 20), data.substr(60, 10));
  stream.setWholeArea();
  EXPECT_EQ(readAll(stream, 40), data.substr(70, 30));
}

TEST(InputStream, NarrowedAreaHoldsBackTheWindowPastItsEnd) {
  const std::string data = rvtest::randomBytes(100, 11);
  ScriptedInputStream stream(data, 128);
  EXPECT_EQ(readAll(stream, 10), data.substr(0, 10));  // the window now holds all 100 bytes
  stream.clearRecord();
  stream.setArea_(0, 30);
  // The cursor is at 10 and the area ends at 30, so only 20 of the 90 buffered bytes may be seen.
  EXPECT_EQ(stream.windowAvailable(), 20);
  EXPECT_EQ(readAll(stream, 50), data.substr(10, 20));
  EXPECT_EQ(stream.lastError(), SysError(SysError::EndOfData, 0));
  u8 byte;
  EXPECT_EQ(stream.read(&byte, 1), 0);
  // The refused byte must not move the cursor, or the held-back bytes would later come out
  // shifted.
  EXPECT_EQ(stream.position(), 30);

  // A wider area gives the held-back bytes back without the source.
  stream.clearLastError();
  stream.setWholeArea();
  EXPECT_EQ(readAll(stream, 40), data.substr(30, 40));
  EXPECT_TRUE(stream.requests().empty());
  EXPECT_TRUE(stream.seeks().empty());

  // Narrowed behind the cursor: seeking back into the area still stops
  // reads at its end; positions in the held-back bytes need no source seek.
  stream.setArea_(0, 50);
  // Narrowing leaves the cursor where it was, even 20 bytes past the new end.
  EXPECT_EQ(stream.position(), 70);
  ASSERT_TRUE(stream.seekSet_(20));
  EXPECT_EQ(readAll(stream, 100), data.substr(20, 30));
  // A seek beyond the area's end succeeds, but reading there gives nothing until the area is
  // widened.
  ASSERT_TRUE(stream.seekSet_(60));
  EXPECT_EQ(stream.position(), 60);
  EXPECT_EQ(stream.read(&byte, 1), 0);
  stream.setWholeArea();
  EXPECT_EQ(readAll(stream, 100), data.substr(60));
  EXPECT_TRUE(stream.seeks().empty());
  EXPECT_TRUE(stream.requests().size() <= 1);  // at most the end of the data
  // After all the narrowing and widening, a seek to the start must still find the right bytes.
  ASSERT_TRUE(stream.seekSet_(0));
  EXPECT_EQ(readAll(stream, 10), data.substr(0, 10));
}

TEST(InputStream, SourceErrorEndsTheReadAndIsKept) {
  const std::string data = rvtest::randomBytes(200, 10);
  ScriptedInputStream stream(data, 16, 7);
  // The failure point is no multiple of the 7-byte pieces or the 16-byte buffer. The 40 good bytes
  // before it must still arrive, and the source's error must not be replaced by end of data.
  stream.failAt(40, SysError(SysError::Error, 5));
  EXPECT_EQ(readAll(stream, 100), data.substr(0, 40));
  EXPECT_EQ(stream.lastError(), SysError(SysError::Error, 5));

  ScriptedInputStream exact(data, 16);
  exact.failAt(20, SysError(SysError::CorruptData, 0));
  char out[64];
  // These 10 bytes lie before the failure at 20 and succeed. The next 30 would reach to 40 and
  // cross it, and the handler must get the source's own error.
  exact.fread(out, 10);
  EXPECT_EQ(expectLoadError(exact, [&] { exact.fread(out, 30); }), SysError(SysError::CorruptData, 0));
}

TEST(InputStream, ExactReadPastTheEndReachesTheErrorHandler) {
  const u8 data[] = {1, 2, 3};
  Rv::MemoryInputStream stream(data, 3);
  EXPECT_EQ(stream.errorHandler(), Rv::defaultInputStreamErrorHandler);
  // Takes two of the three bytes, which leaves one for a read that needs four.
  EXPECT_EQ(stream.fread_le_u16(), 0x0201);
  EXPECT_EQ(expectLoadError(stream, [&] { stream.fread_le_u32(); }), SysError(SysError::EndOfData, 0));

  Rv::MemoryInputStream empty(data, 0);
  char out[4];
  EXPECT_EQ(expectLoadError(empty, [&] { empty.fread_(out, 1); }), SysError(SysError::EndOfData, 0));
  // Null selects a do-nothing handler rather than being stored, so errorHandler() still answers a
  // function.
  stream.setErrorHandler(nullptr);
  EXPECT_EQ(stream.errorHandler(), &Rv::nullInputStreamErrorHandler);
}

TEST(InputStreamDeathTest, DefaultHandlerStopsTheProgram) {
  const u8 data[] = {1};
  Rv::MemoryInputStream stream(data, 1);
  // The death test runs the statement in a child process, so the stop does not end the whole test
  // run.
  EXPECT_DEATH(stream.fread_le_u32(), "input error");
}

TEST(InputStream, ByteOrderReaders) {
  const std::string bytes = rvtest::fromHex(
      "12345678"           // be u32
      "3f800000"           // be float 1.0
      "fffe"               // be u16
      "80000000000000ff"   // be s64
      "78563412"           // le u32
      "0000c03f"           // le float 1.5
      "feff"               // le s16
      "000000000000f03f"   // le double 1.0
      "ff");
  // The source gives two bytes per call, so with no buffer or a 3-byte one the four- and
  // eight-byte values have to be put together from several deliveries.
  for (s32 bufferSize : {0, 3, 64}) {
    ScriptedInputStream stream(bytes, bufferSize, 2);
    EXPECT_EQ(stream.fread_be_u32(), 0x12345678u);
    EXPECT_EQ(stream.fread_be_float(), 1.0f);
    EXPECT_EQ(stream.fread_be_u16(), 0xFFFE);
    EXPECT_EQ(stream.fread_be_s64(), s64(0x80000000000000FFull));
    EXPECT_EQ(stream.fread_le_u32(), 0x12345678u);
    EXPECT_EQ(stream.fread_le_float(), 1.5f);
    // The bytes fe ff are 0xFFFE in little-endian order, which is -2 as a signed value.
    EXPECT_EQ(stream.fread_le_s16(), -2);
    EXPECT_EQ(stream.fread_le_double(), 1.0);
    EXPECT_EQ(stream.fread_s8(), -1);
    // The values above use up all 37 bytes, so this read finds nothing.
    EXPECT_EQ(expectLoadError(stream, [&] { stream.fread_be_s32(); }).code(), SysError::EndOfData);
  }
}

TEST(InputStream, LengthPrefixedStrings) {
  std::string bytes;
  bytes += '\xff';                       // 1ln: null
  bytes += '\x00';                       // 1ln: empty
  bytes += '\x03' + std::string("abc");  // 1ln
  bytes += '\xff' + std::string(255, 'z');  // 1l: 255 is a real length
  bytes += rvtest::fromHex("ffffffff");  // 4ln: null
  bytes += rvtest::fromHex("02000000") + "hi";  // 4l
  bytes += rvtest::fromHex("00000000");  // 4ln: empty
  bytes += rvtest::fromHex("ffffffff");  // 4ln into an interned string: null
  bytes += rvtest::fromHex("03000000") + "xyz";
  // One set of bytes is read with no buffer, with one smaller than most of the texts, and with one
  // that holds everything.
  for (s32 bufferSize : {0, 5, 4096}) {
    ScriptedInputStream stream(bytes, bufferSize, 3);
    // Starts with a text so that reading a null has to clear it.
    Rv::IString interned("previous");
    stream.fread_1ln(interned);
    EXPECT_TRUE(interned.isNull());
    stream.fread_1ln(interned);
    EXPECT_FALSE(interned.isNull());
    EXPECT_EQ(interned.length(), 0);
    stream.fread_1ln(interned);
    EXPECT_TRUE(interned == "abc");
    Rv::String s;
    // The same prefix byte ff that meant null to fread_1ln is a length of 255 here.
    stream.fread_1l(s);
    EXPECT_EQ(str(s), std::string(255, 'z'));
    stream.fread_4ln(s);
    EXPECT_TRUE(s.isNull());
    stream.fread_4l(s);
    EXPECT_EQ(str(s), "hi");
    stream.fread_4ln(s);
    EXPECT_FALSE(s.isNull());
    EXPECT_EQ(s.length(), 0);
    stream.fread_4ln(interned);
    EXPECT_TRUE(interned.isNull());
    stream.fread_4ln(interned);
    EXPECT_TRUE(interned == "xyz");
  }
}

TEST(InputStream, LengthPrefixedStringsFromCorruptData) {
  // A length far beyond the data ends at the error handler, without
  // allocating what the length claims.
  const std::string huge = rvtest::fromHex("ffffff7f") + "abc";
  ScriptedInputStream stream(huge, 16);
  Rv::String s("kept");
  EXPECT_EQ(expectLoadError(stream, [&] { stream.fread_4l(s); }).code(), SysError::EndOfData);
  // The failed read must leave the destination as it was.
  EXPECT_EQ(str(s), "kept");

  // The length 0x80000000 is negative as an s32. It is refused for itself, as corrupt data, before
  // any text is looked for.
  const std::string tooLong = rvtest::fromHex("00000080");
  Rv::MemoryInputStream memory(tooLong.data(), 4);
  EXPECT_EQ(expectLoadError(memory, [&] { memory.fread_4l(s); }).code(), SysError::CorruptData);

  // The literal is split because a hex escape takes every hex digit that follows, and a and b are
  // hex digits.
  const std::string shortText = "\x05" "ab";
  Rv::MemoryInputStream shortStream(shortText.data(), 3);
  Rv::IString interned;
  EXPECT_EQ(expectLoadError(shortStream, [&] { shortStream.fread_1l(interned); }).code(), SysError::EndOfData);
}

TEST(InputStream, Read1lIntoTheCallersBuffer) {
  const std::string bytes = "\x03" "abc" "\x05" "vwxyz" "\x04" "ab";
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  // Four chars of room: "abc" fits, the five of "vwxyz" do not.
  char buffer[4];
  Rv::StaticString s(buffer);
  EXPECT_TRUE(stream.read_1l(s));
  EXPECT_EQ(str(s), "abc");
  // The refused text has to be skipped too, or the next call would take 'v' as a length.
  EXPECT_FALSE(stream.read_1l(s));  // does not fit: consumed, refused
  EXPECT_EQ(str(s), "abc");
  // The prefix promises four bytes and two remain.
  EXPECT_FALSE(stream.read_1l(s));  // short data
  EXPECT_FALSE(stream.read_1l(s));  // nothing left
}

TEST(InputStream, ReadLineOverCarriageReturnsAndLineFeeds) {
  struct Case {
    const char* data;
    s32 max;
    std::vector<std::string> lines;
  };
  // A line feed ends a line, and carriage returns are dropped wherever they stand. Text beyond the
  // maximum is thrown away up to the line feed, so "abcdef\ng" with 3 gives "abc" and "g". A last
  // line without a line feed counts if it has text, but a lone carriage return makes no line.
  const std::vector<Case> cases = {
      {"a\r\nb", 100, {"a", "b"}},
      {"a\rb\r\n\r\n", 100, {"ab", ""}},
      {"\n\nx\n", 100, {"", "", "x"}},
      {"abcdef\ng", 3, {"abc", "g"}},
      {"\r", 100, {}},
      {"", 100, {}},
      {"one\rtwo\nthree\r", 100, {"onetwo", "three"}},
      {"\r\r\n", 100, {""}},
  };
  for (const Case& c : cases) {
    for (s32 bufferSize : {0, 2, 64}) {
      ScriptedInputStream stream(c.data, bufferSize, 1);
      std::vector<std::string> lines;
      Rv::String line;
      while (stream.readLine(line, c.max)) {
        // An empty line is an empty string, not null.
        ASSERT_FALSE(line.isNull());
        lines.push_back(str(line));
        // Ends the test if readLine keeps answering true at the end of the data.
        ASSERT_LT(lines.size(), 10u);
      }
      EXPECT_EQ(lines, c.lines) << rvtest::toHex(std::string(c.data)) << " buffer " << bufferSize;
    }
  }
  // A maximum above the inline scratch space.
  const std::string longLine = std::string(3000, 'q') + "\nend";
  ScriptedInputStream stream(longLine, 256);
  Rv::String line;
  // The 500 characters over the maximum are dropped with the line feed, so the next call starts at
  // "end".
  ASSERT_TRUE(stream.readLine(line, 2500));
  EXPECT_EQ(str(line), std::string(2500, 'q'));
  ASSERT_TRUE(stream.readLine(line, 2500));
  EXPECT_EQ(str(line), "end");
}

TEST(InputStream, ReadUtf8AndReadLineUtf8) {
  {
    // The first two bytes of a three-byte sequence. They count as one bad code point, reported as
    // -1 with a true result, and only the next call reports the end.
    const std::string truncated = rvtest::fromHex("e282");
    Rv::MemoryInputStream stream(truncated.data(), 2);
    s32 c = 0;
    EXPECT_TRUE(stream.read_utf8(c));
    EXPECT_EQ(c, -1);
    EXPECT_FALSE(stream.read_utf8(c));
  }
  {
    // Sequences of one to four bytes, then c0 80, an overlong form of zero that gives a single -1.
    // The 0x41 after it shows that decoding picks up again at the right byte.
    const std::string text = rvtest::fromHex("41c3a9e282acf09f9880c08041");
    Rv::MemoryInputStream stream(text.data(), s32(text.size()));
    std::vector<s32> points;
    s32 c;
    while (stream.read_utf8(c)) points.push_back(c);
    EXPECT_EQ(points, (std::vector<s32>{0x41, 0xE9, 0x20AC, 0x1F600, -1, 0x41}));
  }
  // The four-byte code point does not fit a 16-bit unit and becomes U+FFFD, as does the invalid
  // byte ff. The literal is split before b, which the hex escape would otherwise take in.
  const std::string lines = "a\xe2\x82\xac\r\n\xf0\x9f\x98\x80" "b\xff\n\xe2\x82";
  ScriptedInputStream stream(lines, 3, 1);
  Rv::Ucs2 line;
  ASSERT_TRUE(stream.readLine_utf8(line, 100));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(line.data()), size_t(line.length())), u"a\u20ac");
  ASSERT_TRUE(stream.readLine_utf8(line, 100));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(line.data()), size_t(line.length())), u"\ufffdb\ufffd");
  ASSERT_TRUE(stream.readLine_utf8(line, 100));  // the truncated sequence is one bad code point
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(line.data()), size_t(line.length())), u"\ufffd");
  EXPECT_FALSE(stream.readLine_utf8(line, 100));
}

TEST(InputStream, SkipAndSeek) {
  const std::string data = rvtest::randomBytes(500, 11);
  // The first read fills the window with bytes 0 to 32, so the skip from 10 to 15 stays inside it,
  // while the later one from 20 to 120 has to go to the source.
  ScriptedInputStream stream(data, 32);
  EXPECT_EQ(readAll(stream, 10), data.substr(0, 10));
  EXPECT_TRUE(stream.skip(5));  // inside the window
  EXPECT_TRUE(stream.seeks().empty());
  EXPECT_EQ(readAll(stream, 5), data.substr(15, 5));
  EXPECT_TRUE(stream.skip(100));  // beyond it: a seek to 120
  EXPECT_EQ(stream.seeks(), (std::vector<s64>{120}));
  EXPECT_EQ(readAll(stream, 5), data.substr(120, 5));
  EXPECT_TRUE(stream.seekSet_(490));
  EXPECT_EQ(readAll(stream, 20), data.substr(490, 10));
  // The data ends at 500, so the seek fails and leaves an error behind.
  EXPECT_FALSE(stream.seekSet_(600));
  EXPECT_EQ(stream.lastError(), SysError(SysError::Error, 22));
}

TEST(InputStream, BufferManagement) {
  ScriptedInputStream stream("abcdefgh", 4);
  EXPECT_EQ(stream.bufferSize(), 4);
  // Reading one byte fills the window with "abcd". Emptying it loses "bcd", and the source goes on
  // at "ef".
  EXPECT_EQ(readAll(stream, 1), "a");
  stream.allocateBuffer_(4);  // same size: kept, window emptied
  EXPECT_EQ(stream.windowAvailable(), 0);
  EXPECT_EQ(readAll(stream, 2), "ef");
  stream.freeBuffer_();  // what the window held is gone
  EXPECT_EQ(stream.bufferSize(), 0);
  // The source had already delivered "gh" into the freed buffer and stands at its end, so nothing
  // comes until a seek moves it back.
  EXPECT_EQ(readAll(stream, 2), "");
  ASSERT_TRUE(stream.seekSet_(6));
  EXPECT_EQ(readAll(stream, 2), "gh");  // straight from the source

  const char block[] = "xyz";
  // The block becomes the window. Once it is used up the stream turns to the source, which is at
  // its end, so five requested bytes give three.
  stream.setm_(block, 3);
  EXPECT_EQ(stream.windowAvailable(), 3);
  EXPECT_EQ(readAll(stream, 5), "xyz");
}

TEST(Crc32, OverTheNextBytesOfAStream) {
  const std::string data = rvtest::randomBytes(10000, 12);
  ScriptedInputStream stream(data, 1000, 333);
  char first[7];
  // Moves the cursor off the start, so the checksum begins in the middle of a window and then runs
  // over many refills.
  stream.fread(first, 7);
  u32 result = 0;
  ASSERT_TRUE(Rv::crc32(stream, 9000, result));
  EXPECT_EQ(result, Rv::crc32(data.data() + 7, 9000));
  EXPECT_EQ(stream.position(), 9007);
  // A length of zero succeeds with a checksum of 0 and leaves the cursor at 9007.
  ASSERT_TRUE(Rv::crc32(stream, 0, result));
  EXPECT_EQ(result, 0u);
  EXPECT_FALSE(Rv::crc32(stream, 994, result));  // only 993 bytes are left
}
