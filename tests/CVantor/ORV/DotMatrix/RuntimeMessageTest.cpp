// Runtime messages on the display: alignment codes, swinging texts wider
// than their band, scrolled messages crossing the display, and what the
// interface does with them; drawn into the device's present buffer.
#include "DotMatrix/Msg.h"

#include "support/MessageRig.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using rvtest::MessageRig;

namespace {

struct Fixture {
  Fixture() : rig(engine) {}
  // The message drawn alone at engine time t: the lit columns.
  std::pair<int, int> drawnAt(MsgBase& message, f32 t) {
    engine.SetTime(t);
    rig.device.clearPresentBuffer(0);
    message.Display(rig.display);
    return rig.litColumns();
  }
  // The lit rows of the present buffer (-1, -1 when none).
  std::pair<int, int> litRows() {
    int first = -1, last = -1;
    for (int y = 0; y < DotMatrixDevice::kHeight; ++y) {
      for (int x = 0; x < DotMatrixDevice::kWidth; ++x) {
        if (rig.device.presentBuffer[x + DotMatrixDevice::kWidth * y] == 0) continue;
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
    return {first, last};
  }
  VTEngine engine{64};
  MessageRig rig;
};

TEST(Msg, AlignmentCodesPlaceTheText) {
  struct Case {
    const char* name;
    int letters;  // 4 dots each
    bool band;    // the clip K: columns 10 to 109
    const char* horizontal;
    const char* vertical;
    f32 x, y;
    bool swings;
  };
  const Case cases[] = {
      {"128 c", 32, false, "c", "", 0, 0, false},
      {"128 r: -1 raised to 0", 32, false, "r", "", 0, 0, false},
      {"128 w", 32, false, "w", "", 0, 0, false},
      {"128 l", 32, false, "l", "", 1, 0, true},
      {"140 c", 35, false, "c", "", 0, 0, true},
      {"140 r", 35, false, "r", "", 0, 0, true},
      {"140 w", 35, false, "w", "", 0, 0, true},
      {"140 l", 35, false, "l", "", 1, 0, true},
      {"20 c", 5, false, "c", "", 54, 0, false},
      {"20 r", 5, false, "r", "", 107, 0, false},
      {"20 w in the band", 5, true, "w", "", 90, 0, false},
      {"20 l in the band", 5, true, "l", "", 11, 0, false},
      {"P below the band", 5, true, "P4", "", 10, 0, false},
      {"P in the band", 5, true, "P30", "", 30, 0, false},
      {"Center", 5, true, "Center", "Center", 50, 12.5f, false},
      {"D", 5, false, "", "D", 0, 25, false},
      {"Up", 5, false, "", "Up", 0, 0, false},
      {"P10", 5, false, "", "P10", 0, 10, false},
      {"unknown codes", 5, true, "x", "x", 10, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    ASSERT_TRUE(f.rig.ok);
    f.engine.SetTime(0.0f);
    VTPtr<MsgBase> m = f.rig.makeMsg(MessageRig::letters(c.letters), f.rig.makeTimer("EndlessTimer"), c.horizontal,
                                     c.vertical, c.band ? f.rig.clip : nullptr);
    const std::pair<int, int> start = f.drawnAt(*m, 0.0f);
    EXPECT_TRUE(*m->GetPosValid());
    EXPECT_EQ(*m->GetPosX(), c.x);
    EXPECT_EQ(*m->GetPosY(), c.y);
    const std::pair<int, int> half = f.drawnAt(*m, 2.5f);
    EXPECT_EQ(start != half, c.swings);
    if (!c.swings) {
      // Still, from its position, clipped to the band.
      const int left = c.band ? 10 : 0, right = c.band ? 109 : 127;
      EXPECT_EQ(start, std::make_pair(std::max(left, int(c.x)), std::min(right, int(c.x) + 4 * c.letters - 1)));
    }
  }
}

TEST(Msg, CreateKeepsTheLayoutAndCutsTheCodes) {
  Fixture f;
  ASSERT_TRUE(f.rig.ok);
  f.engine.SetTime(3.0f);
  VTPtr<MsgBase> m = f.rig.makeMsg(MessageRig::letters(35), f.rig.makeSimpleTimer(2.0f, 3.0f), "Center", "P12",
                                   f.rig.clip);
  EXPECT_EQ(rvtest::toString(*m->GetHorizontal()), "C");
  EXPECT_EQ(rvtest::toString(*m->GetVertical()), "P12");
  EXPECT_EQ(*m->GetWidth(), 128.0f);
  EXPECT_EQ(m->fullWidth, 140.0f);
  EXPECT_EQ(*m->GetHeight(), 7.0f);
  EXPECT_EQ(*m->GetStartTime(), 3.0f);
  EXPECT_EQ(*m->GetClipOffset(), 10.0f);
  EXPECT_EQ(*m->GetClipWidth(), 100.0f);
  EXPECT_EQ(*m->GetClipLast(), 110.0f);
  // The swing takes the timer's length, at most 5 seconds.
  EXPECT_EQ(*m->GetLength(), 2.0f);
  EXPECT_EQ(*f.rig.makeMsg("A", f.rig.makeTimer("EndlessTimer"), "", "")->GetLength(), 5.0f);
  EXPECT_EQ(*f.rig.makeMsg("A", f.rig.makeSimpleTimer(7.0f, 0.0f), "", "")->GetLength(), 5.0f);
}

TEST(Msg, SetTextLaysOutAgainOnlyForANewText) {
  Fixture f;
  ASSERT_TRUE(f.rig.ok);
  VTPtr<MsgBase> m = f.rig.makeMsg("ABABA", f.rig.makeTimer("EndlessTimer"), "c", "c");
  f.drawnAt(*m, 0.0f);
  VTDotMatrixText* layout = m->layout.Get();
  m->SetText(MessageRig::ucs2("ABABA"));
  EXPECT_TRUE(*m->GetPosValid());
  EXPECT_EQ(*m->GetPosX(), 54.0f);
  EXPECT_EQ(m->layout.Get(), layout);
  m->SetText(MessageRig::ucs2("AB"));
  EXPECT_FALSE(*m->GetPosValid());
  EXPECT_EQ(*m->GetWidth(), 8.0f);
  EXPECT_EQ(f.drawnAt(*m, 0.0f), std::make_pair(60, 67));
  // The property alone neither lays out nor aligns again.
  m->SetTxt(MessageRig::ucs2("ABABABAB"));
  EXPECT_EQ(*m->GetWidth(), 8.0f);
  EXPECT_TRUE(*m->GetPosValid());
}

TEST(Msg, AWideTextSwingsThroughItsBand) {
  // 160 dots in the band of 100 from column 10: its first dot at 11 at the
  // start, at 11 - 62 = -51 after half a period (the last at 108), back at
  // 11 after a whole one; held still near each end.
  struct Case {
    const char* name;
    bool endless;
    f32 length;
  };
  for (const Case& c : {Case{"endless", true, 0}, Case{"7 s timer", false, 7.0f}}) {
    SCOPED_TRACE(c.name);
    Fixture f;
    ASSERT_TRUE(f.rig.ok);
    f.engine.SetTime(20.0f);
    VTPtr<MsgBase> m = f.rig.makeMsg(MessageRig::letters(40),
                                     c.endless ? f.rig.makeTimer("EndlessTimer") : f.rig.makeSimpleTimer(c.length, 20.0f),
                                     "l", "u", f.rig.clip);
    EXPECT_EQ(f.drawnAt(*m, 20.0f), std::make_pair(11, 109));
    EXPECT_EQ(f.drawnAt(*m, 22.5f), std::make_pair(10, 108));
    EXPECT_EQ(f.drawnAt(*m, 25.0f), std::make_pair(11, 109));
    EXPECT_EQ(f.drawnAt(*m, 20.1f), std::make_pair(11, 109));  // held at the start
    // Between the ends: 1.2 sin(2 pi 1.25 / 5 + pi / 2) = 0, the middle.
    EXPECT_EQ(f.drawnAt(*m, 21.25f), std::make_pair(10, 109));
    EXPECT_EQ(f.rig.device.presentBuffer[9 + 128 * 1], 0);  // clipped to its band
  }
}

TEST(Msg, AWideTextWithoutSwingPeriodStaysAtTheStartOfItsBand) {
  Fixture f;
  ASSERT_TRUE(f.rig.ok);
  f.engine.SetTime(1.0f);
  VTPtr<MsgBase> m = f.rig.makeMsg(MessageRig::letters(40), f.rig.makeSimpleTimer(0.0f, 1.0f), "c", "u", f.rig.clip);
  ASSERT_EQ(*m->GetLength(), 0.0f);
  for (f32 t : {1.0f, 1.5f, 4.0f}) EXPECT_EQ(f.drawnAt(*m, t), std::make_pair(11, 109)) << t;
}

TEST(Msg, TextsAndCodesBeyondTheWorkingBuffersAreCut) {
  Fixture f;
  ASSERT_TRUE(f.rig.ok);
  // The layout takes the font's first 1024 units.
  VTPtr<MsgBase> m = f.rig.makeMsg(MessageRig::letters(3000), f.rig.makeTimer("EndlessTimer"), "l", "u");
  EXPECT_EQ(m->layout->m_count, VTFont::kMaxTextLength);
  EXPECT_EQ(m->fullWidth, 4.0f * VTFont::kMaxTextLength);
  EXPECT_EQ(*m->GetWidth(), 128.0f);
  EXPECT_EQ(m->GetTxt()->length(), 3000);
  EXPECT_EQ(f.drawnAt(*m, 0.0f), std::make_pair(1, 127));
  // A long number code is read in place, to its end.
  const std::string code = "P" + std::string(400, '0') + "9";
  VTPtr<MsgBase> p = f.rig.makeMsg("A", f.rig.makeTimer("EndlessTimer"), code.c_str(), code.c_str());
  f.drawnAt(*p, 0.0f);
  EXPECT_EQ(*p->GetPosX(), 9.0f);
  EXPECT_EQ(*p->GetPosY(), 9.0f);
}

TEST(ScrolledMsg, CrossesTheDisplayInItsFullTime) {
  struct Case {
    const char* name;
    f32 speed;
    int referenceLetters;
    f32 fullTime;
  };
  const Case cases[] = {
      {"speed -4: 4 s", -4.0f, 0, 4.0f},
      {"speed 2, a 40-dot reference", 2.0f, 10, (40.0f + 128.0f) / 2.0f / 60.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    ASSERT_TRUE(f.rig.ok);
    f.engine.SetTime(10.0f);
    VTPtr<MsgBase> m = f.rig.makeScrolled(MessageRig::letters(20), c.speed, MessageRig::letters(c.referenceLetters), 3);
    auto& s = static_cast<ScrolledMsg&>(*m);
    EXPECT_FLOAT_EQ(*s.GetFullTime(), c.fullTime);
    EXPECT_FALSE(*s.GetEnd());
    // Half way the first dot is at (128 + 80) / 2 - 80 = 24; the rows are
    // centred and 3 lower: (32 - 7) / 2 + 3 = 15.5, drawn from row 16.
    EXPECT_EQ(f.drawnAt(*m, 10.0f), std::make_pair(-1, -1));
    EXPECT_EQ(f.drawnAt(*m, 10.0f + c.fullTime / 2), std::make_pair(24, 103));
    EXPECT_EQ(f.litRows(), std::make_pair(16, 20));
    EXPECT_FALSE(m->End());
    f.engine.SetTime(10.0f + c.fullTime * 1.01f);
    EXPECT_TRUE(m->End());
    EXPECT_EQ(f.drawnAt(*m, 10.0f + c.fullTime * 1.01f), std::make_pair(-1, -1));
  }
}

TEST(ScrolledMsg, IsClippedToItsNumbersOrTheWholeDisplay) {
  Fixture f;
  ASSERT_TRUE(f.rig.ok);
  const s64 values[4] = {20, 0, 40, 32};
  for (int i = 0; i < 4; ++i) f.rig.clipNumbers[i]->SetNumber(values[i]);
  VTPtr<MsgBase> whole = f.rig.makeScrolled(MessageRig::letters(20), -4.0f, "", 0);
  VTPtr<MsgBase> clipped = f.rig.makeScrolled(MessageRig::letters(20), -4.0f, "", 0, true);
  EXPECT_EQ(f.drawnAt(*whole, 2.0f), std::make_pair(24, 103));
  EXPECT_EQ(f.drawnAt(*clipped, 2.0f), std::make_pair(24, 59));
  // The numbers are read at every draw (their low 32 bits).
  f.rig.clipNumbers[0]->SetNumber(s64(0x100000000LL) + 50);
  EXPECT_EQ(f.drawnAt(*clipped, 2.0f), std::make_pair(50, 89));
  f.rig.clipNumbers[3]->SetNumber(14);
  f.drawnAt(*clipped, 2.0f);
  EXPECT_EQ(f.litRows(), std::make_pair(13, 13));
}

TEST(ScrolledMsg, NeverEndsUnstartedOrAtSpeedZero) {
  Fixture f;
  ASSERT_TRUE(f.rig.ok);
  VTPtr<MsgBase> unstarted = f.rig.make<MsgBase>("ScrolledMsg", "U");
  VTPtr<MsgBase> still = f.rig.makeScrolled("AB", 0.0f, "AB", 0);
  f.engine.SetTime(1.0e6f);
  EXPECT_FALSE(unstarted->End());
  EXPECT_FALSE(still->End());
  EXPECT_EQ(f.drawnAt(*still, 1.0e6f), std::make_pair(-1, -1));  // waits beyond the right edge
}

TEST(RuntimeMessages, TheInterfaceDrawsThemInOrderAndDropsThoseEnded) {
  Fixture f;
  ASSERT_TRUE(f.rig.ok);
  f.engine.SetTime(0.0f);
  VTPtr<MsgBase> timed = f.rig.makeMsg("ABABA", f.rig.makeSimpleTimer(1.0f, 0.0f), "l", "u");
  VTPtr<MsgBase> scrolled = f.rig.makeScrolled(MessageRig::letters(20), -4.0f, "", 0);
  f.rig.dmi->AddMsg(timed);
  f.rig.dmi->AddMsg(scrolled);
  f.engine.SetTime(2.0f);
  f.rig.dmi->ProcessDMI();  // the timed one has run out
  ASSERT_EQ(f.rig.dmi->GetMessages()->count(), 1);
  f.engine.SetTime(4.5f);
  f.rig.dmi->ProcessDMI();  // and now the scrolled one
  EXPECT_TRUE(f.rig.dmi->GetMessages()->isEmpty());
  f.rig.device.clearPresentBuffer(0);
  f.rig.dmi->Display(f.rig.display);
  EXPECT_EQ(f.rig.litColumns(), std::make_pair(-1, -1));
}

}  // namespace
