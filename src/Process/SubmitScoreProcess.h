#pragma once
// cSubmitScoreProcess: sends the profile's pending scores (ScoreListHandler)
// one entry at a time, first entry first, and takes each sent one off the
// list (asking for a profile write), so that a score is sent once and one
// not sent waits in the profile for a later submission. Create makes the
// platform's (cAppleSubmitScoreProcess), which the process manager keeps
// until it ends; nobody needs to hold it.
//
// Each entry first goes to the player's row of its board's friends
// leaderboard (cPinballLocalScoreHolder). A negative board id is board -id
// of the game's own score server: one set-score transaction, waited for;
// any other id is a board of the platform game service: one report,
// waited for. The process ends when the list is empty, or with an error,
// the entry still pending, when:
//   - nobody is signed in (kErrorNotSignedIn), also when that comes about
//     during the walk;
//   - the transaction failed (its error: the server's result byte, or -1
//     without a logged-in connection);
//   - the service answered the report with an error (its code; logged as
//     "Error in reporting score: ...") or did not answer within
//     kReportTimeout seconds (kErrorNoAnswer).
// An entry of the total-score board with a score of 0 or below is not
// sent: it is taken off and the walk goes on. A report answered without an
// error takes its entry off even when it comes late. Main thread only.
#include "Process/PlatformLib/Process.h"
#include "Process/PlatformLib/ReferenceCounting.h"
#include "Process/PlatformLib/ScoreboardTransactions.h"

#include "rv/Types.h"

class cSubmitScoreProcess : public PlatformLib::Process {
 public:
  // The error of a walk without a signed-in player (the game service's).
  static constexpr int kErrorNotSignedIn = 6;
  // The error of a report the service did not answer in time.
  static constexpr int kErrorNoAnswer = -1001;
  static constexpr double kReportTimeout = 60.0;

  static cSubmitScoreProcess* Create();

  int m_Step = 0;

 protected:
  cSubmitScoreProcess();
};

class cAppleSubmitScoreProcess : public cSubmitScoreProcess {
 public:
  enum eStep : u8 { kNextEntry = 0, kTransaction = 1, kReport = 2 };

  bool OnWork(double dt) override;
  bool OnCancel(double dt) override;

  int m_BoardID = 0;
  s64 m_Score = 0;
  PlatformLib::RCOReference<PlatformLib::GSSetScoreTransaction> m_Transaction;

 private:
  // The first pending entry sent (or dropped); false when the process ends.
  bool SendFirstEntry();
  // The sent entry off the list, and a profile write asked for.
  static void Sent(int board, long long score);

  // The report's answer came, with this error code (0: none).
  bool m_Answered = false;
  int m_AnswerError = 0;
  double m_Waited = 0.0;
};
