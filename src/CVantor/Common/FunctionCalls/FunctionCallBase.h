#pragma once
// Function-call nodes: a table's logic calls a shared sub-graph of its
// objects like a subroutine.
//
// A function node (FunctionCall_<A>_<R>) stands for the sub-graph: when a
// call starts it raises "Called" with the argument into the sub-graph, and
// the sub-graph answers on its slot "Return". A caller node
// (FunctionCaller_<A>_<R>) names its function node in "Function"; a value on
// its slot "Call" makes a call, and the answer comes back on its signal
// "Return". A function node runs one call at a time; calls arriving while
// one is in progress wait in its queue (at most "queueSize" of them), taken
// last in, first out ("STACK") or first in, first out ("QUEUE"). Each
// caller lets at most "maxConcurrency" + 1 of its calls be outstanding.
//
// This header holds the two roots of the class tree:
//
//   VTTarget
//     FunctionCallerBase      Called, SkipHotseat, maxConcurrency;
//                             signal maxConcurrencyReached
//       FunctionCaller_<A>_Base     (FunctionCallArgBase.h)
//         FunctionCaller_<A>_<R>    (FunctionCall.h)
//     FunctionCallBase        SkipHotseat, queueSize, queueType;
//                             signal return_without_call
//       FunctionCall_<A>_Base
//         FunctionCall_<A>_<R>
//
// and the protocol itself (Call, Return, CancelIfNotStarted), written once
// for the five argument types. Everything runs on the thread of the table's
// logic; signal delivery is synchronous, so a whole call with its answer and
// the start of the next pending call can run inside the delivery of one
// "Call". The protocol re-reads its state after every signal it raises.
//
// The bases are registered with factories, so a table can create them by
// name, but only the concrete classes take part in calls: on a base object
// the operations that need a concrete class do nothing.
#include "FunctionCalls/FCStackEntry.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

// The queue types ("queueType", VTQueueTypeList).
inline constexpr int kFCQueueStack = 0;
inline constexpr int kFCQueueQueue = 1;

class FunctionCallBase;

class FunctionCallerBase : public VTTarget {
  VT_TARGET(FunctionCallerBase, VTTarget)

  VT_FIELD(s64, Called, 0)
  VT_FIELD(bool, SkipHotseat, false)
  VT_FIELD(s64, maxConcurrency, 1)
  VT_SIGNAL(VTVoid, maxConcurrencyReached)

  // The concurrency check: while "Called" is at most "maxConcurrency" the
  // call is counted and let through; otherwise "maxConcurrencyReached" is
  // raised and the call refused.
  bool StartCall();
  // One call of this caller ended (answered, cancelled, withdrawn or
  // dropped).
  void CountBack() {
    if (m_Called > kMinS64) --m_Called;
  }

  using VTTarget::IsPropertySerializable;
  // The saved bit; in hot-seat saves ("HotseatSaveMode") only when the
  // function node called is not marked "SkipHotseat".
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  // "Called" to 0.
  void Reset() override;

  // Implemented by the concrete callers; the bodies here do nothing.
  // The "SkipHotseat" of the function node called (false without one).
  virtual bool GetCallSkipHotSeat() { return false; }
  // Raises "calling" with the argument.
  virtual void CallCalling(const void* argument);
  // Raises "Return" with the answer.
  virtual void CallReturn(const void* value);

 private:
  static constexpr s64 kMinS64 = static_cast<s64>(0x8000000000000000ull);
};

class FunctionCallBase : public VTTarget {
  VT_TARGET(FunctionCallBase, VTTarget)

  VT_FIELD(bool, SkipHotseat, false)
  VT_FIELD(s64, queueSize, 42)
  // kFCQueueStack or kFCQueueQueue (registered with VTQueueTypeList).
  VT_FIELD(int, queueType, kFCQueueQueue)
  VT_SIGNAL(VTVoid, return_without_call)

  template <class T>
  using Queue = Rv::DynamicArray<FCStackEntry<T>>;

  // Starts the call when the node is idle ("calling" on the caller, then
  // "Called" unless the caller's "calling" handling ended the call);
  // otherwise keeps it in the queue, or drops it (counting it back) when
  // the queue holds "queueSize" entries (never more than 32,767, the most
  // that the saved form can count).
  template <class T>
  void Call(FCStackEntry<T>& callInProgress, Queue<T>& queue, FunctionCallerBase* caller, const T& argument);
  // Ends the call in progress with the answer (the caller's "Return") or
  // raises "return_without_call", then starts the last pending call while
  // the node is idle.
  template <class T>
  void Return(FCStackEntry<T>& callInProgress, Queue<T>& queue, const void* returnValue);
  // Withdraws the caller's first pending call (from index 0 on).
  template <class T>
  void CancelIfNotStarted(Queue<T>& queue, FunctionCallerBase* caller);

  using VTTarget::IsPropertySerializable;
  // The saved bit; in hot-seat saves only without "SkipHotseat".
  bool IsPropertySerializable(const VTPropertyDesc& property) override;

  // Raises "Called" with the argument (the typed bases).
  virtual void CallCalled(const void* argument);
  // True for the callers whose calls this node serves: objects of exactly
  // the caller class of its own argument and return types. Saved state
  // naming any other object as a caller is not taken (see
  // FunctionCallArg::Load).
  virtual bool AcceptsCaller(const FunctionCallerBase*) const { return false; }

 private:
  template <class T>
  void StartNext(FCStackEntry<T>& callInProgress, Queue<T>& queue);

  // Set while an answer (or "return_without_call") is delivered: a call
  // made meanwhile while calls are pending waits behind them, so that the
  // pending call started afterwards cannot take its place.
  bool m_returning = false;
  // Counts the calls started, so that a call ended and another started
  // inside the "calling" handling is told apart from the one started.
  u32 m_callSerial = 0;
};
