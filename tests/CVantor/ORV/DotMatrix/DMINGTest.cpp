// Immediate drawing: the DMING's turns (on, off, priority, hiding what lies
// below, reset), the placement, blinking and scrolling of its texts, and
// the two ready-made receivers, DMING_Text and DMING_Animation.
#include "DotMatrix/DMING.h"
#include "DotMatrix/DMINGText.h"

#include "support/AllocationCounter.h"
#include "support/DotMatrixDoubles.h"
#include "support/TableDoubles.h"

#include "Dotmatrix/DotMatrixMovie.h"

#include "Engine/VTInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rvtest::DisplayTable;
using rvtest::LitBox;

namespace {

// Glyphs 6 dots high (8 with the font's transparent outline, the text's
// height): 'x' 10 dots wide, 'i' 1 dot wide; 'a' to 'z' other
// than these are 'x'-wide blocks of half dots (AllCaps makes capitals of
// them, which the font has as 3-dot blocks).
std::string sheet() {
  std::string s;
  auto glyph = [&s](const std::string& code, int width, char dot) {
    s += "glyph " + code + " advance " + std::to_string(width) + "\n";
    for (int r = 0; r < 6; ++r) s += std::string(std::size_t(width), dot) + "\n";
  };
  glyph("'x'", 10, '2');
  glyph("'i'", 1, '2');
  for (char c = 'A'; c <= 'Z'; ++c) glyph(std::string("'") + c + "'", 3, '2');
  for (char c = 'a'; c <= 'z'; ++c) {
    if (c != 'x' && c != 'i') glyph(std::string("'") + c + "'", 10, '1');
  }
  return s;
}

VTUcs2 ucs2(const std::string& s) {
  VTUcs2 out;
  out.Set(s.c_str());
  return out;
}

// A table with a font F, a DMING D whose render goes to the DMING_Text T,
// and whatever the test adds.
struct Rig {
  explicit Rig(const std::string& lines = "", const std::string& text = "T.font = F\n") {
    ok = table.build({"Font", "DMING", "DMING_Text", "DMING_Animation", "DotmatrixAnimation", "ResourceOwnerBase",
                      "DisplayProbe"},
                     "F = obj(0, \"F\")\nF.font_file = \"f.dmf\"\nF.Border = \"Transparent\"\n"
                     "D = obj(1, \"D\")\nT = obj(2, \"T\")\n" +
                         text + "D.connect(\"render\", T, \"render\")\n" + lines);
    if (ok) rvtest::loadFont(*table.as<VTFont>("F"), sheet());
  }
  DMING& d() { return *table.as<DMING>("D"); }
  DMING_Text& t() { return *table.as<DMING_Text>("T"); }
  LitBox frame() {
    table.frame();
    return rvtest::lit(table.device);
  }

  DisplayTable table;
  bool ok = false;
};

TEST(DMING, TextAtPlacesByItsCodes) {
  struct Case {
    const char* x;
    const char* y;
    const char* text;
    int clipWidth;
    int rightXLimit;
    int first, last, row;  // lit columns and first lit row; first -1: nothing drawn
  };
  const Case cases[] = {
      {"r", "0", "xxxx", 128, 0, 88, 127, 0},         // lower case "R"
      {"R", "0", "xxxx", 128, 100, 100, 127, 0},      // at least the limit
      {"C", "0", "xxx", 128, 0, 49, 78, 0},           // centred on the display
      {"C", "0", "xxx", 20, 0, 0, 19, 0},             // wider than its window
      {"C", "0", "x", 20, 40, 40, 49, 0},             // centred, then the limit
      {"L", "T", "x", 128, 0, 0, 9, 0},               //
      {"12", "U", "x", 128, 0, 12, 21, 0},            //
      {"-5", "0", "xxx", 128, 0, 0, 24, 0},           // not clamped
      {"0x10", "0", "x", 128, 0, 16, 25, 0},          // C integers
      {"Q", "0", "xxx", 128, 0, 0, 29, 0},            // unknown: column 0
      {"0", "B", "x", 128, 0, 0, 9, 24},              // 32 - 8
      {"0", "d", "x", 128, 0, 0, 9, 24},              //
      {"0", "7", "x", 128, 0, 0, 9, 7},               //
      {"0", "C", "x", 128, 0, -1, -1, 0},             // no vertical centring
      {"00000000000000042", "0", "x", 128, 0, 4, 13, 0},  // cut to 16 characters (octal 4)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + " " + c.y + " " + c.text + " " + std::to_string(c.clipWidth));
    Rig rig(std::string("T.x = \"") + c.x + "\"\nT.y = \"" + c.y + "\"\nT.msg = \"" + c.text + "\"\nT.clipWidth = " +
            std::to_string(c.clipWidth) + "\nT.RightXLimit = " + std::to_string(c.rightXLimit) + "\n");
    ASSERT_TRUE(rig.ok);
    rig.d().OnsetOn();
    const LitBox box = rig.frame();
    if (c.first < 0) {
      EXPECT_TRUE(box.empty());
      continue;
    }
    EXPECT_EQ(box.firstColumn, c.first);
    EXPECT_EQ(box.lastColumn, c.last);
    EXPECT_EQ(box.firstRow, c.row);
  }
}

TEST(DMING, BlinkingShowsOnEveryOtherTenTurnsAndOnlyWhenTheTextFits) {
  // Turns 1 to 9 hidden, 10 to 19 shown, 20 to 29 hidden; a text exactly
  // as wide as its window takes the scrolling path and never blinks.
  struct Case {
    int clipWidth;
    std::string expected;
  };
  const Case cases[] = {
      {31, "---------++++++++++----------+"},
      {30, "++++++++++++++++++++++++++++++"},
  };
  for (const Case& c : cases) {
    Rig rig("T.msg = \"xxx\"\nT.blink = True\nT.clipWidth = " + std::to_string(c.clipWidth) + "\n");
    ASSERT_TRUE(rig.ok);
    rig.d().OnsetOn();
    std::string seen;
    for (int turn = 1; turn <= 30; ++turn) seen += rig.frame().empty() ? '-' : '+';
    EXPECT_EQ(seen, c.expected) << c.clipWidth;
  }
  // The count runs on across setOff and setOn.
  Rig rig("T.msg = \"xxx\"\nT.blink = True\nT.clipWidth = 31\n");
  ASSERT_TRUE(rig.ok);
  rig.d().OnsetOn();
  for (int turn = 1; turn <= 9; ++turn) rig.frame();
  rig.d().SlotHandlersetOff();
  rig.frame();
  rig.d().OnsetOn();
  EXPECT_FALSE(rig.frame().empty());
  EXPECT_EQ(rig.d().GetDisplayCount(), 10);
}

TEST(DMING, ScrollsBackAndForthFromSetOn) {
  // 30 full dots then 10 half dots in a 20-dot window at column 10, with a
  // period of 2 s: column 25 shows a full dot while the start is in view
  // and a half dot when the end is.
  Rig rig("T.msg = \"xxxa\"\nT.x = 10\nT.clipWidth = 20\nT.scroll_time = 2.0\n");
  ASSERT_TRUE(rig.ok);
  auto at = [&rig](float time) {
    rig.table.SetTime(time);
    rig.table.frame();
    return int(rig.table.device.presentBuffer[25 + 128 * 3]);
  };
  rig.table.SetTime(5.0f);
  rig.d().OnsetOn();
  EXPECT_EQ(*rig.d().GetStartTime(), 5.0f);
  EXPECT_EQ(at(5.0f), 2);
  const LitBox box = rvtest::lit(rig.table.device);
  EXPECT_EQ(box.firstColumn, 10);
  EXPECT_EQ(box.lastColumn, 29);
  EXPECT_EQ(at(6.0f), 1);
  EXPECT_EQ(at(7.0f), 2);
  // setOn again restarts.
  EXPECT_EQ(at(8.0f), 1);
  rig.d().OnsetOn();
  EXPECT_EQ(at(8.0f), 2);
  // The offsets: rests at both ends (the factor 1.2), a period of 0 keeps
  // the start.
  EXPECT_EQ(DMING::ScrollOffset(0.0f, 2.0f, 20, 40), 0);
  EXPECT_EQ(DMING::ScrollOffset(0.1f, 2.0f, 20, 40), 0);
  EXPECT_EQ(DMING::ScrollOffset(0.5f, 2.0f, 20, 40), 10);
  EXPECT_EQ(DMING::ScrollOffset(0.9f, 2.0f, 20, 40), 20);
  EXPECT_EQ(DMING::ScrollOffset(1.0f, 2.0f, 20, 40), 20);
  EXPECT_EQ(DMING::ScrollOffset(0.0f, 0.0f, 20, 40), 0);
  EXPECT_EQ(DMING::ScrollOffset(0.7f, 0.0f, 20, 40), 0);
}

TEST(DMING, StartsOffTakesTheOwnersPriorityAndHidesWhatLiesBelow) {
  // D (owner 40 + 2, Run set in the skeleton) draws T; E (2, no owner) has
  // nothing connected; the probe P lies below both.
  Rig rig("O = obj(5, \"O\")\nO.priority = 40\nD.Owner = O\nD.priorityDelta = 2\nD.Run = True\n"
          "P = obj(6, \"P\")\nP.Priority = 1\nP.draws = True\n"
          "E = obj(1, \"E\")\nE.priorityDelta = 2\nE.Run = True\n");
  ASSERT_TRUE(rig.ok);
  DMING& e = *rig.table.as<DMING>("E");
  EXPECT_FALSE(*rig.d().GetRun());
  EXPECT_FALSE(*e.GetRun());
  EXPECT_EQ(*rig.d().GetPriority(), 42);
  EXPECT_EQ(*e.GetPriority(), 2);
  EXPECT_EQ(rig.table.listed(), (std::vector<std::string>{}));

  rig.table.as<DMInterfaceBase>("P")->On();
  e.OnsetOn();
  rig.d().OnsetOn();
  EXPECT_EQ(rig.table.listed(), (std::vector<std::string>{"D", "E", "P"}));
  // D draws (nothing: T has no text) and ends the walk.
  DisplayTable::log().clear();
  rig.frame();
  EXPECT_EQ(DisplayTable::log(), (std::vector<std::string>{"P.process"}));
  EXPECT_EQ(rig.table.state.current, &rig.d());
  // E, with no receiver, hides P just the same.
  rig.d().SlotHandlersetOff();
  DisplayTable::log().clear();
  rig.frame();
  EXPECT_EQ(DisplayTable::log(), (std::vector<std::string>{"P.process"}));
  EXPECT_EQ(rig.table.state.current, &e);
  // Without stopProcess the lower interfaces still display.
  e.OnsetStopProcess(false);
  DisplayTable::log().clear();
  rig.frame();
  EXPECT_EQ(DisplayTable::log(), (std::vector<std::string>{"P.process", "P.display"}));
  EXPECT_EQ(rig.table.state.current, rig.table.obj("P"));
}

TEST(DMING, ResetLoadsTheSnapshotAndLeavesItOff) {
  Rig rig("D.priorityDelta = 7\n");
  ASSERT_TRUE(rig.ok);
  rig.table.SetTime(3.0f);
  rig.d().OnsetOn();
  rig.d().SetPriority(90);
  ASSERT_EQ(rig.table.listed(), (std::vector<std::string>{"D"}));
  rig.d().Reset();
  EXPECT_FALSE(*rig.d().GetRun());
  EXPECT_EQ(*rig.d().GetPriority(), 7);
  EXPECT_EQ(*rig.d().GetStartTime(), 0.0f);
  EXPECT_EQ(rig.table.listed(), (std::vector<std::string>{}));
}

TEST(DMING, DrawAnimXYShowsTheMoviesCurrentFrame) {
  // Frame k lights column k of row 0; the frames sit at (2, 3).
  std::string frames;
  for (int k = 0; k < 9; ++k) frames += "frame width 9\n" + std::string(std::size_t(k), ' ') + "2\n";
  Rig rig("A = obj(4, \"A\")\nN = obj(3, \"N\")\nN.anim = A\nN.x = \"2\"\nN.y = \"3\"\n"
          "D.connect(\"render\", N, \"render\")\n");
  ASSERT_TRUE(rig.ok);
  DotmatrixAnimation& anim = *rig.table.as<DotmatrixAnimation>("A");
  rvtest::loadMovie(anim, frames);
  rig.d().OnsetOn();
  const struct {
    float position;
    int frame;
  } cases[] = {{7.9f, 7}, {0.5f, 0}, {1.0f, 1}, {40.0f, 8}};
  for (const auto& c : cases) {
    anim.movie->m_position = c.position;
    const LitBox box = rig.frame();
    EXPECT_EQ(box.firstColumn, 2 + c.frame) << c.position;
    EXPECT_EQ(box.firstRow, 3) << c.position;
  }
}

TEST(DMING_Text, TheWindowReachesTheRightEdgeUnlessConfigured) {
  struct Case {
    const char* lines;
    s64 clipWidth;       // after initialization
    s64 afterSetX50;
  };
  const Case cases[] = {
      {"", 128, 78},                       // the default
      {"T.x = \"C\"\n", 128, 78},          // a code reads as 0
      {"T.x = 40\n", 88, 78},
      {"T.clipWidth = -1\n", 128, 78},
      {"T.clipWidth = 60\n", 60, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Rig rig(c.lines);
    ASSERT_TRUE(rig.ok);
    EXPECT_EQ(*rig.t().GetclipWidth(), c.clipWidth);
    EXPECT_EQ(*rig.t().GetclipHeight(), 32);
    rig.t().OnsetX(50);
    EXPECT_EQ(*rig.t().GetclipWidth(), c.afterSetX50);
    EXPECT_EQ(rvtest::toString(*rig.t().Getx()), "50");
  }
}

TEST(DMING_Text, DrawsCentredOrScrollingInItsWindow) {
  // "C" with the default window: centred on the display.
  Rig centred("T.msg = \"xxx\"\nT.x = \"C\"\n");
  ASSERT_TRUE(centred.ok);
  centred.d().OnsetOn();
  LitBox box = centred.frame();
  EXPECT_EQ(box.firstColumn, 49);
  EXPECT_EQ(box.lastColumn, 78);
  // At column 40 the window is 88 wide; 100 dots scroll between 40 and
  // 127, showing the text's end half a period (1 s) after setOn.
  Rig scrolling("T.msg = \"xxxxxxxxxx\"\nT.x = 40\n");
  ASSERT_TRUE(scrolling.ok);
  scrolling.d().OnsetOn();
  box = scrolling.frame();
  EXPECT_EQ(box.firstColumn, 40);
  EXPECT_EQ(box.lastColumn, 127);
  scrolling.table.SetTime(0.5f);
  EXPECT_EQ(scrolling.frame().firstColumn, 40);
  EXPECT_EQ(DMING::ScrollOffset(0.5f, 1.0f, 88, 100), 12);
  // An empty text draws nothing.
  Rig empty;
  ASSERT_TRUE(empty.ok);
  empty.d().OnsetOn();
  EXPECT_TRUE(empty.frame().empty());
}

// Keys "hello" -> "bonjour" when localized, "hi" in English.
class KeyHost : public VTInterface {
 public:
  VTUcs2 GetStringU16(const Rv::PureUcs2& key, bool englishOnly) override {
    if (key == ucs2("hello")) return ucs2(englishOnly ? "hi" : "bonjour");
    return VTUcs2::Ref(key);
  }
  bool IsLocalizationEnabled() override { return enabled; }
  bool enabled = true;
};

TEST(DMING_Text, TextsFollowTheDisplayLanguageAndAllCaps) {
  KeyHost host;
  VTInterface* saved = VTInterface::m_Instance;
  VTInterface::m_Instance = &host;
  struct Case {
    bool localize, enabled;
    const char* shown;
  };
  for (const Case& c : {Case{true, true, "bonjour"}, Case{false, true, "hi"}, Case{true, false, "hi"}}) {
    host.enabled = c.enabled;
    DisplayTable table;
    table.SetLocalize(c.localize);
    ASSERT_TRUE(table.build({"Font", "DMING_Text"}, "F = obj(0, \"F\")\nT = obj(1, \"T\")\nT.font = F\nT.msg = \"hello\"\n"));
    DMING_Text& t = *table.as<DMING_Text>("T");
    EXPECT_TRUE(*t.Getmsg() == ucs2(c.shown)) << c.shown;
    // setText, then a table reset: the initial (localised) text again.
    t.OnsetText(ucs2("other"));
    EXPECT_TRUE(*t.Getmsg() == ucs2("other"));
    t.OnsetX(12);
    t.Reset();
    EXPECT_TRUE(*t.Getmsg() == ucs2(c.shown));
    EXPECT_EQ(rvtest::toString(*t.Getx()), "0");
  }
  // An all-capitals font stores what is set in capitals.
  host.enabled = true;
  DisplayTable table;
  ASSERT_TRUE(table.build({"Font", "DMING_Text"},
                          "F = obj(0, \"F\")\nF.AllCaps = True\nT = obj(1, \"T\")\nT.font = F\nT.msg = \"hello\"\n"));
  EXPECT_TRUE(*table.as<DMING_Text>("T")->Getmsg() == ucs2("BONJOUR"));
  table.as<DMING_Text>("T")->OnsetText(ucs2("Save?"));
  EXPECT_TRUE(*table.as<DMING_Text>("T")->Getmsg() == ucs2("SAVE?"));
  VTInterface::m_Instance = saved;
}

TEST(DMING_Text, TheResetSnapshotHoldsEveryValue) {
  // 200 units of text and every other property changed do not fit 128
  // bytes; the snapshot grows to hold them.
  const std::string text(200, 'i');
  Rig rig("T.msg = \"" + text + "\"\nT.x = \"R\"\nT.y = \"B\"\nT.clipWidth = 70\nT.clipHeight = 9\nT.blink = True\n"
          "T.RightXLimit = 3\nT.scroll_time = 4.5\n");
  ASSERT_TRUE(rig.ok);
  EXPECT_GT(rig.t().GetInitialState().GetSize(), 128u);
  rig.t().OnsetText(ucs2("x"));
  rig.t().OnsetX(1);
  rig.t().OnsetY(2);
  rig.t().OnsetBlink(false);
  rig.t().OnsetRightXLimit(0x100000007ll);
  EXPECT_EQ(*rig.t().GetRightXLimit(), 7);
  rig.t().OnsetScrollTime(1.0f);
  rig.t().Reset();
  EXPECT_TRUE(*rig.t().Getmsg() == ucs2(text));
  EXPECT_EQ(rvtest::toString(*rig.t().Getx()), "R");
  EXPECT_EQ(rvtest::toString(*rig.t().Gety()), "B");
  EXPECT_EQ(*rig.t().GetclipWidth(), 70);
  EXPECT_EQ(*rig.t().GetclipHeight(), 9);
  EXPECT_TRUE(*rig.t().Getblink());
  EXPECT_EQ(*rig.t().GetRightXLimit(), 3);
  EXPECT_EQ(*rig.t().Getscroll_time(), 4.5f);
}

TEST(DMING_Animation, PlayRestartsStopHoldsAndRenderShowsTheFrame) {
  std::string frames;
  for (int k = 0; k < 6; ++k) frames += "frame width 6\n" + std::string(std::size_t(k), ' ') + "2\n";
  Rig rig("A = obj(4, \"A\")\nA.fps = 10\nN = obj(3, \"N\")\nN.anim = A\nD.connect(\"render\", N, \"render\")\n",
          "T.font = F\n");
  ASSERT_TRUE(rig.ok);
  DotmatrixAnimation& anim = *rig.table.as<DotmatrixAnimation>("A");
  rvtest::loadMovie(anim, frames);
  DMING_Animation& n = *rig.table.as<DMING_Animation>("N");
  rig.d().OnsetOn();
  const float frameTime = 1.0f / anim.movie->m_fps;
  n.Onplay();
  rig.table.device.process(3.5f * frameTime);
  EXPECT_EQ(anim.ShownFrame(), 3);
  n.Onplay();
  EXPECT_TRUE(anim.IsPlaying());
  EXPECT_EQ(anim.ShownFrame(), 0);
  rig.table.device.process(2.5f * frameTime);
  n.SlotHandlerstop();
  EXPECT_FALSE(anim.IsPlaying());
  rig.table.device.process(2.0f * frameTime);
  EXPECT_EQ(rig.frame().firstColumn, 2);
  n.SlotHandlerstop();
  // setX / setY move it; a reset brings the skeleton's position back.
  n.OnsetX(20);
  n.OnsetY(4);
  LitBox box = rig.frame();
  EXPECT_EQ(box.firstColumn, 22);
  EXPECT_EQ(box.firstRow, 4);
  n.Reset();
  EXPECT_EQ(rvtest::toString(*n.Getx()), "0");
}

TEST(DMING, AFrameOfTextsAllocatesNothing) {
  // Two interfaces, a blinking centred text and a scrolling one.
  Rig rig("T.msg = \"xix\"\nT.x = \"C\"\nT.blink = True\n"
          "E = obj(1, \"E\")\nU = obj(2, \"U\")\nU.font = F\nU.msg = \"xxxxxxxxxxxxxxxx\"\nU.y = \"B\"\n"
          "E.connect(\"render\", U, \"render\")\nE.stopProcess = False\nD.stopProcess = False\n");
  ASSERT_TRUE(rig.ok);
  rig.d().OnsetOn();
  rig.table.as<DMING>("E")->OnsetOn();
  rig.frame();
  rig.frame();
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 30; ++i) {
    rig.table.SetTime(0.1f * float(i));
    rig.table.frame();
  }
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_EQ(rvtest::lit(rig.table.device, 0, 24, 127, 31).lastColumn, 127);
}

}  // namespace
