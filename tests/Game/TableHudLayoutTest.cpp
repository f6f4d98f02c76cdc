// The table HUD layout: the stored word, and the slots of every DMD
// position, target and situation, computed by hand.
#include "Game/TableHudLayout.h"

#include "support/InputDoubles.h"

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr s32 H = TableHudLayoutData::kHidden;
using Slots = std::array<s32, TableHudLayoutData::kSlots>;

// A screen of 1000 x 600 with margins 2 and 5: B = 10, C = 990, A = 15,
// E = 585.
const Game::HudScreen kScreen{1000, 600, 256};

struct Situation {
  TableRenderTarget target = 0;
  bool largeDmd = true;
  bool pip = true;
  bool belowDmd = true;
  int shift = 1;
  unsigned corners = 0xF;
  bool operatorMenu = false;
  unsigned char nudge = 3;
  bool noShift = false;
};

Slots layOut(const TableHudLayout& layout, const Game::HudScreen& screen, const Situation& s = {}) {
  TableHudLayoutData data;
  for (s32& slot : data.m_slots) slot = 12345;
  const s32* corners = layout.get(data, screen, s.target, s.largeDmd, false, s.pip, s.belowDmd, s.shift, s.corners,
                                  s.operatorMenu, s.nudge, s.noShift);
  EXPECT_EQ(corners, &data.m_slots[12]);
  Slots out;
  for (int i = 0; i < TableHudLayoutData::kSlots; ++i) out[std::size_t(i)] = data[i];
  return out;
}

// Position p, the given size, small corner buttons, PiP mode 1.
TableHudLayout layoutAt(int position, int size = 2, int cornerSize = 1) {
  TableHudLayout layout;
  layout.set(static_cast<unsigned short>(position | size << 3 | cornerSize << 10 | 1 << 12));
  layout.setMargins(2, 5);
  return layout;
}

void expectSlots(const Slots& actual, const Slots& expected) {
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "slot " << i;
}

TEST(TableHudLayout, TheWordRoundTripsItsFieldsOnly) {
  TableHudLayout layout;
  layout.set(0x141A);
  EXPECT_EQ(layout.m_dmdPosition, 2);
  EXPECT_EQ(layout.m_dmdSize, 3);
  EXPECT_EQ(layout.m_cornerButtonSize, 1);
  EXPECT_EQ(layout.m_pipMode, 1);
  EXPECT_EQ(layout.m_pipHidden, 0);
  EXPECT_EQ(layout.m_option, 0);
  EXPECT_EQ(layout.get(), 0x141A);
  // Bits 5 to 8 and 15 always read back as 0.
  layout.set(0xFFFF);
  EXPECT_EQ(layout.get(), 0x7E1F);
  layout.set(0x81E0);
  EXPECT_EQ(layout.get(), 0);
  // The profile's default: size 2, PiP mode 2, the further option.
  layout.set(24592);
  EXPECT_EQ(layout.m_dmdSize, 2);
  EXPECT_EQ(layout.m_pipMode, 2);
  EXPECT_EQ(layout.m_option, 1);
  EXPECT_FLOAT_EQ(layout.multiScale(), 262.0f / 512.0f);
}

TEST(TableHudLayout, LoadsTheWordAndTheMarginsFromTheSettings) {
  rvtest::RecordingHudSettings settings;
  settings.word = 0x141A;
  settings.marginX = 3;
  settings.marginY = 200;  // a damaged profile: held to 15
  TableHudLayout layout;
  layout.load(settings);
  EXPECT_EQ(settings.reads, 3);
  EXPECT_EQ(layout.get(), 0x141A);
  EXPECT_EQ(layout.m_horizontalMargin, 3);
  EXPECT_EQ(layout.m_verticalMargin, TableHudLayout::kMaxMargin);
  layout.setMargins(-4, 0);
  EXPECT_EQ(layout.m_horizontalMargin, 0);
}

// Every DMD position at scale 256: size 2 (262 x 70), small corners
// (100 x 72), the PiP window on, below-DMD slots, shift 1 (m = 80), both
// nudge buttons. Defaults: corners x 10, 890; y 15, 513; PiP x C - 330 =
// 660, second -220, y 15; pause (916, 15); camera (990 - 148 - 10 = 832,
// 15); launch (916, 310); nudge y 505; text y A + 2 + 70 = 87.
TEST(TableHudLayout, EveryPositionAtScale256) {
  const Slots expected[5] = {
      // 0 top left: the top-left corner 70 + 80 lower; PiP y A + 72 (bit
      // 1); side box under the PiP window (87 + 190 + 10).
      {10, 15, 660, -220, 87, H, H, H, H, 10, 85, 105, 10, 890, 10, 890, 165, 15, 513, 513,
       10, 87, 660, 1000, 287, 287, 832, 15, 916, 15, 916, 310, 180, 505, 820, 505},
      // 1 top centre: (10 + 990 - 262) / 2 = 369; side box to the left at A.
      {369, 15, 660, -220, 87, H, H, H, H, 369, 85, 105, 10, 890, 10, 890, 15, 15, 513, 513,
       369, 87, 10, -268, 15, 15, 832, 15, 916, 15, 916, 310, 180, 505, 820, 505},
      // 2 top right: 990 - 262 = 728; camera 10 + 74 + 10, pause and PiP at
      // B; the top-right corner lower.
      {728, 15, 10, -220, 87, H, H, H, H, 728, 85, 105, 10, 890, 10, 890, 15, 165, 513, 513,
       728, 87, 10, -268, 287, 287, 94, 15, 10, 15, 916, 310, 180, 505, 820, 505},
      // 3 bottom left: 585 - 70 - 80 = 435; PiP y 585 - 190 - 72; text y
      // 515 - (262/512 x 90 - 2) = 470.9 -> 470; side box at the PiP y -
      // 210; launch 20 higher; nudge y 15 + 74 + 80.
      {10, 435, 660, 610, 323, H, H, H, H, 10, 505, 525, 10, 890, 10, 890, 15, 15, 363, 513,
       10, 470, 722, 1000, 113, 113, 832, 15, 916, 15, 916, 290, 180, 169, 820, 169},
      // 4 bottom right.
      {728, 435, 10, 610, 323, H, H, H, H, 728, 505, 525, 10, 890, 10, 890, 15, 15, 513, 363,
       728, 470, 10, -268, 113, 113, 832, 15, 916, 15, 916, 290, 180, 169, 820, 169},
  };
  for (int position = 0; position < 5; ++position) {
    SCOPED_TRACE(position);
    expectSlots(layOut(layoutAt(position), kScreen), expected[position]);
  }
}

// The same at scale 512 with the operator menu's room (Xm = Ym = 200):
// 524 x 140, i74 = 148; pause (842, 15), camera (990 - 296 - 10 = 684, 15),
// text y 15 + 2 + 140 = 157.
TEST(TableHudLayout, EveryPositionAtScale512WithTheOperatorMenu) {
  const Game::HudScreen screen{1000, 600, 512};
  Situation s;
  s.operatorMenu = true;
  const Slots expected[5] = {
      {210, 15, 660, -220, 87, H, H, H, H, 210, 155, 175, 10, 890, 10, 890, 235, 15, 513, 513,
       210, 157, 660, 1000, 287, 287, 684, 15, 842, 15, 916, 310, 180, 505, 820, 505},
      // 1: the camera (684) is left of 238 + 524: 684 - 524 - 10 = 150; the
      // side box below the DMD, 150 < 10 + 268.
      {150, 15, 660, -220, 87, H, H, H, H, 150, 155, 175, 10, 890, 10, 890, 15, 15, 513, 513,
       150, 157, 10, -268, 165, 165, 684, 15, 842, 15, 916, 310, 180, 505, 820, 505},
      // 2: 990 - 524 - 200 = 266; camera 10 + 148 + 10.
      {266, 15, 10, -220, 87, H, H, H, H, 266, 155, 175, 10, 890, 10, 890, 15, 235, 513, 513,
       266, 157, 10, -268, 287, 287, 168, 15, 10, 15, 916, 310, 180, 505, 820, 505},
      // 3: 585 - 140 - 200 - 80 = 165; text 245 - 44.05 -> 200; nudge y
      // 15 + 148 + 80.
      {210, 165, 660, 610, 323, H, H, H, H, 210, 305, 325, 10, 890, 10, 890, 15, 15, 293, 513,
       210, 200, 722, 1000, 113, 113, 684, 15, 842, 15, 916, 290, 180, 243, 820, 243},
      {266, 165, 10, 610, 323, H, H, H, H, 266, 305, 325, 10, 890, 10, 890, 15, 15, 513, 293,
       266, 200, 10, -268, 113, 113, 684, 15, 842, 15, 916, 290, 180, 243, 820, 243},
  };
  for (int position = 0; position < 5; ++position) {
    SCOPED_TRACE(position);
    expectSlots(layOut(layoutAt(position), screen, s), expected[position]);
  }
}

TEST(TableHudLayout, SizeThreeNeedsALargeDmd) {
  // Bottom right: without largeDmd the DMD is not placed and the others
  // use size 2's 262 x 70.
  Situation s;
  s.largeDmd = false;
  Slots slots = layOut(layoutAt(4, 3), kScreen, s);
  EXPECT_EQ(slots[0], H);
  EXPECT_EQ(slots[1], H);
  EXPECT_EQ(slots[9], 990 - 262);
  EXPECT_EQ(slots[10], 585 - 70);        // not lowered by the DMD, no shift
  EXPECT_EQ(slots[11], 585 - 70 + 20);   // 10 x 2
  EXPECT_EQ(slots[21], 585 - 70);        // the text plane is not raised
  EXPECT_EQ(slots[19], 513 - 80);        // the corner moves by the shift only
  s.largeDmd = true;
  slots = layOut(layoutAt(4, 3), kScreen, s);
  EXPECT_EQ(slots[0], 990 - 390);
  // 585 - 102 - 40 x 3; the line 10 x 3 below the DMD.
  EXPECT_EQ(slots[1], 585 - 102 - 120);
  EXPECT_EQ(slots[11], 585 - 120 + 30);
}

TEST(TableHudLayout, TheCornerShift) {
  const struct {
    int size, shift;
    bool noShift;
    s32 topLeftY;
  } cases[] = {
      {2, 1, false, 15 + 70 + 80},  // 40 x 2
      {2, -1, false, 15 + 70 + 80},
      {2, 2, false, 15 + 70 + 40},  // 20 x 2
      {2, 1, true, 15 + 70},
      {2, 0, false, 15 + 70},
      {1, 1, false, 15 + 38 + 20},  // size 1: 20 x 1
      {3, 1, false, 15 + 102 + 120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " shift " << c.shift << " noShift " << c.noShift);
    Situation s;
    s.shift = c.shift;
    s.noShift = c.noShift;
    EXPECT_EQ(layOut(layoutAt(0, c.size), kScreen, s)[16], c.topLeftY);
  }
}

TEST(TableHudLayout, HiddenElements) {
  // Corner size 0 hides every corner button whatever corners says.
  Slots slots = layOut(layoutAt(0, 2, 0), kScreen);
  for (int i = 12; i < 16; ++i) EXPECT_EQ(slots[std::size_t(i)], H) << i;
  EXPECT_EQ(slots[16], 15 + 70 + 80);  // the y still follows the DMD
  EXPECT_EQ(slots[4], 15);             // no corner under the PiP window
  // Corners by bit; without belowDmd none, nor the below-DMD point.
  Situation s;
  s.corners = 0x5;
  slots = layOut(layoutAt(0), kScreen, s);
  EXPECT_EQ(slots[12], 10);
  EXPECT_EQ(slots[13], H);
  EXPECT_EQ(slots[14], 10);
  EXPECT_EQ(slots[15], H);
  s.belowDmd = false;
  slots = layOut(layoutAt(0), kScreen, s);
  for (int i = 9; i < 16; ++i) EXPECT_EQ(slots[std::size_t(i)], H) << i;
  // No PiP window without pip or without a PiP mode.
  s = Situation();
  s.pip = false;
  slots = layOut(layoutAt(0), kScreen, s);
  EXPECT_EQ(slots[2], H);
  EXPECT_EQ(slots[22], 990 - 268);  // the side box keeps its own place
  EXPECT_EQ(slots[24], 15 + 74 + 10);
  TableHudLayout noPip = layoutAt(0);
  noPip.m_pipMode = 0;
  EXPECT_EQ(layOut(noPip, kScreen)[2], H);
  // No nudge buttons.
  s = Situation();
  s.nudge = 0;
  slots = layOut(layoutAt(3), kScreen, s);
  for (int i = 32; i < 36; ++i) EXPECT_EQ(slots[std::size_t(i)], H) << i;
  s.nudge = 2;
  slots = layOut(layoutAt(3), kScreen, s);
  EXPECT_EQ(slots[32], H);
  EXPECT_EQ(slots[34], 820);
  // No DMD: neither it, the side box, the text plane nor the line below.
  slots = layOut(layoutAt(1, 0), kScreen);
  for (int i : {0, 1, 11, 20, 21, 22, 23, 24, 25}) EXPECT_EQ(slots[std::size_t(i)], H) << i;
  EXPECT_EQ(slots[9], 500);  // the centre of nothing
  // Size 1: a DMD, no text plane, no line.
  slots = layOut(layoutAt(0, 1), kScreen);
  EXPECT_EQ(slots[0], 10);
  EXPECT_EQ(slots[20], H);
  EXPECT_EQ(slots[11], H);
}

TEST(TableHudLayout, TargetsAndTheirScreens) {
  const TableHudLayout layout = layoutAt(0);
  // Off-screen targets lay out on 854 x 480 whatever the screen: B 8, C
  // 846, A 12, E 468; the PiP window at C - 222 and 128 high.
  for (TableRenderTarget target : {3, 4, 5}) {
    SCOPED_TRACE(target);
    Situation s;
    s.target = target;
    const Slots a = layOut(layout, kScreen, s);
    const Slots b = layOut(layout, Game::HudScreen{2048, 1536, 256}, s);
    expectSlots(a, b);
    const s32 B = target == 5 ? 8 + 427 : 8;
    const s32 C = target == 4 ? 846 - 427 : 846;
    EXPECT_EQ(a[0], B);
    EXPECT_EQ(a[1], 12);
    EXPECT_EQ(a[2], C - 222);
    EXPECT_EQ(a[3], -30 - 128);
    EXPECT_EQ(a[24], 12 + 72 + 128 + 10);  // below the PiP window
    EXPECT_EQ(a[28], C - 74);
    EXPECT_EQ(a[31], 240 + 10);
    EXPECT_EQ(a[19], 468 - 72);
  }
  // The halves of the screen.
  Situation s;
  s.target = 1;
  EXPECT_EQ(layOut(layout, kScreen, s)[28], 990 - 500 - 74);
  s.target = 2;
  EXPECT_EQ(layOut(layout, kScreen, s)[0], 510);
  // Outside 0 to 5: as 0.
  const Slots whole = layOut(layout, kScreen);
  for (TableRenderTarget target : {-1, 6, 1000}) {
    SCOPED_TRACE(target);
    s.target = target;
    expectSlots(layOut(layout, kScreen, s), whole);
  }
}

TEST(TableHudLayout, TheLaunchButtonFollowsTheInGameLayer) {
  rvtest::RecordingInGameLayer layer;
  rvtest::ScopedInGameLayer scoped(&layer);
  const struct {
    s32 position, x, y;
  } cases[] = {
      {0, 990 - 74, 310}, {2, 990 - 74, 310}, {1, 10 + 74, 310}, {3, 500, 15 + 74}, {4, 500, 585 - 74},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    layer.position = c.position;
    const Slots slots = layOut(layoutAt(0), kScreen);
    EXPECT_EQ(slots[30], c.x);
    EXPECT_EQ(slots[31], c.y);
    // Bottom positions lift it by 20.
    EXPECT_EQ(layOut(layoutAt(3), kScreen)[31], c.y - 20);
  }
  EXPECT_EQ(layer.reads, 10);
}

TEST(TableHudLayout, DamagedWordsLayOutAsTheirNearestMeaning) {
  // DMD positions 5 to 7 as 0, corner size 3 as large.
  const Slots topLeft = layOut(layoutAt(0), kScreen);
  for (int position = 5; position < 8; ++position) {
    SCOPED_TRACE(position);
    TableHudLayout layout = layoutAt(position);
    expectSlots(layOut(layout, kScreen), topLeft);
    EXPECT_EQ(layout.get() & 7, position);  // kept in the word
  }
  const Slots large = layOut(layoutAt(2, 2, 2), kScreen);
  expectSlots(layOut(layoutAt(2, 2, 3), kScreen), large);
  EXPECT_EQ(large[13], 990 - 200);
  EXPECT_EQ(large[18], 585 - 144);
}

}  // namespace
