#pragma once
// Value providers of the basic types:
//
//   provider      value    signature  definition       invalid value        default
//   VTBoolPVP     bool     "bool"     "BoolProvider()" false                false
//   VTIntPVP      s32      "int"      "int"            -2147483648          0
//   VTInt64PVP    s64      "s64"      "int"            -2^63                0
//   VTFloatPVP    f32      "float"    "float"          -3.4028235e38        0.0
//   VTUcs2PVP     VTUcs2   "VTUcs2"   "str"            empty text           empty text
//   VTStringPVP   VTStr    "VTStr"    "str"            empty text           empty text
//   VTVoidPVP     VTVoid   "void"     "None"           -                    -
//
// Saved forms (DataBufferIOHandler): bool one byte (any non-zero byte loads
// as true), s32 and s64 little-endian, float its 4 raw bytes, VTUcs2 its
// UTF-8 form as an 8-bit string, VTStr an 8-bit string, void nothing.
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTStr.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

#include <bit>

class VTBoolPVP : public VTPropertyValueProvider<bool> {
 public:
  VT_PVP_OPERATIONS(bool)
  VTBoolPVP() : VTPropertyValueProvider<bool>(false, false) {}

  VTStr GetDefinition(int) override { return VTStr::Ref("BoolProvider()"); }
  VTStr GetSignature() override { return VTStr::Ref("bool"); }
  // "True" or "False"; never "None".
  VTStr ToString(VTEngine* engine, const bool& value) override;
  // True when the text matches "true" case-insensitively over the text's
  // own length (so "", "t", "TRUE"), or is exactly "1".
  bool ParseValueInternal(VTEngine* engine, const Rv::PureString& text) override;
  void Parse(VTEngine* engine, VTStreamReader& reader, bool& value) override;
  void SaveValue(DataBufferIOHandler& out, const bool& value, u32 version) override;
  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, bool& value, u32 version) override;
  // b - a.
  s32 Compare(const bool& a, const bool& b) override;
};

class VTIntPVP : public VTPropertyValueProvider<s32> {
 public:
  VT_PVP_OPERATIONS(s32)
  static constexpr s32 kInvalid = static_cast<s32>(0x80000000u);
  VTIntPVP() : VTPropertyValueProvider<s32>(0, kInvalid) {}

  VTStr GetDefinition(int) override { return VTStr::Ref("int"); }
  VTStr GetSignature() override { return VTStr::Ref("int"); }
  VTStr ToStringInternal(VTEngine* engine, const s32& value) override;
  s32 ParseValueInternal(VTEngine* engine, const Rv::PureString& text) override;
  // The stream form is the typed default (the invalid value, nothing
  // read). This one reads 4 bytes little-endian.
  virtual void Parse(VTEngine* engine, VTStreamReader& reader, unsigned int& value);
  void SaveValue(DataBufferIOHandler& out, const s32& value, u32 version) override;
  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, s32& value, u32 version) override;
  // b - a in 32 bits with wrap-around.
  s32 Compare(const s32& a, const s32& b) override;
};

class VTInt64PVP : public VTPropertyValueProvider<s64> {
 public:
  VT_PVP_OPERATIONS(s64)
  static constexpr s64 kInvalid = static_cast<s64>(0x8000000000000000ull);
  VTInt64PVP() : VTPropertyValueProvider<s64>(0, kInvalid) {}

  VTStr GetDefinition(int) override { return VTStr::Ref("int"); }
  VTStr GetSignature() override { return VTStr::Ref("s64"); }
  VTStr ToStringInternal(VTEngine* engine, const s64& value) override;
  s64 ParseValueInternal(VTEngine* engine, const Rv::PureString& text) override;
  // 8 bytes little-endian.
  void Parse(VTEngine* engine, VTStreamReader& reader, s64& value) override;
  void SaveValue(DataBufferIOHandler& out, const s64& value, u32 version) override;
  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, s64& value, u32 version) override;
  // 1 when a < b, -1 when a > b.
  s32 Compare(const s64& a, const s64& b) override;
};

class VTFloatPVP : public VTPropertyValueProvider<f32> {
 public:
  VT_PVP_OPERATIONS(f32)
  // The most negative finite float (bits 0xFF7FFFFF).
  static constexpr f32 kInvalid = std::bit_cast<f32>(0xFF7FFFFFu);
  // Values below this one (bits 0xFEFFFFFF) print as "None".
  static constexpr f32 kNoneBelow = std::bit_cast<f32>(0xFEFFFFFFu);
  VTFloatPVP() : VTPropertyValueProvider<f32>(0.0f, kInvalid) {}

  VTStr GetDefinition(int) override { return VTStr::Ref("float"); }
  VTStr GetSignature() override { return VTStr::Ref("float"); }
  // "None" below kNoneBelow, otherwise three decimals ("1.000").
  VTStr ToString(VTEngine* engine, const f32& value) override;
  f32 ParseValueInternal(VTEngine* engine, const Rv::PureString& text) override;
  // 4 raw bytes, little-endian.
  void Parse(VTEngine* engine, VTStreamReader& reader, f32& value) override;
  void SaveValue(DataBufferIOHandler& out, const f32& value, u32 version) override;
  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, f32& value, u32 version) override;
  // 1 when a < b, -1 when a > b, otherwise (also with a NaN) 0.
  s32 Compare(const f32& a, const f32& b) override;
};

class VTUcs2PVP : public VTPropertyValueProvider<VTUcs2> {
 public:
  VT_PVP_OPERATIONS(VTUcs2)
  using VTPropertyValueProvider<VTUcs2>::SetDefaultValue;
  VTUcs2PVP() : VTPropertyValueProvider<VTUcs2>(VTUcs2(), VTUcs2()) {}

  // The text converted to UCS-2 with the %n formatter, kept in the global
  // block allocator; null gives the empty default.
  void SetDefaultValue(const char* text);

  VTStr GetDefinition(int) override { return VTStr::Ref("str"); }
  VTStr GetSignature() override { return VTStr::Ref("VTUcs2"); }
  // The UTF-8 form between double quotes (inner quotes as they are).
  VTStr ToStringInternal(VTEngine* engine, const VTUcs2& value) override;
  // Each byte becomes one code unit, sign-extended; "None" is not special.
  VTUcs2 ParseValue(VTEngine* engine, const Rv::PureString& text) override;
  void Parse(VTEngine* engine, VTStreamReader& reader, VTUcs2& value) override;
  void SaveValue(DataBufferIOHandler& out, const VTUcs2& value, u32 version) override;
  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, VTUcs2& value, u32 version) override;
  s32 Compare(const VTUcs2& a, const VTUcs2& b) override;
};

class VTStringPVP : public VTPropertyValueProvider<VTStr> {
 public:
  VT_PVP_OPERATIONS(VTStr)
  using VTPropertyValueProvider<VTStr>::SetDefaultValue;
  VTStringPVP() : VTPropertyValueProvider<VTStr>(VTStr(), VTStr()) {}

  // The default refers to the text (no copy); null gives the empty default.
  void SetDefaultValue(const char* text) { m_default = VTStr::Ref(text); }

  VTStr GetDefinition(int) override { return VTStr::Ref("str"); }
  VTStr GetSignature() override { return VTStr::Ref("VTStr"); }
  // The text between double quotes.
  VTStr ToStringInternal(VTEngine* engine, const VTStr& value) override;
  // The text's bytes; "None" is taken literally.
  VTStr ParseValue(VTEngine* engine, const Rv::PureString& text) override;
  void Parse(VTEngine* engine, VTStreamReader& reader, VTStr& value) override;
  void SaveValue(DataBufferIOHandler& out, const VTStr& value, u32 version) override;
  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, VTStr& value, u32 version) override;
  s32 Compare(const VTStr& a, const VTStr& b) override;
};

class VTVoidPVP : public VTPropertyValueProvider<VTVoid> {
 public:
  VT_PVP_OPERATIONS(VTVoid)
  VTVoidPVP() : VTPropertyValueProvider<VTVoid>(VTVoid(), VTVoid()) {}

  VTStr GetDefinition(int) override { return VTStr::Ref("None"); }
  VTStr GetSignature() override { return VTStr::Ref("void"); }
  VTStr ToString(VTEngine*, const VTVoid&) override { return VTStr::Ref("None"); }
  VTVoid ParseValue(VTEngine*, const Rv::PureString&) override { return VTVoid(); }
  void Parse(VTEngine*, VTStreamReader&, VTVoid&) override {}
  void SaveValue(DataBufferIOHandler&, const VTVoid&, u32) override {}
  void LoadValue(VTEngine*, DataBufferIOHandler&, VTVoid&, u32) override {}
  s32 Compare(const VTVoid&, const VTVoid&) override { return 0; }
};

// The providers of the basic types.
#define VT_BASIC_PROVIDER(Type, Provider) \
  template <>                             \
  struct VTProviderOf<Type> {             \
    using type = Provider;                \
  };
VT_BASIC_PROVIDER(bool, VTBoolPVP)
VT_BASIC_PROVIDER(s32, VTIntPVP)
VT_BASIC_PROVIDER(s64, VTInt64PVP)
VT_BASIC_PROVIDER(f32, VTFloatPVP)
VT_BASIC_PROVIDER(VTUcs2, VTUcs2PVP)
VT_BASIC_PROVIDER(VTStr, VTStringPVP)
VT_BASIC_PROVIDER(VTVoid, VTVoidPVP)
#undef VT_BASIC_PROVIDER
