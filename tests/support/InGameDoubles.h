#pragma once
// Doubles of what the in-game texts and the meta-game info layer read:
// - PlayedTableDouble: the table being played (cPlayedTableInfo) as plain
//   fields: the engine's and the host's score, the players and their
//   scores, the game and display flags, the display size, the table id
//   and the competition counter;
// - RecordingMetaGame: a meta game (cPinballMetaGame) of members with the
//   scores and names the test sets, multiplay-like or not, with the time
//   left it is given; it counts the name and time questions.
// ScopedPlayed installs both for the GUI (QOMGui::setPlayedTableInfo(0),
// QOMGui::setPlayedMetaGame) and takes them out again.
#include "QOM_GUI/Components/PinballMetaGame.h"
#include "QOM_GUI/Components/QOMPlayedMetaGame.h"
#include "QOM_GUI/Components/QOMPlayedTableInfo.h"

#include <string>
#include <vector>

namespace rvtest {

class PlayedTableDouble : public cPlayedTableInfo {
 public:
  s64 GetScore() override { return score; }
  s64 GetHostScore() override { return hostScore; }
  s32 GetCurrentPlayer() override { return player; }
  s32 GetPlayerCount() override { return s32(scores.size()); }
  s64 GetPlayerScore(s32 i) override { return i >= 0 && i < GetPlayerCount() ? scores[std::size_t(i)] : 0; }
  bool IsGameInProgress() override { return gameRunning; }
  bool IsDotMatrixVisible() override { return dotMatrixVisible; }
  s32 GetDMSize() override { return dmSize; }
  s32 GetTableId() override { return tableId; }
  bool GetCompetition(sPlayedCompetition& out) override {
    if (!competitionActive) return false;
    out = competition;
    out.m_Text = Rv::PureUcs2(reinterpret_cast<const u16*>(competitionText.data()), s32(competitionText.size()));
    return true;
  }

  s64 score = 0;
  s64 hostScore = 0;
  s32 player = 0;
  std::vector<s64> scores;
  bool gameRunning = false;
  bool dotMatrixVisible = false;
  s32 dmSize = 2;
  s32 tableId = -1;
  bool competitionActive = false;
  sPlayedCompetition competition;
  std::u16string competitionText;
};

class RecordingMetaGame : public cPinballMetaGame {
 public:
  cPinballMetaGameInterface* CreateInterface() override { return nullptr; }
  bool IsValid() override { return true; }
  bool IsMultiplayLike() override { return multiplayLike; }
  void OnLoadingFinished() override {}
  void OnTableVisible() override {}
  void Restart() override {}
  u32 GetPlayersPresenceMask() override { return (1u << scores.size()) - 1u; }
  s32 GetMemberNum() override { return s32(scores.size()); }
  s32 GetColorOf(s32 member) override { return member; }
  s64 GetScoreOf(s32 member) override {
    return member >= 0 && member < GetMemberNum() ? scores[std::size_t(member)] : 0;
  }
  Rv::PureUcs2 GetNameOf(s32 member) override {
    ++nameQuestions;
    if (member < 0 || member >= s32(names.size())) return cPinballMetaGame::GetNameOf(member);
    const std::u16string& name = names[std::size_t(member)];
    return Rv::PureUcs2(reinterpret_cast<const u16*>(name.data()), s32(name.size()));
  }
  s64 GetLeaderScore() override { return 0; }
  f32 GetElapsedTime() override { return 0; }
  f32 GetTimeLeft() override {
    ++timeQuestions;
    return timeLeft;
  }
  void PostProcess(f32, bool) override {}

  bool multiplayLike = true;
  std::vector<s64> scores;
  std::vector<std::u16string> names;  // none: the member has no name
  f32 timeLeft = 1.0f;
  int nameQuestions = 0;
  int timeQuestions = 0;
};

struct ScopedPlayed {
  ScopedPlayed(PlayedTableDouble* table, cPinballMetaGame* metaGame) {
    QOMGui::setPlayedTableInfo(0, table);
    QOMGui::setPlayedMetaGame(metaGame);
  }
  ~ScopedPlayed() {
    QOMGui::setPlayedTableInfo(0, nullptr);
    QOMGui::setPlayedMetaGame(nullptr);
  }
  ScopedPlayed(const ScopedPlayed&) = delete;
  ScopedPlayed& operator=(const ScopedPlayed&) = delete;
};

}  // namespace rvtest
