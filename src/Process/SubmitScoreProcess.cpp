/*
 * Works through the profile's pending scores, one entry in flight at a time, with m_Step telling
 * OnWork what it is waiting for. SendFirstEntry starts a server transaction or a service report
 * for entry 0; OnWork later handles the outcome and returns to kNextEntry. Sent removes the entry
 * once the score is delivered, so the next pass finds a new first entry. A failure sets the error
 * and leaves the entry in the list.
 */
#include "Process/SubmitScoreProcess.h"

#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "Process/OnlineLog.h"
#include "Process/PinballScoreCounter.h"
#include "Profile/UserProfile.h"

#include "rv/StdString.h"

cSubmitScoreProcess::cSubmitScoreProcess() : Process(Rv::String("cSubmitScoreProcess"), true) {}

cSubmitScoreProcess* cSubmitScoreProcess::Create() { return new cAppleSubmitScoreProcess(); }

void cAppleSubmitScoreProcess::Sent(int board, long long score) {
  // The profile is written only if an entry was really removed.
  if (userProfile.RemoveEntrySafe(board, score)) userProfile.write();
}

bool cAppleSubmitScoreProcess::SendFirstEntry() {
  const ScoreListHandler::sScoreListEntry& entry = userProfile.GetEntry(0);
  // Copied out because Sent changes the list that entry refers into.
  m_BoardID = entry.m_Key;
  m_Score = entry.m_Score;
  cPinballLocalScoreHolder::SetLocalScore(m_BoardID, m_Score);
  if (m_BoardID == ScoreListHandler::kTotalScoreBoard && m_Score <= 0) {
    // Nothing to send: a total of 0 would only stop every later score.
    Sent(m_BoardID, m_Score);
    return true;
  }
  if (GameCenter::isThisScoreboardIDForNewServer(m_BoardID)) {
    const PlatformLib::RCOReference<PlatformLib::GameServerTransactionManager> manager = net.GetTransactionManager();
    const PlatformLib::RCOReference<PlatformLib::GameServerConnection> connection = net.GetGameServer();
    if (!manager || !connection) {
      SetError(PlatformLib::GameServerTransaction::kErrorNotLoggedIn);
      return false;
    }
    m_Transaction = PlatformLib::RCOReference<PlatformLib::GSSetScoreTransaction>(new PlatformLib::GSSetScoreTransaction(
        manager.Get(), GameCenter::convertLBForOwnServer(m_BoardID), static_cast<int>(connection->GetServerUserId()),
        static_cast<unsigned long long>(m_Score), PlatformLib::RCOReference<PlatformLib::WriteBuffer>()));
    // The process sleeps until the transaction has finished, and OnWork then resumes in
    // kTransaction.
    WaitForProcess(PlatformLib::RCOReference<PlatformLib::Process>(m_Transaction), PlatformLib::SPFT_None,
                   PlatformLib::SPFT_None, PlatformLib::SPFT_Cancel, PlatformLib::PS_Finished);
    m_Step = kTransaction;
    return true;
  }
  // One report at a time: the next update waits for its answer.
  m_Step = kReport;
  // Reset before reportScore, so that an answer arriving during the call itself is not wiped out.
  m_Answered = false;
  m_Waited = 0.0;
  // The captured reference keeps the process alive until the answer comes. Board and score are
  // captured by value, because the members may hold another entry by then.
  const PlatformLib::RCOReference<cAppleSubmitScoreProcess> self(this);
  const int board = m_BoardID;
  const long long score = m_Score;
  GameCenter::service().reportScore(
      Rv::toStdString(GameCenter::convertLB(board)), score,
      [self, board, score](const Rv::Platform::GameServiceError& error) {
        if (error.failed()) {
          log_online.write(Rv::logWarning, "Error in reporting score: %n", Rv::toPureString(error.message));
        } else {
          // The service holds the score, whatever became of the process.
          Sent(board, score);
        }
        self->m_AnswerError = error.code;
        self->m_Answered = true;
      });
  return true;
}

bool cAppleSubmitScoreProcess::OnWork(double dt) {
  switch (m_Step) {
    case kTransaction:
      // Awake again: the transaction has ended (its error is ours now).
      if (m_Transaction && m_Transaction->IsFinished() && !m_Transaction->HasError()) Sent(m_BoardID, m_Score);
      m_Transaction = PlatformLib::RCOReference<PlatformLib::GSSetScoreTransaction>();
      m_Step = kNextEntry;
      return HasError();
    case kReport:
      if (!m_Answered) {
        m_Waited += dt;
        // Time is summed from the updates' dt, so the timeout counts only while this process is
        // being updated.
        if (m_Waited < kReportTimeout) return false;
        log_online.write(Rv::logWarning, "Error in reporting score: no answer within %n s", s32(kReportTimeout));
        SetError(kErrorNoAnswer);
        return true;
      }
      if (m_AnswerError != 0) {
        SetError(m_AnswerError);
        return true;
      }
      m_Step = kNextEntry;
      return false;
    default:
      break;
  }
  // Tested before the sign-in check, so an empty list ends without an error even when nobody is
  // online.
  if (userProfile.GetEntryCount() == 0) return true;
  if (!net.IsUserOnline()) {
    SetError(kErrorNotSignedIn);
    return true;
  }
  // A dropped total entry returns true with m_Step unchanged, so the next update goes on with the
  // following entry.
  return !SendFirstEntry() || HasError();
}

bool cAppleSubmitScoreProcess::OnCancel(double) {
  // A transaction still running is cancelled too; its entry stays pending because Sent is not
  // called here.
  if (m_Transaction && !m_Transaction->IsFinished()) m_Transaction->Cancel();
  m_Transaction = PlatformLib::RCOReference<PlatformLib::GSSetScoreTransaction>();
  return true;
}
