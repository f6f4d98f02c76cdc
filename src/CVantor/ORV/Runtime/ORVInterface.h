#pragma once
// ORVInterface: the game's engine interface, the one global VTInterface
// (VTInterface::CreateInterface at start-up; it lives until the program
// ends). It answers the table objects' texts from the two string tables of
// the table being played, the current language's (tableStringTable) and
// the English one (tableStringTable_eng), which the table flow fills when
// a table loads and clears when it goes:
//
//   GetString(key, english)  english: GetEngString(key); an empty key: an
//       empty text, nothing looked up; else the current language's text,
//       or GetEngString(key) when it has none
//   GetEngString(key)        an empty key: an empty text; else the English
//       text, or the key itself (one code unit per byte) when there is none
//   the U16 forms            the key in UTF-8 (at most 1,024 bytes, whole
//       characters only), then as above
//
// So a text missing in the current language falls back to English and a
// text missing in English shows as its key. The control method is the one
// of the input controller's current record, localisation follows the
// application's language (English, French, Italian, German, Spanish), free
// view is always on, and the game-event hooks that the table engine calls
// (game start, restart, end, exit, pause, resume) do nothing in this game.
#include "Engine/VTHash.h"
#include "Engine/VTInterface.h"
#include "Engine/VTUcs2.h"

#include "Game/StringTable.h"

#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

// The texts of the table being played: current language and English.
extern StringTable tableStringTable;
extern StringTable tableStringTable_eng;

// How a game is played, as the interface's hooks are told: 1 single, 2
// hot seat, 3 side by side, 4 online.
enum ORVGameMode : s32 { kORVGameSingle = 1, kORVGameHotseat = 2, kORVGameSideBySide = 3, kORVGameOnline = 4 };

class ORVInterface : public VTInterface {
 public:
  // The longest UTF-8 form of a UCS-2 key that is looked up.
  static constexpr s32 kMaxKeyBytes = 1024;

  s32 GetControlMethod() override;
  bool IsLocalizationEnabled() override;
  bool IsFreeViewEnabled() override { return true; }
  void RegisterString(const Rv::PureString& key) override { GetString(key, false); }
  void RegisterStringU16(const Rv::PureUcs2& key) override { GetStringU16(key, false); }
  VTUcs2 GetString(const Rv::PureString& key, bool english) override;
  VTUcs2 GetStringU16(const Rv::PureUcs2& key, bool english) override;
  VTUcs2 GetEngString(const Rv::PureString& key) override;
  VTUcs2 GetEngStringU16(const Rv::PureUcs2& key) override;
  void OnPlayerChange(int) override {}

  // --- Game events (empty in this game).
  virtual void OnGameStart(int /*contextId*/, ORVGameMode, int /*difficulty*/, int /*preset*/, int /*players*/,
                           const Rv::PureString& /*language*/, bool) {}
  virtual void OnGameRestart() {}
  virtual void OnGameEnd(int /*contextId*/, ORVGameMode, int /*difficulty*/, int /*preset*/, bool,
                         long long /*score*/, float /*sinceReset*/, float /*gameTime*/) {}
  virtual void OnGameExit(int /*contextId*/, ORVGameMode, int /*difficulty*/, int /*preset*/, bool,
                          long long /*score*/, float /*sinceReset*/, float /*gameTime*/) {}
  virtual void OnPaused() {}
  virtual void OnResumed() {}
  virtual void OnSave(int /*contextId*/, long long /*score*/, float /*time*/, VTHash) {}
  virtual void OnLoad(int /*contextId*/, ORVGameMode, int /*difficulty*/, int /*preset*/, bool, VTHash) {}

  // The global interface as an ORVInterface; null when there is none or it
  // is another host's.
  static ORVInterface* Instance() { return dynamic_cast<ORVInterface*>(m_Instance); }
};
