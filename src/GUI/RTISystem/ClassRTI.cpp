/*
 * Describes classes at run time, so that configuration entries reach an object's properties by
 * name and an object can be viewed as one of its interfaces or parents. A cObjectPtr pairs an
 * object with its class description and forwards calls to it; without a class they do nothing or
 * return an empty result. Descriptions join the registry on construction, but their init callbacks
 * wait until the registry's Initialize runs InitClass on each.
 */
#include "GUI/RTISystem/ClassRTI.h"

#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"

// cObjectPtr

void cObjectPtr::SerializeFrom(const Rv::ConfigNode& node, bool childEntries, cConfigSerializer* serializer) {
  if (m_Class) m_Class->SerializeFrom(*this, node, childEntries, serializer);
}

void cObjectPtr::SerializeFrom(const Rv::ConfigValue& value, bool childEntries, cConfigSerializer* serializer) {
  if (m_Class) m_Class->SerializeFrom(*this, value, childEntries, serializer);
}

void cObjectPtr::SerializeCustom(const Rv::ConfigNode& node, cConfigSerializer* serializer) {
  if (m_Class) m_Class->SerializeCustom(*this, node, serializer);
}

cRTIProperty* cObjectPtr::GetProperty(const Rv::PureString& name) const {
  return m_Class ? m_Class->GetProperty(name) : nullptr;
}

bool cObjectPtr::IsInstanceOf(const cClassRTIBase* rti) const { return m_Class && m_Class->IsInstanceOf(rti); }

cObjectPtr cObjectPtr::GetInterface(const cClassRTIBase* interfaceClass) const {
  if (IsNull() || !m_Class) return cObjectPtr();
  // Interface definitions are tried before parent classes, so a definition wins when both could
  // answer.
  cObjectPtr view = m_Class->GetInterface(*this, interfaceClass);
  if (!view.IsNull()) return view;
  // A class is also viewed as any of its ancestors.
  if (void* part = m_Class->CastTo(m_Object, interfaceClass)) {
    return cObjectPtr(part, const_cast<cClassRTIBase*>(interfaceClass));
  }
  return cObjectPtr();
}

void cObjectPtr::Delete() {
  if (IsNull() || !m_Class) {
    *this = cObjectPtr();
    return;
  }
  m_Class->DestroyObject(*this);
  *this = cObjectPtr();
}

// cInterfaceDefinitionBase

bool cInterfaceDefinitionBase::Implements(const cClassRTIBase* rti) const { return m_Interface->IsInstanceOf(rti); }

// The test runs in both directions: definitions conflict when their interfaces are the same or
// when either one descends from the other.
bool cInterfaceDefinitionBase::Conflict(const cInterfaceDefinitionBase* other) const {
  return m_Interface->IsInstanceOf(other->m_Interface) || other->m_Interface->IsInstanceOf(m_Interface);
}

cObjectPtr cInterfaceDefinitionBase::Apply(cObjectPtr object) const {
  if (object.IsNull()) return cObjectPtr();
  // m_Base is a byte offset into the object, applied before m_Cast makes the interface pointer.
  // The result carries the definition's own interface class, which may be a descendant of the one
  // asked for in GetInterface.
  void* part = static_cast<unsigned char*>(object.m_Object) + m_Base;
  return cObjectPtr(m_Cast(part), const_cast<cClassRTIBase*>(m_Interface));
}

// cClassRTIBase

cClassRTIBase::cClassRTIBase(const Rv::PureString& name) : m_Name(name) {
  cClassRTIRegistry::GetInstance().Register(this);
}

cClassRTIBase::~cClassRTIBase() {
  Destroy();
  cClassRTIRegistry::GetInstance().Unregister(this);
}

void* cClassRTIBase::CastTo(void* object, const cClassRTIBase* rti) const { return rti == this ? object : nullptr; }

s32 cClassRTIBase::FindProperty(const Rv::PureString& name) const {
  for (s32 i = 0; i < m_Properties.count(); ++i) {
    if (m_Properties[i]->GetName() == name) return i;
  }
  return -1;
}

cRTIProperty* cClassRTIBase::GetProperty(const Rv::PureString& name) const {
  const s32 i = FindProperty(name);
  return i >= 0 ? m_Properties[i] : nullptr;
}

// The class owns its properties. Replacing deletes the old one and reuses its slot, so the order
// stays. Without replace a second property of the same name goes to the end, where FindProperty,
// which returns the first match, does not reach it.
void cClassRTIBase::AddProperty(cRTIProperty* property, bool replace) {
  if (replace) {
    const s32 i = FindProperty(property->GetName());
    if (i >= 0) {
      delete m_Properties[i];
      m_Properties[i] = property;
      return;
    }
  }
  m_Properties.add(property);
}

void cClassRTIBase::AddInterface(cInterfaceDefinitionBase* definition, bool) {
  // Walking backwards keeps the indices still to visit valid after removeAt. The newcomer
  // displaces every definition it conflicts with.
  for (s32 i = m_Interfaces.count() - 1; i >= 0; --i) {
    if (m_Interfaces[i]->Conflict(definition)) {
      delete m_Interfaces[i];
      m_Interfaces.removeAt(i);
    }
  }
  m_Interfaces.add(definition);
}

cInterfaceDefinitionBase* cClassRTIBase::FindInterfaceDefinition(const cClassRTIBase* interfaceClass) const {
  // Two definitions that do not conflict can still share an ancestor; asked for that ancestor,
  // this returns the one added earlier.
  for (cInterfaceDefinitionBase* definition : m_Interfaces) {
    if (definition->Implements(interfaceClass)) return definition;
  }
  return nullptr;
}

cObjectPtr cClassRTIBase::GetInterface(cObjectPtr object, const cClassRTIBase* interfaceClass) const {
  const cInterfaceDefinitionBase* definition = FindInterfaceDefinition(interfaceClass);
  return definition ? definition->Apply(object) : cObjectPtr();
}

void cClassRTIBase::Destroy() {
  for (cRTIProperty* property : m_Properties) delete property;
  for (cInterfaceDefinitionBase* definition : m_Interfaces) delete definition;
  // Emptying the lists lets Destroy run again without deleting anything twice.
  m_Properties.removeAll();
  m_Interfaces.removeAll();
}

// tChildRTIClass

bool tChildRTIClass::IsInstanceOf(const cClassRTIBase* rti) const {
  if (rti == this) return true;
  for (const Parent& parent : m_Parents) {
    if (parent.rti->IsInstanceOf(rti)) return true;
  }
  return false;
}

void* tChildRTIClass::CastTo(void* object, const cClassRTIBase* rti) const {
  if (rti == this) return object;
  // Without this check a null object plus a parent's offset would come out as a non-null pointer.
  if (!object) return nullptr;
  // Unlike IsInstanceOf, this does not recurse: a class is found only if AddParent recorded it
  // here, with its byte offset from this class.
  for (const Parent& parent : m_Parents) {
    if (parent.rti == rti) return static_cast<unsigned char*>(object) + parent.offset;
  }
  return nullptr;
}

void tChildRTIClass::AddParent(cClassRTIBase* parent, s32 offset) { m_Parents.add(Parent{parent, offset}); }

void tChildRTIClass::SerializeFrom(cObjectPtr object, const Rv::ConfigNode& node, bool childEntries,
                                   cConfigSerializer* serializer) {
  SerializeFrom(object, node.value, childEntries, serializer);
}

void tChildRTIClass::SerializeFrom(cObjectPtr object, const Rv::ConfigValue& value, bool childEntries,
                                   cConfigSerializer* serializer) {
  const Rv::Config* entries = value.structure();
  // A value that is no structure leaves the object unchanged.
  if (!entries) return;
  // A serializer takes over the whole set of entries. Without one, each entry goes to the property
  // of its name or else to SerializeCustom, and childEntries has no effect.
  if (serializer) {
    serializer->ApplyEntries(object, *entries, childEntries);
    return;
  }
  for (const Rv::ConfigNode& node : *entries) {
    if (cRTIProperty* property = GetProperty(node.name)) {
      property->SerializeFrom(object, node, nullptr);
    } else {
      SerializeCustom(object, node, nullptr);
    }
  }
}

// tClassRTI, tAbstractClassRTI

void tClassRTI::InitClass() {
  // The init callback runs once per class, however often the registry is initialized.
  if (m_Initialized) return;
  if (m_Init) m_Init(this);
  m_Initialized = true;
}

void tClassRTI::DestroyObject(cObjectPtr& object) const {
  if (m_Destroy && !object.IsNull()) m_Destroy(object);
  object = cObjectPtr();
}

void tAbstractClassRTI::InitClass() {
  if (m_Initialized) return;
  if (m_Init) m_Init(this);
  m_Initialized = true;
}

// cClassRTIRegistry

cClassRTIRegistry& cClassRTIRegistry::GetInstance() {
  // A function-local static is built on first use, so class objects with static storage can
  // register in whatever order they are constructed. It is also destroyed after them, which keeps
  // Unregister in their destructors valid.
  static cClassRTIRegistry registry;
  return registry;
}

void cClassRTIRegistry::Unregister(cClassRTIBase* rti) {
  const s32 i = m_Classes.indexOf(rti);
  if (i >= 0) m_Classes.removeAt(i);
}

void cClassRTIRegistry::Initialize() {
  // The count is read again on each step, so a class that registers during another's InitClass is
  // initialized too.
  for (s32 i = 0; i < m_Classes.count(); ++i) m_Classes[i]->InitClass();
  m_Initialized = true;
}

cClassRTIBase* cClassRTIRegistry::GetClass(const Rv::PureString& name) const {
  // With duplicate names the class registered first is returned.
  for (cClassRTIBase* rti : m_Classes) {
    if (rti->GetName() == name) return rti;
  }
  return nullptr;
}

// GuiValue

bool GuiValue::toBool(const Rv::PureString& text) {
  if (text == Rv::PureString("true") || text == Rv::PureString("TRUE") || text == Rv::PureString("True")) return true;
  if (text == Rv::PureString("false") || text == Rv::PureString("FALSE") || text == Rv::PureString("False"))
    return false;
  // Other text counts as a number, so "2" is true and "0" is false.
  return text.asS32() != 0;
}
