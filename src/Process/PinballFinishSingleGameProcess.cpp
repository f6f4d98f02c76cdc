/*
 * Turns the end of one game into leaderboard entries in the user profile and starts their
 * submission. Create fills the score counter and adds the state; OnStart runs Init on the states,
 * OnWork steps them in order, and OnStop runs their Finish, deletes them and then writes the
 * profile. The table's score is entered in Init, the total and wizard scores in Finish, and only
 * when the counter's flags are 0.
 */
#include "Process/PinballFinishSingleGameProcess.h"

#include "Game/TableInfo.h"
#include "Process/OnlineLog.h"
#include "Process/SubmitScoreProcess.h"
#include "Profile/PinballSuperScore.h"
#include "Profile/UserProfile.h"

// --- States

void cPinballFinishSingleGameProcessState::Init(cPinballFinishSingleGameProcess* process) {
  // The process and its state hold each other until DestroyStates breaks the ring. The reference
  // also keeps m_Counter, a pointer into the process, valid.
  m_Process = PlatformLib::RCOReference<cPinballFinishSingleGameProcess>(process);
  m_Counter = &process->GetCounter();
}

void cFinishSingleGameBaseState::Init(cPinballFinishSingleGameProcess* process) {
  cPinballFinishSingleGameProcessState::Init(process);
  if (m_Counter->m_Flags != 0) return;
  const s32 index = findTableInfoByContextId(m_Counter->m_Table);
  // An unknown table has a negative index and takes the same way out as a table without a board.
  const s32 board = index >= 0 ? tableInfo[index].leaderboardAllTime : -1;
  // -1 is a table without a board (not board 1 of the game's own server).
  if (board == -1) {
    log_online.write(Rv::logInfo, "table %n has no leaderboard: its score is not submitted", m_Counter->m_Table);
    return;
  }
  userProfile.AddEntry(board, m_Counter->m_Score);
}

void cFinishSingleGameBaseState::Finish() {
  cPinballScoreCounter& counter = *m_Counter;
  if (!counter.m_WizardValid) counter.ValidateWizardScore();
  if (counter.m_Flags == 0 && counter.m_TotalsValid) {
    cPinballSuperScore total;
    total.SetNativeValue(counter.m_NewTotal);
    if (total.GetPublicValue() > 0) userProfile.AddEntry(ScoreListHandler::kTotalScoreBoard, total.GetPublicValue());
    if (counter.m_WizardValid && counter.m_WizardScore > 0) {
      userProfile.AddEntry(ScoreListHandler::kWizardBoard, counter.m_WizardScore);
    }
  }
  // The manager keeps the submission until it ends.
  if (userProfile.GetEntryCount() > 0) cSubmitScoreProcess::Create();
}

// --- The process

cPinballFinishSingleGameProcess::cPinballFinishSingleGameProcess()
    : Process(Rv::String("cPinballFinishSingleGameProcess"), true) {}

cPinballFinishSingleGameProcess::~cPinballFinishSingleGameProcess() { DestroyStates(); }

cPinballFinishSingleGameProcess* cPinballFinishSingleGameProcess::Create(int table, long long score, int flags) {
  auto* process = new cPinballFinishSingleGameProcess();
  process->m_Counter.Init(table, score, flags);
  process->AddState(new cFinishSingleGameBaseState());
  return process;
}

bool cPinballFinishSingleGameProcess::AddState(cPinballFinishSingleGameProcessState* state) {
  // The process owns the states it is given, so one that finds no room is deleted here.
  if (m_StateCount >= kMaxStates) {
    delete state;
    return false;
  }
  m_States[m_StateCount++] = state;
  return true;
}

void cPinballFinishSingleGameProcess::DestroyStates() {
  // The states hold the process: they go one by one, the list first.
  const int count = m_StateCount;
  // A delete below may drop the last reference and run the destructor, which calls this method
  // again; with the count already 0 it finds nothing to delete.
  m_StateCount = 0;
  for (int i = 0; i < count; ++i) {
    cPinballFinishSingleGameProcessState* state = m_States[i];
    m_States[i] = nullptr;
    delete state;
  }
}

bool cPinballFinishSingleGameProcess::OnStart(double) {
  m_CurrentState = 0;
  for (int i = 0; i < m_StateCount; ++i) m_States[i]->Init(this);
  return true;
}

bool cPinballFinishSingleGameProcess::OnWork(double dt) {
  // At most one state is passed per step: two states that finish at once need two steps, and an
  // empty list ends in the first.
  if (m_CurrentState < m_StateCount && m_States[m_CurrentState]->Process(static_cast<float>(dt))) ++m_CurrentState;
  return m_CurrentState >= m_StateCount;
}

bool cPinballFinishSingleGameProcess::OnStop(double) {
  // A state's reference may be the last but the manager's and the
  // holder's: keep this process alive while they go.
  const PlatformLib::RCOReference<cPinballFinishSingleGameProcess> self(this);
  for (int i = 0; i < m_StateCount; ++i) m_States[i]->Finish();
  DestroyStates();
  userProfile.forceWrite(true);
  return true;
}

bool cPinballFinishSingleGameProcess::OnCancel(double) {
  const PlatformLib::RCOReference<cPinballFinishSingleGameProcess> self(this);
  // Finish is not run, so a cancelled process adds no totals and starts no submission.
  DestroyStates();
  return true;
}
