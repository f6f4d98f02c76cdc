/*
 * Collects the registration functions that classes add at program start, runs them, and numbers
 * the resulting descriptors by their sorted place in the registry.
 */
#include "VTTypeRegistry.h"

#include "VTPoolThreadCheck.h"
#include "VTTarget.h"

#include "rv/Unreachable.h"

void VTTypeMap::Shutdown() {
  VTPoolThreadCheck::Check();
  // Descriptors are reached through the map, so they are deinitialised before Release.
  for (s32 i = 0; i < GetCount(); ++i) GetValue(i)->Deinit();
  Release();
  Changed();
}

VTTypeInitializer& VTTypeInitializer::Get() {
  // A function-local static exists as soon as the first static initialiser calls Add, whatever the
  // order of the source files.
  static VTTypeInitializer instance;
  return instance;
}

bool VTTypeInitializer::Add(Registration registration) {
  if (m_count >= kCapacity) Rv::unreachable("more than 512 engine class registrations");
  m_registrations[m_count++] = registration;
  return true;
}

void VTTypeInitializer::InitializeTypes() {
  VTPoolThreadCheck::Check();
  for (s32 i = 0; i < m_count; ++i) m_registrations[i]();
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
    // With version 3, sorted types starting at versions 0, 5 and 0 get 0, -1 and 1.
    desc->oldIndex = desc->versionFrom > version ? -1 : next++;
  }
}
