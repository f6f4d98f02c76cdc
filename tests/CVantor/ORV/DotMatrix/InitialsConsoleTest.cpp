// The initials console: the offered characters and the wheel, entering,
// deleting and confirming with injected controls, the texts it emits, the
// operator-menu mode and nudging around an entry, its drawing (and how it
// looks on the display), and its safe forms for short sets, long entries
// and loaded states.
#include "DotMatrix/InitialsConsole.h"

#include "support/AllocationCounter.h"
#include "support/DotMatrixDoubles.h"
#include "support/GoldenImage.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include "Dotmatrix/DotMatrixDisplay.h"
#include "Dotmatrix/DotMatrixMovie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rvtest::EntryTable;
using rvtest::LitBox;

namespace {

using Log = std::vector<std::string>;

// Glyphs 6 dots square (8 with the transparent outline), advance 8: the
// letters A to G in half dots, "#" never drawn, and its stand-in 0xAB a
// block of full dots.
std::string sheet() {
  const char* const letters[7][6] = {
      {"..11..", ".1..1.", "1....1", "111111", "1....1", "1....1"},  // A
      {"11111.", "1....1", "11111.", "1....1", "1....1", "11111."},  // B
      {".1111.", "1....1", "1.....", "1.....", "1....1", ".1111."},  // C
      {"1111..", "1...1.", "1....1", "1....1", "1...1.", "1111.."},  // D
      {"111111", "1.....", "11111.", "1.....", "1.....", "111111"},  // E
      {"111111", "1.....", "11111.", "1.....", "1.....", "1....."},  // F
      {".1111.", "1.....", "1..111", "1....1", "1....1", ".1111."},  // G
  };
  std::string s;
  for (int l = 0; l < 7; ++l) {
    s += std::string("glyph '") + char('A' + l) + "' advance 8\n";
    for (const char* row : letters[l]) s += std::string(row) + "\n";
  }
  s += "glyph 35 advance 8\n";
  for (int r = 0; r < 6; ++r) s += "1.1.1.\n";
  s += "glyph 171 advance 8\n";
  for (int r = 0; r < 6; ++r) s += "222222\n";
  return s;
}

// The selector: a bracket two cells wide, open at the top.
const char* const kSelector =
    "frame\n"
    "1              1\n1              1\n1              1\n1              1\n"
    "1              1\n1              1\n1              1\n1111111111111111\n";

std::string text(const Rv::PureUcs2& s) {
  std::string out;
  for (s32 i = 0; i < s.length(); ++i) out += char(s[i]);
  return out;
}

constexpr u32 kEnter = 1, kBack = 2, kRight = 0x10, kLeft = 0x40;

// A table with the console I (Chars C, font F, selector S), drawn through
// the DMING D; I's signals are recorded.
struct Rig {
  explicit Rig(const std::string& chars = "ABCDEFG#", const std::string& lines = "") {
    ok = table.build({"Font", "DMING", "InitialsConsole", "String", "DotmatrixAnimation"},
                     "F = obj(0, \"F\")\nF.font_file = \"f.dmf\"\nF.Border = \"Transparent\"\n"
                     "D = obj(1, \"D\")\nS = obj(4, \"S\")\nC = obj(3, \"C\")\nC.Value = \"" +
                         chars +
                         "\"\nI = obj(2, \"I\")\nI.Chars = C\nI.selectableFont = F\nI.selector = S\n"
                         "D.connect(\"render\", I, \"render\")\n" +
                         lines);
    if (!ok) return;
    rvtest::loadFont(*table.as<VTFont>("F"), sheet());
    rvtest::loadMovie(*table.as<DotmatrixAnimation>("S"), kSelector);
    recorder = rvtest::SignalRecorder::Add(table);
    recorder->Watch(&console());
  }
  InitialsConsole& console() { return *table.as<InitialsConsole>("I"); }
  // One frame of queue 2 with these buttons pressed and the axis.
  void press(u32 pressed, f32 axis = 0.0f, f32 previousAxis = 0.0f) {
    table.input = {pressed, axis, previousAxis};
    table.ProcessQueue(kVTProcessResources, 1.0f / 60.0f);
    table.input = {};
  }
  void start() {
    console().OngetInitial();
    take();
  }
  std::string offered() { return text(console().Offered()); }
  std::string selected() { return std::string(1, offered()[std::size_t(*console().GetX())]); }
  Log take() { return recorder->Take(); }
  LitBox draw() {
    table.as<DMING>("D")->OnsetOn();
    table.frame();
    return rvtest::lit(table.device);
  }

  EntryTable table;
  rvtest::SignalRecorder* recorder = nullptr;
  bool ok = false;
};

TEST(InitialsConsole, OffersTheDeleteCharacterOnlyOnceSomethingIsEntered) {
  Rig rig;
  ASSERT_TRUE(rig.ok);
  rig.start();
  EXPECT_EQ(rig.offered(), "ABCDEFG");
  rig.press(kLeft);
  EXPECT_EQ(*rig.console().GetX(), 6);
  EXPECT_EQ(rig.take(), (Log{"I.needTextPos(8)"}));
  rig.press(kEnter);
  EXPECT_EQ(rig.offered(), "ABCDEFG#");
  rig.take();
  rig.press(kRight);
  EXPECT_EQ(rig.selected(), "#");
  EXPECT_EQ(rig.take(), (Log{"I.needTextPos(-8)"}));
  rig.press(kRight);
  EXPECT_EQ(rig.selected(), "A");
  // The other bits of each side (right: 0x20 and 0x4000, left: 0x80 and
  // 0x2000) turn the wheel too; right acts before left in one frame.
  for (u32 bits : {0x20u, 0x4000u}) {
    rig.press(bits);
    EXPECT_EQ(rig.selected(), "B") << bits;
    rig.press(kLeft);
  }
  for (u32 bits : {0x80u, 0x2000u}) {
    rig.press(bits);
    EXPECT_EQ(rig.selected(), "#") << bits;
    rig.press(kRight);
  }
  rig.take();
  rig.press(kRight | kLeft);
  EXPECT_EQ(rig.selected(), "A");
  EXPECT_EQ(rig.take(), (Log{"I.needTextPos(-8)", "I.needTextPos(8)"}));
}

TEST(InitialsConsole, EnteringThreeInitialsThenConfirming) {
  Rig rig;
  ASSERT_TRUE(rig.ok);
  rig.console().OngetInitial();
  EXPECT_EQ(rig.take(), (Log{"I.initialCrusor(\"_\")", "I.initial(\" --\")", "I.activated"}));
  EXPECT_EQ(rig.table.modes, (std::vector<s32>{2}));
  EXPECT_FALSE(rig.table.nudge);
  EXPECT_TRUE(*rig.console().GetprocessEnabled());

  rig.press(kEnter);
  EXPECT_EQ(rig.take(), (Log{"I.initialCrusor(\"A_\")", "I.initial(\"A -\")"}));
  rig.press(kRight);
  rig.press(kEnter);
  EXPECT_EQ(rig.take(), (Log{"I.needTextPos(-8)", "I.initialCrusor(\"AB_\")", "I.initial(\"AB \")"}));
  rig.press(kRight);
  rig.press(kEnter);
  EXPECT_EQ(rig.take(), (Log{"I.needTextPos(-8)", "I.initialCrusor(\"\")", "I.initial(\"ABC\")"}));
  EXPECT_EQ(text(*rig.console().GetName()), "ABC");
  // The confirmation shows: the wheel stands still.
  rig.press(kRight);
  rig.press(kLeft, -1.0f, 0.0f);
  EXPECT_EQ(rig.take(), (Log{}));
  EXPECT_EQ(rig.selected(), "C");
  rig.press(kEnter);
  EXPECT_EQ(rig.take(), (Log{"I.done", "I.initial(\"ABC\")", "I.deactivated"}));
  EXPECT_EQ(rig.table.modes, (std::vector<s32>{2, 0}));
  EXPECT_FALSE(rig.table.nudge);  // left to the table's logic
  EXPECT_FALSE(*rig.console().GetprocessEnabled());
  // Closed: the controls do nothing.
  rig.press(kEnter);
  EXPECT_EQ(rig.take(), (Log{}));
}

TEST(InitialsConsole, BackAndTheDeleteCharacterRemoveTheLastInitial) {
  Rig rig;
  ASSERT_TRUE(rig.ok);
  rig.start();
  // Nothing entered: back changes nothing and emits nothing.
  rig.press(kBack);
  EXPECT_EQ(rig.take(), (Log{}));
  for (int i = 0; i < 3; ++i) {
    rig.press(kEnter);
    rig.press(kRight);
  }
  rig.take();
  // Back on the confirmation returns to the wheel with two initials.
  rig.press(kBack);
  EXPECT_EQ(rig.take(), (Log{"I.initialCrusor(\"AB_\")", "I.initial(\"AB \")"}));
  EXPECT_EQ(text(rig.console().Entry()), "AB");
  // Confirming on "#" deletes and never appends it.
  rig.console().SetX(7);
  rig.press(kEnter);
  EXPECT_EQ(rig.take(), (Log{"I.initialCrusor(\"A_\")", "I.initial(\"A -\")"}));
  EXPECT_EQ(text(rig.console().Entry()), "A");
  // On "#" when back empties the entry: the new last offered character.
  rig.press(kBack);
  EXPECT_EQ(text(rig.console().Entry()), "");
  EXPECT_EQ(rig.selected(), "G");
  // A cancel reports the empty initials and closes.
  rig.press(kEnter);
  rig.take();
  rig.console().Oncancel();
  EXPECT_EQ(rig.take(), (Log{"I.initial(\"\")", "I.deactivated"}));
  EXPECT_EQ(rig.table.modes, (std::vector<s32>{2, 0}));
}

TEST(InitialsConsole, TheAxisTurnsTheWheelWhenItCrossesTheThreshold) {
  struct Case {
    f32 previous, now;
    int x;  // X after the frame, from 3
  };
  const Case cases[] = {
      {0.5f, 0.95f, 4}, {0.95f, 0.97f, 3}, {0.9f, 0.91f, 4},   {0.9f, 0.9f, 3},
      {-0.5f, -0.95f, 2}, {-0.95f, -0.97f, 3}, {-0.9f, -0.91f, 2}, {-0.9f, -0.9f, 3},
  };
  for (const Case& c : cases) {
    Rig rig;
    ASSERT_TRUE(rig.ok);
    rig.start();
    rig.console().SetX(3);
    rig.press(0, c.now, c.previous);
    EXPECT_EQ(*rig.console().GetX(), c.x) << c.previous << " -> " << c.now;
  }
}

TEST(InitialsConsole, DrawsTheWheelInItsWindowWithTheSelector) {
  Rig rig;
  ASSERT_TRUE(rig.ok);
  rig.start();
  rig.draw();
  const DotMatrixDevice& device = rig.table.device;
  // Nine cells of 8 dots from column 0; the middle one (A) at 32.
  EXPECT_TRUE(rvtest::lit(device, 72, 18, 127, 31).empty());
  EXPECT_EQ(rvtest::lit(device, 0, 18, 71, 23).firstColumn, 0);
  EXPECT_EQ(rvtest::lit(device, 32, 18, 37, 23).firstColumn, 32);
  EXPECT_EQ(device.presentBuffer[34 + 128 * 18], 1);  // the top of A
  EXPECT_EQ(device.presentBuffer[32 + 128 * 18], 0);
  EXPECT_TRUE(rvtest::lit(device, 0, 0, 127, 17).empty());
  // The selector at column 28, row 18.
  const LitBox selector = rvtest::lit(device, 0, 24, 127, 31);
  EXPECT_EQ(selector.firstColumn, 28);
  EXPECT_EQ(selector.lastColumn, 43);
  EXPECT_EQ(selector.lastRow, 25);
  // Pos shifts every cell left; "#" is drawn as 0xAB, three dots further.
  rig.console().OntextPos(3);
  rig.press(kEnter);
  rig.console().SetX(7);
  rig.console().OntextPos(0);
  rig.draw();
  EXPECT_EQ(device.presentBuffer[29 + 128 * 18], 2);
  EXPECT_EQ(device.presentBuffer[34 + 128 * 23], 2);
  EXPECT_EQ(device.presentBuffer[35 + 128 * 18], 0);
  rig.console().OntextPos(3);
  rig.console().SetX(0);
  rig.draw();
  EXPECT_EQ(device.presentBuffer[31 + 128 * 18], 1);  // the top of A, 3 dots left
}

TEST(InitialsConsole, FramesOfTheWheelAllocateNothing) {
  Rig rig;
  ASSERT_TRUE(rig.ok);
  rig.start();
  rig.press(kEnter);
  rig.draw();
  rig.draw();
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 30; ++i) {
    rig.console().OntextPos(i % 8);
    rig.press(0, 0.5f, 0.5f);
    rig.table.frame();
  }
  EXPECT_EQ(counter.stop(), 0);
}

TEST(InitialsConsole, TheConfirmationBlinksCentredInTheWindow) {
  Rig rig("ABCDEFG#", "I.initialLenght = 1\n");
  ASSERT_TRUE(rig.ok);
  rig.start();
  rig.press(kEnter);
  // Left of the selector: the blinking text alone.
  std::string seen;
  for (int turn = 1; turn <= 20; ++turn) {
    rig.draw();
    seen += rvtest::lit(rig.table.device, 0, 18, 27, 23).empty() ? '-' : '+';
  }
  EXPECT_EQ(seen, "---------++++++++++-");
  // "Save?" in five fallback glyphs of 8 (40 dots), centred in the 72-dot
  // window.
  for (int turn = 21; turn <= 30; ++turn) rig.draw();
  EXPECT_EQ(rvtest::lit(rig.table.device, 0, 18, 127, 23).firstColumn, 16);
  EXPECT_EQ(text(rig.console().GetDoneText()), "Save?");
}

TEST(InitialsConsole, ShortSetsLongEntriesAndLoadsStaySafe) {
  // Two characters wrap round the nine cells of the wheel.
  {
    Rig rig("AB#");
    ASSERT_TRUE(rig.ok);
    rig.start();
    EXPECT_EQ(rig.offered(), "AB");
    EXPECT_FALSE(rig.draw().empty());
    EXPECT_EQ(rig.table.device.presentBuffer[2 + 128 * 18], 1);  // cell -4: A
    rig.press(kLeft);
    EXPECT_EQ(rig.selected(), "B");
  }
  // A set that offers nothing starts no entry; nor does a missing set.
  for (const char* lines : {"", "I.Chars = None\n"}) {
    Rig rig("#", lines);
    ASSERT_TRUE(rig.ok);
    rig.console().OngetInitial();
    EXPECT_EQ(rig.take(), (Log{}));
    EXPECT_FALSE(*rig.console().GetprocessEnabled());
    EXPECT_EQ(rig.table.modes, (std::vector<s32>{}));
    rig.press(kEnter | kBack | kLeft | kRight);
    EXPECT_EQ(rig.take(), (Log{}));
    // Nothing to offer: no wheel, the selector alone.
    rig.draw();
    EXPECT_TRUE(rvtest::lit(rig.table.device, 0, 18, 27, 23).empty());
  }
  // initialLenght is held to the 16-character entry.
  {
    Rig rig("ABCDEFG#", "I.initialLenght = 40\n");
    ASSERT_TRUE(rig.ok);
    EXPECT_EQ(rig.console().Length(), 16);
    rig.start();
    for (int i = 0; i < 20; ++i) rig.press(kEnter);
    EXPECT_EQ(text(*rig.console().GetName()), "AAAAAAAAAAAAAAAA");
    EXPECT_FALSE(*rig.console().GetprocessEnabled());
    EXPECT_EQ(rig.table.modes, (std::vector<s32>{2, 0}));
  }
  // A load during an entry goes on from the loaded initials, in mode 2
  // with nudging off.
  {
    Rig rig;
    ASSERT_TRUE(rig.ok);
    rig.start();
    rig.press(kEnter);
    rig.press(kRight);
    rig.press(kEnter);
    const std::vector<u8> saved = rig.table.save();
    rig.console().Oncancel();
    rig.table.nudge = true;
    rig.take();
    ASSERT_TRUE(rig.table.load(saved));
    EXPECT_EQ(rig.take(), (Log{"I.initialCrusor(\"AB_\")", "I.initial(\"AB \")"}));
    EXPECT_FALSE(rig.table.nudge);
    EXPECT_EQ(rig.table.modes.back(), 2);
    EXPECT_TRUE(*rig.console().GetprocessEnabled());
    rig.press(kEnter);
    EXPECT_EQ(text(*rig.console().GetName()), "ABB");
  }
  // A reset returns to idle with empty initials.
  {
    Rig rig;
    ASSERT_TRUE(rig.ok);
    rig.start();
    rig.press(kEnter);
    rig.press(kRight);
    rig.console().OntextPos(5);
    rig.console().Reset();
    EXPECT_EQ(text(*rig.console().GetName()), "");
    EXPECT_EQ(*rig.console().GetX(), 0);
    EXPECT_EQ(*rig.console().GetPos(), 0);
    EXPECT_FALSE(*rig.console().GetprocessEnabled());
  }
}

TEST(InitialsConsoleSeen, TheWheelWithTwoInitials) {
  Rig rig;
  ASSERT_TRUE(rig.ok);
  rig.start();
  rig.press(kEnter);
  rig.press(kRight);
  rig.press(kEnter);
  rig.press(kRight);
  rig.draw();
  DotMatrixDisplay* display = rig.table.device.createDisplay();
  display->prepare(1);
  display->renderDots(rig.table.device.presentBuffer, rig.table.display()->GetPalette());
  const int width = 128 + 6, height = 32 + 6;
  std::vector<u8> rgba;
  for (int y = 0; y < height; ++y) {
    const u8* row = display->pixels() + y * DotMatrixDisplay::kRowPitch;
    rgba.insert(rgba.end(), row, row + width * 4);
  }
  EXPECT_TRUE(rvtest::matchesGolden("dmd_initials", rgba, width, height, 0));
}

}  // namespace
