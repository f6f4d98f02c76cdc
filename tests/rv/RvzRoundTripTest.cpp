// Members written by the chunk writers and read back through
// Rv::RvzInputStream: every codec over random, text and run-heavy data,
// checked and unchecked, read in random pieces from a memory source and
// from a source with a small buffer. The CRC-32 fields are compared with
// Python's zlib.crc32, and damaged members must fail cleanly.
#include "lib/RvzWriter.h"
#include "rv/MemoryInputStream.h"
#include "rv/RvzFormat.h"
#include "support/Command.h"
#include "support/RvzTestSupport.h"
#include "support/TestStreams.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "support/TestPaths.h"

namespace {

constexpr s32 kChecked = Rv::Rvz::kCheckedFlag;

struct Corpus {
  const char* name;
  std::string data;
};

const std::vector<Corpus>& corpora() {
  static const std::vector<Corpus> all = {
      {"random", rvtest::randomBytes(30000, 1)},
      {"text", rvtest::textCorpus(100000, 2)},
      {"runs", rvtest::runCorpus(70000, 3)},
  };
  return all;
}

// A member of the given method made of the codec's full chunks, or, with
// mixed set, of every chunk type the method can hold, with companion
// copies in between. Returns the member's bytes and its plain content.
struct Member {
  std::vector<u8> bytes;
  std::string plain;
  s32 flags;
};

Member makeMember(const std::string& data, s32 flags, bool mixed, const std::string& companion) {
  Member m{{}, {}, flags};
  if (!mixed) {
    m.bytes = RvTools::rvzPack(data, flags);
    m.plain = data;
    return m;
  }
  RvTools::RvzWriter writer(flags | Rv::Rvz::kCompanionFlag);
  const u8* p = reinterpret_cast<const u8*>(data.data());
  const s32 n = s32(data.size());
  const s32 method = flags & 7;
  s32 companionAt = 0;
  std::mt19937 rng(u32(flags) * 7 + u32(n));
  for (s32 at = 0; at < n;) {
    const s32 kind = s32(rng() % 4);
    s32 len = 0;
    bool ok = false;
    if (kind == 0) {  // a companion copy
      const s32 skip = s32(rng() % 64);
      len = 1 + s32(rng() % 3000);
      if (companionAt + skip + len > s32(companion.size())) continue;
      ok = writer.copy(u32(skip), u32(len), rng() % 2 == 0);
      companionAt += skip;
      m.plain += companion.substr(std::size_t(companionAt), std::size_t(len));
      companionAt += len;
      continue;
    }
    if (kind == 1) {  // stored bytes
      len = std::min<s32>(n - at, 1 + s32(rng() % 4096));
      ok = writer.stored(p + at, len);
    } else {
      switch (method) {
        case 1:
          len = std::min<s32>(n - at, 1 + s32(rng() % 4096));
          ok = kind == 2 ? writer.lzss(p + at, len) : writer.lzHuffman(p + at, len);
          break;
        case 3:
          len = std::min<s32>(n - at, 1 + s32(rng() % 32768));
          ok = kind == 2 ? writer.lzHuffman(p + at, len) : writer.lzss(p + at, std::min(len, 4096));
          if (kind != 2) len = std::min(len, 4096);
          break;
        case 2:
          len = std::min<s32>(n - at, 1 + s32(rng() % 100000));
          ok = writer.t1(p + at, len);
          break;
        default:
          len = std::min<s32>(n - at, 1 + s32(rng() % 65536));
          ok = writer.t2(p + at, len);
          break;
      }
    }
    if (!ok) {
      // Incompressible for this codec: stored in pieces.
      len = std::min<s32>(n - at, 4096);
      EXPECT_TRUE(writer.stored(p + at, len));
    }
    m.plain.append(data, std::size_t(at), std::size_t(len));
    at += len;
  }
  m.bytes = writer.bytes();
  m.flags = writer.flags();
  EXPECT_EQ(writer.unpackedSize(), s64(m.plain.size()));
  return m;
}

// Reads the member in random pieces of 1 to 70000 bytes, from memory and
// from a source that delivers 1000 bytes at a time through a 4096-byte
// buffer.
void expectRoundTrip(const Member& m, const std::string& companionBytes, const std::string& what) {
  for (int scripted = 0; scripted < 2; ++scripted) {
    std::mt19937 rng(u32(m.bytes.size()) + u32(scripted));
    std::uniform_int_distribution<s32> piece(1, 70000);
    auto pieces = [&] { return rng() % 4 == 0 ? s32(1 + rng() % 16) : piece(rng); };
    Rv::MemoryInputStream companion(companionBytes.data(), s32(companionBytes.size()));
    rvtest::MemberRead r;
    if (scripted) {
      rvtest::ScriptedInputStream source(std::string(m.bytes.begin(), m.bytes.end()), 4096, 1000);
      r = rvtest::readMember(source, s32(m.plain.size()), m.flags, &companion, pieces);
    } else {
      r = rvtest::readMember(m.bytes, s32(m.plain.size()), m.flags, &companion, pieces);
    }
    EXPECT_EQ(r.data.size(), m.plain.size()) << what << " scripted " << scripted << ": code " << r.error.code();
    EXPECT_TRUE(r.data == m.plain) << what << " scripted " << scripted;
    EXPECT_FALSE(r.error.isError()) << what;
  }
}

}  // namespace

class RvzRoundTrip : public ::testing::TestWithParam<s32> {};

TEST_P(RvzRoundTrip, EveryCorpus) {
  const s32 method = GetParam();
  const std::string companion = rvtest::textCorpus(200000, 99);
  std::vector<rvtest::Chunk> checkedChunks;
  for (const Corpus& corpus : corpora()) {
    for (s32 checked : {0, kChecked}) {
      for (bool mixed : {false, true}) {
        const Member m = makeMember(corpus.data, method | checked, mixed, companion);
        const std::string what = std::string(corpus.name) + " method " + std::to_string(method) +
                                 (checked ? " checked" : "") + (mixed ? " mixed" : "");
        expectRoundTrip(m, companion, what);

        std::vector<rvtest::Chunk> chunks;
        ASSERT_TRUE(rvtest::walkChunks(m.bytes, s64(m.plain.size()), m.flags, chunks)) << what;
        if (!mixed && corpus.name != std::string("random") && method != 1) {
          // The codec did the work: no stored fallbacks on compressible data.
          for (const rvtest::Chunk& c : chunks) EXPECT_NE(c.type, 0) << what;
        }
        if (checked) {
          for (const rvtest::Chunk& c : chunks) {
            if (c.hasCrc) checkedChunks.push_back(c);
          }
        }
      }
    }
  }

  // Every CRC-32 field equals zlib's CRC-32 of the chunk's packed bytes
  // (of the stored bytes for type 0).
  std::string blob;
  for (const rvtest::Chunk& c : checkedChunks) {
    const u32 n = u32(c.payload.size());
    blob += std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    blob += c.payload;
  }
  const std::string path = std::string(RV_BINARY_DIR) + "/test-tmp/rvz-payloads-" + std::to_string(method) + ".bin";
  rvtest::writeFile(path, blob);
  std::istringstream lines(rvtest::runPython(
      "import struct, zlib\n"
      "data = open('" + path + "', 'rb').read()\n"
      "at = 0\n"
      "while at < len(data):\n"
      "    (n,) = struct.unpack_from('<I', data, at)\n"
      "    print(zlib.crc32(data[at + 4:at + 4 + n]))\n"
      "    at += 4 + n\n"));
  std::size_t i = 0;
  std::set<s32> types;
  for (std::string line; std::getline(lines, line); ++i) {
    ASSERT_LT(i, checkedChunks.size());
    EXPECT_EQ(checkedChunks[i].crc, u32(std::stoul(line))) << "chunk " << i << " type " << checkedChunks[i].type;
    types.insert(checkedChunks[i].type);
  }
  EXPECT_EQ(i, checkedChunks.size());
  const std::set<s32> expected[] = {{}, {0, 1, 2}, {0, 4}, {0, 1, 2}, {0, 13, 14}};
  EXPECT_EQ(types, expected[method]);
}

INSTANTIATE_TEST_SUITE_P(Methods, RvzRoundTrip, ::testing::Values(1, 2, 3, 4));

// Damaged members (bits flipped, bytes overwritten, cut short) decode to a
// prefix of the content or fail with a clean error; never a crash, never
// bytes past the member (the sanitizers watch the rest).
TEST(RvzDamagedMembers, FailCleanly) {
  const std::string data = rvtest::textCorpus(20000, 5) + rvtest::runCorpus(20000, 6);
  const std::string companion = rvtest::randomBytes(50000, 7);
  std::mt19937 rng(12345);
  for (s32 method = 1; method <= 4; ++method) {
    for (s32 checked : {0, kChecked}) {
      const Member m = makeMember(data, method | checked, true, companion);
      int failures = 0;
      for (int round = 0; round < 60; ++round) {
        std::vector<u8> bad = m.bytes;
        switch (round % 3) {
          case 0:
            for (int k = 0; k < 1 + round % 4; ++k) bad[rng() % bad.size()] ^= u8(1u << (rng() % 8));
            break;
          case 1:
            for (int k = 0; k < 8; ++k) bad[rng() % bad.size()] = u8(rng());
            break;
          default:
            bad.resize(rng() % bad.size());
            break;
        }
        Rv::MemoryInputStream companionStream(companion.data(), s32(companion.size()));
        s32 step = 0;
        const rvtest::MemberRead r = rvtest::readMember(bad, s32(m.plain.size()), m.flags, &companionStream,
                                                        [&step] { return 1 + (step++ * 7919) % 20000; });
        const int code = r.error.code();
        EXPECT_TRUE(code == 0 || code == 1 || code == 2 || code == 4) << code;
        EXPECT_LE(r.data.size(), m.plain.size());
        if (r.data.size() < m.plain.size()) {
          EXPECT_NE(code, 0);
          ++failures;
        }
      }
      EXPECT_GT(failures, 20) << "method " << method;
    }
  }
}
