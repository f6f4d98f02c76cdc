#pragma once
// The tasks a table uses, each a TaskBase (TaskBase.h) with a manager:
//
//   Task                 "Task"                 "TaskManager" (reference, not
//                                               saved): the task's manager
//   TaskPausable         "TaskPausable"         "Paused" (bool, saved); signals
//                                               "Continue", "Pause"
//   TaskUnInterruptable  "TaskUnInterruptable"  signals "InterruptNeed",
//                                               "InterruptNeed_with_priority"
//                                               (Rv::s64)
//
// A pausable task that a higher one interrupts pauses ("Pause") and, when it
// runs again, continues ("Continue") rather than starting over; its own stop
// request, and any other way out of the queue, stops it ("Stopped"). Its
// "Paused" is set while it is interrupted and after it stopped; a start
// request clears it. With its manager's "SkipHotseat" set, its state stays
// out of the per-player states of hot-seat play, as the manager's does.
//
// An uninterruptible task is never stopped by its manager to run another,
// and stopAll leaves it queued: while a higher task waits it hears
// "InterruptNeed" and then "InterruptNeed_with_priority" with the waiting
// task's priority, and the table's rules decide whether it stops.
#include "Logic/TaskBase.h"
#include "Logic/TaskManager.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

class Task : public TaskBase {
  VT_TARGET(Task, TaskBase)
  VT_FIELD(TaskManager*, TaskManager, nullptr)

 public:
  TaskManager* GetTM() override { return m_TaskManager; }
};

class TaskPausable : public Task {
  VT_TARGET(TaskPausable, Task)
  VT_FIELD(bool, Paused, false)
  VT_SIGNAL(VTVoid, Continue)
  VT_SIGNAL(VTVoid, Pause)

 public:
  // Paused cleared, then the manager's Add.
  void OnStart() override;
  // Paused set, then the manager's Remove.
  void OnStop() override;
  // "Continue" after an interruption, else "Started"; Paused cleared.
  void Start() override;
  // "Stopped" when paused already (a stop), else "Pause" (an interruption).
  void Stop() override;
  // Out of the queue for good: the Stop that follows is a stop.
  void Leave() override { m_Paused = true; }

  void Reset() override;
  using VTTarget::IsPropertySerializable;
  // The saved bit, and nothing in a hot-seat save or restore when the
  // manager skips them.
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
};

class TaskUnInterruptable : public Task {
  VT_TARGET(TaskUnInterruptable, Task)
  VT_SIGNAL(VTVoid, InterruptNeed)
  VT_SIGNAL(s64, InterruptNeed_with_priority)

 public:
  bool CanStop() override { return false; }
  void RequestInterrupt(s32 priority) override;
};
