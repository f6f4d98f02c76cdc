#pragma once
// Reflective classes of the configuration files, as far as the shell's own
// classes need them (the game configuration and the preview-table records):
// a class descriptor names its class, makes and destroys its objects and
// lists its properties; the registry finds a descriptor by name. The GUI
// framework extends these with its own classes and property kinds.
//
// A class declares one static descriptor and registers its properties in
// its InitClass:
//
//   tClassRTI<cFoo> cFoo::s_ClassRTI("cFoo", &cFoo::InitClass);
//   void cFoo::InitClass(cClassRTIBase& rti) {
//     rti.AddProperty(new tSimpleRTIProperty<cFoo, s32>("Count", &cFoo::m_Count));
//     rti.AddProperty(new tManualRTIProperty<cFoo>("Title", &cFoo::SetTitle));
//   }
#include "Game/ConfigSerializer.h"

#include "rv/Config.h"
#include "rv/DynamicArray.h"
#include "rv/Format.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

#include <type_traits>

class cClassRTIBase;
class cConfigSerializer;

class cRTIProperty {
 public:
  explicit cRTIProperty(const char* name) : m_Name(name) {}
  virtual ~cRTIProperty() = default;
  cRTIProperty(const cRTIProperty&) = delete;
  cRTIProperty& operator=(const cRTIProperty&) = delete;

  Rv::PureString GetName() const { return m_Name; }
  // Reads the entry's value into the object's property.
  virtual void Serialize(void* object, const Rv::ConfigValue& value, cConfigSerializer& serializer) const = 0;
  // Stores a referenced object into the property (array kinds: the first
  // empty slot, else appended).
  virtual void ResolveReference(void*, cObjectPtr) const {}

 private:
  Rv::PureString m_Name;
};

class cClassRTIBase {
 public:
  using InitFunction = void (*)(cClassRTIBase&);
  using CreateFunction = cObjectPtr (*)();
  using DestroyFunction = void (*)(cObjectPtr&);

  // Registers the descriptor with the registry.
  cClassRTIBase(const char* name, InitFunction init, CreateFunction create, DestroyFunction destroy);
  virtual ~cClassRTIBase();
  cClassRTIBase(const cClassRTIBase&) = delete;
  cClassRTIBase& operator=(const cClassRTIBase&) = delete;

  Rv::PureString GetName() const { return m_Name; }
  // Runs the class's property registration once.
  void Initialize();
  bool IsInitialized() const { return m_Initialized; }
  // Takes ownership.
  void AddProperty(cRTIProperty* property) { m_Properties.add(property); }
  // The property of that name, or null.
  const cRTIProperty* FindProperty(const Rv::PureString& name) const;
  s32 GetPropertyCount() const { return m_Properties.count(); }
  const cRTIProperty* GetProperty(s32 i) const { return m_Properties[i]; }

  cObjectPtr CreateObject() const { return m_Create ? m_Create() : cObjectPtr(); }
  void DestroyObject(cObjectPtr& object) const {
    if (m_Destroy && object.m_Object) m_Destroy(object);
  }

 private:
  Rv::PureString m_Name;
  InitFunction m_Init;
  CreateFunction m_Create;
  DestroyFunction m_Destroy;
  bool m_Initialized = false;
  Rv::DynamicArray<cRTIProperty*> m_Properties;
};

// The descriptor of class C: its objects are made with new C and deleted
// through C's destructor.
template <class C>
class tClassRTI : public cClassRTIBase {
 public:
  tClassRTI(const char* name, InitFunction init) : cClassRTIBase(name, init, &Create, &Destroy) {}

 private:
  static cObjectPtr Create();
  static void Destroy(cObjectPtr& object) {
    delete static_cast<C*>(object.m_Object);
    object = cObjectPtr();
  }
};

template <class C>
cObjectPtr tClassRTI<C>::Create() {
  cObjectPtr object;
  object.m_Object = new C();
  object.m_Class = &C::s_ClassRTI;
  return object;
}

// The single registry of the descriptors.
class cClassRTIRegistry {
 public:
  static cClassRTIRegistry& GetInstance();
  void Register(cClassRTIBase* rti);
  void Unregister(cClassRTIBase* rti);
  // Runs the property registration of every registered class.
  void Initialize();
  // The descriptor of that class name, or null.
  cClassRTIBase* Find(const Rv::PureString& name) const;

 private:
  Rv::DynamicArray<cClassRTIBase*> m_Classes;
};

// Conversions of property texts: decimal numbers ("C" locale), bools as
// "true"/"false" or a number (nonzero: true).
namespace GuiValue {
bool toBool(const Rv::PureString& text);
template <class T>
T toNumber(const Rv::PureString& text) {
  if constexpr (std::is_same_v<T, f32>) {
    return text.asFloat();
  } else if constexpr (std::is_same_v<T, u64>) {
    return text.asU64();
  } else if constexpr (std::is_same_v<T, s64>) {
    return text.asS64();
  } else if constexpr (std::is_same_v<T, u32>) {
    return text.asU32();
  } else {
    return static_cast<T>(text.asS32());
  }
}
}  // namespace GuiValue

// A number or bool member, read from a text.
template <class C, class T>
class tSimpleRTIProperty : public cRTIProperty {
 public:
  tSimpleRTIProperty(const char* name, T C::*member) : cRTIProperty(name), m_Member(member) {}
  void Serialize(void* object, const Rv::ConfigValue& value, cConfigSerializer& serializer) const override;

 private:
  T C::*m_Member;
};

// A member of a class type assigned from the text (Rv::String).
template <class C, class T>
class tComplexRTIProperty : public cRTIProperty {
 public:
  tComplexRTIProperty(const char* name, T C::*member) : cRTIProperty(name), m_Member(member) {}
  void Serialize(void* object, const Rv::ConfigValue& value, cConfigSerializer& serializer) const override;

 private:
  T C::*m_Member;
};

// A property set through a setter that takes the text; it has no getter.
template <class C>
class tManualRTIProperty : public cRTIProperty {
 public:
  using Setter = void (C::*)(const Rv::PureString&);
  tManualRTIProperty(const char* name, Setter setter) : cRTIProperty(name), m_Setter(setter) {}
  void Serialize(void* object, const Rv::ConfigValue& value, cConfigSerializer& serializer) const override;

 private:
  Setter m_Setter;
};

// An owned list of child objects of class E. Each structure element makes
// a new E named "<property>:<index>"; each text element is a reference to
// an object defined elsewhere, kept as an empty slot until it is resolved.
template <class C, class E>
class tPtrDynamicArrayRTIProperty : public cRTIProperty {
 public:
  tPtrDynamicArrayRTIProperty(const char* name, Rv::DynamicArray<E*> C::*member)
      : cRTIProperty(name), m_Member(member) {}
  void Serialize(void* object, const Rv::ConfigValue& value, cConfigSerializer& serializer) const override;
  void ResolveReference(void* object, cObjectPtr target) const override;

 private:
  Rv::DynamicArray<E*> C::*m_Member;
};

template <class C, class T>
void tSimpleRTIProperty<C, T>::Serialize(void* object, const Rv::ConfigValue& value, cConfigSerializer& serializer) const {
  const Rv::PureString text = serializer.GetValue(value);
  if (text.isNull()) return;
  if constexpr (std::is_same_v<T, bool>) {
    static_cast<C*>(object)->*m_Member = GuiValue::toBool(text);
  } else {
    static_cast<C*>(object)->*m_Member = GuiValue::toNumber<T>(text);
  }
}

template <class C, class T>
void tComplexRTIProperty<C, T>::Serialize(void* object, const Rv::ConfigValue& value, cConfigSerializer& serializer) const {
  const Rv::PureString text = serializer.GetValue(value);
  if (!text.isNull()) static_cast<C*>(object)->*m_Member = text;
}

template <class C>
void tManualRTIProperty<C>::Serialize(void* object, const Rv::ConfigValue& value, cConfigSerializer& serializer) const {
  const Rv::PureString text = serializer.GetValue(value);
  if (!text.isNull()) (static_cast<C*>(object)->*m_Setter)(text);
}

template <class C, class E>
void tPtrDynamicArrayRTIProperty<C, E>::Serialize(void* object, const Rv::ConfigValue& value,
                                                  cConfigSerializer& serializer) const {
  Rv::DynamicArray<E*>& list = static_cast<C*>(object)->*m_Member;
  const s32 n = value.count();
  for (s32 i = 0; i < n; ++i) {
    const Rv::ConfigValue& element = value[i];
    if (element.isStruct()) {
      Rv::String name;
      name.format("%n:%n", GetName(), i);
      cObjectPtr child;
      child.m_Object = new E();
      child.m_Class = &E::s_ClassRTI;
      list.add(static_cast<E*>(child.m_Object));
      serializer.FillObject(name, *element.structure(), child);
    } else if (element.isString()) {
      list.add(nullptr);
      serializer.AddReference(object, this, element.string());
    }
  }
}

template <class C, class E>
void tPtrDynamicArrayRTIProperty<C, E>::ResolveReference(void* object, cObjectPtr target) const {
  if (!target.m_Object || target.m_Class != &E::s_ClassRTI) return;
  Rv::DynamicArray<E*>& list = static_cast<C*>(object)->*m_Member;
  for (E*& slot : list) {
    if (!slot) {
      slot = static_cast<E*>(target.m_Object);
      return;
    }
  }
  list.add(static_cast<E*>(target.m_Object));
}
