// Deferred calls: collapsing and blocking of calls within a frame, the order
// of emissions in the table frame's walk (calls made by emissions, after the
// walk, from inside an object's own emission, resetting a table), two
// tables sharing the one queue, reset, save and load, the walk's bound, a
// bare base object, the queue's global memory and a warm frame's
// allocations.
#include "Logic/DelayedCall.h"

#include "Engine/VTGlobalMemoryHolderManager.h"

#include "support/AllocationCounter.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using rvtest::makeSkeleton;
using rvtest::SignalRecorder;
using rvtest::TestTable;

namespace {

using Log = std::vector<std::string>;

// The position in this list is the class number that Table writes into obj(...), and the same list
// is handed to makeSkeleton, so the two cannot drift apart.
const std::vector<std::string> kClasses = {"DelayedCallVOID", "DelayedCallINT", "DelayedCallFLOAT", "DelayedCallBase"};

// A table of deferred calls, each watched by the recorder under its name.
// objects: "A = INT", "B = FLOAT maxOncePerFrame=True", "Z = DelayedCallBase".
struct Table {
  // Turns each description into skeleton lines. As the second object, "B = FLOAT
  // maxOncePerFrame=True" gives o1 = obj(2, "B") followed by o1.maxOncePerFrame = True. The words
  // are split at blanks, so the equals sign after the name must stand alone and the one in a
  // setting must not.
  explicit Table(const std::vector<std::string>& objects, bool watch = true) {
    std::string lines;
    for (size_t i = 0; i < objects.size(); ++i) {
      std::istringstream words(objects[i]);
      std::string name, eq, kind, setting;
      words >> name >> eq >> kind;
      const std::string id = "o" + std::to_string(i);
      // The short kinds match with the DelayedCall prefix put before them; a full class name such
      // as DelayedCallBase matches as it is.
      const auto type = std::find_if(kClasses.begin(), kClasses.end(), [&](const std::string& c) {
        return c == "DelayedCall" + kind || c == kind;
      });
      EXPECT_NE(type, kClasses.end()) << kind;
      lines += id + " = obj(" + std::to_string(type - kClasses.begin()) + ", \"" + name + "\")\n";
      while (words >> setting) {
        const size_t is = setting.find('=');
        lines += id + "." + setting.substr(0, is) + " = " + setting.substr(is + 1) + "\n";
      }
      names.push_back(name);
    }
    EXPECT_TRUE(t.parse(makeSkeleton(kClasses, lines)));
    t.initialize();
    recorder = SignalRecorder::Add(t);
    if (watch) {
      for (const std::string& name : names) recorder->Watch(object(name.c_str()));
    }
  }

  DelayedCallBase* object(const char* name) { return t.object<DelayedCallBase>(name); }
  void call(const char* name) { TestTable::call(object(name), "call"); }
  void call(const char* name, s64 v) { TestTable::call(object(name), "call", v); }
  void call(const char* name, f32 v) { TestTable::call(object(name), "call", v); }
  // One frame; what it emitted.
  Log frame() {
    t.frame();
    return recorder->Take();
  }
  // The names of the queue's entries of this table, in order.
  Log queued() {
    // The queue is shared by the tables of the whole process, so entries of other engines are
    // filtered out. An object that waits several times is listed once for each entry.
    Log out;
    for (DelayedCallBase* entry : DelayedCallBase::GetDelayedCalls()) {
      if (entry->GetEngine() == &t) out.push_back(rvtest::toString(entry->GetName()));
    }
    return out;
  }

  TestTable t;
  SignalRecorder* recorder = nullptr;
  std::vector<std::string> names;
};

// Every test leaves the queue of all engines empty.
class DelayedCalls : public ::testing::Test {
 protected:
  // Runs after the test body has ended and its local tables are gone, so it also checks that
  // destroying a table takes its entries out of the queue.
  void TearDown() override { EXPECT_EQ(DelayedCallBase::GetDelayedCalls().count(), 0); }
};

// --- Collapsing and blocking.

TEST_F(DelayedCalls, CallsOfOneFrameCollapseOrBlockByTheFlags) {
  struct Case {
    const char* settings;
    Log firstFrame;
  };
  // The defaults are maxOncePerFrame off and maxOncePerTime on. Calls with 1, 2 and 3 then share
  // one entry that emits the latest value, 3. With maxOncePerTime off they make three entries, but
  // all of them read the one stored value, so 3 comes out three times. maxOncePerFrame drops the
  // later calls together with their values, leaving 1, whatever the other flag says.
  const Case cases[] = {
      {"", {"D.delayedCall(3)"}},
      {" maxOncePerTime=False", {"D.delayedCall(3)", "D.delayedCall(3)", "D.delayedCall(3)"}},
      {" maxOncePerFrame=True maxOncePerTime=False", {"D.delayedCall(1)"}},
      {" maxOncePerFrame=True", {"D.delayedCall(1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Table table({std::string("D = INT") + c.settings});
    for (s64 v : {1, 2, 3}) table.call("D", v);
    EXPECT_EQ(table.recorder->Log(), Log{}) << "a call emits only in the walk";
    EXPECT_EQ(table.frame(), c.firstFrame);
    EXPECT_EQ(table.queued(), Log{});
    // The walk must clear all three states, or the call with 4 below could be refused or lost.
    EXPECT_FALSE(table.object("D")->IsCalled() || table.object("D")->IsQueued() || table.object("D")->IsResetNeeded());
    // The next frame accepts a call again.
    table.call("D", s64(4));
    EXPECT_EQ(table.frame(), Log{"D.delayedCall(4)"});
    EXPECT_EQ(table.frame(), Log{});
  }
}

// --- Order within the walk.

TEST_F(DelayedCalls, EntriesComeOutInCallOrderWithTheirCurrentValue) {
  Table table({"A = INT", "B = FLOAT", "C = VOID"});
  table.call("B", 2.5f);
  table.call("C");
  table.call("A", s64(7));
  table.call("B", 0.25f);  // waits already: only the value changes
  EXPECT_EQ(table.queued(), (Log{"B", "C", "A"}));
  // B keeps the place of its first call, ahead of C and A. The value is read at emission, so 0.25
  // has replaced 2.5.
  EXPECT_EQ(table.frame(), (Log{"B.delayedCall(0.250)", "C.delayedCall", "A.delayedCall(7)"}));
}

TEST_F(DelayedCalls, CallsMadeByEmissionsComeLaterInTheSameWalk) {
  Table table({"A = INT", "B = INT", "C = VOID"});
  table.recorder->onEvent = [&](const std::string& entry) {
    // C already waits at this point, so B joins the queue behind it, and the running walk still
    // reaches B.
    if (entry == "A.delayedCall(1)") table.call("B", s64(2));
  };
  table.call("A", s64(1));
  table.call("C");
  EXPECT_EQ(table.frame(), (Log{"A.delayedCall(1)", "C.delayedCall", "B.delayedCall(2)"}));
  EXPECT_EQ(table.queued(), Log{});
}

TEST_F(DelayedCalls, ACallAfterTheWalkWaitsForTheNextFrame) {
  Table table({"A = INT"});
  table.call("A", s64(1));
  EXPECT_EQ(table.frame(), Log{"A.delayedCall(1)"});
  table.call("A", s64(2));  // from outside the frame
  EXPECT_EQ(table.recorder->Log(), Log{});
  EXPECT_EQ(table.queued(), Log{"A"});
  EXPECT_EQ(table.frame(), Log{"A.delayedCall(2)"});
}

TEST_F(DelayedCalls, ACallFromInsideTheObjectsOwnEmission) {
  struct Case {
    const char* object;
    Log frame;
  };
  // Blocked: ignored until the walk has reset the object. Default: queued
  // again and emitted again in the same walk.
  const Case cases[] = {
      {"A = INT maxOncePerFrame=True", {"A.delayedCall(1)"}},
      {"A = INT", {"A.delayedCall(1)", "A.delayedCall(2)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    Table table({c.object});
    table.recorder->onEvent = [&](const std::string& entry) {
      if (entry == "A.delayedCall(1)") table.call("A", s64(2));
    };
    table.call("A", s64(1));
    EXPECT_EQ(table.frame(), c.frame);
    EXPECT_EQ(table.frame(), Log{});
    table.call("A", s64(3));
    EXPECT_EQ(table.frame(), Log{"A.delayedCall(3)"});
  }
}

// --- Two tables, one queue.

TEST_F(DelayedCalls, EachTablesWalkEmitsOnlyItsOwnEntries) {
  Table one({"A = INT", "B = INT"});
  Table two({"A = INT", "B = INT"});
  one.call("A", s64(1));
  two.call("A", s64(2));
  one.call("B", s64(3));
  two.call("B", s64(4));
  // The queue holds one.A, two.A, one.B, two.B. This walk takes out the first and third entries
  // and must leave the other two in their order.
  EXPECT_EQ(one.frame(), (Log{"A.delayedCall(1)", "B.delayedCall(3)"}));
  EXPECT_EQ(two.recorder->Log(), Log{});
  EXPECT_EQ(two.queued(), (Log{"A", "B"}));
  EXPECT_EQ(DelayedCallBase::GetDelayedCalls().count(), 2);
  EXPECT_EQ(two.frame(), (Log{"A.delayedCall(2)", "B.delayedCall(4)"}));
}

TEST_F(DelayedCalls, ResetDelayedCallsOfOneTableLeavesTheOther) {
  Table one({"A = INT maxOncePerFrame=True"});
  Table two({"A = INT maxOncePerFrame=True", "B = VOID"});
  two.call("A", s64(1));
  one.call("A", s64(2));
  two.call("B");
  // Clears the object's called state as well as its entry. A blocked object that lost only its
  // entry would refuse calls with nothing waiting to release it.
  DelayedCallBase::ResetDelayedCalls(&one.t);
  EXPECT_EQ(one.queued(), Log{});
  EXPECT_EQ(two.queued(), (Log{"A", "B"}));
  EXPECT_FALSE(one.object("A")->IsCalled());
  EXPECT_TRUE(two.object("A")->IsCalled() && two.object("A")->IsQueued());
  EXPECT_EQ(one.frame(), Log{});
  EXPECT_EQ(two.frame(), (Log{"A.delayedCall(1)", "B.delayedCall"}));
}

TEST_F(DelayedCalls, ATableDestroyedWithWaitingEntriesLeavesNoneBehind) {
  Table one({"A = INT", "B = INT"});
  // Held by pointer so that it can be destroyed in the middle of the test. With maxOncePerTime off
  // its object waits twice, and both entries must go, or the queue would keep a pointer to a
  // destroyed object.
  auto two = std::make_unique<Table>(std::vector<std::string>{"A = INT maxOncePerTime=False"});
  two->call("A", s64(1));
  one.call("A", s64(2));
  two->call("A", s64(3));
  one.call("B", s64(4));
  two.reset();
  EXPECT_EQ(DelayedCallBase::GetDelayedCalls().count(), 2);
  EXPECT_EQ(one.frame(), (Log{"A.delayedCall(2)", "B.delayedCall(4)"}));
}

TEST_F(DelayedCalls, AnEmissionThatResetsATableLeavesTheWalkInOrder) {
  // Queue: two.X, one.A, two.Y, one.B; A's emission resets one table.
  for (const bool resetOwn : {true, false}) {
    SCOPED_TRACE(resetOwn ? "own table" : "other table");
    Table one({"A = INT", "B = INT"});
    Table two({"X = VOID", "Y = VOID"});
    one.recorder->onEvent = [&](const std::string& entry) {
      // Removes entries while the walk stands on one.A. Resetting its own table drops one.B, still
      // ahead of the walk. Resetting the other drops two.X behind it and two.Y ahead, and the walk
      // must neither skip one.B nor step past the end of the shortened queue.
      if (entry == "A.delayedCall(1)") (resetOwn ? one : two).t.Reset();
    };
    two.call("X");
    one.call("A", s64(1));
    two.call("Y");
    one.call("B", s64(2));
    EXPECT_EQ(one.frame(), resetOwn ? Log{"A.delayedCall(1)"} : (Log{"A.delayedCall(1)", "B.delayedCall(2)"}));
    EXPECT_EQ(one.queued(), Log{});
    EXPECT_EQ(two.queued(), resetOwn ? (Log{"X", "Y"}) : Log{});
    EXPECT_EQ(two.frame(), resetOwn ? (Log{"X.delayedCall", "Y.delayedCall"}) : Log{});
  }
}

TEST_F(DelayedCalls, AWalkStartedFromAnEmissionDoesNothing) {
  Table one({"A = INT", "B = INT"});
  Table two({"X = VOID"});
  one.recorder->onEvent = [&](const std::string& entry) {
    if (entry != "A.delayedCall(1)") return;
    // One walk at a time holds the whole queue, so the nested call is ignored for the other table
    // too, and X stays waiting. The hold ends with the outer walk, which is why the later frame of
    // two emits X.
    DelayedCallBase::ProcessDelayedCalls(&one.t);
    DelayedCallBase::ProcessDelayedCalls(&two.t);
  };
  one.call("A", s64(1));
  two.call("X");
  one.call("B", s64(2));
  EXPECT_EQ(one.frame(), (Log{"A.delayedCall(1)", "B.delayedCall(2)"}));
  EXPECT_EQ(two.recorder->Log(), Log{});
  EXPECT_EQ(two.frame(), Log{"X.delayedCall"});
}

// --- Reset, save and load.

TEST_F(DelayedCalls, ATableResetDropsWaitingEntriesAndClearsTheFlags) {
  Table table({"A = INT maxOncePerFrame=True", "B = FLOAT"});
  table.call("A", s64(5));
  table.call("B", 1.5f);
  table.t.Reset();
  EXPECT_EQ(table.queued(), Log{});
  for (const char* name : {"A", "B"}) {
    DelayedCallBase* call = table.object(name);
    EXPECT_FALSE(call->IsCalled() || call->IsQueued() || call->IsResetNeeded()) << name;
  }
  EXPECT_EQ(table.frame(), Log{});
  // Data is kept; the object accepts a call at once.
  EXPECT_EQ(*static_cast<DelayedCallINT*>(table.object("A"))->GetData(), 5);
  // A was called with maxOncePerFrame on and never emitted. Had the reset dropped the entry but
  // kept the called state, this call would be ignored.
  table.call("A", s64(6));
  EXPECT_EQ(table.frame(), Log{"A.delayedCall(6)"});
}

TEST_F(DelayedCalls, DataAndPropertiesAreRestoredButEntriesAreNot) {
  Table table({"A = INT maxOncePerFrame=True maxOncePerTime=False", "B = FLOAT"});
  auto* a = static_cast<DelayedCallINT*>(table.object("A"));
  auto* b = static_cast<DelayedCallFLOAT*>(table.object("B"));
  table.call("A", s64(7));
  table.call("B", 1.5f);
  // Saved while both objects wait, to show that the waiting itself is not part of the state.
  const std::string state = table.t.saveState();

  // Each setting changed here is the opposite of the saved one, so the checks after the load
  // cannot pass on leftover values.
  a->SetmaxOncePerFrame(false);
  a->SetmaxOncePerTime(true);
  b->SetmaxOncePerFrame(true);
  EXPECT_EQ(table.frame(), (Log{"A.delayedCall(7)", "B.delayedCall(1.500)"}));
  // New entries that wait when the load happens. The load must drop them, or the next frame would
  // emit them with the restored data.
  table.call("A", s64(9));
  table.call("B", 4.0f);

  ASSERT_TRUE(table.t.loadState(state));
  EXPECT_EQ(table.queued(), Log{});
  EXPECT_EQ(*a->GetData(), 7);
  EXPECT_EQ(*b->GetData(), 1.5f);
  EXPECT_TRUE(*a->GetmaxOncePerFrame());
  EXPECT_FALSE(*a->GetmaxOncePerTime());
  EXPECT_FALSE(*b->GetmaxOncePerFrame());
  EXPECT_TRUE(*b->GetmaxOncePerTime());
  EXPECT_FALSE(a->IsCalled() || b->IsQueued());
  // The entries made before the save are gone; the restored flags act.
  EXPECT_EQ(table.frame(), Log{});
  table.call("A", s64(1));
  table.call("A", s64(2));
  // The restored maxOncePerFrame ignores the second call. With the settings made before the load,
  // the result would have been 2.
  EXPECT_EQ(table.frame(), Log{"A.delayedCall(1)"});
}

TEST_F(DelayedCalls, InitializeClearsDataTheSkeletonSet) {
  // The data is parsed into the objects first, and t.initialize() in the Table constructor then
  // sets it to zero.
  Table table({"A = INT Data=12", "B = FLOAT Data=2.5"});
  EXPECT_EQ(*static_cast<DelayedCallINT*>(table.object("A"))->GetData(), 0);
  EXPECT_EQ(*static_cast<DelayedCallFLOAT*>(table.object("B"))->GetData(), 0.0f);
}

// --- The walk's bound.

TEST_F(DelayedCalls, ACallThatQueuesItselfAgainEndsEveryWalkWithinTheAllowance) {
  Table table({"Y = INT", "X = VOID"});
  int xs = 0;
  bool repeat = true;
  table.recorder->onEvent = [&](const std::string& entry) {
    if (entry != "X.delayedCall") return;
    ++xs;
    if (repeat) table.call("X");
  };
  table.call("Y", s64(1));
  table.call("X");
  const Log first = table.frame();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0], "Y.delayedCall(1)");
  // The allowance counts only entries added during the walk. Y and the first X waited at its start
  // and are emitted besides, so X comes out once for its own entry and kWalkAllowance times for
  // the repeats. The last repeat queues X again, and that entry is left for the next frame.
  EXPECT_EQ(xs, 1 + DelayedCallBase::kWalkAllowance);
  // X waits once, and keeps waiting: a call between frames adds no entry.
  EXPECT_EQ(table.queued(), Log{"X"});
  EXPECT_TRUE(table.object("X")->IsQueued());
  // X still counts as queued, so the default maxOncePerTime adds no second entry. Had the cut-off
  // walk cleared that state, X would now wait twice.
  table.call("X");
  table.call("Y", s64(2));
  EXPECT_EQ(table.queued(), (Log{"X", "Y"}));

  // The next walk: the entry left over first, then Y, then the repeats.
  xs = 0;
  const Log second = table.frame();
  ASSERT_GE(second.size(), 2u);
  EXPECT_EQ(second[0], "X.delayedCall");
  EXPECT_EQ(second[1], "Y.delayedCall(2)");
  EXPECT_EQ(xs, 1 + DelayedCallBase::kWalkAllowance);

  repeat = false;
  xs = 0;
  // The entry left by the second walk is emitted once, and with no further repeat the queue runs
  // empty.
  table.frame();
  EXPECT_EQ(xs, 1);
  EXPECT_EQ(table.queued(), Log{});
  EXPECT_FALSE(table.object("X")->IsQueued());
}

// --- A bare base object.

TEST_F(DelayedCalls, ABareBaseObjectEmitsNothingAndLeavesTheQueue) {
  Table table({"A = INT", "Z = DelayedCallBase", "B = VOID"});
  DelayedCallBase* z = table.object("Z");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->GetSignalCount(), 0);
  table.call("A", s64(1));
  // HandleCall is used directly with a null value, as the bare base object has no value to pass
  // on.
  z->HandleCall(nullptr);
  z->HandleCall(nullptr);  // waits already
  table.call("B");
  EXPECT_EQ(table.queued(), (Log{"A", "Z", "B"}));
  // The walk takes out the entry of Z without a signal and goes on to B; an entry that emits
  // nothing must not stop it or stay behind.
  EXPECT_EQ(table.frame(), (Log{"A.delayedCall(1)", "B.delayedCall"}));
  EXPECT_EQ(table.queued(), Log{});
  EXPECT_FALSE(z->IsQueued() || z->IsResetNeeded());
}

// --- Global memory.

TEST_F(DelayedCalls, TheQueuesStorageIsFreedByTheGlobalMemoryCleanup) {
  VTGlobalMemoryHolderManager& manager = VTGlobalMemoryHolderManager::Get();
  bool listed = false;
  for (s32 i = 0; i < manager.GetCount(); ++i) listed |= manager.GetCleanup(i) == &DelayedCallBase::CleanupGlobalMemory;
  EXPECT_TRUE(listed);
  {
    // The inner block destroys the table before the cleanup, so no object still has an entry when
    // the storage is freed.
    Table table({"A = INT"});
    table.call("A", s64(1));
    table.frame();
  }
  EXPECT_GT(DelayedCallBase::GetDelayedCalls().capacity(), 0) << "a walk keeps the storage";
  DelayedCallBase::CleanupGlobalMemory();
  EXPECT_EQ(DelayedCallBase::GetDelayedCalls().capacity(), 0);
  EXPECT_EQ(DelayedCallBase::GetDelayedCalls().count(), 0);
}

// --- Allocations.

TEST_F(DelayedCalls, AWarmFrameAllocatesNothing) {
  std::vector<std::string> objects;
  // The order matches values below: void takes a null pointer, INT an s64 and FLOAT an f32.
  // HandleCall gets an untyped pointer, so a wrong pairing would read the value as another type.
  const char* kinds[] = {"VOID", "INT maxOncePerTime=False", "FLOAT maxOncePerFrame=True"};
  for (int n = 0; n < 30; ++n) objects.push_back("c" + std::to_string(n) + " = " + kinds[n % 3]);
  Table table(objects, false);  // unwatched: the recorder's log allocates
  // Looked up ahead of the counted frames, so that the loop itself adds no allocation to the
  // count.
  std::vector<DelayedCallBase*> calls;
  for (const std::string& name : table.names) calls.push_back(table.object(name.c_str()));
  const s64 i = 3;
  const f32 f = 0.5f;
  const void* values[] = {nullptr, &i, &f};
  auto frame = [&] {
    // Four rounds reach each kind of collapsing. The ten VOID and ten FLOAT objects make one entry
    // each and the ten INT objects four each, so 60 entries wait in every frame.
    for (int k = 0; k < 4; ++k) {
      for (size_t n = 0; n < calls.size(); ++n) calls[n]->HandleCall(values[n % 3]);
    }
    table.t.frame();
  };
  frame();  // the queue grows to its size once
  // Started after the first frame, when the queue already has room for its 60 entries; the ten
  // frames that follow must reuse that storage.
  rvtest::AllocationCounter counter;
  for (int n = 0; n < 10; ++n) frame();
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_EQ(table.queued(), Log{});
}

}  // namespace
