#pragma once
// Declaring and registering an engine class.
//
// Every engine class has one descriptor (VTTargetDesc), built from its
// base's descriptor plus one registration block. The header declares the
// class with VT_TARGET(Class, Base); one source file registers it with
// VT_REGISTER(Class, "RegisteredName") followed by the block, one line per
// member in registration order:
//
//   // VTLampTimer.h
//   class VTLampTimer : public VTTarget {
//     VT_TARGET(VTLampTimer, VTTarget)
//    public:
//     f32* GetDuration() { return &m_duration; }
//     void SetDuration(const f32& value) { m_duration = value; }
//     s64* GetStep(int i) { return &m_steps[i]; }
//     void SetStep(int i, const s64& value) { m_steps[i] = value; }
//     void OnStart(const VTVoid&);
//     void OnEnable(int i, const bool& on);
//    private:
//     f32 m_duration = 0.0f;
//     s64 m_steps[4] = {};
//   };
//
//   // VTLampTimer.cpp
//   VT_REGISTER(VTLampTimer, "LampTimer") {
//     VT_PROPERTY(Duration, VTFloatPVP, 2, 1.0f);      // name, provider, flags, default
//     VT_PROPERTIES(Step, 4, VTInt64PVP, 3);           // Step0 .. Step3
//     r.Slot("Start", &Self::OnStart, "VTVoid");
//     r.Slots("Enable", 4, &Self::OnEnable, "bool");   // Enable0 .. Enable3
//     r.Signal("alarm", "VTVoid");
//     r.Signals("out", 4, "Rv::s64");                  // out0 .. out3
//     r.Implements<VTAlarmable>("VTAlarmable");
//   }
//
// What the lines do:
// - VT_PROPERTY(Name, Provider, Flags[, default]) registers property "Name"
//   with the accessors GetName/SetName and a provider of class Provider
//   owned by this line (a function-local static built once; the default is
//   set again every time the registration runs). Flags are 0 (not saved),
//   2 (saved) or 3 (saved run-time state). The accessors' value type must
//   be the provider's (checked when compiling). VT_PROPERTIES(Name, Count,
//   ...) registers Name0 .. Name<Count-1>, all sharing the line's provider;
//   the accessors take the member number first. VT_PROPERTIES_FROM(Name,
//   First, Count, ...) numbers them from First (Pause1 .. Pause16: the
//   accessors get 1 to 16, the group indices are 0 to 15). A provider class with a
//   comma in its name needs an alias (using LampsPVP = VTArrayPVP<...>).
// - r.Property(name, &Self::GetX, &Self::SetX, VT_PROVIDER(P), flags[,
//   default]) is the same with any name and accessors; both forms return a
//   range whose Versions(from, to) sets the save versions of the property.
// - r.Slot / r.Slots take the handler and the delivered value's type name
//   ("VTVoid" is stored as "void"); r.Signal / r.Signals the value type
//   (r.SignalsFrom(1, "Signal", 32, type) for Signal1 .. Signal32).
// - Class settings: r.Abstract() (a base-only class: no factory),
//   r.NoTypeIndex(), r.Versions(from, to), r.SetMultiSizes(2, 4, 8)
//   (the first is the default variant size), r.SetMaxSize(16) (larger
//   sizes are cut down to it), r.GroupProperties(lead, follower),
//   r.Implements<I>(name).
// - r is the VTRegistrar<Class> of the block and Self the class itself.
//
// The registration runs on the first GetDescStatic of the class or at the
// first engine construction (VT_REGISTER adds the class to
// VTTypeInitializer at program start), bases first. Nothing else need refer
// to a class's source file, so a library with engine classes is declared
// with rv_library(... WHOLE_ARCHIVE) (cmake/Subsystems.cmake): every one of
// its object files is linked, and every class registers.
#include "Interface.h"
#include "VTAccessor.h"
#include "VTBlockAllocator.h"
#include "VTPropertyValueProvider.h"
#include "VTStr.h"
#include "VTTarget.h"
#include "VTTargetDesc.h"
#include "VTTypeRegistry.h"

#include "rv/PureString.h"
#include "rv/Types.h"
#include "rv/Unreachable.h"

#include <type_traits>

// Properties just registered, for settings that apply to all of them.
struct VTPropertyRange {
  VTTargetDesc* desc;
  s32 first;
  s32 count;

  // Save versions in which the properties are saved.
  VTPropertyRange& Versions(u32 from, u32 to) {
    for (s32 i = first; i < first + count; ++i) {
      desc->properties[i].versionFrom = from;
      desc->properties[i].versionTo = to;
    }
    return *this;
  }
};

template <class Self>
class VTRegistrar {
 public:
  // Steps 1 to 3 of a registration: the base's descriptor (registering the
  // base first), a copy of it, and the class's own flag, name, factory and
  // abstract mark; the save versions start as "always".
  VTRegistrar(VTTargetDesc& desc, bool* registeredFlag, const char* registeredName) : m_desc(desc) {
    const VTTargetDesc* base = Self::Super::GetDescStatic();
    desc.CopyFrom(*base);
    desc.registeredFlag = registeredFlag;
    desc.name = VTStr::Ref(registeredName);
    constexpr bool instantiable = !std::is_abstract_v<Self> && std::is_default_constructible_v<Self>;
    desc.factory = instantiable ? &Self::Create : nullptr;
    desc.isAbstract = !instantiable;
    desc.versionFrom = 0;
    desc.versionTo = 0xFFFFFFFF;
  }
  VTRegistrar(const VTRegistrar&) = delete;
  VTRegistrar& operator=(const VTRegistrar&) = delete;

  VTTargetDesc& GetDesc() { return m_desc; }

  template <class G, class S, class P, class... D>
  VTPropertyRange Property(const char* name, G getter, S setter, P& provider, s32 flags, const D&... defaultValue) {
    CheckAccessors<G, S, P, false>();
    static_assert(sizeof...(D) <= 1, "one default value at most");
    (provider.SetDefaultValue(defaultValue), ...);
    const s32 first = m_desc.properties.count();
    AddProperty(VTStr::Ref(name), VTStr::Ref(name), -1, VTSetter::Make<Self, S, typename P::ValueType>(setter), VTGetter::Make<Self>(getter),
                provider, flags);
    return VTPropertyRange{&m_desc, first, 1};
  }

  template <class G, class S, class P, class... D>
  VTPropertyRange Properties(const char* stem, s32 count, G getter, S setter, P& provider, s32 flags,
                             const D&... defaultValue) {
    return PropertiesFrom(0, stem, count, getter, setter, provider, flags, defaultValue...);
  }

  // Numbered from firstNumber: names stem<firstNumber> ..., the accessors
  // called with that number, group indices from 0.
  template <class G, class S, class P, class... D>
  VTPropertyRange PropertiesFrom(s32 firstNumber, const char* stem, s32 count, G getter, S setter, P& provider,
                                 s32 flags, const D&... defaultValue) {
    CheckAccessors<G, S, P, true>();
    static_assert(sizeof...(D) <= 1, "one default value at most");
    (provider.SetDefaultValue(defaultValue), ...);
    const s32 first = m_desc.properties.count();
    for (s32 i = 0; i < count; ++i) {
      const u16 member = static_cast<u16>(firstNumber + i);
      AddProperty(VTStr::Ref(stem), MemberName(stem, firstNumber + i), i,
                  VTSetter::Make<Self, S, typename P::ValueType>(setter, member), VTGetter::Make<Self>(getter, member),
                  provider, flags);
    }
    return VTPropertyRange{&m_desc, first, count};
  }

  template <class H>
  void Slot(const char* name, H handler, const char* valueType) {
    AddSlot(VTStr::Ref(name), VTStr::Ref(name), -1, VTSetter::Make<Self>(handler), valueType);
  }

  template <class H>
  void Slots(const char* stem, s32 count, H handler, const char* valueType) {
    for (s32 i = 0; i < count; ++i) {
      AddSlot(VTStr::Ref(stem), MemberName(stem, i), i, VTSetter::Make<Self>(handler, static_cast<u16>(i)), valueType);
    }
  }

  void Signal(const char* name, const char* valueType) {
    AddSignal(VTStr::Ref(name), VTStr::Ref(name), -1, valueType);
  }

  void Signals(const char* stem, s32 count, const char* valueType) { SignalsFrom(0, stem, count, valueType); }

  // Named stem<firstNumber> ..., group indices from 0.
  void SignalsFrom(s32 firstNumber, const char* stem, s32 count, const char* valueType) {
    for (s32 i = 0; i < count; ++i) AddSignal(VTStr::Ref(stem), MemberName(stem, firstNumber + i), i, valueType);
  }

  // The class implements run-time interface I under that name.
  template <class I>
  void Implements(const char* interfaceName) {
    static_assert(std::is_base_of_v<I, Self>, "the class does not derive from the interface");
    m_desc.interfaces.add(VTStr::Ref(interfaceName));
    m_desc.interfaceCasts[Interface<I>::StaticGetInterfaceID()] = &CastTo<I>;
  }

  template <class... S>
  void SetMultiSizes(S... sizes) {
    m_desc.SetMultiSizes(sizes...);
  }
  void GroupProperties(const char* lead, const char* follower) { m_desc.GroupProperties(lead, follower); }
  // Larger variant sizes are cut down to this one (VTTargetDesc).
  void SetMaxSize(s32 size) { m_desc.maxVariantSize = size; }
  // A base-only class: abstract, no factory.
  void Abstract() {
    m_desc.isAbstract = true;
    m_desc.factory = nullptr;
  }
  void NoTypeIndex() { m_desc.noTypeIndex = true; }
  void Versions(u32 from, u32 to) {
    m_desc.versionFrom = from;
    m_desc.versionTo = to;
  }

  // Step 7.
  void Register() { VTTarget::RegisterTarget(&m_desc); }

 private:
  template <class G, class S, class P, bool numbered>
  static void CheckAccessors() {
    using V = typename P::ValueType;
    using Get = VTAccess::Method<G>;
    using Set = VTAccess::Method<S>;
    static_assert(Get::kArity == (numbered ? 1 : 0), "getter: () for single, (index) for numbered properties");
    static_assert(Set::kArity == (numbered ? 2 : 1), "setter: (value) for single, (index, value) for numbered properties");
    static_assert(std::is_same_v<VTAccess::ValueOf<typename Get::Result>, V>, "getter type is not the provider's value type");
    static_assert(!std::is_const_v<std::remove_pointer_t<typename Get::Result>>, "getters return writable storage");
    static_assert(VTAccess::kTakes<typename Set::template Arg<Set::kArity - 1>, V>,
                  "setter type is not the provider's value type");
  }

  template <class I>
  static InterfaceBase* CastTo(VTTarget* target) {
    return static_cast<I*>(static_cast<Self*>(target));
  }

  // "%n%n" of stem and number, kept in the global block allocator.
  static VTStr MemberName(const char* stem, s32 i) {
    return VTBlockAllocator::GetGlobalAllocator().Format("%n%n", Rv::PureString(stem), i);
  }

  static VTStr ValueType(const char* type) {
    return VTStr::Ref(Rv::PureString(type) == Rv::PureString("VTVoid") ? "void" : type);
  }

  void AddProperty(const VTStr& groupName, const VTStr& name, s32 groupIndex, const VTSetter& setter,
                   const VTGetter& getter, VTPropertyValueProviderBase& provider, s32 flags) {
    if (flags != kVTNotSaved && flags != kVTSaved && flags != kVTSavedState) {
      Rv::unreachable("property flags other than 0, 2 and 3");
    }
    VTPropertyDesc p;
    p.index = m_desc.properties.count();
    p.registrationIndex = p.index;
    p.groupName = groupName;
    p.groupIndex = groupIndex;
    p.name = name;
    p.setter = setter;
    p.getter = getter;
    p.provider = &provider;
    p.flags = flags;
    p.signature = provider.GetSignature();
    m_desc.properties.add(static_cast<VTPropertyDesc&&>(p));
  }

  void AddSlot(const VTStr& groupName, const VTStr& name, s32 groupIndex, const VTSetter& handler,
               const char* valueType) {
    VTSlotDesc s;
    s.index = m_desc.slots.count();
    s.groupName = groupName;
    s.groupIndex = groupIndex;
    s.name = name;
    s.setter = handler;
    s.valueType = ValueType(valueType);
    m_desc.slots.add(static_cast<VTSlotDesc&&>(s));
  }

  void AddSignal(const VTStr& groupName, const VTStr& name, s32 groupIndex, const char* valueType) {
    VTSignalDesc s;
    s.index = m_desc.signals.count();
    s.groupName = groupName;
    s.groupIndex = groupIndex;
    s.name = name;
    s.valueType = ValueType(valueType);
    m_desc.signals.add(static_cast<VTSignalDesc&&>(s));
  }

  VTTargetDesc& m_desc;
};

// The descriptor of class C: built on first use, registered while the
// class's flag is clear (so again after the registry was shut down).
template <class C>
VTTargetDesc* VTDescStatic() {
  static VTTargetDesc* desc = new VTTargetDesc();  // lives as long as the program
  static bool registered = false;
  static bool registering = false;
  if (!registered && !registering) {
    registering = true;
    C::SetupTargetDesc(desc, &registered);
    registering = false;
  }
  return desc;
}

// A provider owned by the registration statement it is written in.
#define VT_PROVIDER(Provider) ([]() -> Provider& { static Provider provider; return provider; }())

#define VT_PROPERTY(Name, Provider, Flags, ...) \
  r.Property(#Name, &Self::Get##Name, &Self::Set##Name, VT_PROVIDER(Provider), Flags __VA_OPT__(, ) __VA_ARGS__)

#define VT_PROPERTIES(Name, Count, Provider, Flags, ...)                                                  \
  r.Properties(#Name, Count, &Self::Get##Name, &Self::Set##Name, VT_PROVIDER(Provider), Flags __VA_OPT__(, ) \
                   __VA_ARGS__)

#define VT_PROPERTIES_FROM(Name, First, Count, Provider, Flags, ...)                                   \
  r.PropertiesFrom(First, #Name, Count, &Self::Get##Name, &Self::Set##Name, VT_PROVIDER(Provider), \
                   Flags __VA_OPT__(, ) __VA_ARGS__)

// In the class body: the registration's declarations (leaves the access
// public).
#define VT_TARGET(Class, BaseClass)                                                                      \
 public:                                                                                                 \
  using Self = Class;                                                                                    \
  using Super = BaseClass;                                                                               \
  static VTTargetDesc* GetDescStatic();                                                                  \
  static void SetupTargetDesc(VTTargetDesc* desc, bool* registeredFlag);                                 \
  static void RegisterMembers(VTRegistrar<Class>& r);                                                    \
  static VTTarget* Create(VTEngine* engine, VTTargetDesc* desc, s32 variantSize, const VTStr& name,      \
                          bool initialize);

// In one source file, followed by the registration block.
#define VT_REGISTER(Class, RegisteredName)                                                                \
  [[maybe_unused]] static const bool m_##Class##Registered =                                              \
      VTTypeInitializer::Get().Add(&Class::GetDescStatic);                                                \
  VTTargetDesc* Class::GetDescStatic() { return VTDescStatic<Class>(); }                                  \
  VTTarget* Class::Create(VTEngine* engine, VTTargetDesc* desc, s32 variantSize, const VTStr& name,       \
                          bool initialize) {                                                              \
    return VTTarget::CreateObject<Class>(engine, desc, variantSize, name, initialize);                    \
  }                                                                                                       \
  void Class::SetupTargetDesc(VTTargetDesc* desc, bool* registeredFlag) {                                 \
    VTRegistrar<Class> r(*desc, registeredFlag, RegisteredName);                                          \
    RegisterMembers(r);                                                                                   \
    r.Register();                                                                                         \
  }                                                                                                       \
  void Class::RegisterMembers([[maybe_unused]] VTRegistrar<Class>& r)
