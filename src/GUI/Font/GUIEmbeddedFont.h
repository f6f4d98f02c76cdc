#pragma once
// GUI::cGUIEmbeddedFont: a named font slot that stands for a font file's
// font (owned, or not) or for none. With an inner font it answers for it
// and shares its atlas and height; without one it reports no glyph, is
// never uploaded and its upload and removal do nothing (GetGlyphInfo then
// answers null).
#include "GUI/Font/GUIBasicFont.h"

namespace GUI {

class cGUIRVFont;

class cGUIEmbeddedFont : public cGUIBasicFont {
 public:
  cGUIEmbeddedFont() = default;
  // Deletes an owned inner font.
  ~cGUIEmbeddedFont() override;

  // Makes the font the slot's inner font (deleting an owned one before),
  // owned when `owns`; null empties the slot.
  void SetFont(cGUIRVFont* font, bool owns);
  cGUIRVFont* GetFont() const { return m_Font; }

  bool IsUploaded() const override;
  // Uploads the inner font unless it is uploaded.
  void Upload(Rv::GraphicsContext& context, bool freeMainMemory) override;
  // Removes the inner font when it is uploaded.
  void RemoveFrom(Rv::GraphicsContext& context) override;
  // Destroys and deletes an owned inner font; forgets the inner font.
  void Destroy(Rv::Graphics& graphics) override;
  bool HasGlyph(u16 code) const override;
  const sGlyphInfo* GetGlyphInfo(u16 code) const override;

  cGUIRVFont* m_Font = nullptr;
  bool m_Owns = false;
};

}  // namespace GUI
