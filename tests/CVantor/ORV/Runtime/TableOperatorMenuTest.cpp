// The table engine as the operator menu's table: the menu runs in the
// table's frame in place of the controller queue, reads its input from the
// controller's record, resets the table through "end" and switches the
// host's operator-menu overlay.
#include "TableRig.h"

#include "OperatorMenu/GUIMenu.h"
#include "OperatorMenu/OperatorMenu.h"
#include "Runtime/VTTable.h"

#include "Game/Controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using tabletest::Obj;
using tabletest::Singletons;
using tabletest::TableRig;

namespace {

bool has(const std::vector<std::string>& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

TEST(TableOperatorMenu, TheMenuRunsInTheFrameAndItsEndResetsTheTable) {
  TableRig rig(Singletons({"menu"}) + Obj("QueueProbe5", "controls") + Obj("GUIMenu", "page") +
               Obj("GUIEntry", "stay") + Obj("GUIEntry", "quit") + Obj("OperatorMenu", "menu") +
               Obj("ReplicatorFocus", "r") + "menu.connect(\"Childs\", page, \"parent\")\n" +
               "page.connect(\"Childs\", r, \"input\")\nr.connect(\"Signal1\", stay, \"parent\")\n" +
               "r.connect(\"Signal2\", quit, \"parent\")\nquit.connect(\"activated\", menu, \"end\")\n");
  const Rv::String& failure = rig.table->LoadFailure();
  ASSERT_FALSE(rig.table->LoadFailed()) << std::string(failure.data(), size_t(failure.length()));
  OperatorMenu* menu = rig.object<OperatorMenu>("menu");
  GUIMenu* page = rig.object<GUIMenu>("page");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(page->ChildCount(), 2);
  Controller::Node record;
  rig.table->GetVTController().SetInputRecord(&record);
  rig.frame();
  EXPECT_TRUE(has(rig.take(), "q5"));

  menu->Activate();
  EXPECT_TRUE(menu->IsOpen());
  rig.frame();
  EXPECT_FALSE(has(rig.take(), "q5"));
  // The controller's pressed buttons and stick are the menu's input.
  record.m_pressed = 0x10;
  OperatorMenuTable::Input input = rig.table->MenuInput();
  EXPECT_EQ(input.pressed, 0x10u);
  rig.frame();
  EXPECT_EQ(page->GetAct(), 1);
  record.m_pressed = 0;
  record.m_previousSticks[0] = 0.0f;
  record.m_sticks[0] = -1.0f;
  input = rig.table->MenuInput();
  EXPECT_EQ(input.stickBefore, 0.0f);
  EXPECT_EQ(input.stickNow, -1.0f);
  rig.frame();
  EXPECT_EQ(page->GetAct(), 0);
  record.m_sticks[0] = 0.0f;
  rig.frame();
  record.m_pressed = 0x10;
  rig.frame();
  rig.take();

  // Enter on "quit": "end" resets the table and closes the menu; the next
  // frame runs the controller queue again.
  record.m_pressed = 0x1;
  rig.frame();
  EXPECT_TRUE(has(rig.take(), "reset.controls"));
  EXPECT_FALSE(menu->IsOpen());
  record.m_pressed = 0;
  rig.frame();
  EXPECT_TRUE(has(rig.take(), "q5"));
}

TEST(TableOperatorMenu, TheOverlayIsTheHostsOperatorMenuMode) {
  TableRig rig;
  ASSERT_FALSE(rig.table->LoadFailed());
  Table::PlayTable& host = *rig.table->GetHost();
  rig.table->MenuSetOverlaySize(1);
  rig.table->MenuSetOverlayPosition(4);
  EXPECT_EQ(host.operatorMenuSize(), 1);
  EXPECT_EQ(host.operatorMenuPosition(), 4);
  // On: mode 1, large and centred.
  rig.table->MenuSetOverlay(true);
  EXPECT_EQ(host.operatorMenuMode(), 1);
  EXPECT_EQ(host.operatorMenuSize(), 3);
  EXPECT_EQ(host.operatorMenuPosition(), -1);
  rig.table->MenuSetOverlay(false);
  EXPECT_EQ(host.operatorMenuMode(), 0);
  rig.table->MenuSetOverlay(true);
  // The table's reset switches it off.
  rig.table->MenuResetTable();
  EXPECT_EQ(host.operatorMenuMode(), 0);
}

}  // namespace
