// Fonts, the Border list and the pool of laid-out texts behind
// DotMatrix::Text.
#include "DotMatrix/DotMatrix.h"
#include "DotMatrix/DotMatrixTextPool.h"
#include "DotMatrix/VTFont.h"
#include "Elements/TestBallShooter.h"

#include "support/AllocationCounter.h"
#include "support/LogCapture.h"
#include "support/DotMatrixDoubles.h"

#include "Dotmatrix/DotMatrixDisplay.h"
#include "Dotmatrix/DotMatrixFont.h"
#include "Dotmatrix/DotMatrixImage.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTStreamReader.h"
#include "Engine/VTUcs2.h"

#include "lib/DmdWriter.h"

#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rvtest::DisplayTable;

namespace {

// A small font sheet (the ASCII art dmdpack packs): capitals of distinct
// advances, two small letters and B.
const char* const kSheet =
    "glyph 'A' advance 3\n"
    "2.2\n"
    "glyph 'B' advance 2\n"
    "22\n"
    "glyph 'C' advance 4\n"
    "2..\n"
    "glyph 'E' advance 5\n"
    ".2.\n"
    "glyph 'O' advance 6\n"
    "222\n"
    "glyph 'R' advance 7\n"
    "2.\n"
    "glyph 'S' advance 8\n"
    ".2\n"
    "glyph 'c' advance 9\n"
    "1..\n"
    "glyph 'e' advance 10\n"
    ".1.\n"
    "glyph 'o' advance 11\n"
    "111\n"
    "glyph 'r' advance 12\n"
    "1.\n";

VTUcs2 ucs2(const std::string& s) {
  VTUcs2 out;
  std::vector<u16> units(s.begin(), s.end());
  out.Set(units.data(), static_cast<u32>(units.size()));
  return out;
}

struct FontRig {
  explicit FontRig(const std::string& settings = "") {
    ok = table.build({"Font"}, "F = obj(0, \"F\")\nF.font_file = \"letters.dmf\"\n" + settings);
    if (!ok) return;
    std::vector<RvTools::DmdGlyph> glyphs;
    std::vector<u8> bytes;
    std::string error;
    ok = RvTools::parseDmdSheetGlyphs(kSheet, glyphs, error) && RvTools::writeDmdFont(glyphs, bytes, error);
    EXPECT_TRUE(ok) << error;
    if (!ok || !font().deviceFont) {
      ok = false;
      return;
    }
    Rv::MemoryInputStream in(bytes.data(), static_cast<s32>(bytes.size()));
    in.setErrorHandler(&Rv::throwingErrorHandler);
    font().deviceFont->read(in);
  }
  VTFont& font() { return *table.as<VTFont>("F"); }
  const DotMatrixImage* glyph(char c) { return font().deviceFont->findGlyph(c)->image; }

  DisplayTable table;
  bool ok = false;
};

std::string laidOut(FontRig& rig, const VTDotMatrixTextRef& text) {
  std::string s;
  for (s32 i = 0; i < text->m_count; ++i) {
    for (char c : std::string("ABCEORSceor")) {
      if (text->placed(i).image == rig.glyph(c)) s += c;
    }
  }
  return s;
}

TEST(VTFont, MakesTheDeviceFontWithItsSettings) {
  FontRig rig("F.space1 = 1\nF.space2 = 4\n");
  ASSERT_TRUE(rig.ok);
  EXPECT_EQ(rig.font().deviceFont->m_letterSpacing, 1);
  EXPECT_EQ(rig.font().deviceFont->m_spaceWidth, 4);
  // No Border setting: "Black", the margin dots are off.
  EXPECT_EQ(rig.font().deviceFont->m_outline, 0);
  const DotMatrixImage* a = rig.glyph('A');
  ASSERT_EQ(a->m_width, 5);
  EXPECT_EQ(a->dot(1, 1), 2u);
  EXPECT_EQ(a->dot(1, 0), 0u);  // the margin above and beside a lit dot
  EXPECT_EQ(a->dot(0, 1), 0u);

  // "Transparent": the margin leaves the background alone.
  FontRig clear("F.Border = \"Transparent\"\n");
  ASSERT_TRUE(clear.ok);
  EXPECT_EQ(clear.font().deviceFont->m_outline, 3);
  EXPECT_EQ(clear.glyph('A')->dot(1, 0), 3u);
}

TEST(VTFont, AllCapsAndSpacingShapeTheLayout) {
  FontRig caps("F.AllCaps = True\n");
  ASSERT_TRUE(caps.ok);
  EXPECT_EQ(laidOut(caps, DotMatrix::Text(&caps.font(), ucs2("Score"))), "SCORE");
  FontRig plain;
  ASSERT_TRUE(plain.ok);
  EXPECT_EQ(laidOut(plain, DotMatrix::Text(&plain.font(), ucs2("Score"))), "Score");

  FontRig spaced("F.space1 = 1\nF.space2 = 4\n");
  ASSERT_TRUE(spaced.ok);
  const VTDotMatrixTextRef ab = DotMatrix::Text(&spaced.font(), ucs2("AB"));
  const VTDotMatrixTextRef aSpaceB = DotMatrix::Text(&spaced.font(), ucs2("A B"));
  ASSERT_EQ(ab->m_count, 2);
  ASSERT_EQ(aSpaceB->m_count, 2);
  EXPECT_EQ(ab->placed(1).x - ab->placed(0).x, 3 + 1);  // A's advance and the letter spacing
  EXPECT_EQ(aSpaceB->placed(1).x - ab->placed(1).x, 4);
}

TEST(VTFont, ALongTextIsCutAtTheWorkingString) {
  FontRig rig;
  ASSERT_TRUE(rig.ok);
  const VTDotMatrixTextRef text = DotMatrix::Text(&rig.font(), ucs2(std::string(VTFont::kMaxTextLength + 50, 'A')));
  EXPECT_EQ(text->m_count, VTFont::kMaxTextLength);
}

// Spacings beyond what a text's layout can sum are clamped at load, with a
// warning, never wrapped to their low 32 bits; a text of the widest
// spacings then lays out without overflow.
TEST(VTFont, SpacingsOutsideTheLayoutsRangeAreClampedWithAWarning) {
  const struct {
    const char* space1;
    const char* space2;
    s32 letterSpacing;
    s32 spaceWidth;
    std::vector<std::string> warnings;
  } cases[] = {
      {"-2147483649", "4", -65535, 4, {"Font F: space1 -2147483649 is outside -65535 to 65535; -65535 is used"}},
      {"2147483647", "-2147483648", 65535, -65535,
       {"Font F: space1 2147483647 is outside -65535 to 65535; 65535 is used",
        "Font F: space2 -2147483648 is outside -65535 to 65535; -65535 is used"}},
      {"1", "9223372036854775807", 1, 65535,
       {"Font F: space2 9223372036854775807 is outside -65535 to 65535; 65535 is used"}},
      {"-65535", "65535", -65535, 65535, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.space1) + " " + c.space2);
    rvtest::LogCapture log(log_dotmatrix);
    FontRig rig(std::string("F.space1 = ") + c.space1 + "\nF.space2 = " + c.space2 + "\n");
    ASSERT_TRUE(rig.ok);
    EXPECT_EQ(rig.font().deviceFont->m_letterSpacing, c.letterSpacing);
    EXPECT_EQ(rig.font().deviceFont->m_spaceWidth, c.spaceWidth);
    EXPECT_EQ(log.messages, c.warnings);
    // The longest text the font lays out: every unit a glyph or a space.
    std::string longest;
    for (s32 i = 0; i < VTFont::kMaxTextLength; ++i) longest += i % 2 ? ' ' : 'O';
    const VTDotMatrixTextRef text = DotMatrix::Text(&rig.font(), ucs2(longest));
    const s64 glyphs = VTFont::kMaxTextLength / 2;
    EXPECT_EQ(text->m_width, glyphs * (6 + s64(c.letterSpacing)) + glyphs * c.spaceWidth - c.letterSpacing);
  }
}

// The test ball shooter's "font" refers to a display font: a font object
// resolves (by name, and through a save and load), any other object reads
// as none.
TEST(VTFont, TheTestBallShootersFontReferenceIsAFont) {
  const std::string lines =
      "F = obj(0, \"F\")\nF.font_file = \"letters.dmf\"\n"
      "s = obj(1, \"s\")\ns.font = F\nt = obj(1, \"t\")\nt.font = s\n";
  DisplayTable table;
  ASSERT_TRUE(table.build({"Font", "TestBallShooter"}, lines));
  EXPECT_EQ(*table.as<TestBallShooter>("s")->Getfont(), table.obj("F"));
  EXPECT_EQ(*table.as<TestBallShooter>("t")->Getfont(), nullptr);
  const std::vector<u8> saved = table.save();
  table.as<TestBallShooter>("s")->Setfont(nullptr);
  ASSERT_TRUE(table.load(saved));
  EXPECT_EQ(*table.as<TestBallShooter>("s")->Getfont(), table.obj("F"));
}

TEST(BorderList, TextBinaryAndSavedForms) {
  BorderPVP provider;
  EXPECT_EQ(provider.ParseValue(nullptr, Rv::PureString("Full")), 2);
  EXPECT_FALSE(provider.HasParseFailed());
  EXPECT_EQ(provider.ParseValue(nullptr, Rv::PureString("full")), -2147483647 - 1);
  EXPECT_TRUE(provider.HasParseFailed());
  EXPECT_EQ(std::string(provider.GetParseMessage().data(), std::size_t(provider.GetParseMessage().length())),
            "Invalid enum value : full\nEnum definition:\n"
            "StringListProvider([\"Black\", \"Half\", \"Full\", \"Transparent\"])");

  u8 bytes[2] = {0xAA, 0xAA};
  DataBufferIOHandler out(bytes, 2);
  provider.SaveValue(out, 3, 0);
  EXPECT_EQ(bytes[0], 3);

  // A byte beyond the list reads as the invalid value; an exhausted buffer
  // gives 0 ("Black").
  u8 saved[1] = {7};
  DataBufferIOHandler in(saved, 1);
  int value = 1;
  provider.LoadValue(nullptr, in, value, 0);
  EXPECT_EQ(value, -2147483647 - 1);
  provider.LoadValue(nullptr, in, value, 0);
  EXPECT_EQ(value, 0);

  // The binary skeleton's byte is the value; one beyond the list is invalid.
  for (const auto& [byte, expected] : std::vector<std::pair<u8, int>>{{2, 2}, {3, 3}, {4, -2147483647 - 1}}) {
    Rv::MemoryInputStream stream(&byte, 1);
    VTStreamReader reader(stream);
    int parsed = 0;
    provider.Parse(nullptr, reader, parsed);
    EXPECT_EQ(parsed, expected) << int(byte);
  }
}

TEST(BorderList, AValueOutsideTheListOutlinesAsBlack) {
  FontRig rig;
  ASSERT_TRUE(rig.ok);
  rig.font().SetBorder(7);
  EXPECT_EQ(rig.font().Outline(), 0);
  rig.font().SetBorder(-2147483647 - 1);
  EXPECT_EQ(rig.font().Outline(), 0);
  rig.font().SetBorder(BorderList::kTransparent);
  EXPECT_EQ(rig.font().Outline(), 3);
}

TEST(VTDotMatrixTextPool, ReleasedTextsAreReusedLastFirstWithTheirBuffers) {
  FontRig rig;
  ASSERT_TRUE(rig.ok);
  VTDotMatrixTextPool& pool = VTDotMatrixTextPool::Get();
  pool.Shutdown();

  VTDotMatrixText* first = nullptr;
  {
    VTDotMatrixTextRef a = DotMatrix::Text(&rig.font(), ucs2("ABAB"));
    first = a.Get();
    EXPECT_EQ(first->refCount, 1);
    VTDotMatrixTextRef copy = a;
    EXPECT_EQ(first->refCount, 2);
  }
  EXPECT_EQ(first->refCount, 0);
  ASSERT_EQ(pool.FreeList().count(), 1);
  const s32 capacity = first->capacity();
  EXPECT_GE(capacity, 4);

  // Acquired again: the same text with its old buffer.
  VTDotMatrixTextRef again = DotMatrix::Text(&rig.font(), ucs2("AB"));
  EXPECT_EQ(again.Get(), first);
  EXPECT_EQ(again->capacity(), capacity);
  EXPECT_EQ(pool.FreeList().count(), 0);

  // Held across Shutdown: keeps its layout and afterwards is the only free
  // entry.
  VTDotMatrixTextRef other = DotMatrix::Text(&rig.font(), ucs2("B"));
  other.Set(nullptr);
  EXPECT_EQ(pool.FreeList().count(), 1);
  pool.Shutdown();
  EXPECT_EQ(pool.FreeList().count(), 0);
  EXPECT_EQ(pool.FreeList().capacity(), 0);
  EXPECT_EQ(again->m_count, 2);
  EXPECT_EQ(laidOut(rig, again), "AB");
  again.Set(nullptr);
  ASSERT_EQ(pool.FreeList().count(), 1);
  EXPECT_EQ(pool.FreeList()[0], first);
  pool.Shutdown();
}

TEST(VTDotMatrixTextPool, SteadyLayoutsDoNotAllocate) {
  FontRig rig;
  ASSERT_TRUE(rig.ok);
  const VTUcs2 text = ucs2("SCORE ABC");
  const VTUcs2 shorter = ucs2("AB");
  // Warm-up: the pool and the buffers grow once.
  { VTDotMatrixTextRef warm = DotMatrix::Text(&rig.font(), text); }
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 1000; ++i) {
    VTDotMatrixTextRef t = DotMatrix::Text(&rig.font(), (i & 1) ? text : shorter);
    ASSERT_GT(t->m_count, 0);
  }
  EXPECT_EQ(counter.stop(), 0);
}

}  // namespace
