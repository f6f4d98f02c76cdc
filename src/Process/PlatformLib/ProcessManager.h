#pragma once
// ProcessManager: the list of registered processes and their update. The
// frame loop calls gProcessManager.Update() once in each half step; every
// process registered by then runs its state machine once, in registration
// order, with the time since the previous update.
//
// Both lists hold counted references, so a registered process stays alive
// until it leaves. Register and Unregister may be called from any thread:
// new processes wait in their own list, guarded by the mutex, until the
// next update takes them over. Running happens on the main thread only.
#include "Process/PlatformLib/ReferenceCounting.h"

#include "rv/DynamicArray.h"
#include "rv/Mutex.h"
#include "rv/Types.h"

namespace PlatformLib {

class Process;

class ProcessManager {
 public:
  // A source of uptime in seconds (tests give their own).
  using UptimeSource = double (*)();

  ProcessManager();
  ~ProcessManager();
  ProcessManager(const ProcessManager&) = delete;
  ProcessManager& operator=(const ProcessManager&) = delete;

  // Adds p to the new processes unless it is registered already.
  void Register(Process* p);
  // Removes p from both lists (the walk of a running update is kept in
  // step); dropping the manager's reference may delete p.
  void Unregister(Process* p);
  // Moves the new processes to the end of the run list.
  void RegisterNewProcesses();
  // Runs every listed process's state machine once.
  void RunProcesses(double dt);
  // dt = uptime - previous uptime (the first step spans the whole uptime),
  // then RegisterNewProcesses and RunProcesses(dt).
  void Update();

  // True while p is in either list.
  bool IsRegistered(const Process* p);
  s32 GetProcessCount();
  s32 GetNewProcessCount();
  double GetLastUptime() const { return m_LastUptime; }
  // The clock's reading now, in seconds.
  double Uptime() const { return m_UptimeSource(); }

  // Replaces the uptime clock; null restores the system uptime.
  void SetUptimeSource(UptimeSource source);
  static double SystemUptime();

 private:
  Rv::DynamicArray<RCOReference<Process>> m_NewProcesses;
  Rv::DynamicArray<RCOReference<Process>> m_Processes;
  Rv::Mutex m_Mutex;
  int m_Current = 0;
  double m_LastUptime = 0.0;
  UptimeSource m_UptimeSource = &SystemUptime;
};

extern ProcessManager gProcessManager;

}  // namespace PlatformLib
