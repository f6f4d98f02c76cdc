// Audits: their value texts (checked against Python's '%05.2f%%' and
// divmod), the shared all-time switch, what they draw, and the audit
// interfaces' slots.
#include "SettingsRig.h"

#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using settingstest::Obj;
using settingstest::SettingsRigTable;

// Each test builds a table from script lines, writes values through the table's SettingsHandler
// and compares the text or picture an audit then gives. Percentages and averages name other audits
// as their inputs, so a test writes the inputs and reads the derived audit. The table's allTime
// flag is shared by the audits and picks between the value since the last reset and the all-time
// value. The two differ only once OnresetBookings has run on a written value, so that order
// matters in the tests. Text() narrows each UCS-2 unit to one char, which fits the ASCII texts
// expected here.
std::string Text(const Rv::PureUcs2& text) {
  std::string out;
  for (s32 i = 0; i < text.length(); ++i) out += static_cast<char>(text[i]);
  return out;
}

// The handler is part of each build because values are written, reset and read through
// table.handler().
std::string Handler() { return Obj("SettingsHandler", "settings"); }

TEST(Audits, TimeTexts) {
  SettingsRigTable table;
  // The day word is looked up under this key, so the expected texts hold "DAY" and not the key.
  table.host.english["day"] = "DAY";
  ASSERT_TRUE(table.build(Obj("BookingTIME", "t") + Handler()));
  struct Case {
    f32 seconds;
    const char* text;
  };
  // Python: d, r = divmod(round-half-up(s), 86400); h, r = divmod(r, 3600);
  // m, s = divmod(r, 60). 59.7 s carries into the minute; negative is 0.
  for (const Case& c : {Case{0.0f, "00:00:00"}, Case{3661.4f, "01:01:01"}, Case{86399.0f, "23:59:59"},
                        Case{90061.0f, "1 DAY 01:01:01"}, Case{45.6f, "00:00:46"}, Case{59.7f, "00:01:00"},
                        Case{3599.5f, "01:00:00"}, Case{-5.0f, "00:00:00"}, Case{2.0e12f, "24855 DAY 03:14:07"}}) {
    // 90061 s is 86400 + 3661, hence one day and 01:01:01. 2.0e12 s does not fit an s32 and ends
    // at 2147483647 s: 24855 days take 2147472000 s, and the remaining 11647 s are 03:14:07.
    EXPECT_EQ(Text(Booking::Sec2Time(&table, c.seconds)), c.text) << c.seconds;
  }
  // The same formatting, now reached through a stored value: 45.6 s still rounds up to 46.
  BookingTIME* t = table.node<BookingTIME>("t");
  table.handler()->SetBooking(t, BookingValue(45.6f));
  EXPECT_EQ(Text(t->GetValue()), "00:00:46");
}

// Three derived audits share "total" as divisor, so one write to it changes pct, avgTime and
// avgInt together. "loose" has no total, and avgOfPct sums a percentage, which is itself derived
// and never written.
struct DerivedRig {
  DerivedRig() {
    ok = table.build(Obj("BookingINT", "part") + Obj("BookingINT", "total") + Obj("BookingTIME", "time") +
                     Obj("BookingINT", "n") + Obj("BookingPercent", "pct") + "pct.part = part\npct.total = total\n" +
                     Obj("BookingAverage", "avgTime") + "avgTime.summa = time\navgTime.count = total\n" +
                     Obj("BookingAverage", "avgInt") + "avgInt.summa = n\navgInt.count = total\n" +
                     Obj("BookingPercent", "loose") + "loose.part = part\n" + Obj("BookingAverage", "avgOfPct") +
                     "avgOfPct.summa = pct\navgOfPct.count = total\n" + Handler());
  }
  void set(const char* id, const BookingValue& v) { table.handler()->SetBooking(table.node<Booking>(id), v); }
  std::string value(const char* id) { return Text(table.node<Booking>(id)->GetValue()); }
  SettingsRigTable table;
  // A fatal ASSERT cannot be used in a constructor, so the build's result is kept here and each
  // test asserts it before touching a node.
  bool ok = false;
};

TEST(Audits, PercentagesAndAverages) {
  DerivedRig rig;
  ASSERT_TRUE(rig.ok);
  struct Case {
    s64 part;
    s64 total;
    const char* text;
  };
  // Python: '%05.2f%%' % (part * 100 / total).
  for (const Case& c : {Case{1, 3, "33.33%"}, Case{1, 20, "05.00%"}, Case{3, 2, "150.00%"}, Case{1, 0, "--"}}) {
    // Part and total are rewritten for each case. 1 of 20 is 5, padded to five characters as
    // "05.00"; 3 of 2 is not capped at 100; a total of 0 gives "--" instead of a division.
    rig.set("part", BookingValue(c.part));
    rig.set("total", BookingValue(c.total));
    EXPECT_EQ(rig.value("pct"), c.text) << c.part << "/" << c.total;
  }
  // The loop ends with a total of 0, which would turn the averages into "--" as well. With 4, the
  // time is 3600 / 4 = 900 s, or 15 minutes, and 10 / 4 = 2.5 is shown as 3, not cut to 2.
  rig.set("total", BookingValue(s64{4}));
  rig.set("time", BookingValue(3600.0f));
  rig.set("n", BookingValue(s64{10}));
  EXPECT_EQ(rig.value("avgTime"), "00:15:00");
  EXPECT_EQ(rig.value("avgInt"), "3");
  // A reference left at "None", and an input that was never written (the
  // percentage's own stored entry keeps the missing mark).
  EXPECT_EQ(rig.value("loose"), "--");
  // With part 1 and total 4 the percentage itself can be worked out as 25%, yet the average reads
  // its stored entry and finds nothing written there.
  EXPECT_EQ(rig.value("avgOfPct"), "--");
}

TEST(Audits, EnterFlipsWhatEveryAuditShows) {
  DerivedRig rig;
  ASSERT_TRUE(rig.ok);
  // SetBooking fills both values with 6 and the reset clears only the one since the last reset, so
  // 0 and 6 tell the two switch states apart.
  rig.set("n", BookingValue(s64{6}));
  rig.table.handler()->OnresetBookings();
  EXPECT_EQ(rig.value("n"), "0");
  // Enter is sent to "part" but read back on "n": the switch belongs to the table, not to the
  // audit that was entered. The second Enter, on another audit, flips the same switch back.
  EXPECT_TRUE(rig.table.node<Booking>("part")->Enter());
  EXPECT_TRUE(rig.table.allTime);
  EXPECT_EQ(rig.value("n"), "6");
  EXPECT_TRUE(rig.table.node<Booking>("n")->Enter());
  EXPECT_FALSE(rig.table.allTime);
  EXPECT_EQ(rig.value("n"), "0");
}

// Lines for a menu root with its font and six sound probes. The objects are created before the
// lines that assign them, and the caller appends the connect lines that hang its folder under
// "menu".
std::string RootLines() {
  std::string lines = Obj("Font", "F") + "F.font_file = \"menu.dmf\"\nF.space2 = 4\nF.Border = \"Transparent\"\n";
  for (const char* s : {"enter", "back", "left", "right", "failed", "save"}) lines += Obj("SampleProbe", s);
  lines += Obj("OperatorMenu", "menu");
  lines += "menu.font = F\nmenu.snd_enter = enter\nmenu.snd_back = back\nmenu.snd_nav_left = left\n"
           "menu.snd_nav_right = right\nmenu.snd_failed = failed\nmenu.snd_save = save\n";
  return lines;
}

// The picture of an audit in a folder tagged "B": the title on row 4
// (blinking), the tag and the value with its unit on row 16, which value on
// row 24.
TEST(Audits, RenderInBothSwitchStates) {
  SettingsRigTable table;
  table.host.english["T_GAMES"] = "GAMES";
  const u16 unit[] = {'P', 'T', 'S'};
  ASSERT_TRUE(table.build(Obj("GUIItemFolder", "fold") + "fold.tag = \"B\"\n" + Obj("BookingINT", "a") +
                          "a.EntryName = \"T_GAMES\"\n" + Handler() + RootLines() +
                          "menu.connect(\"Childs\", fold, \"parent\")\nfold.connect(\"Childs\", a, \"parent\")\n"));
  BookingINT* a = table.node<BookingINT>("a");
  a->Setmeasurement(VTUcs2::Ref(Rv::PureUcs2(unit, 3)));
  // Both values become 42, the reset leaves 0 and 42, and adding 7 to both gives the 7 and 49
  // expected below.
  table.handler()->SetBooking(a, BookingValue(s64{42}));
  table.handler()->OnresetBookings();
  table.handler()->AddBooking(a, BookingValue(s64{7}));

  struct Case {
    bool allTime;
    bool blinkOn;
    const char* title;
    const char* value;
    const char* which;
  };
  // The second case has the blink phase off, so its title is empty and nothing is stamped on row
  // 4, while the other rows stay visible.
  for (const Case& c : {Case{false, true, "GAMES", "7 PTS", "LAST RESET"}, Case{true, false, "", "49 PTS", "ALL-TIME"}}) {
    table.allTime = c.allTime;
    GUIDisplay display = table.context(c.blinkOn);
    a->Render(display);
    std::vector<u8> golden(128 * 32, 0);
    const std::string title = c.title;
    if (!title.empty()) {
      int width = 0;
      for (char ch : title) width += menutest::advanceOf(ch);
      // The title is centred in 126 columns, not in the display's 128; the value below ends at the
      // same right edge.
      menutest::stamp(golden, (126 - width) / 2, 4, title);
    }
    menutest::stamp(golden, 0, 16, "B00");
    int width = 0;
    for (char ch : std::string(c.value)) width += menutest::advanceOf(ch);
    menutest::stamp(golden, 126 - width, 16, c.value);
    menutest::stamp(golden, 0, 24, c.which);
    EXPECT_EQ(table.pictureCopy(), golden) << c.which << "\n" << table.row(4) << "\n" << table.row(16) << "\n"
                                           << table.row(24);
  }
}

TEST(Audits, InterfaceTimerTextsAndMissingAudits) {
  SettingsRigTable table;
  ASSERT_TRUE(table.build(Obj("BookingTIME", "t") + Obj("BookingString", "s") + Obj("BookingInterface_Time", "T") +
                          "T.Booking = t\n" + Obj("BookingInterface_String", "S") + "S.Booking = s\n" +
                          Obj("BookingInterface_INT", "none") + Obj("BookingInterface_Time", "noneT") + Handler()));
  rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(table);
  ASSERT_TRUE(recorder->Watch(table.obj("S"), {"valueActual", "valueAllTime"}, "S"));
  // Both halves of the stored pair are shown, since an added time has to reach both.
  auto pair = [&](const char* id) {
    const BookingValuePair p = table.handler()->GetBooking(table.node<Booking>(id));
    return Text(p.first.AsStr()) + " " + Text(p.second.AsStr());
  };
  table.SetTime(10.0f);
  menutest::call(table.obj("T"), "startTimer");
  table.SetTime(25.5f);
  // Started at 10 and read at 25.5, the timer adds 15.5 s and starts again at 25.5. The repeated
  // call at the same time therefore adds 0.
  menutest::call(table.obj("T"), "addTimeAndRestartTimer");
  EXPECT_EQ(pair("t"), "15.500000 15.500000");
  menutest::call(table.obj("T"), "addTimeAndRestartTimer");
  EXPECT_EQ(pair("t"), "15.500000 15.500000");
  // After an engine reset the time runs below the start: nothing is added.
  table.SetTime(3.0f);
  menutest::call(table.obj("T"), "addTimeAndRestartTimer");
  EXPECT_EQ(pair("t"), "15.500000 15.500000");
  menutest::callWith(table.obj("T"), "add", 0.5f);
  EXPECT_EQ(pair("t"), "16.000000 16.000000");

  const u16 name[] = {'A', 'C', 'E'};
  menutest::callWith(table.obj("S"), "set", VTUcs2::Ref(Rv::PureUcs2(name, 3)));
  menutest::call(table.obj("S"), "get");
  // Set and get together raise one pair of signals, the actual value before the all-time value.
  EXPECT_EQ(recorder->Take(), (std::vector<std::string>{"S.valueActual(\"ACE\")", "S.valueAllTime(\"ACE\")"}));

  // Interfaces without an audit ignore their slots.
  for (const char* slot : {"inc", "get"}) menutest::call(table.obj("none"), slot);
  menutest::callWith(table.obj("none"), "add", s64{3});
  menutest::call(table.obj("noneT"), "addTimeAndRestartTimer");
  // The time audit still holds 16, so the unassigned interfaces did not write to it.
  EXPECT_EQ(table.handler()->GetBooking(table.node<Booking>("t")).second.AsFloat(), 16.0f);
}

}  // namespace
