#include "Table/PlayTable.h"

#include "Game/ScoreText.h"

#include "rv/StaticUcs2.h"
#include "rv/Utf8Util.h"

namespace Table {

namespace {

// The string-table keys of the competition notices by competition kind:
// congratulation lines 1 and 2, attempt lines 1 and 2.
const char* const kCompetitionKeys[9][4] = {
    {"CH_CONG_OWN_ALLTIME_0", "CH_CONG_OWN_ALLTIME_1", "CH_ATTEMPT_OWN_ALLTIME_0", "CH_ATTEMPT_OWN_ALLTIME_1"},
    {"CH_CONG_OWN_WEEKLY_0", "CH_CONG_OWN_WEEKLY_1", "CH_ATTEMPT_OWN_WEEKLY_0", "CH_ATTEMPT_OWN_WEEKLY_1"},
    {"CH_CONG_OWN_SUPERSCORE_0", "CH_CONG_OWN_SUPERSCORE_1", "CH_ATTEMPT_OWN_SUPERSCORE_0",
     "CH_ATTEMPT_OWN_SUPERSCORE_1"},
    {"CH_CONG_OWN_TOURNAMENT_0", "CH_CONG_OWN_TOURNAMENT_1", "CH_ATTEMPT_OWN_TOURNAMENT_0",
     "CH_ATTEMPT_OWN_TOURNAMENT_1"},
    {"CH_CONG_OPPONENT_ALLTIME_0", "CH_CONG_OPPONENT_ALLTIME_1", "CH_ATTEMPT_OPPONENT_ALLTIME_0",
     "CH_ATTEMPT_OPPONENT_ALLTIME_1"},
    {"CH_CONG_OPPONENT_WEEKLY_0", "CH_CONG_OPPONENT_WEEKLY_1", "CH_ATTEMPT_OPPONENT_WEEKLY_0",
     "CH_ATTEMPT_OPPONENT_WEEKLY_1"},
    {"CH_CONG_OPPONENT_SUPERSCORE_0", "CH_CONG_OPPONENT_SUPERSCORE_1", "CH_ATTEMPT_OPPONENT_SUPERSCORE_0",
     "CH_ATTEMPT_OPPONENT_SUPERSCORE_1"},
    {"CH_CONG_OPPONENT_TOURNAMENT_0", "CH_CONG_OPPONENT_TOURNAMENT_1", "CH_ATTEMPT_OPPONENT_TOURNAMENT_0",
     "CH_ATTEMPT_OPPONENT_TOURNAMENT_1"},
    {"CH_CONG_OPPONENT_LOCAL_0", "CH_CONG_OPPONENT_LOCAL_1", "CH_ATTEMPT_OPPONENT_LOCAL_0",
     "CH_ATTEMPT_OPPONENT_LOCAL_1"},
};

// The invalidation notices by reason (1 to 3); reason 2 shows none.
const char* const kInvalidationKeys[3][2] = {
    {"CH_INVALIDATED_CAUSE_1_0", "CH_INVALIDATED_CAUSE_1_1"},
    {"CH_INVALIDATED_CAUSE_2_0", "CH_INVALIDATED_CAUSE_2_1"},
    {"CH_INVALIDATED_CAUSE_3_0", "CH_INVALIDATED_CAUSE_3_1"},
};

// The score text of the GUI, in UTF-8.
void utf8(const Rv::PureUcs2& text, Rv::String& out) {
  char bytes[3 * 128];
  const s32 n = Rv::Utf8Util::encode(text.data(), text.length() < 128 ? text.length() : 128, bytes, s32(sizeof bytes));
  out.set(bytes, n < 0 ? 0 : n);
}

void scoreText(s64 score, Rv::String& out) {
  u16 buffer[48];
  Rv::StaticUcs2 text(buffer);
  getScoreString(score, text);
  utf8(text, out);
}

s32 wrap(s32 value, s32 high) { return value > high ? 0 : (value < 0 ? high : value); }

}  // namespace

PlayTable::PlayTable(TableInfo* info, TableEnvironment& environment) : Table(info, environment) {}

// --- The frame.

bool PlayTable::process(float dt, float timeScale) {
  pollDebugKey();
  if (m_factoryPending) ActivateFactorySettingsWarningWindow();
  if (m_gameRunning) m_score = m_env.engineScore();
  if (gameType == 0 && !m_gameEnded && (m_frame & 63) == 0 && m_env.arcadeSwitch(1)) {
    m_env.competitionsUpdate();
    SetCompetitionInfo();
  }

  // The HUD steps: dot-matrix position (bits 0-2, 0 to 4) and size (bits
  // 3-4, 0 to 3).
  const bool pauseHolds = m_env.pauseMenuHoldsTable();
  const s32 stepPosition = m_env.hudStep(0);
  const s32 stepSize = m_env.hudStep(1);
  if (!pauseHolds && m_countdown < 0 && m_opMenuMode == 0 && (stepPosition || stepSize)) {
    u32 word = m_env.hudLayout();
    const s32 position = wrap(s32(word & 7) + stepPosition, 4);
    const s32 size = wrap(s32((word >> 3) & 3) + stepSize, 3);
    word = (word & ~u32(0x1F)) | u32(position) | (u32(size) << 3);
    m_env.setHudLayout(word);
  }

  const bool pauseRequested = m_pauseRequest != 0;
  m_pauseRequest = 0;
  const float scaled = dt * timeScale;
  bool stepped = false;
  bool frozen = true;
  bool showCountdown = true;
  const bool held = (m_env.messageBoxActive() && (m_multiTable || !m_gameEnded)) || pauseHolds;
  if (held) {
    m_countdown = kCountdownFrames;
    Table::process(scaled, true, stepped, frozen);
    m_env.zeroVibration();
    showCountdown = false;
  } else if (pauseRequested || m_env.pauseInput()) {
    if (m_pauseMenuOwner && !m_env.pauseMenuShown()) m_env.openPauseMenu();
    m_env.zeroVibration();
  } else {
    if (m_countdown >= 0) {
      if (!m_env.engineActive()) {
        m_countdown = -1;
      } else if (m_env.takeLaunchPress(m_pauseMenuOwner ? 0 : 1)) {
        m_countdown = -1;
      }
    }
    if (m_countdown < 0) {
      m_playTime += dt;
      ++m_runFrames;
    }
    Table::process(scaled, m_countdown >= 0, stepped, frozen);
  }

  if (!pauseHolds) --m_countdown;
  if (m_countdown < 0) {
    m_countdown = -1;
    setDelayedPauseValue(-1, 1.0f);
  } else if (showCountdown) {
    setDelayedPauseValue(m_countdown / 64 + 1, float(m_countdown % 64) / 63.0f);
  } else {
    setDelayedPauseValue(-1, 1.0f);
  }

  if (frozen && !m_soundHold) {
    m_env.pauseSounds(0);
    m_env.pauseSounds(1);
    m_soundHold = 1;
  } else if (!frozen && m_soundHold) {
    m_env.resumeSounds(0);
    m_env.resumeSounds(1);
    m_soundHold = 0;
  }
  return stepped;
}

// --- Games.

void PlayTable::gameBegin_(bool newGame) {
  if (!m_multiTable && newGame) {
    m_score = 0;
    m_balls = 0;
    m_invalidReason = -1;
    m_invalidNotice = 0;
    m_env.clearGameFlag();
    m_env.competitionsReset();
    m_env.scoreCounterReset();
    m_env.resetNotify();
  }
  m_gameRunning = 1;
  m_playTime = 0.0f;
}

void PlayTable::gameEnd(s64 score, s64, s64 scoreSpeed, s32 legalState, bool) {
  m_gameRunning = 0;
  const s32 tableId = m_info ? m_info->contextId : -1;
  m_env.showResult(tableId, score, legalState);
  m_env.refreshLocalLeaderboard(tableId);
  m_gameEnded = 1;
  m_env.competitionsReset();
  m_env.scoreCounterReset();
  m_env.resetNotify();
  const s64 time = s64(m_playTime + 0.5f);
  generateMetricEventForGameEnd(score, time, scoreSpeed);
  m_env.singleGameEnded(score, time, scoreSpeed);
}

bool PlayTable::endHotseatGame(s32 players, u64 score1, u64 score2, u64 score3, u64 score4) {
  if (players < 2 || players > 4) {
    log_table.write(Rv::logError, "a hot-seat game of %n players cannot end", players);
    return false;
  }
  m_gameRunning = 0;
  HotseatResult entries[4];
  s32 n = 0;
  if (players == 4) entries[n++] = {4, score4};
  if (players >= 3) entries[n++] = {3, score3};
  entries[n++] = {2, score2};
  entries[n++] = {1, score1};
  m_env.showHotseatResult(entries, n);
  m_gameEnded = 1;
  m_env.refreshLocalLeaderboard(m_info ? m_info->contextId : -1);
  m_env.metricEvent("Local Hotseat GameEnd", nullptr, nullptr, 0);
  m_env.hotseatGameEnded();
  return true;
}

void PlayTable::calculateMetricValue(s64 value, s64 low, s64 base, Rv::String& text) {
  s64 high = base;
  while (high < value) {
    if (2 * high < value) {
      high *= 2;
    } else {
      low = high;
      high *= 2;
      break;
    }
  }
  text.format("%n - %n", low, high);
}

void PlayTable::generateMetricEventForGameEnd(s64 score, s64 time, s64 scoreSpeed) {
  Rv::String name;
  if (m_info) {
    Rv::String table;
    utf8(m_info->name, table);
    name.format("%n SinglePlay GameEnd", table);
  } else {
    name.set("SinglePlay GameEnd");
  }
  Rv::String values[3];
  calculateMetricValue(score, 0, 100000, values[0]);
  calculateMetricValue(time, 0, 10, values[1]);
  calculateMetricValue(scoreSpeed, 0, 10, values[2]);
  const Rv::PureString keys[3] = {"Score", "Time", "ScoreSpeed"};
  const Rv::PureString views[3] = {values[0], values[1], values[2]};
  m_env.metricEvent(name, keys, views, 3);
}

void PlayTable::invalidateGame(s32 reason) {
  if (m_invalidReason == -1) m_invalidNotice = 1;
  m_invalidReason = reason;
  m_env.endCompetition();
  m_env.recordInvalidation(reason);
  m_env.scoreCounterReset();
}

void PlayTable::achievementEarned(s32 slot) {
  if (slot < 0 || slot >= trophyCount() || gameType != 0 || m_invalidReason != -1) return;
  if (!m_info || slot >= TableInfo::kAchievements) return;
  const s32 id = m_info->systemAchievements[slot];
  if (id == -1) return;
  if (slot < 32) {
    if (m_earned & (1u << slot)) return;
    m_earned |= 1u << slot;
  }
  if (!m_env.achievementUnlocked(id)) {
    m_env.unlockAchievement(id);
    m_env.zeroVibration();
    playAchievementAnimation(slot);
  }
}

void PlayTable::ActivateFactorySettingsWarningWindow() {
  if (!m_factoryArmed) return;
  if (m_env.flowChanging()) {
    m_factoryPending = 1;
    return;
  }
  m_env.showFactorySettingsBox(*this);
  m_factoryArmed = 0;
  m_factoryPending = 0;
}

void PlayTable::setCompetitionNotify(const Rv::PureString& line1, const Rv::PureString& line2) {
  m_notice.format("%n\n%n", line1, line2);
  m_env.setNotify(m_notice);
}

void PlayTable::SetCompetitionInfo() {
  const Competition* current = m_env.currentCompetition();
  if (current && m_gameRunning) {
    if (m_score >= current->targetScore) {
      m_env.endCompetition();
      m_env.scoreCounterReset();
    } else if (m_opMenuMode != 2) {
      m_env.scoreCounterUpdate(*current, m_score);
    } else {
      m_env.scoreCounterReset();
    }
  } else {
    m_env.scoreCounterReset();
  }

  const bool ready = m_env.notifyWindowReady();
  if (ready && m_invalidNotice && m_invalidReason > 0 && m_invalidReason != 2) {
    if (m_invalidReason <= 3) {
      const auto& keys = kInvalidationKeys[m_invalidReason - 1];
      m_line1 = m_env.text(keys[0]);
      m_line2 = m_env.text(keys[1]);
      setCompetitionNotify(m_line1, m_line2);
    }
    m_invalidNotice = 0;
    return;
  }
  if (!ready || !m_gameRunning || m_opMenuMode == 2 || m_env.currentCompetition()) return;
  if (const Competition* beaten = m_env.findBeatenCompetition(m_score)) {
    if (beaten->kind >= 0 && beaten->kind < 9) {
      const auto& keys = kCompetitionKeys[beaten->kind];
      m_line1.format(m_env.text(keys[0]), beaten->opponentName, beaten->details);
      m_line2.format(m_env.text(keys[1]), beaten->opponentName, beaten->details);
      setCompetitionNotify(m_line1, m_line2);
    }
    m_env.endCompetition();
    return;
  }
  if (const Competition* next = m_env.findCompetition(m_score)) {
    if (next->kind >= 0 && next->kind < 9) {
      Rv::String opponent, missing;
      scoreText(next->opponentScore, opponent);
      scoreText(next->targetScore - m_score, missing);
      const auto& keys = kCompetitionKeys[next->kind];
      m_line1.format(m_env.text(keys[2]), next->opponentName, next->details, opponent, missing);
      m_line2.format(m_env.text(keys[3]), next->opponentName, next->details, opponent, missing);
      setCompetitionNotify(m_line1, m_line2);
    }
  }
}

void PlayTable::restart() {
  m_factoryPending = 0;
  m_env.competitionsReset();
  m_env.scoreCounterReset();
  m_env.resetNotify();
  m_gameEnded = 0;
  m_playTime = 0.0f;
  m_env.zeroVibration();
}

void PlayTable::reset(bool full) {
  m_env.competitionsReset();
  m_env.scoreCounterReset();
  m_env.resetNotify();
  m_gameRunning = 0;
  m_playTime = 0.0f;
  m_env.zeroVibration();
  Table::reset(full);
}

void PlayTable::initialize() {
  Table::initialize();
  m_gameEnded = 0;
  m_invalidNotice = 0;
  m_gameRunning = 0;
}

void PlayTable::shutdown() {
  Table::shutdown();
  if (m_writeProfileAtShutdown) m_env.writeProfile();
  m_env.zeroVibration();
}

void PlayTable::ResetLocalHighScore() { m_env.resetLocalHighScores(m_info ? m_info->contextId : -1); }

}  // namespace Table
