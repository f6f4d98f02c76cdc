// The device: drawing with clipping and transparency, texts placed by their
// glyphs, movies advanced from the playing list, and the movie states of
// the table state stream (checked against a Python struct decoder).
#include "Dotmatrix/DotMatrixDevice.h"

#include "DmdFixtures.h"
#include "Dotmatrix/DotMatrixFont.h"
#include "Dotmatrix/DotMatrixImageRepository.h"
#include "Dotmatrix/DotMatrixMovie.h"
#include "Dotmatrix/DotMatrixText.h"
#include "rv/MemoryInputStream.h"
#include "rv/PureUcs2.h"
#include "support/Command.h"
#include "support/TestStreams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using dmdtest::DeviceFixture;

namespace {

struct ClipCase {
  const char* name;
  int width, height;  // of an image of value 2
  int x, y;
  int clipX, clipY, clipWidth, clipHeight;
  int dots;                                   // dots drawn
  int left = 0, top = 0, right = 0, bottom = 0;  // their bounding box when any
};

// A clip from -3 with width 10 ends before column 7, so 7 of the 16 dots remain, in columns 0 to
// 6; -5 with height 9 leaves rows 0 to 3 in the same way. An image at x 29 under a clip of columns
// 10 to 29 shows one column of two dots. The last row is about the sums: 2147483647 + 4 does not
// fit into a signed 32-bit number, and such an edge must still draw nothing.
const ClipCase kClipCases[] = {
    {"left of the buffer", 4, 2, -4, 5, 0, 0, 128, 32, 0},
    {"right of the buffer", 4, 2, 128, 5, 0, 0, 128, 32, 0},
    {"above the buffer", 4, 2, 5, -2, 0, 0, 128, 32, 0},
    {"below the buffer", 4, 2, 5, 32, 0, 0, 128, 32, 0},
    {"left of the clip", 4, 2, 6, 5, 10, 0, 20, 32, 0},
    {"right of the clip", 4, 2, 30, 5, 10, 0, 20, 32, 0},
    {"above the clip", 4, 2, 5, 8, 0, 10, 128, 5, 0},
    {"below the clip", 4, 2, 5, 15, 0, 10, 128, 5, 0},
    {"negative clip origin shrinks the width", 16, 1, 0, 0, -3, 0, 10, 32, 7, 0, 0, 6, 0},
    {"negative clip origin shrinks the height", 1, 16, 0, 0, 0, -5, 128, 9, 4, 0, 0, 0, 3},
    {"one column visible", 4, 2, -3, 5, 0, 0, 128, 32, 2, 0, 5, 0, 6},
    {"one row visible", 4, 2, 7, 31, 0, 0, 128, 32, 4, 7, 31, 10, 31},
    {"last column of the clip", 4, 2, 29, 0, 10, 0, 20, 32, 2, 29, 0, 29, 1},
    {"clip wider than the buffer", 4, 2, 126, 0, 100, 0, 1000, 32, 4, 126, 0, 127, 1},
    {"empty clip", 4, 2, 0, 0, 0, 0, 0, 32, 0},
    {"extreme coordinates", 4, 2, 2147483647, -2147483647, -2147483647, 0, 2147483647, 32, 0},
};

}  // namespace

TEST(DotMatrixDevice, DrawImageClipsToTheBufferAndTheClipRectangle) {
  for (const ClipCase& c : kClipCases) {
    SCOPED_TRACE(c.name);
    DeviceFixture f;
    auto image = dmdtest::readImage(dmdtest::filled(c.width, c.height, 2));
    f.device.drawImage(*image, c.x, c.y, c.clipX, c.clipY, c.clipWidth, c.clipHeight);
    EXPECT_EQ(f.countOf(2), c.dots);
    if (c.dots == 0) continue;
    int left = 1000, top = 1000, right = -1, bottom = -1;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 128; ++x) {
        if (f.at(x, y) != 2) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    // In the table the dot count equals the area of the box, so count and box together show that
    // the visible part is filled without gaps.
    EXPECT_EQ((std::vector<int>{left, top, right, bottom}), (std::vector<int>{c.left, c.top, c.right, c.bottom}));
  }
}

TEST(DotMatrixDevice, ValuesAtOrAboveThePaletteCountAreNotWritten) {
  // A 3-entry palette over lit dots: 3 leaves them, 0 paints them unlit.
  DeviceFixture f(3);
  f.device.clearPresentBuffer(2);
  auto image = dmdtest::readImage(dmdtest::image(4, 1, {0, 1, 2, 3}));
  f.device.drawImage(*image, 10, 3, 0, 0, 128, 32);
  EXPECT_EQ((std::vector<int>{f.at(10, 3), f.at(11, 3), f.at(12, 3), f.at(13, 3)}), (std::vector<int>{0, 1, 2, 2}));
  // A 2-entry palette leaves value 2 out as well.
  DeviceFixture g(2);
  g.device.clearPresentBuffer(1);
  g.device.drawImage(*image, 0, 0, 0, 0, 128, 32);
  EXPECT_EQ((std::vector<int>{g.at(0, 0), g.at(1, 0), g.at(2, 0), g.at(3, 0)}), (std::vector<int>{0, 1, 1, 1}));
}

TEST(DotMatrixDevice, ClearUsesTheLowEightBitsAndNothingIsDrawnWithoutAPalette) {
  DeviceFixture f;
  // 0x103 & 0xFF is 3. That value lies beyond the fixture's three palette entries, so clearing,
  // unlike drawing, is not held to the palette.
  f.device.clearPresentBuffer(0x103);
  EXPECT_EQ(f.countOf(3), 4096);
  // Before a palette is current the device draws nothing.
  f.device.currentPalette = nullptr;
  auto image = dmdtest::readImage(dmdtest::filled(8, 8, 1));
  f.device.drawImage(*image, 0, 0, 0, 0, 128, 32);
  EXPECT_EQ(f.countOf(3), 4096);
}

TEST(DotMatrixDevice, DrawTextLandsEachGlyphsFirstRealDotAtItsPlace) {
  // The image repository is a global and not part of the fixture, so a new DeviceFixture does not
  // reset it.
  dotMatrixImageRepository.destroy();
  DeviceFixture f;
  // One lit dot per glyph, advance 5: glyphs at x 0 and 5; the margin
  // (outline value 0) shows where the image's corner went.
  DotMatrixFont* font = f.device.createFont("f.dmf", 0, 3, 0);
  const std::vector<u8> bytes = dmdtest::fontFile({dmdtest::glyph('A', 5, dmdtest::filled(1, 1, 2))});
  dmdtest::Stream s(bytes);
  font->read(s.memory);
  DotMatrixText text;
  const u16 aa[] = {'A', 'A'};
  font->getText(text, Rv::PureUcs2(aa, 2));
  ASSERT_EQ(text.m_count, 2);
  EXPECT_EQ(text.placed(1).x, 5);
  f.device.drawText(text, 10, 4, 0, 0, 128, 32);
  EXPECT_EQ(f.at(10, 4), 2);
  EXPECT_EQ(f.at(15, 4), 2);
  EXPECT_EQ(f.countOf(2), 2);
  // The outline ring of the first glyph sits round it.
  EXPECT_EQ(f.at(9, 4), 0);
  EXPECT_EQ(f.at(10, 3), 0);
  // The text clipped at x 12: the second glyph goes.
  f.device.clearPresentBuffer(3);
  // The clip covers columns 0 to 11, which keeps the dot at 10 and cuts the one at 15. Without the
  // clearing before it, the old dot at 15 would still be counted.
  f.device.drawText(text, 10, 4, 0, 0, 12, 32);
  EXPECT_EQ(f.countOf(2), 1);
}

namespace {

// Makes a movie of identical 4 x 4 frames and reads it from bytes in memory. A count of 0 is
// allowed and gives a movie that ends as soon as it is advanced. The device keeps a new movie on
// its stopped list.
DotMatrixMovie* loadedMovie(DotMatrixDevice& device, int frames, float fps) {
  DotMatrixMovie* movie = device.createMovie("m.dmm", fps);
  std::vector<RvTools::DmdImage> images(std::size_t(frames), dmdtest::filled(4, 4, 1));
  const std::vector<u8> bytes = dmdtest::movieFile(images);
  dmdtest::Stream s(bytes);
  movie->read(s.memory);
  return movie;
}

}  // namespace

TEST(DotMatrixDevice, AMovieStoppingDuringProcessDoesNotDisturbTheWalk) {
  DeviceFixture f;
  DotMatrixMovie* a = loadedMovie(f.device, 10, 25);
  DotMatrixMovie* b = loadedMovie(f.device, 0, 25);  // ends in its first update
  DotMatrixMovie* c = loadedMovie(f.device, 10, 25);
  EXPECT_EQ(f.device.stoppedMovies.count(), 3);
  // Each playForward puts its movie at the head of the playing list, so starting a, b, c makes the
  // walk c, b, a, with the ending movie in the middle.
  a->playForward(0);
  b->playForward(0);
  c->playForward(0);
  // The playing list runs c, b, a: b leaves it between the two others.
  ASSERT_EQ(f.device.playingMovies.head(), c);
  // 0.04 s at 25 frames a second is one frame. b changes lists while the walk stands on it; if the
  // walk then followed b's new link, a would be left at 0, and a movie visited twice would stand
  // at 2.
  f.device.process(0.04f);
  EXPECT_FLOAT_EQ(a->m_position, 1.0f);
  EXPECT_FLOAT_EQ(c->m_position, 1.0f);
  EXPECT_FALSE(b->isPlaying());
  EXPECT_EQ(f.device.playingMovies.count(), 2);
  EXPECT_TRUE(f.device.stoppedMovies.contains(b));
  // Movies are kept in creation order.
  EXPECT_EQ((std::vector<DotMatrixMovie*>(f.device.movies.begin(), f.device.movies.end())),
            (std::vector<DotMatrixMovie*>{a, b, c}));
  // Registered for loading under the path prefix.
  ASSERT_EQ(f.loads.nLoadables(), 3);
}

TEST(DotMatrixDevice, FontsAndMoviesAreRegisteredUnderThePathPrefix) {
  DeviceFixture f;
  // The prefix is set before the create calls and joined to the file name as it stands, so it has
  // to bring its own slash.
  f.device.pathPrefix = "tables/t1/dotmatrix/";
  f.device.createFont("big.dmf", 1, 4, 0);
  f.device.createMovie("intro.dmm", 30);
  ASSERT_EQ(f.loads.nLoadables(), 2);
  EXPECT_EQ(f.loads.loadable(0)->loadableName().view(), Rv::PureString("tables/t1/dotmatrix/big.dmf"));
  EXPECT_EQ(f.loads.loadable(1)->loadableName().view(), Rv::PureString("tables/t1/dotmatrix/intro.dmm"));
}

namespace {

std::string saved(const DotMatrixDevice& device) {
  rvtest::StringOutputStream out;
  device.saveState(out);
  return out.text();
}

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    // The cast to u8 comes before the shift, because a negative char would give a negative index.
    out += digits[u8(c) >> 4];
    out += digits[u8(c) & 15];
  }
  return out;
}

}  // namespace

TEST(DotMatrixDevice, StateStreamMatchesAStructDecoderAndRestores) {
  DeviceFixture f;
  DotMatrixMovie* idle = loadedMovie(f.device, 4, 25);
  DotMatrixMovie* playing = loadedMovie(f.device, 4, 25);
  DotMatrixMovie* looping = loadedMovie(f.device, 12, 25);
  // The fps of 25 is replaced by 0 so that its field drops out of the record; with position 0 and
  // no loop, the record of idle is a lone flag byte.
  idle->m_fps = 0;
  playing->playForward(0);
  playing->m_fps = 0;
  // This movie sets all the flags: 1 playing + 2 position + 4 fps + 8 loop = 15, so its record
  // takes 1 + 4 + 4 + 12 = 21 bytes. 2.5 and 12.5 have exact float forms and can be compared with
  // == after the load.
  looping->playForward(3);
  looping->m_position = 2.5f;
  looping->m_fps = 12.5f;
  looping->setLoop(2, 5, -1);
  const std::string bytes = saved(f.device);
  // The decoder: one record per movie, big-endian fields by the flag bits.
  const std::string decoded = rvtest::runPython(
      "import struct, sys\n"
      "b = bytes.fromhex('" + hex(bytes) + "')\n"
      "i = 0\n"
      "out = []\n"
      "for m in range(3):\n"
      "    flags = b[i]; i += 1\n"
      "    rec = ['flags=%d' % flags]\n"
      "    if flags & 2:\n"
      "        rec.append('pos=%g' % struct.unpack('>f', b[i:i+4])); i += 4\n"
      "    if flags & 4:\n"
      "        rec.append('fps=%g' % struct.unpack('>f', b[i:i+4])); i += 4\n"
      "    if flags & 8:\n"
      "        rec.append('loop=%d,%d,%d' % struct.unpack('>iii', b[i:i+12])); i += 12\n"
      "    out.append(' '.join(rec))\n"
      "assert i == len(b), (i, len(b))\n"
      "print('|'.join(out))\n");
  EXPECT_EQ(decoded, "flags=0|flags=1|flags=15 pos=2.5 fps=12.5 loop=2,5,-1\n");
  EXPECT_EQ(hex(bytes.substr(0, 2)), "0001");

  // Restored into a device made with the same movies.
  DeviceFixture g;
  // The stream holds nothing but the records, as the decoder's check of the length shows: no count
  // and no names. Records are matched to movies by their order, so both devices need the same
  // movies created in the same order.
  DotMatrixMovie* g0 = loadedMovie(g.device, 4, 25);
  DotMatrixMovie* g1 = loadedMovie(g.device, 4, 25);
  DotMatrixMovie* g2 = loadedMovie(g.device, 12, 25);
  // g0 plays at 25 fps before the load, and its record has no fields. The load must still stop it
  // and set position and fps to 0: a field left out means zero, not unchanged.
  g0->playForward(1);
  Rv::MemoryInputStream in(bytes.data(), s32(bytes.size()));
  ASSERT_TRUE(g.device.loadState(in));
  EXPECT_FALSE(g0->isPlaying());
  EXPECT_EQ(g0->m_position, 0.0f);
  EXPECT_EQ(g0->m_fps, 0.0f);
  EXPECT_TRUE(g1->isPlaying());
  EXPECT_TRUE(g2->isPlaying());
  EXPECT_EQ(g2->m_position, 2.5f);
  EXPECT_EQ(g2->m_fps, 12.5f);
  EXPECT_EQ((std::vector<s32>{g2->m_loopStart, g2->m_loopEnd, g2->m_loopCount}), (std::vector<s32>{2, 5, -1}));
  EXPECT_EQ(g.device.playingMovies.count(), 2);
  EXPECT_EQ(g.device.stoppedMovies.count(), 1);
  EXPECT_EQ(saved(g.device), bytes);
}

TEST(DotMatrixDevice, LoadStatePastTheEndOfItsStreamFailsAndChangesNothing) {
  DeviceFixture f;
  DotMatrixMovie* a = loadedMovie(f.device, 4, 25);
  DotMatrixMovie* b = loadedMovie(f.device, 4, 25);
  a->m_position = 1.5f;
  b->playForward(2);
  b->setLoop(0, 1, 3);
  const std::string bytes = saved(f.device);
  // Tries each shorter length, 0 included. The telling cuts lie behind the record of a: that one
  // can be read in full, yet c must not take it over, so no movie may keep a change until the
  // whole stream has proved readable.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    DeviceFixture g;
    DotMatrixMovie* c = loadedMovie(g.device, 4, 25);
    DotMatrixMovie* d = loadedMovie(g.device, 4, 25);
    // 7 differs from the 1.5 in the stream and from a new movie's 0, so a partly applied load and
    // a reset would both show.
    c->m_position = 7.0f;
    Rv::MemoryInputStream in(bytes.data(), s32(cut));
    EXPECT_FALSE(g.device.loadState(in));
    EXPECT_EQ(c->m_position, 7.0f);
    EXPECT_FALSE(d->isPlaying());
    EXPECT_EQ(d->m_loopCount, 0);
  }
}
