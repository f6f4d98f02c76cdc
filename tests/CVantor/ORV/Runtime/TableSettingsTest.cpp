// The table's side of the settings handler: its storage, commit, all-time
// switch and multiplayer kind, and the audits kept across table starts
// through the profile's node.
#include "TableRig.h"

#include "OperatorMenu/Booking.h"
#include "OperatorMenu/BookingInterface.h"

#include "Profile/UserProfile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tabletest::Obj;
using tabletest::Singletons;
using tabletest::TableRig;

std::string Audit() {
  return Obj("BookingINT", "games") + Obj("BookingInterface_INT", "count") + "count.Booking = games\n";
}

std::string Pair(TableRig& rig) {
  Booking* games = rig.object<Booking>("games");
  const BookingValuePair pair = games->Get();
  return std::to_string(pair.first.AsInt()) + " " + std::to_string(pair.second.AsInt());
}

void Inc(TableRig& rig, int times) {
  VTTarget* count = rig.table->FindObjectByID(Rv::PureString("count"));
  for (int i = 0; i < times; ++i) static_cast<BookingInterface_INT*>(count)->Oninc();
}

TEST(TableSettings, AuditsComeBackFromTheProfileNode) {
  constexpr s32 kContext = 12;
  sTableNodeBase* node = userProfile.m_TablesSection.GetNode(kContext);
  ASSERT_NE(node, nullptr);
  node->Reset();
  {
    TableRig rig(Singletons() + Audit(), 0, false);
    rig.info.contextId = kContext;
    rig.initialize();
    ASSERT_FALSE(rig.table->LoadFailed());
    EXPECT_FALSE(rig.table->GetAllTimeAudits());
    Inc(rig, 3);
    rig.object<SettingsHandler>("settings")->OnresetBookings();
    Inc(rig, 2);
    EXPECT_EQ(Pair(rig), "2 5");
    EXPECT_TRUE(rig.table->CommitSettings());
  }
  TableRig rig(Singletons() + Audit(), 0, false);
  rig.info.contextId = kContext;
  rig.initialize();
  ASSERT_FALSE(rig.table->LoadFailed());
  EXPECT_EQ(Pair(rig), "2 5");
  node->Reset();
}

TEST(TableSettings, SideBySideAndOnlineTablesCountNothing) {
  struct Case {
    ORVMultiplayerMode mode;
    s32 kind;
    const char* after;
  };
  for (const Case& c : {Case{0, 0, "1 1"}, Case{2, 0, "1 1"}, Case{1, 1, "0 0"}, Case{-1, -1, "0 0"}}) {
    TableRig rig(Singletons() + Audit(), c.mode);
    ASSERT_FALSE(rig.table->LoadFailed()) << c.mode;
    EXPECT_EQ(rig.table->GetMultiplayerKind(), c.kind) << c.mode;
    Inc(rig, 1);
    EXPECT_EQ(Pair(rig), c.after) << c.mode;
  }
}

}  // namespace
