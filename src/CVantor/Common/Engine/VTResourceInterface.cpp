#include "Engine/VTResourceInterface.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTPropertyValueProvider.h"

VT_REGISTER(VTResourceInterface, "ResourceInterface") {
  VT_PROCESSABLE();
  VT_PROP(Owner, kVTNotSaved);
  VT_PROP(AutoOn, kVTNotSaved);
  VT_PROP(AutoOff, kVTNotSaved);
}

VT_REGISTER(VTResourceInterfaceRo, "ResourceInterfaceRo") { VT_PROP(Exclusive, kVTSaved); }

namespace {

// The object that property i of target refers to, or null (also for every
// property that is not a single-object reference).
VTTarget* referencedObject(VTTarget* target, s32 i) {
  const VTPropertyDesc& p = target->GetProperty(static_cast<u32>(i));
  if (!p.provider || !p.provider->IsObject()) return nullptr;
  return p.provider->GetObjectValue(target->GetPropertyPointer(static_cast<u32>(i)));
}

}  // namespace

VTResourceOwnerBase* VTResourceInterfaceBase::GetCachedOwner() {
  if (m_cachedOwner) return m_cachedOwner;
  VTTarget* target = GetVTTarget();
  if (!target || !target->GetDesc()) return nullptr;
  // Every property is looked at: the last owner in property order wins.
  for (s32 i = 0; i < target->GetDesc()->properties.count(); ++i) {
    VTResourceOwnerBase* owner = VTObjectPVP<VTResourceOwnerBase>::Resolve(referencedObject(target, i));
    if (owner) m_cachedOwner = owner;
  }
  return m_cachedOwner;
}

void VTResourceInterfaceBase::InitializeResources() {
  RegisterProcessable();
  DisableProcess();
  VTTarget* target = GetVTTarget();
  if (!target || !target->GetDesc()) return;
  // Without an owner there is nobody to record a claim with.
  VTResourceOwnerBase* owner = GetCachedOwner();
  if (!owner) return;
  for (s32 i = 0; i < target->GetDesc()->properties.count(); ++i) {
    VTTarget* object = referencedObject(target, i);
    VTResource* resource = object ? object->GetInterface<VTResource>() : nullptr;
    if (!resource) continue;
    resource->AddInterface(this);
    owner->AddResourceEntry(resource, this);
  }
}

void VTResourceInterfaceBase::EnableProcess() {
  VTResourceOwnerBase* owner = GetCachedOwner();
  if (owner && owner->IsRunning()) EnableProcessInternal();
}

VTResourceInterface::~VTResourceInterface() {
  if (m_engine) m_engine->RemoveProcessable(this, kVTProcessResources);
}
