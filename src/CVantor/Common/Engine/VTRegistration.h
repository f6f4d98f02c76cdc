#pragma once
// Declaring and registering an engine class.
//
// Every engine class has one descriptor (VTTargetDesc), built from its
// base's descriptor plus one registration block. Members are declared once,
// in the class body; the block names each of them with its flags, one line
// per member in registration order (the order of saved state):
//
//   // LampTimer.h
//   class LampTimer : public VTProcessableTarget {
//     VT_TARGET(LampTimer, VTProcessableTarget)
//     VT_FIELD(f32, Duration, 1.0f)       // m_Duration, GetDuration, SetDuration
//     VT_FIELDS(s64, Step, 4)             // m_Step[4], GetStep(i), SetStep(i, v)
//     VT_SIGNAL(VTVoid, alarm)            // Raise(alarm)
//     VT_SIGNALS(s64, out)                // Raise(out[i], value)
//     void OnStart();                     // a slot that takes no value
//     void OnEnable(int i, const bool& on);
//     void Process(f32 dt) override { if ((m_Duration -= dt) < 0) Raise(out[0], m_Step[0]); }
//   };
//
//   // LampTimer.cpp
//   VT_REGISTER(LampTimer, "LampTimer") {
//     VT_PROCESSABLE(kVTProcessTimers);        // the processable's own members
//     VT_PROP(Duration, kVTSaved);
//     VT_PROPS(Step, kVTSavedState);           // Step0 .. Step3
//     r.Slot("Start", &Self::OnStart);
//     r.Slots("Enable#", 4, &Self::OnEnable);  // Enable0 .. Enable3
//     VT_SIG(alarm);
//     VT_SIGS(out, 4);                         // out0 .. out3
//   }
//
// Fields (class body; each leaves the access public):
// - VT_FIELD(Type, Name[, default...]) declares the storage m_Name
//   (protected), GetName / SetName and the default (the arguments construct
//   a Type; none give Type()). VT_FIELD_GET is the same without SetName, for
//   a setter written by hand. VT_FIELDS(Type, Name, Count[, default...])
//   declares m_Name[Count] with GetName(i) / SetName(i, v) (i from 0);
//   VT_FIELDS_GET leaves the setter to the class.
// - Every property starts at its default when the object is set up.
//
// Registration lines (the block; r is the VTRegistrar<Self>, Self the class):
// - VT_PROP(Name, flags) registers the field; its provider comes from the
//   C++ type (VTProviderOf: bool, s32, s64, f32, VTStr, VTUcs2, references
//   to classes with a VT_OBJECT_PVP provider, DynamicArrays of those).
//   VT_PROP_AS(Name, Provider, flags) names the provider (enumerations,
//   maps, dynamic objects, ...); VT_PROP_DEFAULT(Name, flags, default)
//   gives an inherited field a default of the class's own. Flags:
//   kVTNotSaved, kVTSaved, kVTSavedState.
// - VT_PROPS(Name, flags) / VT_PROPS_AS(Name, Provider, flags) register a
//   VT_FIELDS group as Name0 .. Name<Count-1>; VT_PROPS_NAMED(Name,
//   "pattern", first, flags) (and _AS) names the members after a pattern
//   from the number first: '#' stands for the number, "##" for the number
//   zero-filled to two digits ("Select_##" gives Select_00, Select_01, ...,
//   "possibility_#_state" possibility_1_state, ...); a pattern without '#'
//   gets the number appended. Accessors of a group always get the position
//   in the group (0 for the first member). As every numbered member, they
//   are in use (saved, hashed, printed) up to the object's variant size:
//   r.SetMultiSizes(n) gives the class its default size.
// - Each returns a range whose Versions(from, to) sets the save versions.
// - r.Property(name, &Self::GetX, &Self::SetX, VT_PROVIDER(P), flags[,
//   default]) registers accessors written by hand (r.PropertiesFrom(first,
//   stem, count, ...) hands them the member number instead; r.PropertiesFrom(
//   first, "%n%n_START_state", "possibility_", "possibility_START_state",
//   count, ...) names the members after a "%n" pattern of the stem and the
//   number, possibility_0_START_state ..., in the group named last).
// - r.Slot("name", &Self::OnX): the value type comes from the handler's
//   parameter (void F(), F(const T&), F(T), F(const T*)); a handler without
//   one takes no value and accepts any signal. r.Slot<T>(...) states T for
//   a handler that ignores its value. r.Slots("pattern", count, handler[,
//   first]) for numbered handlers (they get the position first).
// - VT_SIGNAL(Type, name) (class body) declares the typed handle `name`
//   (protected, so that only the class and its subclasses raise it);
//   VT_SIG(name) registers it; Raise(name, value) only compiles for a value
//   of the signal's type. VT_SIGNALS(Type, name) / VT_SIGS(name, count)
//   (or r.Signals(name, "pattern", count[, first])) make a numbered group,
//   raised as Raise(name[i], value).
// - VT_PROCESSABLE(kVTProcess...) registers a processable class's own
//   members ("originalProcessEnabled", "processEnabled", the slots
//   "enableProcess" and "disableProcess") and its queue; a class that is a
//   VTProcessableBase but not a VTProcessableTarget declares them with
//   VT_PROCESSABLE_FIELDS in its body.
// - Class settings: r.Queue(kVTProcess...) (the processing queue of a
//   VTProcessableTarget class, which registers its objects in Initialize),
//   r.Abstract() (no factory), r.NoTypeIndex(), r.Versions(from, to),
//   r.SetMultiSizes(2, 4, 8) (the first is the default variant size),
//   r.SetMaxSize(16), r.GroupProperties(lead, follower), r.Implements<I>(name).
//
// A typed family is one class template over the value type, registered for
// each type in one block; its names are the prefix followed by the type's
// word (VTTypeWords.h), or the prefix with '@' replaced by it:
//
//   VT_REGISTER_FAMILY(GameModeSwitch, "GameModeSwitch", VTVoid, s64, f32, VTUcs2) {
//     r.Slot("input", &Self::Oninput);     // GameModeSwitchVOID, ...INT, ...
//   }
//
// A handler Oninput(const V&) registers the slot with V's type ("void" for
// VTVoid). A family that passes what arrived on to several signals holds
// it in a VTHeldValue<V> (VTHeldValue.h); numbers written into texts go
// through VTNumberText (VTNumberText.h).
//
// A family that other subsystems extend with value types of their own is
// registered in its header with VT_REGISTER_FAMILY_TEMPLATE(Class, Prefix),
// and a template whose members take their names from the parameter
// (SwitchInt, SwitchFloat) with VT_REGISTER_TEMPLATE(Class, NameOfV); each
// explicit instantiation (template class Case<s64>;) registers its member.
//
// The registration runs on the first GetDescStatic of the class or at the
// first engine construction (every form adds its classes to
// VTTypeInitializer at program start), bases first. Classes that register
// in a fixed order register plainly and one source file names them in that
// order, by class name, with VT_REGISTRATION_ORDER_BY_NAME (see there); a
// list may name classes of other libraries, which a program need not
// link. A second class under a registered name stops the program, naming
// both.
// Nothing else need refer to a class's source file, so a library with
// engine classes is declared with rv_library(... WHOLE_ARCHIVE)
// (cmake/Subsystems.cmake): every one of its object files is linked, and
// every class registers.
#include "Engine/Interface.h"
#include "Engine/VTAccessor.h"
#include "Engine/VTBlockAllocator.h"
#include "Engine/VTProcessable.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTargetDesc.h"
#include "Engine/VTTypeRegistry.h"
#include "Engine/VTTypeWords.h"

#include "rv/PureString.h"
#include "rv/Types.h"
#include "rv/Unreachable.h"

#include <type_traits>

class VTProcessableTarget;

// Properties just registered, for settings that apply to all of them.
struct VTPropertyRange {
  VTTargetDesc* desc;
  s32 first;
  s32 count;

  // The properties take a default of the class's own over their field's.
  VTPropertyRange& OwnDefault() {
    for (s32 i = first; i < first + count; ++i) desc->properties[i].ownDefault = true;
    return *this;
  }

  // Save versions in which the properties are saved.
  VTPropertyRange& Versions(u32 from, u32 to) {
    for (s32 i = first; i < first + count; ++i) {
      desc->properties[i].versionFrom = from;
      desc->properties[i].versionTo = to;
    }
    return *this;
  }
};

namespace VTRegistrationDetail {

// The field's initial value: its default where Type can hold it (a text
// default of a VTUcs2 is set by the provider only).
template <class T, class D>
T Initial(const D& value) {
  if constexpr (std::is_constructible_v<T, const D&>) {
    return T(value);
  } else {
    return T();
  }
}

// The default of a field: Type(args...), or the single argument itself when
// Type cannot be built from it (the provider takes it: VTUcs2 from text).
template <class T, class... A>
auto Default(const A&... args) {
  if constexpr (sizeof...(A) == 0) {
    return T();
  } else if constexpr (std::is_constructible_v<T, const A&...>) {
    return T(args...);
  } else {
    static_assert(sizeof...(A) == 1, "the default does not construct the field's type");
    return (args, ...);
  }
}

// The value type a slot handler takes: the parameter after the index of a
// numbered handler; VTVoid for a handler without a value.
template <class H, bool numbered>
struct SlotValue {
  using Info = VTAccess::Method<H>;
  static constexpr int kValueArity = numbered ? 2 : 1;
  static_assert(Info::kArity == kValueArity || Info::kArity == kValueArity - 1,
                "slot handlers: (), (value), and (index), (index, value) for numbered slots");
  using type = std::conditional_t<Info::kArity == kValueArity,
                                  VTAccess::ValueOf<typename Info::template Arg<kValueArity - 1>>, VTVoid>;
};

struct Deduce {};

// The class that declares the member function a pointer to member names
// (only in decltype): VTTarget for a hook no class of the ancestry
// overrides.
template <class C, class R, class... A>
C DeclaringClass(R (C::*)(A...));
template <class C, class R, class... A>
C DeclaringClass(R (C::*)(A...) const);
// The one-argument IsPropertySerializable (VTTarget also declares the one
// with a version).
template <class C>
C SerializableClass(bool (C::*)(const VTPropertyDesc&));

template <class C>
constexpr u32 HookIf(u32 bit) {
  return std::is_same_v<C, VTTarget> ? 0u : bit;
}

}  // namespace VTRegistrationDetail

// Whether class C overrides the hook that Probe(&C::Member) finds: the
// member is declared below VTTarget, or C may not name it (a base declares
// it private, and VTTarget's own are public). Written out in the class's
// own SetupTargetDesc, so that C's members are named with C's access.
#define VT_DETAIL_HOOK(C, Probe, Member, Bit)                                                           \
  ([]<class T>() -> u32 {                                                                               \
    if constexpr (requires { VTRegistrationDetail::Probe(&T::Member); }) {                              \
      return VTRegistrationDetail::HookIf<decltype(VTRegistrationDetail::Probe(&T::Member))>(Bit);       \
    } else {                                                                                            \
      return Bit;                                                                                       \
    }                                                                                                   \
  }.template operator()<C>())

// The hooks class C overrides (VTTargetHook bits).
#define VT_DETAIL_HOOKS(C)                                                                              \
  (VT_DETAIL_HOOK(C, DeclaringClass, PreSave, kVTHookPreSave) |                                         \
   VT_DETAIL_HOOK(C, DeclaringClass, PostSave, kVTHookPostSave) |                                       \
   VT_DETAIL_HOOK(C, DeclaringClass, PreLoad, kVTHookPreLoad) |                                         \
   VT_DETAIL_HOOK(C, DeclaringClass, PostLoad, kVTHookPostLoad) |                                       \
   VT_DETAIL_HOOK(C, DeclaringClass, Reset, kVTHookReset) |                                             \
   VT_DETAIL_HOOK(C, DeclaringClass, Dump, kVTHookDump) |                                               \
   VT_DETAIL_HOOK(C, SerializableClass, IsPropertySerializable, kVTHookSerializable))

// Names of numbered members and of family members (VTRegistration.cpp),
// kept in the global block allocator.
VTStr VTNumberedName(const char* pattern, s32 number);
VTStr VTNumberedGroupName(const char* pattern);
VTStr VTFamilyMemberName(const char* prefix, const char* word);

template <class Self>
class VTRegistrar {
 public:
  // Steps 1 to 3 of a registration: the base's descriptor (registering the
  // base first), a copy of it, and the class's own flag, name, factory and
  // abstract mark; the save versions start as "always".
  VTRegistrar(VTTargetDesc& desc, bool* registeredFlag, const VTStr& registeredName, const char* className)
      : m_desc(desc) {
    const VTTargetDesc* base = Self::Super::GetDescStatic();
    desc.CopyFrom(*base);
    desc.registeredFlag = registeredFlag;
    desc.name = registeredName;
    desc.className = className;
    constexpr bool instantiable = !std::is_abstract_v<Self> && std::is_default_constructible_v<Self>;
    // (A class may overload Create with an initialiser of its own.)
    desc.factory = instantiable ? static_cast<VTTargetDesc::Factory>(&Self::Create) : nullptr;
    desc.isAbstract = !instantiable;
    desc.versionFrom = 0;
    desc.versionTo = 0xFFFFFFFF;
  }
  VTRegistrar(const VTRegistrar&) = delete;
  VTRegistrar& operator=(const VTRegistrar&) = delete;

  VTTargetDesc& GetDesc() { return m_desc; }

  // --- Properties.
  template <class G, class S, class P, class... D>
  VTPropertyRange Property(const char* name, G getter, S setter, P& provider, s32 flags, const D&... defaultValue) {
    CheckAccessors<G, S, P, false>();
    return Single(name, VTSetter::Make<Self, S, typename P::ValueType>(setter), VTGetter::Make<Self>(getter),
                  provider, flags, defaultValue...);
  }
  // The same with the accessors named at compile time (VT_PROP): the
  // engine's save and load call them directly.
  template <auto Getter, auto Setter, class P, class... D>
  VTPropertyRange FixedProperty(const char* name, P& provider, s32 flags, const D&... defaultValue) {
    CheckAccessors<decltype(Getter), decltype(Setter), P, false>();
    return Single(name, VTSetter::MakeFixed<Self, Setter, typename P::ValueType>(),
                  VTGetter::MakeFixed<Self, Getter>(), provider, flags, defaultValue...);
  }

  // A numbered group named after the pattern from firstNumber; the
  // accessors get the position in the group.
  template <class G, class S, class P, class... D>
  VTPropertyRange Properties(const char* pattern, s32 count, s32 firstNumber, G getter, S setter, P& provider,
                             s32 flags, const D&... defaultValue) {
    return Group(pattern, count, firstNumber, false, getter, setter, provider, flags, defaultValue...);
  }

  // Hand-written numbered accessors that take the member number:
  // stem<firstNumber> ..., group indices from 0.
  template <class G, class S, class P, class... D>
  VTPropertyRange PropertiesFrom(s32 firstNumber, const char* stem, s32 count, G getter, S setter, P& provider,
                                 s32 flags, const D&... defaultValue) {
    return Group(stem, count, firstNumber, true, getter, setter, provider, flags, defaultValue...);
  }

  // The same with member names formed by a "%n" pattern from the stem and
  // the member number (the number unpadded), in the group of that name.
  template <class G, class S, class P, class... D>
  VTPropertyRange PropertiesFrom(s32 firstNumber, const char* pattern, const char* stem, const char* group, s32 count,
                                 G getter, S setter, P& provider, s32 flags, const D&... defaultValue) {
    CheckAccessors<G, S, P, true>();
    static_assert(sizeof...(D) <= 1, "one default value at most");
    (provider.SetDefaultValue(defaultValue), ...);
    const s32 first = m_desc.properties.count();
    for (s32 i = 0; i < count; ++i) {
      const u16 member = static_cast<u16>(firstNumber + i);
      AddProperty(VTStr::Ref(group),
                  VTBlockAllocator::GetGlobalAllocator().Format(Rv::PureString(pattern), Rv::PureString(stem),
                                                                firstNumber + i),
                  i, VTSetter::Make<Self, S, typename P::ValueType>(setter, member),
                  VTGetter::Make<Self>(getter, member), provider, flags);
    }
    return VTPropertyRange{&m_desc, first, count};
  }

  // --- Slots.
  template <class V = VTRegistrationDetail::Deduce, class H>
  void Slot(const char* name, H handler) {
    AddSlot(VTStr::Ref(name), VTStr::Ref(name), -1, VTSetter::Make<Self>(handler), SlotTypeName<V, H, false>());
  }

  // Numbered handlers get the position in the group (from 0).
  template <class V = VTRegistrationDetail::Deduce, class H>
  void Slots(const char* pattern, s32 count, H handler, s32 firstNumber = 0) {
    const VTStr group = GroupName(pattern);
    for (s32 i = 0; i < count; ++i) {
      AddSlot(group, MemberName(pattern, firstNumber + i), i, VTSetter::Make<Self>(handler, static_cast<u16>(i)),
              SlotTypeName<V, H, true>());
    }
  }

  // --- Signals.
  template <class T>
  void Signal(VTSignal<T>& handle, const char* name) {
    SetHandle(handle.index, static_cast<u32>(m_desc.signals.count()));
    AddSignal(VTStr::Ref(name), VTStr::Ref(name), -1, VTValueType<T>::kName);
  }

  template <class T>
  void Signals(VTSignals<T>& handle, const char* pattern, s32 count, s32 firstNumber = 0) {
    SetHandle(handle.first, static_cast<u32>(m_desc.signals.count()));
    if (handle.count != 0 && handle.count != static_cast<u32>(count)) {
      Rv::unreachable("a signal group registered with two sizes");
    }
    handle.count = static_cast<u32>(count);
    const VTStr group = GroupName(pattern);
    for (s32 i = 0; i < count; ++i) AddSignal(group, MemberName(pattern, firstNumber + i), i, VTValueType<T>::kName);
  }

  // --- Class settings.
  // The class implements run-time interface I under that name.
  template <class I>
  void Implements(const char* interfaceName) {
    static_assert(std::is_base_of_v<I, Self>, "the class does not derive from the interface");
    m_desc.interfaces.add(VTStr::Ref(interfaceName));
    m_desc.interfaceCasts[Interface<I>::StaticGetInterfaceID()] = &CastTo<I>;
  }

  // The processing queue of the class's objects.
  void Queue(VTProcessableType queue) {
    static_assert(std::is_base_of_v<VTProcessableTarget, Self>, "only processable classes have a queue");
    m_desc.processQueue = queue;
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
  void Register() {
    if constexpr (std::is_base_of_v<VTProcessableTarget, Self>) {
      if (m_desc.processQueue < 0 && !m_desc.isAbstract) {
        Rv::unreachable("a processable class names no processing queue (r.Queue)");
      }
    }
    VTTarget::RegisterTarget(&m_desc);
  }

 private:
  template <class G, class S, class P, class... D>
  VTPropertyRange Group(const char* pattern, s32 count, s32 firstNumber, bool byNumber, G getter, S setter,
                        P& provider, s32 flags, const D&... defaultValue) {
    CheckAccessors<G, S, P, true>();
    static_assert(sizeof...(D) <= 1, "one default value at most");
    (provider.SetDefaultValue(defaultValue), ...);
    const s32 first = m_desc.properties.count();
    const VTStr group = GroupName(pattern);
    for (s32 i = 0; i < count; ++i) {
      const u16 member = static_cast<u16>(byNumber ? firstNumber + i : i);
      AddProperty(group, MemberName(pattern, firstNumber + i), i,
                  VTSetter::Make<Self, S, typename P::ValueType>(setter, member), VTGetter::Make<Self>(getter, member),
                  provider, flags);
    }
    return VTPropertyRange{&m_desc, first, count};
  }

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

  template <class V, class H, bool numbered>
  static const char* SlotTypeName() {
    using Handled = typename VTRegistrationDetail::SlotValue<H, numbered>::type;
    if constexpr (std::is_same_v<V, VTRegistrationDetail::Deduce>) {
      static_assert(VTConnectable<Handled>, "the handler's value type has no registered name (VTTypeWords.h)");
      return VTValueType<Handled>::kName;
    } else {
      static_assert(VTConnectable<V>, "the slot's value type has no registered name (VTTypeWords.h)");
      static_assert(std::is_same_v<Handled, VTVoid> || std::is_same_v<Handled, V>,
                    "the stated value type is not the handler's");
      return VTValueType<V>::kName;
    }
  }

  static void SetHandle(u32& handle, u32 index) {
    if (handle != 0xFFFFFFFF && handle != index) Rv::unreachable("a signal handle registered at two positions");
    handle = index;
  }

  template <class I>
  static InterfaceBase* CastTo(VTTarget* target) {
    return static_cast<I*>(static_cast<Self*>(target));
  }

  // The name of member `number` of a group named by pattern (see above),
  // kept in the global block allocator.
  static VTStr MemberName(const char* pattern, s32 number) { return VTNumberedName(pattern, number); }
  // The group name: the pattern without its number.
  static VTStr GroupName(const char* pattern) { return VTNumberedGroupName(pattern); }

  template <class P, class... D>
  VTPropertyRange Single(const char* name, const VTSetter& setter, const VTGetter& getter, P& provider, s32 flags,
                         const D&... defaultValue) {
    static_assert(sizeof...(D) <= 1, "one default value at most");
    (provider.SetDefaultValue(defaultValue), ...);
    const s32 first = m_desc.properties.count();
    AddProperty(VTStr::Ref(name), VTStr::Ref(name), -1, setter, getter, provider, flags);
    return VTPropertyRange{&m_desc, first, 1};
  }

  void AddProperty(const VTStr& groupName, const VTStr& name, s32 groupIndex, const VTSetter& setter,
                   const VTGetter& getter, VTPropertyValueProviderBase& provider, s32 flags) {
    if (flags != kVTNotSaved && flags != kVTSaved && flags != kVTSavedState) {
      Rv::unreachable("property flags other than kVTNotSaved, kVTSaved and kVTSavedState");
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
    p.defaultValue = provider.GetDefaultValue();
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
    s.valueType = VTStr::Ref(valueType);
    m_desc.slots.add(static_cast<VTSlotDesc&&>(s));
  }

  void AddSignal(const VTStr& groupName, const VTStr& name, s32 groupIndex, const char* valueType) {
    VTSignalDesc s;
    s.index = m_desc.signals.count();
    s.groupName = groupName;
    s.groupIndex = groupIndex;
    s.name = name;
    s.valueType = VTStr::Ref(valueType);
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

// The registered name of family member C = F<T>: the prefix with '@'
// replaced by T's word, or followed by it.
template <class C, class T>
const VTStr& VTFamilyName(const char* prefix) {
  static const VTStr name = VTFamilyMemberName(prefix, VTTypeWord<T>::kWord);
  return name;
}

template <template <class> class C, class... T>
bool VTRegisterFamily(const char* prefix) {
  (VTTypeInitializer::Get().Add(&C<T>::GetDescStatic, VTRegistrationKey{prefix, VTTypeWord<T>::kWord}), ...);
  return true;
}

// A registration order: the classes, wherever they live (a list may name
// classes of libraries above its own; it includes none of their headers),
// register themselves, and one source file names them in order. The type
// initializer puts those linked into the program together at the place of
// the list, in its order; a name nothing in the program goes by is passed
// over, so a list may hold the places of classes a program does not link:
//
//   VT_REGISTRATION_ORDER_BY_NAME(CommonObjects1, "Timer", "Stopper", "StateHolder", ...)
//
// (the static initializers of different source files run in no fixed
// order, so the order cannot come from the classes' own files). A class
// goes by its C++ class name (Point2String, registered as "Point2Str";
// CaseBase, registered as "Case"), a family member by its prefix and type
// word (CounterFilterVOID, Cast_FLOAT_INT from "Cast_@_INT"), a member of a
// VT_REGISTER_TEMPLATE by its registered name (SwitchInt).
#define VT_REGISTRATION_ORDER_BY_NAME(Name, ...)                                              \
  static const char* const m_##Name##ClassNames[] = {__VA_ARGS__};                            \
  [[maybe_unused]] static const bool m_##Name##RegistrationOrder = VTTypeInitializer::Get().AddOrder( \
      m_##Name##ClassNames, static_cast<s32>(sizeof m_##Name##ClassNames / sizeof m_##Name##ClassNames[0]))

// A provider owned by the registration statement it is written in.
#define VT_PROVIDER(Provider) ([]() -> Provider& { static Provider provider; return provider; }())

// --- Fields (class body).
#define VT_FIELD_GET(Type, Name, ...)                                                                   \
 public:                                                                                                \
  using VTFieldType_##Name = Type;                                                                      \
  static decltype(VTRegistrationDetail::Default<VTFieldType_##Name>(__VA_ARGS__)) VTDefault_##Name() {           \
    return VTRegistrationDetail::Default<VTFieldType_##Name>(__VA_ARGS__);                                  \
  } \
  VTFieldType_##Name* Get##Name() { return &m_##Name; }                                                 \
                                                                                                        \
 protected:                                                                                             \
  VTFieldType_##Name m_##Name = VTRegistrationDetail::Initial<VTFieldType_##Name>(VTDefault_##Name()); \
                                                                                                        \
 public:

#define VT_FIELD(Type, Name, ...)                                                        \
  VT_FIELD_GET(Type, Name __VA_OPT__(, ) __VA_ARGS__)                                   \
  void Set##Name(const VTFieldType_##Name& value) { m_##Name = value; }

#define VT_FIELDS_GET(Type, Name, Count, ...)                                                           \
 public:                                                                                                \
  using VTFieldType_##Name = Type;                                                                      \
  static constexpr s32 VTCount_##Name = Count;                                                          \
  static decltype(VTRegistrationDetail::Default<VTFieldType_##Name>(__VA_ARGS__)) VTDefault_##Name() {           \
    return VTRegistrationDetail::Default<VTFieldType_##Name>(__VA_ARGS__);                                  \
  } \
  VTFieldType_##Name* Get##Name(int i) { return &m_##Name[i]; }                                         \
                                                                                                        \
 protected:                                                                                             \
  VTFieldType_##Name m_##Name[Count] = {};                                                              \
                                                                                                        \
 public:

#define VT_FIELDS(Type, Name, Count, ...)                                                  \
  VT_FIELDS_GET(Type, Name, Count __VA_OPT__(, ) __VA_ARGS__)                             \
  void Set##Name(int i, const VTFieldType_##Name& value) { m_##Name[i] = value; }

// --- Signals (class body).
#define VT_SIGNAL(Type, Name)         \
 protected:                           \
  static inline VTSignal<Type> Name; \
                                      \
 public:

#define VT_SIGNALS(Type, Name)         \
 protected:                            \
  static inline VTSignals<Type> Name; \
                                       \
 public:

// --- Registration lines (the block).
#define VT_PROP_AS(Name, Provider, Flags)                                                      \
  r.template FixedProperty<&Self::Get##Name, &Self::Set##Name>(#Name, VT_PROVIDER(Provider), Flags, \
                                                               Self::VTDefault_##Name())
#define VT_PROP(Name, Flags) VT_PROP_AS(Name, VTProviderFor<typename Self::VTFieldType_##Name>, Flags)
// An inherited field with a default of this class's own.
#define VT_PROP_DEFAULT(Name, Flags, ...)                                                                    \
  r.template FixedProperty<&Self::Get##Name, &Self::Set##Name>(                                            \
       #Name, VT_PROVIDER(VTProviderFor<typename Self::VTFieldType_##Name>), Flags,                        \
       VTRegistrationDetail::Default<typename Self::VTFieldType_##Name>(__VA_ARGS__))                      \
      .OwnDefault()

#define VT_PROPS_NAMED_AS(Name, Pattern, First, Provider, Flags)                                        \
  r.Properties(Pattern, Self::VTCount_##Name, First, &Self::Get##Name, &Self::Set##Name, VT_PROVIDER(Provider), \
               Flags, Self::VTDefault_##Name())
#define VT_PROPS_NAMED(Name, Pattern, First, Flags) \
  VT_PROPS_NAMED_AS(Name, Pattern, First, VTProviderFor<typename Self::VTFieldType_##Name>, Flags)
#define VT_PROPS_AS(Name, Provider, Flags) VT_PROPS_NAMED_AS(Name, #Name, 0, Provider, Flags)
#define VT_PROPS(Name, Flags) VT_PROPS_NAMED(Name, #Name, 0, Flags)

// A processable class's own members, in one line at the head of its block:
// "originalProcessEnabled" (saved state; VT_PROCESSABLE_AS names its
// flags), "processEnabled" (saved), the slots "enableProcess" and
// "disableProcess", and the queue when one is given. The fields and the
// slot handlers are VTProcessableTarget's, or a class's own
// VT_PROCESSABLE_FIELDS when it is a VTProcessableBase itself.
#define VT_PROCESSABLE(...) VT_PROCESSABLE_AS(kVTSavedState __VA_OPT__(, ) __VA_ARGS__)
#define VT_PROCESSABLE_AS(OriginalFlags, ...)        \
  VT_PROP(originalProcessEnabled, OriginalFlags);    \
  VT_PROP(processEnabled, kVTSaved);                 \
  r.Slot("enableProcess", &Self::OnenableProcess);   \
  r.Slot("disableProcess", &Self::OndisableProcess) __VA_OPT__(; r.Queue(__VA_ARGS__))

// The class body of a VTProcessableBase that is not a VTProcessableTarget:
// the two enabled fields, the base's accessors of them and the slot
// handlers (leaves the access public).
#define VT_PROCESSABLE_FIELDS                                                        \
  VT_FIELD(bool, originalProcessEnabled, false)                                      \
  VT_FIELD(bool, processEnabled, false)                                              \
  bool& GetOriginalProcessEnabledRef() override { return m_originalProcessEnabled; } \
  bool& GetProcessEnabledRef() override { return m_processEnabled; }                 \
  void OnenableProcess() { EnableProcess(); }                                        \
  void OndisableProcess() { DisableProcess(); }

#define VT_SIG(Name) r.Signal(Self::Name, #Name)
#define VT_SIGS(Name, Count) r.Signals(Self::Name, #Name, Count)

// In the class body: the registration's declarations (leaves the access
// public). m_VTTypeAdded is defined by the template forms only
// (VT_REGISTER_TEMPLATE, VT_REGISTER_FAMILY_TEMPLATE): its initializer adds
// an instantiated member to VTTypeInitializer.
#define VT_TARGET(Class, BaseClass)                                                                      \
 public:                                                                                                 \
  using Self = Class;                                                                                    \
  using Super = BaseClass;                                                                               \
  static VTTargetDesc* GetDescStatic();                                                                  \
  static void SetupTargetDesc(VTTargetDesc* desc, bool* registeredFlag);                                 \
  static void RegisterMembers(VTRegistrar<Class>& r);                                                    \
  static VTTarget* Create(VTEngine* engine, VTTargetDesc* desc, s32 variantSize, const VTStr& name,      \
                          bool initialize);                                                              \
  [[maybe_unused]] static const bool m_VTTypeAdded;

// In one source file, followed by the registration block.
#define VT_REGISTER(Class, RegisteredName)                                                                \
  [[maybe_unused]] static const bool m_##Class##Registered =                                              \
      VTTypeInitializer::Get().Add(&Class::GetDescStatic, VTRegistrationKey{#Class});                     \
  VTTargetDesc* Class::GetDescStatic() { return VTDescStatic<Class>(); }                                  \
  VTTarget* Class::Create(VTEngine* engine, VTTargetDesc* desc, s32 variantSize, const VTStr& name,       \
                          bool initialize) {                                                              \
    return VTTarget::CreateObject<Class>(engine, desc, variantSize, name, initialize);                    \
  }                                                                                                       \
  void Class::SetupTargetDesc(VTTargetDesc* desc, bool* registeredFlag) {                                 \
    VTRegistrar<Class> r(*desc, registeredFlag, VTStr::Ref(RegisteredName), #Class);                      \
    desc->hooks = VT_DETAIL_HOOKS(Class);                                                                 \
    RegisterMembers(r);                                                                                   \
    r.Register();                                                                                         \
  }                                                                                                       \
  void Class::RegisterMembers([[maybe_unused]] VTRegistrar<Class>& r)

// A class template over the value type, registered for each of the types
// that follow the prefix; in the block the type is V.
#define VT_REGISTER_FAMILY(Class, Prefix, ...)                                                            \
  [[maybe_unused]] static const bool m_##Class##FamilyRegistered = VTRegisterFamily<Class, __VA_ARGS__>(Prefix); \
  VT_DETAIL_TEMPLATE_REGISTRATION(Class, (VTFamilyName<Class<V>, V>(Prefix)))

// A typed family that other subsystems extend with value types of their
// own, so that a header holds it: each source file that instantiates a
// member (template class Class<s64>;) adds it to VTTypeInitializer, under
// the prefix and the type's word as VT_REGISTER_FAMILY names it.
#define VT_REGISTER_FAMILY_TEMPLATE(Class, Prefix)                                                        \
  template <class V>                                                                                      \
  const bool Class<V>::m_VTTypeAdded =                                                                    \
      VTTypeInitializer::Get().Add(&Class<V>::GetDescStatic, VTRegistrationKey{Prefix, VTTypeWord<V>::kWord}); \
  VT_DETAIL_TEMPLATE_REGISTRATION(Class, (VTFamilyName<Class<V>, V>(Prefix)))

// A class template over one type V whose members register under names that
// V gives rather than a type word: NameOfV is an expression over V that
// yields the registered name as a literal C text (AliasName<V>::kName,
// SwitchName<V>::kName); orders name the member by it. As with
// VT_REGISTER_FAMILY_TEMPLATE, each explicit instantiation (template class
// Class<X>;) adds its member, and a header may hold the registration, so
// that other subsystems instantiate the template for types of their own.
#define VT_REGISTER_TEMPLATE(Class, NameOfV)                                                              \
  template <class V>                                                                                      \
  const bool Class<V>::m_VTTypeAdded =                                                                    \
      VTTypeInitializer::Get().Add(&Class<V>::GetDescStatic, VTRegistrationKey{NameOfV});                 \
  VT_DETAIL_TEMPLATE_REGISTRATION(Class, VTStr::Ref(NameOfV))

// The members that the template forms define (RegisteredName: an
// expression over V that gives the VTStr), followed by the block.
#define VT_DETAIL_TEMPLATE_REGISTRATION(Class, RegisteredName)                                                  \
  template <class V>                                                                                      \
  VTTargetDesc* Class<V>::GetDescStatic() {                                                               \
    return VTDescStatic<Class<V>>();                                                                      \
  }                                                                                                       \
  template <class V>                                                                                      \
  VTTarget* Class<V>::Create(VTEngine* engine, VTTargetDesc* desc, s32 variantSize, const VTStr& name,    \
                             bool initialize) {                                                           \
    return VTTarget::CreateObject<Class<V>>(engine, desc, variantSize, name, initialize);                 \
  }                                                                                                       \
  template <class V>                                                                                      \
  void Class<V>::SetupTargetDesc(VTTargetDesc* desc, bool* registeredFlag) {                              \
    VTRegistrar<Class<V>> r(*desc, registeredFlag, RegisteredName, #Class);                               \
    desc->hooks = VT_DETAIL_HOOKS(Class<V>);                                                              \
    RegisterMembers(r);                                                                                   \
    r.Register();                                                                                         \
  }                                                                                                       \
  template <class V>                                                                                      \
  void Class<V>::RegisterMembers([[maybe_unused]] VTRegistrar<Class<V>>& r)
