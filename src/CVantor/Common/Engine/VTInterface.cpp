/*
 * Gives the host interface's default behaviour: a clock based on uptime, text lookups that return
 * the key itself, and a registry of component pointers by name. The registry doesn't own its
 * components, so one must be unregistered before it is destroyed.
 */
#include "Engine/VTInterface.h"

#include "rv/Time.h"

VTInterface* VTInterface::m_Instance = nullptr;

VTInterface::VTInterface() = default;

VTInterface::~VTInterface() = default;

f32 VTInterface::GetTime() {
  Rv::BigTime now;
  now.setToUptime();
  // At uptime 100 with offset 0, SetTime(30) makes the offset 70, so this gives 30.
  return static_cast<f32>(now.seconds()) - m_timeOffset;
}

VTUcs2 VTInterface::GetString(const Rv::PureString& key, bool) {
  VTUcs2 text;
  text.Set(key.data(), key.length() > 0 ? static_cast<u32>(key.length()) : 0);
  return text;
}

VTUcs2 VTInterface::GetStringU16(const Rv::PureUcs2& key, bool) {
  VTUcs2 text;
  text.Set(key);
  return text;
}

VTUcs2 VTInterface::GetEngString(const Rv::PureString& key) { return GetString(key, true); }

VTUcs2 VTInterface::GetEngStringU16(const Rv::PureUcs2& key) { return GetStringU16(key, true); }

void VTInterface::RegisterComponentInterface(VTComponentInterface* c) {
  if (c) m_components.Add(c->GetComponentInterfaceType(), c);
}

void VTInterface::UnregisterComponentInterface(VTComponentInterface* c) {
  if (!c) return;
  const VTStr name = c->GetComponentInterfaceType();
  for (s32 i = 0; i < m_components.GetCount(); ++i) {
    // The pointer is compared too, since another component may be entered under the same name.
    if (m_components.GetValue(i) == c && m_components.GetKey(i) == name) {
      m_components.RemoveAt(i);
      return;
    }
  }
}

VTComponentInterface* VTInterface::GetComponentInterface(const Rv::PureString& name) {
  return m_components.FindValue(VTStr::Ref(name), nullptr);
}
