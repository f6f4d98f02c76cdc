// Adjustments: stepping through their labels, the edit states as the menu
// drives them (pictures against golden ones stamped from the fixture
// font), presets, the forced factory values, the preset setter's commit
// (its "settings" group decoded with Python's struct) and what a broken
// adjustment still does soundly.
#include "SettingsRig.h"

#include "support/Command.h"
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

std::string Handler() { return Obj("SettingsHandler", "settings"); }

std::string RootLines() {
  std::string lines = Obj("Font", "F") + "F.font_file = \"menu.dmf\"\nF.space2 = 4\nF.Border = \"Transparent\"\n";
  for (const char* s : {"enter", "back", "left", "right", "failed", "save"}) lines += Obj("SampleProbe", s);
  lines += Obj("OperatorMenu", "menu");
  lines += "menu.font = F\nmenu.snd_enter = enter\nmenu.snd_back = back\nmenu.snd_nav_left = left\n"
           "menu.snd_nav_right = right\nmenu.snd_failed = failed\nmenu.snd_save = save\n";
  return lines;
}

// An adjustment "id" with the labels given (index -> key).
std::string Adjustment(const std::string& cls, const std::string& id,
                       const std::vector<std::pair<int, std::string>>& labels, const std::string& extra = "") {
  std::string lines = Obj(cls, id);
  for (const auto& [index, key] : labels) lines += id + ".value_" + std::to_string(index) + " = \"" + key + "\"\n";
  return lines + extra;
}

int Width(const std::string& text) {
  int width = 0;
  for (char c : text) width += menutest::advanceOf(c);
  return width;
}

TEST(Setting, SteppingVisitsTheExistingLabelsAndWraps) {
  struct Case {
    std::vector<int> labels;
    int from;
    int delta;
    std::vector<int> visits;
  };
  const Case cases[] = {
      {{0, 1, 5}, 1, +1, {5, 0, 1}},
      {{0, 1, 5}, 0, -1, {5, 1, 0}},
      {{3}, 3, +1, {3, 3}},
      {{3}, 3, -1, {3}},
      {{}, 4, +1, {4}},  // no label at all: the value stays (ten steps, then stop)
      {{}, 4, -1, {4}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, std::string>> labels;
    for (int i : c.labels) labels.push_back({i, "L" + std::to_string(i)});
    SettingsRigTable table;
    ASSERT_TRUE(table.build(Adjustment("Setting", "s", labels, "s.NormalFactory = " + std::to_string(c.from) + "\n") +
                            Handler()));
    Setting* s = table.node<Setting>("s");
    ASSERT_EQ(s->GetAct(), c.from);
    std::vector<int> visits;
    for (size_t i = 0; i < c.visits.size(); ++i) {
      if (c.delta > 0) {
        s->NextValue();
      } else {
        s->PreviousValue();
      }
      visits.push_back(s->GetAct());
    }
    EXPECT_EQ(visits, c.visits) << c.from << " " << c.delta;
    // Nothing is stored by stepping.
    EXPECT_EQ((*table.handler()->SettingsGroup())[0].AsInt(), c.from);
  }
}

// The menu: root -> page "P" -> folder "B" -> adjustment "s" with the
// labels OFF (0), ON (1, the factory value) and MAX (5).
struct EditRig {
  EditRig() {
    table.host.english = {{"T_BALLS", "BALLS"},     {"L_OFF", "OFF"},  {"L_ON", "ON"},        {"L_MAX", "MAX"},
                          {"(FAC.SETTING)", "FAC."}, {"Saving new", "SAVING"}, {"adjustment value2", "NEW VALUE"},
                          {"Preforming factory", "FACTORY"}, {"adjustment value", "VALUE"}};
    ok = table.build(Obj("GUIMenu", "P") + "P.tag = \"P\"\n" + Obj("GUIItemFolder", "B") + "B.tag = \"B\"\n" +
                     Adjustment("Setting", "s", {{0, "L_OFF"}, {1, "L_ON"}, {5, "L_MAX"}},
                                "s.EntryName = \"T_BALLS\"\ns.NormalFactory = 1\n") +
                     Handler() + RootLines() + "menu.connect(\"Childs\", P, \"parent\")\n" +
                     "P.connect(\"Childs\", B, \"parent\")\nB.connect(\"Childs\", s, \"parent\")\n");
    if (!ok) return;
    recorder = rvtest::SignalRecorder::Add(table);
    recorder->Watch(table.obj("s"), {"setted", "exit"}, "s");
    s = table.node<Setting>("s");
    table.menu()->Activate();
    table.frame(kEnter);  // the page opens the folder, the folder its item
  }
  // The browsing / editing picture: which parts are drawn.
  std::vector<u8> view(const std::string& value, bool factory, bool title = true) {
    std::vector<u8> golden(128 * 32, 0);
    if (title) menutest::stamp(golden, (126 - Width("BALLS")) / 2, 2, "BALLS");
    menutest::stamp(golden, 0, 14, "B0");
    if (!value.empty()) menutest::stamp(golden, 126 - Width(value), 14, value);
    if (factory) menutest::stamp(golden, 126 - Width("FAC."), 24, "FAC.");
    return golden;
  }
  std::vector<u8> notice(bool factory) {
    std::vector<u8> golden(128 * 32, 0);
    const std::string one = factory ? "FACTORY" : "SAVING";
    const std::string two = factory ? "VALUE" : "NEW VALUE";
    menutest::stamp(golden, (126 - Width(one)) / 2, 4, one);
    menutest::stamp(golden, (126 - Width(two)) / 2, 12, two);
    return golden;
  }
  s64 stored() { return (*table.handler()->SettingsGroup())[0].AsInt(); }
  int plays(const char* sound) { return table.as<rvtest::SampleProbe>(sound)->plays; }

  SettingsRigTable table;
  rvtest::SignalRecorder* recorder = nullptr;
  Setting* s = nullptr;
  bool ok = false;
};

TEST(Setting, EditStatesThroughTheMenu) {
  EditRig rig;
  ASSERT_TRUE(rig.ok);
  ASSERT_EQ(rig.table.menu()->GetFocus(), rig.s);
  enum Picture { kView, kNotice, kNone };
  struct Row {
    const char* what;
    u32 input;
    int frames;  // with no input after it
    int state;
    int act;
    s64 stored;
    int commits;
    std::vector<std::string> signals;
    int saves;
    Picture picture;
    const char* value;  // kView: the value shown; kNotice: "f" for the factory texts
    bool factory;
  };
  const Row rows[] = {
      {"browsing", 0, 0, 0, 1, 1, 0, {}, 0, kView, "ON", true},
      {"enter edits, stores nothing", kEnter, 0, 1, 1, 1, 0, {}, 0, kView, "ON", true},
      {"right steps", kRight, 0, 1, 5, 1, 0, {}, 0, kView, "MAX", false},
      {"back while editing restores, emits nothing", kBack, 0, 0, 1, 1, 0, {}, 0, kView, "ON", true},
      {"enter", kEnter, 0, 1, 1, 1, 0, {}, 0, kView, "ON", true},
      {"right", kRight, 0, 1, 5, 1, 0, {}, 0, kView, "MAX", false},
      {"enter saves", kEnter, 0, 99, 5, 5, 1, {"s.setted(5)"}, 1, kNotice, "", false},
      {"the notice's 99th frame", 0, 97, 1, 5, 5, 1, {}, 1, kNotice, "", false},
      {"then the editing view", 0, 0, 1, 5, 5, 1, {}, 1, kView, "MAX", false},
      {"right wraps", kRight, 0, 1, 0, 5, 1, {}, 1, kView, "OFF", false},
      {"an unsaved factory value", kRight, 0, 1, 1, 5, 1, {}, 1, kView, "ON", true},
      {"saving the factory value", kEnter, 0, 99, 1, 1, 2, {"s.setted(1)"}, 2, kNotice, "f", true},
      {"left in the notice steps back", kLeft, 0, 98, 0, 1, 2, {}, 2, kNotice, "", false},
      {"right in the notice does nothing", kRight, 0, 97, 0, 1, 2, {}, 2, kNotice, "", false},
      {"enter in the notice does nothing", kEnter, 0, 96, 0, 1, 2, {}, 2, kNotice, "", false},
      {"back in the notice browses the stored value", kBack, 0, 0, 1, 1, 2, {}, 2, kView, "ON", true},
  };
  for (const Row& row : rows) {
    rig.table.frame(row.input);
    rig.table.frames(row.frames);
    EXPECT_EQ(rig.s->EditState(), row.state) << row.what;
    EXPECT_EQ(rig.s->GetAct(), row.act) << row.what;
    EXPECT_EQ(rig.stored(), row.stored) << row.what;
    EXPECT_EQ(rig.table.commits, row.commits) << row.what;
    EXPECT_EQ(rig.recorder->Take(), row.signals) << row.what;
    EXPECT_EQ(rig.plays("save"), row.saves) << row.what;
    EXPECT_EQ(rig.plays("failed"), 0) << row.what;
    const std::vector<u8> golden = row.picture == kView ? rig.view(row.value, row.factory) : rig.notice(row.factory);
    EXPECT_EQ(rig.table.pictureCopy(), golden) << row.what << "\n"
                                               << rig.table.row(2) << "|" << rig.table.row(4) << "|"
                                               << rig.table.row(12) << "|" << rig.table.row(14) << "|"
                                               << rig.table.row(24);
  }

  // Blinking: the title while browsing, the value while editing.
  GUIDisplay off = rig.table.context(false);
  rig.s->Render(off);
  EXPECT_EQ(rig.table.pictureCopy(), rig.view("ON", true, false));
  rig.s->Enter();
  rig.s->Render(off);
  EXPECT_EQ(rig.table.pictureCopy(), rig.view("", true));
  rig.s->Back();

  // Back while browsing: the page has the focus, "exit" once.
  rig.table.frame(kBack);
  EXPECT_EQ(rig.table.menu()->GetFocus(), rig.table.obj("P"));
  EXPECT_EQ(rig.recorder->Take(), (std::vector<std::string>{"s.exit"}));
  EXPECT_EQ(rig.table.commits, 2);
}

// Values outside the labels draw no value text; an adjustment without a
// handler stores nothing and still applies its value.
TEST(Setting, BrokenAdjustmentsStaySound) {
  SettingsRigTable table;
  table.host.english = {{"L_ON", "ON"}, {"(FAC.SETTING)", "FAC."}};
  ASSERT_TRUE(table.build(Adjustment("Setting", "s", {{1, "L_ON"}}, "s.NormalFactory = 12\n") + RootLines()));
  Setting* s = table.node<Setting>("s");
  rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(table);
  ASSERT_TRUE(recorder->Watch(s, {"setted"}, "s"));
  EXPECT_EQ(s->Handler(), nullptr);
  GUIDisplay display = table.context(true);
  s->Render(display);
  std::vector<u8> golden(128 * 32, 0);
  menutest::stamp(golden, 0, 14, "0");
  menutest::stamp(golden, 126 - Width("FAC."), 24, "FAC.");
  EXPECT_EQ(table.pictureCopy(), golden) << table.row(14) << "|" << table.row(24);
  s->Apply();
  s->Enter();
  s->NextValue();
  EXPECT_EQ(s->GetAct(), 1);
  s->Enter();
  EXPECT_EQ(recorder->Take(), (std::vector<std::string>{"s.setted(12)", "s.setted(1)"}));
  s->SetNormalFactory(-3);
  s->Set(-3);
  s->Back();
  s->Render(display);
  EXPECT_EQ(table.row(14), "0");
}

struct PresetRig {
  // "a", "b": Settings; "f": a FreeSetting; "p" the preset setter. Hard
  // gives a 3 and f 4, nothing to b (which stays at its stored value).
  explicit PresetRig(const std::string& extra = "") {
    ok = table.build(
        Adjustment("Setting", "a", {{0, "A0"}, {1, "A1"}, {3, "A3"}},
                   "a.ExtraEasy = 0\na.Easy = 0\na.NormalFactory = 1\na.Hard = 3\na.ExtraHard = 3\n") +
        Adjustment("Setting", "b", {{0, "B0"}, {2, "B2"}}, "b.NormalFactory = 2\n") +
        Adjustment("FreeSetting", "f", {{0, "F0"}, {4, "F4"}}, "f.NormalFactory = 0\nf.Hard = 4\n") +
        Obj("PreSetter", "p") + Handler() + RootLines() + extra);
    if (!ok) return;
    recorder = rvtest::SignalRecorder::Add(table);
    for (const char* id : {"a", "b", "f"}) recorder->Watch(table.obj(id), {"setted"}, id);
  }
  Setting* node(const char* id) { return table.node<Setting>(id); }
  SettingsRigTable table;
  rvtest::SignalRecorder* recorder = nullptr;
  bool ok = false;
};

TEST(Setting, ForcedFactoryValuesAndWhatCountsAsFactory) {
  PresetRig rig;
  ASSERT_TRUE(rig.ok);
  rig.node("a")->Set(0);
  rig.node("f")->Set(4);
  rig.recorder->Take();
  EXPECT_FALSE(rig.table.menu()->IsFactorySettings());
  rig.table.menu()->SetForceFactory();
  rig.table.handler()->ApplyAllSettings();
  EXPECT_EQ(rig.recorder->Take(), (std::vector<std::string>{"a.setted(1)", "b.setted(2)", "f.setted(4)"}));
  rig.node("a")->Set(1);
  // The free adjustment away from its factory value still counts as factory.
  EXPECT_TRUE(rig.table.menu()->IsFactorySettings());
  EXPECT_TRUE(rig.node("f")->IsFactorySetting());
  EXPECT_FALSE(rig.node("f")->IsPreset(0));
  for (s32 p : {-1, 5, 7}) EXPECT_FALSE(rig.node("a")->IsPreset(p)) << p;
  EXPECT_TRUE(rig.node("a")->IsPreset(2));

  SettingsRigTable onlyFree;
  ASSERT_TRUE(onlyFree.build(Adjustment("FreeSetting", "f", {{0, "F0"}, {4, "F4"}}) + Handler() + RootLines()));
  onlyFree.node<Setting>("f")->Set(4);
  EXPECT_TRUE(onlyFree.menu()->IsFactorySettings());
  EXPECT_EQ(onlyFree.handler()->GetPreset(), 0);
}

// The preset setter's slots: every adjustment takes its preset, one commit;
// the committed block's "settings" values read back with Python's struct.
// An adjustment the preset gives no value keeps its stored one and applies
// it again.
TEST(Setting, PreSetterSetsEveryAdjustmentAndCommitsOnce) {
  PresetRig rig;
  ASSERT_TRUE(rig.ok);
  rig.node("b")->Set(0);
  rig.recorder->Take();
  menutest::call(rig.table.obj("p"), "resetHardSettings");
  EXPECT_EQ(rig.table.commits, 1);
  EXPECT_EQ(rig.recorder->Take(), (std::vector<std::string>{"a.setted(3)", "b.setted(0)", "f.setted(4)"}));
  EXPECT_EQ(rig.table.handler()->GetPreset(), -1);  // b is at no preset
  ASSERT_TRUE(rig.table.block);
  const std::string dir = rvtest::testTempDir();
  rvtest::writeFile(dir + "/block.bin",
                    std::string(reinterpret_cast<const char*>(rig.table.block->GetData()), rig.table.block->GetSize()));
  // The block: u16 version, the 32-byte schema, then the groups in name
  // order ("booking" and "perm_booking" empty here), each value a kind byte
  // and a little-endian payload.
  const std::string decoded = rvtest::runPython(
      "import struct\n"
      "b = open('" + dir + "/block.bin', 'rb').read()\n"
      "version, = struct.unpack_from('<H', b, 0)\n"
      "at = 34\n"
      "values = []\n"
      "while at < len(b):\n"
      "    kind, value = struct.unpack_from('<Bq', b, at)\n"
      "    assert kind == 0\n"
      "    values.append(value)\n"
      "    at += 9\n"
      "print(version, values)\n");
  EXPECT_EQ(decoded, "16 [3, 0, 4]\n");

  for (const char* slot : {"resetExtraEasySettings", "resetEasySettings", "resetFactorySettings",
                           "resetExtraHardSettings"}) {
    menutest::call(rig.table.obj("p"), slot);
  }
  EXPECT_EQ(rig.table.commits, 5);
  // ExtraHard: a 3; b and f give none and stay.
  EXPECT_EQ(rig.recorder->Take(),
            (std::vector<std::string>{"a.setted(0)", "b.setted(0)", "f.setted(4)", "a.setted(0)", "b.setted(0)",
                                      "f.setted(4)", "a.setted(1)", "b.setted(2)", "f.setted(0)", "a.setted(3)",
                                      "b.setted(2)", "f.setted(0)"}));
}

}  // namespace
