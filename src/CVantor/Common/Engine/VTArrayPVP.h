#pragma once
// VTArrayPVP<T, P>: the provider of array properties, an Rv::DynamicArray
// of T whose elements are handled by one static provider of class P per
// instantiation (m_ElementProvider). Default and invalid value: the empty
// array.
//
//   definition     element signature + "[]"  (VTTarget[], s64[])
//   signature      "[" element signature "]" ([VTTarget], [s64])
//   text form      "{" element texts separated by ", " "}"; {} when empty.
//                  Parsing splits the text with VTTokenizer, skips the
//                  tokens "{", "," and "}" and parses every other token as
//                  an element. Braces are no delimiters: "{ A, B }" gives
//                  A and B, the printed "{A, B}" gives "{A" and "B}"
//   stream form    none (the empty array; the binary skeleton stores the
//                  text form)
//   saved form     s16 count, then the elements in the element saved form
//   comparison     count(b) - count(a) when the counts differ, otherwise 1
//                  at the first unequal element, else 0
//
//   using LampsPVP = VTArrayPVP<VTTarget*, VTObjectPVPVTTarget>;
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTBlockAllocator.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTTokenizer.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/Types.h"

template <class T, class P>
class VTArrayPVP : public VTPropertyValueProvider<Rv::DynamicArray<T>> {
 public:
  using Array = Rv::DynamicArray<T>;
  VT_PVP_OPERATIONS(Array)

  static inline P m_ElementProvider;

  VTArrayPVP() : VTPropertyValueProvider<Array>(Array(), Array()) {}

  VTStr GetDefinition(int) override {
    static const VTStr definition = VTBlockAllocator::GetGlobalAllocator().Format("%n[]", m_ElementProvider.GetSignature());
    return definition;
  }
  VTStr GetSignature() override {
    static const VTStr signature = VTBlockAllocator::GetGlobalAllocator().Format("[%n]", m_ElementProvider.GetSignature());
    return signature;
  }

  VTStr ToString(VTEngine* engine, const Array& value) override {
    Rv::DynamicArray<char> text;
    text.reserve(64);
    Append(text, "{");
    for (s32 i = 0; i < value.count(); ++i) {
      if (i > 0) Append(text, ", ");
      // Owned element text, released at once.
      Append(text, m_ElementProvider.ToString(nullptr, value[i]));
    }
    Append(text, "}");
    return VTPropertyValueProviderBase::MakeText(engine, Rv::PureString(text.items(), text.count()));
  }

  Array ParseValue(VTEngine* engine, const Rv::PureString& text) override {
    Array result;
    result.reserve(16);
    m_tokenizer.Parse(text);
    for (s32 i = 0; i < m_tokenizer.GetCount(); ++i) {
      const Rv::PureString token = m_tokenizer[i];
      if (token == Rv::PureString("{") || token == Rv::PureString(",") || token == Rv::PureString("}")) continue;
      result.add(m_ElementProvider.ParseValue(engine, token));
    }
    return result;
  }

  void SaveValue(DataBufferIOHandler& out, const Array& value, u32 version) override {
    out.se_write<s16>(static_cast<s16>(value.count()));
    for (s32 i = 0; i < value.count(); ++i) m_ElementProvider.SaveValue(out, value[i], version);
  }

  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, Array& value, u32 version) override {
    const s16 count = in.se_read<s16>();
    value.removeAll();
    if (count <= 0) return;
    value.reserve(count);
    for (s16 i = 0; i < count; ++i) value.add(m_ElementProvider.LoadValue(engine, in, version));
  }

  s32 Compare(const Array& a, const Array& b) override {
    if (a.count() != b.count()) return b.count() - a.count();
    for (s32 i = 0; i < a.count(); ++i) {
      if (m_ElementProvider.Compare(a[i], b[i]) != 0) return 1;
    }
    return 0;
  }

 private:
  static void Append(Rv::DynamicArray<char>& text, const Rv::PureString& s) {
    for (s32 i = 0; i < s.length(); ++i) text.add(s[i]);
  }

  // Scratch of the latest parse, like the parse result.
  VTTokenizer m_tokenizer;
};

// Arrays of int and of float elements.
class VTIntArrayPVP : public VTArrayPVP<s32, VTIntPVP> {};
class VTFloatArrayPVP : public VTArrayPVP<f32, VTFloatPVP> {};

// Arrays of a type with a provider of its own.
template <class T>
struct VTProviderOf<Rv::DynamicArray<T>, std::void_t<VTProviderFor<T>>> {
  using type = VTArrayPVP<T, VTProviderFor<T>>;
};
