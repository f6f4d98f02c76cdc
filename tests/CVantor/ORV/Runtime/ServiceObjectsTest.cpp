// The table's service objects as table data drives them: the nudge, the
// display handler's placement of the dot-matrix display and the settings
// interface, each through the real table engine and host.
#include "TableRig.h"

#include "Runtime/DotMatrixHandler.h"
#include "Runtime/TableNudgeInterface.h"
#include "Runtime/TableSettingsInterface.h"

#include "BallManager/BallManager.h"
#include "Profile/UserProfile.h"

#include "support/HostStubs.h"
#include "support/LogCapture.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"
#include "support/TestBytes.h"

#include "Dotmatrix/DotMatrixPalette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rvtest::TestTable;
using tabletest::Obj;
using tabletest::Singletons;
using tabletest::TableRig;
using Log = std::vector<std::string>;

// --- The nudge.

TEST(TableNudgeInterface, PushesItsValuesUnchanged) {
  // This double records the shakes it is asked for instead of running a host, so the pushed
  // numbers can be read back directly.
  TestTable t;
  ASSERT_TRUE(t.parse(rvtest::makeSkeleton({"TableNudgeInterface"}, "n = obj(0, \"n\")\n")));
  t.initialize();
  VTTarget* n = t.object<VTTarget>("n");
  // The first nudge goes out with the registered defaults, 0.5 and 0.5. setX then replaces x
  // alone, so the second carries -0.25 and the old 0.5. The values have exact binary forms and are
  // compared without tolerance.
  TestTable::call(n, "nudge");
  TestTable::call(n, "setX", -0.25f);
  TestTable::call(n, "nudge");
  ASSERT_EQ(t.shakes.size(), 2u);
  EXPECT_EQ(t.shakes[0].x, 0.5f);
  EXPECT_EQ(t.shakes[0].y, 0.5f);
  EXPECT_EQ(t.shakes[1].x, -0.25f);
  EXPECT_EQ(t.shakes[1].y, 0.5f);
}

// Counts what the controller sends to its device.
struct CountingDevice final : VTControllerDevice {
  // Only the left strength is kept; one entry in the list means one vibration sent.
  void SetVibration(u16 left, u16) override { lefts.push_back(left); }
  void ZeroVibration() override {}
  std::vector<u16> lefts;
};

// The host's shake phase tells the stages apart: negative while no shake runs, exactly 0 when one
// has just started, and above 0 once a frame has moved it on.
TEST(TableNudgeInterface, NothingForAZeroPushAndNoSecondShakeWhileOneRuns) {
  TableRig rig(Singletons() + Obj("TableNudgeInterface", "n"));
  ASSERT_FALSE(rig.table->LoadFailed());
  VTTarget* n = rig.object<TableNudgeInterface>("n");
  Table::PlayTable& host = *rig.table->GetHost();
  CountingDevice device;
  // The controller keeps this pointer, and the local device is destroyed before the rig, which was
  // declared earlier. That is why the test ends by setting the device back to null.
  rig.table->GetVTController().SetDevice(&device);
  TestTable::call(n, "setX", 0.0f);
  TestTable::call(n, "setY", 0.0f);
  TestTable::call(n, "nudge");
  EXPECT_LT(host.shakePhase(), 0.0f);
  EXPECT_EQ(device.lefts, std::vector<u16>{});

  // X stays 0, so a push along one axis is enough to start the shake. The vibration sent for it is
  // 65535, the largest u16.
  TestTable::call(n, "setY", 0.5f);
  TestTable::call(n, "nudge");
  EXPECT_EQ(device.lefts, std::vector<u16>{65535});
  EXPECT_EQ(host.shakePhase(), 0.0f);
  rig.frame();
  // The phase is taken after one frame, when it is above 0. Had the second nudge restarted the
  // shake, the phase would have dropped back to 0.
  const f32 phase = host.shakePhase();
  ASSERT_GT(phase, 0.0f);
  // A second nudge while the table shakes: a vibration, the shake runs on.
  TestTable::call(n, "nudge");
  EXPECT_EQ(device.lefts, (std::vector<u16>{65535, 65535}));
  EXPECT_EQ(host.shakePhase(), phase);
  rig.table->GetVTController().SetDevice(nullptr);
}

// --- The display handler.

struct Placement {
  // 0 is off and 3 is the mode the handler switches to. 1 is the operator menu, which the handler
  // must not close on a load.
  s32 mode;
  // 0 is off, 1 small, 2 medium and 3 large, as the slot table below shows.
  s32 size;
  // -1 is the centre slot's value and also the one after a reset; 0 to 2 run along the top from
  // left to right, 3 and 4 are bottom left and bottom right.
  s32 position;
  bool operator==(const Placement&) const = default;
};

// gtest finds this operator through the type's namespace and prints a failed comparison in words
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Placement& p) {
  return out << "{mode " << p.mode << ", size " << p.size << ", position " << p.position << "}";
}

// Reads what the host has been given, not what the handler remembers; the tests compare the two to
// tell a stored choice from an applied one.
Placement placement(TableRig& rig) {
  const Table::PlayTable& host = *rig.table->GetHost();
  return {host.operatorMenuMode(), host.operatorMenuSize(), host.operatorMenuPosition()};
}

// The display's three palette entries as bytes.
std::vector<u8> palette(DotMatrix* display) {
  DotMatrixPalette* p = display->GetPalette();
  std::vector<u8> bytes;
  // The bytes are copied, so a result stays valid for comparison after the display has changed to
  // another palette.
  for (u32 level = 0; level < 3; ++level) bytes.insert(bytes.end(), p->entry(level), p->entry(level) + DotMatrixPalette::kEntryBytes);
  return bytes;
}

// This switches the display and leaves it on preset n. Callers collect their expected bytes first
// and finish with a different preset from the one the slot is to set, so that the slot's effect is
// visible.
std::vector<u8> preset(DotMatrix* display, s32 n) {
  display->SetDMDPalette(n);
  return palette(display);
}

TEST(DotMatrixHandler, RemembersWhileOffAndAppliesWhileOn) {
  TableRig rig(Singletons() + Obj("DotMatrixHandler", "h"));
  ASSERT_FALSE(rig.table->LoadFailed());
  auto* h = rig.object<DotMatrixHandler>("h");
  TestTable::call(h, "DMD_size_Small");
  TestTable::call(h, "DMD_Position_topRight");
  // Both choices were made while off: the host still shows its starting values, and the handler
  // alone holds size 1 and position 2 until On hands them over.
  EXPECT_EQ(placement(rig), (Placement{0, 3, -1}));
  EXPECT_EQ(*h->Getlast_size(), 1);
  EXPECT_EQ(*h->Getlast_pos(), 2);
  TestTable::call(h, "On");
  EXPECT_EQ(placement(rig), (Placement{3, 1, 2}));
  EXPECT_TRUE(*h->GetOn());

  // Every slot's value, applied at once while on.
  const struct {
    const char* slot;
    Placement expected;
  } slots[] = {{"DMD_size_OFF", {3, 0, 2}},           {"DMD_size_Medium", {3, 2, 2}},
               {"DMD_size_Large", {3, 3, 2}},         {"DMD_Position_Center", {3, 3, -1}},
               {"DMD_Position_topLeft", {3, 3, 0}},   {"DMD_Position_topCenter", {3, 3, 1}},
               {"DMD_Position_bottomLeft", {3, 3, 3}}, {"DMD_Position_bottomRight", {3, 3, 4}},
               {"DMD_size_Small", {3, 1, 4}}};
  // The cases build on each other, so their order counts. Each slot changes one field and keeps
  // the other from the case before: bottomRight gives {3, 3, 4}, then Small gives {3, 1, 4}.
  // DMD_size_OFF sets size 0 but leaves the mode at 3.
  for (const auto& c : slots) {
    TestTable::call(h, c.slot);
    EXPECT_EQ(placement(rig), c.expected) << c.slot;
  }
  // Off keeps what was chosen; On brings it back.
  TestTable::call(h, "Off");
  EXPECT_EQ(placement(rig).mode, 0);
  // Medium is chosen while off and position 4 is left over from the last cases, so On must bring
  // {3, 2, 4}.
  TestTable::call(h, "DMD_size_Medium");
  TestTable::call(h, "On");
  EXPECT_EQ(placement(rig), (Placement{3, 2, 4}));

  // After a reset: off, large at the HUD layout's position.
  rig.table->Reset();
  EXPECT_FALSE(*h->GetOn());
  EXPECT_EQ(placement(rig).mode, 0);
  // On is called again to make the remembered values visible: they are back at the registered
  // defaults, size 3 and position -1.
  TestTable::call(h, "On");
  EXPECT_EQ(placement(rig), (Placement{3, 3, -1}));
}

TEST(DotMatrixHandler, PresetsOnlyWhileOn) {
  TableRig rig(Singletons() + Obj("DotMatrixHandler", "h"));
  ASSERT_FALSE(rig.table->LoadFailed());
  auto* h = rig.object<DotMatrixHandler>("h");
  DotMatrix* display = rig.display();
  ASSERT_NE(display, nullptr);
  const std::vector<u8> before = palette(display);
  // Unlike size and position, a preset given while off is dropped and not remembered: the palette
  // is still unchanged after On.
  TestTable::call(h, "setDotmatrixColorPreset", s64(5));
  EXPECT_EQ(palette(display), before);
  TestTable::call(h, "On");
  EXPECT_EQ(palette(display), before);
  const std::vector<u8> seven = preset(display, 7);
  const std::vector<u8> zero = preset(display, 0);
  // The two limits must look different, or the clamping checks would prove nothing. Preset 9 is
  // then taken as 7, and -2 as 0.
  ASSERT_NE(seven, zero);
  TestTable::call(h, "setDotmatrixColorPreset", s64(9));
  EXPECT_EQ(palette(display), seven);
  TestTable::call(h, "setDotmatrixColorPreset", s64(-2));
  EXPECT_EQ(palette(display), zero);
}

TEST(DotMatrixHandler, ALoadAppliesTheLoadedValuesWithoutLeavingTheMenu) {
  TableRig rig(Singletons() + Obj("DotMatrixHandler", "h"));
  ASSERT_FALSE(rig.table->LoadFailed());
  auto* h = rig.object<DotMatrixHandler>("h");
  Table::PlayTable& host = *rig.table->GetHost();
  const struct {
    // The host's mode before the load; with the handler's loaded On value it decides the result.
    // On turns mode 0 into 3 but leaves 1 alone, and off turns 3 into 0 but leaves 2 alone.
    s32 mode;
    bool on;
    Placement expected;
  } cases[] = {
      {1, true, {1, 2, 4}},  // the operator menu stays; the handler's values
      {2, false, {2, 3, -1}},
      {0, true, {3, 2, 4}},
      {3, false, {0, 3, -1}},
  };
  for (const auto& c : cases) {
    // The host starts each case at size 3 and position -1, while the handler is loaded with 2 and
    // 4. An expected {.., 2, 4} therefore means the values were applied, and {.., 3, -1} that they
    // were not, as in both cases with On false.
    host.setOperatorMenuMode(c.mode, false);
    host.setOperatorMenuSize(3);
    host.setOperatorMenuPosition(-1);
    h->SetOn(c.on);
    h->Setlast_size(2);
    h->Setlast_pos(4);
    // The setters take the place of a load that fills the properties; PostLoad then brings the
    // host in line with them.
    h->PostLoad();
    EXPECT_EQ(placement(rig), c.expected) << "mode " << c.mode << (c.on ? " on" : " off");
  }
}

TEST(DotMatrixHandler, HotSeatPlayersKeepTheirOwnPlacement) {
  TableRig rig(Singletons() + Obj("DotMatrixHandler", "h"), 2);
  ASSERT_FALSE(rig.table->LoadFailed());
  auto* h = rig.object<DotMatrixHandler>("h");
  auto* bm = rig.object<BallManager>("bm");
  TestTable::call(h, "DMD_size_Small");
  TestTable::call(h, "DMD_Position_topLeft");
  TestTable::call(h, "On");
  // Slot 0 keeps small, top left and on; slot 1, stored after the changes below, keeps medium and
  // off. Both stores are asserted because the restores depend on them.
  ASSERT_TRUE(bm->StoreState(0, true));
  TestTable::call(h, "Off");
  TestTable::call(h, "DMD_size_Medium");
  ASSERT_TRUE(bm->StoreState(1, true));

  // The live handler is off with size 2 at this point, so {3, 1, 0} can come only from slot 0, and
  // it has to reach the host as well as the handler's properties.
  bm->RestoreState(0, true);
  EXPECT_TRUE(*h->GetOn());
  EXPECT_EQ(placement(rig), (Placement{3, 1, 0}));
  bm->RestoreState(1, true);
  EXPECT_FALSE(*h->GetOn());
  EXPECT_EQ(*h->Getlast_size(), 2);
  EXPECT_EQ(placement(rig).mode, 0);
}

TEST(DotMatrixHandler, ValuesOutsideTheHostsRangeAreClampedAndLogged) {
  TableRig rig(Singletons() + Obj("DotMatrixHandler", "h"));
  ASSERT_FALSE(rig.table->LoadFailed());
  auto* h = rig.object<DotMatrixHandler>("h");
  // As a stored state may bring them; clamped whole, not by their low 32
  // bits (1 and 2 here, in range).
  h->Setlast_size(4294967297);
  // This is -2^32 + 2, below the range, and must end at the lower limit -1; the size, 2^32 + 1, is
  // above the range and must end at 3. Cutting either to 32 bits first would give 2 and 1 and pass
  // unnoticed.
  h->Setlast_pos(-4294967294);
  // Capture starts after the setters, so the two messages counted below come from the On call,
  // size first and position second.
  rvtest::LogCapture log(log_table_objects);
  TestTable::call(h, "On");
  EXPECT_EQ(placement(rig), (Placement{3, 3, -1}));
  // The remembered values stay as they were.
  EXPECT_EQ(*h->Getlast_size(), 4294967297);
  EXPECT_EQ(*h->Getlast_pos(), -4294967294);
  ASSERT_EQ(log.messages.size(), 2u);
  EXPECT_NE(log.messages[0].find("DotMatrixHandler h: size 4294967297"), std::string::npos) << log.messages[0];
  EXPECT_NE(log.messages[1].find("DotMatrixHandler h: position -4294967294"), std::string::npos) << log.messages[1];
}

// --- The settings interface.

constexpr s32 kContext = 7;

struct SettingsRig {
  SettingsRig() : rig(Singletons() + Obj("TableSettingsInterface", "s")) {
    // The context id picks the profile node, so it is set before a test submits or resets scores;
    // node() reads the same id.
    rig.info.contextId = kContext;
    settings = rig.object<TableSettingsInterface>("s");
    // userProfile is global and outlives each test, so entries left by an earlier one are removed
    // here.
    node()->ClearLocalHighScores();
  }
  static sTableNodeBase* node() { return userProfile.m_TablesSection.GetNode(kContext); }
  // The profile's list, "name=score" each.
  static std::vector<std::string> profileList() {
    std::vector<std::string> out;
    for (int i = 0; i < node()->GetLocalHighScoreCount(); ++i) {
      const sTableLocalHighScoreEntry& e = node()->GetLocalHighScore(i);
      out.push_back(rvtest::utf8(e.m_Name.view()) + "=" + std::to_string(e.m_Score));
    }
    return out;
  }
  // The table's list as the engine holds it.
  std::vector<std::string> tableList() {
    // Kept apart from profileList because the table holds its own copy, which has to be read back
    // after a submission or a reset; comparing both shows that this happened.
    std::vector<std::string> out;
    for (const VTTable::HighScoreEntry& e : rig.table->LocalHighScores()) {
      out.push_back(rvtest::utf8(e.name) + "=" + std::to_string(e.score));
    }
    return out;
  }
  // This only hands over initials and score. Nothing enters a list until AddLocalHighScore is
  // called, which lets a test place a reset in between.
  void registerEntry(const char* initials, s64 score) {
    VTUcs2 text;
    text.Set(initials);
    TestTable::call(settings, "registerInitial", text);
    TestTable::call(settings, "registerHighscore", score);
  }

  TableRig rig;
  // Points to an object of the rig above and is valid as long as the rig is.
  TableSettingsInterface* settings = nullptr;
};

TEST(TableSettingsInterface, AnEntryIsSubmittedOnceAndTheListReadBack) {
  SettingsRig s;
  s.registerEntry("ABC", 5000);
  TestTable::call(s.settings, "AddLocalHighScore");
  EXPECT_EQ(SettingsRig::profileList(), (Log{"ABC=5000"}));
  EXPECT_EQ(s.tableList(), (Log{"ABC=5000"}));
  EXPECT_TRUE(userProfile.IsWritePending());
  // The second submits what remained: empty initials and 0.
  TestTable::call(s.settings, "AddLocalHighScore");
  // Submitting used up the registered values, so the second call adds an entry with no name and
  // score 0 instead of ABC again. Lists run from the highest score down, which is why XYZ=7000
  // later comes first.
  EXPECT_EQ(SettingsRig::profileList(), (Log{"ABC=5000", "=0"}));
  EXPECT_EQ(s.tableList(), (Log{"ABC=5000", "=0"}));
  // The order of the two registrations does not matter.
  TestTable::call(s.settings, "registerHighscore", s64(7000));
  VTUcs2 text;
  text.Set("XYZ");
  TestTable::call(s.settings, "registerInitial", text);
  TestTable::call(s.settings, "AddLocalHighScore");
  EXPECT_EQ(SettingsRig::profileList(), (Log{"XYZ=7000", "ABC=5000", "=0"}));
}

TEST(TableSettingsInterface, AResetPutsTheDefaultsBackWithoutMarkingTheProfile) {
  SettingsRig s;
  s.registerEntry("NEW", 2500);
  // Plays the host's part in a reset: it empties the node of the table it is given and fills in
  // two defaults, whose scores of 3000 and 1000 leave room for the registered 2500 between them.
  s.rig.env.onResetLocalHighScores = [](s32 table) {
    sTableNodeBase* node = userProfile.m_TablesSection.GetNode(table);
    node->ClearLocalHighScores();
    node->AddLocalHighScore(Rv::Ucs2("DEF"), 3000);
    node->AddLocalHighScore(Rv::Ucs2("LOW"), 1000);
  };
  // Taken just before the reset, so that the reset must leave it unchanged, while the later
  // submission must raise it by exactly 1.
  const f32 timer = userProfile.GetWriteTimer();
  TestTable::call(s.settings, "resetLocalHighScores");
  EXPECT_EQ(s.rig.env.highScoreResets, (std::vector<s32>{kContext}));
  EXPECT_EQ(s.tableList(), (Log{"DEF=3000", "LOW=1000"}));
  EXPECT_EQ(userProfile.GetWriteTimer(), timer);
  // The registered entry survived and goes into the default list.
  TestTable::call(s.settings, "AddLocalHighScore");
  EXPECT_EQ(s.tableList(), (Log{"DEF=3000", "NEW=2500", "LOW=1000"}));
  EXPECT_EQ(userProfile.GetWriteTimer(), timer + 1.0f);
}

TEST(TableSettingsInterface, DisplaySettingsReachTheDisplayAndTheBallManager) {
  SettingsRig s;
  DotMatrix* display = s.rig.display();
  ASSERT_NE(display, nullptr);
  const std::vector<u8> six = preset(display, 6);
  // Preset 2 is fetched last and stays on the display, so the slot's change to 6 is a real one.
  // Its bytes also serve below as the expected colours of player colour 2.
  const std::vector<u8> two = preset(display, 2);
  TestTable::call(s.settings, "setDotmatrixColorPreset", s64(6));
  EXPECT_EQ(palette(display), six);
  // While the display shows a player's colour presets do nothing.
  s.rig.table->SetMultiDotmatrixColor(2);
  const std::vector<u8> player = palette(display);
  TestTable::call(s.settings, "setDotmatrixColorPreset", s64(6));
  EXPECT_EQ(palette(display), player);
  EXPECT_EQ(player, two);

  TestTable::call(s.settings, "setDotmatrixSubtitles", true);
  EXPECT_TRUE(s.rig.table->GetSubtitles());
  TestTable::call(s.settings, "setDotmatrixLocalisation", false);
  EXPECT_FALSE(s.rig.table->GetLocalize());
  TestTable::call(s.settings, "setBallCollisionNudgeLimit", 2.75f);
  EXPECT_EQ(s.rig.table->GetBallCollisionNudgeLimit(), 2.75f);

  // Detailed feedback off empties the ball manager's two feedback texts.
  auto* bm = s.rig.object<BallManager>("bm");
  // Switched on first, so that the following false is a change and not the state the ball manager
  // already had.
  TestTable::call(s.settings, "setDetailedScoreFeedback", true);
  EXPECT_TRUE(*bm->GetSpec());
  TestTable::call(s.settings, "setDetailedScoreFeedback", false);
  EXPECT_FALSE(*bm->GetSpec());
}

TEST(TableSettingsInterface, LanguagesAreTheSignalNamedByTheTablesText) {
  SettingsRig s;
  rvtest::TestHostInterface host;
  // Installed for this scope only; the host is declared before it and so outlives the guard that
  // refers to it.
  rvtest::ScopedHostInterface scoped(&host);
  rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(*s.rig.table);
  recorder->Watch(s.settings, "s");
  host.englishTexts["LANG_LANG"] = "lang_ENG";
  const struct {
    const char* text;
    bool localize;
    const char* system;
    const char* display;
  } cases[] = {
      {"lang_GER", true, "s.lang_GER", "s.lang_GER"},
      {"lang_JAP", false, "s.lang_JAP", "s.lang_ENG"},  // the display in English
      {"Lang_GER", true, "s.lang_ENG", "s.lang_ENG"},   // exact names only
      {"lang_IT", true, "s.lang_IT", "s.lang_IT"},
      {"", true, "s.lang_ENG", "s.lang_ENG"},
  };
  // The system language ignores the localize flag, while the display's follows it: with "lang_JAP"
  // and the flag off, the system answers lang_JAP and the display takes the English text,
  // lang_ENG. An empty or unknown text falls back to lang_ENG in both.
  for (const auto& c : cases) {
    host.localizedTexts["LANG_LANG"] = c.text;
    s.rig.table->SetLocalize(c.localize);
    TestTable::call(s.settings, "getSystemLanguage");
    TestTable::call(s.settings, "getDotmatrixLanguage");
    // Take also empties the recorder, so each round sees its own two signals, in the order of the
    // calls.
    EXPECT_EQ(recorder->Take(), (Log{c.system, c.display})) << c.text;
  }
  // The localized text is still empty from the last case and would give lang_ENG, so lang_FR shows
  // that the display reads the English text rather than using a fixed language.
  host.englishTexts["LANG_LANG"] = "lang_FR";
  s.rig.table->SetLocalize(false);
  TestTable::call(s.settings, "getDotmatrixLanguage");
  EXPECT_EQ(recorder->Take(), (Log{"s.lang_FR"}));
}

}  // namespace
