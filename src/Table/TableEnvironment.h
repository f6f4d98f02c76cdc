#pragma once
// What the table host asks of its neighbours that are built on their own:
// the table's engine instance, the pause menu and message boxes of the
// game's GUI, the input controller, the audio manager, the profile, the
// result screens, the achievement handler, the analytics, the friend
// competitions and the texts. Every table host is given one; the base
// class does the least each operation asks (the pause menu never holds
// the table, no message box is shown, no competition exists, texts are
// their keys), and the game and the tests put their own in its place.
//
// The table host calls it from the thread that runs its frame.
#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/String.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

namespace Table {

class PlayTable;

// One friend competition, as the notices read it.
struct Competition {
  s32 kind = 0;  // 0 to 8
  s64 targetScore = 0;
  s64 opponentScore = 0;
  Rv::String opponentName;
  Rv::String details;
};

// One entry of a hot-seat game's result list.
struct HotseatResult {
  s32 player;
  u64 score;
};

// The table's live competition counter as the in-game GUI reads it: an
// active flag, an update number that grows with every change of its text,
// and the text (UCS-2, at most 1,024 units). Main thread only.
class ScoreCounterView {
 public:
  virtual ~ScoreCounterView() = default;
  virtual bool counterActive() const = 0;
  virtual s32 counterUpdate() const = 0;
  virtual Rv::PureUcs2 counterText() const = 0;
  // The player's score the text was built for, and the score to beat.
  virtual s64 counterScore() const = 0;
  virtual s64 counterTarget() const = 0;
  // Clears the active flag and the update number.
  virtual void resetCounter() = 0;
};

class TableEnvironment {
 public:
  virtual ~TableEnvironment() = default;

  // --- The table's engine instance.
  virtual s64 engineScore() { return 0; }
  virtual bool engineActive() { return true; }
  virtual void openOperatorMenu() {}
  // The host is about to step the physics of this frame (its first
  // sub-step follows): the engine applies the flipper input of the frame
  // here, so that the flippers move in the frame their buttons were read.
  virtual void beforePhysicsStep() {}
  // The meta-game interface of hot-seat and side-by-side games (none: the
  // score goes nowhere, the penalty is 0).
  virtual void setMetaGameScore(s64 /*score*/) {}
  virtual s32 metaGamePenalty() { return 0; }

  // --- The game flow and the game's GUI.
  virtual bool flowChanging() { return false; }
  virtual bool messageBoxActive() { return false; }
  // The factory-settings box with its two buttons ("MBOK" closes,
  // "OPERATOR_MENU" opens the table's operator menu).
  virtual void showFactorySettingsBox(PlayTable&) {}
  virtual bool pauseMenuHoldsTable() { return false; }
  virtual bool pauseMenuShown() { return false; }
  virtual void openPauseMenu() {}
  virtual void onResetTable() {}
  virtual void setOperatorMenuLayer(bool /*active*/) {}
  virtual bool notifyWindowReady() { return false; }
  virtual void setNotify(const Rv::PureString& /*utf8*/) {}
  virtual void resetNotify() {}
  virtual void playGuiSound(const Rv::PureString& /*name*/) {}
  // The result screen of a single game, with the finish-game process made
  // for the table, score and legal state; the local leaderboard pane.
  virtual void showResult(s32 /*tableId*/, s64 /*score*/, s32 /*legalState*/) {}
  virtual void showHotseatResult(const HotseatResult* /*entries*/, s32 /*count*/) {}
  virtual void refreshLocalLeaderboard(s32 /*tableId*/) {}
  virtual void singleGameEnded(s64 /*score*/, s64 /*time*/, s64 /*scoreSpeed*/) {}
  virtual void hotseatGameEnded() {}
  // The table flow object's game type (a restored game's players when
  // above 1, else its game mode).
  virtual void setFlowGameType(s32 /*type*/) {}

  // --- The input controller.
  virtual void zeroVibration() {}
  virtual bool pauseInput() { return false; }
  // Whether the launch input of controller 0 or 1 is pressed; the press is
  // consumed (the table does not see it).
  virtual bool takeLaunchPress(s32 /*controller*/) { return false; }
  // The two HUD step inputs (dot-matrix position, dot-matrix size).
  virtual s32 hudStep(s32 /*which*/) { return 0; }
  virtual void clearGameFlag() {}
  // The raw acceleration and the device orientation (0 to 3).
  virtual Rv::Vector3_float acceleration() { return Rv::Vector3_float(); }
  virtual s32 deviceOrientation() { return 0; }
  // The debug key held now, by name (the game drives them with
  // --debug-keys only): false when the input does not drive the debug
  // keys; else true with the name, empty when none is held (the view stays
  // valid until the next call).
  virtual bool heldDebugKey(Rv::PureString& /*name*/) { return false; }

  // --- The audio manager, by voice type (0 effects, 1 physical sounds).
  virtual void pauseSounds(s32 /*type*/) {}
  virtual void resumeSounds(s32 /*type*/) {}
  virtual void killSounds(s32 /*type*/) {}
  virtual void resetPinballPitch() {}

  // --- The display: whether it draws reflections (it has a reflection
  // buffer).
  virtual bool reflections() { return false; }

  // --- The profile.
  virtual u32 hudLayout() { return m_hudLayout; }
  virtual void setHudLayout(u32 word) { m_hudLayout = word; }
  // The HUD's margins from the screen edges (0 to 15; 1/200 of the
  // screen's width and height).
  virtual s32 hudMarginX() { return 0; }
  virtual s32 hudMarginY() { return 0; }
  virtual bool arcadeSwitch(s32 /*i*/) { return false; }
  virtual s32 arcadeCount() { return 1; }
  virtual void writeProfile() {}
  virtual void resetLocalHighScores(s32 /*tableId*/) {}

  // --- Online services.
  virtual bool achievementUnlocked(s32 /*id*/) { return false; }
  virtual void unlockAchievement(s32 /*id*/) {}
  // An analytics event with up to three named parameters.
  virtual void metricEvent(const Rv::PureString& /*name*/, const Rv::PureString* /*keys*/,
                           const Rv::PureString* /*values*/, s32 /*count*/) {}
  // The friend competitions of the table: the current one (null: none),
  // dropping it, the search for one the score beat or still has to beat.
  virtual void competitionsReset() {}
  virtual void competitionsUpdate() {}
  virtual const Competition* currentCompetition() { return nullptr; }
  virtual void endCompetition() {}
  virtual void recordInvalidation(s32 /*reason*/) {}
  virtual const Competition* findBeatenCompetition(s64 /*score*/) { return nullptr; }
  virtual const Competition* findCompetition(s64 /*score*/) { return nullptr; }
  virtual void scoreCounterReset() {}
  virtual void scoreCounterUpdate(const Competition&, s64 /*score*/) {}
  // The counter itself, for the in-game GUI on the main thread (null:
  // the table has none).
  virtual ScoreCounterView* scoreCounterView() { return nullptr; }

  // --- Texts: the string table's text of a key, UTF-8.
  virtual Rv::String text(const Rv::PureString& key) { return Rv::String(key); }

 private:
  u32 m_hudLayout = 0;
};

}  // namespace Table
