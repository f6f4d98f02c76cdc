/*
 * Converts the basic property values between memory and their text, stream and saved forms, and
 * compares two values of one type. Printing and parsing of text values take an engine that may be
 * null: with one, the characters are placed through it; without one, the result stands on its own.
 * Stream reads go through VTStreamReader, while SaveValue and LoadValue are a pair over
 * DataBufferIOHandler and must keep the same layout, since saved data carries no type mark here.
 */
#include "Engine/VTBasicPVP.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTBlockAllocator.h"
#include "Engine/VTEngine.h"
#include "Engine/VTStreamReader.h"

#include "rv/EmbeddedString.h"
#include "rv/EmbeddedUcs2.h"
#include "rv/Format.h"
#include "rv/String.h"
#include "rv/Ucs2.h"
#include "rv/Utf8Util.h"

#include <bit>
#include <cstring>

namespace {

// Reinterprets the bits without a numeric conversion: 0x3F800000 gives 1.0, not 1065353216.0.
f32 floatFromBits(u32 bits) { return std::bit_cast<f32>(bits); }

}  // namespace

// --- bool

VTStr VTBoolPVP::ToString(VTEngine*, const bool& value) { return VTStr::Ref(value ? "True" : "False"); }

bool VTBoolPVP::ParseValueInternal(VTEngine*, const Rv::PureString& text) {
  if (text == Rv::PureString("1")) return true;
  static const char kTrue[] = "true";
  // Keeps kTrue[i] inside the four letters. A shorter text passes as a prefix: "Tr" folds to "tr"
  // and gives true, while "10" fails at its first character.
  if (text.length() > 4) return false;
  for (s32 i = 0; i < text.length(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kTrue[i]) return false;
  }
  return true;
}

void VTBoolPVP::Parse(VTEngine*, VTStreamReader& reader, bool& value) {
  // Starts at 0 so that a read which stores nothing yields false.
  u8 byte = 0;
  reader.ReadLE(&byte, 1);
  value = byte != 0;
}

void VTBoolPVP::SaveValue(DataBufferIOHandler& out, const bool& value, u32) { out.Write_bool(value); }

void VTBoolPVP::LoadValue(VTEngine*, DataBufferIOHandler& in, bool& value, u32) { value = in.Read_bool(); }

s32 VTBoolPVP::Compare(const bool& a, const bool& b) { return static_cast<s32>(b) - static_cast<s32>(a); }

// --- s32

VTStr VTIntPVP::ToStringInternal(VTEngine* engine, const s32& value) { return MakeFormatted(engine, "%n", value); }

s32 VTIntPVP::ParseValueInternal(VTEngine*, const Rv::PureString& text) { return text.asS32(); }

void VTIntPVP::Parse(VTEngine*, VTStreamReader& reader, unsigned int& value) { value = reader.ReadU32(); }

void VTIntPVP::SaveValue(DataBufferIOHandler& out, const s32& value, u32) { out.se_write<int>(value); }

void VTIntPVP::LoadValue(VTEngine*, DataBufferIOHandler& in, s32& value, u32) { value = in.se_read<int>(); }

s32 VTIntPVP::Compare(const s32& a, const s32& b) {
  // Subtracts unsigned because signed overflow is undefined. 3 against 10 gives 7, but -2147483648
  // against 1 wraps to -2147483647, so the sign tells the order only while the difference fits in
  // 32 bits; zero always means equal.
  return static_cast<s32>(static_cast<u32>(b) - static_cast<u32>(a));
}

// --- s64

VTStr VTInt64PVP::ToStringInternal(VTEngine* engine, const s64& value) {
  // Gives the formatter a long long whichever integer type s64 names.
  const long long v = value;
  return MakeFormatted(engine, "%n", v);
}

s64 VTInt64PVP::ParseValueInternal(VTEngine*, const Rv::PureString& text) { return text.asS64(); }

void VTInt64PVP::Parse(VTEngine*, VTStreamReader& reader, s64& value) { value = static_cast<s64>(reader.ReadU64()); }

void VTInt64PVP::SaveValue(DataBufferIOHandler& out, const s64& value, u32) { out.se_write<long long>(value); }

void VTInt64PVP::LoadValue(VTEngine*, DataBufferIOHandler& in, s64& value, u32) { value = in.se_read<long long>(); }

// A difference cut to 32 bits would lose information: values 2^32 apart would compare as equal.
s32 VTInt64PVP::Compare(const s64& a, const s64& b) { return a < b ? 1 : (a > b ? -1 : 0); }

// --- float

VTStr VTFloatPVP::ToString(VTEngine* engine, const f32& value) {
  // The limit is about -1.7e38, half the invalid value, so the invalid value and negative infinity
  // print as "None". A NaN fails the test and goes to the formatter.
  if (value < kNoneBelow) return VTStr::Ref("None");
  return MakeFormatted(engine, "%n", Rv::ffloat(value, ".3f"));
}

f32 VTFloatPVP::ParseValueInternal(VTEngine*, const Rv::PureString& text) { return text.asFloat(); }

void VTFloatPVP::Parse(VTEngine*, VTStreamReader& reader, f32& value) { value = floatFromBits(reader.ReadU32()); }

void VTFloatPVP::SaveValue(DataBufferIOHandler& out, const f32& value, u32) { out.Write_float(value); }

void VTFloatPVP::LoadValue(VTEngine*, DataBufferIOHandler& in, f32& value, u32) { value = in.Read_float(); }

s32 VTFloatPVP::Compare(const f32& a, const f32& b) { return a < b ? 1 : (a > b ? -1 : 0); }

// --- VTUcs2

void VTUcs2PVP::SetDefaultValue(const char* text) {
  if (!text) {
    m_default = VTUcs2();
    return;
  }
  Rv::EmbeddedUcs2<2048> units;
  units.format(Rv::PureString("%n"), text);
  // The default outlives this call, so its units move from the stack buffer to the global
  // allocator.
  m_default = VTBlockAllocator::GetGlobalAllocator().AllocateUcs2(units.data(), static_cast<u32>(units.length()));
}

VTStr VTUcs2PVP::ToStringInternal(VTEngine* engine, const VTUcs2& value) {
  VTStr utf8;
  utf8.Set(Rv::PureUcs2(value));
  return MakeQuoted(engine, utf8);
}

VTUcs2 VTUcs2PVP::ParseValue(VTEngine* engine, const Rv::PureString& text) {
  // A negative length counts as 0; cast directly it would become a huge unsigned count.
  const u32 n = text.length() > 0 ? static_cast<u32>(text.length()) : 0;
  if (engine) return engine->AllocateUcs2(text.data() ? text.data() : "", n);
  VTUcs2 owned;
  owned.Set(text.data(), n);
  return owned;
}

void VTUcs2PVP::Parse(VTEngine* engine, VTStreamReader& reader, VTUcs2& value) {
  const VTUcs2 read = reader.ReadUcs2();
  if (engine) {
    value = engine->AllocateUcs2(read.GetText(), read.GetLength());
  } else {
    value = read;
  }
}

// Saved as UTF-8, whole: a text too long for the inline buffer is encoded
// into one of its length.
void VTUcs2PVP::SaveValue(DataBufferIOHandler& out, const VTUcs2& value, u32) {
  // 600 euro signs need 1800 bytes, so they miss this buffer and take the exact-size path below.
  Rv::EmbeddedString<1024> utf8;
  if (utf8.setAsUtf8(value)) {
    out.Write_str(utf8.view());
    return;
  }
  Rv::String whole;
  whole.allocate(Rv::Utf8Util::encodedSize(value.data(), value.length()));
  Rv::Utf8Util::encodeWhole(value.data(), value.length(), whole.writableData(), whole.length());
  out.Write_str(whole);
}

void VTUcs2PVP::LoadValue(VTEngine*, DataBufferIOHandler& in, VTUcs2& value, u32) {
  const Rv::String utf8 = in.Read_str();
  Rv::EmbeddedUcs2<1024> units;
  // Compares bytes with units, which is enough because UTF-8 never decodes to more units than it
  // has bytes.
  if (utf8.length() <= units.capacity()) {
    units.setAsUtf8(utf8);
    value.Set(units.view());
    return;
  }
  // No more units than bytes.
  Rv::Ucs2 whole;
  whole.allocate(utf8.length());
  // n can be below the allocated length (a two-byte character gives one unit), so only the decoded
  // units are passed on.
  const s32 n = Rv::detail::decodeUtf8Unchecked(utf8.data(), utf8.length(), whole.writableData(), whole.length());
  value.Set(whole.data(), static_cast<u32>(n));
}

s32 VTUcs2PVP::Compare(const VTUcs2& a, const VTUcs2& b) { return a.compare(b); }

// --- VTStr

VTStr VTStringPVP::ToStringInternal(VTEngine* engine, const VTStr& value) { return MakeQuoted(engine, value); }

VTStr VTStringPVP::ParseValue(VTEngine* engine, const Rv::PureString& text) {
  // Null text gives a default VTStr without involving the engine; empty but non-null text still
  // goes through MakeText.
  if (text.isNull()) return VTStr();
  return MakeText(engine, text);
}

void VTStringPVP::Parse(VTEngine* engine, VTStreamReader& reader, VTStr& value) {
  const VTStr read = reader.ReadStr();
  value = MakeText(engine, read);
}

void VTStringPVP::SaveValue(DataBufferIOHandler& out, const VTStr& value, u32) { out.Write_str(value); }

void VTStringPVP::LoadValue(VTEngine*, DataBufferIOHandler& in, VTStr& value, u32) { value.Set(in.Read_str()); }

s32 VTStringPVP::Compare(const VTStr& a, const VTStr& b) { return a.compare(b); }
