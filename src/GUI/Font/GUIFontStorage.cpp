/*
 * Builds the indexed list of fonts. Names are joined with the font path before every search, so
 * creation and lookup agree on the key. Reading and uploading are separate steps: a font read on
 * the main thread while a context exists is uploaded at once, and the others wait for Upload.
 */
#include "GUI/Font/GUIFontStorage.h"

#include "GUI/Font/GUIEmbeddedFont.h"
#include "GUI/Font/GUIRVFont.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"

#include "rv/FileSystem.h"
#include "rv/graphics/Graphics.h"

namespace GUI {

cGUIFontStorage::~cGUIFontStorage() {
  for (s32 i = 0; i < m_Fonts.count(); ++i) delete m_Fonts[i].m_Font;
}

void cGUIFontStorage::FullName(const Rv::PureString& name, Rv::String& out) const {
  out.format("%n%n", m_Holder.GetFontPath(), name);
}

s32 cGUIFontStorage::Find(const Rv::PureString& fullName) const {
  for (s32 i = 0; i < m_Fonts.count(); ++i) {
    if (static_cast<const Rv::PureString&>(m_Fonts[i].m_Name) == fullName) return i;
  }
  return -1;
}

cGUIRVFont* cGUIFontStorage::LoadFont(const Rv::PureString& path) const {
  Rv::Graphics* graphics = m_Holder.GetGraphics();
  auto* font = new cGUIRVFont();
  if (!graphics || !font->Create_NoUpload(*graphics, path)) {
    if (!graphics) log_gui.write(Rv::logError, "font file '%n': no graphics to load it for", path);
    delete font;
    return nullptr;
  }
  // Skipped off the main thread or before a context exists; the font is returned all the same and
  // Upload picks it up later.
  if (graphics->m_context && std::this_thread::get_id() == m_MainThread) font->Upload(*graphics->m_context, false);
  return font;
}

void cGUIFontStorage::CreateRVFont(const Rv::PureString& fileName) {
  Rv::String path;
  FullName(fileName, path);
  // Checked before loading, so a repeated name costs no file read.
  if (Find(path) >= 0) return;
  cGUIRVFont* font = LoadFont(path);
  if (!font) return;
  sGuiFontInstance& entry = m_Fonts.add();
  entry.m_Name = path;
  entry.m_Font = font;
}

void cGUIFontStorage::CreateEmbeddedFont(const Rv::PureString& name, const Rv::PureString& defaultFileName) {
  Rv::String fullName;
  FullName(name, fullName);
  if (Find(fullName) >= 0) return;
  auto* slot = new cGUIEmbeddedFont();
  // The slot gets its index before its default file is tried, so a missing or refused file leaves
  // an empty slot under that name.
  sGuiFontInstance& entry = m_Fonts.add();
  entry.m_Name = fullName;
  entry.m_Font = slot;
  if (defaultFileName.length() == 0) return;
  Rv::String path;
  FullName(defaultFileName, path);
  // A missing default file is no error; asking first keeps the failed open from being logged.
  if (!Rv::fileSystem->exists(path)) return;
  if (cGUIRVFont* font = LoadFont(path)) slot->SetFont(font, true);
}

s32 cGUIFontStorage::ClaimFontIndex(const Rv::PureString& name) const {
  Rv::String fullName;
  FullName(name, fullName);
  return Find(fullName);
}

void cGUIFontStorage::Upload() {
  Rv::GraphicsContext* context = m_Holder.GetGraphicsContext();
  if (!context) return;
  const bool freeMainMemory = m_Holder.FreeTexturesFromMainMemory();
  for (s32 i = 0; i < m_Fonts.count(); ++i) {
    cGUIBasicFont* font = m_Fonts[i].m_Font;
    if (!font->IsUploaded()) font->Upload(*context, freeMainMemory);
  }
}

}  // namespace GUI
