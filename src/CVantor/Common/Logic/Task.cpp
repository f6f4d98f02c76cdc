/*
 * Passes the slot calls of the table's rules on to a task's manager and turns the manager's
 * answers into signals. A start or stop request goes through GetTM to Add or Remove, and the
 * manager may call Start or Stop on the task before that request returns. A pausable task
 * therefore settles its paused flag before it calls the manager, because its callbacks choose
 * their signal by that flag.
 */
#include "Logic/Task.h"

#include "Engine/VTHotseat.h"

#include "rv/PureString.h"

Rv::Log log_tasks(Rv::log, "tasks", Rv::logNotice);

// TaskBase, Task, TaskPausable and TaskUnInterruptable stand in
// VTCommonObjects3.cpp's order.
VT_REGISTER(TaskBase, "TaskBase") {
  VT_PROP(priority, kVTSaved);
  r.Slot("isCanStart", &Self::OnisCanStart);
  r.Slot("Start", &Self::OnStart);
  r.Slot("Stop", &Self::OnStop);
  r.Slot("Cancel_IfNotActivated", &Self::OnCancel_IfNotActivated);
  r.Slot("changePriority", &Self::OnchangePriority);
  VT_SIG(can_Start);
  VT_SIG(cannot_Start);
  VT_SIG(Started);
  VT_SIG(prioritySlotBusy);
  VT_SIG(Stopped);
}

VT_REGISTER(Task, "Task") { VT_PROP(TaskManager, kVTNotSaved); }

VT_REGISTER(TaskPausable, "TaskPausable") {
  VT_PROP(Paused, kVTSaved);
  VT_SIG(Continue);
  VT_SIG(Pause);
}

VT_REGISTER(TaskUnInterruptable, "TaskUnInterruptable") {
  VT_SIG(InterruptNeed);
  VT_SIG(InterruptNeed_with_priority);
}

// --- TaskBase.

s32 TaskBase::GetState() {
  TaskManager* const manager = GetTM();
  if (!manager) return 0;
  if (manager->ActiveTask() == this) return 2;
  return manager->IsQueued(this) ? 1 : 0;
}

void TaskBase::OnStart() {
  if (TaskManager* const manager = GetTM()) manager->Add(this);
}

void TaskBase::OnStop() {
  if (TaskManager* const manager = GetTM()) manager->Remove(this);
}

void TaskBase::OnisCanStart() {
  TaskManager* const manager = GetTM();
  if (!manager) return;
  TaskBase* const running = manager->ActiveTask();
  // An equal priority does not outrank: while a task of 5 runs, another of 5 raises cannot_Start.
  if (!running || (m_priority > running->Priority() && CanStop())) {
    Raise(can_Start);
  } else {
    Raise(cannot_Start);
  }
}

void TaskBase::OnCancel_IfNotActivated() {
  TaskManager* const manager = GetTM();
  // Remove calls Leave and Stop for the running task only, so a waiting task goes without a signal
  // of its own.
  if (manager && manager->ActiveTask() != this) manager->Remove(this);
}

void TaskBase::OnchangePriority(const s64& priority) {
  if (TaskManager* const manager = GetTM()) manager->ChangePriority(this, priority);
}

void TaskBase::Initialize() {
  StateHolder::Initialize();
  // The priority held here is the one Reset brings back, so a changePriority lasts until the next
  // reset at most.
  TakeResetSnapshot();
  if (!GetTM()) {
    log_tasks.write(Rv::logWarning, "%n %n: no task manager (\"TaskManager\"); its slots do nothing", GetDesc()->name,
                    GetName());
  }
}

void TaskBase::Reset() {
  StateHolder::Reset();
  RestoreResetSnapshot();
}

// --- TaskPausable.

void TaskPausable::OnStart() {
  TaskManager* const manager = GetTM();
  if (!manager) return;
  // Cleared before Add, which may call Start at once. An interrupted task still waiting in the
  // queue thus begins anew with Started at its next turn.
  m_Paused = false;
  manager->Add(this);
}

void TaskPausable::OnStop() {
  TaskManager* const manager = GetTM();
  if (!manager) return;
  // A task that only waits gets no Stop call from Remove, so for it the flag is set without a
  // signal.
  m_Paused = true;
  manager->Remove(this);
}

void TaskPausable::Start() {
  // Copied so that the flag is clear before a signal goes out: a receiver may cause an
  // interruption, and Stop would take a flag still set for a final stop.
  const bool resumed = m_Paused;
  m_Paused = false;
  if (resumed) {
    Raise(Continue);
  } else {
    Raise(Started);
  }
}

void TaskPausable::Stop() {
  // Schedule interrupts without calling Leave, so the flag is still clear then; Remove calls Leave
  // first, which sets it.
  if (m_Paused) {
    Raise(Stopped);
    return;
  }
  m_Paused = true;
  Raise(Pause);
}

void TaskPausable::Reset() {
  Task::Reset();
  m_Paused = false;
}

bool TaskPausable::IsPropertySerializable(const VTPropertyDesc& property) {
  TaskManager* const manager = GetTM();
  return VTHotseatSerializable(m_engine, property, manager && *manager->GetSkipHotseat());
}

// --- TaskUnInterruptable.

void TaskUnInterruptable::RequestInterrupt(s32 priority) {
  // The task stays the running one after this; a later Schedule that finds another task at the
  // head asks again.
  Raise(InterruptNeed);
  Raise(InterruptNeed_with_priority, static_cast<s64>(priority));
}
