#pragma once
// Process: a cooperative task of the online layer, run on the main thread
// by the process manager. Each manager update advances every registered
// process's state machine once; a subclass does its work in the hooks
// OnStart, OnWork, OnCancel and OnStop, each called on every run while the
// process is in the matching state and returning true when that phase is
// done. Failure is reported with SetError; holders keep an RCOReference and
// poll for PS_Finished, then read the error and the results.
//
//   class LoadProcess : public PlatformLib::Process {
//    public:
//     LoadProcess() : Process("LoadProcess", true) {}
//     bool OnWork(double) override { ...; return done; }
//   };
//
// A run passes through as many states as the hooks allow (a new process
// with hooks that return true goes from PS_None to PS_Finished in one
// update), but runs each state's handler at most once: a run that comes
// back to a state it has already handled ends there and the next update
// goes on from it. So a process that sleeps on every work step, or a
// service that finishes at once and restarts itself, cannot hold an update
// in a loop.
#include "Process/PlatformLib/ReferenceCounting.h"

#include "rv/DynamicArray.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace PlatformLib {

enum eProcessState {
  PS_None = 0,
  PS_StartPending = 1,
  PS_Start = 2,
  PS_Work = 3,
  PS_CancelPending = 4,
  PS_Cancel = 5,
  PS_StopPending = 6,
  PS_Stop = 7,
  PS_Finished = 8,
  PS_Sleep = 9,
  PS_Pause = 10,
  PS_Idle = 11,
};

// What a waiting process does when the process it waits for is done.
enum eSubProcessFinishTask {
  SPFT_None = 0,    // only resume
  SPFT_Work = 1,    // Work()
  SPFT_Stop = 2,    // Stop()
  SPFT_Cancel = 3,  // Cancel()
};

// Error of a process stopped by its parent or refused by Start after
// Shutdown.
inline constexpr int kProcessErrorStopped = -1000;

class Process : public ReferenceCountedObject {
 public:
  // With registerNow the process registers with the manager at once and
  // starts at the next update.
  Process(const Rv::String& name, bool registerNow);
  ~Process() override;

  virtual void SetError(int code);
  virtual void ClearError();
  virtual bool OnStart(double dt);
  virtual bool OnWork(double dt);
  virtual bool OnCancel(double dt);
  virtual bool OnStop(double dt);
  virtual void OnFinished();

  // Commands act only in the states named; elsewhere they do nothing.
  // PS_Start, or PS_Sleep entered from PS_Start, to PS_Work.
  virtual void Work();
  // After Shutdown: error -1000 and PS_Finished. Otherwise, from
  // PS_Finished or PS_Idle: clears the error and the cancelled flag,
  // registers and goes to PS_StartPending.
  virtual void Start();
  // States 1 to 7 to PS_Pause (not after Shutdown).
  virtual void Pause();
  // Back from PS_Sleep or PS_Pause to the state slept or paused in.
  virtual void Resume();
  // States 1 to 7 to PS_Sleep for the given time (not after Shutdown).
  virtual void Sleep(double seconds);
  // Sleeps until p is in waitState or PS_Finished, then takes over p's
  // error code (if any) and performs onCancel if p was cancelled, else
  // onError if p has an error, else onSuccess. A null p does nothing.
  virtual void WaitForProcess(RCOReference<Process> p, eSubProcessFinishTask onSuccess,
                              eSubProcessFinishTask onError, eSubProcessFinishTask onCancel,
                              eProcessState waitState);
  virtual void WaitForProcessStartup(RCOReference<Process> p, eSubProcessFinishTask onSuccess,
                                     eSubProcessFinishTask onError, eSubProcessFinishTask onCancel);
  // Stops (cancels) p and waits for it to finish; false when p is null or
  // already finished.
  virtual bool StopProcessAndWait(RCOReference<Process> p);
  virtual bool CancelProcessAndWait(RCOReference<Process> p);
  // States 1 to 3, PS_Sleep or PS_Pause to PS_StopPending.
  virtual void Stop();
  // Marks the process cancelled; PS_None goes straight to PS_Finished,
  // states 1 to 3, PS_Sleep and PS_Pause to PS_CancelPending.
  virtual void Cancel();
  // The process can no longer be started; then Cancel.
  virtual void Shutdown();
  virtual void OnPreRender();
  virtual void OnRender();
  virtual void OnPostRender();

  void Register();
  // Drops both dependency lists (and this process from the lists of the
  // processes in them), then leaves the manager, which may delete it.
  void Unregister();
  // Removes the first entry equal to p from each dependency list.
  void RemoveDependency(Process* p);

  // Processes that must be in PS_Work before this one starts.
  void AddPrerequisite(RCOReference<Process> p);
  // Processes stopped or cancelled before this one's own stop or cancel.
  void AddSubProcess(RCOReference<Process> p);

  // One run of the state machine with the manager's step.
  void ProcessState(double dt);

  const Rv::String& GetName() const { return m_Name; }
  eProcessState GetState() const { return m_State; }
  eProcessState GetPrevState() const { return m_PrevState; }
  bool IsFinished() const { return m_State == PS_Finished; }
  bool HasError() const { return m_HasError; }
  int GetError() const { return m_Error; }
  bool IsCancelled() const { return m_Cancelled; }
  bool IsShutDown() const { return m_ShutDown; }
  double GetTimeInState() const { return m_TimeInState; }
  double GetSleepLeft() const { return m_SleepLeft; }
  const RCOReference<Process>& GetWaitedProcess() const { return m_WaitedProcess; }
  // Manager updates skipped between two runs (0: every update).
  int GetUpdateSkip() const { return m_UpdateSkip; }
  void SetUpdateSkip(int skip) { m_UpdateSkip = skip; }

 protected:
  // Every transition: the previous state is kept and the time in state
  // starts again at 0.
  void SetState(eProcessState state);

  Rv::String m_Name;
  Rv::DynamicArray<RCOReference<Process>> m_Prerequisites;
  Rv::DynamicArray<RCOReference<Process>> m_SubProcesses;
  RCOReference<Process> m_WaitedProcess;
  bool m_Restartable = false;
  bool m_ShutDown = false;
  eProcessState m_PrevState = PS_None;
  eProcessState m_State = PS_None;
  eProcessState m_WaitState = PS_None;
  eSubProcessFinishTask m_OnSuccess = SPFT_None;
  eSubProcessFinishTask m_OnError = SPFT_None;
  eSubProcessFinishTask m_OnCancel = SPFT_None;
  double m_TimeInState = 0.0;
  double m_SleepLeft = 0.0;
  int m_UpdateSkip = 0;
  int m_UpdateCounter = 0;
  bool m_HasError = false;
  int m_Error = 0;
  bool m_Cancelled = false;

 private:
  // The end state after a stop or cancel hook.
  eProcessState EndState() const;
  bool PrerequisitesWork() const;
  bool SubProcessesDone() const;
  // The handler of one state; false when the run ends inside it.
  bool RunState(eProcessState s, double dt);
  void RunSleep(double dt);
  void PerformTask(eSubProcessFinishTask task);
};

}  // namespace PlatformLib
