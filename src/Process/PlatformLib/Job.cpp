#include "Process/PlatformLib/Job.h"

namespace PlatformLib {

Job::Job(const Rv::PureString& name, Delegate onDone, int value) : m_Name(name), m_Value(value), m_OnDone(onDone) {}

Job::~Job() = default;

void Job::Start(const Rv::PureString&) {
  if (m_Cancelled) return;
  m_Started = true;
  OnStart();
  OnRun();
  Finish();
}

void Job::Finish() {
  m_Finished = true;
  if (m_Cancelled) {
    OnCanceled();
    return;
  }
  OnFinished();
  m_OnDone(this);  // nothing when the delegate has no object
}

void Job::Cancel() {
  m_Cancelled = true;
  // A job finishes once: a second cancel before the start does nothing.
  if (!m_Started && !m_Finished) Finish();
}

void Job::OnStart() {}
void Job::OnRun() {}
void Job::OnFinished() {}
void Job::OnCanceled() {}

}  // namespace PlatformLib
