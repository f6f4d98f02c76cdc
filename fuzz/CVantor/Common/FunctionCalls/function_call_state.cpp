// The function-call nodes' saved state over arbitrary bytes: the load
// either refuses the buffer or gives a state that saves and loads back;
// loaded or refused, the nodes keep only calls of their own callers and go
// on answering, calling and cancelling.
#include "FunctionCallFuzz.h"

#include "support/EngineStateFuzz.h"

#include <cstddef>
#include <cstdint>

using namespace fuzzcalls;

namespace {

template <class F>
void checkCalls(F* function) {
  const FunctionCallerBase* running = function->GetCallInProgress()->caller;
  check(!running || function->AcceptsCaller(running));
  const auto& queue = *function->GetQueue();
  check(queue.count() <= 32767);
  for (s32 i = 0; i < queue.count(); ++i) check(function->AcceptsCaller(queue[i].caller));
}

void run(Table& t) {
  checkCalls(t.ints);
  checkCalls(t.texts);
  checkCalls(t.voids);
  VTUcs2 answer;
  answer.Set("answer");
  for (int step = 0; step < 3; ++step) {
    t.ints->OnReturn(step);
    t.texts->OnReturn(answer);
    t.voids->OnReturn(0.5f);
    t.intCallers[step & 1]->OnCall(step);
    t.textCallers[step & 1]->SlotHandlercancel(VTVoid());
    t.voidCallers[step & 1]->SlotHandlercancelIfNotStarted(VTVoid());
    t.stranger->OnCall(step);
  }
  checkCalls(t.ints);
  checkCalls(t.texts);
  checkCalls(t.voids);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rvtest::fuzzEngineState(data, size, "fuzz_function_call_state", buildTable, [](VTEngine& engine, Table& t) {
    run(t);
    engine.Reset();
  });
  return 0;
}
