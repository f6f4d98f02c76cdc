/*
 * Reads a bitmap font from a stream and answers glyph queries from a table indexed by character
 * code. The stream holds the format code, atlas size, pixels, line height, glyph count and glyph
 * entries in that order, so CreateTexture must run before ReadGlyphs, which also needs the atlas
 * size for its texture coordinates. Read publishes the atlas and height only when both succeed,
 * and otherwise drops what was read. Uploading is a separate step that concerns just the atlas.
 */
#include "GUI/Font/GUIRVFont.h"

#include "GUI/GUILog.h"

#include "rv/ErrorHandler.h"
#include "rv/FileSystem.h"
#include "rv/InputStream.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/PlaneTexture.h"

namespace GUI {

namespace {

constexpr u16 kBlank = 32;
constexpr u16 kNoBreakSpace = 160;
// code, x, y, width
constexpr s64 kEntryBytes = 8;

// The bytes left in the stream, or -1 when it cannot tell.
s64 remainingBytes(const Rv::InputStream& stream) {
  if (stream.areaEnd() == Rv::InputStream::kNoAreaEnd) return -1;
  const s64 left = stream.areaEnd() - stream.position();
  // Clamped to 0 so that a position past the end is not mistaken for -1, the unknown size.
  return left < 0 ? 0 : left;
}

// An unknown size passes; a file that is too short is then caught by the throwing reads in Read.
bool fits(const Rv::InputStream& stream, s64 bytes) {
  const s64 left = remainingBytes(stream);
  return left < 0 || bytes <= left;
}

}  // namespace

Rv::PixelFormat cGUIRVFont::PixelFormatOfCode(u16 formatCode) {
  switch (formatCode) {
    case 0:
      return Rv::pixelFormat(58);
    case 1:
      return Rv::pixelFormat(75);
    case 2:
      return Rv::pixelFormat(30);
    case 3:
      return Rv::pixelFormat(36);
    case 5:
      return Rv::pixelFormat(86);
    default:
      return Rv::PixelFormat::Invalid;
  }
}

cGUIRVFont::cGUIRVFont() : m_Atlas(new Rv::PlaneTexture()) { Rv::bitmapRepository.add(*m_Atlas, true); }

// Members are destroyed after this body, so the atlas still exists while the repository lets go of
// it.
cGUIRVFont::~cGUIRVFont() { Rv::bitmapRepository.remove(*m_Atlas); }

bool cGUIRVFont::Create_NoUpload(Rv::Graphics&, const Rv::PureString& path) {
  Rv::InputStream* stream = Rv::fileSystem->eopen(path);
  if (!stream) {
    log_gui.write(Rv::logError, "font file '%n' cannot be opened", path);
    return false;
  }
  const bool read = Read(*stream, path);
  Rv::fileSystem->close(stream);
  return read;
}

bool cGUIRVFont::Read(Rv::InputStream& stream, const Rv::PureString& name) {
  // Reading again drops the old glyphs first, even if the new data is then refused.
  FreeGlyphs();
  Rv::String reason;
  bool read = false;
  try {
    Rv::ThrowingReads reads(stream);
    read = CreateTexture(stream, reason) && ReadGlyphs(stream, reason);
  } catch (const Rv::LoadError&) {
    reason = "the file ends early";
  }
  if (read) {
    m_Texture = m_Atlas.get();
    m_Height = m_LineHeight;
    return true;
  }
  FreeGlyphs();
  m_Atlas->freeFromMainMemory();
  log_gui.write(Rv::logError, "font file '%n' is refused: %n", name, reason);
  return false;
}

bool cGUIRVFont::CreateTexture(Rv::InputStream& stream, Rv::String& reason) {
  const u16 formatCode = stream.fread_le_u16();
  const u16 width = stream.fread_le_u16();
  const u16 height = stream.fread_le_u16();
  const Rv::PixelFormat format = PixelFormatOfCode(formatCode);
  if (format == Rv::PixelFormat::Invalid) {
    reason.format("the format code %n is not one of 0, 1, 2, 3 and 5", formatCode);
    return false;
  }
  if (width == 0 || height == 0) {
    reason.format("the atlas is %n x %n pixels", width, height);
    return false;
  }
  // Checked before createPixels, so a short file of known size that claims a huge atlas is refused
  // without allocating for it.
  const s64 bytes = Rv::levelSizeInBytes(format, width, height);
  if (!fits(stream, bytes)) {
    reason.format("its %n x %n atlas takes %n bytes, more than the file holds", width, height, bytes);
    return false;
  }
  if (!m_Atlas->createPixels(width, height, format, 1)) {
    reason.format("no storage for its %n x %n atlas", width, height);
    return false;
  }
  stream.fread(m_Atlas->m_pixels, m_Atlas->pixelsSizeInBytes());
  if (formatCode == 0 && !m_Atlas->decompress()) {
    reason = "its atlas cannot be converted";
    return false;
  }
  m_TextureWidth = f32(width);
  m_TextureHeight = f32(height);
  return true;
}

bool cGUIRVFont::ReadGlyphs(Rv::InputStream& stream, Rv::String& reason) {
  const u16 lineHeight = stream.fread_le_u16();
  const u16 count = stream.fread_le_u16();
  if (!fits(stream, s64(count) * kEntryBytes)) {
    reason.format("its %n glyphs take more than the file holds", count);
    return false;
  }
  m_LineHeight = f32(lineHeight);
  m_GlyphTable.reset(new const sGlyphInfo*[kCodeCount]);
  // One record more than the file lists, for the blank filled in at the end.
  m_Glyphs.reset(new sGlyphInfo[s32(count) + 1]);
  m_GlyphCount = count;
  // Codes without an entry share the first record, which HasGlyph recognizes by its address.
  for (s32 code = 0; code < kCodeCount; ++code) m_GlyphTable[code] = &m_Glyphs[0];
  for (s32 i = 0; i < count; ++i) {
    const u16 code = stream.fread_le_u16();
    const u16 x = stream.fread_le_u16();
    const u16 y = stream.fread_le_u16();
    const u16 width = stream.fread_le_u16();
    // A cell may touch the edge but not cross it: in an atlas 256 wide, x 240 with width 16 fits
    // and x 241 does not.
    if (s32(x) + width > s32(m_TextureWidth) || s32(y) + lineHeight > s32(m_TextureHeight)) {
      reason.format("the cell of glyph %n (code %n) lies outside the atlas", i, code);
      return false;
    }
    sGlyphInfo& glyph = m_Glyphs[i];
    glyph.m_Width = f32(width);
    // In an atlas 256 wide, a glyph at x 64 with width 16 gets m_U0 = 0.25 and m_U1 = 0.3125.
    glyph.m_U0 = f32(x) / m_TextureWidth;
    glyph.m_V0 = f32(y) / m_TextureHeight;
    glyph.m_U1 = f32(s32(x) + width) / m_TextureWidth;
    glyph.m_V1 = f32(s32(y) + lineHeight) / m_TextureHeight;
    // If a code occurs twice, the later entry wins.
    m_GlyphTable[code] = &glyph;
  }
  // Replaces whatever the file gave for the two blank codes. The advance is cut to whole pixels,
  // so a line height of 20 gives 6.
  sGlyphInfo& blank = m_Glyphs[count];
  blank = sGlyphInfo();
  blank.m_Width = f32(s32(m_LineHeight / 3));
  m_GlyphTable[kBlank] = &blank;
  m_GlyphTable[kNoBreakSpace] = &blank;
  return true;
}

// The table points into m_Glyphs, so both must go together; the queries take an empty table to
// mean that no font is read.
void cGUIRVFont::FreeGlyphs() {
  m_GlyphTable.reset();
  m_Glyphs.reset();
  m_GlyphCount = 0;
  m_Texture = nullptr;
  m_Height = 0;
}

void cGUIRVFont::Upload(Rv::GraphicsContext& context, bool freeMainMemory) {
  m_Atlas->upload(context, freeMainMemory);
  m_Uploaded = true;
}

void cGUIRVFont::RemoveFrom(Rv::GraphicsContext& context) {
  m_Atlas->removeFrom(context);
  m_Uploaded = false;
}

void cGUIRVFont::Destroy(Rv::Graphics& graphics) {
  // The glyphs are freed even when there is no context; the atlas object itself lives until the
  // destructor.
  if (m_Uploaded && graphics.m_context) RemoveFrom(*graphics.m_context);
  FreeGlyphs();
}

// The test is by address, so a code that maps to the file's first entry also counts as having no
// glyph.
bool cGUIRVFont::HasGlyph(u16 code) const { return m_GlyphTable && m_GlyphTable[code] != &m_Glyphs[0]; }

const sGlyphInfo* cGUIRVFont::GetGlyphInfo(u16 code) const { return m_GlyphTable ? m_GlyphTable[code] : nullptr; }

}  // namespace GUI
