// Task managers in saved state over arbitrary bytes: the load either
// refuses the buffer or gives a state that saves and loads back; loaded or
// refused, the queue holds tasks of the engine once each, the running task
// is one of them, and starting, re-prioritising and stopping the tasks
// keeps it so until forcedStopAll empties the queue (the remote control
// may have lost its manager in the load).
#include "TaskStateFuzz.h"

#include "support/EngineStateFuzz.h"

#include <cstddef>
#include <cstdint>

using namespace fuzztasks;

namespace {

void checkQueue(VTEngine& engine, TaskManager& m) {
  const Rv::DynamicArray<TaskBase*>& queue = *m.GetQueue();
  for (s32 i = 0; i < queue.count(); ++i) {
    TaskBase* task = queue[i];
    check(task != nullptr && engine.GetObject(task->GetObjectIndex()) == task);
    check(queue.indexOf(task) == i);
  }
  check(!m.ActiveTask() || m.IsQueued(m.ActiveTask()));
  (void)m.GetState();
}

void call(VTTarget* object, const char* slot, s64 value = 0) {
  object->GetDesc()->slots[object->FindSlot(slot)].setter._Call(object, &value);
}

void run(VTEngine& engine, Table& t) {
  checkQueue(engine, *t.manager);
  for (TaskBase* task : t.tasks) {
    call(task, "Start");
    call(task, "isCanStart");
    (void)task->GetState();
    checkQueue(engine, *t.manager);
  }
  call(t.tasks[0], "changePriority", 12);
  call(t.tasks[1], "Stop");
  call(t.remote, "getActivePriority");
  call(t.manager, "stopThisPriority", 3);
  checkQueue(engine, *t.manager);
  call(t.remote, "stopAll");
  checkQueue(engine, *t.manager);
  call(t.remote, "forcedStopAll");
  call(t.manager, "forcedStopAll");
  check(t.manager->GetQueue()->count() == 0 && !t.manager->ActiveTask());
  engine.Reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rvtest::fuzzEngineState(data, size, kTarget, buildTable, run);
  return 0;
}
