#pragma once
// Stand-ins for the function-call nodes' records that the engine's
// pending-call providers touch: the caller class and the pending-call entry
// (caller, then argument).
#include "VTRegistration.h"
#include "VTTarget.h"

// "FunctionCallerBase": the base of the caller nodes (base-only).
class FunctionCallerBase : public VTTarget {
  VT_TARGET(FunctionCallerBase, VTTarget)
};

template <class T>
struct FCStackEntry {
  FunctionCallerBase* caller = nullptr;
  T argument = T();
};

namespace rvtest {

// "FunctionCaller": an instantiable caller for tests.
class TestFunctionCaller : public FunctionCallerBase {
  VT_TARGET(TestFunctionCaller, FunctionCallerBase)
};

}  // namespace rvtest
