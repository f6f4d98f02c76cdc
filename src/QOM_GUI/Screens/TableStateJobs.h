#pragma once
// The running table's game state saved into a byte buffer and restored
// from it (the table guide leaves the game for its pages and comes back):
//
//   PlatformLib::RCOReference<SaveTableJob> save(new SaveTableJob());
//   save->Start("Default");                 // runs at once, on this thread
//   PlatformLib::RCOReference<LoadTableJob> load(new LoadTableJob(save->GetBuffer()));
//   load->Start("Default");
//
// SaveTableJob: with a game in progress on the current table flow object's
// table, its stored state (VTTable::GetStoredState, no digest) in a buffer
// of kInitialSize bytes, grown to twice its size and written again while
// the state does not fit, up to kMaxSize; a state that does not fit even
// then fails the job (Succeeded false) and leaves the buffer empty. Without
// a game the job succeeds with an empty buffer. The buffer's length is the
// state's.
//
// LoadTableJob: the buffer's state restored (VTTable::SetStoredState, no
// digest). A state that is refused (corrupt, foreign, cut) fails the job and
// restarts the table, so that no half-restored game goes on; an empty or
// missing buffer holds nothing to restore and fails the job without
// touching the table.
#include "Process/PlatformLib/DataBuffer.h"
#include "Process/PlatformLib/Job.h"
#include "Process/PlatformLib/ReferenceCounting.h"

class SaveTableJob : public PlatformLib::Job {
 public:
  static constexpr int kInitialSize = 0x80000;
  static constexpr int kMaxSize = 64 << 20;

  SaveTableJob();
  ~SaveTableJob() override;
  void OnRun() override;

  const PlatformLib::RCOReference<PlatformLib::DataBuffer>& GetBuffer() const { return m_Buffer; }
  bool Succeeded() const { return m_Succeeded; }

 private:
  PlatformLib::RCOReference<PlatformLib::DataBuffer> m_Buffer;
  bool m_Succeeded = false;
};

class LoadTableJob : public PlatformLib::Job {
 public:
  explicit LoadTableJob(const PlatformLib::RCOReference<PlatformLib::DataBuffer>& buffer);
  ~LoadTableJob() override;
  void OnRun() override;

  bool Succeeded() const { return m_Succeeded; }
  // Whether the refused state restarted the table.
  bool Restarted() const { return m_Restarted; }

 private:
  PlatformLib::RCOReference<PlatformLib::DataBuffer> m_Buffer;
  bool m_Succeeded = false;
  bool m_Restarted = false;
};
