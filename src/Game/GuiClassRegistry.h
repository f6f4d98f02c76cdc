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
//
// The property kinds, which read their values through the configuration
// serializer, are in Game/GuiClassProperties.h.
#include "rv/Config.h"
#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

#include <type_traits>

class cClassRTIBase;
class cConfigSerializer;

// An object together with its class descriptor.
struct cObjectPtr {
  void* m_Object = nullptr;
  cClassRTIBase* m_Class = nullptr;
  bool IsNull() const { return m_Object == nullptr; }
};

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
