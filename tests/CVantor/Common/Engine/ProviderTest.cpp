#include "Engine/DataBuffer.h"
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTStreamReader.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

std::string hex(const u8* data, u32 n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (u32 i = 0; i < n; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

std::vector<u16> units(const Rv::PureUcs2& u) { return std::vector<u16>(u.begin(), u.end()); }

// One provider seen only through its untyped operations, the way the engine
// sees it: a text parsed, printed, saved, loaded back and compared.
struct UntypedCase {
  VTPropertyValueProviderBase* provider;
  const char* signature;
  const char* definition;
  const char* input;    // text parsed
  const char* printed;  // its text form
  const char* saved;    // its saved bytes
};

template <class P>
P& instance() {
  static P provider;
  return provider;
}

}  // namespace

TEST(BasicProviders, UntypedRoundTrips) {
  VTEngine engine;
  const UntypedCase cases[] = {
      {&instance<VTBoolPVP>(), "bool", "BoolProvider()", "TRUE", "True", "01"},
      {&instance<VTIntPVP>(), "int", "int", "-1234567", "-1234567", "7929edff"},
      {&instance<VTInt64PVP>(), "s64", "int", "-5000000000", "-5000000000", "000efad5feffffff"},
      {&instance<VTFloatPVP>(), "float", "float", "-2.5", "-2.500", "000020c0"},
      {&instance<VTUcs2PVP>(), "VTUcs2", "str", "Hello", "\"Hello\"", "0548656c6c6f"},
      {&instance<VTStringPVP>(), "VTStr", "str", "Lamp 1", "\"Lamp 1\"", "064c616d702031"},
      {&instance<VTVoidPVP>(), "void", "None", "anything", "None", ""},
  };
  for (const UntypedCase& c : cases) {
    SCOPED_TRACE(c.signature);
    VTPropertyValueProviderBase& p = *c.provider;
    EXPECT_EQ(text(p.GetSignature()), c.signature);
    EXPECT_EQ(text(p.GetDefinition(0)), c.definition);
    EXPECT_FALSE(p.IsObject());
    EXPECT_EQ(p.GetAdditionalDependency().length(), 0);

    const void* parsed = p.Parse(&engine, Rv::PureString(c.input));
    EXPECT_EQ(text(p.ToString(&engine, parsed)), c.printed);
    EXPECT_FALSE(p.HasParseFailed());
    EXPECT_EQ(p.Compare(parsed, parsed), 0);
    if (std::string(c.signature) != "void") {
      EXPECT_NE(p.Compare(parsed, p.GetDefaultValue()), 0);
    }

    RCOReference<DataBuffer> buffer = DataBuffer::Create(32);
    DataBufferIOHandler out(buffer);
    p.SaveValue(out, parsed, 16);
    EXPECT_EQ(hex(buffer->GetData(), out.GetPosition()), c.saved);

    // Load into a copy of the default value, which then equals the parsed one.
    alignas(16) unsigned char storage[64];
    DataBufferIOHandler in(buffer);
    if (std::string(c.signature) == "bool") {
      bool v = false;
      p.LoadValue(&engine, in, &v, 16);
      EXPECT_EQ(p.Compare(&v, parsed), 0);
    } else if (std::string(c.signature) == "int") {
      s32 v = 0;
      p.LoadValue(&engine, in, &v, 16);
      EXPECT_EQ(p.Compare(&v, parsed), 0);
    } else if (std::string(c.signature) == "s64") {
      s64 v = 0;
      p.LoadValue(&engine, in, &v, 16);
      EXPECT_EQ(p.Compare(&v, parsed), 0);
    } else if (std::string(c.signature) == "float") {
      f32 v = 0;
      p.LoadValue(&engine, in, &v, 16);
      EXPECT_EQ(p.Compare(&v, parsed), 0);
    } else if (std::string(c.signature) == "VTUcs2") {
      VTUcs2 v;
      p.LoadValue(&engine, in, &v, 16);
      EXPECT_EQ(p.Compare(&v, parsed), 0);
    } else if (std::string(c.signature) == "VTStr") {
      VTStr v;
      p.LoadValue(&engine, in, &v, 16);
      EXPECT_EQ(p.Compare(&v, parsed), 0);
    } else {
      p.LoadValue(&engine, in, storage, 16);
    }
    EXPECT_EQ(in.GetPosition(), out.GetPosition());
  }
}

TEST(BasicProviders, NoneAndInvalidValues) {
  VTEngine engine;
  VTBoolPVP b;
  VTIntPVP i;
  VTInt64PVP l;
  VTFloatPVP f;
  VTUcs2PVP u;
  VTStringPVP s;

  // Defaults at construction and the invalid values.
  EXPECT_FALSE(b.GetDefault());
  EXPECT_EQ(i.GetDefault(), 0);
  EXPECT_EQ(i.GetInvalid(), std::numeric_limits<s32>::min());
  EXPECT_EQ(l.GetInvalid(), std::numeric_limits<s64>::min());
  EXPECT_EQ(std::bit_cast<u32>(f.GetInvalid()), 0xFF7FFFFFu);
  EXPECT_EQ(f.GetInvalid(), -std::numeric_limits<f32>::max());
  EXPECT_EQ(u.GetInvalid().length(), 0);
  EXPECT_EQ(s.GetInvalid().length(), 0);

  // "None" prints and parses as the invalid value...
  EXPECT_EQ(text(i.ToString(&engine, i.GetInvalid())), "None");
  EXPECT_EQ(i.ParseValue(&engine, "None"), i.GetInvalid());
  EXPECT_EQ(text(l.ToString(&engine, l.GetInvalid())), "None");
  EXPECT_EQ(l.ParseValue(&engine, "None"), l.GetInvalid());
  EXPECT_EQ(text(f.ToString(&engine, f.GetInvalid())), "None");
  EXPECT_EQ(f.ParseValue(&engine, "None"), f.GetInvalid());
  EXPECT_EQ(text(u.ToString(&engine, VTUcs2())), "None");
  EXPECT_EQ(text(s.ToString(&engine, VTStr())), "None");
  // ...except where the text form is taken as it stands.
  EXPECT_EQ(text(b.ToString(&engine, false)), "False");
  EXPECT_FALSE(b.ParseValue(&engine, "None"));
  EXPECT_EQ(text(s.ParseValue(&engine, "None")), "None");
  const VTUcs2 none = u.ParseValue(&engine, "None");
  EXPECT_EQ(units(none), (std::vector<u16>{'N', 'o', 'n', 'e'}));

  // Float: everything below bits 0xFEFFFFFF prints "None", that value itself
  // a number.
  EXPECT_EQ(text(f.ToString(&engine, -std::numeric_limits<f32>::infinity())), "None");
  const f32 edge = std::bit_cast<f32>(0xFEFFFFFFu);
  EXPECT_EQ(f.ToString(&engine, edge).firstIndexOf("None"), -1);
  EXPECT_EQ(f.ToString(&engine, edge)[0], '-');
  EXPECT_EQ(text(f.ToString(&engine, 1.0f)), "1.000");
  EXPECT_EQ(text(f.ToString(&engine, 0.0005f)), "0.001");
}

TEST(BasicProviders, BoolParseTable) {
  VTEngine engine;
  VTBoolPVP b;
  struct Case {
    const char* text;
    bool value;
  };
  const Case cases[] = {
      {"TRUE", true}, {"true", true}, {"True", true}, {"t", true},     {"tr", true},   {"1", true},
      {"", true},     {"yes", false}, {"0", false},   {"None", false}, {"truex", false}, {"false", false},
      {"11", false},  {"ture", false},
  };
  for (const Case& c : cases) EXPECT_EQ(b.ParseValue(&engine, c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(text(b.ToString(&engine, true)), "True");

  // Saved: one byte; any non-zero byte loads as true, the end as false.
  unsigned char bytes[] = {0x05, 0x00};
  DataBufferIOHandler in(bytes, 2);
  bool v = false;
  b.LoadValue(&engine, in, v, 0);
  EXPECT_TRUE(v);
  b.LoadValue(&engine, in, v, 0);
  EXPECT_FALSE(v);
  v = true;
  b.LoadValue(&engine, in, v, 0);
  EXPECT_FALSE(v);
  EXPECT_EQ(b.Compare(false, true), 1);
  EXPECT_EQ(b.Compare(true, false), -1);
  EXPECT_EQ(b.Compare(true, true), 0);
}

TEST(BasicProviders, NumbersParseSaveAndCompare) {
  VTEngine engine;
  VTIntPVP i;
  VTInt64PVP l;
  VTFloatPVP f;

  EXPECT_EQ(i.ParseValue(&engine, "42"), 42);
  EXPECT_EQ(i.ParseValue(&engine, "-0x10"), -16);
  EXPECT_EQ(i.ParseValue(&engine, "abc"), 0);
  EXPECT_EQ(i.ParseValue(&engine, "99999999999"), std::numeric_limits<s32>::max());
  EXPECT_EQ(text(i.ToString(&engine, 2147483647)), "2147483647");
  EXPECT_EQ(l.ParseValue(&engine, "-9223372036854775807"), -9223372036854775807ll);
  EXPECT_EQ(text(l.ToString(&engine, -9223372036854775807ll)), "-9223372036854775807");
  EXPECT_EQ(f.ParseValue(&engine, "1e3"), 1000.0f);
  EXPECT_EQ(f.ParseValue(&engine, "-.5"), -0.5f);

  // Compare: 1 for (1, 2) in every number provider; int wraps in 32 bits.
  EXPECT_EQ(i.Compare(1, 2), 1);
  EXPECT_EQ(i.Compare(2, 1), -1);
  EXPECT_EQ(i.Compare(std::numeric_limits<s32>::max(), -1), std::numeric_limits<s32>::min());
  EXPECT_EQ(l.Compare(1, 2), 1);
  EXPECT_EQ(l.Compare(5, -5), -1);
  EXPECT_EQ(f.Compare(1.0f, 2.0f), 1);
  EXPECT_EQ(f.Compare(2.0f, 1.0f), -1);
  EXPECT_EQ(f.Compare(std::nanf(""), 1.0f), 0);

  // A buffer with 7 bytes left takes no s64 and loads 0; 3 bytes take no
  // int or float.
  RCOReference<DataBuffer> seven = DataBuffer::Create(7);
  DataBufferIOHandler out(seven);
  l.SaveValue(out, 0x1122334455667788ll, 0);
  EXPECT_EQ(out.GetPosition(), 0u);
  EXPECT_TRUE(out.HasOverflowed());
  out.se_write<int>(0x7FFFFFFF);
  DataBufferIOHandler in(seven);
  EXPECT_EQ(l.LoadValue(&engine, in, 0), 0);
  in.SetPosition(4);
  s32 n = 5;
  i.LoadValue(&engine, in, n, 0);
  EXPECT_EQ(n, 0);
  f32 x = 5.0f;
  f.LoadValue(&engine, in, x, 0);
  EXPECT_EQ(x, 0.0f);

  // Stream forms: s64 and float read their bytes; int reads nothing and
  // gives the invalid value, its 4-byte form is separate.
  const unsigned char stream[] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 7, 0, 0, 0};
  Rv::MemoryInputStream memory(stream, sizeof(stream));
  VTStreamReader reader(memory);
  s64 big = 0;
  l.Parse(&engine, reader, big);
  EXPECT_EQ(big, -2);
  f32 one = 0;
  f.Parse(&engine, reader, one);
  EXPECT_EQ(one, 1.0f);
  s32 skipped = 3;
  i.Parse(&engine, reader, skipped);
  EXPECT_EQ(skipped, i.GetInvalid());
  unsigned int word = 0;
  i.Parse(&engine, reader, word);
  EXPECT_EQ(word, 7u);
  EXPECT_FALSE(reader.HasFailed());
  l.Parse(&engine, reader, big);  // nothing left
  EXPECT_EQ(big, 0);
  EXPECT_TRUE(reader.HasFailed());
}

TEST(BasicProviders, TextProviders) {
  VTEngine engine;
  VTUcs2PVP u;
  VTStringPVP s;

  // UCS-2 parsing takes one unit per byte: a UTF-8 'é' gives two units.
  const VTUcs2 cafe = u.ParseValue(&engine, "caf\xC3\xA9");
  EXPECT_EQ(units(cafe), (std::vector<u16>{'c', 'a', 'f', 0xFFC3, 0xFFA9}));
  EXPECT_TRUE(cafe.IsNotOwned());
  EXPECT_TRUE(engine.Owns(cafe.GetText()));

  // Printed as UTF-8 between quotes, inner quotes as they are.
  const u16 quote[] = {'a', '"', 0xE9};
  EXPECT_EQ(text(u.ToString(&engine, VTUcs2::Ref(quote, 3))), "\"a\"\xC3\xA9\"");

  // Saved as UTF-8; an ASCII text and a non-ASCII text come back unchanged.
  RCOReference<DataBuffer> buffer = DataBuffer::Create(64);
  DataBufferIOHandler out(buffer);
  const u16 e[] = {0xE9, 0x263A};
  u.SaveValue(out, VTUcs2::Ref(e, 2), 0);
  EXPECT_EQ(hex(buffer->GetData(), out.GetPosition()), "05c3a9e298ba");
  DataBufferIOHandler in(buffer);
  VTUcs2 back;
  u.LoadValue(&engine, in, back, 0);
  EXPECT_EQ(units(back), (std::vector<u16>{0xE9, 0x263A}));
  EXPECT_EQ(u.Compare(back, VTUcs2::Ref(e, 2)), 0);
  EXPECT_NE(u.Compare(back, VTUcs2()), 0);

  // Defaults: the UCS-2 one is converted and kept in the global allocator;
  // the 8-bit one refers to the given text.
  u.SetDefaultValue("Hello");
  EXPECT_EQ(units(u.GetDefault()), (std::vector<u16>{'H', 'e', 'l', 'l', 'o'}));
  EXPECT_TRUE(VTBlockAllocator::GetGlobalAllocator().Owns(u.GetDefault().GetText()));
  u.SetDefaultValue(static_cast<const char*>(nullptr));
  EXPECT_EQ(u.GetDefault().length(), 0);
  static const char kDefault[] = "Left";
  s.SetDefaultValue(kDefault);
  EXPECT_EQ(s.GetDefault().GetText(), kDefault);

  // 8-bit text: parsed into the engine's blocks, loaded as an owned copy.
  const VTStr parsed = s.ParseValue(&engine, "Ramp");
  EXPECT_TRUE(engine.Owns(parsed.GetText()));
  EXPECT_EQ(text(s.ToString(&engine, parsed)), "\"Ramp\"");
  RCOReference<DataBuffer> buffer8 = DataBuffer::Create(8);
  DataBufferIOHandler out8(buffer8);
  s.SaveValue(out8, parsed, 0);
  DataBufferIOHandler in8(buffer8);
  VTStr loaded;
  s.LoadValue(&engine, in8, loaded, 0);
  EXPECT_EQ(text(loaded), "Ramp");
  EXPECT_FALSE(loaded.IsNotOwned());
  EXPECT_EQ(s.Compare(loaded, parsed), 0);
  EXPECT_EQ(s.Compare(VTStr::Ref("a"), VTStr::Ref("b")), -1);

  // Stream forms.
  const unsigned char stream[] = {2, 'o', 'k', 1, 0x3A, 0x26};
  Rv::MemoryInputStream memory(stream, sizeof(stream));
  VTStreamReader reader(memory);
  VTStr word;
  s.Parse(&engine, reader, word);
  EXPECT_EQ(text(word), "ok");
  VTUcs2 smile;
  u.Parse(&engine, reader, smile);
  EXPECT_EQ(units(smile), (std::vector<u16>{0x263A}));
  EXPECT_TRUE(engine.Owns(smile.GetText()));

  // Without an engine the texts are owned.
  const VTStr free = s.ToString(nullptr, VTStr::Ref("x"));
  EXPECT_EQ(text(free), "\"x\"");
  EXPECT_FALSE(free.IsNotOwned());
}
