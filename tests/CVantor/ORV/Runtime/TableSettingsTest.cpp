// The table's side of the settings handler: its storage, commit, all-time
// switch and multiplayer kind, and the audits kept across table starts
// through the profile's node and its file: an operator's commit that cannot
// write the file reports it, and adjustments reach the table logic at every
// reset, also after a restart from the file.
#include "ProfileFolder.h"
#include "TableRig.h"

#include "OperatorMenu/Booking.h"
#include "OperatorMenu/BookingInterface.h"
#include "OperatorMenu/Setting.h"

#include "Values/Number.h"

#include "Profile/UserProfile.h"

#include <gtest/gtest.h>

#include "support/SignalRecorder.h"

#include <string>
#include <vector>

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
  tabletest::UseProfileFolder();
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

// The real handler, the audit, and an adjustment "balls" (labels 0..2,
// factory 0) whose value the rule number "rule" receives.
std::string Adjusted() {
  return Singletons({"settings"}) + Obj("SettingsHandler", "settings") + Audit() + Obj("Setting", "balls") +
         "balls.value_0 = \"B3\"\nballs.value_1 = \"B4\"\nballs.value_2 = \"B5\"\nballs.NormalFactory = 0\n" +
         Obj("IntNumber", "rule") + "balls.connect(\"setted\", rule, \"set\")\n";
}

struct AdjustedTable {
  explicit AdjustedTable(s32 context) : rig(Adjusted(), 0, false) {
    rig.info.contextId = context;
    rig.initialize();
  }
  Setting* balls() { return rig.object<Setting>("balls"); }
  s64 rule() { return rig.object<IntNumber>("rule")->GetState(); }
  std::string values() { return Pair(rig) + " " + std::to_string(balls()->Stored().AsInt()); }
  TableRig rig;
};

// A commit whose file write fails (the folder read-only) reports it, leaves
// the old file byte for byte and the values in memory; the next commit
// writes them all, and a table started from that file has them back.
TEST(TableSettings, ACommitThatCannotWriteTheFileReportsItAndTheNextOneWritesAll) {
  constexpr s32 kContext = 13;
  sTableNodeBase* node = userProfile.m_TablesSection.GetNode(kContext);
  node->Reset();
  const std::string docs = tabletest::UseProfileFolder();
  std::string first;
  {
    AdjustedTable t(kContext);
    ASSERT_FALSE(t.rig.table->LoadFailed());
    Inc(t.rig, 2);
    t.balls()->Set(1);
    ASSERT_TRUE(t.rig.table->CommitSettings());
    first = tabletest::ProfileFile(docs);
    ASSERT_FALSE(first.empty());

    Inc(t.rig, 3);
    t.balls()->Set(2);
    {
      tabletest::ReadOnlyFolder readOnly(docs);
      EXPECT_FALSE(t.rig.table->CommitSettings());
    }
    EXPECT_EQ(tabletest::ProfileFile(docs), first);
    EXPECT_EQ(t.values(), "5 5 2");
    EXPECT_TRUE(userProfile.IsWritePending());

    // The operator's save through the adjustment: the commit writes both.
    t.balls()->Enter();
    t.balls()->Enter();
    EXPECT_NE(tabletest::ProfileFile(docs), first);
  }
  node->Reset();
  ASSERT_TRUE(tabletest::ReloadProfile(docs));
  AdjustedTable again(kContext);
  ASSERT_FALSE(again.rig.table->LoadFailed());
  EXPECT_EQ(again.values(), "5 5 2");
  EXPECT_EQ(again.balls()->GetAct(), 2);
  // The first reset gave the rule the stored value.
  EXPECT_EQ(again.rule(), 2);
  node->Reset();
}

// Every reset applies every adjustment again; with the menu's forced
// factory flag (a table of multiplayer mode 1) the factory value.
TEST(TableSettings, EveryResetAppliesTheAdjustments) {
  AdjustedTable t(-1);
  ASSERT_FALSE(t.rig.table->LoadFailed());
  EXPECT_EQ(t.rule(), 0);
  t.balls()->Set(2);
  rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(*t.rig.table);
  ASSERT_TRUE(recorder->Watch(t.balls(), {"setted"}, "balls"));
  t.rig.table->Reset();
  t.rig.table->Reset();
  EXPECT_EQ(recorder->Take(), (std::vector<std::string>{"balls.setted(2)", "balls.setted(2)"}));
}

}  // namespace
