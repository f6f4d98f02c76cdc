/*
 * Keeps a queue sorted by falling priority and lets Schedule make its head the active task, which
 * stays in the queue while it runs. Add, Remove and ChangePriority edit the queue first and
 * schedule afterwards; Schedule calls Stop on the task that gives way and Start on the new head.
 * Signals raised on the way can call back into the manager, so queue and active task are looked at
 * again after them. The busy flag marks a running stop slot and holds back Add and the scheduling
 * in Remove and ChangePriority.
 */
#include "Logic/TaskManager.h"

#include "Engine/VTHotseat.h"

#include "rv/PureString.h"

// TaskManager and TaskManagerInterface stand in VTCommonObjects3.cpp's
// order.
VT_REGISTER(TaskManager, "TaskManager") {
  VT_PROP(Queue, kVTSavedState);
  VT_PROP(Priorities, kVTSavedState).Versions(0, 3);
  VT_PROP(Active, kVTSavedState);
  VT_PROP(SkipHotseat, kVTSaved);
  r.Slot("stopAll", &Self::OnstopAll);
  r.Slot("forcedStopAll", &Self::OnforcedStopAll);
  r.Slot("stopThisPriority", &Self::OnstopThisPriority);
  VT_SIG(empty);
  VT_SIG(prioritySlotIsAlreadyUsed);
}

VT_REGISTER(TaskManagerInterface, "TaskManagerInterface") {
  VT_PROP(TaskManager, kVTSaved);
  r.Slot("stopAll", &Self::OnstopAll);
  r.Slot("forcedStopAll", &Self::OnforcedStopAll);
  r.Slot("getActivePriority", &Self::OngetActivePriority);
  VT_SIG(activePriority);
  VT_SIG(noActiveTask);
}

// --- TaskManager.

s32 TaskManager::GetState() { return m_Active ? static_cast<s32>(static_cast<u32>(m_Active->Priority())) : 0; }

TaskBase* TaskManager::Holder(s64 priority) const {
  for (TaskBase* task : m_Queue) {
    if (task->Priority() == priority) return task;
  }
  return nullptr;
}

bool TaskManager::ClaimPriority(TaskBase* task, s64 priority) {
  if (!Holder(priority)) return true;
  // Raised before the task is refused, so a rule can still make room; the task hears
  // prioritySlotBusy only if the priority stays held.
  Raise(prioritySlotIsAlreadyUsed, priority);
  // A receiver may have freed the priority.
  if (!Holder(priority)) return true;
  task->RefusePrioritySlot();
  return false;
}

void TaskManager::InsertToQueue(TaskBase* task, s64 key) {
  // Passes the tasks with a strictly higher priority: key 5 in a queue of 9, 7, 3 stops at index 2
  // and gives 9, 7, 5, 3. An empty queue gives index 0.
  s32 i = 0;
  while (i < m_Queue.count() && m_Queue[i]->Priority() > key) ++i;
  m_Queue.addAt(i, task);
}

void TaskManager::Add(TaskBase* task) {
  if (m_busy || !task) return;
  const s64 priority = TaskPriority32(task->Priority());
  // A task queued already skips the claim, as it would meet itself as the holder and be refused.
  if (!IsQueued(task)) {
    if (!ClaimPriority(task, priority)) return;
    // The receivers of prioritySlotIsAlreadyUsed may have queued it.
    if (!IsQueued(task)) InsertToQueue(task, priority);
  }
  // With 5 running, adding 7 schedules, while adding 3 leaves the new task waiting.
  if (!m_Active || priority > m_Active->Priority()) Schedule();
}

void TaskManager::Remove(TaskBase* task) {
  const s32 i = m_Queue.indexOf(task);
  if (i < 0) return;
  // Remembered because the receivers of Stop may make another task active before the last test
  // below.
  TaskBase* const running = m_Active;
  m_Queue.removeAt(i);
  if (task == running) {
    // Cleared, with the task already out of the queue, before Stop raises anything: a receiver
    // that starts a task then finds the manager free.
    m_Active = nullptr;
    task->Leave();
    task->Stop();
  }
  // stopAll and forcedStopAll schedule and report once, at their end.
  if (m_busy) return;
  // Counted after Stop, so a task queued by one of its receivers keeps "empty" from being raised.
  if (m_Queue.count() == 0) Raise(empty);
  // If a receiver has already started the head, Schedule returns without starting it twice.
  if (task == running) Schedule();
}

void TaskManager::ChangePriority(TaskBase* task, s64 priority) {
  if (!task) return;
  const s64 p = TaskPriority32(priority);
  if (!ClaimPriority(task, p)) return;
  // Set for a task outside the queue too, so its next Add uses the new priority.
  task->Setpriority(p);
  const s32 i = m_Queue.indexOf(task);
  if (i < 0) return;
  m_Queue.removeAt(i);
  InsertToQueue(task, p);
  // Lowering the running task can cost it its place: at 8 and changed to 3 while a 5 waits, it is
  // no longer the head, and the 5 takes over if it may be stopped.
  if (!m_busy) Schedule();
}

void TaskManager::Schedule() {
  if (m_Queue.count() == 0) return;
  if (TaskBase* const running = m_Active) {
    TaskBase* const head = m_Queue[0];
    if (running == head) return;
    if (!running->CanStop()) {
      running->RequestInterrupt(static_cast<s32>(static_cast<u32>(head->Priority())));
      return;
    }
    // Cleared before Stop so that a start request from a receiver is not measured against the
    // outgoing task. That task keeps its place in the queue and can run again later.
    m_Active = nullptr;
    running->Stop();
    // A receiver of the stop signals may have started a task, or emptied
    // the queue.
    if (m_Active || m_Queue.count() == 0) return;
  }
  TaskBase* const head = m_Queue[0];
  // Set before Start, so that receivers of its signals see the task as running and a nested
  // Schedule does not start it again.
  m_Active = head;
  head->Start();
}

void TaskManager::OnstopAll() {
  // A signal raised during a stop slot may call a stop slot again; only the outermost call clears
  // the flag and reports.
  const bool outermost = !m_busy;
  m_busy = true;
  // Every task queued now is examined once, in queue order, whatever the
  // receivers of Stopped do to the queue meanwhile.
  const Rv::DynamicArray<TaskBase*> tasks(m_Queue);
  for (TaskBase* task : tasks) {
    // Asked again for each task, because a receiver may have taken it out since the copy was made;
    // Remove then calls Stop on the running one only.
    if (IsQueued(task) && task->CanStop()) Remove(task);
  }
  if (!outermost) return;
  // Still busy here, so start requests from receivers of the signals this raises are ignored as
  // well.
  if (m_Queue.count() != 0) Schedule();
  m_busy = false;
  if (m_Queue.count() == 0) Raise(empty);
}

void TaskManager::OnforcedStopAll() {
  const bool outermost = !m_busy;
  m_busy = true;
  // Start requests are ignored meanwhile, so the queue only shrinks.
  while (m_Queue.count() != 0) Remove(m_Queue[0]);
  // The loop does not ask CanStop, so uninterruptible tasks leave too and nothing remains to
  // schedule.
  if (!outermost) return;
  m_busy = false;
  if (m_Queue.count() == 0) Raise(empty);
}

void TaskManager::OnstopThisPriority(const s64& priority) {
  // Cut to 32 bits as in Add: 4294967301 finds the task of priority 5. A priority nobody holds
  // changes nothing.
  if (TaskBase* const task = Holder(TaskPriority32(priority))) Remove(task);
}

void TaskManager::Initialize() {
  StateHolder::Initialize();
  m_busy = false;
  m_Queue.removeAll();
  m_Active = nullptr;
}

void TaskManager::Reset() {
  StateHolder::Reset();
  m_busy = false;
  m_Queue.removeAll();
  m_Active = nullptr;
}

void TaskManager::Load(DataBufferIOHandler& in, u32 version) {
  StateHolder::Load(in, version);
  for (s32 i = 0; i < m_Queue.count();) {
    TaskBase* const task = m_Queue[i];
    // indexOf gives the first place, so a result below i marks a repeat: A, B, A loses its last A
    // at i = 2. After a removal i stays, as the next entry has moved into its place.
    if (!task || m_Queue.indexOf(task) < i) {
      m_Queue.removeAt(i);
    } else {
      ++i;
    }
  }
  // Remove ignores a task that is not queued, so an active one outside the queue could not be
  // stopped through it.
  if (m_Active && !IsQueued(m_Active)) m_Active = nullptr;
  m_busy = false;
}

bool TaskManager::IsPropertySerializable(const VTPropertyDesc& property) {
  return VTHotseatSerializable(m_engine, property, m_SkipHotseat);
}

// --- TaskManagerInterface.

void TaskManagerInterface::OnstopAll() {
  if (m_TaskManager) m_TaskManager->OnstopAll();
}

void TaskManagerInterface::OnforcedStopAll() {
  if (m_TaskManager) m_TaskManager->OnforcedStopAll();
}

void TaskManagerInterface::OngetActivePriority() {
  if (!m_TaskManager) return;
  // Tests the task rather than GetState, which gives 0 both for no task and for a running task of
  // priority 0.
  if (TaskBase* const running = m_TaskManager->ActiveTask()) {
    Raise(activePriority, running->Priority());
  } else {
    Raise(noActiveTask);
  }
}

void TaskManagerInterface::Initialize() {
  VTTarget::Initialize();
  if (!m_TaskManager) {
    log_tasks.write(Rv::logWarning, "%n %n: no task manager (\"TaskManager\"); its slots do nothing",
                    GetDesc()->name, GetName());
  }
}
