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
    m_queue = &engine->GetProcessableQueue(GetProcessableType());
    m_queue->ReserveOne();
    engine->AddPostLoadCallback(
        VTEngine::PostLoadCallback::create<VTProcessableBase, &VTProcessableBase::SpecPostLoad>(this));
  }
}

void VTProcessableBase::EnableProcessInternal() {
  GetProcessEnabledRef() = true;
  // An entry listed already (or enabled) is the queue's: it keeps it, so
  // the queue is not looked up (a reset enables every listed object).
  if (!m_enabled && m_queuePosition < 0) {
    if (m_queue) {
      m_queue->Add(this);
    } else if (VTEngine* engine = GetEngine()) {
      engine->EnableProcessable(this);
    }
  }
  m_enabled = true;
}

void VTProcessableBase::DisableProcessInternal() {
  GetProcessEnabledRef() = false;
  m_enabled = false;
}

void VTProcessableBase::SpecPostLoad() {
  bool& current = GetProcessEnabledRef();
  const bool saved = current;
  m_enabled = !saved;
  current = !saved;
  if (saved) {
    EnableProcess();
  } else {
    DisableProcess();
  }
}
