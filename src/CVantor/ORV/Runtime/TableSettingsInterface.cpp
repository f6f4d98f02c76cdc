/*
 * Turns slot calls from table logic into calls on the engine or its services, which are looked up
 * on each call, so a setting that arrives without them is dropped. A high score arrives in two
 * parts, score and initials, which are held here until AddLocalHighScore enters them together. The
 * two language queries each obtain a language text and share EmitLanguage, which raises the signal
 * of that name.
 */
#include "Runtime/TableSettingsInterface.h"

#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"
#include "BallManager/GameStateServices.h"
#include "Engine/VTInterface.h"
#include "Engine/VTSignalRef.h"
#include "Runtime/DotMatrixTableServices.h"
#include "Runtime/TableObjectServices.h"

#include "rv/EmbeddedString.h"

VT_REGISTER(TableSettingsInterface, "TableSettingsInterface") {
  r.Slot("setDotmatrixColorPreset", &Self::OnsetDotmatrixColorPreset);
  r.Slot("setDetailedScoreFeedback", &Self::OnsetDetailedScoreFeedback);
  r.Slot("setDotmatrixSubtitles", &Self::OnsetDotmatrixSubtitles);
  r.Slot("setDotmatrixLocalisation", &Self::OnsetDotmatrixLocalisation);
  r.Slot("registerHighscore", &Self::OnregisterHighscore);
  r.Slot("registerInitial", &Self::OnregisterInitial);
  r.Slot("AddLocalHighScore", &Self::OnAddLocalHighScore);
  r.Slot("resetLocalHighScores", &Self::SlotHandlerresetLocalHighScores);
  r.Slot("getSystemLanguage", &Self::OngetSystemLanguage);
  r.Slot("getDotmatrixLanguage", &Self::OngetDotmatrixLanguage);
  r.Slot("setBallCollisionNudgeLimit", &Self::OnsetBallCollisionNudgeLimit);
  VT_SIG(lang_ENG);
  VT_SIG(lang_FR);
  VT_SIG(lang_IT);
  VT_SIG(lang_GER);
  VT_SIG(lang_SPA);
  VT_SIG(lang_JAP);
}

void TableSettingsInterface::OnsetDotmatrixColorPreset(const s64& preset) {
  TableObjectServices* table = TableObjectServices::Of(GetEngine());
  // Only the low 32 bits count: 4294967298 arrives as preset 2. A preset refused here is not kept
  // for later.
  if (table && table->UsesPresetPalette()) table->SetDisplayPalette(Low32(preset));
}

void TableSettingsInterface::OnsetDetailedScoreFeedback(const bool& on) {
  if (TableObjectServices* table = TableObjectServices::Of(GetEngine())) table->SetDetailedScoreFeedback(on);
}

void TableSettingsInterface::OnsetDotmatrixSubtitles(const bool& on) {
  if (TableObjectServices* table = TableObjectServices::Of(GetEngine())) table->SetDisplaySubtitles(on);
}

void TableSettingsInterface::OnsetDotmatrixLocalisation(const bool& on) {
  if (GetEngine()) GetEngine()->SetLocalize(on);
}

void TableSettingsInterface::OnsetBallCollisionNudgeLimit(const f32& limit) {
  if (GameStateServices* table = GameStateServices::Of(GetEngine())) table->SetBallCollisionNudgeLimit(limit);
}

void TableSettingsInterface::OnAddLocalHighScore() {
  if (TableObjectServices* table = TableObjectServices::Of(GetEngine())) {
    table->EnterLocalHighScore(m_registeredInitials, m_registeredScore);
  }
  // Cleared even when no service took the entry, so a second call without new registrations enters
  // empty initials and score 0.
  m_registeredInitials = VTUcs2();
  m_registeredScore = 0;
}

void TableSettingsInterface::SlotHandlerresetLocalHighScores() {
  if (TableObjectServices* table = TableObjectServices::Of(GetEngine())) table->ResetLocalHighScores();
}

VTStr TableSettingsInterface::GetLanguage() {
  const Rv::PureString key("LANG_LANG");
  VTInterface* host = VTInterface::m_Instance;
  VTUcs2 text;
  if (host) {
    text = host->GetString(key, false);  // in the player's language
  } else {
    // Without an interface the key itself becomes the text; it names none of the signals, so
    // EmitLanguage falls back to lang_ENG.
    text.Set(key.data(), static_cast<u32>(key.length()));
  }
  // The text must be 8-bit before it can be matched against signal names.
  Rv::EmbeddedString<1024> utf8;
  utf8.setAsUtf8(text);
  VTStr language;
  language.Set(utf8.view());
  return language;
}

void TableSettingsInterface::OngetSystemLanguage() { EmitLanguage(GetLanguage()); }

void TableSettingsInterface::OngetDotmatrixLanguage() {
  // Unlike the system language, this query needs an engine: without one no signal is raised at
  // all.
  if (GetEngine()) EmitLanguage(DotMatrixTableServices::GetDMLanguage(*GetEngine()));
}

void TableSettingsInterface::EmitLanguage(const VTStr& language) {
  // The output named by the language ("lang_ENG" for one it lacks).
  VTSignalRef<VTVoid> output;
  // Looked up among this object's own outputs, so the text "lang_FR" raises lang_FR without a
  // table of languages here.
  if (output.Resolve(this, language)) {
    output.Raise();
  } else {
    Raise(lang_ENG);
  }
}
