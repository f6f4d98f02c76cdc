// fontpack from end to end against independent oracles: the advances and
// line height against FreeType's metrics as Pillow reads them, the atlas
// PNG against the font's texture read back from the context after upload
// (ImageMagick's compare), every glyph cell against Pillow's rendering of
// its character; and the inputs it refuses without writing anything.
#include "FontRig.h"

#include "GUI/Font/GUIRVFont.h"
#include "platform/Png.h"
#include "rv/graphics/BitmapManager.h"
#include "rv/graphics/PlaneTexture.h"
#include "support/Command.h"
#include "support/HeadlessGl.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rvtest::FontRig;

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string q(const std::string& s) { return rvtest::shellQuote(s); }

int fontpack(const std::string& arguments, std::string& output) {
  return rvtest::runCommand(q(std::string(RV_TOOLS_DIR) + "/fontpack") + " " + arguments + " 2>&1", output);
}

class Fontpack : public FontRig {
 protected:
  // Packs DejaVu Sans at the size into DIR/<size>.fnt and .png and loads
  // it through the storage.
  GUI::cGUIRVFont* pack(int size, const std::string& extra = "") {
    const std::string stem = m_dir + "/" + std::to_string(size);
    std::string out;
    EXPECT_EQ(fontpack(q(kDejaVu) + " " + std::to_string(size) + " " + q(stem + ".fnt") + " --png " +
                           q(stem + ".png") + extra,
                       out),
              0)
        << out;
    EXPECT_EQ(out, "");
    m_storage->CreateRVFont(view(std::to_string(size) + ".fnt"));
    auto* f = static_cast<GUI::cGUIRVFont*>(font(std::to_string(size) + ".fnt"));
    EXPECT_NE(f, nullptr);
    return f;
  }
};

// The default ranges: Latin-1's characters, the ellipsis and the black
// chess rook.
std::vector<u16> defaultCodes() {
  std::vector<u16> codes;
  for (u16 c = 0x20; c <= 0x7E; ++c) codes.push_back(c);
  for (u16 c = 0xA0; c <= 0xFF; ++c) codes.push_back(c);
  codes.push_back(0x2026);
  codes.push_back(0x265C);
  return codes;
}

TEST_F(Fontpack, AdvancesAndLineHeightAreFreeTypesMetricsAsPillowReadsThem) {
  const std::vector<u16> codes = defaultCodes();
  for (int size : {7, 16, 41}) {
    SCOPED_TRACE(size);
    GUI::cGUIRVFont* f = pack(size);
    ASSERT_NE(f, nullptr);
    // The missing-glyph shape first, then every code of the ranges.
    EXPECT_EQ(f->GlyphCount(), 1 + int(codes.size()));
    std::ostringstream list;
    for (u16 c : codes) list << c << ",";
    const std::string pillow = rvtest::runSystemPython(
        "from PIL import ImageFont\n"
        "f = ImageFont.truetype('" + std::string(kDejaVu) + "', " + std::to_string(size) +
        ", layout_engine=ImageFont.Layout.BASIC)\n"
        "a, d = f.getmetrics()\n"
        "print(a + d)\n"
        "for c in [" + list.str() + "]:\n"
        "    print(c, f.getlength(chr(c)), f.getbbox(chr(c))[2] > 0 or c in (32, 160))\n");
    std::istringstream lines(pillow);
    float lineHeight = 0;
    lines >> lineHeight;
    EXPECT_EQ(f->m_Height, lineHeight);
    int checked = 0;
    for (int code = 0; lines >> code;) {
      float advance = 0;
      std::string inked;
      lines >> advance >> inked;
      SCOPED_TRACE(code);
      EXPECT_EQ(inked, "True");
      EXPECT_TRUE(f->HasGlyph(u16(code)));
      // The blanks advance a third of the line whatever the file says.
      const float expected = code == 32 || code == 160 ? float(int(lineHeight / 3)) : advance;
      EXPECT_EQ(f->GetGlyphInfo(u16(code))->m_Width, expected);
      ++checked;
    }
    EXPECT_EQ(checked, int(codes.size()));
    EXPECT_FALSE(f->HasGlyph(0x0100));
  }
}

TEST_F(Fontpack, AtlasPngIsTheTextureOnTheContextAndEveryCellIsPillowsGlyph) {
  GUI::cGUIRVFont* f = pack(23);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->IsUploaded());
  const Rv::PlaneTexture& atlas = f->Atlas();
  ASSERT_EQ(atlas.m_format, Rv::PixelFormat::R8G8B8A8);
  const GLuint name = m_context->bitmapManager().node(atlas.m_index).m_glTexture;
  ASSERT_NE(name, 0u);
  const std::vector<u8> onContext = rvtest::readTexturePixels(name, atlas.m_width, atlas.m_height);
  const std::string readPng = m_dir + "/read.png";
  ASSERT_TRUE(Rv::Platform::writePng(readPng.c_str(), atlas.m_width, atlas.m_height, onContext.data()));
  std::string out;
  EXPECT_EQ(rvtest::runCommand("compare -metric AE " + q(m_dir + "/23.png") + " " + q(readPng) + " null: 2>&1", out),
            0)
      << out;
  EXPECT_EQ(out, "0");

  // Each cell, as the font's records place it in the atlas PNG, against
  // Pillow drawing the character at the cell's top-left corner (the
  // ascender line) in a cell of the same size. The missing-glyph shape is
  // what Pillow draws for U+0000.
  std::ostringstream cells;
  const float w = f->m_TextureWidth, h = f->m_TextureHeight;
  std::vector<u16> codes = defaultCodes();
  codes.insert(codes.begin(), 0xFFFF);  // record 0 through a code the font lacks
  for (u16 c : codes) {
    const GUI::sGlyphInfo* g = f->GetGlyphInfo(c);
    if (c == 32 || c == 160) continue;  // the blank record has no cell
    cells << "(" << (c == 0xFFFF ? 0 : c) << "," << int(g->m_U0 * w + 0.5f) << "," << int(g->m_V0 * h + 0.5f) << ","
          << int(g->m_Width) << "),";
  }
  const std::string worst = rvtest::runSystemPython(
      "from PIL import Image, ImageDraw, ImageFont\n"
      "f = ImageFont.truetype('" + std::string(kDejaVu) + "', 23, layout_engine=ImageFont.Layout.BASIC)\n"
      "a, d = f.getmetrics()\n"
      "atlas = Image.open('" + m_dir + "/23.png').convert('RGBA')\n"
      "alpha = atlas.getchannel('A')\n"
      "white = min(min(p[:3]) for p in atlas.getdata())\n"
      "worst = []\n"
      "for c, x, y, w in [" + cells.str() + "]:\n"
      "    ref = Image.new('L', (w, a + d), 0)\n"
      "    ImageDraw.Draw(ref).text((0, 0), chr(c), font=f, fill=255)\n"
      "    cell = alpha.crop((x, y, x + w, y + a + d))\n"
      "    diff = max([abs(p - q) for p, q in zip(ref.getdata(), cell.getdata())] or [0])\n"
      "    ink = sum(ref.getdata())\n"
      "    worst.append((diff, c, ink))\n"
      "print(white, max(worst), min(i for _, c, i in worst))\n");
  // The atlas is white throughout; every glyph has ink and its cell is
  // within 8 of Pillow's on every pixel.
  std::istringstream result(worst);
  int white = 0;
  std::string tuple;
  int leastInk = 0;
  result >> white >> tuple;
  std::string rest;
  std::getline(result, rest);
  EXPECT_EQ(white, 255) << worst;
  const int diff = std::stoi(tuple.substr(1));
  EXPECT_LE(diff, 8) << worst;
  leastInk = std::stoi(rest.substr(rest.rfind(' ') + 1));
  EXPECT_GT(leastInk, 0) << worst;
}

TEST_F(Fontpack, RefusesBadSizesFontsAndEmptyRangesAndWarnsOfMissingCodes) {
  struct Case {
    std::string arguments;
    int status;
    const char* message;
  };
  const std::string fnt = m_dir + "/out.fnt";
  rvtest::writeFile(m_dir + "/not_a_font.ttf", "this is no font");
  const Case cases[] = {
      {q(kDejaVu) + " 3 " + q(fnt), 2, "fontpack: the size '3' is not 4 to 256\n"},
      {q(kDejaVu) + " 257 " + q(fnt), 2, "fontpack: the size '257' is not 4 to 256\n"},
      {q(kDejaVu) + " 12px " + q(fnt), 2, "fontpack: the size '12px' is not 4 to 256\n"},
      {q(m_dir + "/not_a_font.ttf") + " 12 " + q(fnt), 2, "not a font FreeType can read\n"},
      {q(m_dir + "/missing.ttf") + " 12 " + q(fnt), 2, "not a font FreeType can read\n"},
      {q(kDejaVu) + " 12 " + q(fnt) + " --ranges 0x41-0x42,0xE000-0xE001", 2,
       "fontpack: the range U+E000-U+E001 has no glyph in the font\n"},
      {q(kDejaVu) + " 12 " + q(fnt) + " --ranges 0x42-0x41", 2, "is not a range of UCS-2 codes"},
      {q(kDejaVu) + " 12 " + q(fnt) + " --ranges 0x10000", 2, "is not a range of UCS-2 codes"},
      {q(kDejaVu) + " 12 " + q(fnt) + " --ranges 0x7E-0x80,U+00A0", 0,
       "fontpack: warning: U+007F is not in the font; left out\n"
       "fontpack: warning: U+0080 is not in the font; left out\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::filesystem::remove(fnt);
    std::string out;
    EXPECT_EQ(fontpack(c.arguments, out), c.status);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(std::filesystem::exists(fnt), c.status == 0);
  }
  // The warned codes are left out: the font has U+007E and U+00A0 only.
  m_storage->CreateRVFont(view("out.fnt"));
  auto* f = static_cast<GUI::cGUIRVFont*>(font("out.fnt"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GlyphCount(), 3);
  EXPECT_TRUE(f->HasGlyph(0x7E));
  EXPECT_FALSE(f->HasGlyph(0x7F));
}

}  // namespace
