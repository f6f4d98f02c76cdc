// Questions: the answers Left, Right, Enter and Back give, the focus back
// on the asking element when the answer's signal arrives, and the blinking
// of the chosen answer (pictures against golden ones).
#include "SettingsRig.h"

#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using settingstest::Obj;
using settingstest::SettingsRigTable;

using menutest::kBack;
using menutest::kEnter;
using menutest::kLeft;
using menutest::kRight;

// The font and the sound probes are declared ahead of the menu because the lines at the end assign
// them to it by name.
std::string RootLines() {
  std::string lines = Obj("Font", "F") + "F.font_file = \"menu.dmf\"\nF.space2 = 4\nF.Border = \"Transparent\"\n";
  for (const char* s : {"enter", "back", "left", "right", "failed", "save"}) lines += Obj("SampleProbe", s);
  lines += Obj("OperatorMenu", "menu");
  lines += "menu.font = F\nmenu.snd_enter = enter\nmenu.snd_back = back\nmenu.snd_nav_left = left\n"
           "menu.snd_nav_right = right\nmenu.snd_failed = failed\nmenu.snd_save = save\n";
  return lines;
}

// The menu's one element "asker" has the focus; "Q" (Default true) and
// "R" (Default false) are questions outside the tree, opened through their
// "setFocus". Each signal is logged with the holder of the focus at its
// delivery.
struct QuestionRig {
  // The texts go into the host before the build, the recorder is added once the objects exist, and
  // the menu is activated last, so the focus it gives out is already seen by a fully wired table.
  QuestionRig() {
    table.host.english = {{"Q_L1", "RESET AUDITS"}, {"Q_L2", "ARE YOU SURE"}, {"Q_YES", "YES"}, {"Q_NO", "NO"}};
    std::string questions;
    for (const char* id : {"Q", "R"}) {
      // Both questions get the same four texts, which lets picture() serve either of them; only R
      // has its Default changed afterwards.
      const std::string q = id;
      questions += Obj("GUIQuestion", q) + q + ".Line1 = \"Q_L1\"\n" + q + ".Line2 = \"Q_L2\"\n" + q +
                   ".TrueTxt = \"Q_YES\"\n" + q + ".FalseTxt = \"Q_NO\"\n";
    }
    // Only asker is connected to the menu's "Childs", so a question can get the focus through
    // open() alone.
    ok = table.build(Obj("MenuInputProbe", "asker") + questions + "R.Default = false\n" + RootLines() +
                     "menu.connect(\"Childs\", asker, \"parent\")\n");
    // After a failed build the recorder stays null and ok stays false, so a test has to assert ok
    // before it touches anything else.
    if (!ok) return;
    recorder = rvtest::SignalRecorder::Add(table);
    recorder->Watch(table.obj("Q"), {"True", "False"}, "Q");
    recorder->Watch(table.obj("R"), {"True", "False"}, "R");
    // Runs while the signal is being delivered and extends the entry just logged, turning "Q.True"
    // into "Q.True @asker". A focus that returned only after the signal would show up as a
    // different holder. The lambda keeps this, so the rig must stay where it was built.
    recorder->onEvent = [this](const std::string&) {
      GUIParent* focus = table.menu()->GetFocus();
      const std::string holder = focus ? std::string(focus->GetName().data(), focus->GetName().length()) : "none";
      recorder->Log().back() += " @" + holder;
    };
    table.menu()->Activate();
  }
  void open(const char* id) { menutest::call(table.obj(id), "setFocus"); }
  int plays(const char* sound) { return table.as<rvtest::SampleProbe>(sound)->plays; }
  GUIQuestion* question(const char* id) { return table.node<GUIQuestion>(id); }
  // One byte per pixel, 128 by 32. Leaving out YES or NO gives the picture in the dark half of
  // that answer's blinking; the two question lines are drawn either way.
  std::vector<u8> picture(bool yes, bool no) {
    std::vector<u8> golden(128 * 32, 0);
    menutest::stamp(golden, 0, 0, "RESET AUDITS");
    menutest::stamp(golden, 0, 8, "ARE YOU SURE");
    if (yes) menutest::stamp(golden, 64, 22, "YES");
    if (no) menutest::stamp(golden, 4, 22, "NO");
    return golden;
  }

  SettingsRigTable table;
  rvtest::SignalRecorder* recorder = nullptr;
  bool ok = false;
};

TEST(GUIQuestion, AnswersAndTheFocusBack) {
  struct Case {
    const char* question;
    std::vector<u32> inputs;
    std::string signal;
    int left;
    int right;
    int failed;
  };
  // Left, Left, Enter on Q: it starts at True, the first Left moves to False with the left sound,
  // the second has nowhere to go and plays failed, and Enter gives False, hence 1, 0, 1. Back
  // answers the opposite of the question's Default, wherever the choice stands: False for Q, True
  // for R.
  const Case cases[] = {
      {"Q", {kEnter}, "Q.True @asker", 0, 0, 0},
      {"Q", {kLeft, kLeft, kEnter}, "Q.False @asker", 1, 0, 1},
      {"Q", {kLeft, kRight, kRight, kEnter}, "Q.True @asker", 1, 1, 1},
      {"Q", {kBack}, "Q.False @asker", 0, 0, 0},
      {"R", {kEnter}, "R.False @asker", 0, 0, 0},
      {"R", {kBack}, "R.True @asker", 0, 0, 0},
      {"R", {kLeft, kBack}, "R.True @asker", 0, 0, 1},
  };
  for (const Case& c : cases) {
    // A new rig for each case starts the sound counters and the log from zero, so the expected
    // counts are absolute.
    QuestionRig rig;
    ASSERT_TRUE(rig.ok);
    GUIParent* asker = rig.table.node<GUIParent>("asker");
    ASSERT_EQ(rig.table.menu()->GetFocus(), asker);
    rig.open(c.question);
    ASSERT_EQ(rig.table.menu()->GetFocus(), rig.question(c.question));
    for (u32 input : c.inputs) rig.table.frame(input);
    // Take() is compared as a whole list, so a second signal or one from the other answer fails
    // too.
    EXPECT_EQ(rig.recorder->Take(), (std::vector<std::string>{c.signal})) << c.question << " " << c.signal;
    EXPECT_EQ(rig.table.menu()->GetFocus(), asker) << c.signal;
    EXPECT_EQ(rig.plays("left"), c.left) << c.signal;
    EXPECT_EQ(rig.plays("right"), c.right) << c.signal;
    EXPECT_EQ(rig.plays("failed"), c.failed) << c.signal;
    // The asker saw none of the question's inputs.
    EXPECT_TRUE(rig.table.node<menutest::MenuInputProbe>("asker")->log.empty()) << c.signal;
  }
}

TEST(GUIQuestion, ReopeningStartsFromTheDefaultAndOnlyTheChosenAnswerBlinks) {
  QuestionRig rig;
  ASSERT_TRUE(rig.ok);
  rig.open("Q");
  GUIQuestion* q = rig.question("Q");
  struct Step {
    u32 input;
    bool answer;
    std::vector<u8> on;
    std::vector<u8> off;
  };
  // With True chosen the dark picture lacks YES and keeps NO; after Left it is the other way
  // round. The lit picture is the same in both steps.
  const Step steps[] = {
      {0, true, rig.picture(true, true), rig.picture(false, true)},
      {kLeft, false, rig.picture(true, true), rig.picture(true, false)},
  };
  for (const Step& step : steps) {
    rig.table.frame(step.input);
    EXPECT_EQ(q->Answer(), step.answer);
    EXPECT_EQ(rig.table.pictureCopy(), step.on) << rig.table.row(22);
    // Rendering straight into a context with the blink off avoids another frame, so the question's
    // state is the one just checked.
    GUIDisplay off = rig.table.context(false);
    q->Render(off);
    EXPECT_EQ(rig.table.pictureCopy(), step.off) << rig.table.row(22);
  }
  // Back closes the question while False is still chosen, so an answer of True after reopening can
  // only come from the Default. Take() drops this first signal to keep it out of the last
  // comparison.
  rig.table.frame(kBack);
  rig.recorder->Take();
  rig.open("Q");
  EXPECT_TRUE(q->Answer());
  EXPECT_EQ(q->PreviousFocus(), rig.table.obj("asker"));
  rig.table.frame(kEnter);
  EXPECT_EQ(rig.recorder->Take(), (std::vector<std::string>{"Q.True @asker"}));
}

}  // namespace
