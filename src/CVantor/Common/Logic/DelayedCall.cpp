#include "Logic/DelayedCall.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTGlobalMemoryHolderManager.h"

namespace {

[[maybe_unused]] const bool m_delayedCallsRegistered =
    VTGlobalMemoryHolderManager::Get().Register(&DelayedCallBase::CleanupGlobalMemory);

// The walk in progress: the position of the entry it looks at next, or -1.
// Removals before that position move it down with the entries.
s32 s_walkPosition = -1;

// Every deferred call of the engine, in the type index's order.
template <class F>
void ForEachOfEngine(VTEngine* engine, F f) {
  VTTypeManager::Iterator it(engine->GetTypeManager(), DelayedCallBase::GetDescStatic()->index);
  VTTarget* object = nullptr;
  while (it.GetNext(object)) f(static_cast<DelayedCallBase*>(object));
}

}  // namespace

// DelayedCallBase and DelayedCallVOID, ...INT, ...FLOAT stand in
// VTCommonObjects3.cpp's order.
VT_REGISTER(DelayedCallBase, "DelayedCallBase") {
  VT_PROP(maxOncePerFrame, kVTSaved);
  VT_PROP(maxOncePerTime, kVTSaved);
}

VT_REGISTER_FAMILY(DelayedCall, "DelayedCall", VTVoid, s64, f32) {
  if constexpr (Self::kCarriesValue) VT_PROP(Data, kVTSaved);
  r.Slot("call", &Self::Oncall);
  VT_SIG(delayedCall);
}

// Compiled here, with the registration, for every other file that names them.
template class DelayedCall<VTVoid>;
template class DelayedCall<s64>;
template class DelayedCall<f32>;

// --- The queue.

Rv::DynamicArray<DelayedCallBase*>& DelayedCallBase::Queue() {
  // Lives as long as the program; CleanupGlobalMemory frees its storage.
  static Rv::DynamicArray<DelayedCallBase*>* m_DelayedCalls = new Rv::DynamicArray<DelayedCallBase*>();
  return *m_DelayedCalls;
}

void DelayedCallBase::RemoveEntry(s32 i) {
  Queue().removeAt(i);
  if (i < s_walkPosition) --s_walkPosition;
}

template <class F>
void DelayedCallBase::RemoveEntries(F remove) {
  Rv::DynamicArray<DelayedCallBase*>& queue = Queue();
  s32 kept = 0;
  s32 walkPosition = s_walkPosition;
  for (s32 i = 0; i < queue.count(); ++i) {
    if (remove(queue[i])) {
      if (i < s_walkPosition) --walkPosition;
      continue;
    }
    queue[kept++] = queue[i];
  }
  queue.resize(kept);
  s_walkPosition = walkPosition;
}

void DelayedCallBase::UnregisterDelayedCall(DelayedCallBase* call) {
  RemoveEntries([call](DelayedCallBase* entry) { return entry == call; });
}

void DelayedCallBase::CleanupGlobalMemory() { Queue() = Rv::DynamicArray<DelayedCallBase*>(); }

// --- The object.

DelayedCallBase::~DelayedCallBase() { UnregisterDelayedCall(this); }

void DelayedCallBase::Initialize() {
  SetVData(nullptr);
  m_called = false;
  m_queued = false;
}

void DelayedCallBase::Reset() {
  m_called = false;
  m_queued = false;
  m_resetNeeded = false;
}

void DelayedCallBase::SetVData(const void*) {}

void DelayedCallBase::Emit() {}

void DelayedCallBase::HandleCall(const void* value) {
  if (m_maxOncePerFrame) {
    if (m_called) return;
    m_called = true;
  }
  SetVData(value);
  if (m_maxOncePerTime) {
    if (m_queued) return;
    m_queued = true;
  }
  Queue().add(this);
}

// --- The table's operations.

void DelayedCallBase::ProcessDelayedCalls(VTEngine* engine) {
  if (!engine || s_walkPosition >= 0) return;
  Rv::DynamicArray<DelayedCallBase*>& queue = Queue();
  s32 budget = kWalkAllowance;
  for (DelayedCallBase* entry : queue) {
    if (entry->GetEngine() == engine) ++budget;
  }
  // The queue's length is read afresh after every emission: what the
  // emissions queue comes out in this walk, after what was queued before.
  s_walkPosition = 0;
  while (s_walkPosition < queue.count()) {
    DelayedCallBase* call = queue[s_walkPosition];
    if (call->GetEngine() != engine) {
      ++s_walkPosition;
      continue;
    }
    if (budget == 0) {
      // Left for the next walk: the object keeps its flags as it waits.
      call->m_resetNeeded = false;
      ++s_walkPosition;
      continue;
    }
    --budget;
    if (call->m_called || call->m_queued) call->m_resetNeeded = true;
    call->m_queued = false;
    // The entry leaves before the emission, so that whatever the receivers
    // do to the queue (reset the engine, queue the object again) finds it
    // gone.
    RemoveEntry(s_walkPosition);
    call->Emit();
  }
  s_walkPosition = -1;
  ForEachOfEngine(engine, [](DelayedCallBase* call) {
    if (call->m_resetNeeded) call->Reset();
  });
}

void DelayedCallBase::ResetDelayedCalls(VTEngine* engine) {
  if (!engine) return;
  ForEachOfEngine(engine, [](DelayedCallBase* call) { call->Reset(); });
  RemoveEntries([engine](DelayedCallBase* entry) { return entry->GetEngine() == engine; });
}
