#pragma once
// TableSettingsInterface ("TableSettingsInterface"): the table's logic
// reaches the player-facing settings of the running table and the player's
// local high-score list. No properties: each setting arrives through a
// slot and is applied at once.
//
//   "setDotmatrixColorPreset" (s64)   the display's colour preset (low 32
//                                     bits, clamped to 0 to 7 by the
//                                     display), only while the table uses
//                                     presets (not while the display shows
//                                     the player's colour)
//   "setDetailedScoreFeedback" (bool) the ball manager's score feedback
//   "setDotmatrixSubtitles" (bool)    the display's subtitles
//   "setDotmatrixLocalisation" (bool) the engine's localize flag: display
//                                     texts in the player's language
//   "registerHighscore" (s64), "registerInitial" (VTUcs2)
//                                     the next local high score
//   "AddLocalHighScore"               enters it into the player's profile
//                                     (the table's list read back), then
//                                     forgets it (empty initials, 0)
//   "resetLocalHighScores"            the table's default high scores back
//                                     (the registered entry stays)
//   "getSystemLanguage"               the signal named by the text of
//   "getDotmatrixLanguage"            "LANG_LANG" in the player's language,
//                                     or in the display's (English unless
//                                     localized), compared exactly; any
//                                     other text gives "lang_ENG"
//   "setBallCollisionNudgeLimit" (float) the collision-vibration threshold
//
// Signals (void): "lang_ENG", "lang_FR", "lang_IT", "lang_GER", "lang_SPA",
// "lang_JAP". The registered entry survives resets; nothing is saved.
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

class TableSettingsInterface : public VTTarget {
  VT_TARGET(TableSettingsInterface, VTTarget)
  VT_SIGNAL(VTVoid, lang_ENG)
  VT_SIGNAL(VTVoid, lang_FR)
  VT_SIGNAL(VTVoid, lang_IT)
  VT_SIGNAL(VTVoid, lang_GER)
  VT_SIGNAL(VTVoid, lang_SPA)
  VT_SIGNAL(VTVoid, lang_JAP)

  void OnsetDotmatrixColorPreset(const s64& preset);
  void OnsetDetailedScoreFeedback(const bool& on);
  void OnsetDotmatrixSubtitles(const bool& on);
  void OnsetDotmatrixLocalisation(const bool& on);
  void OnregisterHighscore(const s64& score) { m_registeredScore = score; }
  void OnregisterInitial(const VTUcs2& initials) { m_registeredInitials = initials; }
  void OnAddLocalHighScore();
  void SlotHandlerresetLocalHighScores();
  void OngetSystemLanguage();
  void OngetDotmatrixLanguage();
  void OnsetBallCollisionNudgeLimit(const f32& limit);

  const VTUcs2& GetRegisteredInitials() const { return m_registeredInitials; }
  s64 GetRegisteredScore() const { return m_registeredScore; }

  // The language of the player ("LANG_LANG" localized) as 8-bit text.
  static VTStr GetLanguage();

 private:
  // The signal of that name, or "lang_ENG".
  void EmitLanguage(const VTStr& language);

  VTUcs2 m_registeredInitials;
  s64 m_registeredScore = 0;
};
