// String tables, score texts, the block allocator and the trailer action.
#include "Game/Applet.h"
#include "Game/BlockObstackAllocator.h"
#include "Game/GameLog.h"
#include "Game/PlatformFunctions.h"
#include "Game/ScoreText.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "Game/Trailer.h"

#include "rv/MemoryInputStream.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "support/Command.h"
#include "support/GameDoubles.h"
#include "support/LogCapture.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rvtest::utf8;

// Writes two lowercase digits a byte, the form Python's bytes.hex() gives: 0xE9 becomes "e9". The
// loop takes unsigned char, since a signed one would index the digits with a negative number from
// 0x80 up.
std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Reads a whole file into a table, sorted.
void readInto(StringTable& table, const std::string& bytes) {
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  table.readDataFile(stream);
  table.sortByKey();
}

std::string text(const StringTable& table, const char* key) { return utf8(table.getData(Rv::PureString(key))); }

// Holds a language for one scope. The destructor sets "eng", not the language found before, so a
// scope left early by a failed assertion still leaves English for the tests after it.
class LanguageGuard {
 public:
  explicit LanguageGuard(const char* language) { gApplet.setLanguage(Rv::PureString(language)); }
  ~LanguageGuard() { gApplet.setLanguage(Rv::PureString("eng")); }
};

TEST(StringTableTest, FileCases) {
  struct Case {
    const char* what;
    std::string file;
    const char* key;
    const char* expected;
  };
  const std::string h = "<UTF-8> texts\n";
  // The files that start with h end the header line with its line feed. The last file puts [A]{x}
  // on the header line itself, so just [B] counts as a pair. In the UTF-8 case the stray 0xFF
  // turns into U+FFFD, the bytes EF BF BD.
  const Case cases[] = {
      {"CRLF keeps LF", h + "[A]{one\r\ntwo}\r\n", "A", "one\ntwo"},
      {"a duplicate key, last wins", h + "[A]{x}[A]{y}", "A", "y"},
      {"comments ignored", h + "# a comment\n[A]{x} and more talk\n[B]{y}", "B", "y"},
      {"brackets inside a text kept", h + "[A]{a [b] c}", "A", "a [b] c"},
      {"text before the pairs", h + "some words first\n[A]{x}", "A", "x"},
      {"an incomplete pair at the end dropped", h + "[A]{x}[B]{never ends", "B", "NOT_LOCALIZED_YET"},
      {"a missing key", h + "[A]{x}", "Z", "NOT_LOCALIZED_YET"},
      {"UTF-8 decoded, invalid bytes replaced", h + "[A]{\xC3\xA9\xFF}", "A", "\xC3\xA9\xEF\xBF\xBD"},
      {"the rest of the header line ignored", "<UTF-8>[A]{x}\n[B]{y}", "A", "NOT_LOCALIZED_YET"},
  };
  for (const Case& c : cases) {
    StringTable table;
    readInto(table, c.file);
    EXPECT_EQ(text(table, c.key), c.expected) << c.what;
  }
  // A table that has read nothing answers with the same marker text as one that lacks the key.
  StringTable empty;
  EXPECT_EQ(text(empty, "A"), "NOT_LOCALIZED_YET");
}

TEST(StringTableTest, RefusesFilesWithoutTheHeaderAndCutsLongEntries) {
  // Rv::initialize (run by other tests) silences every channel.
  Rv::log.setLevel(Rv::logNotice);
  Game::log_game.setLevel(Rv::logNotice);
  rvtest::LogCapture log(Game::log_game);
  StringTable table;
  readInto(table, "UTF-8\n[A]{x}");
  EXPECT_EQ(table.count(), 0);
  ASSERT_EQ(log.messages.size(), 1u);

  // The first read left a message behind; without this the count of two below would include it.
  log.messages.clear();
  const std::string longKey(StringTable::kMaxKeyLength + 10, 'k');
  const std::string longText(StringTable::kMaxTextLength + 5, 't');
  // One entry has a key 10 characters too long, the other a text 5 too long. Both stay in the
  // table, cut to their limits, so the count is 2 and the key has to be looked up in its cut form.
  readInto(table, "<UTF-8>\n[" + longKey + "]{x}[B]{" + longText + "}");
  ASSERT_EQ(table.count(), 2);
  EXPECT_EQ(table.getIndex(Rv::PureString(longKey.substr(0, StringTable::kMaxKeyLength).c_str())) >= 0, true);
  EXPECT_EQ(text(table, "B"), longText.substr(0, StringTable::kMaxTextLength));
  EXPECT_EQ(log.messages.size(), 2u);
}

TEST(StringTableTest, LanguageFallbackAndMerging) {
  const std::string eng = "<UTF-8>\n[HELLO]{Hello}[BYE]{Bye}";
  const std::string fr = "<UTF-8>\n[HELLO]{Bonjour}";
  const std::string more = "<UTF-8>\n[BYE]{Later}[NEW]{New}";
  Rv::SimpleMemoryFileSystem fs;
  fs.addFile(Rv::PureString("gui_eng.lst"), eng.data(), s32(eng.size()));
  fs.addFile(Rv::PureString("more_eng.lst"), more.data(), s32(more.size()));
  {
    LanguageGuard french("fr");
    StringTable table;
    EXPECT_TRUE(table.addFile(&fs, Rv::PureString("gui"), true));
    EXPECT_EQ(text(table, "HELLO"), "Hello");  // gui_fr.lst is absent
    fs.addFile(Rv::PureString("gui_fr.lst"), fr.data(), s32(fr.size()));
    // Empties the table before the second load; otherwise BYE from the English file would still be
    // found below.
    table.initialize();
    EXPECT_TRUE(table.addFile(&fs, Rv::PureString("gui"), true));
    EXPECT_EQ(text(table, "HELLO"), "Bonjour");
    // The fallback chooses a whole file, not single keys: once gui_fr.lst exists, a key it lacks
    // is not looked for in gui_eng.lst.
    EXPECT_EQ(text(table, "BYE"), "NOT_LOCALIZED_YET");
    // A file in no language adds nothing, and the table stays sorted.
    EXPECT_FALSE(table.addFile(&fs, Rv::PureString("none"), true));
  }
  // The guard's scope has ended, so the names resolve to the _eng files again.
  StringTable table;
  table.addFile(&fs, Rv::PureString("gui"), true);
  table.addFile(&fs, Rv::PureString("more"), true);
  // Two entries from each file with BYE in both make three keys, and the file added later supplies
  // the text of BYE.
  EXPECT_EQ(table.count(), 3);
  EXPECT_EQ(text(table, "BYE"), "Later");
  EXPECT_EQ(text(table, "NEW"), "New");
  EXPECT_EQ(text(table, "HELLO"), "Hello");
  // Unsorted additions are found too.
  table.addData(Rv::PureString("AAA"), Rv::PureUcs2(table.getData(Rv::PureString("NEW"))));
  EXPECT_EQ(text(table, "AAA"), "New");
}

// Random files of brackets, braces and a few other characters, read by
// the table and by a Python parser of the same two automata.
TEST(StringTableTest, AgreesWithAnIndependentParser) {
  const std::string dir = rvtest::testTempDir();
  // Key and text run through separate automata (0 before the opening mark, 1 inside, 2 closed)
  // that see the same characters; a pair is stored and both reset once both are closed. So
  // "{a}[b]" gives b the text a, and "[{a]}" gives the key "{a" the text "a]". Keys keep the low
  // byte of a character, and a carriage return is dropped from texts but not from keys.
  const std::string program = R"PY(
import random, sys
random.seed(38)
dir = sys.argv[1] if len(sys.argv) > 1 else DIR
alphabet = ['[', ']', '{', '}', 'a', 'b', 'c', ' ', '\n', '\r', '\u00e9', '\u20ac', '#']
out = []
for n in range(300):
    body = ''.join(random.choice(alphabet) for _ in range(random.randint(0, 200)))
    with open('%s/f%d.lst' % (dir, n), 'wb') as f:
        f.write(('<UTF-8>\n' + body).encode('utf-8'))
    d = {}
    ks = ts = 0
    k = []
    t = []
    for ch in body:
        if ks == 0:
            if ch == '[': ks = 1
        elif ks == 1:
            if ch == ']': ks = 2
            else: k.append(ord(ch) & 0xFF)
        if ts == 0:
            if ch == '{': ts = 1
        elif ts == 1:
            if ch == '}': ts = 2
            elif ch != '\r': t.append(ch)
        if ks == 2 and ts == 2:
            d[bytes(k)] = ''.join(t)
            ks = ts = 0
            k = []
            t = []
    lines = sorted('%s %s' % (key.hex(), v.encode('utf-8').hex()) for key, v in d.items())
    out.append('%d:%s' % (n, ','.join(lines)))
print('\n'.join(out))
)PY";
  // DIR is used when the program gets no argument, so its definition has to stand in front of the
  // program.
  std::string withDir = "DIR = '" + dir + "'\n" + program;
  const std::string expected = rvtest::runPython(withDir);
  std::istringstream lines(expected);
  std::string line;
  int files = 0;
  while (std::getline(lines, line)) {
    // A line reads "number:entries". Hex digits hold no colon, so the first one is the separator,
    // and a file without pairs leaves an empty string on both sides.
    const std::size_t colon = line.find(':');
    const std::string n = line.substr(0, colon);
    StringTable table;
    readInto(table, rvtest::readFile(dir + "/f" + n + ".lst"));
    std::vector<std::string> entries;
    for (s32 i = 0; i < table.count(); ++i) {
      const Rv::String& key = table.getKey(i);
      // An empty key, from "[]", may have a null data pointer, which is replaced before
      // std::string sees it. Its entry then starts with the space, as Python's does.
      entries.push_back(hex(std::string(key.data() ? key.data() : "", std::size_t(key.length()))) + " " +
                        hex(utf8(table.getData(i))));
    }
    // Both sides are sorted as hex text, so the comparison doesn't depend on the table's own key
    // order.
    std::sort(entries.begin(), entries.end());
    std::string got;
    for (std::size_t i = 0; i < entries.size(); ++i) got += (i ? "," : "") + entries[i];
    EXPECT_EQ(got, line.substr(colon + 1)) << "file f" << n << ".lst";
    ++files;
  }
  // Without this count, a Python run that printed nothing would pass, as the loop would compare
  // nothing.
  EXPECT_EQ(files, 300);
}

// The default limit is the largest s64, which no value can exceed, so scores come out in full.
// That value itself takes 19 digits and 6 commas, well within the 64 units.
std::string score(s64 value, s64 limit = 0x7FFFFFFFFFFFFFFFll) {
  u16 buffer[64];
  Rv::StaticUcs2 out(buffer);
  getScoreString(value, out, limit);
  return utf8(out);
}

TEST(ScoreTextTest, GroupsLikePython) {
  std::vector<s64> samples = {0, 1, 999, 1000, 1001, 999999, 1000000, 1000005, 0x7FFFFFFFFFFFFFFFll};
  // A fixed nonzero start makes the samples the same on every run; from zero, the xorshift steps
  // below would give zero for ever.
  u64 x = 88172645463325252ull;
  for (int i = 0; i < 200; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    // The first shift clears the top bit, so the sample is never negative. The second varies the
    // size, from up to 63 bits at i = 0 down to a single bit at i = 62.
    samples.push_back(s64((x >> 1) >> (i % 63)));
  }
  std::string program = "for n in [";
  for (s64 v : samples) program += std::to_string(v) + ",";
  program += "]:\n    print(f\"{n:,}\")\n";
  std::istringstream expected(rvtest::runPython(program));
  for (s64 v : samples) {
    std::string line;
    // The string is new in each pass, so if Python printed too few lines it stays empty and the
    // comparison fails.
    std::getline(expected, line);
    EXPECT_EQ(score(v), line) << v;
  }
}

TEST(ScoreTextTest, CasesMillionsAndKeyTables) {
  EXPECT_EQ(score(999), "999");
  EXPECT_EQ(score(1000), "1,000");
  EXPECT_EQ(score(1000005), "1,000,005");
  EXPECT_EQ(score(12345678, 10000000), "12M");
  // The millions are cut, not rounded, and grouped in turn: 1234.56 million gives 1,234M, where
  // rounding would give 1,235M.
  EXPECT_EQ(score(1234567890, 1000000000), "1,234M");
  EXPECT_EQ(score(9999999, 10000000), "9,999,999");
  EXPECT_EQ(score(-1234), "-1,234");
  setMillionMeasureText(Rv::PureString("Mil"));
  EXPECT_EQ(score(12345678, 10000000), "12Mil");
  // The unit is shared by later calls, so it goes back to "M" for the tests that follow.
  setMillionMeasureText(Rv::PureString("M"));
  // A small buffer is cut, never overrun.
  u16 small[3];
  Rv::StaticUcs2 out(small);
  getScoreString(1234567, out);
  // All three units hold text; none is kept back for a terminator.
  EXPECT_EQ(out.length(), 3);

  StringTable::destroyInstance();
  EXPECT_TRUE(getScoreLimitString(-300).isEmpty());
  // With no instance the limit text was empty; from here the lookups go through this small table.
  // A negative limit is a time in seconds, -300 being five minutes. The value 7 has no key and
  // gives an empty text, while 5000000 has a key that this table lacks and gives the marker.
  StringTable::sInstance = new StringTable();
  readInto(*StringTable::sInstance, "<UTF-8>\n[MPHOSTLIST_TL_5MIN]{5 minutes}[MPHOSTLIST_P_25]{25 %}");
  EXPECT_EQ(utf8(getScoreLimitString(-300)), "5 minutes");
  EXPECT_TRUE(getScoreLimitString(7).isEmpty());
  EXPECT_EQ(utf8(getScoreLimitString(5000000)), "NOT_LOCALIZED_YET");
  EXPECT_EQ(utf8(getPenaltyString(25)), "25 %");
  EXPECT_TRUE(getPenaltyString(26).isEmpty());
  StringTable::destroyInstance();
}

TEST(BlockObstackAllocatorTest, OffsetsLargeRequestsAndDestroy) {
  BlockObstackAllocator allocator(0x40000, 0x4000);
  auto* a = static_cast<u8*>(allocator.allocate(3));
  auto* b = static_cast<u8*>(allocator.allocate(8));
  const u8* block = allocator.currentBlock();
  // The first 8 bytes of a block are not handed out. The 3 bytes at offset 8 end at 11, and the
  // next request is aligned up to 16.
  EXPECT_EQ(a - block, 8);
  EXPECT_EQ(b - block, 16);
  // 20000 is above the 0x4000 (16384) given to the constructor, so the request is counted as large
  // and the current block stays as it was.
  void* large = allocator.allocate(20000);
  EXPECT_EQ(allocator.largeCount(), 1);
  EXPECT_EQ(allocator.currentBlock(), block);
  std::memset(large, 1, 20000);
  // Sixteen bytes are aligned to 16, also at the start of a block.
  BlockObstackAllocator small(64, 32);
  EXPECT_EQ((static_cast<u8*>(small.allocate(16)) - small.currentBlock()) % 16, 0);
  EXPECT_EQ((static_cast<u8*>(small.allocate(16)) - small.currentBlock()) % 16, 0);
  EXPECT_NE(small.allocate(16), nullptr);  // the block's last 16 bytes
  EXPECT_EQ(small.blockCount(), 1);
  u8* next = static_cast<u8*>(small.allocate(16));
  EXPECT_EQ(small.blockCount(), 2);
  EXPECT_EQ(next, small.currentBlock() + 16);
  // Filling the block links a second one behind it.
  for (int i = 0; i < 20; ++i) std::memset(allocator.allocate(0x4000), 2, 0x4000);
  EXPECT_EQ(allocator.blockCount(), 2);
  allocator.destroy();
  // A second destroy() in a row must do no harm, and the allocator has to serve requests again
  // afterwards.
  allocator.destroy();
  EXPECT_EQ(allocator.blockCount(), 0);
  EXPECT_EQ(allocator.largeCount(), 0);
  EXPECT_NE(allocator.allocate(1), nullptr);
}

std::vector<std::string> g_opened;
// Stands in for the real opener: it notes the URL, which comes as argv[1], and reports success.
// The opener is a plain function pointer without a context, hence the global list.
bool recordOpen(const char* const* argv) {
  g_opened.push_back(argv[1] ? argv[1] : "");
  return true;
}

TEST(TrailerTest, OpensTheTrailerOrShowsOneBox) {
  rvtest::ScopedGameServices services;
  g_opened.clear();
  setUrlOpenerForTesting(&recordOpen);
  cPreviewTableInfo withTrailer;
  withTrailer.m_ContextID = 7;
  withTrailer.m_ComingSoon = true;
  withTrailer.m_TrailerURL = "https://example.org/trailer";
  cPreviewTableInfo without;
  without.m_ContextID = 8;
  // The previews have to be in place before Init(), so that the ids 7 and 8 can be found.
  services.online.previews = {&withTrailer, &without};
  clearTableInfo();
  gTableInfoHolder.Init();

  gActiveTableID = 7;
  watchTrailer();
  EXPECT_EQ(g_opened, std::vector<std::string>{"https://example.org/trailer"});
  EXPECT_TRUE(services.journal.startingWith("message box").empty());

  gActiveTableID = 8;
  watchTrailer();
  // Table 8 has a preview without a URL and 99 has none at all; both end in the same message box,
  // which makes two, and the opener isn't called again.
  gActiveTableID = 99;
  watchTrailer();
  EXPECT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(services.journal.count("message box COMING_SOON_MESSAGE MBOK"), 2u);

  // Undoes the global changes; the holder is cleared while the two local previews still exist.
  setUrlOpenerForTesting(nullptr);
  gActiveTableID = -1;
  gTableInfoHolder.Clear();
}

}  // namespace
