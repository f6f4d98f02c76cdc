#include "Engine/VTProcessable.h"

#include "Engine/ProcessableQueue.h"
#include "Engine/VTEngine.h"

void VTProcessableBase::ResetProcess() {
  if (m_resetting) return;
  m_resetting = true;
  GetProcessEnabledRef() = false;
  m_enabled = false;
  if (GetOriginalProcessEnabledRef()) EnableProcess();
  m_resetting = false;
}

void VTProcessableBase::RegisterProcessable() {
  GetOriginalProcessEnabledRef() = GetProcessEnabledRef();
  VTEngine* engine = GetEngine();
  if (engine) {
    // Room in its queue now: enabling it during play allocates nothing.
    engine->GetProcessableQueue(GetProcessableType()).ReserveOne();
    engine->AddPostLoadCallback(
        VTEngine::PostLoadCallback::create<VTProcessableBase, &VTProcessableBase::SpecPostLoad>(this));
  }
}

void VTProcessableBase::EnableProcessInternal() {
  GetProcessEnabledRef() = true;
  VTEngine* engine = GetEngine();
  if (engine) engine->EnableProcessable(this);
  m_enabled = true;
}

void VTProcessableBase::DisableProcessInternal() {
  GetProcessEnabledRef() = false;
  m_enabled = false;
}

void VTProcessableBase::SpecPostLoad() {
  const bool saved = GetProcessEnabledRef();
  m_enabled = !saved;
  GetProcessEnabledRef() = !saved;
  if (saved) {
    EnableProcess();
  } else {
    DisableProcess();
  }
}
