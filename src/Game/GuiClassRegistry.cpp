/*
 * Keeps a list of class descriptions so that classes and their properties can be found by name. A
 * description enters the list when constructed and leaves it when destroyed; its properties are
 * added later, when Initialize runs.
 */
#include "Game/GuiClassRegistry.h"

cClassRTIBase::cClassRTIBase(const char* name, InitFunction init, CreateFunction create, DestroyFunction destroy)
    : m_Name(name), m_Init(init), m_Create(create), m_Destroy(destroy) {
  cClassRTIRegistry::GetInstance().Register(this);
}

cClassRTIBase::~cClassRTIBase() {
  cClassRTIRegistry::GetInstance().Unregister(this);
  for (cRTIProperty* property : m_Properties) delete property;
}

void cClassRTIBase::Initialize() {
  if (m_Initialized) return;
  // Set before the init function runs, so a nested or repeated call cannot add the properties
  // twice.
  m_Initialized = true;
  if (m_Init) m_Init(*this);
}

const cRTIProperty* cClassRTIBase::FindProperty(const Rv::PureString& name) const {
  for (const cRTIProperty* property : m_Properties) {
    if (property->GetName() == name) return property;
  }
  return nullptr;
}

cClassRTIRegistry& cClassRTIRegistry::GetInstance() {
  // Created on first use, so global descriptions can register in any start-up order. It is
  // complete before the first of them is, and is therefore destroyed after them.
  static cClassRTIRegistry registry;
  return registry;
}

void cClassRTIRegistry::Register(cClassRTIBase* rti) { m_Classes.add(rti); }

void cClassRTIRegistry::Unregister(cClassRTIBase* rti) {
  const s32 i = m_Classes.indexOf(rti);
  if (i >= 0) m_Classes.removeAt(i);
}

void cClassRTIRegistry::Initialize() {
  for (cClassRTIBase* rti : m_Classes) rti->Initialize();
}

cClassRTIBase* cClassRTIRegistry::Find(const Rv::PureString& name) const {
  for (cClassRTIBase* rti : m_Classes) {
    if (rti->GetName() == name) return rti;
  }
  return nullptr;
}

bool GuiValue::toBool(const Rv::PureString& text) {
  if (text == Rv::PureString("true") || text == Rv::PureString("TRUE") || text == Rv::PureString("True")) return true;
  if (text == Rv::PureString("false") || text == Rv::PureString("FALSE") || text == Rv::PureString("False"))
    return false;
  // Any other text is read as a number: "1" and "-1" are true, "0" is false.
  return text.asS32() != 0;
}
