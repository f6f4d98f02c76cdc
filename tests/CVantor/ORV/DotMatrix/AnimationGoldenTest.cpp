// An animation seen on the display: played on an interface through an
// event, advanced to its frame 5 by the device, drawn by the display
// object's frame into the present buffer and refreshed into the display
// picture (dot size 1) in colour preset 0.
#include "DotMatrix/DMInterface.h"
#include "DotMatrix/DotmatrixAnimation.h"
#include "DotMatrix/Event.h"

#include "support/DotMatrixDoubles.h"
#include "support/GoldenImage.h"

#include "Dotmatrix/DotMatrixDisplay.h"
#include "Dotmatrix/DotMatrixMovie.h"

#include "lib/DmdWriter.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rvtest::DisplayTable;

namespace {

// Eight frames of ASCII art: frame k is a box of full dots, rimmed with half
// dots, that moves 12 columns right per frame, with k + 1 half dots in a
// row under it.
std::string movieSheet() {
  std::string sheet;
  for (int k = 0; k < 8; ++k) {
    sheet += "frame\n";
    for (int y = 0; y < 32; ++y) {
      std::string row(128, '.');
      for (int x = 0; x < 128; ++x) {
        const int left = 12 * k, right = left + 19;
        if (y >= 4 && y <= 23 && x >= left && x <= right) {
          row[std::size_t(x)] = (y == 4 || y == 23 || x == left || x == right) ? '1' : '2';
        }
        if (y == 28 && x >= 2 && x < 2 + 3 * (k + 1) && (x - 2) % 3 != 2) row[std::size_t(x)] = '1';
      }
      sheet += row + "\n";
    }
  }
  return sheet;
}

TEST(DotmatrixAnimationSeen, FrameFiveOfAPlayedAnimation) {
  DisplayTable table;
  ASSERT_TRUE(table.build({"ScoreBoard", "DMInterface", "DotmatrixAnimation", "Event"},
                          "board = obj(0, \"board\")\nI = obj(1, \"I\")\nI.priorityDelta = 50\n"
                          "A = obj(2, \"A\")\nE = obj(3, \"E\")\nE.animation = A\n"));
  DotmatrixAnimation& anim = *table.as<DotmatrixAnimation>("A");
  ASSERT_NE(anim.movie, nullptr);
  std::vector<RvTools::DmdImage> frames;
  std::vector<u8> bytes;
  std::string error;
  ASSERT_TRUE(RvTools::parseDmdSheetFrames(movieSheet(), frames, error)) << error;
  ASSERT_TRUE(RvTools::writeDmdMovie(frames, bytes, error)) << error;
  Rv::MemoryInputStream in(bytes.data(), static_cast<s32>(bytes.size()));
  anim.movie->read(in);
  anim.PostInitialize();
  ASSERT_EQ(anim.movie->frameCount(), 8);

  table.as<DMInterface>("I")->ProcessEvent(table.as<Event>("E"), VTUcs2());
  ASSERT_TRUE(anim.IsPlaying());
  // Five frame times and a half at 15 fps.
  table.device.process(5.5f / 15.0f);
  ASSERT_EQ(anim.ShownFrame(), 5);
  table.frame();
  EXPECT_EQ(table.state.current, table.as<DMInterface>("I"));

  DotMatrixDisplay* display = table.device.createDisplay();
  display->prepare(1);
  display->renderDots(table.device.presentBuffer, table.display()->GetPalette());
  const int width = 128 + 6, height = 32 + 6;
  std::vector<u8> rgba;
  for (int y = 0; y < height; ++y) {
    const u8* row = display->pixels() + y * DotMatrixDisplay::kRowPitch;
    rgba.insert(rgba.end(), row, row + width * 4);
  }
  EXPECT_TRUE(rvtest::matchesGolden("dmd_animation_frame5", rgba, width, height, 0));
}

}  // namespace
