// Rv::RvzInputStream over hand-made chunk streams: the byte-level cases of
// every chunk type, pending chunks and refills, the history ring, and the
// errors of malformed streams.
#include "lib/RvzWriter.h"
#include "rv/MemoryInputStream.h"
#include "rv/RvzFormat.h"
#include "rv/RvzInputStream.h"
#include "support/RvzTestSupport.h"
#include "support/TestStreams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rvtest::Bytes;
using rvtest::readMember;

constexpr s32 kChecked = Rv::Rvz::kCheckedFlag;

}  // namespace

TEST(RvzInputStream, StoredChunkThenLzssMatchIntoIt) {
  // Method 1: 5 stored bytes, then an LZSS chunk that is one match of
  // length 5 at distance 5 (b0 = 0x42: distance bits 4, length 5 - 3).
  const Bytes member = Bytes().b(0).w(5).s("ABCDE").b(1).w(5).w(3).b(0x01).b(0x42).b(0x00);
  const rvtest::MemberRead r = readMember(member.v, 10, 1);
  EXPECT_EQ(r.data, "ABCDEABCDE");
  EXPECT_FALSE(r.error.isError());
}

TEST(RvzInputStream, ByteLevelChunks) {
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    s32 size;
    s32 flags;
    std::string expected;
  };
  const Case cases[] = {
      // Flag 0x02: a literal 'A', then a match of length 3 at distance 1.
      {"lzss", Bytes().b(1).w(4).w(4).b(0x02).b(0x41).b(0x00).b(0x00).v, 4, 1, "AAAA"},
      // T2 sub-block h0 = 0x02, h1 = 0x10: mode 1, two items; flag 0x02.
      {"t2", Bytes().b(14).t(4).t(6).b(0x02).b(0x10).b(0x02).b(0x61).b(0x00).b(0x00).v, 4, 4, "aaaa"},
      // T2 plain sub-block (mode 0, count 2: three bytes) and a mode 4
      // match (10-bit offset field 2: distance 3, length (0x04 >> 2) + 3 = 4).
      {"t2 plain and wide offset", Bytes().b(14).t(7).t(10).b(0x02).b(0x00).s("xyz").b(0x01).b(0x40).b(0x01).b(0x02).b(0x04).v,
       7, 4, "xyzxyzx"},
      // T2 mode 2: unit 2, offset field 0 gives distance 2.
      {"t2 unit 2", Bytes().b(14).t(6).t(9).b(0x01).b(0x00).s("pq").b(0x01).b(0x20).b(0x01).b(0x00).b(0x02).v, 6, 4,
       "pqpqpq"},
      // T1: a block header (24-bit length 3, stored), then the bytes from the
      // next whole byte on.
      {"t1 stored block", Bytes().b(4).t(3).t(7).b(0x80).b(0x00).b(0x01).b(0x80).s("lax").v, 3, 2, "lax"},
      // Stored chunks in a checked member carry a CRC that is not verified.
      {"stored checked", Bytes().b(0).w(3).d(0x12345678).s("abc").v, 3, 4 | kChecked, "abc"},
  };
  for (const Case& c : cases) {
    const rvtest::MemberRead r = readMember(c.bytes, c.size, c.flags);
    EXPECT_EQ(r.data, c.expected) << c.name;
    EXPECT_FALSE(r.error.isError()) << c.name << ": code " << r.error.code();
  }
}

TEST(RvzInputStream, CompanionCopies) {
  const std::string companionBytes = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  {
    // The member's first companion chunk: s = 10, n = 4.
    Rv::MemoryInputStream companion(companionBytes.data(), s32(companionBytes.size()));
    const rvtest::MemberRead r = readMember(Bytes().b(64).w(4).w(10).v, 4, 4 | Rv::Rvz::kCompanionFlag, &companion);
    EXPECT_EQ(r.data, "ABCD");
    EXPECT_FALSE(r.error.isError());
  }
  {
    // Copies continue where the previous one stopped, between other
    // chunks; type 65 and checked guards; a copy larger than one request
    // is served over several.
    RvTools::RvzWriter writer(4 | kChecked);
    writer.copy(2, 3);                             // 234
    writer.stored(reinterpret_cast<const u8*>("--"), 2);
    writer.copy(5, 6, true);                       // ABCDEF
    writer.copy(0, 20);                            // GHIJ...Z
    Rv::MemoryInputStream companion(companionBytes.data(), s32(companionBytes.size()));
    s32 step = 0;
    const rvtest::MemberRead r = readMember(writer.bytes(), s32(writer.unpackedSize()), writer.flags(), &companion,
                                            [&step] { return 1 + (step++ % 4); });
    EXPECT_EQ(r.data, "234--ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_FALSE(r.error.isError());
  }
}

TEST(RvzInputStream, ChecksOfCheckedChunks) {
  const std::string text = rvtest::textCorpus(3000, 4);
  RvTools::RvzWriter writer(3 | kChecked);
  ASSERT_TRUE(writer.lzHuffman(reinterpret_cast<const u8*>(text.data()), s32(text.size())));
  const std::vector<u8> good = writer.bytes();
  EXPECT_EQ(readMember(good, s32(text.size()), writer.flags()).data, text);

  // A flipped bit anywhere in the packed bytes (behind the 9-byte header)
  // fails the CRC-32.
  for (std::size_t at : {std::size_t(9), std::size_t(100), good.size() - 1}) {
    std::vector<u8> bad = good;
    bad[at] ^= 0x10;
    const rvtest::MemberRead r = readMember(bad, s32(text.size()), writer.flags());
    EXPECT_EQ(r.error, Rv::SysError(Rv::SysError::CorruptData, 0)) << at;
    EXPECT_TRUE(r.data.empty());
  }
}

TEST(RvzInputStream, UnknownTypeIsCode2) {
  const rvtest::MemberRead r = readMember(Bytes().b(0).w(2).s("ok").b(5).w(3).s("abc").v, 5, 4);
  EXPECT_EQ(r.data, "ok");
  EXPECT_EQ(r.error, Rv::SysError(Rv::SysError::Error, 0));
}

// A type 3 chunk read in pieces of 1000 bytes: the first request defers
// the chunk, the refill decodes all 524288 bytes into the stream's buffer,
// and the pieces come from there.
TEST(RvzInputStream, FullT1ChunkThroughRefill) {
  const std::string data = rvtest::textCorpus(Rv::Rvz::kT1FullLength, 11);
  RvTools::RvzWriter writer(2);
  ASSERT_TRUE(writer.t1(reinterpret_cast<const u8*>(data.data()), s32(data.size())));
  ASSERT_EQ(writer.bytes()[0], Rv::Rvz::kT1Full);

  Rv::MemoryInputStream source(writer.bytes().data(), s32(writer.bytes().size()));
  Rv::RvzInputStream stream;
  stream.setStream(&source, s32(data.size()), 2);
  EXPECT_EQ(stream.bufferSize(), 524288);

  u8 piece[1000];
  Rv::SysError error;
  EXPECT_EQ(stream.lread(piece, 1000, error), 0);
  EXPECT_FALSE(error.isError());
  EXPECT_EQ(stream.pendingType(), Rv::Rvz::kT1Full);
  EXPECT_EQ(stream.pendingLength(), 524288);

  std::string out;
  for (s32 at = 0; at < s32(data.size()); at += 1000) {
    const s32 want = std::min<s32>(1000, s32(data.size()) - at);
    ASSERT_EQ(stream.read(piece, want), want) << at;
    if (at == 0) {
      EXPECT_EQ(stream.windowAvailable(), 524288 - 1000);
      EXPECT_EQ(stream.pendingType(), -1);
    }
    out.append(reinterpret_cast<const char*>(piece), std::size_t(want));
  }
  EXPECT_TRUE(out == data);
  EXPECT_EQ(stream.remaining(), 0);
  EXPECT_EQ(stream.read(piece, 1), 0);
  EXPECT_EQ(stream.lastError().code(), Rv::SysError::EndOfData);
}

// A request that a chunk's pending length does not fit, after a fill that
// already holds other bytes, is served by filling the buffer again.
TEST(RvzInputStream, MixedChunkLengthsInLargeReads) {
  const std::string data = rvtest::runCorpus(3 * 65536, 8);
  const std::string companionBytes = rvtest::randomBytes(5000, 3);
  RvTools::RvzWriter writer(4);
  writer.copy(100, 1000);
  ASSERT_TRUE(writer.t2(reinterpret_cast<const u8*>(data.data()), 65536));
  writer.copy(0, 1500);
  ASSERT_TRUE(writer.t2(reinterpret_cast<const u8*>(data.data()) + 65536, 65536));
  ASSERT_TRUE(writer.stored(reinterpret_cast<const u8*>(data.data()) + 131072, 700));
  const std::string expected =
      companionBytes.substr(100, 1000) + data.substr(0, 65536) + companionBytes.substr(1100, 1500) +
      data.substr(65536, 65536) + data.substr(131072, 700);
  for (s32 piece : {2000, 70000, 65536, 140000}) {
    Rv::MemoryInputStream companion(companionBytes.data(), s32(companionBytes.size()));
    const rvtest::MemberRead r =
        readMember(writer.bytes(), s32(writer.unpackedSize()), 4, &companion, [piece] { return piece; });
    EXPECT_TRUE(r.data == expected) << piece << ": " << r.data.size() << " bytes, code " << r.error.code();
  }
}

// Stored, LZSS and LZ and Huffman chunks of methods 1 and 3 feed the ring,
// and later chunks of the member refer into it; the ring starts empty for
// every member. Methods 2 and 4 keep no ring, and T1 and T2 chunks refer to
// their own bytes only.
TEST(RvzInputStream, HistoryRing) {
  const std::string first = rvtest::textCorpus(3000, 21);
  const u8* p = reinterpret_cast<const u8*>(first.data());
  for (s32 method : {1, 3}) {
    RvTools::RvzWriter writer(method);
    ASSERT_TRUE(writer.stored(p, 3000));
    const std::size_t cut = writer.bytes().size();
    ASSERT_TRUE(method == 1 ? writer.lzss(p, 3000) : writer.lzHuffman(p, 3000));
    ASSERT_TRUE(method == 1 ? writer.lzss(p + 1000, 1000) : writer.lzHuffman(p + 1000, 1000));
    EXPECT_LT(writer.bytes().size() - cut, 800u) << "the chunks should refer to the stored bytes";
    const std::string expected = first + first + first.substr(1000, 1000);

    Rv::MemoryInputStream source(writer.bytes().data(), s32(writer.bytes().size()));
    Rv::RvzInputStream stream;
    std::string out(expected.size(), '\0');
    stream.setStream(&source, s32(expected.size()), method);
    ASSERT_EQ(stream.read(out.data(), s32(out.size())), s32(out.size())) << method;
    EXPECT_TRUE(out == expected) << method;

    // The same coded chunks as a member of their own, read through the same
    // stream: the ring still holds the earlier member's bytes, but a member
    // refers only to its own.
    const std::vector<u8> rest(writer.bytes().begin() + std::ptrdiff_t(cut), writer.bytes().end());
    Rv::MemoryInputStream source2(rest.data(), s32(rest.size()));
    stream.setStream(&source2, 4000, method);
    EXPECT_EQ(stream.read(out.data(), 4000), 0) << method;
    EXPECT_EQ(stream.lastError(), Rv::SysError(Rv::SysError::CorruptData, 0)) << method;
  }

  // Methods 2 and 4: an LZSS chunk after stored bytes has no ring to use,
  // and a T2 match cannot reach before its chunk.
  for (s32 method : {2, 4}) {
    const rvtest::MemberRead lzss = readMember(Bytes().b(0).w(5).s("ABCDE").b(1).w(5).w(3).b(0x01).b(0x42).b(0x00).v, 10, method);
    EXPECT_EQ(lzss.data, "ABCDE") << method;
    EXPECT_EQ(lzss.error, Rv::SysError(Rv::SysError::CorruptData, 0)) << method;
    const rvtest::MemberRead t2 =
        readMember(Bytes().b(0).w(5).s("ABCDE").b(14).t(3).t(5).b(0x01).b(0x10).b(0x01).b(0x00).b(0x00).v, 8, method);
    EXPECT_EQ(t2.data, "ABCDE") << method;
    EXPECT_EQ(t2.error, Rv::SysError(Rv::SysError::CorruptData, 0)) << method;
  }
}

// Malformed streams: every length, distance and size is checked; the read
// stops at the chunk before the fault with code 4 (or 2 for an unknown
// type, or the source's own error), and the member stays failed.
TEST(RvzInputStream, MalformedStreams) {
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    s32 size;
    s32 flags;
    int code;
  };
  const int kCorrupt = Rv::SysError::CorruptData;
  const u8 guards[6] = {0, 0, 0, 0, 0, 0};
  const std::vector<u8> badGuards(guards, guards + 6);
  const Case cases[] = {
      {"unknown type, too long to ever fit", Bytes().b(7).w(9000).v, 9000, 1, Rv::SysError::Error},
      {"stored chunk longer than the member", Bytes().b(0).w(10).s("0123456789").v, 5, 4, kCorrupt},
      {"stored chunk longer than the stream buffer", Bytes().b(0).w(5000).v, 5000, 1, kCorrupt},
      {"lzss chunk longer than 4096", Bytes().b(1).w(5000).w(10).v, 5000, 3, kCorrupt},
      {"lz huffman chunk longer than 32768", Bytes().b(2).w(40000).w(10).v, 40000, 2, kCorrupt},
      {"full T1 chunk in a method 4 member", Bytes().b(3).t(10).v, 524288, 4, kCorrupt},
      {"packed bytes beyond the input buffer", Bytes().b(1).w(10).w(4101).v, 10, 1, kCorrupt},
      {"lzss distance before the member", Bytes().b(1).w(3).w(3).b(0x01).b(0x40).b(0x00).v, 3, 1, kCorrupt},
      {"lzss packed bytes end early", Bytes().b(1).w(4).w(2).b(0x00).b(0x41).v, 4, 1, kCorrupt},
      {"lz huffman tables past the packed bytes", Bytes().b(2).w(4).w(2).b(0xFF).b(0xFF).v, 4, 3, kCorrupt},
      {"T1 block longer than the chunk", Bytes().b(4).t(10).t(4).b(0x80).b(0x00).b(0x0A).b(0x00).v, 10, 2, kCorrupt},
      {"T1 stored block past the packed bytes", Bytes().b(4).t(10).t(4).b(0x80).b(0x00).b(0x05).b(0x00).v, 10, 2,
       kCorrupt},
      {"T2 match before the chunk", Bytes().b(14).t(3).t(5).b(0x01).b(0x10).b(0x01).b(0x00).b(0x00).v, 3, 4, kCorrupt},
      {"T2 coded sub-block without items", Bytes().b(14).t(3).t(2).b(0x00).b(0x10).v, 3, 4, kCorrupt},
      {"T2 plain bytes past the chunk", Bytes().b(14).t(4).t(12).b(0x09).b(0x00).s("0123456789").v, 4, 4, kCorrupt},
      {"T2 match past the chunk", Bytes().b(14).t(4).t(6).b(0x02).b(0x10).b(0x02).b(0x61).b(0x00).b(0x02).v, 4, 4,
       kCorrupt},
      {"T2 items past the packed bytes", Bytes().b(14).t(4).t(3).b(0x04).b(0x10).b(0x00).v, 4, 4, kCorrupt},
      {"companion copy without a companion", Bytes().b(64).w(4).w(0).v, 4, 4, kCorrupt},
      {"companion copy longer than the member", Bytes().b(65).d(8).d(0).v, 4, 4, kCorrupt},
      {"copy guard", Bytes().b(64).w(4).w(0).w(4 ^ Rv::Rvz::kGuardCopyLength16).w(1).v, 4, 4 | kChecked, kCorrupt},
      {"wide copy guard", Bytes().b(65).d(4).d(0).d(4).d(0).v, 4, 4 | kChecked, kCorrupt},
      {"T1 guard", Bytes().b(4).t(4).t(1).add(badGuards).d(0).b(0).v, 4, 2 | kChecked, kCorrupt},
      {"T2 guard", Bytes().b(13).t(1).add(badGuards).d(0).b(0).v, 65536, 4 | kChecked, kCorrupt},
      {"lzss CRC", Bytes().b(1).w(4).w(4).d(0).b(0x02).b(0x41).b(0x00).b(0x00).v, 4, 1 | kChecked, kCorrupt},
      {"chunk header cut short", Bytes().b(1).w(4).v, 4, 1, Rv::SysError::EndOfData},
      {"packed bytes cut short", Bytes().b(1).w(4).w(4).b(0x02).v, 4, 1, Rv::SysError::EndOfData},
  };
  for (const Case& c : cases) {
    for (int scripted = 0; scripted < 2; ++scripted) {
      // From memory (packed bytes in the window) and from a source with a
      // small buffer (packed bytes through the input buffer).
      rvtest::ScriptedInputStream small(std::string(c.bytes.begin(), c.bytes.end()), 4, 3);
      Rv::MemoryInputStream memory(c.bytes.data(), s32(c.bytes.size()));
      Rv::InputStream& source = scripted ? static_cast<Rv::InputStream&>(small) : memory;
      Rv::RvzInputStream stream;
      stream.setStream(&source, c.size, c.flags);
      std::vector<u8> out(std::size_t(c.size) + 16);
      EXPECT_EQ(stream.read(out.data(), c.size), 0) << c.name;
      EXPECT_EQ(stream.lastError(), Rv::SysError(c.code, 0)) << c.name << " (scripted " << scripted << ")";
      EXPECT_EQ(stream.read(out.data(), 1), 0) << c.name;
      EXPECT_EQ(stream.lastError(), Rv::SysError(c.code, 0)) << c.name << ": the member stays failed";
    }
  }
}

// An unknown type is recognised only when its chunk is decoded, which can
// be a later call; a chunk that fails keeps the bytes before it.
TEST(RvzInputStream, ErrorsKeepEarlierBytes) {
  const Bytes member = Bytes().b(0).w(3).s("abc").b(9).w(2).s("xx");
  Rv::MemoryInputStream source(member.v.data(), s32(member.v.size()));
  Rv::RvzInputStream stream;
  stream.setStream(&source, 5, 4);
  u8 out[8];
  Rv::SysError error;
  EXPECT_EQ(stream.lread(out, 4, error), 3);  // the unknown chunk does not fit: pending
  EXPECT_FALSE(error.isError());
  EXPECT_EQ(stream.pendingType(), 9);
  EXPECT_EQ(stream.lread(out, 2, error), 0);
  EXPECT_EQ(error, Rv::SysError(Rv::SysError::Error, 0));
}

TEST(RvzInputStream, BuffersFollowTheMethod) {
  Rv::RvzInputStream stream;
  const Bytes member = Bytes().b(0).w(2).s("hi");
  const s32 sizes[] = {0, 4096, 524288, 32768, 65536, 65536, 65536, 65536};
  for (s32 flags : {1, 2, 3, 4, 5, 3, 1}) {
    Rv::MemoryInputStream source(member.v.data(), s32(member.v.size()));
    stream.setStream(&source, 2, flags);
    EXPECT_EQ(stream.bufferSize(), sizes[flags & 7]) << flags;
    char out[2];
    EXPECT_EQ(stream.read(out, 2), 2);
    EXPECT_EQ(std::string(out, 2), "hi");
  }
  stream.ldestroy();
  EXPECT_EQ(stream.bufferSize(), 0);
}
