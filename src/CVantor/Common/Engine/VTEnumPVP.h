#pragma once
// VTEnumPVP<E, T>: the provider of properties whose value is one of a fixed
// list of labelled values. The label list E is a class with
//   static constexpr u32 N;                 the number of labels
//   static VTStr GetLabel(unsigned int i);  label i (refers to a literal)
//   static T GetValue(unsigned int i);      the value label i stands for
// and may give
//   static constexpr const char* kSignature;  the property type's name
//   static T GetDefault();                    the provider's first default
//   static T GetInvalid();                    the invalid value
//
//   default        E::GetDefault() where the list has one, otherwise T()
//                  (a registration may set another)
//   definition     StringListProvider(["STACK", "QUEUE"])  (built once)
//   signature      E::kSignature where the list has one, otherwise "int"
//                  for integer values, "VTStr" for text values
//   invalid value  E::GetInvalid() where the list has one, otherwise
//                  -2147483648 for integer values, T() otherwise (the
//                  empty text, a null pointer)
//   text form      the label of the first equal entry in double quotes;
//                  "None" for the invalid value and for values the list
//                  does not hold. Parsing matches labels exactly; another
//                  text gives the invalid value, the parse-failed flag and
//                  the message "Invalid enum value : <text>\nEnum
//                  definition:\n<definition>"
//   stream form    one byte, the label index
//   saved form     one byte, the index of the first equal entry (255 when
//                  none)
//   comparison     index(b) - index(a) (-1 for values not in the list)
// An index beyond the list, read from a stream or a save, gives the invalid
// value.
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTBlockAllocator.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTStr.h"
#include "Engine/VTStreamReader.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

#include <type_traits>

template <class E, class T = int>
class VTEnumPVP : public VTPropertyValueProvider<T> {
 public:
  VT_PVP_OPERATIONS(T)
  static constexpr u32 kCount = E::N;

  VTEnumPVP() : VTPropertyValueProvider<T>(InitialDefault(), Invalid()) {}

  static T InitialDefault() {
    if constexpr (requires { E::GetDefault(); }) {
      return E::GetDefault();
    } else {
      return T();
    }
  }

  static T Invalid() {
    if constexpr (requires { E::GetInvalid(); }) {
      return E::GetInvalid();
    } else if constexpr (std::is_integral_v<T>) {
      return static_cast<T>(static_cast<s64>(-2147483647) - 1);
    } else {
      return T();
    }
  }

  VTStr GetSignature() override {
    if constexpr (requires { E::kSignature; }) {
      return VTStr::Ref(E::kSignature);
    } else {
      return VTStr::Ref(std::is_integral_v<T> ? "int" : "VTStr");
    }
  }

  VTStr GetDefinition(int) override {
    static const VTStr definition = BuildDefinition();
    return definition;
  }

  // The position of the first label equal to the text, or -1.
  static s32 FindLabel(const Rv::PureString& text) {
    for (u32 i = 0; i < kCount; ++i) {
      if (E::GetLabel(i) == text) return static_cast<s32>(i);
    }
    return -1;
  }
  // The position of the first entry equal to the value, or -1.
  static s32 IndexOf(const T& value) {
    for (u32 i = 0; i < kCount; ++i) {
      if (E::GetValue(i) == value) return static_cast<s32>(i);
    }
    return -1;
  }
  // The value at index i; the invalid value beyond the list.
  static T ValueAt(u32 i) { return i < kCount ? E::GetValue(i) : Invalid(); }

  VTStr ToString(VTEngine* engine, const T& value) override {
    const s32 i = value == this->m_invalid ? -1 : IndexOf(value);
    if (i < 0) return VTStr::Ref("None");
    return VTPropertyValueProviderBase::MakeQuoted(engine, E::GetLabel(static_cast<u32>(i)));
  }

  T ParseValue(VTEngine*, const Rv::PureString& text) override {
    this->m_parseFailed = false;
    this->m_parseMessage.Clear();
    const s32 i = FindLabel(text);
    if (i >= 0) return E::GetValue(static_cast<u32>(i));
    this->m_parseFailed = true;
    Rv::String message;
    const VTStr definition = GetDefinition(0);
    message.format("Invalid enum value : %n\nEnum definition:\n%n", text, definition);
    this->m_parseMessage.Set(message);
    return this->m_invalid;
  }

  void Parse(VTEngine*, VTStreamReader& reader, T& value) override {
    u8 index = 0;
    reader.ReadLE(&index, 1);
    value = ValueAt(index);
  }

  void SaveValue(DataBufferIOHandler& out, const T& value, u32) override {
    const s32 i = IndexOf(value);
    out.Write_u8(i < 0 || i > 254 ? 255 : static_cast<u8>(i));
  }

  void LoadValue(VTEngine*, DataBufferIOHandler& in, T& value, u32) override { value = ValueAt(in.Read_u8()); }

  s32 Compare(const T& a, const T& b) override { return IndexOf(b) - IndexOf(a); }

 private:
  static VTStr BuildDefinition() {
    Rv::DynamicArray<char> text;
    const auto append = [&text](const Rv::PureString& s) {
      for (s32 i = 0; i < s.length(); ++i) text.add(s[i]);
    };
    append("StringListProvider([");
    for (u32 i = 0; i < kCount; ++i) {
      if (i > 0) append(", ");
      append("\"");
      append(E::GetLabel(i));
      append("\"");
    }
    append("])");
    return VTBlockAllocator::GetGlobalAllocator().Allocate(text.items(), static_cast<u32>(text.count()));
  }
};

// The queue type of the function-call nodes: "STACK" = 0, "QUEUE" = 1.
class VTQueueTypeList {
 public:
  using ValueType = int;
  static constexpr u32 N = 2;
  static VTStr GetLabel(unsigned int i) {
    static const VTStr labels[N] = {VTStr::Ref("STACK"), VTStr::Ref("QUEUE")};
    return labels[i];
  }
  static int GetValue(unsigned int i) {
    static constexpr int values[N] = {0, 1};
    return values[i];
  }
};
