/*
 * Keeps a processable's enabled property, enabled flag and queue entry in step: registration
 * caches the queue and the property, which later enabling and the post-load callback use.
 */
#include "Engine/VTProcessable.h"

#include "Engine/ProcessableQueue.h"
#include "Engine/VTEngine.h"

void VTProcessableBase::ResetProcess() { ResetProcessOf(GetProcessEnabledRef(), GetOriginalProcessEnabledRef()); }

void VTProcessableBase::RegisterProcessable() {
  GetOriginalProcessEnabledRef() = GetProcessEnabledRef();
  VTEngine* engine = GetEngine();
  if (engine) {
    // Room in its queue now: enabling it during play allocates nothing.
    m_queue = &engine->GetProcessableQueue(GetProcessableType());
    m_current = &GetProcessEnabledRef();
    m_queue->ReserveOne();
    engine->AddPostLoadCallback(
        VTEngine::PostLoadCallback::create<VTProcessableBase, &VTProcessableBase::SpecPostLoad>(this));
  }
}

void VTProcessableBase::EnterQueue() {
  if (m_queue) {
    m_queue->Add(this);
  } else if (VTEngine* engine = GetEngine()) {
    // Not registered, so no queue is cached; without an engine only property and flag change.
    engine->EnableProcessable(this);
  }
}

void VTProcessableBase::SpecPostLoad() {
  bool& current = m_current ? *m_current : GetProcessEnabledRef();
  const bool saved = current;
  // With true saved, the flag becomes false, otherwise EnableProcess would skip entering the
  // queue.
  m_enabled = !saved;
  current = !saved;
  if (saved) {
    EnableProcess();
  } else {
    DisableProcess();
  }
}
