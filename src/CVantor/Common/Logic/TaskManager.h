#pragma once
// TaskManager ("TaskManager", a StateHolder): runs one of its tasks
// (TaskBase.h) at a time, the highest first, while the others wait in its
// queue. A task that asks to start runs at once when nothing runs or when
// it outranks the running task and that one may be stopped; a running task
// that may not be stopped is asked to make way (RequestInterrupt) instead.
// Each priority is held by one queued task at most.
//
//   Queue       (TaskBase references, saved)  the waiting tasks and the
//               running one, highest priority first
//   Priorities  (TaskBase references, saved in save versions 0 to 3 only)
//               kept for stored games; nothing reads it
//   Active      (TaskBase reference, saved)  the running task
//   SkipHotseat (bool, saved)  the manager and its pausable tasks keep
//               running across a player change of hot-seat play
//   slots       stopAll (every queued task that may be stopped leaves),
//               forcedStopAll (every queued task leaves), stopThisPriority
//               (Rv::s64: the queued task of that priority leaves)
//   signals     empty (the queue became empty), prioritySlotIsAlreadyUsed
//               (Rv::s64: a start or priority change met a queued task of
//               that priority; a receiver may free it, e.g. by
//               stopThisPriority)
//
// Priorities compare as signed numbers; the priority of a task being added
// and a new priority count by their low 32 bits (TaskPriority32), queued
// ones as they are. State: the low 32 bits of the running task's priority,
// 0 when none runs.
//
// Signals are delivered synchronously and their receivers may call the
// manager again; every step reads the queue anew after it emitted. While
// stopAll or forcedStopAll runs, start requests are ignored and removals
// neither schedule nor report "empty": the slot schedules once when it is
// done and says "empty" once, so the tasks that follow the running one are
// not started and stopped again on the way.
//
// TaskManagerInterface ("TaskManagerInterface"): a remote control of one
// manager ("TaskManager", saved): "stopAll" and "forcedStopAll" run the
// manager's, "getActivePriority" raises "activePriority" with the running
// task's full 64-bit priority or "noActiveTask". Without a manager it does
// nothing (reported at load).
#include "Logic/TaskBase.h"

#include "Values/StateHolder.h"

#include "Engine/VTArrayPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class TaskManager : public StateHolder {
  VT_TARGET(TaskManager, StateHolder)
  VT_FIELD(Rv::DynamicArray<TaskBase*>, Queue)
  VT_FIELD(Rv::DynamicArray<TaskBase*>, Priorities)
  VT_FIELD(TaskBase*, Active, nullptr)
  VT_FIELD(bool, SkipHotseat, false)
  VT_SIGNAL(VTVoid, empty)
  VT_SIGNAL(s64, prioritySlotIsAlreadyUsed)

 public:
  // --- State holder: the running task's priority, low 32 bits.
  s32 GetState() override;
  f32 GetStateF() override { return static_cast<f32>(GetState()); }

  TaskBase* ActiveTask() const { return m_Active; }
  bool IsQueued(const TaskBase* task) const { return m_Queue.indexOf(task) >= 0; }
  bool IsBusy() const { return m_busy; }

  // --- What the tasks ask for.
  // A start request: queued by priority unless its priority is held, and
  // run when nothing runs or when it outranks the running task.
  void Add(TaskBase* task);
  // A stop request: out of the queue; the next task runs when it was the
  // running one.
  void Remove(TaskBase* task);
  // A new priority (its low 32 bits) unless another queued task holds it;
  // a queued task takes its new place and may run at once.
  void ChangePriority(TaskBase* task, s64 priority);
  // The head runs unless it runs already: the running task stops first, or
  // is asked to make way when it may not be stopped.
  void Schedule();

  // --- Slots.
  void OnstopAll();
  void OnforcedStopAll();
  void OnstopThisPriority(const s64& priority);

  // --- Engine operations.
  // Not busy, nothing queued, nothing running.
  void Initialize() override;
  // The same, silently: no task hears of it.
  void Reset() override;
  // The record, then the queue without references that resolved to
  // nothing or stand twice, and the running task one of it (also when a
  // later record fails and the load is refused).
  void Load(DataBufferIOHandler& in, u32 version) override;
  using VTTarget::IsPropertySerializable;
  // The saved bit, and nothing in a hot-seat save or restore with
  // "SkipHotseat" set.
  bool IsPropertySerializable(const VTPropertyDesc& property) override;

 private:
  // The first queued task of that priority, or null.
  TaskBase* Holder(s64 priority) const;
  // Whether the priority is free for the task, telling the rules (and
  // letting them free it) when it is not.
  bool ClaimPriority(TaskBase* task, s64 priority);
  // Before the first queued task whose priority is not above the key.
  void InsertToQueue(TaskBase* task, s64 key);

  bool m_busy = false;
};

VT_OBJECT_PVP(VTObjectPVPTaskManager, TaskManager, "TaskManager");

class TaskManagerInterface : public VTTarget {
  VT_TARGET(TaskManagerInterface, VTTarget)
  VT_FIELD(TaskManager*, TaskManager, nullptr)
  VT_SIGNAL(s64, activePriority)
  VT_SIGNAL(VTVoid, noActiveTask)

 public:
  void OnstopAll();
  void OnforcedStopAll();
  void OngetActivePriority();

  // Reports a missing manager.
  void Initialize() override;
};
