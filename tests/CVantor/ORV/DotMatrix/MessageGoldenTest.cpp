// Runtime messages seen on the display: queued on an interface, drawn by
// the display object's frame into the present buffer and refreshed into
// the display picture (dot size 1) in colour preset 0.
#include "DotMatrix/Msg.h"

#include "support/DotMatrixDoubles.h"
#include "support/GoldenImage.h"
#include "support/MessageRig.h"

#include "Dotmatrix/DotMatrixDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rvtest::MessageRig;

namespace {

// The display table's frame at engine time t, as a picture.
std::vector<u8> frameAt(rvtest::DisplayTable& table, MessageRig& rig, f32 t) {
  table.SetTime(t);
  table.frame();
  EXPECT_EQ(table.state.current, rig.dmi);
  DotMatrixDisplay* display = rig.device.createDisplay();
  display->prepare(1);
  display->renderDots(rig.device.presentBuffer, rig.display->GetPalette());
  std::vector<u8> rgba;
  for (int y = 0; y < 32 + 6; ++y) {
    const u8* row = display->pixels() + y * DotMatrixDisplay::kRowPitch;
    rgba.insert(rgba.end(), row, row + (128 + 6) * 4);
  }
  return rgba;
}

TEST(RuntimeMessagesSeen, ASwingingTextAtTheFarEndOfItsBand) {
  rvtest::DisplayTable table;
  MessageRig rig(table);
  ASSERT_TRUE(rig.ok);
  table.SetTime(0.0f);
  // 160 dots in the band from column 10 to 109, at half its 5 s swing.
  rig.dmi->AddMsg(rig.makeMsg(MessageRig::letters(40), rig.makeTimer("EndlessTimer"), "l", "c", rig.clip));
  rig.dmi->On();
  EXPECT_TRUE(rvtest::matchesGolden("dmd_swing_t2500", frameAt(table, rig, 2.5f), 128 + 6, 32 + 6, 0));
}

TEST(RuntimeMessagesSeen, AScrolledTextAQuarterOfTheWayAcross) {
  rvtest::DisplayTable table;
  MessageRig rig(table);
  ASSERT_TRUE(rig.ok);
  table.SetTime(0.0f);
  // 80 dots crossing in 4 s: at 1 s its first dot is at 208 * 0.75 - 80 = 76.
  rig.dmi->AddMsg(rig.makeScrolled(MessageRig::letters(20), -4.0f, "", 0));
  rig.dmi->On();
  EXPECT_TRUE(rvtest::matchesGolden("dmd_scroll_t1000", frameAt(table, rig, 1.0f), 128 + 6, 32 + 6, 0));
}

}  // namespace
