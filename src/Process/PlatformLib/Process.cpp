/*
 * Runs the state machine of a cooperative process. ProcessState hands the current state to
 * RunState and goes on while the state keeps changing, so one update can cross several states.
 * Commands such as Stop, Cancel and Sleep call no hooks themselves; they set the state, and the
 * handler of that state acts on it when it runs. SetState keeps the state left behind in
 * m_PrevState, which Resume needs to find its way back from a sleep or pause.
 */
#include "Process/PlatformLib/Process.h"

#include "Process/PlatformLib/ProcessManager.h"

#include <utility>

namespace PlatformLib {

namespace {

// States 1 to 7: the states a process can be paused or put to sleep in.
bool isActive(eProcessState s) { return s >= PS_StartPending && s <= PS_Stop; }

// States 1 to 3, PS_Sleep and PS_Pause: the states a stop or cancel acts in.
bool isStoppable(eProcessState s) {
  return (s >= PS_StartPending && s <= PS_Work) || s == PS_Sleep || s == PS_Pause;
}

void removeFirst(Rv::DynamicArray<RCOReference<Process>>& list, Process* p) {
  for (s32 i = 0; i < list.count(); ++i) {
    if (list[i].Get() == p) {
      // Moved out first, so the reference is released on return, after the list is whole again;
      // releasing it may delete the process and run further code.
      RCOReference<Process> dropped(std::move(list[i]));
      list.removeAt(i);
      return;
    }
  }
}

}  // namespace

Process::Process(const Rv::String& name, bool registerNow) : m_Name(name) {
  if (registerNow) Register();
}

Process::~Process() = default;

void Process::SetError(int code) {
  m_HasError = code != 0;
  m_Error = code;
}

void Process::ClearError() {
  m_HasError = false;
  m_Error = 0;
}

bool Process::OnStart(double) { return true; }
bool Process::OnWork(double) { return true; }
bool Process::OnCancel(double) { return true; }
bool Process::OnStop(double) { return true; }
void Process::OnFinished() {}
void Process::OnPreRender() {}
void Process::OnRender() {}
void Process::OnPostRender() {}

void Process::SetState(eProcessState state) {
  m_PrevState = m_State;
  m_State = state;
  m_TimeInState = 0.0;
}

void Process::Work() {
  if (m_State == PS_Start || (m_State == PS_Sleep && m_PrevState == PS_Start)) SetState(PS_Work);
}

void Process::Start() {
  if (m_ShutDown) {
    SetError(kProcessErrorStopped);
    // Skipped when already finished, so that the previous state and the time in state are kept.
    if (m_State != PS_Finished) SetState(PS_Finished);
    return;
  }
  if (m_State != PS_Finished && m_State != PS_Idle) return;
  m_HasError = false;
  m_Error = 0;
  m_Cancelled = false;
  Register();
  if (m_State != PS_StartPending) SetState(PS_StartPending);
}

void Process::Pause() {
  // PS_Sleep and PS_Pause do not count as active, so neither can be entered from the other and
  // m_PrevState holds a state worth resuming.
  if (!m_ShutDown && isActive(m_State)) SetState(PS_Pause);
}

void Process::Resume() {
  if ((m_State == PS_Sleep || m_State == PS_Pause) && m_PrevState != m_State) {
    // Swaps the two states: after work, sleep and resume, the state is PS_Work and the previous
    // one PS_Sleep.
    const eProcessState back = m_PrevState;
    m_PrevState = m_State;
    m_State = back;
    m_TimeInState = 0.0;
  }
}

void Process::Sleep(double seconds) {
  if (m_ShutDown || !isActive(m_State)) return;
  m_SleepLeft = seconds;
  SetState(PS_Sleep);
}

void Process::WaitForProcess(RCOReference<Process> p, eSubProcessFinishTask onSuccess,
                             eSubProcessFinishTask onError, eSubProcessFinishTask onCancel,
                             eProcessState waitState) {
  if (!p) return;
  m_WaitedProcess = std::move(p);
  m_OnSuccess = onSuccess;
  m_OnError = onError;
  m_OnCancel = onCancel;
  m_WaitState = waitState;
  // Zero seconds run out at the first positive step, so the wait is then decided by the other
  // process's state alone. In a state that cannot sleep, the call has no effect and the reference
  // is dropped when the run ends.
  Sleep(0.0);
}

void Process::WaitForProcessStartup(RCOReference<Process> p, eSubProcessFinishTask onSuccess,
                                    eSubProcessFinishTask onError, eSubProcessFinishTask onCancel) {
  WaitForProcess(std::move(p), onSuccess, onError, onCancel, PS_Work);
}

bool Process::StopProcessAndWait(RCOReference<Process> p) {
  if (!p || p->GetState() == PS_Finished) return false;
  // p is used before it is moved into the wait, which leaves it empty.
  p->Stop();
  WaitForProcess(std::move(p), SPFT_None, SPFT_None, SPFT_None, PS_Finished);
  return true;
}

bool Process::CancelProcessAndWait(RCOReference<Process> p) {
  if (!p || p->GetState() == PS_Finished) return false;
  p->Cancel();
  WaitForProcess(std::move(p), SPFT_None, SPFT_None, SPFT_None, PS_Finished);
  return true;
}

void Process::Stop() {
  if (isStoppable(m_State)) SetState(PS_StopPending);
}

void Process::Cancel() {
  // Set in every state, even when a stop is already under way, so a process waiting for this one
  // then performs its onCancel task.
  m_Cancelled = true;
  if (m_State == PS_None) {
    SetState(PS_Finished);
  } else if (isStoppable(m_State)) {
    SetState(PS_CancelPending);
  }
}

void Process::Shutdown() {
  // Set before Cancel so that EndState picks PS_Finished even for a restartable process. Cancel
  // does not move an idle one; its next run with working prerequisites calls Start, which finishes
  // it.
  m_ShutDown = true;
  Cancel();
}

void Process::Register() { gProcessManager.Register(this); }

void Process::Unregister() {
  // Taken out first: the other processes may go when their references do.
  Rv::DynamicArray<RCOReference<Process>> prerequisites(std::move(m_Prerequisites));
  Rv::DynamicArray<RCOReference<Process>> subProcesses(std::move(m_SubProcesses));
  for (s32 i = 0; i < prerequisites.count(); ++i) prerequisites[i]->RemoveDependency(this);
  for (s32 i = 0; i < subProcesses.count(); ++i) subProcesses[i]->RemoveDependency(this);
  // Released here rather than at the end of the scope, because the manager call below may delete
  // this process.
  prerequisites = Rv::DynamicArray<RCOReference<Process>>();
  subProcesses = Rv::DynamicArray<RCOReference<Process>>();
  gProcessManager.Unregister(this);
}

void Process::RemoveDependency(Process* p) {
  removeFirst(m_Prerequisites, p);
  removeFirst(m_SubProcesses, p);
}

void Process::AddPrerequisite(RCOReference<Process> p) {
  if (p) m_Prerequisites.add(std::move(p));
}

void Process::AddSubProcess(RCOReference<Process> p) {
  if (p) m_SubProcesses.add(std::move(p));
}

eProcessState Process::EndState() const {
  if (m_ShutDown) return PS_Finished;
  return m_Restartable ? PS_Idle : PS_Finished;
}

bool Process::PrerequisitesWork() const {
  for (s32 i = 0; i < m_Prerequisites.count(); ++i) {
    // The test is strict: a prerequisite that sleeps, is paused or has finished holds the start
    // back. An empty list passes.
    if (m_Prerequisites[i]->GetState() != PS_Work) return false;
  }
  return true;
}

bool Process::SubProcessesDone() const {
  for (s32 i = 0; i < m_SubProcesses.count(); ++i) {
    const eProcessState s = m_SubProcesses[i]->GetState();
    // PS_Idle counts as done because a restartable sub-process ends its stop or cancel there.
    if (s != PS_Finished && s != PS_Idle) return false;
  }
  return true;
}

void Process::PerformTask(eSubProcessFinishTask task) {
  switch (task) {
    case SPFT_Cancel: Cancel(); break;
    case SPFT_Stop: Stop(); break;
    case SPFT_Work: Work(); break;
    case SPFT_None: break;
  }
}

void Process::RunSleep(double dt) {
  m_SleepLeft -= dt;
  // The sleep ends below zero, not at it: 0.05 s with steps of 0.02 leaves 0.03, 0.01 and -0.01,
  // so the third run wakes the process. While a waited process is not ready, the value stays
  // negative and each run checks again.
  if (m_SleepLeft >= 0.0) return;
  if (m_WaitedProcess) {
    Process& waited = *m_WaitedProcess;
    if (waited.GetState() != m_WaitState && waited.GetState() != PS_Finished) return;
    if (waited.HasError()) SetError(waited.GetError());
    eSubProcessFinishTask task = m_OnSuccess;
    // Cancellation is tested before the error, so a process that was cancelled and also failed
    // leads to onCancel.
    if (waited.IsCancelled()) {
      task = m_OnCancel;
    } else if (waited.HasError()) {
      task = m_OnError;
    }
    PerformTask(task);
    m_WaitedProcess.Set(nullptr);
  }
  // Does nothing when the task has already left PS_Sleep, so a stop or cancel requested by it is
  // not undone.
  Resume();
}

bool Process::RunState(eProcessState s, double dt) {
  switch (s) {
    case PS_None:
      SetState(PS_StartPending);
      return true;
    case PS_StartPending:
      if (PrerequisitesWork()) SetState(PS_Start);
      return true;
    case PS_Start:
      // A true result moves on to PS_Work even if the hook has just called Sleep, so a hook that
      // wants to sleep or wait must return false. The same holds for OnWork and PS_StopPending.
      if (OnStart(dt) && m_State != PS_Work) SetState(PS_Work);
      return true;
    case PS_Work:
      if (OnWork(dt) && m_State != PS_StopPending) SetState(PS_StopPending);
      return true;
    case PS_CancelPending:
      for (s32 i = 0; i < m_SubProcesses.count(); ++i) m_SubProcesses[i]->Cancel();
      if (SubProcessesDone()) SetState(PS_Cancel);
      return true;
    case PS_Cancel:
      if (OnCancel(dt)) SetState(EndState());
      return true;
    case PS_StopPending:
      // Repeated on each run until all are done, since Stop has no effect on a sub-process still
      // in PS_None; a later run catches it once it has started.
      for (s32 i = 0; i < m_SubProcesses.count(); ++i) {
        m_SubProcesses[i]->SetError(kProcessErrorStopped);
        m_SubProcesses[i]->Stop();
      }
      if (SubProcessesDone()) SetState(PS_Stop);
      return true;
    case PS_Stop:
      if (OnStop(dt)) SetState(EndState());
      return true;
    case PS_Finished:
      OnFinished();
      // This may delete the process, so false makes ProcessState return without touching a member.
      Unregister();
      return false;
    case PS_Sleep:
      RunSleep(dt);
      return true;
    case PS_Idle:
      // An idle process restarts itself as soon as its prerequisites work; with none, at its next
      // run.
      if (PrerequisitesWork()) Start();
      return true;
    case PS_Pause:
      break;
  }
  m_WaitedProcess.Set(nullptr);
  return false;
}

void Process::ProcessState(double dt) {
  m_TimeInState += dt;
  m_UpdateCounter += 1;
  // With a skip of 2 the counter returns at 1 and 2 and runs at 3, so every third update does
  // work.
  if (m_UpdateCounter <= m_UpdateSkip) return;
  m_UpdateCounter = 0;

  u32 handled = 0;
  for (;;) {
    const eProcessState s = m_State;
    // One bit per state: PS_Work, 3, gives 8. The states end at 11, so 32 bits hold them all.
    const u32 bit = u32(1) << (static_cast<u32>(s) & 31);
    if (handled & bit) break;  // back at a state handled in this run
    handled |= bit;
    if (!RunState(s, dt)) return;
    // An unchanged state means its phase is still waiting; the next update tries again.
    if (m_State == s) break;
  }
  // A wait lasts only as long as its sleep; left in place, it would hold up a later plain Sleep.
  if (m_State != PS_Sleep) m_WaitedProcess.Set(nullptr);
}

}  // namespace PlatformLib
