#include "Process/PlatformLib/ProcessManager.h"

#include "Process/PlatformLib/Process.h"

#include "rv/Time.h"

#include <utility>

namespace PlatformLib {

ProcessManager gProcessManager;

namespace {

s32 indexOf(const Rv::DynamicArray<RCOReference<Process>>& list, const Process* p) {
  for (s32 i = 0; i < list.count(); ++i) {
    if (list[i].Get() == p) return i;
  }
  return -1;
}

}  // namespace

ProcessManager::ProcessManager() = default;

ProcessManager::~ProcessManager() {
  // Let the processes go while the mutex still exists: a destructor that
  // unregisters something finds the manager whole.
  Rv::DynamicArray<RCOReference<Process>> fresh;
  Rv::DynamicArray<RCOReference<Process>> running;
  {
    Rv::MutexLock lock(m_Mutex);
    fresh = std::move(m_NewProcesses);
    running = std::move(m_Processes);
  }
}

void ProcessManager::Register(Process* p) {
  if (!p) return;
  Rv::MutexLock lock(m_Mutex);
  if (indexOf(m_Processes, p) >= 0) return;
  if (indexOf(m_NewProcesses, p) >= 0) return;
  m_NewProcesses.add(RCOReference<Process>(p));
}

void ProcessManager::Unregister(Process* p) {
  // The references are dropped after the mutex is released: the last one
  // deletes the process.
  RCOReference<Process> running;
  RCOReference<Process> fresh;
  {
    Rv::MutexLock lock(m_Mutex);
    const s32 i = indexOf(m_Processes, p);
    if (i >= 0) {
      running = std::move(m_Processes[i]);
      m_Processes.removeAt(i);
      // The walk goes on with the process that moved into the freed slot.
      if (m_Current >= i) --m_Current;
    }
    const s32 j = indexOf(m_NewProcesses, p);
    if (j >= 0) {
      fresh = std::move(m_NewProcesses[j]);
      m_NewProcesses.removeAt(j);
    }
  }
}

void ProcessManager::RegisterNewProcesses() {
  Rv::MutexLock lock(m_Mutex);
  for (s32 i = 0; i < m_NewProcesses.count(); ++i) m_Processes.add(std::move(m_NewProcesses[i]));
  m_NewProcesses.removeAll();
}

void ProcessManager::RunProcesses(double dt) {
  RCOReference<Process> current;
  m_Mutex.lock();
  m_Current = 0;
  while (m_Current < m_Processes.count()) {
    // The run holds its own reference, so a process that unregisters (from
    // here or from another thread) lives until its run is over.
    current = m_Processes[m_Current];
    m_Mutex.unlock();
    current->ProcessState(dt);
    current.Set(nullptr);
    m_Mutex.lock();
    ++m_Current;
  }
  m_Mutex.unlock();
}

void ProcessManager::Update() {
  const double uptime = m_UptimeSource();
  const double dt = uptime - m_LastUptime;
  m_LastUptime = uptime;
  RegisterNewProcesses();
  RunProcesses(dt);
}

bool ProcessManager::IsRegistered(const Process* p) {
  Rv::MutexLock lock(m_Mutex);
  return indexOf(m_Processes, p) >= 0 || indexOf(m_NewProcesses, p) >= 0;
}

s32 ProcessManager::GetProcessCount() {
  Rv::MutexLock lock(m_Mutex);
  return m_Processes.count();
}

s32 ProcessManager::GetNewProcessCount() {
  Rv::MutexLock lock(m_Mutex);
  return m_NewProcesses.count();
}

void ProcessManager::SetUptimeSource(UptimeSource source) { m_UptimeSource = source ? source : &SystemUptime; }

double ProcessManager::SystemUptime() { return Rv::BigTime::uptime().seconds(); }

}  // namespace PlatformLib
