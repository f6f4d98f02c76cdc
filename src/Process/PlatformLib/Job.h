#pragma once
// Job: a unit of work run synchronously: Start calls OnStart, OnRun and
// Finish on the calling thread before it returns. Finish calls OnFinished
// and then the completion delegate, or only OnCanceled for a cancelled job.
// Cancelling a job that has not started finishes it at once.
//
//   class SaveJob : public PlatformLib::Job {
//    public:
//     SaveJob() : Job("SaveJob", Job::Delegate(), 5) {}
//     void OnRun() override;
//   };
//   job->Start("Default");
#include "Process/PlatformLib/ReferenceCounting.h"

#include "rv/Delegate.h"
#include "rv/PureString.h"
#include "rv/String.h"

namespace PlatformLib {

class Job : public ReferenceCountedObject {
 public:
  // Called with the job when it finishes without being cancelled.
  using Delegate = Rv::Delegate<void(Job*)>;

  // The value is kept for the owner; the job does not use it.
  Job(const Rv::PureString& name, Delegate onDone, int value);
  ~Job() override;

  // Nothing for a cancelled job. The queue name is accepted and not used.
  virtual void Start(const Rv::PureString& queue);
  virtual void Finish();
  virtual void Cancel();
  virtual void OnStart();
  virtual void OnRun();
  virtual void OnFinished();
  virtual void OnCanceled();

  const Rv::String& GetName() const { return m_Name; }
  int GetValue() const { return m_Value; }
  bool IsStarted() const { return m_Started; }
  bool IsCancelled() const { return m_Cancelled; }
  bool IsFinished() const { return m_Finished; }

 protected:
  Rv::String m_Name;
  int m_Value;
  bool m_Started = false;
  bool m_Cancelled = false;
  bool m_Finished = false;
  Delegate m_OnDone;
};

}  // namespace PlatformLib
