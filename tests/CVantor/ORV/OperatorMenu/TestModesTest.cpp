// The operator menu's test modes over the menu rig with a lamp registry and
// a recording audio manager: which sounds, animations, flashers and lamps
// they list, how the inputs step and answer, what they play, flash and
// draw (read back through the fixture font).
#include "TestModesRig.h"

#include "OperatorMenu/GUIMenu.h"
#include "OperatorMenu/GUITesters.h"

#include "DotMatrix/DotmatrixAnimation.h"
#include "Lamps/AllLightController.h"
#include "Lamps/VTLight.h"

#include "Dotmatrix/DotMatrixMovie.h"
#include "Table/Light.h"

#include "support/SignalRecorder.h"
#include "support/SoundDoubles.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using menutest::kBack;
using menutest::kEnter;
using menutest::kLeft;
using menutest::kRight;

using testmodes::O;
using testmodes::Page;
using testmodes::Rig;

// Both overloads keep the list's own order and any duplicates, so a comparison with the result
// checks the order as well as the members.
std::vector<std::string> Names(const Rv::DynamicArray<SampleBase*>& list) {
  std::vector<std::string> names;
  for (SampleBase* s : list) names.push_back(rvtest::toString(s->GetName()));
  return names;
}
std::vector<std::string> Names(const Rv::DynamicArray<VTLight*>& list) {
  std::vector<std::string> names;
  for (VTLight* l : list) names.push_back(rvtest::toString(l->GetName()));
  return names;
}

// Script lines for one lamp. A name sets two properties, the menu's name and a geometry with "G"
// before it: "LEFT" gives the geometry "GLEFT". Without a name neither line is written.
std::string Lamp(const std::string& id, bool flasher, bool skip, const std::string& name = "") {
  return O("Light", id) + id + ".isFlasher = " + (flasher ? "true" : "false") + "\n" +
         (skip ? id + ".skipTest = true\n" : "") +
         (name.empty() ? "" : id + ".nameForTheOpMenu = \"" + name + "\"\n" + id + ".geometry = \"G" + name + "\"\n");
}

TEST(TestModes, ListsLeaveOutPhysicalAndSkippedEntriesAndKeepTheirOrder) {
  // The six lamps cover lamp and flasher, each skipped and not skipped. Of the sounds, Roll drops
  // out through efx = false and Quiet through skipTest, which leaves Ramp.Hit and Bell.
  const std::string objects =
      O("Sample", "rh", "Ramp.Hit") + O("Sample", "Roll") + "Roll.efx = false\n" + O("Sample", "Quiet") +
      "Quiet.skipTest = true\n" + O("Sample", "Bell") + Lamp("l0", false, false) + Lamp("f0", true, false) +
      Lamp("l1", false, true) + Lamp("f1", true, true) + Lamp("l2", false, false) + Lamp("f2", true, false) +
      O("GUISoundTester", "S") + O("GUIFlasherTester", "FT") + O("GUILightTester", "LT") + O("GUILightTester", "LF") +
      "LF.flasher = true\n";
  Rig rig(objects, Page({"S", "FT", "LT", "LF"}));
  ASSERT_TRUE(rig.ok);
  // Registry numbers: l0 0, f0 1, l1 2, f1 3, l2 4, f2 5.
  EXPECT_EQ(rig.node<GUILightTester>("LT")->LampNumbers().count(), 2);
  // The entries are registry numbers, not positions in the tester's own list. The skipped l1 still
  // takes number 2, so the second listed lamp is l2 with number 4.
  EXPECT_EQ(rig.node<GUILightTester>("LT")->LampNumbers()[1], 4);
  // With flasher = true the same class lists the flashers instead: f0 is 1 and f2 is 5, while the
  // skipped f1 keeps number 3 to itself.
  EXPECT_EQ(rig.node<GUILightTester>("LF")->LampNumbers()[0], 1);
  EXPECT_EQ(rig.node<GUILightTester>("LF")->LampNumbers()[1], 5);

  auto* sounds = rig.node<GUISoundTester>("S");
  auto* flashers = rig.node<GUIFlasherTester>("FT");
  // The second visit shows that taking the focus again neither appends to the lists nor keeps the
  // old position: Right moves to 1, Back leaves, and the next focus starts at 0 with the same two
  // names.
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    rig.focus("S");
    sounds->Right();
    EXPECT_EQ(sounds->Index(), 1);
    rig.table.frame(kBack);
    rig.focus("S");
    EXPECT_EQ(sounds->Index(), 0);
    EXPECT_EQ(Names(sounds->Samples()), (std::vector<std::string>{"Ramp.Hit", "Bell"}));
    rig.focus("FT");
    EXPECT_EQ(Names(flashers->Flashers()), (std::vector<std::string>{"f0", "f2"}));
  }
}

TEST(TestModes, SoundTesterWrapsRefusesEveryInputAndRestartsItsVoice) {
  const std::string objects = O("Sample", "rh", "Ramp.Hit") +
                              "rh.sample = \"ramp_hit.wav\"\nrh.vol = 0.5\nrh.maxRepeat = 100\n" +
                              O("Sample", "Hit") + "Hit.sample = \"hit.wav\"\n" + O("GUISoundTester", "S");
  Rig rig(objects, Page({"S"}));
  ASSERT_TRUE(rig.ok);
  auto* tester = rig.node<GUISoundTester>("S");
  rig.focus("S");
  // The steps below go in through the table's frame and not through the tester's methods, so the
  // tester has to hold the menu's focus first.
  ASSERT_EQ(rig.table.menu()->GetFocus(), tester);

  struct Step {
    u32 input;
    int index;
  };
  // With two sounds, Left from 0 wraps to 1 and Right from 1 wraps to 0. The moves end on 0, so
  // both Enters play rh, the sound with volume 0.5 and maxRepeat 100.
  const Step steps[] = {{kLeft, 1}, {kRight, 0}, {kRight, 1}, {kRight, 0}, {kEnter, 0}, {kEnter, 0}};
  int failed = 0;
  for (const Step& step : steps) {
    rig.table.frame(step.input);
    EXPECT_EQ(tester->Index(), step.index);
    // The failed sound is expected even for inputs that moved the position or started a sound, so
    // the count rises by one a step and ends at 6.
    EXPECT_EQ(rig.plays("failed"), ++failed);
  }
  // Both Enters started the file on the audio manager (maxRepeat does not
  // hold the second back); the first voice was stopped before the second
  // started.
  ASSERT_EQ(rig.audio->starts.size(), 2u);
  for (const auto& start : rig.audio->starts) {
    EXPECT_EQ(start.sfx, rig.audio->idOf("ramp_hit.wav"));
    EXPECT_FLOAT_EQ(start.volume, 0.5f);
    EXPECT_EQ(start.type, 0);
    EXPECT_FALSE(start.loop);
    // Fatal on purpose: the checks after the loop dereference these voices.
    ASSERT_NE(start.voice, nullptr);
  }
  EXPECT_EQ(rig.audio->starts[0].voice->stops, 1);
  EXPECT_FALSE(rig.audio->starts[0].voice->playing);
  EXPECT_TRUE(rig.audio->starts[1].voice->playing);
  EXPECT_EQ(rig.audio->starts[1].voice->stops, 0);
}

TEST(TestModes, SoundTesterShowsTheNameSplitAtItsFirstDot) {
  struct Row {
    const char* name;
    const char* row12;
    const char* first;  // drawn after the item line
    const char* row20;
  };
  // What stands before the first dot goes on row 12 and the rest on row 20, both in capitals. A
  // name without a dot goes whole to row 20, and later dots stay in the rest, as in "B.C".
  const Row rows[] = {{"Ramp.Hit", "P,00   000 RAMP", "RAMP", "HIT"},
                      {"Hit", "P,00   000", "", "HIT"},
                      {"A.B.C", "P,00   000 A", "A", "B.C"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Rig rig(O("Sample", "s0", row.name) + O("GUISoundTester", "S"), Page({"S"}));
    ASSERT_TRUE(rig.ok);
    rig.focus("S");
    // Render is called directly on a context made here, because the blink phase is chosen by the
    // context: the default one shows the item, context(false) further down is the off phase.
    GUIDisplay display = rig.table.context();
    rig.node<GUISoundTester>("S")->Render(display);
    EXPECT_EQ(rig.table.row(0), "MODE");
    EXPECT_EQ(rig.table.row(12), row.row12);
    int first = -1;
    EXPECT_EQ(rig.table.row(20, &first), row.row20);
    // At the right: x = 126 - width (the advances of the fixture font).
    EXPECT_EQ(first, 126 - 4 * static_cast<int>(std::string(row.row20).size()));
    // The whole picture: the title centred ((126 - 16) / 2), the position at
    // 0, the item line three dots after it (at 19), the name's first part
    // three dots after that (at 19 + 20 + 3).
    std::vector<u8> golden(128 * 32, 0);
    // The columns follow from the same advance: "P,00" is 16 wide, plus 3 gives 19; "  000" is 20
    // wide, so 19 + 20 + 3 gives 42. For "Hit" the first part is empty and its stamp adds nothing.
    // Comparing the whole picture also catches dots outside the rows read above.
    menutest::stamp(golden, 55, 0, "MODE");
    menutest::stamp(golden, 0, 12, "P,00");
    menutest::stamp(golden, 19, 12, "  000");
    menutest::stamp(golden, 42, 12, row.first);
    menutest::stamp(golden, first, 20, row.row20);
    EXPECT_EQ(rig.table.pictureCopy(), golden);
    // Blinking: nothing but the title and the position in the off phase.
    GUIDisplay off = rig.table.context(false);
    rig.node<GUISoundTester>("S")->Render(off);
    EXPECT_EQ(rig.table.row(12), "P,00");
    EXPECT_EQ(rig.table.row(20), "");
  }
}

TEST(TestModes, AnimationTesterSortsByDisplayName) {
  struct Row {
    const char* name;
    const char* shown;
  };
  // The rows fit one rule: a final ".Animation" is dropped, then the part after the last remaining
  // dot is shown. With no dot left the result is empty, so "Intro" and "A.Animation" both give "".
  const Row names[] = {{"Dmd.Intro.Animation", "Intro"}, {"Dmd.Intro", "Intro"}, {"Intro", ""},
                       {"Animation", ""},  {"A.Animation", ""}, {"X.Bonus", "Bonus"}, {"a.b.Alpha.Animation", "Alpha"}};
  std::string objects;
  int n = 0;
  for (const Row& row : names) objects += O("DotmatrixAnimation", "a" + std::to_string(n++), row.name);
  objects += O("GUIDotmatrixAnimTester", "A");
  Rig rig(objects, Page({"A"}));
  ASSERT_TRUE(rig.ok);
  std::vector<std::string> order;
  // Counted from zero again so that the ids a0 to a6 meet the rows in the order in which they were
  // created.
  n = 0;
  for (const Row& row : names) {
    auto* animation = rig.table.as<DotmatrixAnimation>("a" + std::to_string(n++));
    EXPECT_EQ(rvtest::toString(GUIDotmatrixAnimTester::GetAnimName(animation)), row.shown) << row.name;
  }
  for (DotmatrixAnimation* a : rig.node<GUIDotmatrixAnimTester>("A")->Animations().GetItems()) {
    order.push_back(rvtest::toString(GUIDotmatrixAnimTester::GetAnimName(a)));
  }
  // Empty names sort first, and entries with equal names are all kept. Only the shown names are
  // compared, so the order among equals is left open.
  EXPECT_EQ(order, (std::vector<std::string>{"", "", "", "Alpha", "Bonus", "Intro", "Intro"}));
}

TEST(TestModes, AnimationTesterRunsPlaysItsSoundOnceAndDrawsTheTextWithTop) {
  const std::string objects = O("SampleProbe", "Boom") + O("DotmatrixAnimation", "intro", "Dmd.Intro.Animation") +
                              "intro.sound = Boom\nintro.sound_delay_idx = 2\nintro.fps = 9.6\n" +
                              O("DotmatrixAnimation", "zoom", "Dmd.Zoom") + "zoom.top = true\n" +
                              O("GUIDotmatrixAnimTester", "A");
  Rig rig(objects, Page({"A"}));
  ASSERT_TRUE(rig.ok);
  auto* intro = rig.table.as<DotmatrixAnimation>("intro");
  auto* zoom = rig.table.as<DotmatrixAnimation>("zoom");
  // Dot value 3 is beyond the palette: the movies' frames are clear.
  rig.table.fillMovie(*intro, 4, 3);
  // Four frames for intro and three for zoom, the counts that the information line shows after the
  // slash.
  rig.table.fillMovie(*zoom, 3, 3);
  auto* tester = rig.node<GUIDotmatrixAnimTester>("A");
  rig.focus("A");

  // The text view: the position "P00" at 0, the item line three dots after
  // it (at 15), the information line at the left of row 24.
  rig.table.frame();
  EXPECT_EQ(rig.table.row(12), "P00   000 INTRO");
  // The fps of 9.6 is shown rounded as 10, followed by the frame count 4 padded to three places;
  // D:2 is sound_delay_idx. An animation without a sound shows "SND:-" and no D part, as zoom does
  // below.
  EXPECT_EQ(rig.table.row(24), "FPS: 10/  4 SND:BOOM D:2");
  std::vector<u8> golden(128 * 32, 0);
  menutest::stamp(golden, 55, 0, "MODE");
  menutest::stamp(golden, 0, 12, "P00");
  menutest::stamp(golden, 15, 12, "  000 INTRO");
  menutest::stamp(golden, 0, 24, "FPS: 10/  4 SND:BOOM D:2");
  EXPECT_EQ(rig.table.pictureCopy(), golden);

  // A run: the sound once, on frame 2; without "top" only the movie's dots.
  EXPECT_FALSE(tester->Enter());
  ASSERT_TRUE(tester->Playing());
  // Each pass draws first and then moves the movie on by a little over one frame time (1 / 9.6 s),
  // so pass 2 draws movie frame 2, where the sound is due. Three passes of a four-frame movie
  // leave the run unfinished for the Enter that stops it.
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    rig.table.frame();
    EXPECT_EQ(rig.plays("Boom"), frame < 2 ? 0 : 1);
    // The movie's frames are clear, so text drawn during the run would show up here.
    EXPECT_EQ(rig.table.row(12), "");
    intro->movie->update(1.0f / 9.6f + 0.001f);
  }
  // Enter while it shows stops showing it.
  EXPECT_TRUE(tester->Enter());
  // Enter returned true for stopping the run; it returns false when it starts one.
  EXPECT_FALSE(tester->Playing());
  rig.table.frame();
  EXPECT_EQ(rig.table.row(12), "P00   000 INTRO");
  // A second run (now of lit frames) plays the sound again; the movie
  // ending ends the run.
  rig.table.fillMovie(*intro, 4, 1);
  EXPECT_FALSE(tester->Enter());
  // The limit of 10 passes keeps the test from hanging if the run never ends.
  for (int i = 0; i < 10 && tester->Playing(); ++i) {
    rig.table.frame();
    // The frames now hold dot value 1, so a lit first dot shows that the movie is being drawn.
    EXPECT_EQ(rig.table.picture()[0], 1);
    intro->movie->update(1.0f / 9.6f + 0.001f);
  }
  EXPECT_EQ(rig.plays("Boom"), 2);
  // The last update came after that pass's draw, so one more frame runs before the end is checked.
  rig.table.frame();
  EXPECT_FALSE(tester->Playing());

  // "top": the text drawn first, the movie's frame over it.
  EXPECT_TRUE(tester->Right());
  EXPECT_FALSE(tester->Enter());
  rig.table.frame();
  EXPECT_EQ(rig.table.row(12), "P00   001 ZOOM");
  EXPECT_EQ(rig.table.row(24), "FPS: 15/  3 SND:-");
  // The text stays readable under the movie because zoom's frames are clear. The picture is the
  // same as in the text view, which is why the run is also checked to be still on.
  golden.assign(128 * 32, 0);
  menutest::stamp(golden, 55, 0, "MODE");
  menutest::stamp(golden, 0, 12, "P00");
  menutest::stamp(golden, 15, 12, "  001 ZOOM");
  menutest::stamp(golden, 0, 24, "FPS: 15/  3 SND:-");
  EXPECT_EQ(rig.table.pictureCopy(), golden);
  EXPECT_TRUE(tester->Playing());
}

TEST(TestModes, FlasherTesterHandsOnItsOwnPositions) {
  const std::string objects = Lamp("l0", false, false) + Lamp("f0", true, false, "LEFT") + Lamp("f1", true, true) +
                              Lamp("f2", true, false, "RIGHT") + O("GUIFlasherTester", "FT");
  // In the registry f0 is 1 and f2 is 3, but the signal carries the position in the tester's own
  // list: 0 and 1.
  Rig rig(objects, Page({"FT"}));
  ASSERT_TRUE(rig.ok);
  rig.watch("FT", {"activatedFlasherIdx", "leave"});
  rig.focus("FT");
  rig.table.frame(kEnter);
  rig.table.frame();
  EXPECT_EQ(rig.table.row(12), "P00   000 LEFT");
  EXPECT_EQ(rig.table.row(24), "WIRE: GLEFT");
  rig.table.frame(kRight);
  // Only Enter sends a position. After the Enter on 1, Right wraps to 0 and Left wraps back to 1,
  // so the third Enter sends 1 again and the two moves leave no signal.
  rig.table.frame(kEnter);
  rig.table.frame(kRight);
  rig.table.frame(kLeft);
  rig.table.frame(kEnter);
  // Unlike the sound tester, this one accepts its inputs without the failed sound.
  EXPECT_EQ(rig.plays("failed"), 0);
  rig.table.frame(kBack);
  EXPECT_EQ(rig.recorder->Take(), (std::vector<std::string>{"FT.activatedFlasherIdx(0)", "FT.activatedFlasherIdx(1)",
                                                            "FT.activatedFlasherIdx(1)", "FT.leave"}));
  EXPECT_EQ(rig.table.menu()->GetFocus(), rig.node<GUIParent>("P"));
}

TEST(TestModes, LightTesterFlashesTheChosenLampThroughTheAllController) {
  const std::string objects =
      Lamp("f0", true, false) + Lamp("l0", false, false, "TOP") + Lamp("l1", false, true) +
      Lamp("l2", false, false, "BOTTOM") + O("Flash", "p0") + "p0.onTime = 0.25\n" + O("Flash", "p2") +
      "p2.onTime = 0.5\n" + O("GUILightTester", "LT") + "LT.prg0 = p0\nLT.prg2 = p2\n";
  Rig rig(objects, Page({"LT"}));
  ASSERT_TRUE(rig.ok);
  AllLightController& registry = rig.table.registry;
  // The rig's constructor sets up the All controller; the two lambdas below dereference it, so a
  // null one has to end the test here.
  ASSERT_NE(registry.m_all, nullptr);
  auto flashing = [&](s32 lamp) { return registry.m_all->data(lamp).count != 0; };
  auto onTime = [&](s32 lamp) { return registry.m_all->data(lamp).onTime; };
  rig.watch("LT", {"apply_prg", "selected_light", "leave"});

  rig.focus("LT");
  // Taking the focus already selects the first lamp and applies the first program, in that order.
  // The signals are taken after each step, so each comparison holds only what that step sent.
  EXPECT_EQ(rig.recorder->Take(), (std::vector<std::string>{"LT.selected_light(0)", "LT.apply_prg(0)"}));
  // Lamp l0 is number 1 of the registry.
  EXPECT_TRUE(flashing(1));
  EXPECT_FLOAT_EQ(onTime(1), 0.25f);
  // Number 0 is the flasher f0 and 3 is l2, the other lamp in the list; l1, number 2, is skipped.
  EXPECT_FALSE(flashing(0));
  EXPECT_FALSE(flashing(3));
  rig.table.frame();
  EXPECT_EQ(rig.table.row(12), "P00   000 TOP");

  // Enter cycles the set programs: p0 -> p2 -> p0.
  struct Step {
    u32 input;
    s32 lamp;
    f32 onTime;
    std::vector<std::string> signals;
  };
  // apply_prg counts the programs that are set, not their slots: prg1 is empty, so p2 in prg2 is
  // sent as 1. Moving keeps the program and applies it again to the new lamp. With two lamps both
  // Right and Left wrap, between registry numbers 1 and 3.
  const Step steps[] = {
      {kEnter, 1, 0.5f, {"LT.apply_prg(1)"}},
      {kEnter, 1, 0.25f, {"LT.apply_prg(0)"}},
      {kRight, 3, 0.25f, {"LT.selected_light(1)", "LT.apply_prg(0)"}},
      {kRight, 1, 0.25f, {"LT.selected_light(0)", "LT.apply_prg(0)"}},
      {kLeft, 3, 0.25f, {"LT.selected_light(1)", "LT.apply_prg(0)"}},
      {kEnter, 3, 0.5f, {"LT.apply_prg(1)"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.input);
    rig.table.frame(step.input);
    EXPECT_EQ(rig.recorder->Take(), step.signals);
    EXPECT_TRUE(flashing(step.lamp));
    EXPECT_FLOAT_EQ(onTime(step.lamp), step.onTime);
    // The lamp that was left must have stopped, so only one of the two flashes at a time.
    EXPECT_FALSE(flashing(step.lamp == 1 ? 3 : 1));
  }
  EXPECT_EQ(rig.table.row(12), "P00   001 BOTTOM");
  EXPECT_EQ(rig.plays("failed"), 0);

  // Back: every lamp at rest, "leave", the page has the focus.
  rig.table.frame(kBack);
  EXPECT_EQ(rig.recorder->Take(), (std::vector<std::string>{"LT.leave"}));
  // Goes over the whole registry and not just the tester's two lamps, so a flasher or skipped lamp
  // left flashing would be found too.
  for (s32 lamp = 0; lamp < registry.m_lights.count(); ++lamp) EXPECT_FALSE(flashing(lamp)) << lamp;
  EXPECT_EQ(rig.table.menu()->GetFocus(), rig.node<GUIParent>("P"));
}

TEST(TestModes, ATesterWithNothingToTestDrawsItsFrameAndRefusesInputs) {
  const std::string objects = O("GUISoundTester", "S") + O("GUIDotmatrixAnimTester", "A") +
                              O("GUIFlasherTester", "FT") + Lamp("l0", false, false, "TOP") +
                              O("GUILightTester", "LT");  // lamps, but no program
  Rig rig(objects, Page({"S", "A", "FT", "LT"}));
  ASSERT_TRUE(rig.ok);
  rig.watch("FT", {"activatedFlasherIdx"});
  rig.watch("LT", {"apply_prg"});
  struct Row {
    const char* id;
    const char* position;
  };
  // The digits are the tester's place among the page's children, so they follow the order given to
  // Page().
  const Row rows[] = {{"S", "P,00"}, {"A", "P01"}, {"FT", "P02"}, {"LT", "P03"}};
  GUIParent* page = rig.node<GUIParent>("P");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    // The loop finds the tester's place among the children and steps the page there; it relies on
    // Right() reaching that place sooner or later.
    for (s32 i = 0; i < page->ChildCount(); ++i) {
      if (page->Child(i) == rig.node<GUIParent>(row.id)) {
        // Select it on the page so that the tag is its position.
        while (page->GetAct() != i) page->Right();
      }
    }
    rig.focus(row.id);
    // Read after the page has been stepped, so that only the four inputs below count towards the
    // difference.
    const int failed = rig.plays("failed");
    for (u32 input : {kLeft, kEnter, kRight, kLeft}) rig.table.frame(input);
    EXPECT_EQ(rig.plays("failed"), failed + 4);
    // A frame without input, so the rows show the resting picture: title and position, but no item
    // or information line.
    rig.table.frame();
    EXPECT_EQ(rig.table.row(0), "MODE");
    EXPECT_EQ(rig.table.row(12), row.position);
    EXPECT_EQ(rig.table.row(20), "");
    EXPECT_EQ(rig.table.row(24), "");
    rig.table.frame(kBack);
    EXPECT_EQ(rig.table.menu()->GetFocus(), page);
  }
  // Checked once for all four testers: neither the flasher tester nor the light tester sent its
  // signal. "leave" is not watched here, so the Backs add nothing to the record.
  EXPECT_TRUE(rig.recorder->Take().empty());
}

}  // namespace
