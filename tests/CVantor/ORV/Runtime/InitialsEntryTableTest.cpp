// The initials console on the table engine itself: its controls come from
// the table's controller record, and an entry puts the table host into
// operator-menu mode 2 and switches the nudge manager off.
#include "TableRig.h"

#include "DotMatrix/InitialsConsole.h"

#include "Values/VTString.h"

#include <gtest/gtest.h>

#include <string>

using tabletest::TableRig;

namespace {

std::string text(const Rv::PureUcs2& s) {
  std::string out;
  for (s32 i = 0; i < s.length(); ++i) out += char(s[i]);
  return out;
}

TEST(InitialsEntryOnTheTable, TheTableServesTheConsole) {
  TableRig rig;
  ASSERT_FALSE(rig.table->LoadFailed());
  auto* chars = static_cast<VTStringBase*>(
      VTTarget::Create(rig.table.get(), Rv::PureString("String"), VTStr::Ref("chars"), true));
  auto* console = static_cast<InitialsConsole*>(
      VTTarget::Create(rig.table.get(), Rv::PureString("InitialsConsole"), VTStr::Ref("console"), true));
  ASSERT_NE(chars, nullptr);
  ASSERT_NE(console, nullptr);
  VTUcs2 set;
  set.Set("ABC#");
  chars->SetValue(set);
  console->SetChars(chars);
  console->SetinitialLenght(2);
  NudgeManager* nudge = rig.object<NudgeManager>("nudge");
  ASSERT_NE(nudge, nullptr);
  Controller::Node node;
  rig.table->GetVTController().SetInputRecord(&node);

  console->OngetInitial();
  EXPECT_EQ(rig.table->GetHost()->operatorMenuMode(), 2);
  EXPECT_FALSE(*nudge->GetEnableNudge());
  // A right bit, then the stick crossing 0.9: C; confirm it, then A.
  node.m_pressed = 0x20;
  rig.frame();
  node.m_pressed = 0;
  node.m_previousSticks[0] = 0.5f;
  node.m_sticks[0] = 0.95f;
  rig.frame();
  node.m_previousSticks[0] = node.m_sticks[0] = 0.0f;
  EXPECT_EQ(*console->GetX(), 2);
  node.m_pressed = 1;
  rig.frame();
  node.m_pressed = 0x2000;  // left: back to B ... and round to A
  rig.frame();
  rig.frame();
  node.m_pressed = 1;
  rig.frame();
  EXPECT_EQ(text(*console->GetName()), "CA");
  // The back button deletes; confirming twice ends the entry.
  node.m_pressed = 2;
  rig.frame();
  EXPECT_EQ(text(*console->GetName()), "C");
  node.m_pressed = 1;
  rig.frame();
  rig.frame();
  EXPECT_FALSE(*console->GetprocessEnabled());
  EXPECT_EQ(rig.table->GetHost()->operatorMenuMode(), 0);
  rig.table->GetVTController().SetInputRecord(nullptr);
}

}  // namespace
