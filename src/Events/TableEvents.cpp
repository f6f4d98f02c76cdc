/*
 * Supplies the values table events expose and registers them by name for listeners. The getters
 * ask the installed source at the moment of reading, so an event carries no copy of the table's
 * state, and each falls back to a fixed value when no source is set. The two dispatching events
 * use the same source to pick the concrete event to raise.
 */
#include "Events/TableEvents.h"

#include "GUI/RTISystem/RTIProperties.h"

namespace {

// Gives the empty table name a valid pointer that outlives the call.
const u16 kEmptyText[1] = {0};

// 0: the single-game variant; 1: the hot-seat one; -1: none.
s32 variantOf(s32 gameType) {
  if (gameType == 0) return 0;
  if (gameType >= 2 && gameType <= 4) return 1;
  return -1;
}

s32 currentVariant() {
  cPinballTableEventSource* source = cPinballTableEventSource::Get();
  return source ? variantOf(source->GameType()) : -1;
}

}  // namespace

s32 cPinballTableEventBase::GetGameType() {
  cPinballTableEventSource* source = cPinballTableEventSource::Get();
  return source ? source->GameType() : -2;
}

Rv::PureUcs2 cPinballTableEventBase::GetTableName() {
  cPinballTableEventSource* source = cPinballTableEventSource::Get();
  return source ? source->TableName() : Rv::PureUcs2(kEmptyText, 0);
}

bool cPinballTableEventBase::GetGameEnded() {
  cPinballTableEventSource* source = cPinballTableEventSource::Get();
  return source ? source->GameEnded() : true;
}

// Raises a separate concrete event, whose own Trigger emits it. With no source or an unlisted game
// type the variant is -1 and neither test matches.
void cPinballStartSessionEvent::Trigger() {
  const s32 variant = currentVariant();
  if (variant == 0) cPinballSingleGameSessionStartEvent().Trigger();
  if (variant == 1) cPinballLocalHSGameSessionStartEvent().Trigger();
}

void cPinballResumeGameEvent::Trigger() {
  const s32 variant = currentVariant();
  if (variant == 0) cPinballResumeSingleGameEvent().Trigger();
  if (variant == 1) cPinballResumeLocalHSGameEvent().Trigger();
}

// These names are what a metrics parameter's Property is looked up by, so renaming one silently
// empties the values configured with it.
GUI_REGISTER(cPinballTableEventBase, "cPinballTableEventBase") {
  r.Function("GameType", &Self::GetGameType);
  r.Function("TableName", &Self::GetTableName);
  r.Function("GameEnded", &Self::GetGameEnded);
}
GUI_REGISTER(cPinballStartSessionEvent, "cPinballStartSessionEvent") {}
GUI_REGISTER(cPinballResumeGameEvent, "cPinballResumeGameEvent") {}
GUI_REGISTER(cPinballSingleGameSessionStartEvent, "cPinballSingleGameSessionStartEvent") {}
GUI_REGISTER(cPinballLocalHSGameSessionStartEvent, "cPinballLocalHSGameSessionStartEvent") {}
GUI_REGISTER(cPinballSingleGameEndEvent, "cPinballSingleGameEndEvent") {
  r.Function("Score", &Self::GetScore);
  r.Function("Time", &Self::GetTime);
  r.Function("ScoreSpeed", &Self::GetScoreSpeed);
}
GUI_REGISTER(cPinballLocalHSGameEndEvent, "cPinballLocalHSGameEndEvent") {}
GUI_REGISTER(cPinballRestartTableEvent, "cPinballRestartTableEvent") {}
GUI_REGISTER(cPinballResumeSingleGameEvent, "cPinballResumeSingleGameEvent") {}
GUI_REGISTER(cPinballResumeLocalHSGameEvent, "cPinballResumeLocalHSGameEvent") {}
GUI_REGISTER(cPinballExitSessionEvent, "cPinballExitSessionEvent") {}
