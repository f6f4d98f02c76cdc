#pragma once
// VTIntEnumPVP<E>: an enumeration held as a plain signed 32-bit integer,
// without labels (E is an enum with the underlying type s32, or s32).
//
//   definition, signature  "int" (the hashes see an int property)
//   default 0; invalid value -2147483648
//   text form      "None" for the invalid value, otherwise the decimal
//                  number; parsing "None" gives the invalid value, any
//                  other text its number
//   stream form    one byte, sign-extended
//   saved form     one byte, the low 8 bits; loaded sign-extended (0 when
//                  the buffer is exhausted), so only -128 to 127 come back
//                  unchanged (200 loads as -56)
//   comparison     b - a in 32 bits
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTStreamReader.h"

#include "rv/PureString.h"
#include "rv/Types.h"

#include <type_traits>

template <class E>
class VTIntEnumPVP : public VTPropertyValueProvider<E> {
  static_assert(std::is_same_v<E, s32> || (std::is_enum_v<E> && std::is_same_v<std::underlying_type_t<E>, s32>),
                "an enumeration over s32");

 public:
  VT_PVP_OPERATIONS(E)
  static constexpr s32 kInvalid = static_cast<s32>(0x80000000u);

  VTIntEnumPVP() : VTPropertyValueProvider<E>(static_cast<E>(0), static_cast<E>(kInvalid)) {}

  VTStr GetDefinition(int) override { return VTStr::Ref("int"); }
  VTStr GetSignature() override { return VTStr::Ref("int"); }

  VTStr ToStringInternal(VTEngine* engine, const E& value) override {
    return VTPropertyValueProviderBase::MakeFormatted(engine, "%n", static_cast<s32>(value));
  }
  E ParseValueInternal(VTEngine*, const Rv::PureString& text) override { return static_cast<E>(text.asS32()); }

  void Parse(VTEngine*, VTStreamReader& reader, E& value) override {
    u8 byte = 0;
    reader.ReadLE(&byte, 1);
    value = static_cast<E>(static_cast<s32>(static_cast<s8>(byte)));
  }

  void SaveValue(DataBufferIOHandler& out, const E& value, u32) override {
    out.Write_u8(static_cast<u8>(static_cast<s32>(value) & 0xFF));
  }
  void LoadValue(VTEngine*, DataBufferIOHandler& in, E& value, u32) override {
    value = static_cast<E>(static_cast<s32>(static_cast<s8>(in.Read_u8())));
  }

  s32 Compare(const E& a, const E& b) override {
    return static_cast<s32>(static_cast<u32>(static_cast<s32>(b)) - static_cast<u32>(static_cast<s32>(a)));
  }
};
