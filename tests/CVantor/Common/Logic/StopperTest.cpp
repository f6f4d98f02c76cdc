// The stopwatch: what "getTime" reports, and that a started stopwatch goes
// on measuring across save and load.
#include "LogicTable.h"

#include "Logic/Stopper.h"

#include "Engine/VTMemStat.h"

#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using logictest::LogicTable;
using logictest::skeleton;

const std::string kStopper = skeleton({"Stopper"}, "s = obj(0, \"S\")\n");

struct Watch {
  Watch() {
    EXPECT_TRUE(table.build(kStopper));
    stopper = table.get<Stopper>("s");
    recorder = rvtest::SignalRecorder::Add(table);
    recorder->Watch(stopper);
  }
  // "getTime" at that engine time: what "time" carried.
  std::string timeAt(f32 t) {
    table.SetTime(t);
    LogicTable::call(stopper, "getTime");
    std::vector<std::string> log = recorder->Take();
    return log.size() == 1 ? log[0] : "(" + std::to_string(log.size()) + " signals)";
  }
  void startAt(f32 t) {
    table.SetTime(t);
    LogicTable::call(stopper, "start");
  }

  LogicTable table;
  Stopper* stopper = nullptr;
  rvtest::SignalRecorder* recorder = nullptr;
};

TEST(Stopper, GetTimeReportsPausedElseTheTimeSinceTheStartElse0) {
  struct Case {
    const char* name;
    std::function<void(Watch&)> before;
    f32 at;
    const char* time;
  };
  const std::vector<Case> cases = {
      {"started at 1.0, asked at 3.5", [](Watch& w) { w.startAt(1.0f); }, 3.5f, "S.time(2.500)"},
      {"Paused 4 wins over the start",
       [](Watch& w) {
         w.startAt(1.0f);
         w.stopper->SetPaused(4.0f);
       },
       3.5f, "S.time(4.000)"},
      {"started at engine time 0 counts as not started", [](Watch& w) { w.startAt(0.0f); }, 3.5f, "S.time(0.000)"},
      {"never started", [](Watch&) {}, 3.5f, "S.time(0.000)"},
      {"a reset clears the start and Paused",
       [](Watch& w) {
         w.startAt(1.0f);
         w.stopper->SetPaused(4.0f);
         w.table.Reset();
       },
       3.5f, "S.time(0.000)"},
      {"a second start restarts", [](Watch& w) {
         w.startAt(1.0f);
         w.startAt(3.0f);
       },
       3.5f, "S.time(0.500)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Watch w;
    c.before(w);
    EXPECT_EQ(w.timeAt(c.at), c.time);
  }
}

// The start time is no property: the record carries the elapsed time, so a
// game loaded at another engine time measures on from the saved value.
TEST(Stopper, AStartedStopwatchKeepsItsElapsedTimeAcrossSaveAndLoad) {
  Watch saved;
  saved.startAt(2.0f);
  saved.table.SetTime(5.0f);
  const std::string running = saved.table.save();
  saved.table.Reset();
  const std::string idle = saved.table.save();

  Watch loaded;
  loaded.startAt(1.0f);
  loaded.table.SetTime(10.0f);
  ASSERT_TRUE(loaded.table.load(running, false));
  EXPECT_EQ(loaded.timeAt(10.0f), "S.time(3.000)");
  EXPECT_EQ(loaded.timeAt(11.5f), "S.time(4.500)");
  // Loaded at an engine time below the elapsed time, it still measures on.
  loaded.table.SetTime(1.0f);
  ASSERT_TRUE(loaded.table.load(running, false));
  EXPECT_EQ(loaded.timeAt(2.0f), "S.time(4.000)");
  // The save-size statistics count the elapsed time with the record.
  VTMemStat stat;
  saved.table.GetMemStats(stat, saved.table.GetSaveVersion());
  EXPECT_EQ(stat.GetChild(Rv::PureString("Stopper"))->GetTotalBytes(), static_cast<s32>(idle.size()) - 36);
  // A stopwatch saved unstarted loads unstarted.
  ASSERT_TRUE(loaded.table.load(idle, false));
  EXPECT_EQ(loaded.timeAt(20.0f), "S.time(0.000)");
}

TEST(Stopper, ARecordCutShortIsRefused) {
  Watch saved;
  saved.startAt(2.0f);
  const std::string state = saved.table.save();
  Watch loaded;
  EXPECT_FALSE(loaded.table.load(state.substr(0, state.size() - 2), false));
}

}  // namespace
