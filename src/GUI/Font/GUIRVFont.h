#pragma once
// GUI::cGUIRVFont: a font read from a GUI font file.
//
// The file has no magic number and no version; every number is a
// little-endian u16:
//   format code (0, 1, 2, 3 or 5), atlas width, atlas height,
//   the atlas's pixels (one level, as many bytes as the texture takes for
//   that format and size),
//   line height, glyph count N,
//   N entries {code, x, y, width}: the glyph's cell is the rectangle from
//   (x, y) to (x + width, y + line height) of the atlas.
// Format codes 0, 1, 2, 3, 5 select the pixel formats 58 (byte-swapped
// two-channel blocks, swapped back after reading), 75, 30 (R8G8B8A8), 36
// (DXT5) and 86.
//
// Lookup is one access into a 65,536-entry table of record pointers. Codes
// the file does not list draw with record 0, the file's first glyph, which
// HasGlyph therefore denies (also for its own code). Codes 32 and 160 (the
// blank and the no-break space) always point at an extra record whose
// width is int(lineHeight / 3); blanks are never drawn, so its cell is
// empty. A later entry for a code replaces an earlier one.
//
// The file is outside data: a file that cannot be opened, ends early, has a
// format code not listed, an atlas that cannot be made, or a glyph cell
// outside the atlas is refused with one logged message naming the file,
// and the font keeps no glyphs. Nothing is allocated for sizes the file
// cannot hold.
#include "GUI/Font/GUIBasicFont.h"

#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/Types.h"
#include "rv/graphics/PixelFormat.h"

#include <memory>

namespace Rv {
class InputStream;
class PlaneTexture;
}  // namespace Rv

namespace GUI {

class cGUIRVFont : public cGUIBasicFont {
 public:
  static constexpr s32 kCodeCount = 65536;

  // The pixel format of a file's format code; Invalid for codes not listed.
  static Rv::PixelFormat PixelFormatOfCode(u16 formatCode);

  // Makes the atlas texture and enters it in the texture registry.
  cGUIRVFont();
  // Takes the atlas out of the registry and drops it.
  ~cGUIRVFont() override;

  // Reads the font file at the path through the file system in use; false
  // (logged) when it is refused. Nothing is uploaded.
  bool Create_NoUpload(Rv::Graphics& graphics, const Rv::PureString& path);
  // The same from an open stream; `name` names the file in the message.
  bool Read(Rv::InputStream& stream, const Rv::PureString& name);

  bool IsUploaded() const override { return m_Uploaded; }
  void Upload(Rv::GraphicsContext& context, bool freeMainMemory) override;
  void RemoveFrom(Rv::GraphicsContext& context) override;
  // Takes the atlas off the graphics' context when it is there and frees
  // the glyphs.
  void Destroy(Rv::Graphics& graphics) override;
  bool HasGlyph(u16 code) const override;
  // Null only while no file is read.
  const sGlyphInfo* GetGlyphInfo(u16 code) const override;

  Rv::PlaneTexture& Atlas() const { return *m_Atlas; }
  s32 GlyphCount() const { return m_GlyphCount; }

  Rv::SharedPointer<Rv::PlaneTexture> m_Atlas;
  f32 m_TextureWidth = 0;
  f32 m_TextureHeight = 0;
  f32 m_LineHeight = 0;
  std::unique_ptr<const sGlyphInfo*[]> m_GlyphTable;
  std::unique_ptr<sGlyphInfo[]> m_Glyphs;
  bool m_Uploaded = false;

 private:
  // Read the format code, the size and the pixels into the atlas, and the
  // glyph part; false with the reason for refusing the file.
  bool CreateTexture(Rv::InputStream& stream, Rv::String& reason);
  bool ReadGlyphs(Rv::InputStream& stream, Rv::String& reason);
  void FreeGlyphs();

  s32 m_GlyphCount = 0;
};

}  // namespace GUI
