#pragma once
// The table's score board (`ScoreBoard`).
#include "rv/Types.h"

class ScoreBoardServices {
 public:
  virtual u64 GetScore() = 0;
  virtual void SetScore(u64 score) = 0;
  virtual u64 GetBestMinuteScore() = 0;
  // Restarts the score log: start time now, log emptied, best one-minute
  // score 0.
  virtual void StartScoreLog() = 0;
  // The score per second since the log started; 0 before 1e-6 s.
  virtual f32 GetScoreSpeed() = 0;

 protected:
  ~ScoreBoardServices() = default;
};
