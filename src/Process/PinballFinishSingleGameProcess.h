#pragma once
// cPinballFinishSingleGameProcess: what happens when a single (one-player)
// game ends. Made by the table host with the table's context id, the final
// score and the game's flags (non-zero: the game counts for nothing); its
// score counter works out the figures at once (the table's best is raised
// then), and the result screen keeps a reference to read them.
//
//   RCOReference<cPinballFinishSingleGameProcess> finish(
//       cPinballFinishSingleGameProcess::Create(contextId, score, flags));
//   ...finish->GetCounter().m_NewBest, m_NewTotalPublic, ...
//
// The work is a list of states run in order (Init of each at the start,
// then each one's Process until it is done, then Finish of each). With the
// one state there is, all of it happens in the process's first update: the
// table's score is queued under the table's board, the total and the
// wizard score under theirs, a submission of every pending score starts
// (cSubmitScoreProcess) and the profile is written, queued scores and all.
// A process cancelled before it ran queues and writes nothing. Main thread
// only.
#include "Process/PinballScoreCounter.h"
#include "Process/PlatformLib/Process.h"
#include "Process/PlatformLib/ReferenceCounting.h"

class cPinballFinishSingleGameProcess;

class cPinballFinishSingleGameProcessState {
 public:
  virtual ~cPinballFinishSingleGameProcessState() = default;
  // Keeps the process and points at its counter.
  virtual void Init(cPinballFinishSingleGameProcess* process);
  // True when the state is done.
  virtual bool Process(float) { return true; }
  virtual void Finish() {}

 protected:
  cPinballScoreCounter* m_Counter = nullptr;
  PlatformLib::RCOReference<cPinballFinishSingleGameProcess> m_Process;
};

// The scores of the game queued for submission.
class cFinishSingleGameBaseState : public cPinballFinishSingleGameProcessState {
 public:
  // The table's score under its all-time board, when the game counts and
  // the table has a board.
  void Init(cPinballFinishSingleGameProcess* process) override;
  // The wizard score asked for once more, the total (when above 0) and the
  // wizard score queued when the game counts, and a submission started
  // when anything waits.
  void Finish() override;
};

class cPinballFinishSingleGameProcess : public PlatformLib::Process {
 public:
  static constexpr int kMaxStates = 16;

  // A new process (count 0: the caller's reference owns it), its counter
  // worked out.
  static cPinballFinishSingleGameProcess* Create(int table, long long score, int flags);
  ~cPinballFinishSingleGameProcess() override;

  bool OnStart(double dt) override;
  bool OnWork(double dt) override;
  bool OnStop(double dt) override;
  bool OnCancel(double dt) override;

  // Appends a state (owned); false when the list is full.
  bool AddState(cPinballFinishSingleGameProcessState* state);
  void DestroyStates();

  cPinballScoreCounter& GetCounter() { return m_Counter; }
  const cPinballScoreCounter& GetCounter() const { return m_Counter; }
  int GetStateCount() const { return m_StateCount; }

 private:
  cPinballFinishSingleGameProcess();

  cPinballFinishSingleGameProcessState* m_States[kMaxStates] = {};
  int m_StateCount = 0;
  int m_CurrentState = 0;
  cPinballScoreCounter m_Counter;
};
