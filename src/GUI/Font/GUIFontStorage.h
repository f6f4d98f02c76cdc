#pragma once
// GUI::cGUIFontStorage: the GUI's fonts, each under its full name (the
// parameter holder's font path followed by the font's name) and numbered
// by its place in the storage. Entries are only appended, so an index
// stays valid for the storage's life; a second font of a name is ignored
// and the first keeps its index. The storage owns its fonts.
//
// A font file that is refused (see cGUIRVFont) is logged and gets no
// entry: its name's index is -1 and the other fonts stay. Fonts are
// uploaded and used on the main thread (the thread that made the storage):
// a font read on another thread (a menu's configuration read on the
// loader thread) waits for the next Upload.
#include "GUI/Font/GUIBasicFont.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

#include <thread>

namespace GUI {

class cGUIParamHolder;
class cGUIRVFont;

struct sGuiFontInstance {
  Rv::String m_Name;
  cGUIBasicFont* m_Font = nullptr;
};

class cGUIFontStorage {
 public:
  explicit cGUIFontStorage(const cGUIParamHolder& holder)
      : m_Holder(holder), m_MainThread(std::this_thread::get_id()) {}
  // Deletes every font.
  ~cGUIFontStorage();
  cGUIFontStorage(const cGUIFontStorage&) = delete;
  cGUIFontStorage& operator=(const cGUIFontStorage&) = delete;

  // Called before the font list is read; nothing to do.
  void Initialize() {}
  // Loads the font file font path + fileName and, on the main thread,
  // uploads it at once (keeping its pixels in main memory).
  void CreateRVFont(const Rv::PureString& fileName);
  // An embedded font under font path + name, standing for the font file
  // font path + defaultFileName when that exists (read and uploaded as in
  // CreateRVFont, owned by the slot), else for none.
  void CreateEmbeddedFont(const Rv::PureString& name, const Rv::PureString& defaultFileName);
  // The index of the font named font path + name, or -1.
  s32 ClaimFontIndex(const Rv::PureString& name) const;
  // Uploads every font that is not uploaded, in index order, to the
  // holder's graphics context.
  void Upload();

  s32 GetFontCount() const { return m_Fonts.count(); }
  // The font of an index below GetFontCount (not checked).
  cGUIBasicFont* GetFont(s32 index) const { return m_Fonts[index].m_Font; }

 private:
  void FullName(const Rv::PureString& name, Rv::String& out) const;
  s32 Find(const Rv::PureString& fullName) const;
  // Reads the font file and uploads it; null when it is refused.
  cGUIRVFont* LoadFont(const Rv::PureString& path) const;

  const cGUIParamHolder& m_Holder;
  std::thread::id m_MainThread;
  Rv::DynamicArray<sGuiFontInstance> m_Fonts;
};

}  // namespace GUI
