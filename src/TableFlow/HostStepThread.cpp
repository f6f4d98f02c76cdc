/*
 * Runs one host frame per begin and end pair on a second thread. The frame's fields are written
 * before m_start is signalled and the result is read after m_done, so the two events order all
 * access without a lock.
 */
#include "TableFlow/HostStepThread.h"

#include "Table/PlayTable.h"

namespace TableFlow {

bool HostStepThread::start() {
  if (m_thread.isStarted()) return true;
  m_stop.store(false);
  // A signal left from an earlier run would otherwise count for a new frame.
  m_start.reset();
  m_done.reset();
  return m_thread.create(&HostStepThread::entry, this);
}

void HostStepThread::stop() {
  if (!m_thread.isStarted()) return;
  m_stop.store(true);
  m_start.signal();
  m_thread.join();
}

void HostStepThread::begin(Table::PlayTable& host, f32 dt, f32 timeScale) {
  m_host = &host;
  m_dt = dt;
  m_timeScale = timeScale;
  m_start.signal();
}

bool HostStepThread::end() {
  m_done.wait();
  return m_result;
}

void HostStepThread::entry(void* self) { static_cast<HostStepThread*>(self)->loop(); }

void HostStepThread::loop() {
  for (;;) {
    m_start.wait();
    if (m_stop.load()) return;
    m_result = m_host ? m_host->process(m_dt, m_timeScale) : false;
    m_done.signal();
  }
}

}  // namespace TableFlow
