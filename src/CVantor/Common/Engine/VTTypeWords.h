#pragma once
// The value types that travel along connections, and the words of the
// typed families (VOID, BOOL, INT, FLOAT, STRING).
//
// VTValueType<T> names the value type T as slots and signals register it
// ("void", "bool", "Rv::s64", "float", "VTUcs2"); these names are hashed
// into every table and saved game, so they never change. Another header may
// add a value type of its own by specializing VTValueType for it (a contact
// record, a sample reference).
//
// A typed family (switches, function calls, value objects) is written once
// as a template over the C++ type and registered for each word with
// VT_REGISTER_FAMILY (VTRegistration.h); VTTypeWord<T>::kWord is the word
// its registered names end in.
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

template <class T>
struct VTValueType;

// The family words, each with its C++ type.
template <class T>
struct VTTypeWord;

// X(Word, Type, registered name) for each word in family order.
#define VT_TYPE_WORDS(X) \
  X(VOID, VTVoid, "void") X(BOOL, bool, "bool") X(INT, s64, "Rv::s64") X(FLOAT, f32, "float") X(STRING, VTUcs2, "VTUcs2")

#define VT_DECLARE_TYPE_WORD(Word, Type, Name)       \
  template <>                                        \
  struct VTValueType<Type> {                         \
    static constexpr const char* kName = Name;       \
  };                                                 \
  template <>                                        \
  struct VTTypeWord<Type> {                          \
    static constexpr const char* kWord = #Word;      \
  };
VT_TYPE_WORDS(VT_DECLARE_TYPE_WORD)
#undef VT_DECLARE_TYPE_WORD

// True for a type that has a registered name.
template <class T>
concept VTConnectable = requires { VTValueType<T>::kName; };

// The engine's 8-bit text (VTStr.h), a value type outside the family words.
class VTStr;
template <>
struct VTValueType<VTStr> {
  static constexpr const char* kName = "VTStr";
};
