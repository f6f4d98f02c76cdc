// Drains: the order the ball manager calls them in, what each raises, and
// the tables refused for a drain without its owner.
#include "FlowTable.h"

#include "support/FakeGameMode.h"
#include "support/LoadErrors.h"

#include "rv/ErrorHandler.h"

#include <gtest/gtest.h>

namespace {

using flowtest::FlowTable;
using flowtest::line;
using flowtest::Strings;

Strings order(const DrainList& list) {
  Strings names;
  for (s32 i = 0; i < list.Drains().count(); ++i) names.push_back(rvtest::toString(list.Drains()[i]->GetName()));
  return names;
}

TEST(Drains, RunHighestPriorityFirstInTheSelectionOrder) {
  struct Drain {
    const char* name;
    long long priority;
    bool plain;  // a BalloutBase: priority -1, raises nothing
  };
  struct Case {
    std::vector<Drain> drains;
    Strings calledInOrder;
  };
  const Case cases[] = {
      {{{"A", 5, false}, {"B", 0, true}, {"C", 10, false}, {"D", 5, false}}, {"C", "A", "D", "B"}},
      // The selection does not keep the order of equal priorities.
      {{{"A", 5, false}, {"B", 5, false}, {"C", 10, false}}, {"C", "B", "A"}},
      // Only the low 32 bits count: 2^32 + 5 is 5, 2^32 - 1 is -1.
      {{{"A", 4294967301LL, false}, {"B", 6, false}, {"C", 4294967295LL, false}}, {"B", "A", "C"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::string lines;
    Strings raised;
    for (const Drain& d : c.drains) {
      lines += line(d.plain ? "BalloutBase" : "Ballout", d.name);
      if (!d.plain) lines += std::string(d.name) + ".Priority = " + std::to_string(d.priority) + "\n";
    }
    for (const std::string& name : c.calledInOrder) {
      for (const Drain& d : c.drains) {
        if (name == d.name && !d.plain) raised.push_back(name + ".ballout");
      }
    }
    SCOPED_TRACE(lines);
    FlowTable f(lines);
    DrainList list;
    list.Collect(f.t);
    EXPECT_EQ(order(list), c.calledInOrder);
    // Every drain is called, in that order.
    list.TriggerAll();
    EXPECT_EQ(f.signals(), raised);
    // The order is fixed once collected.
    if (Ballout* first = f.get<Ballout>("C")) first->SetPriority(-100);
    list.TriggerAll();
    EXPECT_EQ(f.signals(), raised);
  }
}

TEST(Drains, AnOwnedDrainTakesItsOwnersPlaceAndRaisesOnlyWhileItRuns) {
  FlowTable f(line("Ballout", "low") + "low.Priority = 3\n" + line("OwnedBallout", "mode") + line("Ballout", "high") +
                  "high.Priority = 9\n",
              [](FlowTable& f) {
                rvtest::FakeGameMode game(f.t, "game", 7);
                f.get<OwnedBallout>("mode")->Setowner(game.owner());
              });
  DrainList list;
  list.Collect(f.t);
  EXPECT_EQ(order(list), (Strings{"high", "mode", "low"}));
  VTResourceOwner* owner = static_cast<VTResourceOwner*>(f.t.FindObjectByID(Rv::PureString("game")));
  ASSERT_NE(owner, nullptr);
  f.signals();

  // Not activated: called at its place, raises nothing.
  list.TriggerAll();
  EXPECT_EQ(f.signals(), (Strings{"high.ballout", "low.ballout"}));

  rvtest::TestTable::call(owner, "activate");
  ASSERT_TRUE(owner->IsActivated());
  f.signals();
  list.TriggerAll();
  EXPECT_EQ(f.signals(), (Strings{"high.ballout", "mode.Ballout", "low.ballout"}));
}

TEST(Drains, ATableWithADrainWithoutItsOwnerIsRefused) {
  FlowTable f(line("Ballout", "plain") + line("OwnedBallout", "orphan"), nullptr, false);
  const std::string what = rvtest::refusalOf([&] { f.t.initialize(); });
  EXPECT_NE(what.find("OwnedBallout \"orphan\""), std::string::npos) << what;
  EXPECT_NE(what.find("\"owner\""), std::string::npos) << what;
  // Asked before it is refused (the ball manager may come first), it
  // answers as the base and raises nothing.
  OwnedBallout* orphan = f.get<OwnedBallout>("orphan");
  EXPECT_EQ(orphan->GetBPriority(), -1);
  orphan->TriggerBallout();
  EXPECT_TRUE(f.signals().empty());
}

}  // namespace
