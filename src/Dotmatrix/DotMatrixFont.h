#pragma once
// DotMatrixFont: glyph images keyed by UCS-2 character code.
//
// The font file (little-endian): uint16 glyph count n (at least 1), then n
// records of uint16 code, uint16 advance in dots and one image record
// (Dotmatrix/DotMatrixImage.h), in any order. Every glyph is read with the
// font's outline value, so each carries a one-dot margin; the glyph images
// go to the device's owner list. After loading the glyphs are sorted by
// code and the font height is the height of the first glyph (margin
// included).
#include "Dotmatrix/DmxLists.h"
#include "rv/DynamicArray.h"
#include "rv/Loadable.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

class DotMatrixImage;
class DotMatrixText;

class DotMatrixFont : public DmxSafeDump::Node, public Rv::Loadable {
 public:
  struct Glyph {
    s32 code = 0;
    DotMatrixImage* image = nullptr;
    s32 advance = 0;
  };

  // The spacings a font is made with are at most this far from 0 (the
  // largest advance a glyph can have); the table's fonts are clamped to it.
  static constexpr s32 kMaxSpacing = 65535;
  // Positions and widths of a text stay within this far from 0, so that a
  // text's width added to a position cannot overflow either.
  static constexpr s32 kMaxTextExtent = 1 << 30;

  // letterSpacing: added after every glyph; spaceWidth: the advance of a
  // space; outline: the outline value of the glyph images (0 to 3; larger
  // values give a transparent margin).
  DotMatrixFont(DmxSafeDump& owners, s32 letterSpacing, s32 spaceWidth, u8 outline)
      : m_letterSpacing(letterSpacing), m_outline(outline), m_spaceWidth(spaceWidth), m_owners(owners) {}

  // Reads a font file. A file without glyphs, or one cut short, fails
  // through the stream's error handler (Rv::LoadError on the load path);
  // the font then keeps what it held before.
  void read(Rv::InputStream& stream);

  using Rv::Loadable::loadableLoad;
  bool loadableLoad(const Rv::PureString& path, Rv::InputStream& stream, Rv::LoadEvents* events) override;
  // Forgets the glyphs (their images stay with the owner list).
  void loadableDestroy() override;

  // Places the glyphs of the string into the text: spaces (32 and 160) add
  // the space width, other characters their glyph's advance plus the letter
  // spacing; a character the font lacks takes the glyph of the lowest code.
  // The width is the final x minus the letter spacing, the height the
  // font's. The text's buffer grows to the string's length when smaller.
  // Positions and the width are held to +-kMaxTextExtent (reached only by
  // strings of thousands of the widest glyphs), never wrapped.
  void getText(DotMatrixText& text, Rv::PureUcs2 string) const;

  // The glyph of a code, null when the font has none of it.
  const Glyph* findGlyph(s32 code) const;

  s32 nGlyphs() const { return m_glyphs.count(); }
  const Glyph& glyph(s32 i) const { return m_glyphs[i]; }

  s32 m_height = 0;
  s32 m_letterSpacing;
  u8 m_outline;
  s32 m_spaceWidth;

 private:
  DmxSafeDump& m_owners;
  Rv::DynamicArray<Glyph> m_glyphs;
};
