#pragma once
// A font for layout tests: a cell height of 10 font pixels, every glyph 10
// pixels wide but the blank (5) and the ones a test sets; atlas cells are
// numbered by code so that quads can be traced back to their glyph.
#include "GUI/Font/GUIBasicFont.h"

#include <map>

namespace rvtest {

class TextFontDouble : public GUI::cGUIBasicFont {
 public:
  TextFontDouble() { m_Height = 10; }
  bool IsUploaded() const override { return true; }
  void Upload(Rv::GraphicsContext&, bool) override {}
  void RemoveFrom(Rv::GraphicsContext&) override {}
  void Destroy(Rv::Graphics&) override {}
  bool HasGlyph(u16) const override { return true; }
  const GUI::sGlyphInfo* GetGlyphInfo(u16 code) const override {
    GUI::sGlyphInfo& g = m_Glyphs[code];
    if (g.m_Width == 0) {
      const auto set = widths.find(code);
      g.m_Width = set != widths.end() ? set->second : (code == 32 ? 5.0f : 10.0f);
      g.m_U0 = f32(code) / 1000.0f;
      g.m_U1 = g.m_U0 + 0.0005f;
      g.m_V0 = 0.25f;
      g.m_V1 = 0.5f;
    }
    return &g;
  }

  std::map<u16, f32> widths;

 private:
  mutable std::map<u16, GUI::sGlyphInfo> m_Glyphs;
};

}  // namespace rvtest
