#pragma once
// The table of the task-state fuzz target: a manager with an ordinary, a
// pausable and an uninterruptible task and its remote control, set up as a
// table sets up its objects.
#include "Logic/Task.h"
#include "Logic/TaskBase.h"
#include "Logic/TaskManager.h"

#include "Engine/VTEngine.h"
#include "Engine/VTTarget.h"

#include "support/EngineStateFuzz.h"

#include <string>

namespace fuzztasks {

inline constexpr const char kTarget[] = "fuzz_task_state";

inline void check(bool condition) { rvtest::fuzzCheck(condition, kTarget); }

struct Table {
  static constexpr int kTasks = 4;
  TaskManager* manager = nullptr;
  TaskManagerInterface* remote = nullptr;
  TaskBase* tasks[kTasks] = {};
};

inline VTTarget* add(VTEngine& engine, const char* type, const std::string& id) {
  return rvtest::fuzzAddObject(engine, type, id, kTarget);
}

inline Table buildTable(VTEngine& engine) {
  engine.SetSaveVersion(16);
  Table t;
  t.manager = static_cast<TaskManager*>(add(engine, "TaskManager", "m"));
  t.remote = static_cast<TaskManagerInterface*>(add(engine, "TaskManagerInterface", "i"));
  t.remote->SetTaskManager(t.manager);
  const char* types[Table::kTasks] = {"Task", "TaskPausable", "TaskUnInterruptable", "Task"};
  const s64 priorities[Table::kTasks] = {1, 5, 9, 3};
  for (int k = 0; k < Table::kTasks; ++k) {
    Task* task = static_cast<Task*>(add(engine, types[k], "t" + std::to_string(k)));
    task->Setpriority(priorities[k]);
    task->SetTaskManager(t.manager);
    t.tasks[k] = task;
  }
  rvtest::fuzzStartTable(engine);
  return t;
}

}  // namespace fuzztasks
