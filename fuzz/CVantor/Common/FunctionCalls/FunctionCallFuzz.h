#pragma once
// The table of the function-call state fuzz target: function nodes of three
// argument types with their callers, a caller of another pair and a base
// object, and the calls that leave every node busy with calls pending.
// Included by the target's source file (and by whatever writes its seed
// corpus).
#include "FunctionCalls/FunctionCall.h"
#include "Engine/VTEngine.h"

#include "support/EngineStateFuzz.h"

#include <cstdlib>

namespace fuzzcalls {

inline void check(bool condition) { rvtest::fuzzCheck(condition, "fuzz_function_call_state"); }

// Objects in this order.
struct Table {
  FunctionCall_INT_INT* ints;
  FunctionCall_STRING_STRING* texts;
  FunctionCall_VOID_FLOAT* voids;
  FunctionCaller_INT_INT* intCallers[2];
  FunctionCaller_STRING_STRING* textCallers[2];
  FunctionCaller_VOID_FLOAT* voidCallers[2];
  FunctionCaller_INT_BOOL* stranger;
};

template <class T>
T* add(VTEngine& engine, const char* type, const char* name) {
  VTTarget* t = engine.AddObject(type, VTStr::Ref(name), VTStr::Ref(name), false);
  check(t != nullptr);
  return static_cast<T*>(t);
}

inline Table buildTable(VTEngine& engine) {
  Table t;
  t.ints = add<FunctionCall_INT_INT>(engine, "FunctionCall_INT_INT", "fi");
  t.texts = add<FunctionCall_STRING_STRING>(engine, "FunctionCall_STRING_STRING", "fs");
  t.voids = add<FunctionCall_VOID_FLOAT>(engine, "FunctionCall_VOID_FLOAT", "fv");
  const char* names[3][2] = {{"ci0", "ci1"}, {"cs0", "cs1"}, {"cv0", "cv1"}};
  for (int i = 0; i < 2; ++i) {
    t.intCallers[i] = add<FunctionCaller_INT_INT>(engine, "FunctionCaller_INT_INT", names[0][i]);
    t.textCallers[i] = add<FunctionCaller_STRING_STRING>(engine, "FunctionCaller_STRING_STRING", names[1][i]);
    t.voidCallers[i] = add<FunctionCaller_VOID_FLOAT>(engine, "FunctionCaller_VOID_FLOAT", names[2][i]);
  }
  t.stranger = add<FunctionCaller_INT_BOOL>(engine, "FunctionCaller_INT_BOOL", "x");
  add<VTTarget>(engine, "FunctionCall_INT_Base", "b");
  engine.PreInitialize();
  engine.Initialize();
  engine.PostInitialize();
  for (int i = 0; i < 2; ++i) {
    t.intCallers[i]->SetFunction(t.ints);
    t.textCallers[i]->SetFunction(t.texts);
    t.voidCallers[i]->SetFunction(t.voids);
  }
  return t;
}

// Every node busy, with calls of both callers pending.
inline void makeCalls(Table& t) {
  t.texts->SetqueueType(kFCQueueStack);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 2; ++i) {
      t.intCallers[i]->OnCall(10 * round + i);
      VTUcs2 text;
      text.Set(round == 0 ? "first" : "second");
      t.textCallers[i]->OnCall(text);
      t.voidCallers[i]->OnCall(VTVoid());
    }
  }
}

}  // namespace fuzzcalls
