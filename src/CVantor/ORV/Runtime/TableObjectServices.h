#pragma once
#include "Runtime/OSBInterface.h"

#include "Engine/VTEngine.h"
#include "Engine/VTUcs2.h"

#include "rv/Types.h"

class TableObjectServices {
 public:
  static TableObjectServices* Of(VTEngine* engine) { return engine ? engine->Services().Get<TableObjectServices>() : nullptr; }

  // --- The display's placement: the host's display mode (0 play, 1 the
  // operator menu, 2 the initials entry, 3 the display handler; changed
  // only when it differs), and the size (0 off to 3 large) and position
  // (-1 the HUD layout's, 0 to 4 the corners and the top centre) the host
  // uses while the mode is not 0.
  virtual s32 GetDisplayMode() = 0;
  virtual void SetDisplayMode(s32) = 0;
  virtual void SetDisplaySize(s32) = 0;
  virtual void SetDisplayPosition(s32) = 0;
  // --- Display settings: a colour preset on the display (clamped to 0 to
  // 7 there); whether presets apply (not while the display shows the
  // colour of the player in a multi-player game); the subtitles switch.
  virtual void SetDisplayPalette(s32) = 0;
  virtual bool UsesPresetPalette() = 0;
  virtual void SetDisplaySubtitles(bool) = 0;
  // The ball manager's detailed score feedback.
  virtual void SetDetailedScoreFeedback(bool) = 0;

  // --- Legality and achievements: every adjustment of the operator menu
  // at its factory value (true without a menu); the legal state (0: the
  // game counts); the host earns the table's achievement slot.
  virtual bool OnFactorySettings() = 0;
  virtual s32 GetGameLegalState() = 0;
  virtual void EarnAchievement(s32) = 0;

  // --- Local high scores: the table's list, best first (at most ten);
  // entering one into the player's profile (marked to be written, the list
  // read back) and putting the table's defaults back (the list read back,
  // the profile not marked); the score of a player of the game (0 for one
  // who is none); the host told the current player.
  virtual s32 GetHighScoreCount() = 0;
  virtual s64 GetHighScoreValue(s32) = 0;
  virtual VTUcs2 GetHighScoreInitials(s32) = 0;
  virtual void EnterLocalHighScore(const VTUcs2&, s64) = 0;
  virtual void ResetLocalHighScores() = 0;
  virtual u64 GetPlayerScore(s32) = 0;
  virtual void HostPlayerChange(s32) = 0;

  // --- On-screen buttons: the table's record of a component (0 to 4; the
  // neutral record for another), and a new record handed on (stored, then
  // given to the GUI's interface when one is registered; another component
  // changes nothing).
  virtual OSBState GetOSBRecord(OSBComponent) = 0;
  virtual void SendOSBState(OSBComponent, const OSBState&) = 0;

 protected:
  ~TableObjectServices() = default;
};
