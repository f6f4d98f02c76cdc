#pragma once
// cApplet (one global `gApplet`): the application object: the game's
// language code and its fallback, the prefix of the game's data files, the
// presence handler, the pointer's visibility count and the count of profile
// saves in flight. SDevConfig (global
// `DevConfig`) holds the developer settings; nothing sets them, so text
// runs left to right.
#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/EmbeddedUcs2.h"
#include "rv/PureString.h"
#include "rv/Types.h"

class cApplet {
 public:
  static constexpr s32 kDataPathCapacity = 256;

  // Both language codes "eng", the cursor counter 0, and the presence
  // handler made.
  void Init();
  // The language is one of English, French, Italian, German, Spanish (the
  // US variants included).
  bool IsEFIGS() const;
  bool IsTextFromLeftToRight() const;
  // Forwards the key to the presence handler once there is one.
  void SetPresence(const Rv::PureString& key);
  void ShowCursor() { ++m_cursorCounter; }
  // Never below 0.
  void HideCursor() { m_cursorCounter = m_cursorCounter > 1 ? m_cursorCounter - 1 : 0; }
  s32 cursorCounter() const { return m_cursorCounter; }
  bool cursorVisible() const { return m_cursorCounter > 0; }

  // The profile's saves in flight (the profile counts them through its
  // host).
  void changeProfileSavesInFlight(s32 delta) { m_profileSavesInFlight += delta; }
  s32 profileSavesInFlight() const { return m_profileSavesInFlight; }

  // Whether the confirm and back buttons are swapped (never on a desktop).
  bool confirmBackSwapped() const { return m_confirmBackSwapped; }
  void setConfirmBackSwapped(bool swapped) { m_confirmBackSwapped = swapped; }

  void setLanguage(const Rv::PureString& code) { m_language.set(code); }
  Rv::PureString language() const { return m_language.view(); }
  Rv::PureString fallbackLanguage() const { return m_fallbackLanguage.view(); }

  // The game-data path: length and bytes, emptied at start-up.
  void clearGameDataPath();
  void setGameDataPath(const Rv::PureString& path);
  Rv::PureString gameDataPath() const { return Rv::PureString(m_gameDataPath, m_gameDataPathLength); }
  // Every byte of the buffer is zero (after clearGameDataPath).
  bool gameDataPathZeroed() const;

 private:
  bool m_hasPresence = false;
  s32 m_gameDataPathLength = 0;
  char m_gameDataPath[kDataPathCapacity] = {};
  Rv::EmbeddedString<12> m_language;
  Rv::EmbeddedString<12> m_fallbackLanguage;
  s32 m_word = 0;
  s32 m_cursorCounter = 0;
  s32 m_profileSavesInFlight = 0;
  bool m_confirmBackSwapped = false;
};

extern cApplet gApplet;

struct SDevConfig {
  Rv::DynamicArray<u8> arrays[4];
  bool rightToLeft = false;
};

extern SDevConfig DevConfig;

// The score text's abbreviation of "million": "M", or "Mil" in Italian.
extern Rv::EmbeddedUcs2<3> millionMeasureText;
void setMillionMeasureText(const Rv::PureString& text);
