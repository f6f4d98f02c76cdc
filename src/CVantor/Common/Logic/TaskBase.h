#pragma once
// TaskBase ("TaskBase", a StateHolder): one task of a task manager
// (TaskManager.h), a mode, a show or a multiball phase that runs while it
// holds the manager and waits its turn by priority otherwise. The task asks
// through its slots; the manager answers by calling Start, Stop and
// RequestInterrupt, and the task tells the table's rules by its signals.
//
//   property  priority (Rv::s64, "None", saved)  higher numbers win
//   slots     isCanStart        can_Start / cannot_Start: would it run now
//             Start             the start request (OnStart: the manager's Add)
//             Stop              the stop request (OnStop: the manager's Remove)
//             Cancel_IfNotActivated  out of the queue unless it runs; no signal
//             changePriority (Rv::s64)  a new priority through the manager
//   signals   can_Start, cannot_Start, Started, prioritySlotBusy (a start or
//             priority change refused: another queued task holds that
//             priority), Stopped
//
// State: 2 while the task runs, 1 while it waits in the manager's queue, 0
// otherwise. Initialize keeps the low 32 bits of the skeleton's priority and
// every Reset brings them back sign-extended ("None" becomes 0), so that all
// priorities compare alike after the first reset of the table.
//
// A TaskBase has no manager; Task (Task.h) names one. The slots of a task
// without a manager do nothing, and the table's load says so once on the
// channel "tasks".
#include "Values/StateHolder.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTVoid.h"

#include "rv/Log.h"
#include "rv/Types.h"

class TaskManager;

// The log channel of the tasks and their managers: a task or a remote
// control that cannot do what its table asks says so here, at load.
extern Rv::Log log_tasks;

// The low 32 bits of a priority, sign-extended: how the manager reads the
// priority of a task being added and a new priority.
inline s64 TaskPriority32(s64 priority) { return static_cast<s64>(static_cast<s32>(static_cast<u32>(priority))); }

class TaskBase : public StateHolder {
  VT_TARGET(TaskBase, StateHolder)
  VT_RESET_FIELDS
  VT_FIELD(s64, priority, VTInt64PVP::kInvalid)
  VT_RESET_VIA(priority, RestorePriority)
  VT_SIGNAL(VTVoid, can_Start)
  VT_SIGNAL(VTVoid, cannot_Start)
  VT_SIGNAL(VTVoid, Started)
  VT_SIGNAL(VTVoid, prioritySlotBusy)
  VT_SIGNAL(VTVoid, Stopped)

 public:
  s64 Priority() const { return m_priority; }

  // --- State holder: 2 running, 1 queued, 0.
  s32 GetState() override;
  f32 GetStateF() override { return static_cast<f32>(GetState()); }

  // --- What the manager and the subclasses build on, in this order.
  // The start request: the manager's Add.
  virtual void OnStart();
  // The stop request: the manager's Remove.
  virtual void OnStop();
  // The task's manager; none for a plain TaskBase.
  virtual TaskManager* GetTM() { return nullptr; }
  // Whether the manager may stop the task to run another.
  virtual bool CanStop() { return true; }
  // The manager made the task the running one.
  virtual void Start() { Raise(Started); }
  // The task stopped running (interrupted or taken out of the queue).
  virtual void Stop() { Raise(Stopped); }
  // A higher task waits, with that priority, while this one runs and may
  // not be stopped.
  virtual void RequestInterrupt(s32) {}
  // The running task leaves the queue for good (not interrupted): called by
  // the manager right before Stop.
  virtual void Leave() {}

  // The manager refused a start or priority change of the task.
  void RefusePrioritySlot() { Raise(prioritySlotBusy); }

  // --- Slots.
  void OnisCanStart();
  void OnCancel_IfNotActivated();
  void OnchangePriority(const s64& priority);

  // --- Engine operations.
  // The initial priority: the low 32 bits of the skeleton's; a task without
  // a manager is reported.
  void Initialize() override;
  // priority := the initial priority, sign-extended.
  void Reset() override;

 private:
  void RestorePriority(const s64& priority) { m_priority = TaskPriority32(priority); }
};

VT_OBJECT_PVP(VTObjectPVPTaskBase, TaskBase, "TaskBase");
