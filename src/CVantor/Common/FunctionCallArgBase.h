#pragma once
// The typed bases of the function-call nodes, one per argument type A:
//
//   FunctionCall_<A>_Base    CallInProgress, Queue; signal Called (A)
//   FunctionCaller_<A>_Base  slots cancelIfNotStarted, cancel, Call (A);
//                            signal calling (A)
//
// A is one of the five type words VOID, BOOL, INT, FLOAT and STRING
// (FCType_<A> below). The members are written once, in FunctionCallArg<T>
// and FunctionCallerArg<T>; each registered class derives from one of them.
#include "FCStackEntry.h"
#include "FunctionCallBase.h"
#include "VTBasicPVP.h"
#include "VTUcs2.h"
#include "VTVoid.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

// The type words: the value type, its provider and the value-type name
// given to the descriptors.
struct FCType_VOID {
  using Type = VTVoid;
  using Provider = VTVoidPVP;
  static constexpr const char* kName = "VTVoid";
};
struct FCType_BOOL {
  using Type = bool;
  using Provider = VTBoolPVP;
  static constexpr const char* kName = "bool";
};
struct FCType_INT {
  using Type = s64;
  using Provider = VTInt64PVP;
  static constexpr const char* kName = "Rv::s64";
};
struct FCType_FLOAT {
  using Type = f32;
  using Provider = VTFloatPVP;
  static constexpr const char* kName = "float";
};
struct FCType_STRING {
  using Type = VTUcs2;
  using Provider = VTUcs2PVP;
  static constexpr const char* kName = "VTUcs2";
};

// The type words in registration order.
#define FC_FOR_EACH_TYPE(X) X(VOID) X(BOOL) X(INT) X(FLOAT) X(STRING)

template <class T>
class FunctionCallerArg;

// The function node side for argument type T.
template <class T>
class FunctionCallArg : public FunctionCallBase {
 public:
  using ArgType = T;
  using Entry = FCStackEntry<T>;
  using EntryQueue = Queue<T>;

  Entry* GetCallInProgress() { return &m_CallInProgress; }
  void SetCallInProgress(const Entry& value) {
    m_CallInProgress.caller = value.caller;
    Entry::CopyValue(m_CallInProgress.value, value.value);
  }
  EntryQueue* GetQueue() { return &m_Queue; }
  // A copy of the calls; entries without a caller (no call) are left out.
  void SetQueue(const EntryQueue& value) {
    if (&value == &m_Queue) return;
    m_Queue.removeAll();
    m_Queue.reserve(value.count());
    for (s32 i = 0; i < value.count(); ++i) {
      if (value[i].caller) m_Queue.add(Entry::MakeOwned(value[i].caller, value[i].value));
    }
  }

  static u32& SignalCalledIndex() {
    static u32 index = 0;
    return index;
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

  void CallCalled(const void* argument) override { RaiseSignal(SignalCalledIndex(), argument); }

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

 protected:
  Entry m_CallInProgress;
  EntryQueue m_Queue;
};

// The caller side for argument type T.
template <class T>
class FunctionCallerArg : public FunctionCallerBase {
 public:
  using ArgType = T;

  static u32& SignalcallingIndex() {
    static u32 index = 0;
    return index;
  }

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

  void CallCalling(const void* argument) override { RaiseSignal(SignalcallingIndex(), argument); }

  // The function node called (the concrete callers); none here.
  virtual FunctionCallArg<T>* GetCallFunction() { return nullptr; }
};

// The ten typed base classes.
#define FC_DECLARE_TYPED_BASES(A)                                                   \
  class FunctionCall_##A##_Base : public FunctionCallArg<FCType_##A::Type> {        \
    VT_TARGET(FunctionCall_##A##_Base, FunctionCallBase)                            \
  };                                                                                \
  class FunctionCaller_##A##_Base : public FunctionCallerArg<FCType_##A::Type> {    \
    VT_TARGET(FunctionCaller_##A##_Base, FunctionCallerBase)                        \
  };
FC_FOR_EACH_TYPE(FC_DECLARE_TYPED_BASES)
#undef FC_DECLARE_TYPED_BASES
