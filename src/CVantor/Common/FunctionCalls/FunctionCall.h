#pragma once
// The 50 concrete function-call node classes, one function node class
// FunctionCall_<A>_<R> and one caller class FunctionCaller_<A>_<R> for each
// pair of an argument type A and a return type R (VOID, BOOL, INT, FLOAT,
// STRING; see FunctionCallArgBase.h):
//
//   FunctionCall_<A>_<R>    adds the slot "Return" (R)
//   FunctionCaller_<A>_<R>  adds the property "Function" (a reference to a
//                           FunctionCall_<A>_<R>) and the signal "Return" (R)
//
// The answer travels untouched: the slot wired to a caller's "Return"
// receives the very value that arrived on the function node's "Return".
// That is sound because a caller only ever calls a function node of its own
// pair: "Function" resolves to nothing but a FunctionCall_<A>_<R>, and a
// function node keeps no saved call whose caller is not a
// FunctionCaller_<A>_<R>.
//
// "Function" is read and written by VTObjectPVPFunctionCall_<A>_<R>:
//
//   definition     "ObjectSelector(FunctionCall_<A>_<R>,True)"
//   signature      "FunctionCall_<A>_<R>"
//   text form      the function node's name; "None" for none. Parsing
//                  takes the text as a short id
//   stream form    u16 object index, little-endian (binary skeleton)
//   saved form     u16 object index, 0xFFFF for none
//   comparison     0 for the same object; none after every object;
//                  otherwise by name
//
// An object of any other class, an index beyond the engine's objects and a
// saved index cut off by the buffer's end all read as none.
#include "FunctionCalls/FunctionCallArgBase.h"
#include "FunctionCalls/VTFCStackEntryPVP.h"

#include "rv/Types.h"

// The 25 pairs, A then R, in registration order.
#define FC_FOR_EACH_PAIR(X)                                                                  \
  X(VOID, VOID) X(VOID, BOOL) X(VOID, INT) X(VOID, FLOAT) X(VOID, STRING)                    \
  X(BOOL, VOID) X(BOOL, BOOL) X(BOOL, INT) X(BOOL, FLOAT) X(BOOL, STRING)                    \
  X(INT, VOID) X(INT, BOOL) X(INT, INT) X(INT, FLOAT) X(INT, STRING)                         \
  X(FLOAT, VOID) X(FLOAT, BOOL) X(FLOAT, INT) X(FLOAT, FLOAT) X(FLOAT, STRING)               \
  X(STRING, VOID) X(STRING, BOOL) X(STRING, INT) X(STRING, FLOAT) X(STRING, STRING)

// A function node of argument type A whose answers are of type R: "Return"
// ends the call in progress with the answer.
template <class A, class R>
class FunctionCallReturning : public FunctionCallArg<A> {
 public:
  using ReturnType = R;

  void OnReturn(const R& value) { this->template Return<A>(this->m_CallInProgress, this->m_Queue, &value); }

 protected:
  // The registration block of every function node class (FunctionCall.cpp).
  template <class Self>
  static void RegisterPair(VTRegistrar<Self>& r);
};

// A caller whose function node is of class FunctionNode: "Function" names
// the node, "Return" passes its answer on.
template <class FunctionNode>
class FunctionCallerReturning : public FunctionCallerArg<typename FunctionNode::ArgType> {
 public:
  using FunctionType = FunctionNode;
  using ArgType = typename FunctionNode::ArgType;
  using ReturnType = typename FunctionNode::ReturnType;

  VT_FIELD(FunctionNode*, Function)
  VT_SIGNAL(ReturnType, Return)

  // The function node's "SkipHotseat"; false without one.
  bool GetCallSkipHotSeat() override { return m_Function && *m_Function->GetSkipHotseat(); }
  // The answer's address travels on unchanged.
  void CallReturn(const void* value) override { this->Raise(Return, *static_cast<const ReturnType*>(value)); }
  FunctionCallArg<ArgType>* GetCallFunction() override { return m_Function; }

 protected:
  // The registration block of every caller class, with the provider of
  // "Function" (FunctionCall.cpp).
  template <class Provider, class Self>
  static void RegisterPair(VTRegistrar<Self>& r);
};

#define FC_DECLARE_PAIR(A, R)                                                                                   \
  class FunctionCall_##A##_##R final : public FunctionCallReturning<FCType_##A::Type, FCType_##R::Type> {      \
    VT_TARGET(FunctionCall_##A##_##R, FunctionCall_##A##_Base)                                                \
    bool AcceptsCaller(const FunctionCallerBase* caller) const override;                                      \
  };                                                                                                          \
  class VTObjectPVPFunctionCall_##A##_##R : public VTFCObjectPVP<FunctionCall_##A##_##R> {                   \
   public:                                                                                                    \
    VTStr GetDefinition(int) override { return VTStr::Ref("ObjectSelector(FunctionCall_" #A "_" #R ",True)"); } \
    VTStr GetSignature() override { return VTStr::Ref("FunctionCall_" #A "_" #R); }                          \
  };                                                                                                          \
  class FunctionCaller_##A##_##R final : public FunctionCallerReturning<FunctionCall_##A##_##R> {            \
    VT_TARGET(FunctionCaller_##A##_##R, FunctionCaller_##A##_Base)                                            \
  };
FC_FOR_EACH_PAIR(FC_DECLARE_PAIR)
#undef FC_DECLARE_PAIR
