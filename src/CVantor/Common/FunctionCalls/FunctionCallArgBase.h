#pragma once
// The typed bases of the function-call nodes, one per argument type A:
//
//   FunctionCall_<A>_Base    CallInProgress, Queue; signal Called (A)
//   FunctionCaller_<A>_Base  slots cancelIfNotStarted, cancel, Call (A);
//                            signal calling (A)
//
// A is one of the five type words VOID, BOOL, INT, FLOAT and STRING
// (VTTypeWords.h). Each pair of bases is one class template over the C++
// type, FunctionCallArg<T> and FunctionCallerArg<T>, registered as a typed
// family (FunctionCall.cpp); FunctionCall_<A>_Base and
// FunctionCaller_<A>_Base name its members.
#include "FunctionCalls/FCStackEntry.h"
#include "FunctionCalls/FunctionCallBase.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTypeWords.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

// The type words of the function-call nodes: the value type, its provider
// and the value-type name the descriptors register, all taken from the
// shared words (VTTypeWords.h): FCType_VOID is FCType<VTVoid>, ...
template <class T>
struct FCType {
  using Type = T;
  using Provider = VTProviderFor<T>;
  static constexpr const char* kName = VTValueType<T>::kName;
  static constexpr const char* kWord = VTTypeWord<T>::kWord;
};
#define FC_DECLARE_TYPE_WORD(Word, T, Name) using FCType_##Word = FCType<T>;
VT_TYPE_WORDS(FC_DECLARE_TYPE_WORD)
#undef FC_DECLARE_TYPE_WORD

// The type words in registration order (the pairs of FunctionCall.h are
// spelt with them).
#define FC_FOR_EACH_TYPE(X) X(VOID) X(BOOL) X(INT) X(FLOAT) X(STRING)

template <class T>
class FunctionCallerArg;

// The function node side for argument type T ("FunctionCall_<A>_Base").
template <class T>
class FunctionCallArg : public FunctionCallBase {
  VT_TARGET(FunctionCallArg, FunctionCallBase)

  using ArgType = T;
  using Entry = FCStackEntry<T>;
  using EntryQueue = Queue<T>;

  // The call in progress and the pending calls (saved run-time state).
  VT_FIELD_GET(Entry, CallInProgress)
  VT_FIELD_GET(EntryQueue, Queue)
  VT_SIGNAL(T, Called)

  void SetCallInProgress(const Entry& value) {
    m_CallInProgress.caller = value.caller;
    Entry::CopyValue(m_CallInProgress.value, value.value);
  }
  // A copy of the calls; entries without a caller (no call) are left out.
  void SetQueue(const EntryQueue& value) {
    if (&value == &m_Queue) return;
    m_Queue.removeAll();
    m_Queue.reserve(value.count());
    for (s32 i = 0; i < value.count(); ++i) {
      if (value[i].caller) m_Queue.add(Entry::MakeOwned(value[i].caller, value[i].value));
    }
  }

  // The caller's call in progress ends without an answer, then one of its
  // pending calls is withdrawn.
  void Cancel(FunctionCallerBase* caller) {
    if (caller && m_CallInProgress.caller == caller) {
      caller->CountBack();
      m_CallInProgress.caller = nullptr;
    }
    CancelIfNotStarted<T>(m_Queue, caller);
  }

  // Idle with an empty queue; no signal, no caller's count touched.
  void Reset() override {
    m_Queue.removeAll();
    m_CallInProgress.caller = nullptr;
  }

  void CallCalled(const void* argument) override { Raise(Called, *static_cast<const T*>(argument)); }

  using VTTarget::Load;
  // The saved record, then every call whose caller this node does not
  // serve dropped (a saved caller index may name any object; the answer
  // path relies on the caller's types).
  void Load(DataBufferIOHandler& in, u32 version) override {
    VTTarget::Load(in, version);
    if (m_CallInProgress.caller && !AcceptsCaller(m_CallInProgress.caller)) m_CallInProgress.caller = nullptr;
    for (s32 i = m_Queue.count() - 1; i >= 0; --i) {
      if (!AcceptsCaller(m_Queue[i].caller)) m_Queue.removeAt(i);
    }
  }
};

// The caller side for argument type T ("FunctionCaller_<A>_Base").
template <class T>
class FunctionCallerArg : public FunctionCallerBase {
  VT_TARGET(FunctionCallerArg, FunctionCallerBase)

  using ArgType = T;

  VT_SIGNAL(T, calling)

  // "Call": a call with the argument, refused without a function node.
  void OnCall(const T& argument) {
    FunctionCallArg<T>* function = GetCallFunction();
    if (!function || !StartCall()) return;
    function->template Call<T>(*function->GetCallInProgress(), *function->GetQueue(), this, argument);
  }
  // "cancel": ends this caller's call in progress on its function node and
  // withdraws one of its pending calls there.
  void SlotHandlercancel(const VTVoid&) {
    if (FunctionCallArg<T>* function = GetCallFunction()) function->Cancel(this);
  }
  // "cancelIfNotStarted": withdraws one of its pending calls.
  void SlotHandlercancelIfNotStarted(const VTVoid&) {
    if (FunctionCallArg<T>* function = GetCallFunction()) function->template CancelIfNotStarted<T>(*function->GetQueue(), this);
  }

  void CallCalling(const void* argument) override { Raise(calling, *static_cast<const T*>(argument)); }

  // The function node called (the concrete callers); none here.
  virtual FunctionCallArg<T>* GetCallFunction() { return nullptr; }
};

// The ten typed base classes: FunctionCall_VOID_Base, FunctionCaller_VOID_Base, ...
#define FC_DECLARE_TYPED_BASES(Word, T, Name)       \
  using FunctionCall_##Word##_Base = FunctionCallArg<T>; \
  using FunctionCaller_##Word##_Base = FunctionCallerArg<T>;
VT_TYPE_WORDS(FC_DECLARE_TYPED_BASES)
#undef FC_DECLARE_TYPED_BASES
