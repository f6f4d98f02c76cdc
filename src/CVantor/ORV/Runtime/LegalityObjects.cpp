/*
 * Answers questions from the table's logic by asking the table and game-flow services each time
 * and raising the result as a signal. The two Available methods share the Counts and NotTilted
 * tests but split on the game mode, so they are never both true for the same game. A score
 * evaluation ends either in SignalHighScore, which switches the player before asking for initials,
 * or in "notHighScore".
 */
#include "Runtime/LegalityObjects.h"

#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"
#include "BallManager/GameFlowServices.h"
#include "BallManager/NudgeServices.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTInterface.h"
#include "Runtime/TableObjectServices.h"

VT_REGISTER(LegalStateChecker, "LegalStateChecker") {
  r.Slot("getAvailabilityStatus", &Self::SlotHandlergetAvailabilityStatus);
  VT_SIG(availailityStatus);
}

VT_REGISTER(AchievementAndTrophyBox, "AchievementAndTrophyBox") {
  VT_PROP(index, kVTSaved);
  r.Slot("earned", &Self::SlotHandlerearned);
  r.Slot("getAvailabilityStatus", &Self::SlotHandlergetAvailabilityStatus);
  VT_SIG(availailityStatus);
}

VT_REGISTER(DefaultHighScoreTable, "DefaultHighScoreTable") {
  VT_PROPS_NAMED(Entry, "Entry_#", 0, kVTSaved);
  r.SetMultiSizes(10);
}

VT_REGISTER(HighScoreInterface, "HighScoreInterface") {
  r.Slot("getNumOfHighScores", &Self::SlotHandlergetNumOfHighScores);
  r.Slot("reset", &Self::SlotHandlerreset);
  r.Slot("getScore", &Self::OngetScore);
  r.Slot("getInitial", &Self::OngetInitial);
  r.Slot("evaluateHighScore", &Self::OnevaluateHighScore);
  VT_SIG(numOfHighScores);
  VT_SIG(score);
  VT_SIG(initial);
  VT_SIG(inputInitial);
  VT_SIG(notHighScore);
}

namespace {

// The conditions both answers share, in their order: factory settings,
// legal state 0.
bool Counts(TableObjectServices& table) { return table.OnFactorySettings() && table.GetGameLegalState() == 0; }

// The limit itself already counts as tilted: with a limit of 3, a tilt of 2 passes and 3 does not.
bool NotTilted(GameFlowServices& flow) {
  NudgeServices* nudge = flow.GetNudgeManager();
  if (!nudge) return true;
  const s64 limit = nudge->GetTiltLimit();
  return limit <= 0 || nudge->GetTilt() < limit;
}

}  // namespace

bool LegalStateChecker::Available() {
  TableObjectServices* table = TableObjectServices::Of(GetEngine());
  GameFlowServices* flow = GameFlowServices::Of(GetEngine());
  // Counts dereferences the table, so the null tests have to stand before it.
  if (!table || !flow || !Counts(*table)) return false;
  const s32 mode = flow->GetGameMode();
  return (mode == 1 || mode == -1) && NotTilted(*flow);
}

bool AchievementAndTrophyBox::Available() {
  TableObjectServices* table = TableObjectServices::Of(GetEngine());
  GameFlowServices* flow = GameFlowServices::Of(GetEngine());
  if (!table || !flow || !Counts(*table)) return false;
  const s32 mode = flow->GetGameMode();
  return mode != 1 && mode != -1 && flow->GetPlayerCount() == 1 && NotTilted(*flow);
}

void AchievementAndTrophyBox::SlotHandlerearned() {
  if (!Available()) return;
  // Needs no null test of its own, because Available returns true only when the table was found.
  TableObjectServices::Of(GetEngine())->EarnAchievement(Low32(m_index));
}

void HighScoreInterface::SlotHandlergetNumOfHighScores() {
  TableObjectServices* table = TableObjectServices::Of(GetEngine());
  // Without a table the answer is 0, so this question always raises its signal, unlike "getScore"
  // and "getInitial", which then stay silent.
  Raise(numOfHighScores, static_cast<s64>(table ? table->GetHighScoreCount() : 0));
}

void HighScoreInterface::OngetScore(const s64& entry) {
  TableObjectServices* table = TableObjectServices::Of(GetEngine());
  // The index is tested as 64 bits before it is narrowed, so 2^32 is refused instead of being read
  // as entry 0.
  if (!table || entry < 0 || entry >= table->GetHighScoreCount()) return;
  Raise(score, table->GetHighScoreValue(static_cast<s32>(entry)));
}

void HighScoreInterface::OngetInitial(const s64& entry) {
  TableObjectServices* table = TableObjectServices::Of(GetEngine());
  if (!table || entry < 0 || entry >= table->GetHighScoreCount()) return;
  Raise(initial, table->GetHighScoreInitials(static_cast<s32>(entry)));
}

void HighScoreInterface::OnevaluateHighScore(const s64& player) {
  TableObjectServices* table = TableObjectServices::Of(GetEngine());
  if (!table) return;
  const s32 number = Low32(player);
  const u64 value = table->GetPlayerScore(number);
  const s32 entries = table->GetHighScoreCount();
  // A list that is not full skips the loop. A full one is searched until any entry is lower,
  // without relying on its order: if the lowest entry is 500, a score of 500 is turned away and
  // 501 gets in.
  bool high = entries < kListSize;
  for (s32 i = 0; !high && i < entries; ++i) high = static_cast<u64>(table->GetHighScoreValue(i)) < value;
  if (high) {
    SignalHighScore(number);
  } else {
    Raise(notHighScore);
  }
}

// Called only after OnevaluateHighScore has found the table, hence the unguarded use of it. The
// signal comes last so that its receivers already find the host switched to the player who is to
// enter initials.
void HighScoreInterface::SignalHighScore(s32 player) {
  TableObjectServices::Of(GetEngine())->HostPlayerChange(player);
  if (GameFlowServices* flow = GameFlowServices::Of(GetEngine())) {
    flow->SetMultiDotmatrixColor(flow->MultiPlayerIndex(player));
  }
  if (VTInterface* host = VTInterface::m_Instance) host->OnPlayerChange(player);
  Raise(inputInitial, static_cast<s64>(player));
}
