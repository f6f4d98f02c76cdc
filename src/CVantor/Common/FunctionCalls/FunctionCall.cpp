// Registration of the 62 function-call node classes, in this order: the two
// roots, the five function node bases, the 25 function nodes, the five
// caller bases, the 25 callers (A then R, each in the order VOID, BOOL, INT,
// FLOAT, STRING).
#include "FunctionCalls/FunctionCall.h"

#include "FunctionCalls/FunctionCallArgBase.h"
#include "FunctionCalls/FunctionCallBase.h"
#include "Engine/VTArrayPVP.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTEnumPVP.h"
#include "FunctionCalls/VTFCStackEntryPVP.h"
#include "Engine/VTRegistration.h"

namespace {

using FCQueueTypePVP = VTEnumPVP<VTQueueTypeList, int>;

// The bases carry the abstract mark, yet keep their factories (tables may
// create them by name).
template <class Self>
void FCMarkBase(VTRegistrar<Self>& r) {
  r.GetDesc().isAbstract = true;
}

}  // namespace

VT_REGISTER(FunctionCallerBase, "FunctionCallerBase") {
  VT_PROP(Called, kVTSavedState);
  VT_PROP(SkipHotseat, kVTSaved);
  VT_PROP(maxConcurrency, kVTSaved);
  VT_SIG(maxConcurrencyReached);
  FCMarkBase(r);
}

VT_REGISTER(FunctionCallBase, "FunctionCallBase") {
  VT_PROP(SkipHotseat, kVTSaved);
  VT_PROP(queueSize, kVTSaved);
  VT_PROP_AS(queueType, FCQueueTypePVP, kVTSaved);
  VT_SIG(return_without_call);
  FCMarkBase(r);
}

// FunctionCall_VOID_Base ... FunctionCall_STRING_Base.
VT_REGISTER_FAMILY(FunctionCallArg, "FunctionCall_@_Base", VTVoid, bool, s64, f32, VTUcs2) {
  using EntryPVP = VTFCStackEntryPVP<V, VTProviderFor<V>>;
  using QueuePVP = VTArrayPVP<FCStackEntry<V>, EntryPVP>;
  VT_PROP_AS(CallInProgress, EntryPVP, kVTSavedState);
  VT_PROP_AS(Queue, QueuePVP, kVTSavedState);
  VT_SIG(Called);
  FCMarkBase(r);
}

// The block of every function node FunctionCall_<A>_<R>.
template <class A, class R>
template <class Self>
void FunctionCallReturning<A, R>::RegisterPair(VTRegistrar<Self>& r) {
  r.Slot("Return", &Self::OnReturn);
}

#define FC_REGISTER_FUNCTION(A, R)                                                                   \
  bool FunctionCall_##A##_##R::AcceptsCaller(const FunctionCallerBase* caller) const {               \
    return caller && caller->GetDesc() == FunctionCaller_##A##_##R::GetDescStatic();                 \
  }                                                                                                  \
  VT_REGISTER(FunctionCall_##A##_##R, "FunctionCall_" #A "_" #R) { RegisterPair(r); }
FC_FOR_EACH_PAIR(FC_REGISTER_FUNCTION)
#undef FC_REGISTER_FUNCTION

// FunctionCaller_VOID_Base ... FunctionCaller_STRING_Base.
VT_REGISTER_FAMILY(FunctionCallerArg, "FunctionCaller_@_Base", VTVoid, bool, s64, f32, VTUcs2) {
  r.Slot("cancelIfNotStarted", &Self::SlotHandlercancelIfNotStarted);
  r.Slot("cancel", &Self::SlotHandlercancel);
  r.Slot("Call", &Self::OnCall);
  VT_SIG(calling);
  FCMarkBase(r);
}

// The block of every caller FunctionCaller_<A>_<R>; "Function" is read and
// written by the pair's own provider (FunctionCall.h).
template <class FunctionNode>
template <class Provider, class Self>
void FunctionCallerReturning<FunctionNode>::RegisterPair(VTRegistrar<Self>& r) {
  VT_PROP_AS(Function, Provider, kVTSaved);
  VT_SIG(Return);
}

#define FC_REGISTER_CALLER(A, R)                                       \
  VT_REGISTER(FunctionCaller_##A##_##R, "FunctionCaller_" #A "_" #R) { \
    RegisterPair<VTObjectPVPFunctionCall_##A##_##R>(r);                 \
  }
FC_FOR_EACH_PAIR(FC_REGISTER_CALLER)
#undef FC_REGISTER_CALLER

// The typed bases are compiled here, with their registration, for every
// other file that names them.
template class FunctionCallArg<VTVoid>;
template class FunctionCallArg<bool>;
template class FunctionCallArg<s64>;
template class FunctionCallArg<f32>;
template class FunctionCallArg<VTUcs2>;
template class FunctionCallerArg<VTVoid>;
template class FunctionCallerArg<bool>;
template class FunctionCallerArg<s64>;
template class FunctionCallerArg<f32>;
template class FunctionCallerArg<VTUcs2>;
