/*
 * Checks the default host interface and the small helpers the engine builds on it. The host
 * supplies texts, the clock and component lookups; the profiler and the points text reach it
 * through the instance a test installs, so that has to happen before they are used. Time comes
 * from a manual clock that the test moves itself. The remaining checks pin down the edge cases of
 * the bit, digit, rounding and path helpers.
 */
#include "Engine/VTEngine.h"
#include "Engine/VTInterface.h"
#include "Engine/VTProfiler.h"
#include "Engine/VTUtil.h"
#include "support/HostStubs.h"
#include "support/ManualClock.h"

#include "rv/EmbeddedString.h"
#include "rv/Format.h"
#include "rv/Time.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

// Converts through VTStr so that 16-bit texts can be compared with plain literals.
std::string utf8(const VTUcs2& u) {
  VTStr s;
  s.Set(Rv::PureUcs2(u));
  return text(s);
}

// The constant and the virtual answer must name the same type, because the test expects the lookup
// by string and the lookup by template argument to find the same object.
struct OsbStub : VTComponentInterface {
  static constexpr const char* kComponentInterfaceType = "OSBInterface";
  VTStr GetComponentInterfaceType() override { return VTStr::Ref(kComponentInterfaceType); }
};

struct OtherStub : VTComponentInterface {
  VTStr GetComponentInterfaceType() override { return VTStr::Ref("Other"); }
};

}  // namespace

TEST(HostInterface, BaseAnswers) {
  VTInterface host;
  EXPECT_EQ(host.GetControlMethod(), 2);
  EXPECT_TRUE(host.IsLocalizationEnabled());
  EXPECT_TRUE(host.IsFreeViewEnabled());
  EXPECT_EQ(host.GetReferenceRate(), 60.0f);
  EXPECT_EQ(utf8(host.GetString("Million", true)), "Million");
  EXPECT_EQ(utf8(host.GetEngString("Million_s")), "Million_s");
  // 0x263A does not fit into one byte, so it comes back intact only if whole 16-bit units are
  // kept. The array has no terminator, hence the explicit length.
  const u16 units[] = {'A', 0x263A};
  const VTUcs2 back = host.GetStringU16(Rv::PureUcs2(units, 2), false);
  ASSERT_EQ(back.GetLength(), 2u);
  EXPECT_EQ(back.GetText()[1], 0x263A);
  // The log sink swallows everything.
  EXPECT_EQ(host.writeRaw("abc", 3), 3);
  host.writeSafe("abc", 3);
  EXPECT_EQ(host.position(), 0);
}

TEST(HostInterface, ClockFollowsTheUptimeFromASetTime) {
  // Created before the uptime counter is initialized and before the host, so both work from the
  // manual clock.
  rvtest::ManualClock clock;
  Rv::BigTime::initializeUptimeCounter();  // as the system start-up does
  clock.advance(3.0);
  VTInterface host;
  Rv::BigTime now;
  now.setToUptime();
  EXPECT_NEAR(host.GetTime(), now.seconds(), 1e-4);
  // Uptime is about 3 seconds here, so the host must hold an offset of about 2 to answer 5.
  // ResetTime() drops that offset and the host follows the plain uptime again.
  host.SetTime(5.0f);
  const f32 first = host.GetTime();
  EXPECT_NEAR(first, 5.0f, 1e-4);
  clock.advance(0.02);
  EXPECT_GT(host.GetTime(), first);
  EXPECT_NEAR(host.GetTime(), first + 0.02f, 1e-4);
  host.ResetTime();
  EXPECT_EQ(host.GetTimeOffset(), 0.0f);
  now.setToUptime();
  EXPECT_NEAR(host.GetTime(), now.seconds(), 1e-4);

  // The profiler reads the host's clock.
  rvtest::ScopedHostInterface installed(&host);
  // 100 is far from the uptime, so a start time near it can only have come from the host.
  host.SetTime(100.0f);
  VTProfiler profiler;
  profiler.Start("Parsing skeleton");
  EXPECT_TRUE(profiler.IsRunning());
  EXPECT_NEAR(profiler.GetStart(), 100.0f, 0.05);
  profiler.Stop("Objects", 3);
  EXPECT_FALSE(profiler.IsRunning());
}

TEST(HostInterface, ComponentInterfacesByTypeName) {
  VTInterface host;
  OsbStub osb;
  OtherStub other;
  EXPECT_EQ(host.GetComponentInterface("OSBInterface"), nullptr);
  host.RegisterComponentInterface(&osb);
  // A second registration must leave the first one reachable.
  host.RegisterComponentInterface(&other);
  EXPECT_EQ(host.GetComponentInterface("OSBInterface"), &osb);
  EXPECT_EQ(host.GetComponentInterface<OsbStub>(), &osb);
  EXPECT_EQ(host.GetComponentInterface("Other"), &other);
  EXPECT_EQ(host.GetComponentInterface("Missing"), nullptr);
}

TEST(EngineUtilities, PointsText) {
  rvtest::TestHostInterface host;
  host.localizedTexts = {{"Million", "Mio."}, {"Million_s", "Mios."}};
  host.englishTexts = {{"Million", "million"}, {"Million_s", "millions"}};
  rvtest::ScopedHostInterface installed(&host);
  VTEngine engine(4);
  struct Case {
    u64 points;
    bool useMillion;
    const char* text;
  };
  // The word is used only for whole, non-zero millions: 1,234,567 keeps its digits, and 0 stays
  // "0". 5,000,000 / 1,000,000 = 5 takes the "Million_s" text, exactly 1 takes "Million". The
  // count is grouped as well, so 10^12 gives "1,000,000 Mios.". The last row is the largest u64.
  const Case cases[] = {
      {0, true, "0"},
      {999, false, "999"},
      {1000, false, "1,000"},
      {1234567, false, "1,234,567"},
      {1234567, true, "1,234,567"},
      {5000000, false, "5,000,000"},
      {1000000, true, "1 Mio."},
      {5000000, true, "5 Mios."},
      {1000000000000ull, true, "1,000,000 Mios."},
      {18446744073709551615ull, false, "18,446,744,073,709,551,615"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8(Point2Str(&engine, c.points, c.useMillion)), c.text) << c.points;

  // Unlocalized when the engine or the host says so.
  engine.SetLocalize(false);
  EXPECT_EQ(utf8(Point2Str(&engine, 2000000, true)), "2 millions");
  EXPECT_TRUE(host.lastEnglish);
  engine.SetLocalize(true);
  // The engine's flag is on again, so this shows that the host's flag alone is enough to switch to
  // the English texts.
  host.localizationEnabled = false;
  EXPECT_EQ(utf8(Point2Str(&engine, 1000000, true)), "1 million");

  // A VTUcs2 prints through the %n formatter.
  Rv::EmbeddedString<64> out;
  // Here %n inserts an object's text, unlike printf's %n, which stores a count.
  out.format("[%n]", Point2Str(&engine, 12345, false));
  EXPECT_EQ(text(out.view()), "[12,345]");
}

TEST(EngineUtilities, BitsDigitsAndRounding) {
  // The result is the index of the lowest set bit, or -1 if there is none: 12 is binary 1100, so
  // 2. The sign bit counts as bit 31.
  EXPECT_EQ(GetFirstBit(0), -1);
  EXPECT_EQ(GetFirstBit(1), 0);
  EXPECT_EQ(GetFirstBit(12), 2);
  EXPECT_EQ(GetFirstBit(static_cast<int>(0x80000000u)), 31);
  EXPECT_EQ(GetBitNum(0), 0);
  EXPECT_EQ(GetBitNum(-1), 32);
  EXPECT_EQ(GetBitNum(0x0F0F), 8);
  EXPECT_EQ(StrLen("abc"), 3);
  EXPECT_EQ(StrLen(""), 0);

  EXPECT_TRUE(IsNumeric('0'));
  EXPECT_TRUE(IsNumeric('9'));
  EXPECT_FALSE(IsNumeric('a'));
  // One leading minus is allowed, then digits only. A lone "-" passes while an empty text does
  // not, so a true result does not prove that there is a digit.
  for (const char* yes : {"0", "123", "-7", "-"}) EXPECT_TRUE(IsNumeric(Rv::PureString(yes))) << yes;
  for (const char* no : {"", "1.5", "--1", "1-", " 1", "x"}) EXPECT_FALSE(IsNumeric(Rv::PureString(no))) << no;
  EXPECT_FALSE(IsNumeric(Rv::PureString()));

  // Halves go away from zero, and floats beyond the int range end at its limits. The 64-bit
  // integer overload returns its value unchanged.
  EXPECT_EQ(Round(2.5f), 3);
  EXPECT_EQ(Round(-2.5f), -3);
  EXPECT_EQ(Round(2.4f), 2);
  EXPECT_EQ(Round(-2.4f), -2);
  EXPECT_EQ(Round(0.0f), 0);
  EXPECT_EQ(Round(1e20f), 0x7FFFFFFF);
  EXPECT_EQ(Round(-1e20f), static_cast<int>(0x80000000u));
  EXPECT_EQ(Round(9000000000ll), 9000000000ll);
}

TEST(EngineUtilities, RootDirIsTheDocumentsDirectoryWithASlash) {
  // The path is shared by the whole process, so it is kept and put back. EXPECT_EQ carries on
  // after a failure, which lets the restore run either way.
  const Rv::String kept = getDocumentPath();
  setDocumentPath(Rv::PureString("/home/player/.local/share/pinball"));
  EXPECT_EQ(text(GetRootDir()), "/home/player/.local/share/pinball/");
  setDocumentPath(kept);
}
