#pragma once
// Checks over every class registered in a test program: names unique,
// every slot and signal value type a known one, no factory without the
// class being creatable, a fresh object's properties at their registered
// defaults (which catches two properties sharing one field, or an accessor
// pointing at the wrong member), and the values its constructor leaves
// equal to those defaults (a default written twice that disagrees).
#include "Engine/VTEngine.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rvtest {

inline std::string descText(const Rv::PureString& s) {
  return std::string(s.data() ? s.data() : "", static_cast<std::size_t>(s.length()));
}

// The classes `order` names stand together in the type initializer's table,
// in that order: each right after the one before, and every one there.
inline void expectRegisteredTogether(const std::vector<std::string>& order) {
  VTTypeInitializer& types = VTTypeInitializer::Get();
  std::vector<std::string> listed;
  s32 last = -1;
  for (s32 i = 0; i < types.GetCount(); ++i) {
    const std::string s = descText(types.GetRegistration(i)()->name);
    for (const std::string& c : order) {
      if (s != c) continue;
      if (last >= 0) EXPECT_EQ(i, last + 1) << s << " stands apart from the classes before it";
      last = i;
      listed.push_back(s);
    }
  }
  EXPECT_EQ(listed, order);
}

// The value types of the test programs: the five words, the contact and
// sample references of the ball objects and the table sounds' voice
// handles (in the programs that link them).
inline std::vector<std::string> knownValueTypes() {
  return {"void", "bool", "Rv::s64", "float", "VTUcs2", "Physics::Contact", "PSampleBase", "VTStr", "SfxInstance"};
}

// A program that links the display's classes also knows their records: the
// routed event record and the immediate drawing interfaces' pointers.
inline std::vector<std::string> displayValueTypes() {
  std::vector<std::string> types = knownValueTypes();
  types.insert(types.end(), {"DMI_AND_Data_Ref", "PDMING_Interface", "PDMING"});
  return types;
}

// The function-call bases are abstract in the registry yet keep their
// factories, so that tables may create them by name.
inline bool isCreatableBase(const std::string& name) {
  return name.rfind("FunctionCall", 0) == 0 && (name.size() > 5 && name.compare(name.size() - 4, 4, "Base") == 0);
}

inline void expectRegistryConsistent(const std::vector<std::string>& valueTypes) {
  VTTypeInitializer::Get().InitializeTypes();
  VTTypeMap& registry = VTTarget::GetRegistry();
  registry.Sort();
  ASSERT_GT(registry.GetCount(), 0);
  VTEngine engine(64);
  for (s32 i = 0; i < registry.GetCount(); ++i) {
    VTTargetDesc* d = registry.GetValue(i);
    const std::string name = descText(d->name);
    SCOPED_TRACE(name);
    if (i > 0) {
      EXPECT_NE(descText(registry.GetValue(i - 1)->name), name) << "two classes under one name";
    }
    EXPECT_EQ(d->index, i);
    for (s32 k = 0; k < d->slots.count(); ++k) {
      const std::string type = descText(d->slots[k].valueType);
      EXPECT_NE(std::find(valueTypes.begin(), valueTypes.end(), type), valueTypes.end())
          << "slot " << descText(d->slots[k].name) << " type " << type;
      EXPECT_FALSE(d->slots[k].setter.IsNull()) << descText(d->slots[k].name);
    }
    for (s32 k = 0; k < d->signals.count(); ++k) {
      const std::string type = descText(d->signals[k].valueType);
      EXPECT_NE(std::find(valueTypes.begin(), valueTypes.end(), type), valueTypes.end())
          << "signal " << descText(d->signals[k].name) << " type " << type;
    }
    if (!d->factory) {
      EXPECT_TRUE(d->isAbstract) << "no factory, yet not abstract";
    }
    if (d->isAbstract && d->factory) {
      EXPECT_TRUE(isCreatableBase(name)) << "an abstract class with a factory";
    }
    if (!d->factory) continue;
    // The largest variant size the class takes puts every numbered member
    // in use.
    s32 size = d->GetDefaultSize();
    for (s32 k = 0; k < d->allowedSizes.count(); ++k) size = std::max(size, d->allowedSizes[k]);
    VTTarget* object = d->factory(&engine, d, size, VTStr::Ref("fresh"), false);
    ASSERT_NE(object, nullptr);
    // The engine owns it from now on (and destroys it with itself).
    engine.AddObject(object, d->name);
    for (s32 k = 0; k < d->properties.count(); ++k) {
      const VTPropertyDesc& p = d->properties[k];
      if (!object->IsMemberInUse(p.groupIndex)) continue;
      void* value = object->GetPropertyPointer(static_cast<u32>(k));
      ASSERT_NE(value, nullptr) << descText(p.name);
      EXPECT_EQ(p.provider->Compare(value, p.provider->GetDefaultValue()), 0)
          << "property " << descText(p.name) << " is not at its registered default";
    }
    // The same class as its constructor leaves it, before set-up applies
    // the registered defaults: a single number or flag field starts at its
    // default unless the class registers a default of its own for it
    // (numbered groups start at zero and texts empty by design, set-up
    // gives them theirs).
    VTTarget::s_SetupKeepsConstructedValues = true;
    VTTarget* constructed = d->factory(&engine, d, size, VTStr::Ref("constructed"), false);
    VTTarget::s_SetupKeepsConstructedValues = false;
    ASSERT_NE(constructed, nullptr);
    engine.AddObject(constructed, d->name);
    for (s32 k = 0; k < d->properties.count(); ++k) {
      const VTPropertyDesc& p = d->properties[k];
      const std::string signature = descText(p.signature);
      const bool scalar = signature == "bool" || signature == "int" || signature == "s64" || signature == "float";
      if (!p.provider || p.ownDefault || p.groupIndex >= 0 || !scalar) continue;
      void* value = constructed->GetPropertyPointer(static_cast<u32>(k));
      ASSERT_NE(value, nullptr) << descText(p.name);
      EXPECT_EQ(p.provider->Compare(value, p.provider->GetDefaultValue()), 0)
          << "property " << descText(p.name) << " is constructed other than its registered default";
    }
  }
}

}  // namespace rvtest
