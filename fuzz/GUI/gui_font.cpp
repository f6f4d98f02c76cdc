// GUI font files over arbitrary bytes: a file is read or refused, never
// read past its end or its buffers, and a font that is read answers every
// code with a record of its own record block, inside the atlas unless it
// is the blank record.
#include "GUI/Font/GUIRVFont.h"
#include "GUI/GUILog.h"

#include "rv/MemoryInputStream.h"
#include "rv/graphics/PlaneTexture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (std::size_t(1) << 24)) return 0;
  static const bool quiet = (GUI::log_gui.setLevel(Rv::logError + 1), true);
  (void)quiet;
  Rv::MemoryInputStream stream(data, s32(size));
  GUI::cGUIRVFont font;
  if (!font.Read(stream, Rv::PureString("fuzz.fnt"))) {
    if (font.GetGlyphInfo(65) || font.m_Texture) std::abort();
    return 0;
  }
  const GUI::sGlyphInfo* first = &font.m_Glyphs[0];
  const GUI::sGlyphInfo* blank = &font.m_Glyphs[font.GlyphCount()];
  if (font.GetGlyphInfo(32) != blank || font.GetGlyphInfo(160) != blank) std::abort();
  for (s32 code = 0; code < GUI::cGUIRVFont::kCodeCount; ++code) {
    const GUI::sGlyphInfo* glyph = font.GetGlyphInfo(u16(code));
    if (glyph < first || glyph > blank) std::abort();
    if (glyph != blank && (glyph->m_U0 < 0 || glyph->m_U1 > 1 || glyph->m_V0 < 0 || glyph->m_V1 > 1)) std::abort();
    if (font.HasGlyph(u16(code)) == (glyph == first)) std::abort();
  }
  return 0;
}
