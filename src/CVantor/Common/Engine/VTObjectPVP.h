#pragma once
// VTObjectPVP<C>: the provider of properties that reference another object
// of the same engine, of class C (a registered engine class, or VTTarget
// for any object). The value is a C*, null for none (default and invalid).
//
//   text form      the object's name; "None" for null. Parsing takes the
//                  text as a short id (VTEngine::FindObjectByShortID)
//   stream form    u16 object index, little-endian (binary skeleton)
//   saved form     u16 object index, 0xFFFF for null
//   comparison     0 for the same object; null after every object;
//                  otherwise by name
//
// A reference resolves only to an object of class C or of a subclass:
// anything else reads as null, so a property never holds an object of the
// wrong class.
//
// Each referenced class has a named provider that supplies the two names,
// declared with one line:
//
//   VT_OBJECT_PVP(VTObjectPVPBall, VTBall, "Ball");
//   // definition "ObjectSelector(Ball,True)", signature "Ball"
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTEngine.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTStreamReader.h"
#include "Engine/VTTarget.h"

#include "rv/PureString.h"
#include "rv/Types.h"

#include <type_traits>

template <class C>
class VTObjectPVP : public VTPropertyValueProvider<C*> {
 public:
  VT_PVP_OPERATIONS(C*)
  VTObjectPVP() : VTPropertyValueProvider<C*>(nullptr, nullptr) {}

  bool IsObject() const override { return true; }
  VTTarget* GetObjectValue(const void* value) const override {
    C* const object = value ? *static_cast<C* const*>(value) : nullptr;
    return object ? AsTarget(object) : nullptr;
  }

  VTStr ToStringInternal(VTEngine*, C* const& value) override { return AsTarget(value)->GetName(); }

  C* ParseValue(VTEngine* engine, const Rv::PureString& text) override {
    return engine ? Resolve(engine->FindObjectByShortID(text)) : nullptr;
  }

  void Parse(VTEngine* engine, VTStreamReader& reader, C*& value) override {
    u8 bytes[2] = {0, 0};
    reader.ReadLE(bytes, 2);
    const u32 index = static_cast<u32>(bytes[0]) | (static_cast<u32>(bytes[1]) << 8);
    value = engine ? Resolve(engine->GetObject(index)) : nullptr;
  }

  void SaveValue(DataBufferIOHandler& out, C* const& value, u32) override {
    out.se_write<u16>(value ? AsTarget(value)->GetObjectIndex() : static_cast<u16>(0xFFFF));
  }

  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, C*& value, u32) override {
    const u16 index = in.se_read<u16>();
    value = engine ? Resolve(engine->GetObject(index)) : nullptr;
  }

  s32 Compare(C* const& a, C* const& b) override {
    if (a == b) return 0;
    if (!a) return 1;
    if (!b) return -1;
    return AsTarget(a)->GetName().compare(AsTarget(b)->GetName());
  }

  // The object as a C, or null when it is none or not of class C.
  static C* Resolve(VTTarget* object) {
    if (!object) return nullptr;
    if constexpr (std::is_same_v<C, VTTarget>) {
      return object;
    } else {
      static_assert(std::is_same_v<typename C::Self, C>, "the referenced class must be a registered engine class");
      const VTTargetDesc* wanted = C::GetDescStatic();
      const VTTargetDesc* desc = object->GetDesc();
      if (!desc) return nullptr;
      for (s32 i = 0; i < desc->ancestry.count(); ++i) {
        if (desc->ancestry[i] == wanted) return static_cast<C*>(object);
      }
      return nullptr;
    }
  }

 private:
  static VTTarget* AsTarget(C* value) { return value; }
};

// VTServicesObjectPVP<Services>: references to any engine object whose
// class implements Services (Services::Of(object) is not null), whatever
// its class; anything else reads as null. The provider of each service
// supplies its two names, as for VT_OBJECT_PVP.
template <class Services>
class VTServicesObjectPVP : public VTObjectPVP<VTTarget> {
 public:
  VT_PVP_OPERATIONS(VTTarget*)

  VTTarget* ParseValue(VTEngine* engine, const Rv::PureString& text) override {
    return Resolve(VTObjectPVP<VTTarget>::ParseValue(engine, text));
  }
  void Parse(VTEngine* engine, VTStreamReader& reader, VTTarget*& value) override {
    VTObjectPVP<VTTarget>::Parse(engine, reader, value);
    value = Resolve(value);
  }
  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, VTTarget*& value, u32 version) override {
    VTObjectPVP<VTTarget>::LoadValue(engine, in, value, version);
    value = Resolve(value);
  }

  // The object when its class implements the services, otherwise null.
  static VTTarget* Resolve(VTTarget* object) { return Services::Of(object) ? object : nullptr; }
};

// A provider class named Provider for references to Class, whose
// registered name is ClassName (a string literal).
#define VT_OBJECT_PVP(Provider, Class, ClassName)                                                      \
  class Provider : public VTObjectPVP<Class> {                                                         \
   public:                                                                                             \
    VTStr GetDefinition(int) override { return VTStr::Ref("ObjectSelector(" ClassName ",True)"); }     \
    VTStr GetSignature() override { return VTStr::Ref(ClassName); }                                    \
  };                                                                                                   \
  [[maybe_unused]] inline Provider* VTObjectProviderFor(Class*) { return nullptr; }                      \
  static_assert(true)

// A reference to an object of a class with a named provider gets that
// provider (found next to the class, declared by VT_OBJECT_PVP).
template <class C>
struct VTProviderOf<C*, std::void_t<decltype(VTObjectProviderFor(static_cast<C*>(nullptr)))>> {
  using type = std::remove_pointer_t<decltype(VTObjectProviderFor(static_cast<C*>(nullptr)))>;
};

// References to any engine object.
VT_OBJECT_PVP(VTObjectPVPVTTarget, VTTarget, "VTTarget");
