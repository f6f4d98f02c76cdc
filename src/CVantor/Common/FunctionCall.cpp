// Registration of the 62 function-call node classes, in this order: the two
// roots, the five function node bases, the 25 function nodes, the five
// caller bases, the 25 callers (A then R, each in the order VOID, BOOL, INT,
// FLOAT, STRING).
#include "FunctionCall.h"

#include "FunctionCallArgBase.h"
#include "FunctionCallBase.h"
#include "VTArrayPVP.h"
#include "VTBasicPVP.h"
#include "VTEnumPVP.h"
#include "VTFCStackEntryPVP.h"
#include "VTRegistration.h"

namespace {

using FCQueueTypePVP = VTEnumPVP<VTQueueTypeList, int>;

// Registers a signal and returns its index.
template <class Self>
u32 FCSignal(VTRegistrar<Self>& r, const char* name, const char* valueType) {
  // Read before Signal is called, when the count equals the position the new signal will take.
  const u32 index = static_cast<u32>(r.GetDesc().signals.count());
  r.Signal(name, valueType);
  return index;
}

// The bases carry the abstract mark, yet keep their factories (tables may
// create them by name).
template <class Self>
void FCMarkBase(VTRegistrar<Self>& r) {
  r.GetDesc().isAbstract = true;
}

// W is one of the FCType_ structs and supplies the value type, its provider and its registered
// name together, so the entry, the queue and the Called signal agree on the argument type.
template <class W, class Self>
void FCRegisterFunctionBase(VTRegistrar<Self>& r) {
  using T = typename W::Type;
  using EntryPVP = VTFCStackEntryPVP<T, typename W::Provider>;
  using QueuePVP = VTArrayPVP<FCStackEntry<T>, EntryPVP>;
  VT_PROPERTY(CallInProgress, EntryPVP, 3, FCStackEntry<T>());
  VT_PROPERTY(Queue, QueuePVP, 3, typename Self::EntryQueue());
  // The index is a static of FunctionCallArg<T>, so each argument type has its own. CallCalled
  // raises the signal through it, and it reads 0 until this registration has run.
  FunctionCallArg<T>::SignalCalledIndex() = FCSignal(r, "Called", W::kName);
  FCMarkBase(r);
}

template <class W, class Self>
void FCRegisterCallerBase(VTRegistrar<Self>& r) {
  using T = typename W::Type;
  // Both cancel slots carry no value whatever the argument type is; Call and calling carry the
  // argument, so their type name comes from W.
  r.Slot("cancelIfNotStarted", &Self::SlotHandlercancelIfNotStarted, "void");
  r.Slot("cancel", &Self::SlotHandlercancel, "void");
  r.Slot("Call", &Self::OnCall, W::kName);
  FunctionCallerArg<T>::SignalcallingIndex() = FCSignal(r, "calling", W::kName);
  FCMarkBase(r);
}

// Used for each pair of argument A and answer R. The macro that calls it also defines
// AcceptsCaller, which compares descriptors: FunctionCall_INT_BOOL accepts only a
// FunctionCaller_INT_BOOL, and FunctionCallArg::Load drops saved calls whose caller fails that
// test.
template <class R, class Self>
void FCRegisterFunction(VTRegistrar<Self>& r) {
  r.Slot("Return", &Self::OnReturn, R::kName);
}

template <class R, class Provider, class Self>
void FCRegisterCaller(VTRegistrar<Self>& r) {
  // The cast gives the null default the pointer type of the function node class that this caller
  // pairs with.
  VT_PROPERTY(Function, Provider, 2, static_cast<typename Self::FunctionType*>(nullptr));
  // Stored through the concrete class, because Return is typed by the answer R, which the bases
  // made per argument type do not know.
  Self::SignalReturnIndex() = FCSignal(r, "Return", R::kName);
}

}  // namespace

// Only members independent of the argument and answer types are registered at this root. Those
// that depend on A follow in the typed bases, those that depend on R in the concrete classes.
VT_REGISTER(FunctionCallerBase, "FunctionCallerBase") {
  VT_PROPERTY(Called, VTInt64PVP, 3, 0);
  VT_PROPERTY(SkipHotseat, VTBoolPVP, 2, false);
  VT_PROPERTY(maxConcurrency, VTInt64PVP, 2, 1);
  SignalmaxConcurrencyReachedIndex() = FCSignal(r, "maxConcurrencyReached", "void");
  FCMarkBase(r);
}

// The queue's settings belong to this root, but the Queue property is registered by the typed
// bases, since its entries hold a value of the argument type.
VT_REGISTER(FunctionCallBase, "FunctionCallBase") {
  VT_PROPERTY(SkipHotseat, VTBoolPVP, 2, false);
  VT_PROPERTY(queueSize, VTInt64PVP, 2, 42);
  VT_PROPERTY(queueType, FCQueueTypePVP, 2, kFCQueueQueue);
  Signalreturn_without_callIndex() = FCSignal(r, "return_without_call", "void");
  FCMarkBase(r);
}

// For INT this registers FunctionCall_INT_Base with FCType_INT, that is s64 values, VTInt64PVP and
// the name "Rv::s64".
#define FC_REGISTER_FUNCTION_BASE(A) \
  VT_REGISTER(FunctionCall_##A##_Base, "FunctionCall_" #A "_Base") { FCRegisterFunctionBase<FCType_##A>(r); }
// Static initializers of one source file run from top to bottom, so the place of each expansion
// sets the order in which its classes arrive in the registration table.
FC_FOR_EACH_TYPE(FC_REGISTER_FUNCTION_BASE)
#undef FC_REGISTER_FUNCTION_BASE

#define FC_REGISTER_FUNCTION(A, R)                                                                   \
  bool FunctionCall_##A##_##R::AcceptsCaller(const FunctionCallerBase* caller) const {               \
    return caller && caller->GetDesc() == FunctionCaller_##A##_##R::GetDescStatic();                 \
  }                                                                                                  \
  VT_REGISTER(FunctionCall_##A##_##R, "FunctionCall_" #A "_" #R) { FCRegisterFunction<FCType_##R>(r); }
FC_FOR_EACH_PAIR(FC_REGISTER_FUNCTION)
#undef FC_REGISTER_FUNCTION

#define FC_REGISTER_CALLER_BASE(A) \
  VT_REGISTER(FunctionCaller_##A##_Base, "FunctionCaller_" #A "_Base") { FCRegisterCallerBase<FCType_##A>(r); }
FC_FOR_EACH_TYPE(FC_REGISTER_CALLER_BASE)
#undef FC_REGISTER_CALLER_BASE

#define FC_REGISTER_CALLER(A, R)                                                  \
  VT_REGISTER(FunctionCaller_##A##_##R, "FunctionCaller_" #A "_" #R) {            \
    FCRegisterCaller<FCType_##R, VTObjectPVPFunctionCall_##A##_##R>(r);           \
  }
FC_FOR_EACH_PAIR(FC_REGISTER_CALLER)
#undef FC_REGISTER_CALLER
