/*
 * Checks byte buffers through small literal byte lists: growth, big-endian integers, short reads,
 * length-prefixed strings, storage ownership, views and pooled objects. A position is passed by
 * reference and moves by the bytes really handled, so most read and write checks pair a value with
 * the position left behind. The helpers build a buffer from a byte list and copy one back out,
 * which lets contents be compared as vectors. Block and pool counts are shared by the whole
 * process, so the tests using them compare against a baseline instead of absolute numbers.
 */
#include "Process/PlatformLib/ByteOrder.h"
#include "Process/PlatformLib/DataBuffer.h"
#include "Process/PlatformLib/ReadBuffer.h"
#include "Process/PlatformLib/SubBuffer.h"
#include "Process/PlatformLib/WriteBuffer.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

using namespace PlatformLib;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const DataBuffer& b) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(b.GetData());
  return Bytes(p, p + b.GetLength());
}

// Starts from capacity 0 because a buffer constructed with a capacity already reports that much
// length; the write then makes the length exactly the number of bytes given.
RCOReference<DataBuffer> bufferOf(const Bytes& bytes) {
  RCOReference<DataBuffer> b(new DataBuffer(0));
  int pos = 0;
  b->Write(pos, static_cast<int>(bytes.size()), reinterpret_cast<const char*>(bytes.data()));
  return b;
}

// Goes by the stored length, since a string read from a buffer points into its bytes and has no
// terminator of its own.
std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

TEST(DataBuffer, WritesGrowByDoublingFromOne) {
  DataBuffer b(0);
  EXPECT_EQ(b.GetCapacity(), 0);
  EXPECT_EQ(b.GetData(), nullptr);
  int pos = 0;
  // Four bytes into an empty buffer double the capacity 1, 2, 4, so length and capacity meet at 4.
  b.WriteUInt32(pos, 0x01020304u);
  EXPECT_EQ(bytesOf(b), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(b.GetLength(), 4);
  EXPECT_EQ(b.GetCapacity(), 4);
  EXPECT_EQ(pos, 4);

  DataBuffer c(0);
  std::vector<int> capacities;
  pos = 0;
  for (int i = 0; i < 5; ++i) {
    c.WriteUInt8(pos, static_cast<unsigned char>(i));
    capacities.push_back(c.GetCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 8}));
  EXPECT_EQ(bytesOf(c), (Bytes{0, 1, 2, 3, 4}));

  struct Case {
    int capacity, needed, expected;
  };
  // Doubling starts from the present capacity, or from 1 when it is 0, and stops once the need is
  // met: 5 for 11 goes 10, 20. A need that already fits, even 0, neither grows nor shrinks the
  // storage.
  for (const Case& k : {Case{3, 5, 6}, Case{0, 3, 4}, Case{4, 4, 4}, Case{5, 11, 20}, Case{2, 0, 2}}) {
    DataBuffer d(k.capacity);
    d.CheckSize(k.needed);
    EXPECT_EQ(d.GetCapacity(), k.expected) << k.capacity << " -> " << k.needed;
    // Making room raises the capacity alone; the length stays what the constructor set.
    EXPECT_EQ(d.GetLength(), k.capacity);
  }
}

TEST(DataBuffer, IntegersAreBigEndianAndWritesInsideKeepTheLength) {
  DataBuffer b(0);
  int pos = 0;
  b.WriteUInt16(pos, 0xA1B2);
  b.WriteUInt64(pos, 0x0102030405060708ull);
  b.WriteUInt8(pos, 0xFF);
  EXPECT_EQ(bytesOf(b), (Bytes{0xA1, 0xB2, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF}));
  pos = 2;
  // Overwrites bytes 2 to 5 of the eleven. The end of the write lies before the length, so the
  // length must not fall back to 6.
  b.WriteUInt32(pos, 0xDEADBEEF);
  EXPECT_EQ(pos, 6);
  EXPECT_EQ(b.GetLength(), 11);
  EXPECT_EQ(bytesOf(b), (Bytes{0xA1, 0xB2, 0xDE, 0xAD, 0xBE, 0xEF, 5, 6, 7, 8, 0xFF}));

  pos = 0;
  EXPECT_EQ(b.ReadUInt16(pos), 0xA1B2);
  EXPECT_EQ(b.ReadUInt32(pos), 0xDEADBEEFu);
  EXPECT_EQ(b.ReadUInt32(pos), 0x05060708u);
  // The last byte, 0xFF, is read as signed and so gives -1.
  EXPECT_EQ(b.ReadInt8(pos), -1);
  pos = 0;
  EXPECT_EQ(b.ReadUInt64(pos), 0xA1B2DEADBEEF0506ull);

  // The swapped literals hold on a little-endian host, where network order is the reverse of
  // memory order.
  EXPECT_EQ(ToNBOUI32(0x01020304u), 0x04030201u);
  EXPECT_EQ(FromNBOUI32(ToNBOUI32(0x89ABCDEFu)), 0x89ABCDEFu);
  EXPECT_EQ(ToNBOUI64(0x0102030405060708ull), 0x0807060504030201ull);
  EXPECT_EQ(FromNBOUI64(0x0807060504030201ull), 0x0102030405060708ull);

  // Nothing is written at a negative position.
  pos = -1;
  b.WriteUInt32(pos, 1);
  EXPECT_EQ(pos, -1);
  EXPECT_EQ(b.GetLength(), 11);
}

TEST(DataBuffer, ShortReadsTakeWhatIsThere) {
  // Reads from `at` in the bytes 12 34 56: the value, and the position after.
  struct Case {
    const char* name;
    int at;
    unsigned long long value;
    int after;
  };
  const RCOReference<DataBuffer> b = bufferOf({0x12, 0x34, 0x56});
  // The wrappers widen each result to one type, so a single table can drive all four widths.
  auto read32 = [&](int& pos) { return static_cast<unsigned long long>(b->ReadUInt32(pos)); };
  auto read64 = [&](int& pos) { return b->ReadUInt64(pos); };
  auto read8 = [&](int& pos) { return static_cast<unsigned long long>(b->ReadUInt8(pos)); };
  auto read16 = [&](int& pos) { return static_cast<unsigned long long>(b->ReadUInt16(pos)); };
  struct Reader {
    const char* name;
    std::function<unsigned long long(int&)> read;
    std::vector<Case> cases;
  };
  // Bytes that are present fill the value from its high end and the missing ones count as zero: a
  // 32-bit read at 1 finds 34 56 and gives 0x34560000. The position stops at the end, 3, while one
  // that starts past the end or below zero is left where it was.
  const std::vector<Reader> readers = {
      {"u32", read32, {{"two left", 1, 0x34560000ull, 3}, {"none left", 3, 0, 3}, {"all", 0, 0x12345600ull, 3}}},
      {"u64", read64, {{"three left", 0, 0x1234560000000000ull, 3}}},
      {"u16", read16, {{"one left", 2, 0x5600ull, 3}, {"past the end", 7, 0, 7}, {"negative", -2, 0, -2}}},
      {"u8", read8, {{"at the end", 3, 0, 3}, {"last", 2, 0x56, 3}}},
  };
  for (const Reader& r : readers) {
    for (const Case& c : r.cases) {
      int pos = c.at;
      EXPECT_EQ(r.read(pos), c.value) << r.name << " " << c.name;
      EXPECT_EQ(pos, c.after) << r.name << " " << c.name;
    }
  }

  // The nines are markers: only two bytes remain from position 1, so out[2] must still hold 9
  // afterwards.
  char out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  int pos = 1;
  EXPECT_EQ(b->Read(pos, 8, out), 2);
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(out[0], 0x34);
  EXPECT_EQ(out[1], 0x56);
  EXPECT_EQ(out[2], 9);
  EXPECT_EQ(b->Read(pos, 8, out), 0);
  EXPECT_EQ(pos, 3);
}

TEST(DataBuffer, StringsWithALengthByte) {
  struct ReadCase {
    const char* name;
    Bytes bytes;
    std::string value;
    int after;
  };
  // The length byte is a claim, not a guarantee. In the cut case it says 5 but two bytes follow,
  // so the string is those two and the position ends at 3.
  const ReadCase reads[] = {
      {"three bytes", {3, 'a', 'b', 'c'}, "abc", 4},
      {"empty", {0, 'x'}, "", 1},
      {"cut at the end", {5, 'a', 'b'}, "ab", 3},
      {"no byte", {}, "", 0},
  };
  for (const ReadCase& c : reads) {
    const RCOReference<DataBuffer> b = bufferOf(c.bytes);
    int pos = 0;
    const Rv::PureString s = b->ReadRvString1L(pos);
    EXPECT_EQ(text(s), c.value) << c.name;
    EXPECT_EQ(pos, c.after) << c.name;
    if (!c.value.empty()) {
      EXPECT_EQ(s.data(), b->GetData() + 1) << c.name << ": a view, not a copy";
    }
  }

  // One length byte allows at most 255 bytes, and the cut must not split a UTF-8 sequence. With a
  // two-byte character at 254, keeping 255 would leave half of it, so the string ends at 254; a
  // three-byte one at 253 ends it at 253. A character starting at 255 falls away whole and all 255
  // letters stay.
  const std::string ascii(300, 'a');
  const std::string twoByteAt254 = std::string(254, 'a') + "\xC3\xA9" + "bc";        // e-acute on 254..255
  const std::string threeByteAt253 = std::string(253, 'a') + "\xE2\x82\xAC" + "b";  // euro sign on 253..255
  const std::string twoByteAt255 = std::string(255, 'a') + "\xC3\xA9";             // starts after the cut
  struct WriteCase {
    const char* name;
    Rv::PureString value;
    int length;
  };
  const WriteCase writes[] = {
      {"null", Rv::PureString(), 0},
      {"empty", Rv::PureString(""), 0},
      {"short", Rv::PureString("abc"), 3},
      {"exactly 255", Rv::PureString(ascii.data(), 255), 255},
      {"ascii 300", Rv::PureString(ascii.data(), 300), 255},
      {"two-byte sequence across the cut", Rv::PureString(twoByteAt254.data(), 258), 254},
      {"three-byte sequence across the cut", Rv::PureString(threeByteAt253.data(), 257), 253},
      {"sequence after the cut", Rv::PureString(twoByteAt255.data(), 257), 255},
  };
  for (const WriteCase& c : writes) {
    DataBuffer b(0);
    int pos = 0;
    b.WriteRvString1L(pos, c.value);
    // Stops the test on a wrong length, before the lines below read the bytes.
    ASSERT_EQ(b.GetLength(), 1 + c.length) << c.name;
    EXPECT_EQ(pos, 1 + c.length) << c.name;
    EXPECT_EQ(static_cast<unsigned char>(b.GetData()[0]), c.length) << c.name;
    pos = 0;
    // A null string has no data pointer, and building a std::string from null is undefined, hence
    // the substitute.
    EXPECT_EQ(text(b.ReadRvString1L(pos)), std::string(c.value.data() ? c.value.data() : "", c.length)) << c.name;
  }
}

TEST(DataBuffer, GrowingReleasesOwnedStorageOnly) {
  // The number of live array blocks before the test; each check below counts only what was added
  // since.
  const s64 before = rvtest::liveArrayBlocks();
  {
    DataBuffer b(0);
    int pos = 0;
    for (int i = 0; i < 100; ++i) b.WriteUInt8(pos, static_cast<unsigned char>(i));
    EXPECT_EQ(b.GetCapacity(), 128);
    EXPECT_EQ(rvtest::liveArrayBlocks() - before, 1);  // the old blocks went back
    b.Resize(10);
    EXPECT_EQ(b.GetLength(), 10);
    EXPECT_EQ(bytesOf(b), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(rvtest::liveArrayBlocks() - before, 1);

    // A view grows into storage of its own and leaves the viewed bytes.
    char* foreign = new char[4]{1, 2, 3, 4};
    // Taking the view must release the buffer's own 128-byte block, or two blocks would be
    // counted.
    b.SetView(foreign, 4, 4);
    EXPECT_EQ(rvtest::liveArrayBlocks() - before, 1);  // only the foreign block
    EXPECT_FALSE(b.OwnsData());
    pos = 4;
    // Position 4 is just past the four viewed bytes, so this write has to grow.
    b.WriteUInt8(pos, 5);
    EXPECT_TRUE(b.OwnsData());
    EXPECT_EQ(bytesOf(b), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(foreign[3], 4);
    EXPECT_EQ(rvtest::liveArrayBlocks() - before, 2);
    b.Clear();  // frees the grown block only
    EXPECT_EQ(rvtest::liveArrayBlocks() - before, 1);
    b.SetView(foreign, 4, 4);
    // Letting go of a view forgets the pointer without freeing it, so the foreign block is still
    // counted.
    b.Detach();
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetCapacity(), 0);
    EXPECT_EQ(rvtest::liveArrayBlocks() - before, 1);
    b.Set(foreign, 4);  // now the buffer's to free
    EXPECT_TRUE(b.OwnsData());
  }
  EXPECT_EQ(rvtest::liveArrayBlocks() - before, 0);
}

TEST(DataBuffer, WritingItsOwnBytesWhileGrowing) {
  RCOReference<WriteBuffer> w(new WriteBuffer());
  int pos = 0;
  w->Write(pos, 3, "xyz");
  // The write above moved only the local position, so the buffer's own write position is set by
  // hand before appending.
  w->SetWritePosition(3);
  w->Write(w);  // appends its own three bytes
  EXPECT_EQ(bytesOf(*w), (Bytes{'x', 'y', 'z', 'x', 'y', 'z'}));
  EXPECT_EQ(w->GetWritePosition(), 6);
  pos = 1;
  // Source bytes 0 to 5 and target bytes 1 to 6 overlap, and growth replaces the storage the
  // source pointer refers to. The old bytes must outlive the copy, and a plain forward copy in
  // place would smear the first x over the rest.
  w->Write(pos, 6, w->GetData());  // source inside, growing past the capacity
  EXPECT_EQ(bytesOf(*w), (Bytes{'x', 'x', 'y', 'z', 'x', 'y', 'z'}));
}

TEST(WriteBuffer, AppendsAnotherAtTheWritePosition) {
  RCOReference<WriteBuffer> a(new WriteBuffer());
  RCOReference<WriteBuffer> b(new WriteBuffer());
  a->WriteUInt16(a->WritePosition(), 0x0102);
  b->WriteUInt8(b->WritePosition(), 3);
  b->WriteRvString1L(b->WritePosition(), "hi");
  a->Write(b);
  // Appending a null reference adds nothing and leaves the write position at 6.
  a->Write(RCOReference<WriteBuffer>());
  EXPECT_EQ(bytesOf(*a), (Bytes{1, 2, 3, 2, 'h', 'i'}));
  EXPECT_EQ(a->GetWritePosition(), 6);
}

TEST(ReadBuffer, KeepsItsWriteBufferAliveAndFollowsItsStorage) {
  const s32 liveBefore = PooledObject<WriteBuffer>::GetObjectPool().GetLiveCount();
  ReadBuffer copy;
  {
    RCOReference<WriteBuffer> w(new WriteBuffer());
    w->WriteUInt32(w->WritePosition(), 0xCAFEF00Du);
    w->WriteRvString1L(w->WritePosition(), "ok");
    ReadBuffer r(w);
    EXPECT_EQ(w->GetReferenceCount(), 2);
    // The plain pointer holds no reference; it stays usable below only because the reader keeps
    // the buffer alive.
    WriteBuffer* raw = w.Get();
    w.Set(nullptr);
    EXPECT_EQ(raw->GetReferenceCount(), 1);
    EXPECT_EQ(r.GetLength(), 7);
    EXPECT_EQ(r.ReadUInt32(), 0xCAFEF00Du);
    // Copied after the integer was read, so the copy starts at position 4 and then moves
    // independently of the original.
    copy = r;
    EXPECT_EQ(text(r.ReadRvString1L()), "ok");
    EXPECT_EQ(r.GetRemaining(), 0);
    EXPECT_EQ(r.ReadUInt8(), 0);
    EXPECT_EQ(r.GetPosition(), 7);

    // The view keeps to the bytes it was made on even after the buffer has
    // grown and moved them.
    int pos = 7;
    for (int i = 0; i < 64; ++i) raw->WriteUInt8(pos, 1);
    EXPECT_EQ(copy.GetPosition(), 4);
    EXPECT_EQ(copy.GetLength(), 7);
    EXPECT_EQ(text(copy.ReadRvString1L()), "ok");
    // Rewinds to the string so it can be read once more after the other owners are gone.
    copy.SetPosition(4);
  }
  // Only the copy still refers to the write buffer here, which accounts for the one extra live
  // object.
  EXPECT_EQ(PooledObject<WriteBuffer>::GetObjectPool().GetLiveCount(), liveBefore + 1);
  EXPECT_EQ(text(copy.ReadRvString1L()), "ok");
  // Assigning an empty reader drops the last reference, and the write buffer goes back to its
  // pool.
  copy = ReadBuffer();
  EXPECT_EQ(PooledObject<WriteBuffer>::GetObjectPool().GetLiveCount(), liveBefore);
  EXPECT_EQ(copy.GetLength(), 0);
  EXPECT_EQ(copy.ReadUInt32(), 0u);
}

TEST(SubBuffer, ViewsAStretchWithinTheParent) {
  const RCOReference<DataBuffer> parent = bufferOf({1, 2, 3, 4, 5});
  struct Case {
    const char* name;
    unsigned int offset, length;
    Bytes view;
  };
  // A stretch is clipped to the five parent bytes: offset 3 with length 10 leaves two, and offset
  // 9 leaves none.
  const Case cases[] = {
      {"middle", 1, 3, {2, 3, 4}},
      {"past the end", 3, 10, {4, 5}},
      {"offset past the end", 9, 1, {}},
      {"empty", 2, 0, {}},
  };
  for (const Case& c : cases) {
    SubBuffer sub;
    sub.Set(parent, c.offset, c.length);
    EXPECT_EQ(bytesOf(sub.View()), c.view) << c.name;
    if (!c.view.empty()) {
      // The view points into the parent's storage instead of copying it.
      EXPECT_EQ(sub.View().GetData(), parent->GetData() + c.offset) << c.name;
    }
  }
  SubBuffer whole(parent);
  EXPECT_EQ(bytesOf(whole.View()), (Bytes{1, 2, 3, 4, 5}));
  SubBuffer none{RCOReference<DataBuffer>()};
  EXPECT_EQ(none.GetLength(), 0);
  none.Set(RCOReference<DataBuffer>(), 0, 16);  // no bytes behind a null parent
  EXPECT_EQ(none.View().GetLength(), 0);

  // A parent whose storage is taken away shows an empty view.
  SubBuffer copy(whole);
  parent->Detach();
  // The copy was made before the detach, yet it shows no bytes, so the length follows the parent's
  // present storage.
  EXPECT_EQ(copy.View().GetLength(), 0);
  EXPECT_EQ(whole.GetLength(), 0);
}

TEST(BufferPools, AFreedBlockIsReused) {
  ObjectPool& pool = PooledObject<DataBuffer>::GetObjectPool();
  EXPECT_EQ(pool.GetObjectSize(), static_cast<s32>(sizeof(DataBuffer)));
  RCOReference<DataBuffer> a(new DataBuffer(8));
  // Kept only to compare addresses once the object is released. The match relies on the pool
  // handing out the block freed last, with no other DataBuffer created in between.
  DataBuffer* first = a.Get();
  const s32 live = pool.GetLiveCount();
  a.Set(nullptr);
  EXPECT_EQ(pool.GetLiveCount(), live - 1);
  a.Set(new DataBuffer(16));
  EXPECT_EQ(a.Get(), first);

  ObjectPool& writePool = PooledObject<WriteBuffer>::GetObjectPool();
  // Each buffer type draws from a pool of its own, with blocks of exactly that type's size.
  EXPECT_NE(&writePool, &pool);
  EXPECT_EQ(writePool.GetObjectSize(), static_cast<s32>(sizeof(WriteBuffer)));
  RCOReference<WriteBuffer> w(new WriteBuffer());
  WriteBuffer* firstWrite = w.Get();
  w.Set(nullptr);
  w.Set(new WriteBuffer());
  EXPECT_EQ(w.Get(), firstWrite);
}

}  // namespace
