// The menu's drawing context: where TextAt places, clips, blinks and
// scrolls a text (pictures against golden ones stamped from the fixture
// font), what it answers, its guards, and DisaplyAnim's frame choice.
#include "MenuRig.h"

#include "OperatorMenu/GUIDisplay.h"

#include "DotMatrix/DotmatrixAnimation.h"

#include "Dotmatrix/DotMatrixMovie.h"

#include "support/AllocationCounter.h"

#include "lib/DmdWriter.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using menutest::MenuTable;
using menutest::Obj;

VTUcs2 ucs2(const std::string& s) {
  VTUcs2 out;
  out.Set(s.c_str());
  return out;
}

// A root with the font and one probe element (its idle counter is the one
// TextAt scrolls by).
struct DisplayRig {
  DisplayRig() {
    ok = table.build(menutest::MenuClasses(), Obj("MenuInputProbe", "p") + menutest::RootLines() +
                                                  "menu.connect(\"Childs\", p, \"parent\")\n");
    if (ok) table.menu()->Activate();
  }
  std::vector<u8> blank() const { return std::vector<u8>(128 * 32, 0); }
  s32 textAt(const char* h, const char* v, const std::string& text, bool blink = false, f32 leftLimit = 0.0f,
             bool blinkOn = true) {
    table.device.clearPresentBuffer(0);
    GUIDisplay d = table.context(blinkOn);
    return d.TextAt(Rv::PureString(h), Rv::PureString(v), ucs2(text), blink, leftLimit);
  }

  MenuTable table;
  bool ok = false;
};

TEST(GUIDisplay, PlacesTextsByCodesAndNumbers) {
  DisplayRig rig;
  ASSERT_TRUE(rig.ok);
  struct Row {
    const char* h;
    const char* v;
    std::string text;
    f32 leftLimit;
    int x, y;  // where the glyphs land
    s32 answer;
  };
  // "##" is 20 dots wide, "###" 30; the font's line is 7 high.
  const Row rows[] = {
      {"c", "c", "##", 0.0f, 53, 13, 76},     // (126 - 20) / 2, (32 - 7) / 2 rounded
      {"0", "0", "###", 0.0f, 0, 0, 33},      // answer: width + 3 + x
      {"L", "u", "AB", 0.0f, 0, 0, 11},
      {"R", "B", "AB", 0.0f, 118, 25, 129},   // 126 - 8, 32 - 7
      {"R", "T", "AB", 120.0f, 120, 0, 131},  // raised to the limit; it now scrolls, and stands at frame 0
      {"C", "D", "AB", 10.0f, 59, 25, 70},    // the limit below the centre leaves it
      {"12.6", "3.4", "AB", 0.0f, 13, 3, 24}, // numbers rounded to the dot; the answer from 12.6
      {"-5", "T", "AB", 0.0f, 0, 0, 11},      // never left of column 0
      {"Q", "T", "AB", 0.0f, 0, 0, 11},       // an unknown column code is 0
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.h) + "," + row.v + " " + row.text);
    const s32 answer = rig.textAt(row.h, row.v, row.text, false, row.leftLimit);
    EXPECT_EQ(answer, row.answer);
    std::vector<u8> golden = rig.blank();
    menutest::stamp(golden, row.x, row.y, row.text);
    EXPECT_EQ(rig.table.pictureCopy(), golden);
  }
}

TEST(GUIDisplay, ATextThatDoesNotFitScrollsInsideItsClip) {
  DisplayRig rig;
  ASSERT_TRUE(rig.ok);
  // "R" with a 40-dot text and left limit 100: from column 100 it slides to
  // 126 - 40 = 86 at frame 120 and back, clipped from column 100; the
  // blink phase does not hide it.
  const struct {
    int frame;
    int column;
  } steps[] = {{0, 100}, {60, 93}, {120, 86}, {180, 93}, {240, 100}};
  int frame = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.frame);
    rig.table.frames(step.frame - frame);
    frame = step.frame;
    ASSERT_EQ(rig.table.menu()->IdleFrames(), step.frame);
    EXPECT_EQ(rig.textAt("R", "14", "####", true, 100.0f, false), 143);
    std::vector<u8> golden = rig.blank();
    menutest::stamp(golden, step.column, 14, "####", 100);
    EXPECT_EQ(rig.table.pictureCopy(), golden);
  }
}

TEST(GUIDisplay, BlinkingFitsOnlyInTheOnPhaseAndBadCodesAreGuarded) {
  DisplayRig rig;
  ASSERT_TRUE(rig.ok);
  std::vector<u8> golden = rig.blank();
  menutest::stamp(golden, 0, 0, "AB");
  rig.textAt("0", "0", "AB", true, 0.0f, true);
  EXPECT_EQ(rig.table.pictureCopy(), golden);
  EXPECT_EQ(rig.textAt("0", "0", "AB", true, 0.0f, false), 11);
  EXPECT_EQ(rig.table.pictureCopy(), rig.blank());

  // A row code that is neither a number nor a known letter draws nothing;
  // the answer stays.
  EXPECT_EQ(rig.textAt("0", "X", "AB"), 11);
  EXPECT_EQ(rig.table.pictureCopy(), rig.blank());
  // Codes are cut to 16 characters: the leading zeros are all that is read.
  rig.textAt("0000000000000000077", "0000000000000000099", "AB");
  EXPECT_EQ(rig.table.pictureCopy(), golden);
  // A text is cut to 1024 characters.
  EXPECT_EQ(rig.textAt("0", "0", std::string(3000, 'A')), 4 * 1024 + 3);
  // Lower case is drawn upper-cased.
  rig.textAt("0", "0", "ab");
  EXPECT_EQ(rig.table.pictureCopy(), golden);
}

TEST(GUIDisplay, TextAtAllocatesNothing) {
  DisplayRig rig;
  ASSERT_TRUE(rig.ok);
  const VTUcs2 text = ucs2("SCROLLING TEXT OF THE MENU WIDER THAN THE DISPLAY");
  GUIDisplay d = rig.table.context();
  d.TextAt(Rv::PureString("R"), Rv::PureString("C"), text, true, 4.0f);  // the pooled text grows once
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 10; ++i) {
    d.TextAt(Rv::PureString("R"), Rv::PureString("C"), text, true, 4.0f);
    d.TextAt(Rv::PureString("0"), Rv::PureString("10"), text, false, 0.0f);
  }
  EXPECT_EQ(counter.stop(), 0);
}

TEST(GUIDisplay, AnAnimationShowsTheFrameOfItsPosition) {
  MenuTable table;
  ASSERT_TRUE(table.build(menutest::MenuClasses(), Obj("DotmatrixAnimation", "anim") + menutest::RootLines() +
                                                       "anim.filename = \"a.dmv\"\n"));
  DotmatrixAnimation* anim = table.node<DotmatrixAnimation>("anim");
  ASSERT_NE(anim->movie, nullptr);
  // Three frames of dots 1, 0 and 2.
  std::vector<RvTools::DmdImage> images;
  for (u8 value : {u8{1}, u8{0}, u8{2}}) {
    RvTools::DmdImage image;
    image.width = 128;
    image.height = 32;
    image.dots.assign(128 * 32, value);
    images.push_back(image);
  }
  std::vector<u8> bytes;
  std::string error;
  ASSERT_TRUE(RvTools::writeDmdMovie(images, bytes, error)) << error;
  Rv::MemoryInputStream in(bytes.data(), static_cast<s32>(bytes.size()));
  anim->movie->read(in);

  GUIDisplay d = table.context();
  const struct {
    f32 position;
    u8 dot;
  } cases[] = {{0.7f, 1}, {1.5f, 0}, {2.0f, 2}, {9.0f, 2}, {-3.0f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    table.device.clearPresentBuffer(3 - c.dot);  // never the expected value
    anim->movie->m_position = c.position;
    EXPECT_FALSE(d.DisaplyAnim(anim));
    EXPECT_EQ(table.pictureCopy(), std::vector<u8>(128 * 32, c.dot));
  }
  EXPECT_FALSE(d.DisaplyAnim(nullptr));
}

}  // namespace
