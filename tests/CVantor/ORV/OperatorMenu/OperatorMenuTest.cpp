// The menu root: which input a frame takes and which sound answers it,
// the blink and idle timing, opening and closing, the overlay slots and
// the factory-settings answer.
#include "MenuRig.h"

#include "OperatorMenu/OperatorMenu.h"

#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using menutest::MenuInputProbe;
using menutest::MenuTable;
using menutest::Obj;

// A root over one probe element ("p"), opened.
struct RootRig {
  explicit RootRig(const std::string& probeLines = "", const std::string& rootLines = "") {
    ok = table.build(menutest::MenuClasses(), Obj("MenuInputProbe", "p") + probeLines + menutest::RootLines(rootLines) +
                                                  "menu.connect(\"Childs\", p, \"parent\")\n");
    if (!ok) return;
    probe = table.node<MenuInputProbe>("p");
    table.menu()->Activate();
  }
  // The sounds played since the last call, by name.
  std::vector<std::string> sounds() {
    std::vector<std::string> played;
    for (const char* s : {"enter", "back", "left", "right", "failed", "save"}) {
      rvtest::SampleProbe* sample = table.as<rvtest::SampleProbe>(s);
      for (int& n = counts[s]; n < sample->plays; ++n) played.push_back(s);
    }
    return played;
  }
  std::vector<std::string> inputs() {
    std::vector<std::string> taken;
    taken.swap(probe->log);
    return taken;
  }

  MenuTable table;
  MenuInputProbe* probe = nullptr;
  std::map<std::string, int> counts;
  bool ok = false;
};

TEST(OperatorMenu, EachFrameTakesOneInputAndPlaysItsSound) {
  struct Row {
    const char* what;
    u32 pressed;
    f32 before, now;
    bool accept;
    std::vector<std::string> inputs;
    std::vector<std::string> sounds;
  };
  const Row rows[] = {
      {"enter and left together", 0x1 | 0x40, 0, 0, true, {"enter"}, {"enter"}},
      {"back and right together", 0x2 | 0x10, 0, 0, true, {"right"}, {"right"}},
      {"the stick crossing -0.9", 0, -0.9f, -0.95f, true, {"left"}, {"left"}},
      {"the stick held past -0.9", 0, -1, -1, true, {}, {}},
      {"the stick crossing 0.9", 0, 0.9f, 0.95f, true, {"right"}, {"right"}},
      {"the stick held past 0.9", 0, 1, 1, true, {}, {}},
      {"the stick from left to right", 0, -1, 1, true, {"right"}, {"right"}},
      {"button 0x40", 0x40, 0, 0, true, {"left"}, {"left"}},
      {"button 0x80", 0x80, 0, 0, true, {"left"}, {"left"}},
      {"button 0x10", 0x10, 0, 0, true, {"right"}, {"right"}},
      {"button 0x20", 0x20, 0, 0, true, {"right"}, {"right"}},
      {"back", 0x2, 0, 0, true, {"back"}, {"back"}},
      {"other buttons", 0x4 | 0x8 | 0x100, 0, 0, true, {}, {}},
      {"a refusal", 0x10, 0, 0, false, {"right"}, {"failed"}},
      {"a refused enter", 0x1, 0, 0, false, {"enter"}, {"failed"}},
  };
  RootRig rig;
  ASSERT_TRUE(rig.ok);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    rig.probe->Setaccept(row.accept);
    rig.table.input.stickBefore = row.before;
    rig.table.input.stickNow = row.now;
    rig.table.input.pressed = row.pressed;
    rig.table.menu()->Process();
    EXPECT_EQ(rig.inputs(), row.inputs);
    EXPECT_EQ(rig.sounds(), row.sounds);
  }

  // Pushed from 0 to -1 and held: one Left; back above -0.9 and across
  // again: another.
  rig.probe->Setaccept(true);
  rig.table.input = {};
  for (f32 x : {-0.5f, -1.0f, -1.0f, -1.0f, -0.5f, -1.0f}) {
    rig.table.stick(x);
    rig.table.menu()->Process();
  }
  EXPECT_EQ(rig.inputs(), (std::vector<std::string>{"left", "left"}));
  EXPECT_EQ(rig.sounds(), (std::vector<std::string>{"left", "left"}));

  // An unset sound plays nothing.
  rig.table.menu()->Setsnd_failed(nullptr);
  rig.probe->Setaccept(false);
  rig.table.input = {};
  rig.table.frame(0x10);
  EXPECT_EQ(rig.inputs(), (std::vector<std::string>{"right"}));
  EXPECT_TRUE(rig.sounds().empty());
  EXPECT_TRUE(rig.table.menu()->IsOpen());
}

TEST(OperatorMenu, BlinkPhasesAndTheIdleHookCountFramesSinceTheInput) {
  RootRig rig("p.text = \"AB\"\np.blink = True\n");
  ASSERT_TRUE(rig.ok);
  std::vector<u8> shown(128 * 32, 0);
  menutest::stamp(shown, 0, 0, "AB");
  const std::vector<u8> hidden(128 * 32, 0);
  rig.table.frame(0x1);  // the input's frame is the first after it
  EXPECT_EQ(rig.table.pictureCopy(), shown);
  for (int frame = 2; frame <= 70; ++frame) {
    rig.table.frame();
    const bool visible = frame <= 21 || (frame >= 44 && frame <= 65);
    ASSERT_EQ(rig.table.pictureCopy(), visible ? shown : hidden) << "frame " << frame;
  }
  rig.inputs();
  // "IdleCount" 240: Idle first in the 241st frame, then every frame.
  rig.table.frame(0x1);
  rig.table.frames(239);
  EXPECT_EQ(rig.inputs(), (std::vector<std::string>{"enter"}));
  rig.table.frame();
  EXPECT_EQ(rig.inputs(), (std::vector<std::string>{"idle"}));
  rig.table.frames(2);
  EXPECT_EQ(rig.inputs(), (std::vector<std::string>{"idle", "idle"}));
  EXPECT_EQ(rig.table.menu()->IdleFrames(), 243);
}

TEST(OperatorMenu, OpensOnItsFirstChildAndClosesThroughEnd) {
  RootRig rig("p.text = \"AB\"\n");
  ASSERT_TRUE(rig.ok);
  OperatorMenu* menu = rig.table.menu();
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_EQ(menu->GetFocus(), rig.probe);
  // Forced factory until the next opening.
  menu->SetForceFactory();
  EXPECT_TRUE(menu->IsForceFactory());
  menu->Activate();
  EXPECT_FALSE(menu->IsForceFactory());
  // A table without adjustments is at its factory settings.
  EXPECT_TRUE(menu->IsFactorySettings());

  rig.table.frame();
  EXPECT_EQ(rig.table.row(0), "AB");
  menutest::call(menu, "end");
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_EQ(menu->GetFocus(), nullptr);
  EXPECT_EQ(rig.table.take(), (std::vector<std::string>{"reset", "overlay(0)"}));
  // The next frame is the table's own: its display draws (and clears the
  // picture), the menu's element does not.
  rig.table.device.clearPresentBuffer(2);
  rig.table.frame(0x1);
  EXPECT_EQ(rig.table.pictureCopy(), std::vector<u8>(128 * 32, 0));
  EXPECT_TRUE(rig.inputs().empty());

  // An entry as the first child takes no focus: the first frame closes the
  // menu, without a reset, and switches the overlay off.
  MenuTable entry;
  ASSERT_TRUE(entry.build(menutest::MenuClasses(),
                          Obj("GUIEntry", "e") + menutest::RootLines() + "menu.connect(\"Childs\", e, \"parent\")\n"));
  entry.menu()->Activate();
  EXPECT_TRUE(entry.menu()->IsOpen());
  EXPECT_FALSE(entry.menu()->Step());
  EXPECT_FALSE(entry.menu()->IsOpen());
  EXPECT_EQ(entry.take(), (std::vector<std::string>{"overlay(0)"}));

  // A root without children stays closed; focus calls without a root and
  // drawing without a font do nothing.
  MenuTable empty;
  ASSERT_TRUE(empty.build(menutest::MenuClasses(), menutest::RootLines()));
  empty.menu()->Activate();
  EXPECT_FALSE(empty.menu()->IsOpen());
  MenuTable rootless;
  ASSERT_TRUE(rootless.build(menutest::MenuClasses(), Obj("GUIMenu", "page") + Obj("GUIMessage", "m")));
  menutest::call(rootless.obj("page"), "setFocus");
  menutest::call(rootless.obj("m"), "setFocus");
  EXPECT_FALSE(rootless.node<GUIParent>("page")->Enter());
  RootRig fontless("p.text = \"AB\"\n", "menu.font = None\n");
  ASSERT_TRUE(fontless.ok);
  fontless.table.frame();
  EXPECT_EQ(fontless.table.pictureCopy(), std::vector<u8>(128 * 32, 0));
}

TEST(OperatorMenu, OverlaySlotsActOnlyWhileOpen) {
  RootRig rig;
  ASSERT_TRUE(rig.ok);
  OperatorMenu* menu = rig.table.menu();
  const struct {
    const char* slot;
    const char* event;
  } slots[] = {{"DMD_size_OFF", "size(0)"},
               {"DMD_size_Small", "size(1)"},
               {"DMD_size_Medium", "size(2)"},
               {"DMD_size_Large", "size(3)"},
               {"DMD_Position_Center", "position(-1)"},
               {"DMD_Position_topLeft", "position(0)"},
               {"DMD_Position_topCenter", "position(1)"},
               {"DMD_Position_topRight", "position(2)"},
               {"DMD_Position_bottomLeft", "position(3)"},
               {"DMD_Position_bottomRight", "position(4)"}};
  for (const auto& s : slots) {
    menutest::call(menu, s.slot);
    EXPECT_EQ(rig.table.take(), (std::vector<std::string>{s.event})) << s.slot;
  }
  menutest::callWith(menu, "DMD_OperatorMenuMode", false);
  menutest::callWith(menu, "DMD_OperatorMenuMode", true);
  EXPECT_EQ(rig.table.take(), (std::vector<std::string>{"overlay(0)", "overlay(1)"}));

  menu->Close();
  for (const auto& s : slots) menutest::call(menu, s.slot);
  menutest::callWith(menu, "DMD_OperatorMenuMode", true);
  EXPECT_TRUE(rig.table.take().empty());
}

}  // namespace
