// The call protocol of the function-call nodes.
#include "FunctionCalls/FunctionCallBase.h"

#include "Engine/VTEngine.h"
#include "Engine/VTHotseat.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include <utility>

namespace {

constexpr s64 kMaxS64 = 0x7FFFFFFFFFFFFFFFll;
constexpr s64 kMaxPending = 32767;

}  // namespace

// --- Callers.

bool FunctionCallerBase::StartCall() {
  if (m_Called <= m_maxConcurrency) {
    if (m_Called < kMaxS64) ++m_Called;
    return true;
  }
  Raise(maxConcurrencyReached);
  return false;
}

bool FunctionCallerBase::IsPropertySerializable(const VTPropertyDesc& property) {
  return VTHotseatSerializable(GetEngine(), property, GetCallSkipHotSeat());
}

void FunctionCallerBase::Reset() { m_Called = 0; }

void FunctionCallerBase::CallCalling(const void*) {}

void FunctionCallerBase::CallReturn(const void*) {}

// --- Function nodes.

bool FunctionCallBase::IsPropertySerializable(const VTPropertyDesc& property) {
  return VTHotseatSerializable(GetEngine(), property, m_SkipHotseat);
}

void FunctionCallBase::CallCalled(const void*) {}

template <class T>
void FunctionCallBase::Call(FCStackEntry<T>& callInProgress, Queue<T>& queue, FunctionCallerBase* caller,
                            const T& argument) {
  // While an answer is delivered with calls pending, a new call waits
  // behind them.
  const bool busy = callInProgress.caller || (m_returning && !queue.isEmpty());
  if (!busy) {
    callInProgress.caller = caller;
    const u32 serial = ++m_callSerial;
    caller->CallCalling(&argument);
    if (callInProgress.caller && m_callSerial == serial) CallCalled(&argument);
    return;
  }
  // The saved form counts the pending calls in 16 bits.
  const s64 limit = m_queueSize < kMaxPending ? m_queueSize : kMaxPending;
  if (static_cast<s64>(queue.count()) >= limit) {
    // Dropped: it no longer counts against the caller's limit.
    caller->CountBack();
    return;
  }
  // Pending calls are taken from the end: a stack appends, a queue (any
  // value other than "STACK") inserts at the front.
  if (m_queueType == kFCQueueStack) {
    queue.add(FCStackEntry<T>::MakeOwned(caller, argument));
  } else {
    queue.addAt(0, FCStackEntry<T>::MakeOwned(caller, argument));
  }
}

template <class T>
void FunctionCallBase::Return(FCStackEntry<T>& callInProgress, Queue<T>& queue, const void* returnValue) {
  const bool wasReturning = m_returning;
  m_returning = true;
  if (FunctionCallerBase* caller = callInProgress.caller) {
    callInProgress.caller = nullptr;
    caller->CountBack();
    caller->CallReturn(returnValue);
  } else {
    Raise(return_without_call);
  }
  m_returning = wasReturning;
  StartNext(callInProgress, queue);
}

template <class T>
void FunctionCallBase::StartNext(FCStackEntry<T>& callInProgress, Queue<T>& queue) {
  // A call started while the answer was delivered keeps its place.
  if (callInProgress.caller) return;
  while (!queue.isEmpty() && !queue.last().caller) queue.remove();
  if (queue.isEmpty()) return;
  FCStackEntry<T>& next = queue.last();
  FunctionCallerBase* caller = next.caller;
  callInProgress.caller = caller;
  callInProgress.value = std::move(next.value);
  queue.remove();
  const u32 serial = ++m_callSerial;
  caller->CallCalling(&callInProgress.value);
  if (callInProgress.caller && m_callSerial == serial) CallCalled(&callInProgress.value);
}

template <class T>
void FunctionCallBase::CancelIfNotStarted(Queue<T>& queue, FunctionCallerBase* caller) {
  if (!caller) return;
  for (s32 i = 0; i < queue.count(); ++i) {
    if (queue[i].caller == caller) {
      queue.removeAt(i);
      caller->CountBack();
      return;
    }
  }
}

#define FC_INSTANTIATE(T)                                                                                     \
  template void FunctionCallBase::Call<T>(FCStackEntry<T>&, Queue<T>&, FunctionCallerBase*, const T&);         \
  template void FunctionCallBase::Return<T>(FCStackEntry<T>&, Queue<T>&, const void*);                         \
  template void FunctionCallBase::CancelIfNotStarted<T>(Queue<T>&, FunctionCallerBase*);
FC_INSTANTIATE(VTVoid)
FC_INSTANTIATE(bool)
FC_INSTANTIATE(s64)
FC_INSTANTIATE(f32)
FC_INSTANTIATE(VTUcs2)
#undef FC_INSTANTIATE
