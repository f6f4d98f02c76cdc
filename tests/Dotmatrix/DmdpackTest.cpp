// dmdpack from end to end: ASCII-art sheets, PNG frames and BDF fonts
// converted and read back through the device's readers; a BDF font's text
// drawn by the device against the same text rendered by Pillow; refused
// pixels and PNG files; and the rendered picture of a present buffer.
#include "DmdFixtures.h"
#include "Dotmatrix/DotMatrixColors.h"
#include "Dotmatrix/DotMatrixDisplay.h"
#include "Dotmatrix/DotMatrixFont.h"
#include "Dotmatrix/DotMatrixMovie.h"
#include "Dotmatrix/DotMatrixText.h"
#include "platform/Png.h"
#include "rv/PureUcs2.h"
#include "support/Command.h"
#include "support/Limits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "support/TestPaths.h"

namespace {

std::string tool() { return std::string(RV_TOOLS_DIR) + "/dmdpack"; }

// The arguments reach the shell as they are, so callers quote each path with q(). 2>&1 folds the
// error stream into output, which lets the tests search it for refusal messages.
int dmdpack(const std::string& arguments, std::string& output) {
  return rvtest::runCommand(tool() + " " + arguments + " 2>&1", output);
}

std::vector<u8> bytesOf(const std::string& path) {
  const std::string s = rvtest::readFile(path);
  return std::vector<u8>(s.begin(), s.end());
}

// The last argument of createFont is the outline value: glyph images come back inside a ring of
// 3s, so a glyph of 3 x 2 dots reads as 5 x 4. Under the fixture's palette of three entries a 3 is
// not drawn, which keeps the ring out of the comparison with Pillow.
DotMatrixFont* readFont(dmdtest::DeviceFixture& f, const std::string& path, s32 spacing, s32 space) {
  DotMatrixFont* font = f.device.createFont("f", spacing, space, 3);
  const std::vector<u8> bytes = bytesOf(path);
  dmdtest::Stream s(bytes);
  try {
    // The stream's error handler throws, and the catch turns a broken file into a test failure
    // with the loader's own message.
    font->read(s.memory);
  } catch (const Rv::LoadError& e) {
    ADD_FAILURE() << std::string(e.what().data(), std::size_t(e.what().length()));
  }
  return font;
}

std::string q(const std::string& s) { return rvtest::shellQuote(s); }

}  // namespace

TEST(Dmdpack, SheetsAndPngFramesBecomeFontsAndMovies) {
  const std::string dir = rvtest::testTempDir();
  // In a sheet '.' is 0, a blank is 3 and digits stand for themselves. Short rows are filled with
  // 3s and an empty line adds no row, so "21", "" and "1" at width 3 give 213 over 133. A glyph
  // without an advance takes its width, here 3.
  rvtest::writeFile(dir + "/glyphs.txt",
                    "# two glyphs\n"
                    "glyph 'A' advance 4\n"
                    ".2.\n"
                    "2 2\n"
                    "glyph 66 width 3\n"
                    "21\n"
                    "\n"
                    "1\n");
  std::string out;
  ASSERT_EQ(dmdpack("font " + q(dir + "/glyphs.txt") + " " + q(dir + "/g.dmf"), out), 0) << out;
  dmdtest::DeviceFixture f;
  DotMatrixFont* font = readFont(f, dir + "/g.dmf", 0, 3);
  ASSERT_EQ(font->nGlyphs(), 2);
  EXPECT_EQ(font->glyph(0).code, 'A');
  EXPECT_EQ(font->glyph(0).advance, 4);
  EXPECT_EQ(font->glyph(1).advance, 3);
  EXPECT_EQ(dmdtest::rows(*font->glyph(0).image), (std::vector<std::string>{"33333", "30203", "32323", "33333"}));
  EXPECT_EQ(dmdtest::rows(*font->glyph(1).image), (std::vector<std::string>{"33333", "32133", "31333", "33333"}));

  // A movie from a sheet of two frames and a PNG frame.
  rvtest::writeFile(dir + "/frames.txt", "frame\n..\n12\nframe width 3\n2\n");
  // The four RGBA pixels cover the four dot values: opaque black is 0, grey 128 is 1, white is 2,
  // and the pixel with alpha 0 is 3 although it has a colour. Read by rows they come back as 01
  // over 23.
  const u8 png[2 * 2 * 4] = {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255, 9, 9, 9, 0};
  ASSERT_TRUE(Rv::Platform::writePng((dir + "/f3.png").c_str(), 2, 2, png));
  ASSERT_EQ(dmdpack("movie " + q(dir + "/m.dmm") + " " + q(dir + "/frames.txt") + " " + q(dir + "/f3.png"), out), 0)
      << out;
  DotMatrixMovie* movie = f.device.createMovie("m", 10);
  const std::vector<u8> bytes = bytesOf(dir + "/m.dmm");
  dmdtest::Stream s(bytes);
  movie->read(s.memory);
  ASSERT_EQ(movie->frameCount(), 3);
  EXPECT_EQ(dmdtest::rows(movie->frame(0)), (std::vector<std::string>{"00", "12"}));
  EXPECT_EQ(dmdtest::rows(movie->frame(1)), (std::vector<std::string>{"233"}));
  EXPECT_EQ(dmdtest::rows(movie->frame(2)), (std::vector<std::string>{"01", "23"}));

  // A single image record.
  ASSERT_EQ(dmdpack("image " + q(dir + "/f3.png") + " " + q(dir + "/i.dmi"), out), 0) << out;
  // The record holds the two sides as 16-bit numbers, low byte first, then two bits a dot with the
  // first dot lowest: 0 + 1 * 4 + 2 * 16 + 3 * 64 = 228 = 0xE4.
  EXPECT_EQ(bytesOf(dir + "/i.dmi"), (std::vector<u8>{2, 0, 2, 0, 0xE4}));
}

TEST(Dmdpack, RefusesOtherColoursBrokenPngsAndBadSheets) {
  const std::string dir = rvtest::testTempDir();
  const u8 red[2 * 1 * 4] = {0, 0, 0, 255, 200, 0, 0, 255};
  ASSERT_TRUE(Rv::Platform::writePng((dir + "/red.png").c_str(), 2, 1, red));
  std::string out;
  EXPECT_EQ(dmdpack("movie " + q(dir + "/m.dmm") + " " + q(dir + "/red.png"), out), 1);
  EXPECT_NE(out.find("pixel (1, 0) has the colour 200,0,0,255"), std::string::npos) << out;

  // A PNG cut short is refused with libpng's reason.
  const std::string whole = rvtest::readFile(dir + "/red.png");
  // A PNG ends with an IEND chunk of 12 bytes, so cutting 20 also takes the last 8 bytes of the
  // chunk before it.
  rvtest::writeFile(dir + "/cut.png", whole.substr(0, whole.size() - 20));
  EXPECT_EQ(dmdpack("image " + q(dir + "/cut.png") + " " + q(dir + "/i.dmi"), out), 1);
  EXPECT_NE(out.find("cut.png: "), std::string::npos) << out;

  rvtest::writeFile(dir + "/bad.txt", "glyph 65\n.x.\n");
  EXPECT_EQ(dmdpack("font " + q(dir + "/bad.txt") + " " + q(dir + "/b.dmf"), out), 1);
  EXPECT_NE(out.find("line 2: 'x' is not a dot"), std::string::npos) << out;
  rvtest::writeFile(dir + "/empty.txt", "# nothing\n");
  EXPECT_EQ(dmdpack("font " + q(dir + "/empty.txt") + " " + q(dir + "/b.dmf"), out), 1);
  EXPECT_NE(out.find("1 to 65535 glyphs"), std::string::npos) << out;
}

// Sources of a few kilobytes that ask for gigabytes of dots (a BDF glyph
// spread over the font's whole height, a sheet frame 65535 wide, frames
// that add up, a PNG of zeros) are refused before their dots take memory,
// naming the limit, within a memory and a time limit.
TEST(Dmdpack, SourcesBeyondTheLimitsAreRefusedNamingThem) {
  const std::string dir = rvtest::testTempDir();
  // Only the DIR line is joined in C++; the raw string hands its escapes to Python untouched. The
  // PNG has one bit a pixel, so a row is 1 filter byte and 2897 zero bytes and compresses to very
  // little, while the same picture as RGBA would need 23170 * 23170 * 4 = 2147395600 bytes, just
  // under 2^31.
  rvtest::runPython("DIR = '" + dir + "'\n" + R"(
import struct, zlib
def glyph(code, w, h, x, y):
    return ('STARTCHAR g\nENCODING %d\nDWIDTH 1 0\nBBX %d %d %d %d\nBITMAP\n%sENDCHAR\n' %
            (code, w, h, x, y, ('%0*x\n' % ((w + 7) // 8 * 2, 0)) * h))
def bdf(name, glyphs):
    open(DIR + '/' + name, 'w').write('STARTFONT 2.1\n' + ''.join(glyphs) + 'ENDFONT\n')
# Two glyphs 4000 rows apart: each becomes x offset + width wide by the
# font's 4008 rows.
bdf('wide.bdf', [glyph(65, 8, 4, 4096, 4000), glyph(66, 8, 4, 0, 0)])
bdf('many.bdf', [glyph(65 + i, 8, 4, 3000, 4000 * (i == 0)) for i in range(4)])
open(DIR + '/wide.txt', 'w').write('frame width 65535\n' + '.\n' * 20000)
open(DIR + '/many.txt', 'w').write(('frame width 4096\n' + ' \n' * 4096) * 3)
# Two frames: as much as one source may hold; two sources make a movie too
# large.
open(DIR + '/two.txt', 'w').write(('frame width 4096\n' + ' \n' * 4096) * 2)
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
data = zlib.compressobj(9)
idat = b''.join(data.compress(bytes(1 + 23170 // 8 + 1)) for _ in range(23170)) + data.flush()
open(DIR + '/bomb.png', 'wb').write(b'\x89PNG\r\n\x1a\n' +
    chunk(b'IHDR', struct.pack('>IIBBBBB', 23170, 23170, 1, 0, 0, 0, 0)) + chunk(b'IDAT', idat) + chunk(b'IEND', b''))
)");
  const struct {
    std::string arguments;
    const char* message;
  } cases[] = {
      {"font " + q(dir + "/wide.bdf") + " " + q(dir + "/o"),
       "glyph 65: an image of 4104 x 4004 dots; at most 4096 a side are taken"},
      {"font " + q(dir + "/many.bdf") + " " + q(dir + "/o"),
       "glyph 67: the images pass 33554432 dots, the most one source may hold"},
      {"movie " + q(dir + "/o") + " " + q(dir + "/wide.txt"),
       "line 1: an image of 65535 x 20000 dots; at most 4096 a side are taken"},
      {"movie " + q(dir + "/o") + " " + q(dir + "/many.txt"),
       "line 8195: the images pass 33554432 dots, the most one source may hold"},
      {"movie " + q(dir + "/o") + " " + q(dir + "/two.txt") + " " + q(dir + "/two.txt"),
       "two.txt: the images pass 33554432 dots, the most one source may hold"},
      {"image " + q(dir + "/bomb.png") + " " + q(dir + "/o"),
       "bomb.png: the image is 23170 x 23170 pixels; at most 4096 a side are read"},
      {"font " + q(dir + "/bomb.png") + " " + q(dir + "/o") + " --cell 8x8",
       "bomb.png: the image is 23170 x 23170 pixels; at most 4096 a side are read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::string out;
    // 256 and 60 bound the memory and the time of the run. Exit code 1 is the tool's own refusal,
    // the same as for a bad sheet.
    EXPECT_EQ(rvtest::runCommand(rvtest::underLimits(tool() + " " + c.arguments + " 2>&1", 256, 60), out), 1) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    // A refused source must leave no output. The cases share one output path, so a file left by
    // one would also fail those after it.
    EXPECT_FALSE(std::filesystem::exists(dir + "/o"));
  }
}

TEST(Dmdpack, BdfTextsDrawTheDotsPillowRenders) {
  const std::string dir = rvtest::testTempDir();
  const std::string bdf = std::string(RV_SOURCE_DIR) + "/tests/Dotmatrix/data/dmd5x7.bdf";
  std::string out;
  ASSERT_EQ(dmdpack("font " + q(bdf) + " " + q(dir + "/f.dmf"), out), 0) << out;
  dmdtest::DeviceFixture f;
  DotMatrixFont* font = readFont(f, dir + "/f.dmf", 0, 4);  // the BDF space's advance
  // The -2 starts a text left of the buffer, so the device's clipping has to agree with what
  // Pillow cuts off at the edge of its image.
  const std::pair<const char*, std::pair<int, int>> texts[] = {
      {"SCORE 1,000", {0, 0}}, {"ABC 0123456789", {3, 5}}, {"BORE,S", {-2, 24}}, {"2,5 8", {100, 12}}};
  for (const auto& [text, at] : texts) {
    SCOPED_TRACE(text);
    std::vector<u16> units(text, text + std::char_traits<char>::length(text));
    DotMatrixText placed;
    font->getText(placed, Rv::PureUcs2(units.data(), s32(units.size())));
    f.device.clearPresentBuffer(0);
    f.device.drawText(placed, at.first, at.second, 0, 0, 128, 32);
    std::string mine;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 128; ++x) {
        // Lists each lit dot as "x,y " in row order, the format and order of the Python print, so
        // the two compare as strings. print ends with a newline, hence the one added to mine
        // below.
        if (f.at(x, y) != 0) mine += std::to_string(x) + "," + std::to_string(y) + " ";
      }
    }
    const std::string pillow = rvtest::runSystemPython(
        "from PIL import BdfFontFile, ImageFont, Image, ImageDraw\n"
        "with open('" + bdf + "', 'rb') as fp:\n"
        "    BdfFontFile.BdfFontFile(fp).save('" + dir + "/pil')\n"
        "font = ImageFont.load('" + dir + "/pil.pil')\n"
        "im = Image.new('1', (128, 32), 0)\n"
        "ImageDraw.Draw(im).text((" + std::to_string(at.first) + ", " + std::to_string(at.second) + "), '" + text +
        "', font=font, fill=1)\n"
        "print(''.join('%d,%d ' % (x, y) for y in range(32) for x in range(128) if im.getpixel((x, y))))\n");
    // Two empty lists would also be equal, so a font that draws nothing has to fail here.
    EXPECT_FALSE(mine.empty());
    EXPECT_EQ(mine + "\n", pillow);
    // The lit dots carry the value of the set bits.
    EXPECT_EQ(f.countOf(2), int(std::count(mine.begin(), mine.end(), ' ')));
  }
}

TEST(Dmdpack, RendersAPresentBufferAndTheDisplayTexture) {
  const std::string dir = rvtest::testTempDir();
  const std::string bdf = std::string(RV_SOURCE_DIR) + "/tests/Dotmatrix/data/dmd5x7.bdf";
  std::string out;
  ASSERT_EQ(dmdpack("font " + q(bdf) + " " + q(dir + "/f.dmf") + " --lit 1", out), 0) << out;
  ASSERT_EQ(dmdpack("text " + q(dir + "/f.dmf") + " 'SCORE 1,000' " + q(dir + "/b.buf") + " --x 30 --y 12 --space 4", out),
            0)
      << out;
  const std::vector<u8> buffer = bytesOf(dir + "/b.buf");
  ASSERT_EQ(buffer.size(), 4096u);
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), u8(1)), 150);  // the dots Pillow draws for it
  DotMatrixPalette palette(3);
  applyDotMatrixPreset(palette, 5);
  for (int size : {0, 1, 3}) {
    SCOPED_TRACE(size);
    const std::string png = dir + "/r" + std::to_string(size) + ".png";
    ASSERT_EQ(dmdpack("render " + q(dir + "/b.buf") + " " + q(png) + " --preset 5 --size " + std::to_string(size), out),
              0)
        << out;
    Rv::Platform::Image image;
    ASSERT_TRUE(Rv::Platform::readPng(png.c_str(), image));
    std::vector<u8> expected;
    if (size == 0) {
      // At size 0 the picture has one pixel a dot. A palette entry is four RGBA colours, 16 bytes,
      // and bytes 12 to 15 are the last one, which the display uses for dots of size 1.
      for (u8 index : buffer) expected.insert(expected.end(), palette.entry(index) + 12, palette.entry(index) + 16);
      ASSERT_EQ(image.width, 128);
    } else {
      DotMatrixDisplay display;
      display.prepare(size);
      display.renderDots(buffer.data(), &palette);
      expected.assign(display.pixels(), display.pixels() + 512 * 128 * 4);
      ASSERT_EQ(image.width, 512);
    }
    // Comparing to a bool keeps a mismatch from printing long lists of bytes.
    EXPECT_TRUE(std::vector<u8>(image.rgba.begin(), image.rgba.end()) == expected);
  }
}
