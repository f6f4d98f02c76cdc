// Light controllers and lamp lists: the priority rule, sharing of host
// controllers, saved controller states, the processable controller's end
// report, and the lists' flattening.
#include "LampRig.h"
#include "Lamps/LightControllerServices.h"

#include "support/LogCapture.h"
#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace lamptest;

// Programs: "lit" and "dark" hold their lamp at once; "two" is lit, dark,
// lit (0.25 s each) and ends lit.
const char* kPrograms =
    "lit = obj(6, \"lit\")\nlit.count = 0\n"
    "dark = obj(6, \"dark\")\ndark.count = 0\ndark.isOnAtBegin = False\n"
    "two = obj(6, \"two\")\ntwo.count = 2\ntwo.onTime = 0.25\ntwo.offTime = 0.25\n";

// Steps: "+X" activates X, "-X" switches it off, "fN" runs N frames of
// 1/16 s.
void run(LampTable& t, const std::vector<std::string>& steps) {
  // The first character picks the action and the rest is its argument; a step with another first
  // character is skipped. Activating or switching off shows in the levels only once a frame has
  // run, so the step lists end in an "f" step. For example, f1, +A, f16 runs one frame, activates
  // A and then runs 16 / 16 = 1 second.
  for (const std::string& s : steps) {
    if (s[0] == '+') activate(t, s.substr(1).c_str());
    if (s[0] == '-') off(t, s.substr(1).c_str());
    if (s[0] == 'f') {
      for (int i = 0; i < std::stoi(s.substr(1)); ++i) t.frame(0.0625f);
    }
  }
}

TEST(LightControllers, TheHighestClaimingPriorityDecides) {
  struct Case {
    const char* what;
    std::string controllers;
    std::vector<std::string> steps;
    float level;  // of lamp 0 at the end
  };
  // Returns script text for a controller on lamp 0, held in the variable "o" plus its name. The
  // autoOff line is written only to turn it off; otherwise the class default applies.
  auto single = [](const char* name, const char* prg, int priority, bool autoOff = true) {
    std::ostringstream s;
    s << "o" << name << " = obj(3, \"" << name << "\")\no" << name << ".lamp = l0\no" << name << ".prg = " << prg
      << "\no" << name << ".priority = " << priority << "\n";
    if (!autoOff) s << "o" << name << ".autoOff = False\n";
    return s.str();
  };
  // A list controller on a one-lamp list: a host controller of its own.
  auto listed = [](const char* name, const char* prg, int priority) {
    // The equal priority cases need this form. Two single controllers on the same lamp and
    // priority would share one host controller, where the last activated program wins and creation
    // order could not be seen.
    std::ostringstream s;
    s << "x" << name << " = obj(1, \"X" << name << "\")\nx" << name << ".Lamp_0 = l0\no" << name << " = obj(2, \""
      << name << "\")\no" << name << ".lamplist = x" << name << "\no" << name << ".prg = " << prg << "\no" << name
      << ".priority = " << priority << "\n";
    return s.str();
  };
  // In the equal priority cases the controller created second is activated last or first without
  // changing the outcome: creation order decides. The "two" program lasts at most 0.75 s, so f16,
  // a full second, is well past its end. What follows depends on the priority: at 7 the lamp keeps
  // its final lit state, at 9 it is let go and falls to the dark All controller, unless autoOff is
  // False.
  const Case cases[] = {
      {"7 and 8 claim: the 8 program", single("A", "dark", 7) + single("B", "lit", 8), {"f1", "+A", "+B", "f2"}, 1},
      {"8 switched off: the 7 program", single("A", "lit", 7) + single("B", "dark", 8),
       {"f1", "+A", "+B", "f2", "-B", "f1"}, 1},
      {"equal priorities: the first created", listed("A", "lit", 7) + single("B", "dark", 7),
       {"f1", "+B", "+A", "f2"}, 1},
      {"equal priorities, the other first", single("B", "dark", 7) + listed("A", "lit", 7),
       {"f1", "+A", "+B", "f2"}, 0},
      {"first frame, nothing active: dark", single("A", "lit", 7), {"f1"}, 0},
      {"a release falls back to the All controller", single("A", "lit", 7), {"f1", "+A", "f1", "-A", "f1"}, 0},
      {"autoOff at 7 keeps the final state", single("A", "two", 7), {"f1", "+A", "f16"}, 1},
      {"autoOff at 9 releases", single("A", "two", 9), {"f1", "+A", "f16"}, 0},
      {"no autoOff at 9 keeps", single("A", "two", 9, false), {"f1", "+A", "f16"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LampTable t;
    build(t, lamps(1) + kPrograms + c.controllers);
    run(t, c.steps);
    // Exact comparison works because lamps() gives instant fades, so the level is either 0 or 1.
    EXPECT_EQ(level(t, 0), c.level);
  }
}

TEST(LightControllers, TheDisplaysEventsStartThemThroughTheirInterface) {
  LampTable t;
  build(t, lamps(1) + kPrograms + "oA = obj(3, \"A\")\noA.lamp = l0\noA.prg = lit\n" +
               "oB = obj(2, \"B\")\nxB = obj(1, \"XB\")\nxB.Lamp_0 = l0\noB.lamplist = xB\noB.prg = lit\n");
  // A is a single controller and B a list controller, so both kinds go through the same interface.
  // They drive the same lamp in turn.
  for (const char* name : {"A", "B"}) {
    SCOPED_TRACE(name);
    VTTarget* object = t.FindObjectByID(Rv::PureString(name));
    LightControllerServices* services = LightControllerServices::Of(object);
    ASSERT_NE(services, nullptr);
    t.frame(0.0625f);
    EXPECT_EQ(level(t, 0), 0.0f);
    services->Onactivate();
    t.frame(0.0625f);
    EXPECT_EQ(level(t, 0), 1.0f);
    off(t, name);
    // Runs the release through, so that the lamp is dark again when the next controller's round
    // checks for 0.
    t.frame(0.0625f);
  }
  // A lamp is no light controller.
  EXPECT_EQ(LightControllerServices::Of(lamp(t, 0)), nullptr);
}

TEST(LightControllers, ControllersOnOneListAndPriorityShareTheLastProgram) {
  LampTable t;
  build(t, lamps(2) + kPrograms +
               "x = obj(1, \"X\")\nx.Lamp_0 = l0\nx.Lamp_1 = l1\n"
               "a = obj(2, \"A\")\na.lamplist = x\na.prg = lit\nb = obj(2, \"B\")\nb.lamplist = x\nb.prg = dark\n"
               "c = obj(2, \"C\")\nc.lamplist = x\nc.prg = lit\nc.priority = 8\n"
               "s = obj(3, \"S\")\ns.lamp = l0\ns.prg = lit\nq = obj(3, \"Q\")\nq.lamp = l0\nq.prg = dark\n");
  auto* a = t.object<VTLightControllerBase>("A");
  auto* b = t.object<VTLightControllerBase>("B");
  EXPECT_EQ(a->GetController(), b->GetController());
  // C has the same list but priority 8, and so gets a host controller of its own. S and Q show the
  // same sharing for single controllers on one lamp.
  EXPECT_NE(a->GetController(), t.object<VTLightControllerBase>("C")->GetController());
  EXPECT_EQ(t.object<VTLightControllerBase>("S")->GetController(), t.object<VTLightControllerBase>("Q")->GetController());
  run(t, {"f1", "+A", "+B", "f1"});
  EXPECT_EQ(levels(t, 2), (std::vector<float>{0, 0}));
  // The registry remembers which of the sharing controllers was activated last. That is B, whose
  // dark program gives the levels above.
  EXPECT_EQ(t.registry.GetLastFx(a->GetController()), b);
  t.saveState();
  // A and B share one host controller that is on, yet their saved states differ: B, whose program
  // is the current one, is finished and holding (1), while A, displaced by it, gets 3.
  EXPECT_EQ(*a->GetControllerState(), 3);
  EXPECT_EQ(*b->GetControllerState(), 1);
  // Activating the first again shows its program over the shared state.
  run(t, {"+A", "f1"});
  // Only L0 lights up. The "lit" program leaves the second lamp of the list at 0.
  EXPECT_EQ(levels(t, 2), (std::vector<float>{1, 0}));
}

// Lamp 0's levels over n frames.
std::vector<float> timeline(LampTable& t, int n) {
  // Levels are read after each frame, so the first entry is the state 1/16 s on. The table moves
  // forward with every call, and a second call continues where the first ended.
  std::vector<float> v;
  for (int i = 0; i < n; ++i) {
    t.frame(0.0625f);
    v.push_back(level(t, 0));
  }
  return v;
}

TEST(LightControllers, SavesHoldFinishedProgramsAndRestartRunningOnes) {
  // Finished and holding (1): the final lamps come back without the
  // program's animation.
  {
    LampTable t;
    build(t, lamps(1) + kPrograms + "a = obj(3, \"A\")\na.lamp = l0\na.prg = two\n");
    run(t, {"f1", "+A", "f16"});
    const std::string state = t.saveState();
    EXPECT_EQ(*t.object<VTLightControllerBase>("A")->GetControllerState(), 1);
    LampTable u;
    build(u, lamps(1) + kPrograms + "a = obj(3, \"A\")\na.lamp = l0\na.prg = two\n");
    ASSERT_TRUE(u.loadState(state));
    // A restarted "two" would show its dark phase of 0.25 s, four frames at 0, within these 16
    // frames.
    EXPECT_EQ(timeline(u, 16), std::vector<float>(16, 1.0f));
  }
  // Running (2): the program starts again from its beginning, the same in
  // every reload.
  {
    // A count of -1 keeps the program running, so the save below finds it in state 2 however many
    // frames have passed.
    const std::string lines = lamps(1) + kPrograms +
                              "blink = obj(6, \"blink\")\nblink.count = -1\nblink.onTime = 0.25\n"
                              "blink.offTime = 0.125\na = obj(3, \"A\")\na.lamp = l0\na.prg = blink\n";
    LampTable t;
    build(t, lines);
    run(t, {"f1", "+A"});
    const std::vector<float> fromStart = timeline(t, 60);
    // One blink takes 0.25 + 0.125 s, six frames. The 60 recorded frames are ten whole blinks, and
    // three more put the save in the middle of one. A reload that continued from there would be
    // out of step with fromStart; only a restart matches it.
    run(t, {"f3"});
    const std::string state = t.saveState();
    EXPECT_EQ(*t.object<VTLightControllerBase>("A")->GetControllerState(), 2);
    LampTable u, v;
    build(u, lines);
    build(v, lines);
    ASSERT_TRUE(u.loadState(state));
    ASSERT_TRUE(v.loadState(state));
    const std::vector<float> reloaded = timeline(u, 60);
    EXPECT_EQ(reloaded, timeline(v, 60));
    EXPECT_EQ(reloaded, fromStart);
  }
  // Off (0): stays off after the load, whatever the host restored.
  {
    LampTable t;
    build(t, lamps(1) + kPrograms + "a = obj(3, \"A\")\na.lamp = l0\na.prg = lit\n");
    run(t, {"f1", "+A", "f1", "-A", "f1"});
    const std::string state = t.saveState();
    EXPECT_EQ(*t.object<VTLightControllerBase>("A")->GetControllerState(), 0);
    LampTable u;
    build(u, lamps(1) + kPrograms + "a = obj(3, \"A\")\na.lamp = l0\na.prg = lit\n");
    ASSERT_TRUE(u.loadState(state));
    EXPECT_EQ(timeline(u, 4), std::vector<float>(4, 0.0f));
    // Checked after the four frames, so the controller must not have come on again in the
    // meantime.
    EXPECT_EQ(u.object<VTLightControllerBase>("A")->GetState(), 0);
  }
  // Off (0) because its program ended and let its lamp go: the restored
  // table is the saved one, saved again byte for byte, and still dark.
  {
    // Priority 9 makes the controller release its lamp when the program ends, unlike the first
    // block, where the same program ends holding.
    const std::string lines = lamps(1) + kPrograms + "a = obj(3, \"A\")\na.lamp = l0\na.prg = two\na.priority = 9\n";
    LampTable t;
    build(t, lines);
    run(t, {"f1", "+A", "f16"});
    const std::string state = t.saveState();
    EXPECT_EQ(*t.object<VTLightControllerBase>("A")->GetControllerState(), 0);
    LampTable u;
    build(u, lines);
    ASSERT_TRUE(u.loadState(state));
    // Saved again before any frame runs, since timeline() would move the restored table on.
    EXPECT_EQ(u.saveState(), state);
    EXPECT_EQ(timeline(u, 4), std::vector<float>(4, 0.0f));
  }
}

TEST(LightControllers, TheProcessableControllerReportsTheEndOnce) {
  LampTable t;
  build(t, lamps(2) + "x = obj(1, \"X\")\nx.Lamp_0 = l0\nx.Lamp_1 = l1\n"
                      "f = obj(7, \"four\")\nf.count = 4\nf.onTime = 0.125\nf.offTime = 0.125\n"
                      "p = obj(4, \"P\")\np.lamplist = x\np.prg = f\np.priority = 10\n"
                      "q = obj(4, \"Q\")\nq.lamplist = x\nq.prg = f\nq.processEnabled = True\n");
  auto* p = t.object<ProcessableLightControllerForBetterFXs>("P");
  auto* q = t.object<ProcessableLightControllerForBetterFXs>("Q");
  // The recorder must be watching before the first frame, because Q reports its end in that very
  // frame.
  rvtest::SignalRecorder* rec = rvtest::SignalRecorder::Add(t);
  ASSERT_TRUE(rec->Watch(p));
  ASSERT_TRUE(rec->Watch(q));
  // Q, processed before any activation, holds no lamp: it ends at once.
  t.frame(0.0625f);
  EXPECT_EQ(rec->Log(), (std::vector<std::string>{"Q.fxFinished"}));
  EXPECT_FALSE(q->IsEnabled());
  // Cleared so that the later checks see P's reports alone.
  rec->Log().clear();
  activate(t, "P");
  for (int i = 0; i < 7; ++i) t.frame(0.0625f);  // 4 x 0.125 s: not yet
  EXPECT_TRUE(rec->Log().empty());
  // P's script does not set processEnabled, and P reported nothing in the first frame, so its
  // processing was started by the activation.
  EXPECT_TRUE(p->IsEnabled());
  // Seven frames are 0.4375 s, short of the program's 0.5 s; these eight bring it to 0.9375 s. The
  // extra frames after the end would reveal a second report.
  for (int i = 0; i < 8; ++i) t.frame(0.0625f);
  EXPECT_EQ(rec->Log(), (std::vector<std::string>{"P.fxFinished"}));
  EXPECT_FALSE(p->IsEnabled());
  EXPECT_EQ(p->GetState(), 0);
}

TEST(LampLists, FlattenInSlotOrderAndCutCycles) {
  LampTable t;
  rvtest::LogCapture log(log_lamps);
  build(t, lamps(5) +
               "n = obj(1, \"N\")\nn.Lamp_0 = l0\nn.Lamp_1 = l1\n"
               "nn = obj(10, \"NN\")\nnn.Lamp_0 = n\nnn.Lamp_3 = l2\n"
               "top = obj(10, \"Top\")\ntop.Lamp_0 = nn\ntop.Lamp_5 = l3\ntop.Lamp_6 = l3\n"
               "a = obj(1, \"A\")\nb = obj(1, \"B\")\na.Lamp_0 = b\na.Lamp_1 = l4\nb.Lamp_0 = a\nb.Lamp_1 = l0\n"
               "e = obj(11, \"E\")\nc = obj(2, \"C\")\nc.lamplist = e\n");
  auto names = [&](const char* list) {
    std::vector<std::string> v;
    auto* l = t.object<LampListBase>(list);
    for (s32 i = 0; i < l->GetLampNum(); ++i) v.push_back(std::string(l->GetLamp(unsigned(i))->GetName().data(), size_t(l->GetLamp(unsigned(i))->GetName().length())));
    return v;
  };
  // Top reaches L0 and L1 through NN and N, then L2 from NN's slot 3. Empty slots are skipped, and
  // L3, set in two slots, is listed twice.
  EXPECT_EQ(names("Top"), (std::vector<std::string>{"L0", "L1", "L2", "L3", "L3"}));
  // A and B contain each other: whichever collects first cuts the other's
  // way back to it.
  const std::vector<std::string> a = names("A"), b = names("B");
  // If A collects first, it enters B, whose way back to A is cut, leaving B with L0; A then adds
  // its own L4 and has L0, L4. If B is first, A is left with L4 and B gets L4, L0. The list
  // entered second keeps its shortened result, so a single cut is logged.
  EXPECT_TRUE((a == std::vector<std::string>{"L0", "L4"} && b == std::vector<std::string>{"L0"}) ||
              (b == std::vector<std::string>{"L4", "L0"} && a == std::vector<std::string>{"L4"}));
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_NE(log.messages[0].find("cut"), std::string::npos);
  // An empty list: its controller controls nothing.
  activate(t, "C");
  // Nothing is checked after this frame; it only has to run with a controller that has no lamps.
  t.frame(0.0625f);
}

TEST(LightControllers, WithoutProgramLampOrListTheyDoNothing) {
  LampTable t;
  build(t, lamps(1) + kPrograms +
               "a = obj(3, \"A\")\na.lamp = l0\nb = obj(3, \"B\")\nb.prg = lit\nc = obj(2, \"C\")\nc.prg = lit\n"
               "p = obj(4, \"P\")\np.lamplist = l0\n");
  rvtest::SignalRecorder* rec = rvtest::SignalRecorder::Add(t);
  ASSERT_TRUE(rec->Watch(t.object<VTTarget>("P")));
  // A and P lack a program, B a lamp and C a list. The activate call itself must still succeed on
  // each of them.
  for (const char* c : {"A", "B", "C", "P"}) activate(t, c);
  for (int i = 0; i < 3; ++i) t.frame(0.0625f);
  for (const char* c : {"A", "B", "C", "P"}) EXPECT_EQ(t.object<VTLightControllerBase>(c)->GetState(), 0) << c;
  // P never started, so it must not report an end either.
  EXPECT_TRUE(rec->Log().empty());
  EXPECT_EQ(level(t, 0), 0.0f);
  // Saving must also get through with controllers that are missing these parts.
  t.saveState();
}

}  // namespace
