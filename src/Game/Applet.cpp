/*
 * Holds the application-wide state behind two globals: language codes, the game-data path and the
 * presence switch, with developer settings beside them. Init sets both languages and creates the
 * presence, and until then SetPresence does nothing.
 */
#include "Game/Applet.h"

#include "Game/Services.h"

#include <cstring>

cApplet gApplet;
SDevConfig DevConfig;

namespace {

Rv::EmbeddedUcs2<3> initialMillionText() {
  Rv::EmbeddedUcs2<3> text;
  text.setAsUtf8(Rv::PureString("M"));
  return text;
}

}  // namespace

Rv::EmbeddedUcs2<3> millionMeasureText = initialMillionText();

void setMillionMeasureText(const Rv::PureString& text) { millionMeasureText.setAsUtf8(text); }

void cApplet::Init() {
  m_language.set(Rv::PureString("eng"));
  m_fallbackLanguage.set(Rv::PureString("eng"));
  m_word = 0;
  m_cursorCounter = 0;
  Game::services.online->createPresence();
  m_hasPresence = true;
}

bool cApplet::IsEFIGS() const {
  static const char* const codes[] = {"eng", "us_en", "fr", "us_fr", "ita", "ger", "spa", "us_spa"};
  const Rv::PureString language = m_language.view();
  for (const char* code : codes) {
    const s32 n = s32(std::strlen(code));
    // Length and bytes must both match, so "en" is refused although "eng" begins with it.
    if (language.length() == n && std::memcmp(language.data(), code, std::size_t(n)) == 0) return true;
  }
  return false;
}

bool cApplet::IsTextFromLeftToRight() const { return !DevConfig.rightToLeft; }

void cApplet::SetPresence(const Rv::PureString& key) {
  if (m_hasPresence) Game::services.online->setPresence(key);
}

void cApplet::clearGameDataPath() {
  m_gameDataPathLength = 0;
  std::memset(m_gameDataPath, 0, sizeof m_gameDataPath);
}

void cApplet::setGameDataPath(const Rv::PureString& path) {
  // Clearing first leaves zeros behind a shorter path. It also means that path must not be a view
  // of m_gameDataPath itself.
  clearGameDataPath();
  // Longer paths are cut at 256 bytes; a full buffer has no terminator, so readers need the
  // length.
  const s32 n = path.length() < kDataPathCapacity ? path.length() : kDataPathCapacity;
  if (n > 0) std::memcpy(m_gameDataPath, path.data(), std::size_t(n));
  m_gameDataPathLength = n;
}

bool cApplet::gameDataPathZeroed() const {
  for (char c : m_gameDataPath) {
    if (c) return false;
  }
  return m_gameDataPathLength == 0;
}
