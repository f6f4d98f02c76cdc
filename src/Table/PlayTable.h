#pragma once
// Table::PlayTable: the table host as it is played. It keeps the running
// score, ball count and play time, holds the table while a message box or
// the pause menu needs it, counts down after a pause (192 frames: 3, 2, 1),
// begins and ends games towards the result screens and the online
// services, withdraws games from the rankings (invalidateGame), earns
// achievements with their trophy, and shows the friend-competition notices
// and the factory-settings warning.
//
// Its frame, process(dt, timeScale), returns whether the physics stepped;
// the engine's post-processing runs the table's objects only then.
#include "Table/Table.h"

#include "rv/String.h"
#include "rv/Types.h"

namespace Table {

class PlayTable : public Table {
 public:
  // A metric bucket's text is at most this long.
  static constexpr s32 kBucketTextCapacity = 48;

  PlayTable(TableInfo* info, TableEnvironment& environment);

  // --- The frame.
  bool process(float dt, float timeScale);
  // The counter of the resume countdown (-1: none).
  s32 countdown() const { return m_countdown; }
  void startCountdown() { m_countdown = kCountdownFrames; }
  // The pause the application asks for when it loses the focus.
  void requestPause() { m_pauseRequest = 1; }
  bool soundsHeld() const { return m_soundHold != 0; }
  void setPauseMenuOwner(bool owner) { m_pauseMenuOwner = owner ? 1 : 0; }

  // --- Games.
  void gameBegin_(bool newGame);
  void gameEnd(s64 score, s64 bestMinute, s64 scoreSpeed, s32 legalState, bool flag);
  // players 2 to 4; false (nothing changed) for any other count.
  bool endHotseatGame(s32 players, u64 score1, u64 score2, u64 score3, u64 score4);
  void invalidateGame(s32 reason);
  void achievementEarned(s32 slot);
  // The meta-game interface of hot-seat and side-by-side games takes the
  // engine's score; the table's own score follows the engine every frame.
  void setScore(s64 score) { m_env.setMetaGameScore(score); }
  s32 multiplayPenalty() { return m_env.metaGamePenalty(); }
  bool isMultiplayGameStarted() const { return true; }
  void onPlayerChange(s32) {}
  void setNBalls(s32 n) { m_balls = n; }
  void onPyTableRestart() { m_gameRunning = 0; }
  bool isCameraViewChangeOk() { return !m_env.pauseMenuHoldsTable() && m_countdown < 0; }
  void ActivateFactorySettingsWarningWindow();
  void SetCompetitionInfo();
  void restart();
  void reset(bool full) override;
  // The table's state, then the game's fields.
  void saveState(Rv::OutputStream& out) override;
  void initialize() override;
  void shutdown() override;
  void ResetLocalHighScore();

  // The analytics event of a single game's end.
  void generateMetricEventForGameEnd(s64 score, s64 time, s64 scoreSpeed);
  // The bucket text "low - high" of a value.
  static void calculateMetricValue(s64 value, s64 low, s64 base, Rv::String& text);

  s64 score() const { return m_score; }
  s32 balls() const { return m_balls; }
  bool gameRunning() const { return m_gameRunning != 0; }
  bool gameEnded() const { return m_gameEnded != 0; }
  s32 invalidationReason() const { return m_invalidReason; }
  bool invalidationNoticePending() const { return m_invalidNotice != 0; }
  bool factoryWarningPending() const { return m_factoryPending != 0; }
  float playTime() const { return m_playTime; }
  // The frames the table has run since it was made: not held (a box, the
  // pause menu), not counting down, not the frame a pause opened in.
  u32 runFrames() const { return m_runFrames; }

 protected:
  void readState(Rv::InputStream& in, s32 version) override;

 private:
  // The competition notice: the two lines joined by a line break.
  void setCompetitionNotify(const Rv::PureString& line1, const Rv::PureString& line2);

  s64 m_score = 0;
  s32 m_balls = 0;
  u8 m_gameRunning = 0;
  u8 m_gameEnded = 0;
  u8 m_pauseMenuOwner = 1;
  u8 m_writeProfileAtShutdown = 1;
  s32 m_countdown = -1;
  u8 m_soundHold = 0;
  u8 m_pauseRequest = 0;
  s32 m_invalidReason = -1;
  u8 m_invalidNotice = 0;
  u8 m_factoryArmed = 1;
  u8 m_factoryPending = 0;
  float m_playTime = 0.0f;
  u32 m_runFrames = 0;
  // Texts of the notices, sized once.
  Rv::String m_line1;
  Rv::String m_line2;
  Rv::String m_notice;
};

}  // namespace Table
