#pragma once
// The five typed variants of the routing families with two values each, as
// the routing tests send them to a slot and as SignalRecorder writes them.
#include "support/LogicFixture.h"

#include "Engine/VTUcs2.h"

#include "rv/Types.h"

#include <functional>
#include <string>
#include <vector>

namespace routingtest {

struct Variant {
  const char* word;       // VOID, BOOL, INT, FLOAT, STRING
  const char* valueType;  // the type string of slots and signals
  // Calls the slot of object id with value k (0 or 1).
  std::function<void(rvtest::LogicFixture&, const std::string& id, const std::string& slot, int k)> send;
  // The recorded forms of values 0 and 1.
  std::string recorded[2];
};

inline VTUcs2 text(const char* s) {
  VTUcs2 t;
  t.Set(s);
  return t;
}

// INT sends 5 then 0, STRING the empty text then "ab": values that repeat
// or are zero are delivered all the same.
inline std::vector<Variant> variants() {
  using rvtest::LogicFixture;
  return {
      {"VOID", "void", [](LogicFixture& t, const std::string& id, const std::string& slot, int) { t.call(id, slot); },
       {"", ""}},
      {"BOOL", "bool",
       [](LogicFixture& t, const std::string& id, const std::string& slot, int k) { t.call(id, slot, k == 0); },
       {"(true)", "(false)"}},
      {"INT", "Rv::s64",
       [](LogicFixture& t, const std::string& id, const std::string& slot, int k) {
         t.call<s64>(id, slot, k == 0 ? 5 : 0);
       },
       {"(5)", "(0)"}},
      {"FLOAT", "float",
       [](LogicFixture& t, const std::string& id, const std::string& slot, int k) {
         t.call<f32>(id, slot, k == 0 ? 2.5f : -0.25f);
       },
       {"(2.500)", "(-0.250)"}},
      {"STRING", "VTUcs2",
       [](LogicFixture& t, const std::string& id, const std::string& slot, int k) {
         t.call(id, slot, text(k == 0 ? "" : "ab"));
       },
       {"(\"\")", "(\"ab\")"}},
  };
}

// The text form of an object's property, as a skeleton editor shows it.
inline std::string propertyText(VTTarget* object, const char* name) {
  const s32 index = object->FindProperty(Rv::PureString(name));
  if (index < 0) return "<no property>";
  const VTPropertyDesc& property = object->GetProperty(static_cast<u32>(index));
  const VTStr s = property.provider->ToString(object->GetEngine(), object->GetPropertyPointer(static_cast<u32>(index)));
  return std::string(s.data(), static_cast<size_t>(s.length()));
}

inline std::string str(const Rv::PureString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

}  // namespace routingtest
