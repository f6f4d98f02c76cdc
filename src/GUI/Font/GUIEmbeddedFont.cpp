/*
 * Forwards font calls to an inner font, if there is one, and copies its atlas and height into the
 * base class fields, which are read directly.
 */
#include "GUI/Font/GUIEmbeddedFont.h"

#include "GUI/Font/GUIRVFont.h"

namespace GUI {

cGUIEmbeddedFont::~cGUIEmbeddedFont() {
  if (m_Owns) delete m_Font;
}

void cGUIEmbeddedFont::SetFont(cGUIRVFont* font, bool owns) {
  // Setting the font already held must not delete it, only renew the ownership and the copied
  // fields.
  if (m_Owns && m_Font != font) delete m_Font;
  m_Font = font;
  m_Owns = font && owns;
  m_Texture = font ? font->m_Texture : nullptr;
  m_Height = font ? font->m_Height : 0;
}

bool cGUIEmbeddedFont::IsUploaded() const { return m_Font && m_Font->IsUploaded(); }

void cGUIEmbeddedFont::Upload(Rv::GraphicsContext& context, bool freeMainMemory) {
  if (m_Font && !m_Font->IsUploaded()) m_Font->Upload(context, freeMainMemory);
}

void cGUIEmbeddedFont::RemoveFrom(Rv::GraphicsContext& context) {
  if (m_Font && m_Font->IsUploaded()) m_Font->RemoveFrom(context);
}

void cGUIEmbeddedFont::Destroy(Rv::Graphics& graphics) {
  if (m_Owns) {
    // m_Owns implies a font here, since SetFont sets it only for a non-null one.
    m_Font->Destroy(graphics);
    delete m_Font;
  }
  m_Font = nullptr;
  m_Owns = false;
  m_Texture = nullptr;
  m_Height = 0;
}

bool cGUIEmbeddedFont::HasGlyph(u16 code) const { return m_Font && m_Font->HasGlyph(code); }

const sGlyphInfo* cGUIEmbeddedFont::GetGlyphInfo(u16 code) const {
  return m_Font ? m_Font->GetGlyphInfo(code) : nullptr;
}

}  // namespace GUI
