// Settings storage: bookkeeping values, their provider, groups and the
// stored block.
#include "Engine/BookingValue.h"
#include "Engine/DataBuffer.h"
#include "Engine/DataBufferIOHandler.h"
#include "Engine/PermanentStorage.h"
#include "Engine/VTBookingValuePVP.h"
#include "support/Command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string text(const Rv::PureUcs2& u) {
  std::string s;
  // Each unit is narrowed to a char, which suits the plain ASCII texts used here.
  for (s32 i = 0; i < u.length(); ++i) s += static_cast<char>(u[i]);
  return s;
}
std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

BookingValue Text(const char* s) {
  VTUcs2 u;
  u.Set(s);
  return BookingValue(u);
}
// The parameter type picks the constructor. A bare BookingValue(3) would be ambiguous, as an int
// converts equally well to s64 and f32.
BookingValue Int(s64 v) { return BookingValue(v); }
BookingValue Float(f32 v) { return BookingValue(v); }

// Returns just the bytes that the provider writes for one value. The 64-byte buffer holds a text
// of about thirty characters, as each takes two bytes.
std::vector<u8> saved(const BookingValue& v) {
  VTBookingValuePVP provider;
  std::vector<u8> bytes(64);
  DataBufferIOHandler out(bytes.data(), 64);
  provider.SaveValue(out, v, 0);
  bytes.resize(out.GetPosition());
  return bytes;
}

std::vector<u8> bytesOf(const RCOReference<DataBuffer>& b) { return std::vector<u8>(b->GetData(), b->GetData() + b->GetSize()); }

RCOReference<DataBuffer> bufferOf(const std::vector<u8>& bytes) {
  RCOReference<DataBuffer> b = DataBuffer::Create(static_cast<u32>(bytes.size()));
  for (std::size_t i = 0; i < bytes.size(); ++i) b->GetData()[i] = bytes[i];
  return b;
}

VTHash schemaOf(const char* text) {
  VTHash h;
  h.Add(Rv::PureString(text));
  return h;
}

// A table's storage: "settings" (a schema naming its entries, three values)
// made before "camera" (no schema, one value).
struct Storage {
  // The two group pointers come from this member and are meant for use only while it lives.
  PermanentStorage storage;
  PermanentStorageGroup* settings;
  PermanentStorageGroup* camera;
  // Another schema text gives a storage whose groups have the same names and sizes but whose
  // digest differs.
  explicit Storage(const char* settingsSchema = "Balls,Tilt,Name") {
    settings = storage.GetSettings("settings");
    camera = storage.GetSettings("camera");
    settings->SetSchema(schemaOf(settingsSchema));
    settings->Grow(3);
    camera->Grow(1);
    (*settings)[0] = Int(3);
    (*settings)[1] = Float(0.5f);
    (*settings)[2] = Text("AB");
    (*camera)[0] = Int(2);
  }
};

}  // namespace

TEST(BookingValues, Conversions) {
  EXPECT_EQ(BookingValue().GetKind(), BookingValue::kInteger);
  EXPECT_EQ(BookingValue().AsInt(), 0);
  EXPECT_EQ(Float(2.5f).AsInt(), 3);
  // The results fit adding 0.5 and cutting off the fraction: 2.5 becomes 3, while -2.7 becomes
  // -2.2 and then -2, where rounding to the nearest would give -3.
  EXPECT_EQ(Float(-2.7f).AsInt(), -2);
  EXPECT_EQ(Float(-0.5f).AsInt(), 0);
  EXPECT_EQ(Float(std::numeric_limits<f32>::quiet_NaN()).AsInt(), 0);
  // Too large a float is held at the limit of s64, and NaN above gives 0; a plain C++ cast would
  // be undefined for both.
  EXPECT_EQ(Float(1e30f).AsInt(), std::numeric_limits<s64>::max());
  EXPECT_EQ(Text("-42x").AsInt(), -42);
  EXPECT_EQ(Int(3).AsFloat(), 3.0f);
  EXPECT_EQ(Text("2.25").AsFloat(), 2.25f);
  EXPECT_EQ(text(Int(-7).AsStr()), "-7");
  EXPECT_EQ(text(Float(1.5f).AsStr()), "1.500000");
  EXPECT_EQ(text(Text("hi").AsStr()), "hi");
  // Copies hold their own text.
  BookingValue a = Text("abc");
  BookingValue b = a;
  a = Int(1);
  EXPECT_EQ(text(b.GetText()), "abc");
}

TEST(BookingValues, ComparisonsAndSums) {
  // An integer is compared with a float as f32, which cannot hold 16777217 (2^24 + 1) and rounds
  // it to 16777216. Between two integers no such rounding happens.
  EXPECT_TRUE(BookingValue::Equal(Int(16777217), Float(16777216.0f)));
  EXPECT_FALSE(BookingValue::Equal(Int(3), Int(4)));
  // As soon as one side is text, both are compared as text.
  EXPECT_TRUE(BookingValue::Equal(Text("1"), Int(1)));
  EXPECT_FALSE(BookingValue::Equal(Text("1.0"), Float(1.0f)));  // "1.000000"
  EXPECT_TRUE(BookingValue::Less(Text("abc"), Text("abd")));
  EXPECT_TRUE(BookingValue::Less(Text("ab"), Text("abc")));
  EXPECT_TRUE(BookingValue::Less(Int(2), Float(2.5f)));
  EXPECT_FALSE(BookingValue::Less(Float(2.5f), Int(2)));
  EXPECT_TRUE(BookingValue::Less(Text("10"), Int(9)));  // "10" < "9"

  const BookingValue x5 = Text("x") + Int(5);
  EXPECT_TRUE(x5.IsText());
  EXPECT_EQ(text(x5.GetText()), "x5");
  EXPECT_EQ(text((Float(0.5f) + Text("!")).GetText()), "0.500000!");
  EXPECT_EQ(text((Text("ab") + Text("cd")).GetText()), "abcd");
  const BookingValue five = Int(2) + Int(3);
  EXPECT_EQ(five.GetKind(), BookingValue::kInteger);
  EXPECT_EQ(five.GetInteger(), 5);
  const BookingValue sum = Int(2) + Float(0.5f);
  EXPECT_EQ(sum.GetKind(), BookingValue::kFloat);
  EXPECT_EQ(sum.GetFloat(), 2.5f);
  // The integer sum wraps around at the limit and does not turn into a float.
  EXPECT_EQ((Int(std::numeric_limits<s64>::max()) + Int(1)).GetInteger(), std::numeric_limits<s64>::min());
}

TEST(BookingValues, Provider) {
  VTBookingValuePVP provider;
  EXPECT_EQ(text(provider.GetSignature()), "BookingValue");
  EXPECT_EQ(text(provider.GetDefinition(0)), "BookingValue");
  EXPECT_EQ(provider.GetDefault().GetKind(), BookingValue::kFloat);
  EXPECT_EQ(provider.GetDefault().GetFloat(), 0.0f);
  EXPECT_EQ(provider.GetInvalid().GetFloat(), -std::numeric_limits<f32>::max());

  // The first byte is the kind. An integer follows in eight bytes and a float in four, low byte
  // first; a text follows as its length in characters and then two bytes for each.
  EXPECT_EQ(saved(Int(7)), (std::vector<u8>{0, 7, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(saved(Text("AB")), (std::vector<u8>{2, 2, 0x41, 0, 0x42, 0}));
  EXPECT_EQ(saved(Float(1.0f)), (std::vector<u8>{1, 0, 0, 0x80, 0x3F}));

  for (const BookingValue& v : {Int(-9), Float(3.25f), Text("text")}) {
    std::vector<u8> bytes = saved(v);
    DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
    // Starts as a text, so the load has to replace the kind as well as the value.
    BookingValue loaded = Text("old");
    provider.LoadValue(nullptr, in, loaded, 0);
    EXPECT_EQ(loaded.GetKind(), v.GetKind());
    EXPECT_TRUE(BookingValue::Equal(loaded, v));
    EXPECT_EQ(provider.Compare(loaded, v), 0);
  }
  // An exhausted buffer loads the integer 0; a kind that does not exist
  // changes nothing and marks the data as malformed.
  BookingValue v = Float(2.0f);
  DataBufferIOHandler empty(nullptr, 0);
  provider.LoadValue(nullptr, empty, v, 0);
  EXPECT_EQ(v.GetKind(), BookingValue::kInteger);
  EXPECT_EQ(v.GetInteger(), 0);
  std::vector<u8> bad = {3, 1, 2, 3};
  DataBufferIOHandler in(bad.data(), 4);
  v = Float(2.0f);
  provider.LoadValue(nullptr, in, v, 0);
  EXPECT_TRUE(in.IsMalformed());
  EXPECT_EQ(v.GetFloat(), 2.0f);

  EXPECT_EQ(text(provider.ToString(nullptr, Float(1.5f))), "1.500000");
  // The lowest f32 is about -3.4 times 10 to the 38th and prints as a long row of digits, so only
  // its beginning is compared.
  EXPECT_EQ(text(provider.ToString(nullptr, provider.GetInvalid())).substr(0, 4), "-340");
  EXPECT_EQ(provider.ParseValue(nullptr, "None").GetFloat(), -std::numeric_limits<f32>::max());
  // Parsing does not look for numbers: "12" stays a text, and "None" stands for the invalid value.
  EXPECT_EQ(text(provider.ParseValue(nullptr, "12").GetText()), "12");
  // The sign is the reverse of the usual one: 1 when the first value is the smaller, -1 when it is
  // the larger.
  EXPECT_EQ(provider.Compare(Int(1), Int(2)), 1);
  EXPECT_EQ(provider.Compare(Int(2), Int(1)), -1);
}

TEST(SettingsStorage, AnEmptyStorageSaves34Bytes) {
  PermanentStorage storage;
  RCOReference<DataBuffer> buffer;
  ASSERT_TRUE(storage.Save(16, buffer));
  ASSERT_TRUE(buffer);
  // The reference was null, so Save made the buffer itself, with the full block size as capacity;
  // the size counts only the bytes written.
  EXPECT_EQ(buffer->GetCapacity(), PermanentStorage::kBlockSize);
  // Two bytes for the version, low byte first, and 32 for the digest, which stays zero without any
  // group.
  std::vector<u8> expected(34, 0);
  expected[0] = 16;
  EXPECT_EQ(bytesOf(buffer), expected);
  EXPECT_TRUE(buffer->IsFilled());
  PermanentStorage other;
  EXPECT_TRUE(other.Load(buffer));
  EXPECT_EQ(other.GetGroupCount(), 0);
}

TEST(SettingsStorage, GroupsAreStoredInNameOrderBehindTheSchemaDigest) {
  Storage s;
  EXPECT_EQ(s.storage.GetSettings("settings"), s.settings);
  RCOReference<DataBuffer> buffer;
  ASSERT_TRUE(s.storage.Save(16, buffer));
  const std::vector<u8> bytes = bytesOf(buffer);
  // The header, then camera's integer (9), and from settings an integer (9), a float (5) and the
  // text "AB" (6). Neither names nor counts are stored, so only the digest tells whether a block
  // fits the layout.
  ASSERT_EQ(bytes.size(), 34u + 9 + 9 + 5 + 6);
  // "camera" first, whatever the creation order.
  EXPECT_EQ(std::vector<u8>(bytes.begin() + 34, bytes.end()),
            (std::vector<u8>{0, 2, 0, 0, 0, 0, 0, 0, 0,  0, 3, 0, 0, 0, 0, 0, 0, 0,  1, 0, 0, 0, 0x3F,
                             2, 2, 0x41, 0, 0x42, 0}));

  // The digest: SHA-256 over the groups' digests in name order (camera's
  // 32 zero bytes, then the settings schema), each stored as eight
  // little-endian words.
  std::string digest;
  // The digest lies behind the two version bytes.
  for (int i = 2; i < 34; ++i) {
    char h[3];
    std::snprintf(h, sizeof h, "%02x", bytes[i]);
    digest += h;
  }
  // The helper le reverses the bytes within each four-byte word. It is applied to the schema
  // digest before hashing and to the final digest, because both are kept as little-endian words.
  const std::string python = rvtest::runPython(
      "import hashlib, struct\n"
      "def le(d): return struct.pack('<8I', *struct.unpack('>8I', d))\n"
      "schema = le(hashlib.sha256(b'Balls,Tilt,Name').digest())\n"
      "print(le(hashlib.sha256(bytes(32) + schema).digest()).hex())\n");
  EXPECT_EQ(digest + "\n", python);

  // Loaded into a storage of the same layout.
  Storage t;
  (*t.settings)[0] = Int(0);
  (*t.settings)[2] = Int(0);
  (*t.camera)[0] = Float(9.0f);
  ASSERT_TRUE(t.storage.Load(buffer));
  EXPECT_EQ((*t.settings)[0].GetInteger(), 3);
  EXPECT_EQ(text((*t.settings)[2].GetText()), "AB");
  EXPECT_EQ((*t.camera)[0].GetKind(), BookingValue::kInteger);
  EXPECT_EQ((*t.camera)[0].GetInteger(), 2);
}

TEST(SettingsStorage, ABlockOfAnotherLayoutIsIgnoredWhole) {
  Storage s;
  RCOReference<DataBuffer> buffer;
  ASSERT_TRUE(s.storage.Save(16, buffer));
  // Another settings schema (a setting added): the camera group, whose
  // schema did not change, keeps its value too.
  Storage t("Balls,Tilt,Name,Replay");
  (*t.camera)[0] = Int(5);
  (*t.settings)[0] = Int(1);
  // The refusal comes from the digest: it is taken over all groups together, so one changed schema
  // makes the block unusable for every group.
  EXPECT_FALSE(t.storage.Load(buffer));
  EXPECT_EQ((*t.camera)[0].GetInteger(), 5);
  EXPECT_EQ((*t.settings)[0].GetInteger(), 1);
}

TEST(SettingsStorage, ADigestAtOffsetZeroIsAccepted) {
  Storage s;
  RCOReference<DataBuffer> buffer;
  ASSERT_TRUE(s.storage.Save(16, buffer));
  const std::vector<u8> bytes = bytesOf(buffer);
  Storage t;
  (*t.camera)[0] = Int(5);
  // Dropping the first two bytes removes the version, so the digest stands at the start and the
  // values follow 32 bytes in.
  ASSERT_TRUE(t.storage.Load(bufferOf(std::vector<u8>(bytes.begin() + 2, bytes.end()))));
  EXPECT_EQ((*t.camera)[0].GetInteger(), 2);
}

TEST(SettingsStorage, ADamagedBlockIsRefusedAndEveryValueKeepsItsDefault) {
  Storage s;
  RCOReference<DataBuffer> buffer;
  ASSERT_TRUE(s.storage.Save(16, buffer));
  const std::vector<u8> bytes = bytesOf(buffer);
  // Both values are set to floats before loading while the block holds integers for them, so a
  // change of kind gives away any value that was written.
  const auto untouched = [](Storage& t) {
    return (*t.camera)[0].GetKind() == BookingValue::kFloat && (*t.settings)[0].GetKind() == BookingValue::kFloat;
  };
  // A kind byte other than 0, 1 and 2 in the last value: the values before
  // it are not loaded either.
  std::vector<u8> badKind = bytes;
  // Skips the header, camera's integer and the first two settings, which leads to offset 57, the
  // kind byte of the text.
  badKind[34 + 9 + 9 + 5] = 3;
  Storage t;
  (*t.camera)[0] = Float(7.0f);
  (*t.settings)[0] = Float(7.0f);
  EXPECT_FALSE(t.storage.Load(bufferOf(badKind)));
  EXPECT_TRUE(untouched(t));
  // Cut short anywhere: refused.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_FALSE(t.storage.Load(bufferOf(std::vector<u8>(bytes.begin(), bytes.begin() + static_cast<long>(size)))))
        << size;
    EXPECT_TRUE(untouched(t));
  }
  EXPECT_TRUE(t.storage.Load(bufferOf(bytes)));
  // The complete block does change the kinds, which proves that the check used above can fail.
  EXPECT_FALSE(untouched(t));
}

TEST(SettingsStorage, AStorageThatDoesNotFitItsBufferReportsFailure) {
  Storage s;
  // Room for the header and six of the nine bytes of camera's value, so the save breaks off inside
  // the first group.
  RCOReference<DataBuffer> small = DataBuffer::Create(40);
  EXPECT_FALSE(s.storage.Save(16, small));
  EXPECT_FALSE(small->IsFilled());
  // A failed save leaves the size at 0, although the header alone would have fitted.
  EXPECT_EQ(small->GetSize(), 0u);
  // The values take 9 + 9 + 5 + 6 = 29 bytes, so this buffer is filled to its last byte, and that
  // still counts as fitting.
  RCOReference<DataBuffer> exact = DataBuffer::Create(34 + 29);
  EXPECT_TRUE(s.storage.Save(16, exact));
  EXPECT_TRUE(exact->IsFilled());
}
