// GUI font files written byte by byte with Python's struct, loaded through
// the font storage: the format codes and their pixel formats, the glyph
// table (the stand-in record 0, the blanks, later entries winning) and the
// damaged files that are refused with one message while the storage keeps
// its other fonts.
#include "FontRig.h"

#include "GUI/Font/GUIRVFont.h"
#include "rv/graphics/PlaneTexture.h"
#include "support/Command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rvtest::FontRig;

// Writes the fixtures into DIR. Atlases of the format cases are 8 x 4
// pixels; "glyphs.fnt" has a 64 x 32 RGBA atlas and a line height of 20.
const char* kFixtures = R"(
import struct
def raw(name, data):
    open(DIR + '/' + name, 'wb').write(data)
def font(name, fmt, w, h, pixels, lh, entries, n=None, cut=0):
    data = struct.pack('<3H', fmt, w, h) + pixels + struct.pack('<2H', lh, len(entries) if n is None else n)
    for entry in entries:
        data += struct.pack('<4H', *entry)
    raw(name, data[:len(data) - cut])
def px(n):
    return bytes(i * 7 % 256 for i in range(n))
two = [(65, 0, 0, 3), (66, 3, 0, 5)]
for fmt, size in ((0, 32), (1, 32), (2, 128), (3, 32), (5, 32), (4, 32), (6, 32)):
    font('format%d.fnt' % fmt, fmt, 8, 4, px(size), 4, two)
font('glyphs.fnt', 2, 64, 32, px(64 * 32 * 4), 20,
     [(63, 0, 0, 9), (65, 10, 0, 11), (32, 0, 0, 50), (160, 0, 0, 50), (66, 30, 0, 7), (65, 40, 10, 12)])
raw('empty.fnt', b'')
raw('cut_header.fnt', struct.pack('<2H', 2, 8))
font('cut_pixels.fnt', 2, 8, 4, px(100), 4, [], cut=4)
font('cut_after_pixels.fnt', 2, 8, 4, px(128), 4, [], cut=3)
font('cut_entries.fnt', 2, 8, 4, px(128), 4, two, cut=1)
font('too_many_glyphs.fnt', 2, 8, 4, px(128), 4, two, n=60000)
font('huge_atlas.fnt', 2, 65535, 65535, px(128), 4, two)
font('empty_atlas.fnt', 2, 0, 4, b'', 4, two)
font('outside_atlas.fnt', 2, 8, 4, px(128), 4, [(65, 6, 0, 3)])
font('below_atlas.fnt', 2, 8, 4, px(128), 5, [(65, 0, 0, 3)])
)";

struct FileCase {
  const char* file;
  // Empty: the font loads. Otherwise what the one message says.
  const char* refusal;
};

const FileCase kFiles[] = {
    {"format0.fnt", ""},
    {"format1.fnt", ""},
    {"format2.fnt", ""},
    {"format3.fnt", ""},
    {"format5.fnt", ""},
    {"glyphs.fnt", ""},
    {"format4.fnt", "the format code 4 is not one of 0, 1, 2, 3 and 5"},
    {"format6.fnt", "the format code 6 is not one of 0, 1, 2, 3 and 5"},
    {"empty.fnt", "the file ends early"},
    {"cut_header.fnt", "the file ends early"},
    {"cut_pixels.fnt", "its 8 x 4 atlas takes 128 bytes, more than the file holds"},
    {"cut_after_pixels.fnt", "the file ends early"},
    {"cut_entries.fnt", "its 2 glyphs take more than the file holds"},
    {"too_many_glyphs.fnt", "its 60000 glyphs take more than the file holds"},
    {"huge_atlas.fnt", "its 65535 x 65535 atlas takes 17179344900 bytes, more than the file holds"},
    {"empty_atlas.fnt", "the atlas is 0 x 4 pixels"},
    {"outside_atlas.fnt", "the cell of glyph 0 (code 65) lies outside the atlas"},
    {"below_atlas.fnt", "the cell of glyph 0 (code 65) lies outside the atlas"},
};

class FontFile : public FontRig {
 protected:
  void SetUp() override {
    FontRig::SetUp();
    rvtest::runPython("DIR = '" + m_dir + "'\n" + kFixtures);
  }
  GUI::cGUIRVFont* rvFont(const std::string& name) const { return static_cast<GUI::cGUIRVFont*>(font(name)); }
};

TEST_F(FontFile, LoadsOrRefusesEachFileWithOneMessageAndKeepsTheOthers) {
  s32 loaded = 0;
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.file);
    m_log.messages.clear();
    m_storage->CreateRVFont(view(c.file));
    const bool refused = c.refusal[0] != '\0';
    if (refused) {
      ASSERT_EQ(messages().size(), 1u);
      EXPECT_EQ(messages()[0], "font file '" + m_dir + "/" + c.file + "' is refused: " + c.refusal);
      EXPECT_EQ(m_storage->ClaimFontIndex(view(c.file)), -1);
    } else {
      EXPECT_EQ(messages(), std::vector<std::string>());
      EXPECT_EQ(m_storage->ClaimFontIndex(view(c.file)), loaded++);
      ASSERT_NE(font(c.file), nullptr);
      EXPECT_TRUE(font(c.file)->IsUploaded());
    }
  }
  // The fonts loaded before and after the refused ones keep their places.
  EXPECT_EQ(m_storage->GetFontCount(), loaded);
  EXPECT_EQ(m_storage->ClaimFontIndex(view("format0.fnt")), 0);
  EXPECT_EQ(m_storage->ClaimFontIndex(view("glyphs.fnt")), 5);
  EXPECT_EQ(m_storage->ClaimFontIndex(view("no_such_font.fnt")), -1);
  EXPECT_EQ(m_storage->ClaimFontIndex(view("")), -1);
  EXPECT_EQ(rvFont("glyphs.fnt")->GetGlyphInfo('B')->m_Width, 7);
}

TEST_F(FontFile, EachFormatCodeSelectsItsPixelFormat) {
  struct Case {
    const char* file;
    s32 selected;  // the pixel format the code stands for
    s32 loaded;    // the atlas's format once read
  };
  // Code 0's byte-swapped two-channel blocks are swapped back and decoded.
  const Case cases[] = {{"format0.fnt", 58, 1}, {"format1.fnt", 75, 75}, {"format2.fnt", 30, 30},
                        {"format3.fnt", 36, 36}, {"format5.fnt", 86, 86}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const u16 formatCode = u16(c.file[6] - '0');
    EXPECT_EQ(Rv::code(GUI::cGUIRVFont::PixelFormatOfCode(formatCode)), c.selected);
    m_storage->CreateRVFont(view(c.file));
    GUI::cGUIRVFont* f = rvFont(c.file);
    ASSERT_NE(f, nullptr);
    const Rv::PlaneTexture& atlas = f->Atlas();
    EXPECT_EQ(Rv::code(atlas.m_format), c.loaded);
    EXPECT_EQ(atlas.m_width, 8);
    EXPECT_EQ(atlas.m_height, 4);
    EXPECT_EQ(atlas.m_nMipmaps, 1);
    EXPECT_EQ(static_cast<const Rv::Texture*>(f->m_Texture), static_cast<const Rv::Texture*>(&atlas));
    EXPECT_EQ(f->m_Height, 4);
    if (c.selected == c.loaded) {
      // The pixels as stored in the file.
      ASSERT_EQ(atlas.pixelsSizeInBytes(), c.loaded == 30 ? 128 : 32);
      for (s32 i = 0; i < atlas.pixelsSizeInBytes(); ++i) ASSERT_EQ(atlas.m_pixels[i], u8(i * 7 % 256)) << i;
    }
  }
  for (u16 invalid : {4, 6, 7, 65535}) EXPECT_EQ(GUI::cGUIRVFont::PixelFormatOfCode(invalid), Rv::PixelFormat::Invalid);
}

TEST_F(FontFile, GlyphTableStandInBlanksAndLaterEntries) {
  m_storage->CreateRVFont(view("glyphs.fnt"));
  GUI::cGUIRVFont* f = rvFont("glyphs.fnt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GlyphCount(), 6);
  EXPECT_EQ(f->m_Height, 20);
  struct Case {
    u16 code;
    bool has;
    f32 width, u0, v0, u1, v1;
  };
  const Case cases[] = {
      // The file's first glyph stands in for every code it lacks, and
      // HasGlyph denies it, for its own code too.
      {63, false, 9, 0, 0, 9 / 64.0f, 20 / 32.0f},
      {1234, false, 9, 0, 0, 9 / 64.0f, 20 / 32.0f},
      {0, false, 9, 0, 0, 9 / 64.0f, 20 / 32.0f},
      {65535, false, 9, 0, 0, 9 / 64.0f, 20 / 32.0f},
      // The later of two entries for a code.
      {65, true, 12, 40 / 64.0f, 10 / 32.0f, 52 / 64.0f, 30 / 32.0f},
      {66, true, 7, 30 / 64.0f, 0, 37 / 64.0f, 20 / 32.0f},
      // Blanks advance int(20 / 3) whatever the file lists.
      {32, true, 6, 0, 0, 0, 0},
      {160, true, 6, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(f->HasGlyph(c.code), c.has);
    const GUI::sGlyphInfo* g = f->GetGlyphInfo(c.code);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_Width, c.width);
    EXPECT_FLOAT_EQ(g->m_U0, c.u0);
    EXPECT_FLOAT_EQ(g->m_V0, c.v0);
    EXPECT_FLOAT_EQ(g->m_U1, c.u1);
    EXPECT_FLOAT_EQ(g->m_V1, c.v1);
  }
  EXPECT_EQ(f->GetGlyphInfo(32), f->GetGlyphInfo(160));
  EXPECT_EQ(f->GetGlyphInfo(1234), f->GetGlyphInfo(63));
  // Every code's record lies in the font's one block of records.
  for (s32 code = 0; code < GUI::cGUIRVFont::kCodeCount; ++code) {
    const GUI::sGlyphInfo* g = f->GetGlyphInfo(u16(code));
    ASSERT_TRUE(g >= &f->m_Glyphs[0] && g <= &f->m_Glyphs[f->GlyphCount()]) << code;
  }

  // Destroy takes the atlas off the context and forgets the glyphs.
  f->Destroy(*m_graphics);
  EXPECT_FALSE(f->IsUploaded());
  EXPECT_EQ(f->GetGlyphInfo(65), nullptr);
  EXPECT_FALSE(f->HasGlyph(65));
}

}  // namespace
