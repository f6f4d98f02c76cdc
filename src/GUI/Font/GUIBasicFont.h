#pragma once
// GUI::cGUIBasicFont: a bitmap font of the GUI. A font is one texture atlas
// and, per UCS-2 code, a glyph record: the glyph's advance in font pixels
// (also the width of its quad) and its cell in the atlas as texture
// coordinates. Every cell is `height` font pixels high (the line height).
//
// Two kinds exist: a font read from a font file (cGUIRVFont) and a named
// slot that stands for such a font or for none (cGUIEmbeddedFont).
#include "rv/Types.h"

namespace Rv {
class Graphics;
class GraphicsContext;
class Texture;
}  // namespace Rv

namespace GUI {

struct sGlyphInfo {
  f32 m_Width = 0;
  f32 m_U0 = 0;
  f32 m_V0 = 0;
  f32 m_U1 = 0;
  f32 m_V1 = 0;
};

class cGUIBasicFont {
 public:
  cGUIBasicFont() = default;
  virtual ~cGUIBasicFont() = default;
  cGUIBasicFont(const cGUIBasicFont&) = delete;
  cGUIBasicFont& operator=(const cGUIBasicFont&) = delete;

  virtual bool IsUploaded() const = 0;
  virtual void Upload(Rv::GraphicsContext& context, bool freeMainMemory) = 0;
  virtual void RemoveFrom(Rv::GraphicsContext& context) = 0;
  virtual void Destroy(Rv::Graphics& graphics) = 0;
  // False for codes the font draws with its stand-in glyph.
  virtual bool HasGlyph(u16 code) const = 0;
  virtual const sGlyphInfo* GetGlyphInfo(u16 code) const = 0;

  // The atlas the text material samples; null while the font has none.
  Rv::Texture* m_Texture = nullptr;
  // The height of every glyph cell in font pixels.
  f32 m_Height = 0;
};

}  // namespace GUI
