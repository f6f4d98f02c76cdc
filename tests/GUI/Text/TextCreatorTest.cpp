// Text layout: wrapping under the three line-breaking rule sets, alignment,
// measuring, glyph quads, list texts and upper-casing. The layout font is
// 10 pixels high with glyphs of 10 pixels (blank 5) and texts are laid out
// at size 10, so one glyph is 0.1 units wide.
#include "GUI/GUITextCreator.h"

#include "GUI/GUILog.h"
#include "rv/scene/SimpleDynamicRenderable.h"
#include "support/Command.h"
#include "support/GuiParamHolderDouble.h"
#include "support/LogCapture.h"
#include "GUI/Text/TextFontDouble.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using GUI::cGUITextCreator;

// The length travels with the pointer, so blanks, line feeds and an empty text need no terminator.
// The cast relies on char16_t and u16 both being 16 bits wide.
Rv::PureUcs2 view(const std::u16string& s) { return Rv::PureUcs2(reinterpret_cast<const u16*>(s.data()), s32(s.size())); }

class TextCreatorTest : public ::testing::Test {
 protected:
  // Rebuilds each line from its start pointer and count, so comparing the whole vector checks the
  // number of lines, the break positions and the dropped blanks at once. A line with a count of
  // zero comes back as an empty string and still takes its place.
  std::vector<std::u16string> lines() const {
    std::vector<std::u16string> out;
    for (s32 i = 0; i < m_Creator->LineCount(); ++i) {
      const GUI::sTextLine& l = m_Creator->Line(i);
      out.emplace_back(reinterpret_cast<const char16_t*>(l.m_Text), std::size_t(l.m_Count));
    }
    return out;
  }
  GUI::sTextInfo info() const {
    GUI::sTextInfo i;
    m_Creator->GetTextInfo(i);
    return i;
  }

  rvtest::GuiParamHolderDouble m_Holder;
  rvtest::TextFontDouble m_Font;
  // Declared after m_Holder because it is built from it and must be destroyed first. The creator
  // keeps looking at the holder: a fontScale set later in a test still changes the next WrapText.
  std::unique_ptr<cGUITextCreator> m_Creator = std::make_unique<cGUITextCreator>(m_Holder);
};

// The sets exclude each other here: a case turns on at most one of the creator's two language
// flags, and kPlain leaves both off.
enum Rules { kPlain, kKorean, kJapanese };

// One wrapping case. split is true where a line had to end inside a word because no permitted
// break came before the overflow.
struct WrapCase {
  const char* name;
  Rules rules;
  std::u16string text;
  f32 maxWidth;
  std::vector<std::u16string> lines;
  bool split;
};

TEST_F(TextCreatorTest, WrapsByTheRulesOfEachLanguage) {
  // In "break after a blank", "ab c" is 0.35 wide and fits 0.37, but d would make it 0.45, so the
  // line goes back to the blank and c moves down with d. A no-break space is 10 pixels wide in
  // this font and offers no break: "ab", it and c fill 0.4 of 0.42, and d is cut off. Under the
  // Japanese rules two kana take 0.2 of 0.25; as the small kana may not begin a line, the kana
  // before it moves down too.
  const WrapCase cases[] = {
      {"empty text", kPlain, u"", 1.0f, {}, false},
      {"blanks only", kPlain, u"   ", 0.12f, {u""}, false},
      {"word wider than the box", kPlain, u"abcdefg", 0.35f, {u"abc", u"def", u"g"}, true},
      {"break after a blank", kPlain, u"ab cd", 0.37f, {u"ab", u"cd"}, false},
      {"no-break space holds", kPlain, u"ab\u00a0cd", 0.42f, {u"ab\u00a0c", u"d"}, true},
      {"blank overflows", kPlain, u"abc d", 0.32f, {u"abc", u"d"}, false},
      {"trailing line feed", kPlain, u"ab\n", 1.0f, {u"ab"}, false},
      {"two line feeds", kPlain, u"ab\n\ncd", 1.0f, {u"ab", u"", u"cd"}, false},
      {"plain rules cut wide text", kPlain, u"\u3042\u3044\u3063", 0.25f, {u"\u3042\u3044", u"\u3063"}, true},
      {"Japanese small kana begins no line", kJapanese, u"\u3042\u3044\u3063", 0.25f, {u"\u3042", u"\u3044\u3063"}, false},
      {"Japanese inseparable", kJapanese, u"\u3042\u3044\u3033", 0.25f, {u"\u3042", u"\u3044\u3033"}, false},
      {"Japanese wide pair", kJapanese, u"\u3042\u3044\u3046", 0.25f, {u"\u3042\u3044", u"\u3046"}, false},
      {"Japanese narrow breaks at blanks", kJapanese, u"a bc", 0.27f, {u"a", u"bc"}, false},
      {"Japanese narrow word is cut", kJapanese, u"abc", 0.25f, {u"ab", u"c"}, true},
      {"Japanese opening bracket may begin", kJapanese, u"\uac00\ub098\u3008", 0.25f, {u"\uac00\ub098", u"\u3008"}, false},
      {"Korean opening bracket may not begin", kKorean, u"\uac00\ub098\u3008", 0.25f, {u"\uac00", u"\ub098\u3008"}, false},
      {"Korean closing paren may not begin", kKorean, u"\uac00\ub098)", 0.25f, {u"\uac00", u"\ub098)"}, false},
      {"Korean breaks before a blank", kKorean, u"ab cd", 0.37f, {u"ab", u" cd"}, false},
      {"Korean small kana may begin", kKorean, u"\u3042\u3044\u3063", 0.25f, {u"\u3042\u3044", u"\u3063"}, false},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both flags are written for every case because the creator is shared by the whole loop, and a
    // flag left on would carry over into the next case.
    m_Creator->SetJapaneseRules(c.rules == kJapanese);
    m_Creator->SetKoreanRules(c.rules == kKorean);
    m_Creator->WrapText(view(c.text), m_Font, 10, c.maxWidth, 0, 0);
    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(info().m_Split, c.split);
  }
}

TEST_F(TextCreatorTest, LineWidthsDropTrailingBlanksAndCountSpacing) {
  const std::u16string blanks = u"   ";
  // Three blanks are 0.15 wide and pass the limit of 0.12, yet they make one line, not two, and
  // its width is zero because trailing blanks do not count.
  m_Creator->WrapText(view(blanks), m_Font, 10, 0.12f, 0, 0);
  ASSERT_EQ(m_Creator->LineCount(), 1);
  EXPECT_EQ(m_Creator->Line(0).m_Width, 0.0f);

  const std::u16string text = u"ab cd";
  m_Creator->WrapText(view(text), m_Font, 10, 0.37f, 0, 0);
  ASSERT_EQ(m_Creator->LineCount(), 2);
  // The blank's 5 pixels at 0.01 are just below 0.05 as floats, and the
  // space width is cut to hundredths: 0.04 comes off "ab " (0.25).
  EXPECT_NEAR(m_Creator->SpaceWidth(), 0.04f, 1e-6);
  EXPECT_NEAR(m_Creator->Line(0).m_Width, 0.21f, 1e-6);
  EXPECT_NEAR(m_Creator->Line(1).m_Width, 0.2f, 1e-6);

  // One font pixel of spacing between glyphs (0.01 units), none after the last.
  m_Holder.fontScale = 2.0f;
  const std::u16string abc = u"abc";
  m_Creator->WrapText(view(abc), m_Font, 10, 10.0f, 0, 1);
  // Size 10 over a cell of 10 pixels gives 0.01 units per pixel, which the holder's fontScale
  // doubles. The same factor reaches the spacing, the widths and the line height checked below.
  EXPECT_NEAR(m_Creator->Scale(), 0.02f, 1e-7);
  EXPECT_NEAR(m_Creator->GlyphSpacing(), 0.02f, 1e-7);
  // Three glyphs of 10 pixels at 0.02 are 0.6 and the two gaps between them add 0.04, which makes
  // 0.64.
  EXPECT_NEAR(m_Creator->Line(0).m_Width, 0.6f + 2 * 0.02f, 1e-6);
  EXPECT_NEAR(m_Creator->Line(0).m_Height, 0.2f, 1e-6);
}

// The lines are 1.0 and 0.5 wide and 0.2 high together, in a box of 2.0 by 1.0. Centred, they
// start at (2 - 1) / 2 = 0.5 and (2 - 0.5) / 2 = 0.75, with the top at (1 - 0.2) / 2 = 0.4. Block
// centring places the widest line and starts the other at the same x.
TEST_F(TextCreatorTest, AlignsAndMeasures) {
  const std::u16string text = u"aaaaaaaaaa\naaaaa";
  struct Case {
    cGUITextCreator::eAlign vertical, horizontal;
    f32 x0, x1, y0, y1;
  } cases[] = {
      {cGUITextCreator::ALIGN_NONE, cGUITextCreator::ALIGN_NONE, 0, 0, 0, 0},
      {cGUITextCreator::ALIGN_TOP, cGUITextCreator::ALIGN_BLOCK_CENTER, 0.5f, 0.5f, 0, 0.1f},
      {cGUITextCreator::ALIGN_CENTER, cGUITextCreator::ALIGN_CENTER, 0.5f, 0.75f, 0.4f, 0.5f},
      {cGUITextCreator::ALIGN_BOTTOM, cGUITextCreator::ALIGN_RIGHT, 1.0f, 1.5f, 0.8f, 0.9f},
      {cGUITextCreator::ALIGN_TOP, cGUITextCreator::ALIGN_LEFT, 0, 0, 0, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "vertical " << c.vertical << " horizontal " << c.horizontal);
    // Wrapping again gives every case its own lines, so none depends on positions set by the case
    // before. At 5.0 wide only the line feed breaks the text.
    m_Creator->WrapText(view(text), m_Font, 10, 5.0f, 0, 0);
    m_Creator->SetAlign(c.vertical, c.horizontal, 2.0f, 1.0f, Rv::PureUcs2(), 0);
    EXPECT_NEAR(m_Creator->Line(0).m_X, c.x0, 1e-6);
    EXPECT_NEAR(m_Creator->Line(1).m_X, c.x1, 1e-6);
    EXPECT_NEAR(m_Creator->Line(0).m_Y, c.y0, 1e-6);
    EXPECT_NEAR(m_Creator->Line(1).m_Y, c.y1, 1e-6);
    const GUI::sTextInfo i = info();
    EXPECT_NEAR(i.m_Left, std::min(c.x0, c.x1), 1e-6);
    EXPECT_NEAR(i.m_Top, c.y0, 1e-6);
    // The width runs from the leftmost start to the rightmost end. Right-aligned, both lines end
    // at 2.0 and the left edge is 1.0, so it is 1.0.
    EXPECT_NEAR(i.m_Width, std::max(c.x0 + 1.0f, c.x1 + 0.5f) - std::min(c.x0, c.x1), 1e-6);
    // The height is 0.2 even with ALIGN_NONE, where both lines stay at y 0, so it cannot be taken
    // from the line positions.
    EXPECT_NEAR(i.m_Height, 0.2f, 1e-6);
    EXPECT_EQ(i.m_LineCount, 2);
  }
}

TEST_F(TextCreatorTest, ListAlignmentIndentsUntilAnEmptyLine) {
  const std::u16string text = u"- ab\ncd\n\nef";
  const std::u16string key = u"- ";
  m_Creator->WrapText(view(text), m_Font, 10, 5.0f, 0, 0);
  // The last argument is the indent, given here by hand. The line that begins with the key stays
  // at 0, "cd" hangs at 0.25, and the empty line ends the item, so "ef" is back at 0.
  m_Creator->SetAlign(cGUITextCreator::ALIGN_TOP, cGUITextCreator::ALIGN_LIST, 2.0f, 1.0f, view(key), 0.25f);
  ASSERT_EQ(m_Creator->LineCount(), 4);
  const f32 expected[] = {0, 0.25f, 0, 0};
  for (s32 i = 0; i < 4; ++i) EXPECT_EQ(m_Creator->Line(i).m_X, expected[i]) << "line " << i;
  EXPECT_NEAR(m_Creator->Line(0).m_Width, 0.35f + 0.25f, 1e-6);  // "- ab" and the indent
}

TEST_F(TextCreatorTest, QuadsOfTwoGlyphsSitOnHundredths) {
  m_Font.widths[u'A'] = 7;
  m_Font.widths[u'b'] = 6;
  const std::u16string text = u"Ab";
  // Spacing one font pixel: the line is 0.07 + 0.06 + 0.01 = 0.14 wide.
  // Right-aligned in 0.305 it starts at 0.165 and bottom-aligned in 0.255
  // its top is at 0.155: both are cut to 0.16 and 0.15.
  m_Creator->WrapText(view(text), m_Font, 10, 1.0f, 0, 1);
  m_Creator->SetAlign(cGUITextCreator::ALIGN_BOTTOM, cGUITextCreator::ALIGN_RIGHT, 0.305f, 0.255f, Rv::PureUcs2(), 0);
  Rv::SimpleDynamicRenderable renderable;
  cGUITextCreator::cRenderable binding(nullptr, renderable, 0, 0);
  m_Creator->CreateRenderable(binding, m_Font);
  // Each glyph takes four vertices and six indices, so two glyphs need 8 and 12.
  EXPECT_EQ(binding.VertexCapacity(), 8);
  EXPECT_EQ(binding.IndexCapacity(), 12);
  const GUI::sVertex* v = m_Creator->QuadVertices();
  // The font double derives u from the character code, 0.065 for A and 0.098 for b, so a wrong or
  // swapped glyph shows in the texture coordinates.
  const f32 uA = f32(u'A') / 1000, ub = f32(u'b') / 1000;
  // Corners run top left, bottom left, bottom right, top right. Line positions grow downwards but
  // vertex y grows upwards, hence the minus signs. A spans 0.16 to 0.23, the spacing adds 0.01,
  // and b spans 0.24 to 0.30.
  const GUI::sVertex expected[] = {
      {0.16f, -0.15f, 0, uA, 0.25f}, {0.16f, -0.25f, 0, uA, 0.5f},
      {0.23f, -0.25f, 0, uA + 0.0005f, 0.5f}, {0.23f, -0.15f, 0, uA + 0.0005f, 0.25f},
      {0.24f, -0.15f, 0, ub, 0.25f}, {0.24f, -0.25f, 0, ub, 0.5f},
      {0.30f, -0.25f, 0, ub + 0.0005f, 0.5f}, {0.30f, -0.15f, 0, ub + 0.0005f, 0.25f},
  };
  for (s32 i = 0; i < 8; ++i) {
    SCOPED_TRACE(testing::Message() << "vertex " << i);
    EXPECT_NEAR(v[i].x, expected[i].x, 1e-6);
    EXPECT_NEAR(v[i].y, expected[i].y, 1e-6);
    EXPECT_EQ(v[i].z, 0.0f);
    EXPECT_FLOAT_EQ(v[i].u, expected[i].u);
    EXPECT_FLOAT_EQ(v[i].v, expected[i].v);
  }
  const std::vector<u16> indices(m_Creator->QuadIndices(), m_Creator->QuadIndices() + 12);
  // Two triangles per quad share the corners 0 and 2; the second glyph repeats the pattern with 4
  // added.
  EXPECT_EQ(indices, (std::vector<u16>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
  // Nothing reached a context: nothing is drawn.
  ASSERT_EQ(renderable.batchCount(), 1);
  EXPECT_EQ(renderable.batch(0).count, 0);
}

// Hostile texts stop at the fixed limits with one log line each.
TEST_F(TextCreatorTest, OverlongTextsStopAtTheLimits) {
  rvtest::LogCapture log(GUI::log_gui);
  Rv::SimpleDynamicRenderable renderable;
  cGUITextCreator::cRenderable binding(nullptr, renderable, 0, 0);

  const std::u16string many(1700, u'a');
  m_Creator->WrapText(view(many), m_Font, 10, 1e6f, 0, 0);
  m_Creator->CreateRenderable(binding, m_Font);
  EXPECT_EQ(binding.VertexCapacity(), cGUITextCreator::kMaxQuads * 4);
  EXPECT_EQ(binding.IndexCapacity(), cGUITextCreator::kMaxQuads * 6);
  // One message covers the whole overflow; the glyphs left out are not reported one by one.
  ASSERT_EQ(log.messages.size(), 1u);

  struct Case {
    const char* name;
    std::u16string text;
    std::u16string key;
    std::size_t logLines;
    s32 lines;
  } cases[] = {
      {"longer than the list buffer", std::u16string(3000, u' '), u"- ", 1, 1},
      {"more keys than positions", [] {
         // The last item also ends in a line feed, which opens no further line, so 150 items give
         // 150 lines. Running out of key positions does not drop any of them.
         std::u16string t;
         for (int i = 0; i < 150; ++i) t += u"- x\n";
         return t;
       }(), u"- ", 1, 150},
      {"one-character key", u"*a\n*b", u"*", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is shared by the loop, so it is emptied for each case to count only its own
    // messages.
    log.messages.clear();
    // Start and smallest size are both 10 and the box is huge, so neither shrinking nor wrapping
    // can change the number of lines.
    m_Creator->CreateListText(view(c.text), view(c.key), binding, m_Font, 10, 10, 1e6f, 1e6f,
                              cGUITextCreator::ALIGN_TOP, cGUITextCreator::ALIGN_LIST);
    EXPECT_EQ(log.messages.size(), c.logLines);
    EXPECT_EQ(m_Creator->LineCount(), c.lines);
  }
}

TEST_F(TextCreatorTest, ListTextKeepsItsKeysAndHangsTheIndent) {
  const std::u16string text = u"- one two\nplain";
  const std::u16string key = u"- ";
  Rv::SimpleDynamicRenderable renderable;
  cGUITextCreator::cRenderable binding(nullptr, renderable, 0, 0);
  // From size 20 down the three lines are too high for the box until size
  // 10, where " one" and "two" fit beside the key (0.15 + 0.02 wide).
  m_Creator->CreateListText(view(text), view(key), binding, m_Font, 20, 10, 0.8f, 0.35f,
                            cGUITextCreator::ALIGN_TOP, cGUITextCreator::ALIGN_LIST);
  // At size 10 the box leaves 0.8 - 0.17 = 0.63 beside the key, and "one two" alone needs 0.65, so
  // it breaks. Three lines are then 0.3 high and fit into 0.35.
  EXPECT_EQ(lines(), (std::vector<std::u16string>{u"- one", u"two", u"plain"}));
  EXPECT_NEAR(m_Creator->Scale(), 0.01f, 1e-7);
  const f32 indent = 0.15f + 0.02f;
  EXPECT_EQ(m_Creator->Line(0).m_X, 0.0f);
  EXPECT_NEAR(m_Creator->Line(1).m_X, indent, 1e-6);
  // "plain" follows a line feed but no empty line, so it still belongs to the item and keeps the
  // indent.
  EXPECT_NEAR(m_Creator->Line(2).m_X, indent, 1e-6);
}

// The expected upper case comes from Python's str.upper, kept to the
// Latin-1 letters the creator maps and a to z.
TEST(TextCreatorUpper, MatchesPythonOverLatin1InAnyLocale) {
  // Codes outside the mapped ranges are printed unchanged without calling upper on them. This
  // matters for 0xDF, whose upper case is the two letters SS, which ord would reject.
  const std::string table = rvtest::runPython(
      "for c in range(256):\n"
      "    ch = chr(c)\n"
      "    mapped = 0xE0 <= c <= 0xF6 or 0xF8 <= c <= 0xFD or 'a' <= ch <= 'z'\n"
      "    print(ord(ch.upper()) if mapped else c)\n");
  std::istringstream in(table);
  std::vector<u16> expected;
  for (int v; in >> v;) expected.push_back(u16(v));
  // Guards the comparison below: a script that failed or printed something other than numbers
  // would leave a short table.
  ASSERT_EQ(expected.size(), 256u);
  std::vector<u16> source(256);
  for (int i = 0; i < 256; ++i) source[std::size_t(i)] = u16(i);

  // Copied into a string because later setlocale calls may overwrite the storage the returned
  // pointer refers to.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    ASSERT_TRUE(std::setlocale(LC_ALL, locale)) << "scripts/setup generates de_DE.UTF-8";
    u16 buffer[256];
    Rv::StaticUcs2 target(buffer);
    // The source begins with code 0, so the full target length also shows that MakeUpper goes by
    // length and does not stop at a zero.
    cGUITextCreator::MakeUpper(Rv::PureUcs2(source.data(), 256), target);
    ASSERT_EQ(target.length(), 256);
    EXPECT_EQ(std::vector<u16>(buffer, buffer + 256), expected);
    // These three codes lie in or beside the mapped ranges but must stay as they are: 0xF7 is the
    // division sign, and the upper case of 0xFF lies outside Latin-1.
    EXPECT_EQ(buffer[0xF7], 0xF7);
    EXPECT_EQ(buffer[0xFE], 0xFE);
    EXPECT_EQ(buffer[0xFF], 0xFF);
  }
  std::setlocale(LC_ALL, saved.c_str());

  // "été" into a target of room for two: cut there.
  const std::u16string ete = u"\u00e9t\u00e9";
  u16 small[3];
  Rv::StaticUcs2 whole(small);
  cGUITextCreator::MakeUpper(view(ete), whole);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(small), 3), u"\u00c9T\u00c9");
  // The second argument limits the room to two although the array holds three, so "abc" is cut
  // after its second letter.
  Rv::StaticUcs2 two(small, 2);
  cGUITextCreator::MakeUpper(view(u"abc"), two);
  EXPECT_EQ(two.length(), 2);
}

}  // namespace
