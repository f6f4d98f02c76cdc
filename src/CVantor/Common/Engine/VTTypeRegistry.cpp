#include "Engine/VTTypeRegistry.h"

#include "Engine/VTPoolThreadCheck.h"
#include "Engine/VTTarget.h"


void VTTypeMap::Shutdown() {
  VTPoolThreadCheck::Check();
  for (s32 i = 0; i < GetCount(); ++i) GetValue(i)->Deinit();
  Release();
  Changed();
}

VTTypeInitializer& VTTypeInitializer::Get() {
  static VTTypeInitializer instance;
  return instance;
}

bool VTTypeInitializer::Add(Registration registration) {
  m_registrations.add(registration);
  return true;
}

void VTTypeInitializer::InitializeTypes() {
  VTPoolThreadCheck::Check();
  // A registration may add further ones (a class template's members).
  for (s32 i = 0; i < m_registrations.count(); ++i) m_registrations[i]();
  VTTypeMap& registry = VTTarget::GetRegistry();
  registry.Sort();
  bool renumbered = false;
  for (s32 i = 0; i < registry.GetCount(); ++i) {
    if (registry.GetValue(i)->index != i) renumbered = true;
    registry.GetValue(i)->index = i;
  }
  if (renumbered) registry.Changed();
}

void VTTypeInitializer::SetOldIndices(u32 version) {
  VTTypeMap& registry = VTTarget::GetRegistry();
  registry.Sort();
  s32 next = 0;
  for (s32 i = 0; i < registry.GetCount(); ++i) {
    VTTargetDesc* desc = registry.GetValue(i);
    desc->oldIndex = desc->versionFrom > version ? -1 : next++;
  }
}
