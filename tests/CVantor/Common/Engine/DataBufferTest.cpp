#include "Engine/DataBuffer.h"
#include "Engine/DataBufferIOHandler.h"
#include "Engine/RCOReference.h"

#include "rv/Ucs2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string hex(const u8* data, u32 n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (u32 i = 0; i < n; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

struct TrackedBuffer : DataBuffer {
  static inline int destroyed = 0;
  explicit TrackedBuffer(u32 size) : DataBuffer(size) {}
  ~TrackedBuffer() override { ++destroyed; }
};

}  // namespace

// Writes at the end of a block: each case starts with a block of `size`
// bytes (filled with 0xEE) at position `start`, runs one operation and
// checks the position, the recorded overflow and the block's bytes.
TEST(DataBufferIOHandler, WritesNearTheEnd) {
  struct Case {
    const char* name;
    u32 size;
    u32 start;
    std::function<void(DataBufferIOHandler&)> write;
    u32 position;
    bool overflowed;
    const char* bytes;
  };
  const std::vector<Case> cases = {
      {"empty block, int", 0, 0, [](DataBufferIOHandler& h) { h.se_write<int>(1); }, 0, true, ""},
      {"empty block, string", 0, 0, [](DataBufferIOHandler& h) { h.Write_str("abc"); }, 0, true, ""},
      {"empty block, byte", 0, 0, [](DataBufferIOHandler& h) { h.Write_u8(1); }, 0, true, ""},
      {"3 left, int", 7, 4, [](DataBufferIOHandler& h) { h.se_write<int>(0x01020304); }, 4, true, "eeeeeeeeeeeeee"},
      {"3 left, int then byte", 7, 4,
       [](DataBufferIOHandler& h) {
         h.se_write<int>(5);
         h.Write_u8(0x42);
       },
       5, true, "eeeeeeee42eeee"},
      {"4 left, int", 8, 4, [](DataBufferIOHandler& h) { h.se_write<int>(0x01020304); }, 8, false, "eeeeeeee04030201"},
      {"1 left, string abc", 3, 2, [](DataBufferIOHandler& h) { h.Write_str("abc"); }, 3, true, "eeee03"},
      {"4 left, string abc", 4, 0, [](DataBufferIOHandler& h) { h.Write_str("abc"); }, 4, false, "03616263"},
      {"3 left, ucs2 of 1 unit then of 1", 3, 0,
       [](DataBufferIOHandler& h) {
         const u16 units[] = {0x263A};
         h.Write_ucs2(Rv::PureUcs2(units, 1));
         h.Write_ucs2(Rv::PureUcs2(units, 1));
       },
       3, true, "013a26"},
      {"7 left, s64", 7, 0, [](DataBufferIOHandler& h) { h.se_write<long long>(-1); }, 0, true, "eeeeeeeeeeeeee"},
      {"3 left, float", 3, 0, [](DataBufferIOHandler& h) { h.Write_float(1.0f); }, 0, true, "eeeeee"},
      {"5 left, ldata of 2", 5, 0,
       [](DataBufferIOHandler& h) {
         const unsigned char run[] = {7, 8};
         h.Write_ldata<unsigned int>(run, 2);
       },
       4, true, "02000000ee"},
      {"6 left, ldata of 2", 6, 0,
       [](DataBufferIOHandler& h) {
         const unsigned char run[] = {7, 8};
         h.Write_ldata<unsigned int>(run, 2);
       },
       6, false, "020000000708"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RCOReference<DataBuffer> buffer = DataBuffer::Create(c.size);
    std::memset(buffer->GetData(), 0xEE, c.size);
    DataBufferIOHandler h(buffer);
    h.SetPosition(c.start);
    c.write(h);
    EXPECT_EQ(h.GetPosition(), c.position);
    EXPECT_EQ(h.HasOverflowed(), c.overflowed);
    EXPECT_EQ(hex(buffer->GetData(), c.size), c.bytes);
  }
}

TEST(DataBufferIOHandler, ReadsPastTheEnd) {
  // Empty block: numbers read 0, strings empty, nothing moves.
  {
    DataBufferIOHandler h(DataBuffer::Create(0));
    EXPECT_EQ(h.se_read<int>(), 0);
    EXPECT_EQ(h.Read_str().length(), 0);
    EXPECT_FALSE(h.Read_str().isNull());
    EXPECT_EQ(h.Read_ucs2().length(), 0);
    EXPECT_EQ(h.Read_float(), 0.0f);
    EXPECT_FALSE(h.Read_bool());
    EXPECT_EQ(h.GetPosition(), 0u);
    EXPECT_TRUE(h.HasReadPastEnd());
    EXPECT_FALSE(h.HasOverflowed());
  }
  // An s64 with 7 bytes left reads 0 and does not advance; an int there
  // still reads.
  {
    unsigned char bytes[7] = {1, 0, 0, 0, 2, 3, 4};
    DataBufferIOHandler h(bytes, 7);
    EXPECT_EQ(h.se_read<long long>(), 0);
    EXPECT_EQ(h.GetPosition(), 0u);
    EXPECT_EQ(h.se_read<int>(), 1);
    EXPECT_EQ(h.GetPosition(), 4u);
  }
  // A string cut by the end: its stored length, the bytes the block had,
  // zeros after them, and the position at the end.
  {
    unsigned char bytes[3] = {5, 'h', 'i'};
    DataBufferIOHandler h(bytes, 3);
    Rv::String s = h.Read_str();
    ASSERT_EQ(s.length(), 5);
    EXPECT_EQ(std::string(s.data(), 5), std::string("hi\0\0\0", 5));
    EXPECT_EQ(h.GetPosition(), 3u);
    EXPECT_TRUE(h.HasReadPastEnd());
  }
  {
    unsigned char bytes[4] = {2, 0x41, 0x00, 0x42};
    DataBufferIOHandler h(bytes, 4);
    Rv::Ucs2 u = h.Read_ucs2();
    ASSERT_EQ(u.length(), 2);
    EXPECT_EQ(u[0], 0x41);
    EXPECT_EQ(u[1], 0x0042);  // low byte 0x42, high byte missing: zero
    EXPECT_EQ(h.GetPosition(), 4u);
  }
  // Read(8) with 5 bytes left.
  {
    unsigned char bytes[7] = {9, 9, 1, 2, 3, 4, 5};
    DataBufferIOHandler h(bytes, 7);
    h.SetPosition(2);
    RCOReference<DataBuffer> cut = h.Read(8);
    ASSERT_EQ(cut->GetSize(), 8u);
    EXPECT_EQ(hex(cut->GetData(), 8), "0102030405000000");
    EXPECT_EQ(h.GetPosition(), 7u);
  }
  // A length-prefixed run: the copy stops at the destination's capacity,
  // the position goes behind the stored run.
  {
    unsigned char bytes[6] = {4, 'a', 'b', 'c', 'd', 0x33};
    DataBufferIOHandler h(bytes, 6);
    unsigned char out[8] = {};
    unsigned int count = 99;
    h.Read_ldata_ToBuffer<unsigned char>(out, 2, count);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(h.GetPosition(), 5u);
    unsigned char all[255];
    h.Read_ldata_ToBuffer<unsigned char>(all, count);  // length 0x33, nothing left
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(h.GetPosition(), 6u);
    h.Read_ldata_ToBuffer<unsigned char>(all, count);  // no length byte
    EXPECT_EQ(count, 0u);
  }
}

TEST(DataBufferIOHandler, StoredFormsAndRoundTrip) {
  RCOReference<DataBuffer> buffer = DataBuffer::Create(64);
  DataBufferIOHandler w(buffer);
  w.se_write<unsigned short>(0x1234);
  w.se_write<short>(-2);
  w.se_write<int>(-123456789);
  w.se_write<unsigned int>(0xDEADBEEFu);
  w.se_write<long long>(-5);
  w.se_write<unsigned long long>(0x0102030405060708ull);
  w.Write_float(1.0f);
  w.Write_bool(true);
  w.Write_str("ok");
  EXPECT_EQ(hex(buffer->GetData(), w.GetPosition()),
            "3412feffeb32a4f8efbeaddefbffffffffffffff0807060504030201"
            "0000803f01026f6b");

  DataBufferIOHandler r(buffer);
  EXPECT_EQ(r.se_read<unsigned short>(), 0x1234);
  EXPECT_EQ(r.se_read<short>(), -2);
  EXPECT_EQ(r.se_read<int>(), -123456789);
  EXPECT_EQ(r.se_read<unsigned int>(), 0xDEADBEEFu);
  EXPECT_EQ(r.se_read<long long>(), -5);
  EXPECT_EQ(r.se_read<unsigned long long>(), 0x0102030405060708ull);
  EXPECT_EQ(r.Read_float(), 1.0f);
  EXPECT_TRUE(r.Read_bool());
  EXPECT_EQ(text(r.Read_str()), "ok");
  EXPECT_FALSE(r.HasReadPastEnd());

  // Mode 2 reverses the integers only; floats keep their byte order.
  RCOReference<DataBuffer> swapped = DataBuffer::Create(8);
  DataBufferIOHandler s(swapped);
  s.SetByteOrderMode(DataBufferIOHandler::kSwapped);
  s.se_write<unsigned int>(0x01020304);
  s.Write_float(1.0f);
  EXPECT_EQ(hex(swapped->GetData(), 8), "010203040000803f");
  DataBufferIOHandler sr(swapped);
  sr.SetByteOrderMode(DataBufferIOHandler::kSwapped);
  EXPECT_EQ(sr.se_read<unsigned int>(), 0x01020304u);
  EXPECT_EQ(sr.Read_float(), 1.0f);
}

// Strings keep the length byte's form up to 255 bytes or units, byte for
// byte as saves have always held them, and take the long form (255, the
// marker, a u32 length) beyond; every text comes back whole, and the value
// behind it is read where it was written.
TEST(DataBufferIOHandler, StringsOfEveryLengthComeBackWhole) {
  struct Case {
    std::string text;
    std::string head;  // the stored bytes before the text's own
  };
  const std::string euro = "\xE2\x82\xAC";  // a 3-byte sequence
  std::string threeByte;
  for (int i = 0; i < 100; ++i) threeByte += euro;
  const Case cases[] = {
      {"", "00"},
      {"a", "01"},
      {std::string(254, 'a'), "fe"},
      {std::string(255, 'a'), "ff"},                  // as before the long form
      {std::string(252, 'a') + euro, "ff"},           // 255 bytes of UTF-8
      {std::string(256, 'a'), "ffff00010000"},        // the long form
      {std::string(300, 'a'), "ffff2c010000"},
      {threeByte, "ffff2c010000"},                    // 100 characters, 300 bytes
      {std::string(65536, 'b'), "ffff00000100"},
      {"\xFF" + std::string(254, 'c'), "ffffff000000"},  // starts with the marker
      {"\xFF" + std::string(253, 'c'), "fe"},            // shorter: no marker read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    std::vector<u8> block(c.text.size() + 16, 0xEE);
    DataBufferIOHandler w(block.data(), static_cast<int>(block.size()));
    w.Write_str(Rv::PureString(c.text.data(), static_cast<s32>(c.text.size())));
    w.se_write<int>(77);
    EXPECT_FALSE(w.HasOverflowed());
    EXPECT_EQ(hex(block.data(), static_cast<u32>(c.head.size() / 2)), c.head);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()) + c.head.size() / 2, c.text.size()), c.text);
    DataBufferIOHandler r(block.data(), static_cast<int>(block.size()));
    EXPECT_EQ(text(r.Read_str()), c.text);
    EXPECT_EQ(r.se_read<int>(), 77);
    EXPECT_FALSE(r.HasReadError());
  }

  // UCS-2: the same forms with the marker unit 0xFFFF.
  for (u32 count : {255u, 256u, 70000u}) {
    SCOPED_TRACE(count);
    std::vector<u16> units(count);
    for (u32 i = 0; i < count; ++i) units[i] = static_cast<u16>(0x263A + i);
    std::vector<u8> block(2 * count + 16);
    DataBufferIOHandler w(block.data(), static_cast<int>(block.size()));
    w.Write_ucs2(Rv::PureUcs2(units.data(), static_cast<s32>(count)));
    w.se_write<short>(9);
    EXPECT_FALSE(w.HasOverflowed());
    EXPECT_EQ(w.GetPosition(), 2 * count + 2 + (count > 255 ? 7 : 1));
    DataBufferIOHandler r(block.data(), static_cast<int>(block.size()));
    const Rv::Ucs2 back = r.Read_ucs2();
    ASSERT_EQ(static_cast<u32>(back.length()), count);
    EXPECT_TRUE(std::equal(units.begin(), units.end(), back.data()));
    EXPECT_EQ(r.se_read<short>(), 9);
  }
}

// A long text that does not fit is not written in part: the save reports
// the overflow. A stored long length beyond the block reads what is left
// and records the short read, without asking for the memory it names.
TEST(DataBufferIOHandler, LongStringsThatDoNotFit) {
  const std::string text300(300, 'x');
  for (u32 size : {3u, 6u, 200u, 305u}) {
    SCOPED_TRACE(size);
    std::vector<u8> block(size, 0xEE);
    DataBufferIOHandler w(block.data(), static_cast<int>(block.size()));
    w.Write_str(Rv::PureString(text300.data(), 300));
    EXPECT_TRUE(w.HasOverflowed());
  }
  u8 lying[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'};
  DataBufferIOHandler r(lying, sizeof(lying));
  EXPECT_EQ(text(r.Read_str()), "ab");
  EXPECT_TRUE(r.HasReadPastEnd());
  u8 lyingUnits[] = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10, 'a', 0, 'b'};
  DataBufferIOHandler ru(lyingUnits, sizeof(lyingUnits));
  EXPECT_EQ(ru.Read_ucs2().length(), 1);
  EXPECT_TRUE(ru.HasReadPastEnd());
}

TEST(DataBuffer, ReferenceCounting) {
  TrackedBuffer::destroyed = 0;
  TrackedBuffer* raw = new TrackedBuffer(16);
  EXPECT_EQ(raw->GetReferenceCount(), 0);
  EXPECT_FALSE(raw->IsFilled());
  {
    RCOReference<DataBuffer> node;
    node.Set(raw);
    EXPECT_EQ(raw->GetReferenceCount(), 1);
    node.Set(raw);  // the pointer already held: no change
    EXPECT_EQ(raw->GetReferenceCount(), 1);
    {
      RCOReference<DataBuffer> copy = node;
      DataBufferIOHandler handler(node);
      EXPECT_EQ(raw->GetReferenceCount(), 3);
      EXPECT_EQ(handler.GetSize(), 16u);
    }
    EXPECT_EQ(raw->GetReferenceCount(), 1);
    node.AddRef();
    EXPECT_EQ(raw->RemoveRef(), 1);

    raw->SetSize(4);
    EXPECT_EQ(raw->GetSize(), 4u);
    raw->SetSize(99);
    EXPECT_EQ(raw->GetSize(), 16u);

    RCOReference<DataBuffer> other = DataBuffer::Create(2);
    node = other;  // the new buffer gains a reference, the old one is gone
    EXPECT_EQ(TrackedBuffer::destroyed, 1);
    EXPECT_EQ(other->GetReferenceCount(), 2);
  }
}
