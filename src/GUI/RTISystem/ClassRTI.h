#pragma once
// Reflective classes: every object that a GUI configuration file can create
// is described by a class descriptor, found by its registered name in the
// one registry. A descriptor knows the class's ancestors, the properties a
// configuration may set and the interfaces an object can be viewed through,
// and it makes and destroys instances. An untyped object travels as a
// cObjectPtr: its address together with its descriptor.
//
// Declaring a class: one line in the class body, one registration block in
// its source file, one line per member there (the property kind comes from
// the member's C++ type):
//
//   // Dial.h
//   class cDial : public cWidget {
//     GUI_CLASS(cDial, cWidget)               // s_ClassRTI, GetClass, factory
//     GUI_MEMBER(s32, Steps, 8)               // s32 m_Steps = 8
//     GUI_MEMBER(Rv::String, Title)           // Rv::String m_Title
//     Rv::DynamicArray<cDialStop*> m_Stops;
//     void SetAngle(f32 degrees);
//   };
//
//   // Dial.cpp
//   GUI_REGISTER(cDial, "cDial") {
//     GUI_PROP(Steps);                        // "Steps", s16/s32/bool/f32/... parsed
//     GUI_PROP(Title);                        // "Title", the text
//     r.Prop("Stops", &Self::m_Stops);        // objects inline or by reference
//     r.Setter("Angle", &Self::SetAngle);     // the setter gets the parsed value
//     r.Interface<cTouchable>();              // cObjectPtr::GetInterface<cTouchable>()
//     r.InterfacePart<cTouchable, &Self::m_Touch>();  // or a member part
//     r.InterfaceCall<cTouchable, &Self::GetTouch>();  // or what a (virtual) member returns
//   }
//
// - GUI_CLASS(C, P) declares a concrete class below P; the root of a tree
//   uses GUI_ROOT_CLASS(C); abstract and interface classes use
//   GUI_ABSTRACT_CLASS(C, P) / GUI_ABSTRACT_ROOT_CLASS(C) (no factory;
//   they serve IsInstanceOf and GetInterface). A family that reads its
//   configuration its own way names its descriptor class in its root
//   (GUI_FAMILY_ROOT_CLASS(C, Descriptor)); every class below takes it.
//   One class of a family that reads its entries differently again names
//   its own (GUI_CLASS_WITH_RTI(C, P, Descriptor)).
// - GUI_REGISTER(C, "name") defines the descriptor and the block; the
//   block first registers P's parents, properties and interfaces into the
//   same descriptor, then its own lines. r is the tRTIRegistrar<C>.
// - Properties: GUI_PROP(Name) registers m_Name as "Name"; r.Prop("Name",
//   &Self::m_X) any member (an Rv::EmbeddedString<N> holds a name: a
//   longer text is refused with a message); r.Setter("Name", &Self::SetX) a setter taking a
//   value (u32, s32, s16, s8, bool, f32, s64, u64, Rv::String, const
//   Rv::String&, const Rv::PureString&) or an object pointer;
//   r.InterfaceArray("Name", &Self::m_Items) a DynamicArray<I*> of an
//   interface class; r.Function("Name", &Self::F) a callable found through
//   cObjectPtr::GetProperty, never set from a configuration.
// - The registry is initialised once at start-up (cClassRTIRegistry::
//   Initialize), after every descriptor has registered itself.
#include "rv/Config.h"
#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

#include <type_traits>

class cClassRTIBase;
class cConfigSerializer;
class cRTIProperty;
template <class C>
class tRTIRegistrar;

// An object together with its class descriptor; the null pair is no object.
struct cObjectPtr {
  void* m_Object = nullptr;
  cClassRTIBase* m_Class = nullptr;

  cObjectPtr() = default;
  cObjectPtr(void* object, cClassRTIBase* rti) : m_Object(object), m_Class(rti) {}
  bool IsNull() const { return m_Object == nullptr; }

  void SerializeFrom(const Rv::ConfigNode& node, bool childEntries, cConfigSerializer* serializer);
  void SerializeFrom(const Rv::ConfigValue& value, bool childEntries, cConfigSerializer* serializer);
  void SerializeCustom(const Rv::ConfigNode& node, cConfigSerializer* serializer);
  cRTIProperty* GetProperty(const Rv::PureString& name) const;
  bool IsInstanceOf(const cClassRTIBase* rti) const;
  // The view of the object through an interface class (or through an
  // ancestor class), or the null pair.
  cObjectPtr GetInterface(const cClassRTIBase* interfaceClass) const;
  template <class I>
  I* GetInterface() const {
    return static_cast<I*>(GetInterface(&I::s_ClassRTI).m_Object);
  }
  // Destroys the object through its descriptor; the pair is null after it.
  void Delete();
};

// An interface an object can be viewed through: the interface's descriptor
// and the cast to the interface part of an object (of the class at base
// bytes into the registered object).
class cInterfaceDefinitionBase {
 public:
  using Cast = void* (*)(void*);
  cInterfaceDefinitionBase(const cClassRTIBase& interfaceClass, Cast cast, s32 base = 0)
      : m_Interface(&interfaceClass), m_Cast(cast), m_Base(base) {}
  const cClassRTIBase* GetInterfaceClass() const { return m_Interface; }
  bool Implements(const cClassRTIBase* rti) const;
  // One interface class is an instance of the other.
  bool Conflict(const cInterfaceDefinitionBase* other) const;
  cObjectPtr Apply(cObjectPtr object) const;

 private:
  const cClassRTIBase* m_Interface;
  Cast m_Cast;
  s32 m_Base;
};

template <class C, class I>
void* GetInterfaceStaticImpl(void* object) {
  return static_cast<I*>(static_cast<C*>(object));
}
template <class C, class I, auto Member>
void* GetInterfaceMemberImpl(void* object) {
  return static_cast<I*>(&(static_cast<C*>(object)->*Member));
}
template <class C, class I, auto Function>
void* GetInterfaceCallImpl(void* object) {
  return static_cast<I*>((static_cast<C*>(object)->*Function)());
}

class cClassRTIBase {
 public:
  // Registers the descriptor.
  explicit cClassRTIBase(const Rv::PureString& name);
  virtual ~cClassRTIBase();
  cClassRTIBase(const cClassRTIBase&) = delete;
  cClassRTIBase& operator=(const cClassRTIBase&) = delete;

  virtual void InitClass() = 0;
  virtual cObjectPtr CreateObject() const = 0;
  virtual void DestroyObject(cObjectPtr& object) const = 0;
  virtual bool IsInstanceOf(const cClassRTIBase* rti) const = 0;
  virtual void SerializeFrom(cObjectPtr object, const Rv::ConfigNode& node, bool childEntries,
                             cConfigSerializer* serializer) = 0;
  virtual void SerializeFrom(cObjectPtr object, const Rv::ConfigValue& value, bool childEntries,
                             cConfigSerializer* serializer) = 0;
  virtual void SerializeCustom(cObjectPtr, const Rv::ConfigNode&, cConfigSerializer*) {}
  virtual void PostSerialize(cObjectPtr, cConfigSerializer*) {}
  // Called by the serializer once an object is created and known by its
  // name, before any entry is read (families that name their objects after
  // the entry take the name here).
  virtual void OnCreated(cObjectPtr, const Rv::PureString& /*name*/, cConfigSerializer*) {}
  // False for abstract and interface classes.
  virtual bool IsCreatable() const { return false; }
  // The address of the rti part of an object of this class (this class or
  // an ancestor), or null.
  virtual void* CastTo(void* object, const cClassRTIBase* rti) const;

  Rv::PureString GetName() const { return m_Name; }
  bool IsInitialized() const { return m_Initialized; }

  cRTIProperty* GetProperty(const Rv::PureString& name) const;
  s32 FindProperty(const Rv::PureString& name) const;
  s32 GetPropertyCount() const { return m_Properties.count(); }
  cRTIProperty* GetPropertyAt(s32 i) const { return m_Properties[i]; }
  // Takes ownership. replace: a property of the same name gives up its
  // index (and is destroyed); otherwise the new one is appended.
  void AddProperty(cRTIProperty* property, bool replace = false);

  // Takes ownership. Definitions that conflict with it are destroyed.
  void AddInterface(cInterfaceDefinitionBase* definition, bool = false);
  cInterfaceDefinitionBase* FindInterfaceDefinition(const cClassRTIBase* interfaceClass) const;
  cObjectPtr GetInterface(cObjectPtr object, const cClassRTIBase* interfaceClass) const;
  s32 GetInterfaceCount() const { return m_Interfaces.count(); }

  // Frees the properties and interfaces.
  void Destroy();

 protected:
  bool m_Initialized = false;

 private:
  Rv::PureString m_Name;
  Rv::DynamicArray<cRTIProperty*> m_Properties;
  Rv::DynamicArray<cInterfaceDefinitionBase*> m_Interfaces;
};

// A descriptor with ancestors: every ancestor, flattened into one list,
// each with the byte offset of its part in an object of this class.
class tChildRTIClass : public cClassRTIBase {
 public:
  using cClassRTIBase::cClassRTIBase;
  bool IsInstanceOf(const cClassRTIBase* rti) const override;
  void* CastTo(void* object, const cClassRTIBase* rti) const override;
  void AddParent(cClassRTIBase* parent, s32 offset);
  s32 GetParentCount() const { return m_Parents.count(); }
  cClassRTIBase* GetParent(s32 i) const { return m_Parents[i].rti; }

  // The serializer's loop over a struct's entries.
  void SerializeFrom(cObjectPtr object, const Rv::ConfigNode& node, bool childEntries,
                     cConfigSerializer* serializer) override;
  void SerializeFrom(cObjectPtr object, const Rv::ConfigValue& value, bool childEntries,
                     cConfigSerializer* serializer) override;

 private:
  struct Parent {
    cClassRTIBase* rti;
    s32 offset;
  };
  Rv::DynamicArray<Parent> m_Parents;
};

// A concrete class: its registration block and factory.
class tClassRTI : public tChildRTIClass {
 public:
  using InitFunction = void (*)(cClassRTIBase*);
  using CreateFunction = cObjectPtr (*)();
  using DestroyFunction = void (*)(cObjectPtr&);
  tClassRTI(const Rv::PureString& name, InitFunction init, CreateFunction create, DestroyFunction destroy)
      : tChildRTIClass(name), m_Init(init), m_Create(create), m_Destroy(destroy) {}

  void InitClass() override;
  cObjectPtr CreateObject() const override { return m_Create ? m_Create() : cObjectPtr(); }
  void DestroyObject(cObjectPtr& object) const override;
  bool IsCreatable() const override { return m_Create != nullptr; }

 private:
  InitFunction m_Init;
  CreateFunction m_Create;
  DestroyFunction m_Destroy;
};

// An abstract or interface class: it knows its ancestors (so that
// IsInstanceOf and interface conflicts hold across interface trees) but
// makes no objects.
class tAbstractClassRTI : public tChildRTIClass {
 public:
  using InitFunction = void (*)(cClassRTIBase*);
  tAbstractClassRTI(const Rv::PureString& name, InitFunction init, void*, void*)
      : tChildRTIClass(name), m_Init(init) {}
  void InitClass() override;
  cObjectPtr CreateObject() const override { return cObjectPtr(); }
  void DestroyObject(cObjectPtr& object) const override { object = cObjectPtr(); }

 private:
  InitFunction m_Init;
};

// The one registry of descriptors, created on first use so that
// descriptors of any file can register from their static initialisers.
class cClassRTIRegistry {
 public:
  static cClassRTIRegistry& GetInstance();
  void Register(cClassRTIBase* rti) { m_Classes.add(rti); }
  void Unregister(cClassRTIBase* rti);
  // Runs InitClass of every descriptor, in registration order; once.
  void Initialize();
  bool IsInitialized() const { return m_Initialized; }
  // The descriptor of exactly that name (case-sensitive), or null.
  cClassRTIBase* GetClass(const Rv::PureString& name) const;
  s32 GetClassCount() const { return m_Classes.count(); }
  cClassRTIBase* GetClassAt(s32 i) const { return m_Classes[i]; }

 private:
  Rv::DynamicArray<cClassRTIBase*> m_Classes;
  bool m_Initialized = false;
};

// Conversions of property texts (the C library's rules, any locale).
namespace GuiValue {
// "true"/"True"/"TRUE" and "false"/"False"/"FALSE"; otherwise a number,
// non-zero true (a word reads as 0).
bool toBool(const Rv::PureString& text);
template <class T>
T toNumber(const Rv::PureString& text) {
  if constexpr (std::is_same_v<T, bool>) {
    return toBool(text);
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(text.asFloat());
  } else if constexpr (std::is_same_v<T, u64>) {
    return text.asU64();
  } else if constexpr (std::is_same_v<T, s64>) {
    return text.asS64();
  } else if constexpr (std::is_same_v<T, u32>) {
    return text.asU32();
  } else {
    // s32, and s16 and s8 cut to their width.
    return static_cast<T>(text.asS32());
  }
}
}  // namespace GuiValue

// The byte offset of the P part in an object of class C.
template <class C, class P>
s32 BaseOffsetOf() {
  if constexpr (std::is_same_v<C, P>) {
    return 0;
  } else {
    alignas(C) static unsigned char probe[sizeof(C)];
    C* object = reinterpret_cast<C*>(probe);
    return static_cast<s32>(reinterpret_cast<unsigned char*>(static_cast<P*>(object)) - probe);
  }
}

#define GUI_CLASS_COMMON_(C)                                              \
 public:                                                                  \
  using Self = C;                                                         \
  static void InitClass(tRTIRegistrar<C>& r);                             \
  static void InitClassOwn(tRTIRegistrar<C>& r);                          \
  static void InitClassRTI(cClassRTIBase* rti);

#define GUI_FACTORY_(C)                                                   \
  static cObjectPtr CreateObject() { return cObjectPtr(new C(), &C::s_ClassRTI); } \
  static void DestroyObject(cObjectPtr& object) {                         \
    delete static_cast<C*>(object.m_Object);                              \
    object = cObjectPtr();                                                \
  }
#define GUI_NO_FACTORY_(C)                                                \
  static constexpr void* CreateObject = nullptr;                          \
  static constexpr void* DestroyObject = nullptr;

// The declarations of class C below P (void for a root), whose descriptor
// is Rti and whose concrete descendants take Family.
#define GUI_DECLARE_(C, P, Family, Rti, VIRTUAL, OVERRIDE, FACTORY)       \
  GUI_CLASS_COMMON_(C)                                                    \
  using Base = P;                                                         \
  using FamilyRTI = Family;                                               \
  static Rti s_ClassRTI;                                                  \
  VIRTUAL cClassRTIBase* GetClass() const OVERRIDE { return &s_ClassRTI; } \
  FACTORY(C)

#define GUI_FAMILY_ROOT_CLASS(C, Descriptor) GUI_DECLARE_(C, void, Descriptor, FamilyRTI, virtual, , GUI_FACTORY_)
#define GUI_ROOT_CLASS(C) GUI_FAMILY_ROOT_CLASS(C, tClassRTI)
#define GUI_CLASS(C, P) GUI_DECLARE_(C, P, P::FamilyRTI, FamilyRTI, , override, GUI_FACTORY_)
#define GUI_CLASS_WITH_RTI(C, P, Descriptor) GUI_DECLARE_(C, P, Descriptor, Descriptor, , override, GUI_FACTORY_)
// FamilyRTI names the descriptor of a family's concrete classes below it.
#define GUI_ABSTRACT_FAMILY_ROOT_CLASS(C, Descriptor) \
  GUI_DECLARE_(C, void, Descriptor, tAbstractClassRTI, virtual, , GUI_NO_FACTORY_)
#define GUI_ABSTRACT_ROOT_CLASS(C) GUI_ABSTRACT_FAMILY_ROOT_CLASS(C, tClassRTI)
#define GUI_ABSTRACT_CLASS(C, P) GUI_DECLARE_(C, P, P::FamilyRTI, tAbstractClassRTI, , override, GUI_NO_FACTORY_)

// A member with its default (none: the type's default).
#define GUI_MEMBER(Type, Name, ...) Type m_##Name{__VA_ARGS__};

// The descriptor and the registration block of C, registered as Name.
#define GUI_REGISTER(C, Name)                                                              \
  decltype(C::s_ClassRTI) C::s_ClassRTI(Rv::PureString(Name), &C::InitClassRTI,           \
                                        C::CreateObject, C::DestroyObject);               \
  void C::InitClassRTI(cClassRTIBase* rti) {                                               \
    tRTIRegistrar<C> r(rti, 0);                                                            \
    C::InitClass(r);                                                                       \
  }                                                                                        \
  void C::InitClass(tRTIRegistrar<C>& r) {                                                 \
    r.template Parent<C::Base>();                                                          \
    C::InitClassOwn(r);                                                                    \
  }                                                                                        \
  void C::InitClassOwn([[maybe_unused]] tRTIRegistrar<C>& r)

#define GUI_PROP(Name) r.Prop(#Name, &Self::m_##Name)
