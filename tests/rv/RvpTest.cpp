// Package archives: the header and entry table (checked against a Python
// writer and reader), member streams, slots and the header cache.
#include "lib/RvpWriter.h"
#include "lib/RvzWriter.h"
#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"
#include "rv/Rvp.h"
#include "rv/RvpFormat.h"
#include "rv/RvzFormat.h"
#include "support/ArchiveTestSupport.h"
#include "support/Command.h"
#include "support/RvzTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>
#include "support/TestPaths.h"

namespace {

using rvtest::Bytes;
using rvtest::TestFileSystem;

// A failed build is reported with the writer's own error text, but the helper still returns
// whatever bytes it has, because EXPECT does not stop the test.
std::string archive(RvTools::RvpWriter& writer) {
  std::vector<u8> bytes;
  EXPECT_TRUE(writer.build(bytes)) << writer.error();
  return rvtest::toString(bytes);
}

// Hands back the verdict of read and leaves the parsed table in the caller's header, so that one
// header object can go through several archives in a row.
bool parses(const std::string& bytes, Rv::RvpHeader& header) {
  rvtest::SizedInputStream stream(bytes, 64);
  return header.read(stream);
}

// Opens the member by name and reads it to its end with the given piece size. The marker text
// keeps an absent member apart from an empty one, which reads as "".
std::string member(Rv::Rvp& slot, const char* name, s32 piece = 4096) {
  bool companion = false;
  Rv::InputStream* s = slot.eopen(name, companion);
  if (!s) return "<missing>";
  return rvtest::readToEnd(*s, piece);
}

// The Python side of the format: a writer of stored members and a reader
// that prints one line per entry (name, offset, size, flags, stored size,
// the stored bytes in hex).
const char* const kPythonFormat = R"PY(
import struct, sys, zlib
G = (0x6A09E667, 0xBB67AE85, 0x3C6EF372)

def write(path, variant, members, reserved=0x12345678):
    table = bytearray(); fields = []
    for name, data in members:
        fields.append(len(table))
        table += struct.pack("<IIBB", 0, len(data), 0, len(name)) + name
        table += b"\0" * (-len(table) % 4)
    at = (20 if variant == 1 else 40) + len(table)
    for (name, data), field in zip(members, fields):
        struct.pack_into("<I", table, field, at); at += len(data)
    t = len(table)
    head = struct.pack("<5I", 0xCD1A5652, 5, variant, reserved, t)
    if variant == 2:
        head += struct.pack("<5I", t ^ G[0], t ^ G[1], t ^ G[2], 0xDEADBEEF, zlib.crc32(bytes(table)))
    open(path, "wb").write(head + bytes(table) + b"".join(d for _, d in members))

def read(path):
    b = open(path, "rb").read()
    magic, version, variant, reserved, t = struct.unpack_from("<5I", b, 0)
    assert magic == 0xCD1A5652 and version == 5 and variant in (1, 2), "header"
    start = 20
    if variant == 2:
        g1, g2, g3, check, crc = struct.unpack_from("<5I", b, 20)
        assert (g1, g2, g3) == (t ^ G[0], t ^ G[1], t ^ G[2]), "guards"
        start = 40
        assert zlib.crc32(b[40:40 + t]) == crc, "table crc"
    table = b[start:start + t]
    assert len(table) == t, "short table"
    print("variant", variant)
    c = 0
    while c < t:
        offset, size, flags, n = struct.unpack_from("<IIBB", table, c)
        name = table[c + 10:c + 10 + n].decode()
        c += 10 + n
        assert all(x == 0 for x in table[c:c + (-c % 4)]), "padding"
        c += -c % 4
        stored = size
        if flags & 7:
            stored, = struct.unpack_from("<I", table, c); c += 4
        assert offset + stored <= len(b), "member outside the file"
        print(name, offset, size, flags, stored, b[offset:offset + stored].hex() or "-")
)PY";

}  // namespace

TEST(RvpHeader, EntryPaddingAndPackedSize) {
  // Entry "abcde" (method 1): 10 + 5 = 15 bytes, 1 padding byte, then the
  // packed size; "abcdef" (stored): 16 bytes and no padding; "g" stored.
  const std::string packed = rvtest::toString(RvTools::rvzPack(std::string(100, 'q'), 1));
  // Entry sizes in bytes: "abcde" takes 10 + 5 + 1 padding + 4 for the packed size = 20, "abcdef"
  // takes 10 + 6 = 16, and "g" takes 10 + 1 + 1 padding = 12, so the table is 48 bytes long.
  const s32 table = 20 + 16 + 12;
  // Offsets count from the start of the file, not from the end of the table. The variant 1 header
  // is five 32-bit words, so the first member starts at 20 + 48 = 68.
  const s32 at1 = 20 + table;
  const s32 at2 = at1 + s32(packed.size());
  Bytes t;
  // The padding byte stands between the name and the packed size, so the packed size lands on a
  // multiple of 4 within the table (byte 16). The sizes asserted after each entry pin this layout.
  t.d(at1).d(100).b(1).b(5).s("abcde").b(0).d(u32(packed.size()));
  ASSERT_EQ(t.v.size(), 20u);
  t.d(at2).d(3).b(0).b(6).s("abcdef");
  ASSERT_EQ(t.v.size(), 36u);
  t.d(at2 + 3).d(2).b(0).b(1).s("g").b(0);
  ASSERT_EQ(t.v.size(), 48u);
  Bytes file;
  // The header words are magic, version 5, variant 1, the reserved word and the table size. The
  // members follow the table in entry order without gaps, as the offsets above assume.
  file.d(Rv::RvpFormat::kMagic).d(5).d(1).d(0).d(u32(t.v.size())).add(t.v).s(packed).s("xyz").s("ok");

  Rv::RvpHeader header;
  ASSERT_TRUE(parses(rvtest::toString(file.v), header));
  EXPECT_EQ(header.entryCount(), 3);
  Rv::RvpEntry e;
  ASSERT_TRUE(header.findEntry_("abcde", e));
  EXPECT_EQ(e.offset, at1);
  EXPECT_EQ(e.size, 100);
  // For a packed entry the two sizes differ: size is the 100 bytes after unpacking, storedSize is
  // what the file holds. For a stored entry they are the same number.
  EXPECT_EQ(e.storedSize, s32(packed.size()));
  ASSERT_TRUE(header.findEntry_("abcdef", e));
  EXPECT_EQ(e.offset, at2);
  EXPECT_EQ(e.storedSize, 3);
  ASSERT_TRUE(header.findEntry_("g", e));
  EXPECT_EQ(e.size, 2);
  // Lookup takes the whole name and respects case: neither a prefix of an existing name nor its
  // upper-case form matches.
  EXPECT_FALSE(header.findEntry_("abcd", e));
  EXPECT_FALSE(header.findEntry_("ABCDE", e));

  // The writer lays the table out the same way.
  RvTools::RvpWriter writer(1);
  // addRaw takes bytes that are already packed, together with the unpacked size and the method, so
  // the result can be compared byte for byte with the file built by hand above.
  ASSERT_TRUE(writer.addRaw({"abcde", rvtest::toBytes(packed), 100, 1}));
  ASSERT_TRUE(writer.addStored("abcdef", rvtest::toBytes("xyz")));
  ASSERT_TRUE(writer.addStored("g", rvtest::toBytes("ok")));
  EXPECT_EQ(archive(writer), rvtest::toString(file.v));
}

TEST(RvpHeader, EmptyVariant1TableOpensAndFindsNothing) {
  Bytes file;
  file.d(Rv::RvpFormat::kMagic).d(5).d(1).d(0xABCD).d(0);
  TestFileSystem fs;
  fs.files["empty.rvp"] = rvtest::toString(file.v);
  Rv::RvpManager manager;
  manager.setSize(2);
  Rv::Rvp* slot = nullptr;
  ASSERT_EQ(manager.eopen("empty.rvp", slot, &fs), 0);
  EXPECT_EQ(slot->header()->entryCount(), 0);
  EXPECT_EQ(slot->header()->reservedWord(), 0xABCD);
  // Starts as true so that the check after the loop shows that eopen cleared it even though no
  // member was found.
  bool companion = true;
  // The empty string and the archive's own file name are ordinary lookups that find nothing.
  for (const char* name : {"a", "", "empty.rvp"}) EXPECT_EQ(slot->eopen(name, companion), nullptr) << name;
  EXPECT_FALSE(companion);
  manager.close(slot);
  manager.destroy();
  EXPECT_EQ(fs.openCount(), 0);
}

TEST(RvpHeader, DamagedHeadersFailWith2) {
  RvTools::RvpWriter writer(2);
  ASSERT_TRUE(writer.addStored("data/a.cfg", rvtest::toBytes("alpha")));
  ASSERT_TRUE(writer.addStored("b", rvtest::toBytes("beta")));
  const std::string good = archive(writer);
  // Byte 16 is the low byte of the little-endian table size. It is enough here: the entries take
  // 20 and 12 bytes, so the table is 32 bytes long.
  const s32 table = s32(good[16] & 0xFF);

  struct Case {
    const char* what;
    std::string bytes;
  };
  // Works on a copy of the good archive, so each case carries exactly one damaged byte.
  auto flip = [&](std::size_t at, u8 mask) {
    std::string b = good;
    b[at] = char(b[at] ^ mask);
    return b;
  };
  RvTools::RvpWriter writer1(1);
  ASSERT_TRUE(writer1.addStored("b", rvtest::toBytes("beta")));
  const std::string good1 = archive(writer1);
  std::string longTable = good1;
  // Byte 17 is the second byte of the table size, so the stated size grows from 12 to 268.
  longTable[17] = 1;  // 256 more table bytes than the file holds

  // Offsets in a variant 2 file: magic 0, version 4, variant 8, reserved 12, table size 16, the
  // three guards 20, 24 and 28, check word 32, table CRC 36, and the table from 40. The "table
  // byte" case changes the first letter of the first name, 'd' to 'D', which still makes a
  // well-formed entry, so it is the CRC that has to catch it. The short cases cut a header, or end
  // the table one byte early.
  const std::vector<Case> cases = {
      {"magic", flip(0, 1)},
      {"version", flip(4, 2)},
      {"variant 3", flip(8, 1)},
      {"guard 1", flip(20, 0x10)},
      {"guard 2", flip(25, 1)},
      {"guard 3", flip(31, 0x80)},
      {"table crc", flip(36, 1)},
      {"table byte", flip(40 + 10, 0x20)},
      {"short header", good.substr(0, 30)},
      {"short table", good.substr(0, std::size_t(40 + table - 1))},
      {"variant 1 short header", good1.substr(0, 19)},
      {"variant 1 table size past the file", longTable},
  };
  // The header check word is not verified.
  Rv::RvpHeader header;
  EXPECT_TRUE(parses(flip(32, 0xFF), header));
  // Both undamaged archives must parse, otherwise the failures below would prove nothing about the
  // damage.
  EXPECT_TRUE(parses(good1, header));
  EXPECT_TRUE(parses(good, header));

  for (const Case& c : cases) {
    TestFileSystem fs;
    fs.files["x.rvp"] = c.bytes;
    Rv::RvpManager manager;
    manager.setSize(2);
    // A non-null placeholder that must not be dereferenced. The null check below can then pass
    // only if eopen itself resets the pointer on failure.
    Rv::Rvp* slot = reinterpret_cast<Rv::Rvp*>(&manager);
    EXPECT_EQ(manager.eopen("x.rvp", slot, &fs), 2) << c.what;
    EXPECT_EQ(slot, nullptr) << c.what;
    EXPECT_EQ(fs.openCount(), 0) << c.what << ": the archive stream was not given back";
    // A failed open must not keep the slot occupied, or repeated failures would use up the
    // manager's slots.
    EXPECT_FALSE(manager.slot(0).isInUse());
  }
}

// Each bad entry is built to break one rule while the rest of the archive stays consistent, so a
// refusal points to that rule. Valid files parsed first show that the builder itself is sound.
TEST(RvpHeader, EntriesAreCheckedAgainstTableAndFile) {
  // One entry "a/b" stored; fields varied one at a time.
  auto file = [](u32 offset, u32 size, u8 flags, const std::string& name, s32 nameLength, u32 packed,
                 std::size_t tableSize = 0) {
    Bytes t;
    // The name length is written apart from the name, so a case can claim 9 bytes for a 3-byte
    // name.
    t.d(offset).d(size).b(flags).b(u32(nameLength)).s(name);
    while (t.v.size() % 4) t.b(0);
    // The low three bits of the flags hold the method. A packed size follows when they are
    // non-zero, and a stored entry has none.
    if (flags & 7) t.d(packed);
    // Cuts or extends the finished table. The header below states the new length, so the table is
    // complete as declared and it is the entry inside it that does not fit.
    if (tableSize) t.v.resize(tableSize);
    Bytes f;
    f.d(Rv::RvpFormat::kMagic).d(5).d(1).d(0).d(u32(t.v.size())).add(t.v).s(std::string(40, 'm'));
    return rvtest::toString(f.v);
  };
  // The table of one entry with a 3-byte name is 16 bytes, 20 with a
  // packed size: the 40 member bytes start at at or packedAt.
  const u32 at = 20 + 16;
  // With a packed size the table is 4 bytes longer, so the members start at 40 instead of 36.
  const u32 packedAt = at + 4;
  Rv::RvpHeader header;
  ASSERT_TRUE(parses(file(at, 40, 0, "a/b", 3, 0), header));
  ASSERT_TRUE(parses(file(packedAt, 100, 3, "a/b", 3, 40), header));
  // Two limits are accepted here: an offset equal to the file length (76) is fine for a member of
  // size 0, and ".." inside a longer component such as "a.." is not a parent component.
  ASSERT_TRUE(parses(file(at + 40, 0, 0, "a..", 3, 0), header));  // empty member at the very end

  struct Case {
    const char* what;
    std::string bytes;
  };
  // The numbers sit just past a limit: 36 + 41 = 77 in a 76-byte file, 40 + 41 = 81 in an 80-byte
  // one, and offset 77 is refused even with size 0. A table cut to 16 bytes loses its packed size,
  // and one of 16 + 7 bytes leaves 7 bytes where a second entry needs at least 10. The name cases
  // have offsets and sizes that fit, so the name alone is the reason for refusal.
  const Case cases[] = {
      {"stored size past the file", file(at, 41, 0, "a/b", 3, 0)},
      {"packed size past the file", file(packedAt, 100, 3, "a/b", 3, 41)},
      {"offset past the file", file(at + 41, 0, 0, "a/b", 3, 0)},
      {"offset from 2^31", file(0x80000000u, 0, 0, "a/b", 3, 0)},
      {"size from 2^31", file(packedAt, 0x80000000u, 3, "a/b", 3, 4)},
      {"name length past the table", file(at, 4, 0, "a/b", 9, 0)},
      {"packed size past the table", file(at, 4, 3, "a/b", 3, 4, 16)},
      {"entry cut short", file(at, 4, 0, "a/b", 3, 0, 16 + 7)},
      {"parent component", file(at, 4, 0, "a/../b", 6, 0)},
      {"parent component alone", file(at, 4, 0, "..", 2, 0)},
      {"backslash parent", file(at, 4, 0, "a\\..\\b", 6, 0)},
      {"absolute name", file(at, 4, 0, "/etc", 4, 0)},
      {"empty name", file(at, 4, 0, "", 0, 0)},
  };
  for (const Case& c : cases) EXPECT_FALSE(parses(c.bytes, header)) << c.what;
  // The header held a valid table before the loop, so a size of 0 shows that a failed read leaves
  // it empty instead of keeping old entries.
  EXPECT_EQ(header.tableSize(), 0);
}

TEST(RvpHeader, PythonWrittenArchivesAreRead) {
  const std::string dir = rvtest::testTempDir();
  std::string program = kPythonFormat;
  // The names cover paddings of 1, 1, 0, 1 and 3 bytes, and 255 is the longest name that the
  // one-byte length can state. The long member runs through every byte value three times, so a
  // text conversion or a stop at a zero byte would show.
  program += "members = [(b'a', b'x'), (b'abcde', b'hello'), (b'abcdef', b''), (b'dir/sub/long.name', bytes(range(256)) * 3),\n"
             "           (b'n' * 255, b'last')]\n";
  program += "write('" + dir + "/v1.rvp', 1, members)\nwrite('" + dir + "/v2.rvp', 2, members)\n";
  rvtest::runPython(program);

  std::string big;
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 256; ++c) big += char(c);
  for (const char* file : {"v1.rvp", "v2.rvp"}) {
    TestFileSystem fs;
    // The archives are written to disk by Python but served from memory, so the test file system
    // can track the streams.
    fs.files[file] = rvtest::readFile(dir + "/" + file);
    Rv::RvpManager manager;
    manager.setSize(1);
    Rv::Rvp* slot = nullptr;
    ASSERT_EQ(manager.eopen(file, slot, &fs), 0) << file;
    // The second character of the file name is the variant digit.
    EXPECT_EQ(slot->header()->variant(), file[1] - '0');
    EXPECT_EQ(slot->header()->reservedWord(), 0x12345678);
    EXPECT_EQ(member(*slot, "a"), "x");
    EXPECT_EQ(member(*slot, "abcde"), "hello");
    EXPECT_EQ(member(*slot, "abcdef"), "");
    // The 768 bytes are no multiple of the piece size 100, so the last piece is a partial one.
    EXPECT_EQ(member(*slot, "dir/sub/long.name", 100), big);
    EXPECT_EQ(member(*slot, std::string(255, 'n').c_str()), "last");
    // A directory part of a member name is not an entry of its own.
    EXPECT_EQ(member(*slot, "dir/sub"), "<missing>");
    // The slot is still in use here: destroy is called without a close before it.
    manager.destroy();
  }
}

TEST(RvpHeader, RvpackOutputParsesInPython) {
  const std::string dir = rvtest::testTempDir();
  for (const char* sub : {"/src/a", "/lists"}) std::filesystem::create_directories(dir + sub);
  rvtest::writeFile(dir + "/src/b.txt", "plain text member\n");
  rvtest::writeFile(dir + "/src/a/c.cfg", rvtest::textCorpus(5000, 3));
  rvtest::writeFile(dir + "/src/a/abcde", "12345");
  rvtest::writeFile(dir + "/other.bin", "from the list");
  // A list line is name=path, with the path relative to the directory of the list: "../other.bin"
  // seen from lists is the file in the test directory. The comment line and the blank line add no
  // member.
  rvtest::writeFile(dir + "/lists/pack.list", "# extra members\n\nextra/o.bin=../other.bin\n");
  const std::string tool = std::string(RV_TOOLS_DIR) + "/rvpack";
  std::string out;
  for (const char* variant : {"1", "2"}) {
    const std::string rvp = dir + "/out" + variant + ".rvp";
    const std::string command = tool + " -v " + variant + " -m 3 -c -s .txt " + rvtest::shellQuote(rvp) + " " +
                                rvtest::shellQuote(dir + "/src") + " @" + rvtest::shellQuote(dir + "/lists/pack.list");
    ASSERT_EQ(rvtest::runCommand(command, out), 0) << command;
    const std::string first = rvtest::readFile(rvp);
    ASSERT_EQ(rvtest::runCommand(command, out), 0);
    EXPECT_EQ(rvtest::readFile(rvp), first) << "the same input gives the same archive";

    const std::string listing = rvtest::runPython(std::string(kPythonFormat) + "read('" + rvp + "')\n");
    std::istringstream lines(listing);
    std::string word;
    // The listing starts with the word "variant" and its number; the second read overwrites the
    // first, so word ends up as the number.
    lines >> word >> word;
    EXPECT_EQ(word, variant);
    // One line of the Python listing. The reader prints "-" for a member without bytes, so each
    // line has six fields and the stream extraction stays in step.
    struct Line {
      std::string name;
      s64 offset, size, flags, stored;
      std::string hex;
    };
    std::vector<Line> entries;
    Line l;
    while (lines >> l.name >> l.offset >> l.size >> l.flags >> l.stored >> l.hex) entries.push_back(l);
    ASSERT_EQ(entries.size(), 4u) << listing;
    // Name order; .txt stored, the rest packed with method 3 and checked.
    const char* names[] = {"a/abcde", "a/c.cfg", "b.txt", "extra/o.bin"};
    // Sizes before packing, in name order, so a stored size that differs from them belongs to the
    // packed form.
    const s64 sizes[] = {5, 5000, 18, 13};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(entries[std::size_t(i)].name, names[i]);
      EXPECT_EQ(entries[std::size_t(i)].size, sizes[i]);
      // 0x83 is method 3 together with the checked flag 0x80, which come from -m 3 and -c. The
      // .txt member was exempted by -s and has flags 0.
      EXPECT_EQ(entries[std::size_t(i)].flags, i == 2 ? 0 : 0x83) << names[i];
    }
    // The hex is the text "plain text member" with its newline, which shows that the stored member
    // lies unchanged at its offset.
    EXPECT_EQ(entries[2].hex, "706c61696e2074657874206d656d6265720a");
    // Shrinking is asserted just for the long text; members of 5 or 13 bytes may gain nothing from
    // packing.
    EXPECT_LT(entries[1].stored, 5000);

    // And our reader unpacks the packed members.
    TestFileSystem fs;
    fs.files["p.rvp"] = first;
    Rv::RvpManager manager;
    manager.setSize(1);
    Rv::Rvp* slot = nullptr;
    ASSERT_EQ(manager.eopen("p.rvp", slot, &fs), 0);
    EXPECT_EQ(member(*slot, "a/c.cfg", 1000), rvtest::textCorpus(5000, 3));
    EXPECT_EQ(member(*slot, "extra/o.bin"), "from the list");
    EXPECT_EQ(member(*slot, "a/abcde"), "12345");
    manager.destroy();
  }

  // Names that the reader would refuse are refused when writing.
  rvtest::writeFile(dir + "/bad.list", "../up=other.bin\n");
  // The name "../up" comes from a list file here, and the absolute name below from the command
  // line, so both ways of naming a member are covered. The tool must end with a non-zero status.
  EXPECT_NE(rvtest::runCommand(tool + " " + rvtest::shellQuote(dir + "/bad.rvp") + " @" +
                                   rvtest::shellQuote(dir + "/bad.list"),
                               out),
            0);
  EXPECT_NE(rvtest::runCommand(tool + " " + rvtest::shellQuote(dir + "/bad.rvp") + " /abs=" +
                                   rvtest::shellQuote(dir + "/other.bin"),
                               out),
            0);
}

TEST(Rvp, StoredMemberEndsAtItsLastByte) {
  RvTools::RvpWriter writer(2);
  ASSERT_TRUE(writer.addStored("a", rvtest::toBytes("first member")));
  ASSERT_TRUE(writer.addStored("b", rvtest::toBytes("second")));
  ASSERT_TRUE(writer.addStored("c", rvtest::toBytes("third member, the last")));
  const std::string text = rvtest::textCorpus(3000, 5);
  ASSERT_TRUE(writer.addPacked("d", rvtest::toBytes(text), 3 | Rv::Rvz::kCheckedFlag));
  TestFileSystem fs;
  fs.bufferSize = 4096;  // the whole archive lies in the window
  fs.files["x.rvp"] = archive(writer);
  Rv::RvpManager manager;
  manager.setSize(1);
  Rv::Rvp* slot = nullptr;
  ASSERT_EQ(manager.eopen("x.rvp", slot, &fs), 0);
  bool companion = true;
  Rv::InputStream* s = slot->eopen("b", companion);
  // A stored member is read through the archive stream itself, limited to the member's bytes.
  // Opening another member moves this same stream, so two stored members of one slot cannot be
  // read side by side.
  ASSERT_EQ(s, slot->archiveStream());
  EXPECT_FALSE(companion);
  // Reading byte by byte must stop after "second" although the bytes of "c" are already in the
  // buffer behind it. The end shows as EndOfData, just as at the end of a file.
  EXPECT_EQ(rvtest::readToEnd(*s, 1), "second");
  EXPECT_EQ(s->lastError().code(), Rv::SysError::EndOfData);
  char byte;
  EXPECT_THROW(
      {
        s->setErrorHandler(&Rv::throwingErrorHandler);
        s->fread(&byte, 1);
      },
      Rv::LoadError);
  // The handler sits on the stream that the following members share, so it is taken off before
  // they are read.
  s->setErrorHandler(nullptr);
  // Members before and after, through the same window; then in pieces.
  EXPECT_EQ(member(*slot, "c", 5), "third member, the last");
  EXPECT_EQ(member(*slot, "a", 100), "first member");
  EXPECT_EQ(member(*slot, "b", 2), "second");
  Rv::InputStream* d = slot->eopen("d", companion);
  // A packed member comes through the slot's decompressing stream instead. The stored read after
  // it shows that the archive stream can still be repositioned.
  ASSERT_EQ(d, &slot->decompressingStream());
  EXPECT_EQ(rvtest::readToEnd(*d, 700), text);
  EXPECT_EQ(member(*slot, "a", 3), "first member");

  // Contents as stored.
  Rv::FileSystem::FileContent content;
  // readFileContent does not unpack: it delivers the bytes as they lie in the archive, with the
  // flags and the unpacked size that a caller needs to unpack them later. The comparison with the
  // slice of the archive file confirms this.
  ASSERT_TRUE(slot->readFileContent("d", companion, content));
  EXPECT_EQ(content.unpackedSize, 3000);
  EXPECT_EQ(content.methodFlags, 0x83);
  Rv::RvpEntry entry;
  ASSERT_TRUE(slot->findEntry("d", entry));
  EXPECT_EQ(std::string(content.data.data(), std::size_t(content.data.length())),
            fs.files["x.rvp"].substr(std::size_t(entry.offset), std::size_t(entry.storedSize)));
  ASSERT_TRUE(slot->readFileContent("c", companion, content));
  EXPECT_EQ(std::string(content.data.data(), std::size_t(content.data.length())), "third member, the last");
  EXPECT_EQ(content.methodFlags, 0);
  EXPECT_FALSE(slot->readFileContent("e", companion, content));
  // The same content object held member "c" a moment ago, so a null buffer shows that a failed
  // call clears the old data.
  EXPECT_TRUE(content.data.isNull());

  // A missing member through open goes to the slot's error handler.
  fs.setErrorHandler(&Rv::throwingErrorHandler);
  manager.close(slot);
  // The handler is set before the archive is opened again. For an absent name open then throws,
  // where eopen returns null.
  ASSERT_EQ(manager.eopen("x.rvp", slot, &fs), 0);
  EXPECT_THROW(slot->open("missing", companion), Rv::LoadError);
  manager.destroy();
}

// Closing a slot keeps its file open and its header loaded, and the next open of the same path
// takes it over. The counters of the test file system show what was really opened and read.
TEST(RvpManager, CachedSlotIsReusedWithoutReadingAgain) {
  RvTools::RvpWriter writer(2);
  ASSERT_TRUE(writer.addStored("m", rvtest::toBytes("member bytes")));
  TestFileSystem fs;
  fs.files["x.rvp"] = archive(writer);
  fs.files["y.rvp"] = fs.files["x.rvp"];
  Rv::RvpManager manager;
  manager.setSize(4);

  Rv::Rvp* slot = nullptr;
  ASSERT_EQ(manager.eopen("x.rvp", slot, &fs), 0);
  EXPECT_EQ(member(*slot, "m"), "member bytes");
  Rv::Rvp* const first = slot;
  EXPECT_EQ(manager.findByStream(slot->archiveStream()), slot);
  manager.close(slot);
  EXPECT_TRUE(first->isCached());
  // The stream is still open, but a cached slot has no user, so the search by stream passes over
  // it.
  EXPECT_EQ(manager.findByStream(first->archiveStream()), nullptr);
  // The cached slot still counts as a user of the header, which keeps the table loaded for the
  // next open.
  EXPECT_EQ(first->header()->usageCount(), 1);

  const int reads = fs.sourceReads();
  ASSERT_EQ(manager.eopen("x.rvp", slot, &fs), 0);
  EXPECT_EQ(slot, first);
  EXPECT_EQ(fs.opens, 1);
  EXPECT_EQ(fs.sourceReads(), reads) << "the header was read again";
  EXPECT_EQ(member(*slot, "m"), "member bytes");

  // A second reader of the same archive gets its own slot and file but
  // shares the header.
  Rv::Rvp* second = nullptr;
  ASSERT_EQ(manager.eopen("x.rvp", second, &fs), 0);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->header(), first->header());
  EXPECT_EQ(first->header()->usageCount(), 2);
  EXPECT_EQ(fs.opens, 2);
  // After these two closes both slots of x.rvp are cached, each with its own open file.
  manager.close(second);
  manager.close(slot);

  // closeCached closes cached slots in order and frees uncounted headers.
  Rv::Rvp* other = nullptr;
  ASSERT_EQ(manager.eopen("y.rvp", other, &fs), 0);
  // Three files are open at this point. The argument limits how many slots are closed: one goes,
  // and the first slot is the one. The next call may close 10 but finds a single cached slot,
  // since y.rvp is in use.
  EXPECT_EQ(manager.closeCached(1), 1);
  EXPECT_FALSE(first->isCached());
  EXPECT_EQ(fs.openCount(), 2);
  EXPECT_EQ(manager.closeCached(10), 1);
  EXPECT_EQ(fs.openCount(), 1);
  EXPECT_TRUE(other->isInUse());
  // No slot uses the x.rvp header any more, so header 0 must be free or belong to y.rvp.
  EXPECT_TRUE(manager.header(0).isEmpty() || manager.header(0).path() == Rv::PureString("y.rvp"));
  manager.close(other);
  manager.destroy();
  EXPECT_EQ(fs.openCount(), 0);
}

TEST(RvpManager, FullSlotsEvictTheCachedOneOrFail) {
  RvTools::RvpWriter writer(1);
  ASSERT_TRUE(writer.addStored("m", rvtest::toBytes("x")));
  TestFileSystem fs;
  for (const char* name : {"a.rvp", "b.rvp", "c.rvp", "d.rvp", "e.rvp"}) fs.files[name] = archive(writer);
  Rv::RvpManager manager;
  manager.setSize(3);
  Rv::Rvp *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr;
  ASSERT_EQ(manager.eopen("a.rvp", a, &fs), 0);
  ASSERT_EQ(manager.eopen("b.rvp", b, &fs), 0);
  ASSERT_EQ(manager.eopen("c.rvp", c, &fs), 0);
  // Kept before the slot is reused, because archiveStream will then give the new archive's stream.
  // It serves just as an address to look up.
  Rv::InputStream* const cStream = c->archiveStream();
  manager.close(c);

  ASSERT_EQ(manager.eopen("d.rvp", d, &fs), 0);
  EXPECT_EQ(d, c) << "the cached slot is taken";
  EXPECT_FALSE(fs.isOpenStream(cStream)) << "its archive was closed";
  // The open files are a, b and d.
  EXPECT_EQ(fs.openCount(), 3);
  EXPECT_EQ(member(*d, "m"), "x");

  // Every slot in use and none cached: no slot to give.
  EXPECT_EQ(manager.eopen("e.rvp", e, &fs), 2);
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(fs.openCount(), 3);
  // Nor for an archive that is open in a slot in use.
  EXPECT_EQ(manager.eopen("a.rvp", e, &fs), 2);

  // A missing archive fails and leaves the slot free.
  manager.close(a);
  // Slot a was closed first so that there is a slot to take; otherwise the call would return 2 for
  // want of a slot and say nothing about the absent file.
  EXPECT_EQ(manager.eopen("missing.rvp", e, &fs), 2);
  EXPECT_FALSE(a->isInUse());
  manager.destroy();
  EXPECT_EQ(fs.openCount(), 0);
}

TEST(RvpManager, StreamsOfOneFileSystemAreClosedByAddress) {
  RvTools::RvpWriter writer(1);
  ASSERT_TRUE(writer.addStored("m", rvtest::toBytes("x")));
  TestFileSystem one, two;
  one.files["a.rvp"] = archive(writer);
  two.files["a.rvp"] = archive(writer);
  Rv::RvpManager manager;
  manager.setSize(4);
  Rv::Rvp *a = nullptr, *b = nullptr;
  ASSERT_EQ(manager.eopen("a.rvp", a, &one), 0);
  ASSERT_EQ(manager.eopen("a.rvp", b, &two), 0);
  // A cached slot or header is therefore matched by file system as well as by path, or the second
  // open would hand out members of the wrong archive.
  EXPECT_NE(a, b) << "the same path in another file system is another archive";
  EXPECT_NE(a->header(), b->header());
  manager.close(a);
  // Both slots have to be cached first, since closing by address leaves slots in use alone.
  manager.close(b);
  // Only the cached slot whose stream lies in the range goes.
  Rv::InputStream* const s = a->archiveStream();
  // The range is given as a first stream and a count. With a count of 1 it covers the stream of a,
  // so the file in the other file system stays open and b stays cached.
  manager.closeCachedByStreamArray(s, 1);
  EXPECT_EQ(one.openCount(), 0);
  EXPECT_EQ(two.openCount(), 1);
  EXPECT_TRUE(b->isCached());
  manager.destroy();
  EXPECT_EQ(two.openCount(), 0);
}
