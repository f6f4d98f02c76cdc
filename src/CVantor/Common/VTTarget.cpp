/*
 * Builds engine objects from class descriptors and keeps the registry that lists those
 * descriptors. InitTarget binds an object to its engine and descriptor, applies the property
 * defaults, and on request runs the three initialisation steps in order. The descriptor bound
 * there answers the object's later lookups by name or index. RegisterTarget ends a class's
 * registration by entering its descriptor in one program-wide map, which the static find functions
 * read.
 */
#include "VTTarget.h"

#include "VTEngine.h"
#include "VTPoolThreadCheck.h"
#include "VTPropertyValueProvider.h"
#include "VTTypeRegistry.h"

VTBlockAllocator* VTTarget::m_Allocator = nullptr;

VTTarget::VTTarget() = default;

// The connector array is dropped rather than freed, because its memory came from the engine's
// AllocateMemory.
VTTarget::~VTTarget() {
  m_connectors = nullptr;
  m_signalCount = 0;
  m_name.Clear();
}

VTBlockAllocator* VTTarget::EngineAllocator(VTEngine* engine) { return engine; }

VTTarget* VTTarget::InitTarget(VTEngine* engine, VTTarget* object, VTTargetDesc* desc, s32 variantSize,
                               const VTStr& name, bool initialize) {
  object->Setup(engine, desc, variantSize, name);
  if (initialize) {
    object->CheckPreInitialized();
    object->CheckInitialized();
    object->CheckPostInitialized();
  }
  return object;
}

void VTTarget::Setup(VTEngine* engine, VTTargetDesc* desc, s32 variantSize, const VTStr& name) {
  m_engine = engine;
  m_desc = desc;
  m_name = name;
  m_variantSize = static_cast<u16>(variantSize);
  m_signalCount = desc->signals.count();
  m_connectors = nullptr;
  // Without an engine the signal count is still set but the array stays null, so a non-zero count
  // does not prove that connectors exist.
  if (m_signalCount > 0 && engine) {
    m_connectors = static_cast<u16*>(engine->AllocateMemory(2 * static_cast<u32>(m_signalCount)));
    for (s32 i = 0; i < m_signalCount; ++i) m_connectors[i] = 0xFFFF;
  }
  // Defaults go through the setters, so this loop must follow the assignments above: a setter may
  // already need the engine or descriptor. It also runs before any initialisation step.
  for (s32 i = 0; i < desc->properties.count(); ++i) {
    const VTPropertyDesc& p = desc->properties[i];
    if (p.provider) p.setter._Call(this, p.provider->GetDefaultValue());
  }
}

void VTTarget::CheckPreInitialized() {
  // The flag is set only after the hook returns, so a hook that called its own Check method would
  // be entered again. The other Check methods work alike.
  if (m_initFlags & kPreInitialized) return;
  PreInitialize();
  m_initFlags |= kPreInitialized;
}

void VTTarget::CheckGeometryInitialized() {
  if (m_initFlags & kGeometryInitialized) return;
  InitializeGeometry();
  m_initFlags |= kGeometryInitialized;
}

void VTTarget::CheckInitialized() {
  if (m_initFlags & kInitialized) return;
  Initialize();
  m_initFlags |= kInitialized;
}

void VTTarget::CheckPostInitialized() {
  if (m_initFlags & kPostInitialized) return;
  PostInitialize();
  m_initFlags |= kPostInitialized;
}

void VTTarget::CheckGeometryDestroyed() {
  if (!(m_initFlags & kGeometryInitialized)) return;
  DestroyGeometry();
  // Clearing the bit lets CheckGeometryInitialized build the geometry again later.
  m_initFlags = static_cast<u8>(m_initFlags & ~kGeometryInitialized);
}

s32 VTTarget::RemoveRef() {
  // The count is kept in a local because the object no longer exists after the delete. A caller
  // that gets 0 must not touch it again.
  const s32 count = --m_refCount;
  if (count == 0) delete this;
  return count;
}

void* VTTarget::GetPropertyPointer(u32 i) {
  // The unsigned comparison also rejects a -1 from a failed FindProperty, which arrives here as
  // 4294967295.
  if (!m_desc || i >= static_cast<u32>(m_desc->properties.count())) return nullptr;
  return m_desc->properties[static_cast<s32>(i)].getter._Call(this);
}

s32 VTTarget::FindProperty(const Rv::PureString& name, bool) const { return m_desc ? m_desc->FindProperty(name) : -1; }

s32 VTTarget::FindSignal(const Rv::PureString& name, bool) const { return m_desc ? m_desc->FindSignal(name) : -1; }

s32 VTTarget::FindSlot(const Rv::PureString& name, bool) const { return m_desc ? m_desc->FindSlot(name) : -1; }

void VTTarget::SetPropertiesToDefault(bool onlySaved) {
  if (!m_desc) return;
  for (s32 i = 0; i < m_desc->properties.count(); ++i) {
    const VTPropertyDesc& p = m_desc->properties[i];
    if (!p.provider) continue;
    if (onlySaved && !IsPropertySerializable(p)) continue;
    p.setter._Call(this, p.provider->GetDefaultValue());
  }
}

// --- Class registry.

VTTargetDesc* VTTarget::GetDescStatic() {
  // The chain of base registrations ends here: this descriptor is returned without a registration
  // of its own.
  static VTTargetDesc root;
  return &root;
}

void VTTarget::RegisterTarget(VTTargetDesc* desc) {
  VTPoolThreadCheck::Check();
  if (desc->registeredFlag) *desc->registeredFlag = true;
  desc->SortProperties();
  // Listing the class in its own ancestry makes IsInstanceOf true for the class's own name, not
  // just for its bases.
  desc->ancestry.add(desc);
  GetRegistry().Add(desc->name, desc);
}

VTTypeMap& VTTarget::GetRegistry() {
  // Never destroyed, like the descriptors it lists.
  static VTTypeMap* registry = new VTTypeMap();
  return *registry;
}

VTTargetDesc* VTTarget::FindDesc(const Rv::PureString& name) {
  return GetRegistry().FindValue(VTStr::Ref(name), nullptr);
}

s32 VTTarget::FindTypeIndex(const Rv::PureString& name) {
  const VTTargetDesc* desc = FindDesc(name);
  return desc ? desc->index : -1;
}

bool VTTarget::IsInstanceOf(const VTTargetDesc* desc, const Rv::PureString& name) {
  if (!desc) return false;
  for (s32 i = 0; i < desc->ancestry.count(); ++i) {
    if (desc->ancestry[i]->name == name) return true;
  }
  return false;
}

// Pass 0 or more: SetOldIndices marks the types it leaves out with -1, so -1 would match the first
// of those.
VTTargetDesc* VTTarget::GetTypeByOldIndex(s32 i) {
  VTTypeMap& registry = GetRegistry();
  for (s32 k = 0; k < registry.GetCount(); ++k) {
    if (registry.GetValue(k)->oldIndex == i) return registry.GetValue(k);
  }
  return nullptr;
}
