// Image, font and movie files: the outline enlargement, records whose dot
// count is not a multiple of 4, fonts (sorting, height, texts), the shared
// image store, movie playback, and files that are cut short or empty
// failing their load with a message.
#include "DmdFixtures.h"
#include "Dotmatrix/DotMatrixFont.h"
#include "Dotmatrix/DotMatrixImage.h"
#include "Dotmatrix/DotMatrixImageRepository.h"
#include "Dotmatrix/DotMatrixMovie.h"
#include "Dotmatrix/DotMatrixText.h"
#include "rv/FileSystem.h"
#include "rv/PureUcs2.h"
#include "rv/SimpleMemoryFileSystem.h"

#include <gtest/gtest.h>

#include <cstring>

#include <list>
#include <string>
#include <vector>

using dmdtest::DeviceFixture;
using dmdtest::rows;

TEST(DotMatrixImage, AnOutlineEnlargesTheGlyphByAOneDotMargin) {
  const RvTools::DmdImage glyph = dmdtest::image(4, 1, {2, 3, 2, 3});
  auto outlined = dmdtest::readImage(glyph, 0);
  EXPECT_EQ(outlined->m_width, 6);
  EXPECT_EQ(outlined->m_height, 3);
  EXPECT_EQ(rows(*outlined), (std::vector<std::string>{"303033", "020203", "303033"}));
  // Outline value 3 keeps the margin transparent.
  auto clear = dmdtest::readImage(glyph, 3);
  EXPECT_EQ(rows(*clear), (std::vector<std::string>{"333333", "323233", "333333"}));
  // Without an outline the image stays as stored.
  auto plain = dmdtest::readImage(glyph);
  EXPECT_EQ(rows(*plain), (std::vector<std::string>{"2323"}));
  // A later real dot overwrites an earlier dot's outline.
  auto pair = dmdtest::readImage(dmdtest::image(2, 1, {1, 2}), 0);
  EXPECT_EQ(rows(*pair), (std::vector<std::string>{"3003", "0120", "3003"}));
}

TEST(DotMatrixImage, ARecordNotAMultipleOfFourDotsTakesItsLastPartialByteBothWays) {
  // 3 x 3 dots: 9 dots in 3 bytes, then a marker word.
  const RvTools::DmdImage i = dmdtest::image(3, 3, {0, 1, 2, 1, 2, 0, 2, 0, 1});
  std::vector<u8> bytes = dmdtest::record(i);
  ASSERT_EQ(bytes.size(), 4u + 3u);
  bytes.push_back(0x34);
  bytes.push_back(0x12);
  for (s32 outline : {-1, 0}) {
    SCOPED_TRACE(outline);
    DotMatrixImage image(outline);
    dmdtest::Stream s(bytes);
    image.read(s.memory);
    EXPECT_EQ(s.memory.fread_le_u16(), 0x1234);
    const s32 m = outline < 0 ? 0 : 1;
    EXPECT_EQ(image.dot(2 + m, 2 + m), 1u);  // the ninth dot, in the last byte
    EXPECT_EQ(image.dot(0 + m, 2 + m), 2u);
  }
}

// A table leaving while the next one has loaded: the next keeps the blocks
// it shares with the first and its own; the first's own go. A next table
// that fails takes nothing of the current one's with it.
TEST(DotMatrixImageRepository, ReleasingAnOwnerFreesOnlyTheBlocksNoOtherOwnerHolds) {
  DotMatrixImageRepository store;
  const u8 first[4] = {1, 2, 3, 4}, shared[4] = {5, 6, 7, 8}, second[4] = {9, 9, 9, 9};
  const s32 a = store.claim();
  const u8* firstBlock = store.add(first, 4);
  const u8* sharedBlock = store.add(shared, 4);
  const s32 b = store.claim();
  ASSERT_NE(a, b);
  EXPECT_EQ(store.add(shared, 4), sharedBlock);
  const u8* secondBlock = store.add(second, 4);
  EXPECT_EQ(store.nBlocks(), 3);

  // b fails: a's blocks stay, b's own goes.
  store.release(b);
  EXPECT_EQ(store.nBlocks(), 2);
  EXPECT_EQ(store.storedBytes(), 8);
  EXPECT_EQ(store.add(first, 4), firstBlock);

  // b again, then a leaves: b keeps the shared block and its own.
  const s32 c = store.claim();
  EXPECT_EQ(store.add(shared, 4), sharedBlock);
  secondBlock = store.add(second, 4);
  store.release(a);
  EXPECT_EQ(store.nBlocks(), 2);
  EXPECT_EQ(store.add(shared, 4), sharedBlock);
  EXPECT_EQ(store.add(second, 4), secondBlock);
  EXPECT_EQ(std::memcmp(sharedBlock, shared, 4), 0);
  store.release(c);
  EXPECT_EQ(store.nBlocks(), 0);
  EXPECT_EQ(store.storedBytes(), 0);
  // An owner released twice, or one never claimed, changes nothing.
  store.release(c);
  store.release(-1);
  store.release(40);
}

TEST(DotMatrixImage, IdenticalDotBlocksAreStoredOnce) {
  dotMatrixImageRepository.destroy();
  DeviceFixture f;
  const RvTools::DmdImage shared = dmdtest::image(4, 2, {0, 1, 2, 0, 1, 2, 0, 1});
  DotMatrixFont* a = f.device.createFont("a.dmf", 0, 3, 0);
  DotMatrixFont* b = f.device.createFont("b.dmf", 0, 3, 0);
  const std::vector<u8> fileA = dmdtest::fontFile({dmdtest::glyph('X', 5, shared)});
  const std::vector<u8> fileB =
      dmdtest::fontFile({dmdtest::glyph('Y', 5, dmdtest::filled(2, 2, 1)), dmdtest::glyph('X', 6, shared)});
  dmdtest::Stream sa(fileA), sb(fileB);
  a->read(sa.memory);
  b->read(sb.memory);
  // The 6 x 4 outlined glyph: 6 bytes, offered twice, stored once.
  EXPECT_EQ(a->findGlyph('X')->image->m_data, b->findGlyph('X')->image->m_data);
  EXPECT_EQ(dotMatrixImageRepository.offeredBytes(), 6 + 6 + 4);
  EXPECT_EQ(dotMatrixImageRepository.storedBytes(), 6 + 4);
  EXPECT_EQ(dotMatrixImageRepository.nBlocks(), 2);
  dotMatrixImageRepository.destroy();
  EXPECT_EQ(dotMatrixImageRepository.nBlocks(), 0);
  EXPECT_EQ(dotMatrixImageRepository.offeredBytes(), 0);
  // Stored afresh after the store was emptied.
  auto again = dmdtest::readImage(shared);
  EXPECT_EQ(dotMatrixImageRepository.storedBytes(), 2);
}

namespace {

DotMatrixFont* loadFont(DeviceFixture& f, const std::vector<RvTools::DmdGlyph>& glyphs, s32 spacing, s32 space,
                        u8 outline = 3) {
  DotMatrixFont* font = f.device.createFont("f.dmf", spacing, space, outline);
  const std::vector<u8> bytes = dmdtest::fontFile(glyphs);
  dmdtest::Stream s(bytes);
  font->read(s.memory);
  return font;
}

std::vector<int> xs(const DotMatrixText& text) {
  std::vector<int> out;
  for (s32 i = 0; i < text.m_count; ++i) out.push_back(text.placed(i).x);
  return out;
}

}  // namespace

TEST(DotMatrixFont, GlyphsAreSortedAndTheHeightIsTheFirstGlyphs) {
  DeviceFixture f;
  DotMatrixFont* font = loadFont(f,
                                 {dmdtest::glyph('Z', 4, dmdtest::filled(3, 5, 2)),
                                  dmdtest::glyph('B', 4, dmdtest::filled(3, 7, 2)),
                                  dmdtest::glyph('M', 4, dmdtest::filled(3, 6, 2))},
                                 1, 3);
  ASSERT_EQ(font->nGlyphs(), 3);
  EXPECT_EQ((std::vector<int>{font->glyph(0).code, font->glyph(1).code, font->glyph(2).code}),
            (std::vector<int>{'B', 'M', 'Z'}));
  EXPECT_EQ(font->m_height, 7 + 2);  // margin included
  EXPECT_EQ(font->findGlyph('Q'), nullptr);
  // Glyph images belong to the device.
  EXPECT_GE(f.device.ownedObjects.count(), 3 + 1 + 1);
}

TEST(DotMatrixFont, TextsArePlacedWithSpacingSpacesAndTheLowestGlyphForMissingCodes) {
  DeviceFixture f;
  DotMatrixFont* font =
      loadFont(f, {dmdtest::glyph('B', 5, dmdtest::filled(3, 2, 2)), dmdtest::glyph('A', 5, dmdtest::filled(3, 2, 1))},
               1, 4);
  DotMatrixText text;
  const u16 ab[] = {'A', ' ', 'B'};
  font->getText(text, Rv::PureUcs2(ab, 3));
  EXPECT_EQ(xs(text), (std::vector<int>{0, 10}));
  EXPECT_EQ(text.m_width, 15);
  EXPECT_EQ(text.m_height, 4);
  EXPECT_GE(text.capacity(), 3);
  // A no-break space counts as a space; a missing code shows the lowest.
  const u16 other[] = {'Q', 160, 'B'};
  font->getText(text, Rv::PureUcs2(other, 3));
  EXPECT_EQ(xs(text), (std::vector<int>{0, 10}));
  EXPECT_EQ(text.placed(0).image, font->findGlyph('A')->image);
  EXPECT_EQ(text.placed(1).image, font->findGlyph('B')->image);
  // setBufferSize empties the text.
  text.setBufferSize(8);
  EXPECT_EQ(text.capacity(), 8);
  EXPECT_EQ(text.m_count, 0);
  EXPECT_EQ(text.m_width, 0);
}

namespace {

DotMatrixMovie* loadMovie(DeviceFixture& f, int frames, float fps) {
  DotMatrixMovie* movie = f.device.createMovie("m.dmm", fps);
  const std::vector<u8> bytes =
      dmdtest::movieFile(std::vector<RvTools::DmdImage>(std::size_t(frames), dmdtest::filled(2, 2, 2)));
  dmdtest::Stream s(bytes);
  movie->read(s.memory);
  return movie;
}

}  // namespace

TEST(DotMatrixMovie, StopsOnTheFirstUpdatePastItsFrameCount) {
  DeviceFixture f;
  DotMatrixMovie* movie = loadMovie(f, 10, 25);
  ASSERT_EQ(movie->frameCount(), 10);
  // Reaching 10 exactly does not stop it.
  movie->playForward(9);
  movie->update(0.04f);
  EXPECT_EQ(movie->m_position, 10.0f);
  EXPECT_TRUE(movie->isPlaying());
  movie->update(0.0001f);
  EXPECT_FALSE(movie->isPlaying());
  EXPECT_GT(movie->m_position, 10.0f);
  // From frame 0 at 25 frames a second: about 0.4 s.
  movie->playForward(0);
  int updates = 0;
  while (movie->isPlaying() && updates < 100) {
    movie->update(0.01f);
    ++updates;
  }
  EXPECT_EQ(updates, 41);
}

TEST(DotMatrixMovie, LoopsWrapByTheirCount) {
  DeviceFixture f;
  DotMatrixMovie* movie = loadMovie(f, 10, 1);
  movie->playForward(0);
  movie->m_position = 5.5f;
  movie->setLoop(2, 5, 1);
  movie->update(1.0f);
  EXPECT_FLOAT_EQ(movie->m_position, 2.5f);
  EXPECT_EQ(movie->m_loopCount, 0);
  // Then on to its end.
  for (int i = 0; i < 7; ++i) movie->update(1.0f);
  EXPECT_FLOAT_EQ(movie->m_position, 9.5f);
  movie->update(1.0f);
  EXPECT_FALSE(movie->isPlaying());

  // Count -1 wraps every time it passes 6.
  movie->playForward(0);
  movie->setLoop(2, 5, -1);
  for (int i = 0; i < 40; ++i) {
    movie->update(0.75f);
    ASSERT_LT(movie->m_position, 6.0f);
    ASSERT_TRUE(movie->isPlaying());
  }
  EXPECT_LT(movie->m_loopCount, 0);
  // A huge step with an endless loop still ends inside the loop.
  movie->update(1e30f);
  EXPECT_TRUE(movie->isPlaying());

  // Count 2 with a step of three loop lengths: two wraps, then past the end.
  movie->playForward(5);
  movie->setLoop(2, 5, 2);
  movie->update(12.5f);
  EXPECT_FLOAT_EQ(movie->m_position, 9.5f);
  EXPECT_EQ(movie->m_loopCount, 0);
}

TEST(DotMatrixMovie, ALoopWhoseStartLiesAfterItsEndPlaysAsNoLoop) {
  DeviceFixture f;
  DotMatrixMovie* movie = loadMovie(f, 10, 1);
  movie->playForward(5);
  movie->setLoop(6, 2, -1);
  for (int i = 0; i < 6; ++i) movie->update(1.0f);
  EXPECT_FALSE(movie->isPlaying());
  EXPECT_FLOAT_EQ(movie->m_position, 11.0f);
  EXPECT_EQ(movie->m_loopCount, -1);
}

TEST(DotMatrixMovie, LoadingMakesANegativeRatePositiveAndResets) {
  DeviceFixture f;
  DotMatrixMovie* movie = loadMovie(f, 3, -25);
  EXPECT_EQ(movie->m_fps, 25.0f);
  EXPECT_EQ(movie->m_position, 0.0f);
  EXPECT_FALSE(movie->isPlaying());
  EXPECT_EQ(movie->frame(2).m_width, 2);
  movie->m_fps = -4;
  movie->m_position = 3;
  movie->reset();
  EXPECT_EQ(movie->m_fps, 4.0f);
  EXPECT_EQ(movie->m_position, 0.0f);
}

namespace {

// Fonts and movies loaded as a table loads them: from files through the
// load repository.
class DotMatrixFileLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = Rv::fileSystem;
    Rv::fileSystem = &m_files;
    m_fixture.device.pathPrefix = "dotmatrix/";
  }
  void TearDown() override { Rv::fileSystem = m_saved; }

  void add(const std::string& name, const std::vector<u8>& bytes) {
    // Empty files keep a block of their own, so that they exist.
    m_stored.push_back(bytes);
    m_stored.back().reserve(1);
    m_files.addFile(Rv::PureString(name.c_str()), m_stored.back().data(), s32(m_stored.back().size()));
  }

  // Loads everything registered; the failure's reason, empty on success.
  std::string loadAll() {
    if (m_fixture.loads.load_(nullptr, false)) return "";
    const Rv::LoadFailure& failure = m_fixture.loads.lastFailure();
    return std::string(failure.reason.data(), std::size_t(failure.reason.length()));
  }

  Rv::SimpleMemoryFileSystem m_files;
  Rv::FileSystem* m_saved = nullptr;
  std::list<std::vector<u8>> m_stored;
  DeviceFixture m_fixture;
};

}  // namespace

TEST_F(DotMatrixFileLoad, WholeFilesLoad) {
  add("dotmatrix/font.dmf", dmdtest::fontFile({dmdtest::glyph('1', 4, dmdtest::filled(3, 5, 2))}));
  add("dotmatrix/intro.dmm", dmdtest::movieFile({dmdtest::filled(128, 32, 1), dmdtest::filled(128, 32, 2)}));
  DotMatrixFont* font = m_fixture.device.createFont("font.dmf", 1, 3, 0);
  DotMatrixMovie* movie = m_fixture.device.createMovie("intro.dmm", 20);
  EXPECT_EQ(loadAll(), "");
  EXPECT_EQ(font->nGlyphs(), 1);
  EXPECT_EQ(font->m_height, 7);
  EXPECT_EQ(movie->frameCount(), 2);
  EXPECT_EQ(movie->frame(1).dot(127, 31), 2u);
}

TEST_F(DotMatrixFileLoad, ShortEmptyOrTruncatedFilesFailWithAMessage) {
  const std::vector<u8> font = dmdtest::fontFile(
      {dmdtest::glyph('A', 4, dmdtest::filled(3, 5, 2)), dmdtest::glyph('B', 4, dmdtest::filled(5, 3, 1))});
  const std::vector<u8> movie = dmdtest::movieFile({dmdtest::filled(5, 5, 1), dmdtest::filled(7, 3, 2)});
  struct Case {
    const char* name;
    bool isFont;
    std::vector<u8> bytes;
    const char* reason;
  };
  std::vector<Case> cases = {
      {"empty font file", true, {}, "corrupt or unreadable data"},
      {"font without glyphs", true, {0, 0}, "without glyphs"},
      {"font cut in a glyph header", true, std::vector<u8>(font.begin(), font.begin() + 4), "corrupt"},
      {"font cut in the last glyph's dots", true, std::vector<u8>(font.begin(), font.end() - 1), "corrupt"},
      {"empty movie file", false, {}, "corrupt"},
      {"movie cut in a frame's size", false, std::vector<u8>(movie.begin(), movie.begin() + 3), "corrupt"},
      {"movie cut in the last frame's dots", false, std::vector<u8>(movie.begin(), movie.end() - 1), "corrupt"},
      {"movie claiming a huge frame", false, {1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}, "corrupt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    add("dotmatrix/x.bin", c.bytes);
    if (c.isFont) {
      DotMatrixFont* f = m_fixture.device.createFont("x.bin", 1, 3, 0);
      EXPECT_NE(loadAll().find(c.reason), std::string::npos) << loadAll();
      EXPECT_EQ(f->nGlyphs(), 0);
    } else {
      DotMatrixMovie* m = m_fixture.device.createMovie("x.bin", 10);
      EXPECT_NE(loadAll().find(c.reason), std::string::npos);
      EXPECT_EQ(m->frameCount(), 0);
    }
    m_files.removeFile("dotmatrix/x.bin");
  }
}
