// A table rule's event seen on the display: an emitter fires an event
// whose message template makes "BALL $" with the emitter's data, drawn by
// the display object's frame and refreshed into the display picture (dot
// size 1) in colour preset 0.
#include "DotMatrix/EventEmiter.h"

#include "support/DotMatrixDoubles.h"
#include "support/GoldenImage.h"
#include "support/HostStubs.h"

#include "Dotmatrix/DotMatrixDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Capitals B, A, L and the digit 3, 5 x 7 dots, advance 6 (the font's
// space is 6 dots wide too).
std::string sheet() {
  const std::vector<std::pair<std::string, std::vector<std::string>>> glyphs = {
      {"'B'", {"2222.", "2...2", "2...2", "2222.", "2...2", "2...2", "2222."}},
      {"'A'", {".222.", "2...2", "2...2", "22222", "2...2", "2...2", "2...2"}},
      {"'L'", {"2....", "2....", "2....", "2....", "2....", "2....", "22222"}},
      {"'3'", {"2222.", "....2", "....2", ".222.", "....2", "....2", "2222."}},
  };
  std::string s;
  for (const auto& [code, rows] : glyphs) {
    s += "glyph " + code + " advance 6\n";
    for (const std::string& row : rows) s += row + "\n";
  }
  return s;
}

TEST(EventSeen, AnEmittedEventShowsItsTemplatesText) {
  rvtest::TestHostInterface host;
  // Whichever way the lookup's flag is read.
  host.englishTexts["K"] = host.localizedTexts["K"] = "BALL $";
  rvtest::ScopedHostInterface scoped(&host);
  rvtest::DisplayTable table;
  table.SetLocalize(false);
  ASSERT_TRUE(table.build({"Font", "DMInterface", "Message", "Event", "EventEmiter"},
                          "F = obj(0, \"F\")\nF.font_file = \"f.dmf\"\nF.Border = \"Transparent\"\nF.space2 = 6\n"
                          "I = obj(1, \"I\")\nM = obj(2, \"M\")\nM.font = F\nM.msg = \"K\"\n"
                          "M.horizontal = \"Center\"\nM.vertical = \"Center\"\nM.time = 0\n"
                          "E = obj(3, \"E\")\nE.msg = M\nX = obj(4, \"X\")\nX.key = E\nX.DMI = I\n"
                          "X.data = \"3\"\n"));
  rvtest::loadFont(*table.as<VTFont>("F"), sheet());
  table.SetTime(0.0f);
  table.as<EventEmiter>("X")->Onemit();
  table.frame();
  EXPECT_EQ(table.state.current, table.obj("I"));
  const rvtest::LitBox box = rvtest::lit(table.device);
  // 6 glyphs of 6 dots (the last one's sixth column empty) centred.
  EXPECT_EQ(box.lastColumn - box.firstColumn + 1, 35);

  DotMatrixDisplay* display = table.device.createDisplay();
  display->prepare(1);
  display->renderDots(table.device.presentBuffer, table.display()->GetPalette());
  std::vector<u8> rgba;
  for (int y = 0; y < 32 + 6; ++y) {
    const u8* row = display->pixels() + y * DotMatrixDisplay::kRowPitch;
    rgba.insert(rgba.end(), row, row + (128 + 6) * 4);
  }
  EXPECT_TRUE(rvtest::matchesGolden("dmd_event_ball3", rgba, 128 + 6, 32 + 6, 0));
}

}  // namespace
