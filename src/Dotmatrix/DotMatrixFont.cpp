/*
 * Turns a font stream into a glyph table and lays strings out with it. The records are gathered in
 * a local array, sorted by code and moved into the member only when all were read. Both the binary
 * search of findGlyph and the fallback of getText to glyph 0 rest on that order. getText hands the
 * text image pointers and positions only, so the images must outlive the text's use of them.
 */
#include "Dotmatrix/DotMatrixFont.h"

#include "Dotmatrix/DotMatrixImage.h"
#include "Dotmatrix/DotMatrixText.h"
#include "rv/InputStream.h"

#include <algorithm>

void DotMatrixFont::read(Rv::InputStream& stream) {
  const s32 n = stream.fread_le_u16();
  if (n == 0) stream.failRead("dot-matrix font without glyphs");
  Rv::DynamicArray<Glyph> glyphs;
  for (s32 i = 0; i < n; ++i) {
    Glyph glyph;
    glyph.code = stream.fread_le_u16();
    glyph.advance = stream.fread_le_u16();
    glyph.image = new DotMatrixImage(m_outline);
    // The owner list gets the image before its record is read, so a read that unwinds leaves no
    // image without an owner.
    m_owners.addNode(glyph.image);
    glyph.image->read(stream);
    glyphs.add(glyph);
  }
  // The sort is not stable: of two records with the same code, either may be the one findGlyph
  // returns.
  std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.code < b.code; });
  m_glyphs = static_cast<Rv::DynamicArray<Glyph>&&>(glyphs);
  m_height = m_glyphs[0].image->m_height;
}

bool DotMatrixFont::loadableLoad(const Rv::PureString&, Rv::InputStream& stream, Rv::LoadEvents*) {
  read(stream);
  return true;
}

void DotMatrixFont::loadableDestroy() {
  m_glyphs.removeAll();
  m_height = 0;
}

const DotMatrixFont::Glyph* DotMatrixFont::findGlyph(s32 code) const {
  const Glyph* first = m_glyphs.begin();
  const Glyph* last = m_glyphs.end();
  const Glyph* found = std::lower_bound(first, last, code, [](const Glyph& g, s32 c) { return g.code < c; });
  return found != last && found->code == code ? found : nullptr;
}

void DotMatrixFont::getText(DotMatrixText& text, Rv::PureUcs2 string) const {
  const s32 length = string.length();
  if (text.capacity() < length) text.setBufferSize(u32(length));
  // Summed in 64 bits: s32 spacings and advances over an s32 length cannot
  // overflow it.
  auto held = [](s64 v) {
    return static_cast<s32>(std::clamp<s64>(v, -s64(kMaxTextExtent), s64(kMaxTextExtent)));
  };
  s64 x = 0;
  s32 count = 0;
  for (s32 i = 0; i < length; ++i) {
    const s32 code = string[i];
    if (code == 32 || code == 160) {
      x += m_spaceWidth;
      continue;
    }
    if (m_glyphs.isEmpty()) continue;
    const Glyph* glyph = findGlyph(code);
    if (!glyph) glyph = &m_glyphs[0];
    DotMatrixText::Placed& placed = text.placed(count++);
    placed.image = glyph->image;
    placed.x = held(x);
    placed.y = 0;
    x += s64(glyph->advance) + m_letterSpacing;
  }
  text.m_count = count;
  // The last glyph's letter spacing is taken off again: two glyphs of advance 5 with spacing 1 end
  // at x = 12 and give a width of 11.
  text.m_width = held(x - m_letterSpacing);
  text.m_height = m_height;
}
