// Tasks and their manager: interruption by kind of task, start requests that
// wait, the one-task-per-priority rule, re-entrant receivers, stopAll and
// forcedStopAll, the remote control, tasks without a manager, reset, saved
// games (also hot-seat and the old save versions) and the registration
// order. Every scenario logs the signals of all tasks and the manager into
// one recorder.
#include "Logic/Task.h"
#include "Logic/TaskBase.h"
#include "Logic/TaskManager.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTTypeRegistry.h"

#include "support/LogCapture.h"
#include "support/RegistryChecks.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

using rvtest::SignalRecorder;
using rvtest::TestTable;

namespace {

using Log = std::vector<std::string>;

// The position in this list is the type number that obj(n, ...) uses in the skeleton text. The
// Tasks constructor writes 0 for the manager and 4 for the remote control as literals, so those
// two must keep their places; the task classes are looked up by name and may move.
const std::vector<std::string> kClasses = {"TaskManager",          "Task", "TaskPausable", "TaskUnInterruptable",
                                           "TaskManagerInterface", "TaskBase"};

// A task of the table: its name (its short id is the name in lower case),
// class and skeleton priority ("" leaves it "None").
struct TaskLine {
  // Signals are logged under this name. Its lower-case form must differ from "m" and "i", the ids
  // the manager and the remote control already take.
  std::string name;
  std::string kind;
  // Kept as text because it is pasted into the skeleton unchanged, so values beyond 32 bits,
  // negative ones and none at all can be tried.
  std::string priority;
};

std::string lower(std::string s) {
  // The cast to unsigned char comes first because std::tolower is undefined for a negative char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An unknown class fails the test but does not end it: the returned 0 is the manager's type
// number, so errors that follow in the same test may only be a consequence.
s32 typeIndex(const std::string& kind) {
  for (size_t i = 0; i < kClasses.size(); ++i) {
    if (kClasses[i] == kind) return static_cast<s32>(i);
  }
  ADD_FAILURE() << "no class " << kind;
  return 0;
}

// The table: the manager "M", the remote control "I" and the tasks, each with
// M as its manager unless managed is false. Steps are written as text:
// "A.Start", "A.changePriority(12)", "M.stopThisPriority(5)" call slots;
// "A.priority=4294967301" stores a priority directly. A reaction runs a step
// once from inside the delivery of a logged signal.
struct Tasks {
  // Writes the whole table as skeleton text, parses it, and only then attaches the recorder to the
  // built objects. The extra lines come last, so they can refer to the ids of the tasks, as in
  // "m.Priorities = \"{ a, b }\"".
  explicit Tasks(const std::vector<TaskLine>& tasks, const std::string& extra = "", bool managed = true) {
    std::string lines = "m = obj(0, \"M\")\ni = obj(4, \"I\")\n";
    if (managed) lines += "i.TaskManager = m\n";
    for (const TaskLine& s : tasks) {
      const std::string id = lower(s.name);
      lines += id + " = obj(" + std::to_string(typeIndex(s.kind)) + ", \"" + s.name + "\")\n";
      if (!s.priority.empty()) lines += id + ".priority = " + s.priority + "\n";
      // A plain TaskBase gets no manager line, even in a managed table.
      if (managed && s.kind != "TaskBase") lines += id + ".TaskManager = m\n";
      names.push_back(s.name);
    }
    EXPECT_TRUE(t.parse(rvtest::makeSkeleton(kClasses, lines + extra)));
    recorder = SignalRecorder::Add(t);
    t.initialize();
    for (const char* o : {"M", "I"}) EXPECT_TRUE(recorder->Watch(obj(o)));
    for (const std::string& n : names) EXPECT_TRUE(recorder->Watch(obj(n)));
    // Runs inside the delivery of the signal, while the manager is still in the middle of the call
    // that sent it; this is what makes the re-entrancy scenarios possible. The lambda holds this,
    // so a Tasks object must stay where it was built.
    recorder->onEvent = [this](const std::string& entry) {
      auto it = reactions.find(entry);
      if (it == reactions.end()) return;
      // The step is copied and its entry erased before it runs. Erasing destroys the stored
      // string, and a step that causes the same signal again would otherwise trigger itself
      // without end.
      const std::string step = it->second;
      reactions.erase(it);
      run(step);
    };
  }

  VTTarget* obj(const std::string& name) { return t.object<VTTarget>(name.c_str()); }
  TaskBase* task(const std::string& name) { return t.object<TaskBase>(name.c_str()); }
  TaskManager* m() { return t.object<TaskManager>("M"); }

  // Splits a step at the first dot into object and action. An '=' in the action means a stored
  // priority, a '(' a slot with one integer, anything else a slot without arguments. The asserts
  // leave only this function, so a mistyped step fails the test while the steps after it still
  // run.
  void run(const std::string& step) {
    const size_t dot = step.find('.');
    ASSERT_NE(dot, std::string::npos) << step;
    VTTarget* target = obj(step.substr(0, dot));
    ASSERT_NE(target, nullptr) << step;
    const std::string rest = step.substr(dot + 1);
    const size_t eq = rest.find('=');
    if (eq != std::string::npos) {
      // The text before '=' is not looked at: any assignment sets the priority, and the target
      // must be a task, since the cast is unchecked. The value goes straight into the property,
      // past the manager and its check for a held priority.
      static_cast<TaskBase*>(target)->Setpriority(std::stoll(rest.substr(eq + 1)));
      return;
    }
    const size_t open = rest.find('(');
    if (open == std::string::npos) {
      TestTable::call(target, rest.c_str());
    } else {
      // std::stoll stops at the first character that is no digit, so "12)" gives 12 and the
      // closing bracket needs no removal.
      const s64 value = std::stoll(rest.substr(open + 1));
      TestTable::call(target, rest.substr(0, open).c_str(), value);
    }
  }
  void runAll(const std::vector<std::string>& steps) {
    for (const std::string& s : steps) run(s);
  }
  Log take() { return recorder->Take(); }

  // "M=<state> A=<state> ..." over the manager and every task.
  std::string states() {
    // In the expected strings a task shows 0 when it is not queued, 1 when it waits and 2 when it
    // runs. The manager shows the low 32 bits of the running task's priority, or 0 when nothing
    // runs.
    std::string out = "M=" + std::to_string(m()->GetState());
    for (const std::string& n : names) out += " " + n + "=" + std::to_string(task(n)->GetState());
    return out;
  }

  TestTable t;
  SignalRecorder* recorder = nullptr;
  std::vector<std::string> names;
  // Maps a logged signal, written as the recorder writes it, to the step it sets off. The tests
  // fill it after their setup steps, so that signals of the setup do not use up a reaction.
  std::map<std::string, std::string> reactions;
};

// One step of a scenario: what it logs, and the states after it ("" skips
// the check).
struct Step {
  std::string action;
  // The complete list in order: one signal too many fails as much as a missing one.
  Log log;
  std::string states;
};

// Takes the log after each step, so a step is compared with its own signals only. Signals left
// over from earlier setup must be taken before the call.
void play(Tasks& x, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    SCOPED_TRACE(s.action);
    x.run(s.action);
    EXPECT_EQ(x.take(), s.log);
    if (!s.states.empty()) EXPECT_EQ(x.states(), s.states);
  }
}

// --- Interruption.

TEST(TaskManager, AHigherTaskInterruptsTheRunningOneAsItsKindSays) {
  struct Case {
    const char* kind;
    std::vector<Step> steps;
  };
  // A at priority 1 runs when B at 5 asks to start. A Task is stopped but stays queued (state 1)
  // and starts afresh once B stops; a TaskPausable goes through Pause and Continue instead. A
  // TaskUnInterruptable keeps running and is told who waits, first without and then with the
  // priority 5, and B starts only after A has stopped by itself.
  const Case cases[] = {
      {"Task",
       {{"A.Start", {"A.Started"}, "M=1 A=2 B=0"},
        {"B.Start", {"A.Stopped", "B.Started"}, "M=5 A=1 B=2"},
        {"B.Stop", {"B.Stopped", "A.Started"}, "M=1 A=2 B=0"},
        {"A.Stop", {"A.Stopped", "M.empty"}, "M=0 A=0 B=0"}}},
      {"TaskPausable",
       {{"A.Start", {"A.Started"}, "M=1 A=2 B=0"},
        {"B.Start", {"A.Pause", "B.Started"}, "M=5 A=1 B=2"},
        {"B.Stop", {"B.Stopped", "A.Continue"}, "M=1 A=2 B=0"},
        {"A.Stop", {"A.Stopped", "M.empty"}, "M=0 A=0 B=0"}}},
      {"TaskUnInterruptable",
       {{"A.Start", {"A.Started"}, "M=1 A=2 B=0"},
        {"B.Start", {"A.InterruptNeed", "A.InterruptNeed_with_priority(5)"}, "M=1 A=2 B=1"},
        {"A.Stop", {"A.Stopped", "B.Started"}, "M=5 A=0 B=2"},
        {"B.Stop", {"B.Stopped", "M.empty"}, "M=0 A=0 B=0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Only A's class changes between the cases; B is a plain Task throughout.
    Tasks x({{"A", c.kind, "1"}, {"B", "Task", "5"}});
    play(x, c.steps);
  }
}

TEST(TaskManager, StartRequestsThatCannotRunNowWaitSilently) {
  // With A running at 5, B at 1 is queued without a signal, and C at 9 is told it could start
  // without being queued. Cancelling removes the waiting B but not the running A, and the last
  // B.Stop finds B no longer queued and logs nothing.
  Tasks x({{"A", "Task", "5"}, {"B", "Task", "1"}, {"C", "Task", "9"}, {"U", "TaskUnInterruptable", "7"}});
  play(x, {{"A.isCanStart", {"A.can_Start"}, "M=0 A=0 B=0 C=0 U=0"},
           {"A.Start", {"A.Started"}, ""},
           {"B.Start", {}, "M=5 A=2 B=1 C=0 U=0"},
           {"B.isCanStart", {"B.cannot_Start"}, ""},
           {"A.isCanStart", {"A.cannot_Start"}, ""},
           {"C.isCanStart", {"C.can_Start"}, ""},
           // Higher, but the manager would never stop it again.
           {"U.isCanStart", {"U.cannot_Start"}, "M=5 A=2 B=1 C=0 U=0"},
           // Asking changes nothing; cancelling leaves the running task.
           {"A.Cancel_IfNotActivated", {}, "M=5 A=2 B=1 C=0 U=0"},
           {"B.Cancel_IfNotActivated", {}, "M=5 A=2 B=0 C=0 U=0"},
           {"B.Stop", {}, "M=5 A=2 B=0 C=0 U=0"}});
}

// --- One queued task per priority.

TEST(TaskManager, EachPriorityIsHeldByOneQueuedTask) {
  struct Case {
    const char* what;
    std::vector<std::string> setup;
    std::map<std::string, std::string> reactions;
    Step step;
    // A task's priority afterwards.
    std::string task;
    // Compared in full width, so a priority stored above 32 bits must come back uncut even where
    // the manager compares only its low half.
    s64 priority;
  };
  // The manager announces a held priority before it refuses, and looks again after the delivery: a
  // receiver that frees the priority lets the request through, and prioritySlotBusy is not sent. A
  // refused change leaves the old priority, as with C, which stays at 3. For the low 32 bits,
  // 4294967308 is 2^32 + 12 and acts as 12, while 4294967301 is 2^32 + 5 and collides with A's 5.
  const Case cases[] = {
      {"a second start of a held priority",
       {"R.Start", "A.Start"},
       {},
       {"B.Start", {"M.prioritySlotIsAlreadyUsed(5)", "B.prioritySlotBusy"}, "M=9 R=2 A=1 B=0 C=0 E=0"},
       "B",
       5},
      {"the receiver frees the priority of a waiting task",
       {"R.Start", "A.Start"},
       {{"M.prioritySlotIsAlreadyUsed(5)", "M.stopThisPriority(5)"}},
       {"B.Start", {"M.prioritySlotIsAlreadyUsed(5)"}, "M=9 R=2 A=0 B=1 C=0 E=0"},
       "B",
       5},
      {"the receiver frees the priority of the running task",
       {"A.Start"},
       {{"M.prioritySlotIsAlreadyUsed(5)", "M.stopThisPriority(5)"}},
       {"B.Start", {"M.prioritySlotIsAlreadyUsed(5)", "A.Stopped", "M.empty", "B.Started"}, "M=5 R=0 A=0 B=2 C=0 E=0"},
       "B",
       5},
      {"a change onto a held priority",
       {"R.Start", "A.Start", "C.Start"},
       {},
       {"C.changePriority(5)", {"M.prioritySlotIsAlreadyUsed(5)", "C.prioritySlotBusy"}, "M=9 R=2 A=1 B=0 C=1 E=0"},
       "C",
       3},
      {"a change onto its own priority",
       {"R.Start", "A.Start"},
       {},
       {"A.changePriority(5)", {"M.prioritySlotIsAlreadyUsed(5)", "A.prioritySlotBusy"}, "M=9 R=2 A=1 B=0 C=0 E=0"},
       "A",
       5},
      {"a change of a waiting task above the running one",
       {"R.Start", "C.Start"},
       {},
       {"C.changePriority(12)", {"R.Stopped", "C.Started"}, "M=12 R=1 A=0 B=0 C=2 E=0"},
       "C",
       12},
      {"a change counts by the low 32 bits",
       {"R.Start", "C.Start"},
       {},
       {"C.changePriority(4294967308)", {"R.Stopped", "C.Started"}, "M=12 R=1 A=0 B=0 C=2 E=0"},
       "C",
       12},
      {"a change of a task that is not queued",
       {"R.Start"},
       {},
       {"E.changePriority(20)", {}, "M=9 R=2 A=0 B=0 C=0 E=0"},
       "E",
       20},
      {"an added priority counts by the low 32 bits",
       {"R.Start", "A.Start", "E.priority=4294967301"},
       {},
       {"E.Start", {"M.prioritySlotIsAlreadyUsed(5)", "E.prioritySlotBusy"}, "M=9 R=2 A=1 B=0 C=0 E=0"},
       "E",
       4294967301},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // R at 9 keeps the head of the queue in the cases that start it, so that A and C wait below
    // it. A and B share priority 5 on purpose.
    Tasks x({{"R", "Task", "9"},
             {"A", "Task", "5"},
             {"B", "Task", "5"},
             {"C", "Task", "3"},
             {"E", "Task", "2"}});
    x.runAll(c.setup);
    // Drops the signals of the setup, so that the step is compared with its own.
    x.take();
    x.reactions = c.reactions;
    play(x, {c.step});
    EXPECT_EQ(x.task(c.task)->Priority(), c.priority);
  }
}

// --- Receivers that call the manager back.

TEST(TaskManager, ReceiversOfTheTasksSignalsMayCallTheManagerBack) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> reactions;
    std::string first;
    Step step;
  };
  // In the first case B's start stops A, and inside A.Stopped C at 9 enters the queue. The outer
  // call must then see that C already runs and leave B waiting, hence C=2 and B=1. With D at 3
  // instead, B is still the highest and must start exactly once, although both the inner and the
  // outer call reach the scheduling.
  const Case cases[] = {
      {"a stopped task starts a higher one: it runs, the head does not start over it",
       {{"A.Stopped", "C.Start"}},
       "A.Start",
       {"B.Start", {"A.Stopped", "C.Started"}, "M=9 A=1 B=1 C=2 D=0 U=0"}},
      {"a stopped task starts a lower one: the head runs once",
       {{"A.Stopped", "D.Start"}},
       "A.Start",
       {"B.Start", {"A.Stopped", "B.Started"}, "M=5 A=1 B=2 C=0 D=1 U=0"}},
      {"a started task stops at once: the interrupted one runs again",
       {{"B.Started", "B.Stop"}},
       "A.Start",
       {"B.Start", {"A.Stopped", "B.Started", "B.Stopped", "A.Started"}, "M=1 A=2 B=0 C=0 D=0 U=0"}},
      {"an uninterruptible task makes way when asked",
       {{"U.InterruptNeed_with_priority(5)", "U.Stop"}},
       "U.Start",
       {"B.Start", {"U.InterruptNeed", "U.InterruptNeed_with_priority(5)", "U.Stopped", "B.Started"},
        "M=5 A=0 B=2 C=0 D=0 U=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tasks x({{"A", "Task", "1"},
             {"B", "Task", "5"},
             {"C", "Task", "9"},
             {"D", "Task", "3"},
             {"U", "TaskUnInterruptable", "2"}});
    x.run(c.first);
    x.take();
    x.reactions = c.reactions;
    play(x, {c.step});
  }
}

// --- Stopping everything.

TEST(TaskManager, StopAllAndForcedStopAllScheduleAndReportEmptyOnceAtTheEnd) {
  struct Case {
    const char* what;
    std::vector<std::string> setup;
    std::map<std::string, std::string> reactions;
    Step step;
  };
  // Waiting tasks leave the queue without a signal, since they were not running; only the running
  // one reports Stopped. stopAll spares uninterruptible tasks, whether running (U stays at 8, so
  // no M.empty) or waiting (V at 4 starts once A is gone), while forcedStopAll removes them too.
  // M.empty comes once at the end, even if the queue was empty to begin with.
  const Case cases[] = {
      {"stopAll: the followers are not started on the way",
       {"A.Start", "B.Start", "C.Start"},
       {},
       {"M.stopAll", {"A.Stopped", "M.empty"}, "M=0 A=0 B=0 C=0 U=0 V=0"}},
      {"forcedStopAll: the same",
       {"A.Start", "B.Start", "C.Start"},
       {},
       {"M.forcedStopAll", {"A.Stopped", "M.empty"}, "M=0 A=0 B=0 C=0 U=0 V=0"}},
      {"stopAll of an empty queue", {}, {}, {"M.stopAll", {"M.empty"}, "M=0 A=0 B=0 C=0 U=0 V=0"}},
      {"forcedStopAll of an empty queue", {}, {}, {"M.forcedStopAll", {"M.empty"}, "M=0 A=0 B=0 C=0 U=0 V=0"}},
      {"stopAll keeps a running uninterruptible head",
       {"U.Start", "B.Start"},
       {},
       {"M.stopAll", {}, "M=8 A=0 B=0 C=0 U=2 V=0"}},
      {"stopAll starts an uninterruptible task left behind",
       {"A.Start", "V.Start", "C.Start"},
       {},
       {"M.stopAll", {"A.Stopped", "V.Started"}, "M=4 A=0 B=0 C=0 U=0 V=2"}},
      {"a start request during stopAll is ignored",
       {"A.Start", "C.Start"},
       {{"A.Stopped", "B.Start"}},
       {"M.stopAll", {"A.Stopped", "M.empty"}, "M=0 A=0 B=0 C=0 U=0 V=0"}},
      {"forcedStopAll through the remote control stops an uninterruptible task",
       {"U.Start", "B.Start"},
       {},
       {"I.forcedStopAll", {"U.Stopped", "M.empty"}, "M=0 A=0 B=0 C=0 U=0 V=0"}},
      {"stopAll through the remote control",
       {"U.Start", "C.Start"},
       {},
       {"I.stopAll", {}, "M=8 A=0 B=0 C=0 U=2 V=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tasks x({{"A", "Task", "9"},
             {"B", "Task", "5"},
             {"C", "Task", "1"},
             {"U", "TaskUnInterruptable", "8"},
             {"V", "TaskUnInterruptable", "4"}});
    x.runAll(c.setup);
    x.take();
    x.reactions = c.reactions;
    play(x, {c.step});
    // Holds for the case with a start request in the middle as well: a manager that stayed busy
    // after the call could not be relied on to accept later starts.
    EXPECT_FALSE(x.m()->IsBusy());
  }
}

TEST(TaskPausable, LeavingTheQueueOtherwiseThanByAnInterruptionStopsIt) {
  // The priority given to stopThisPriority must match P's own 5, or P would stay in the queue.
  for (const char* removal : {"P.Stop", "M.stopAll", "M.forcedStopAll", "M.stopThisPriority(5)"}) {
    SCOPED_TRACE(removal);
    Tasks x({{"P", "TaskPausable", "5"}});
    TaskPausable* p = x.t.object<TaskPausable>("P");
    play(x, {{"P.Start", {"P.Started"}, "M=5 P=2"}, {removal, {"P.Stopped", "M.empty"}, "M=0 P=0"}});
    // Paused is also set by a plain stop, so by itself it does not mean that the task will
    // continue; the next start sends Started and clears it.
    EXPECT_TRUE(*p->GetPaused());
    // It starts over, it does not continue.
    play(x, {{"P.Start", {"P.Started"}, "M=5 P=2"}});
    EXPECT_FALSE(*p->GetPaused());
  }
}

TEST(TaskManagerInterface, ReportsTheRunningTasksFullPriority) {
  // The priority is stored while A is not queued. The manager's state then shows 5, the low 32
  // bits of 4294967301, but the remote control passes on the whole number.
  Tasks x({{"A", "Task", "5"}});
  play(x, {{"I.getActivePriority", {"I.noActiveTask"}, ""},
           {"A.priority=4294967301", {}, ""},
           {"A.Start", {"A.Started"}, "M=5 A=2"},
           {"I.getActivePriority", {"I.activePriority(4294967301)"}, ""}});
}

TEST(Tasks, WithoutAManagerTheirSlotsDoNothingAndTheLoadSaysSo) {
  // Must exist before the table is built, because the messages are logged during the build.
  rvtest::LogCapture log(log_tasks);
  Tasks x({{"N", "Task", "3"}, {"P", "TaskPausable", "4"}, {"U", "TaskUnInterruptable", "5"}, {"B", "TaskBase", "6"}},
          "", false);
  // One message for the remote control and one for each of the four tasks; the manager has nothing
  // to report.
  ASSERT_EQ(log.messages.size(), 5u);
  for (const char* name : {"I", "N", "P", "U", "B"}) {
    bool named = false;
    for (const std::string& m : log.messages) {
      // The space before the name and the colon after it keep a one-letter name from matching
      // inside another word.
      named = named || m.find(std::string(" ") + name + ": no task manager") != std::string::npos;
    }
    EXPECT_TRUE(named) << name;
  }
  for (const char* task : {"N", "P", "U", "B"}) {
    for (const char* slot : {".isCanStart", ".Start", ".Cancel_IfNotActivated", ".changePriority(9)", ".Stop"}) {
      x.run(task + std::string(slot));
    }
  }
  x.runAll({"I.stopAll", "I.forcedStopAll", "I.getActivePriority"});
  EXPECT_EQ(x.take(), Log{});
  EXPECT_EQ(x.states(), "M=0 N=0 P=0 U=0 B=0");
  // Even changePriority(9) left the 3 from the skeleton: without a manager the slot does not store
  // the new value.
  EXPECT_EQ(x.task("N")->Priority(), 3);
  EXPECT_FALSE(*x.t.object<TaskPausable>("P")->GetPaused());
}

// --- Reset.

TEST(TaskManager, ResetEmptiesTheQueueSilentlyAndBringsBackTheInitialPriorities) {
  // Initial priorities are cut to their low 32 bits and read as signed: 4294967301 becomes 5 and
  // 4294967295 becomes -1. C has none and gets 0. This differs from a priority set directly, which
  // keeps its full value.
  Tasks x({{"A", "TaskPausable", "1"},
           {"B", "Task", "5"},
           {"C", "Task", ""},
           {"D", "Task", "4294967301"},
           {"E", "Task", "4294967295"},
           {"F", "Task", "-3"}});
  // The first reset (at the end of the table's initialization) has run.
  const std::pair<const char*, s64> initial[] = {{"A", 1}, {"B", 5}, {"C", 0}, {"D", 5}, {"E", -1}, {"F", -3}};
  for (const auto& [name, priority] : initial) EXPECT_EQ(x.task(name)->Priority(), priority) << name;

  // Leaves something of each kind for the reset to undo: A paused at 1, B running at a changed
  // priority 7, F waiting at -3.
  x.runAll({"A.Start", "B.Start", "F.Start", "B.changePriority(7)"});
  EXPECT_EQ(x.states(), "M=7 A=1 B=2 C=0 D=0 E=0 F=1");
  EXPECT_TRUE(*x.t.object<TaskPausable>("A")->GetPaused());
  x.take();
  x.t.Reset();
  // No Stopped and no M.empty: the reset clears the queue without telling receivers, although B
  // was running.
  EXPECT_EQ(x.take(), Log{});
  EXPECT_EQ(x.states(), "M=0 A=0 B=0 C=0 D=0 E=0 F=0");
  EXPECT_EQ(x.m()->GetQueue()->count(), 0);
  EXPECT_EQ(x.task("B")->Priority(), 5);
  EXPECT_FALSE(*x.t.object<TaskPausable>("A")->GetPaused());
  // The manager works as before.
  play(x, {{"A.Start", {"A.Started"}, "M=1 A=2 B=0 C=0 D=0 E=0 F=0"}});
}

// --- Saved games.

TEST(TaskManager, ALoadedGameResumesWithTheSameRunningTask) {
  const std::vector<TaskLine> table = {{"A", "TaskPausable", "1"}, {"B", "Task", "5"}, {"C", "Task", "3"}};
  Tasks a(table);
  // Saved are A paused at 1, C waiting at 3 and B running at 6. The skeleton gives B a 5, so the 6
  // in the loaded manager's state can only come from the saved game.
  a.runAll({"A.Start", "B.Start", "C.Start", "B.changePriority(6)"});
  a.take();
  const std::string state = a.t.saveEngine();

  Tasks b(table);
  ASSERT_TRUE(b.t.loadEngine(state));
  EXPECT_EQ(b.take(), Log{});
  EXPECT_EQ(b.states(), "M=6 A=1 B=2 C=1");
  EXPECT_TRUE(*b.t.object<TaskPausable>("A")->GetPaused());
  // Saving the loaded table again must give the same bytes, which also covers whatever the states
  // string does not show.
  EXPECT_EQ(b.t.saveEngine(), state);

  // C at 3 comes before A at 1, and A sends Continue rather than Started, so both the order of the
  // queue and the pause survived the load.
  const std::vector<Step> rest = {{"B.Stop", {"B.Stopped", "C.Started"}, "M=3 A=1 B=0 C=2"},
                                  {"C.Stop", {"C.Stopped", "A.Continue"}, "M=1 A=2 B=0 C=0"}};
  play(a, rest);
  play(b, rest);
  EXPECT_EQ(a.t.saveEngine(), b.t.saveEngine());
}

TEST(TaskManager, AQueueWithReferencesThatResolveToNothingLoadsWithoutThem) {
  const std::vector<TaskLine> table = {{"A", "Task", "1"}, {"B", "Task", "5"}};
  Tasks a(table);
  a.runAll({"A.Start", "B.Start"});
  // A stored game whose queue names B twice and an object that is not
  // there, and whose running task is not queued: [B, B, none], A running.
  TaskManager* m = a.m();
  // The queue holds the highest priority first, so after both starts it is [B, A] and index 1 is
  // A. The edits go past the manager's slots, which would not allow a task to be queued twice.
  m->GetQueue()->removeAt(1);
  m->GetQueue()->add(a.task("B"));
  m->GetQueue()->add(nullptr);
  m->SetActive(a.task("A"));
  const std::string state = a.t.saveEngine();
  a.t.Reset();

  Tasks b(table);
  ASSERT_TRUE(b.t.loadEngine(state));
  // The second B and the empty reference are dropped. A was named as running but is not queued, so
  // nothing runs and B only waits; the load itself starts nothing.
  ASSERT_EQ(b.m()->GetQueue()->count(), 1);
  EXPECT_EQ((*b.m()->GetQueue())[0], b.task("B"));
  EXPECT_EQ(b.states(), "M=0 A=0 B=1");
  b.take();
  // The next request sets the scheduling going again: A asks, but B at 5 is the highest in the
  // queue and starts, while A waits.
  play(b, {{"A.Start", {"B.Started"}, "M=5 A=1 B=2"}});
}

TEST(TaskManager, PrioritiesAreSavedInSaveVersionsUpToThree) {
  const std::vector<TaskLine> table = {{"A", "Task", "1"}, {"B", "Task", "5"}};
  // 3 and 4 are the two sides of the limit; 0 and 16 lie well away from it.
  for (const u32 version : {0u, 3u, 4u, 16u}) {
    SCOPED_TRACE(version);
    Tasks a(table, "m.Priorities = \"{ a, b }\"\n");
    ASSERT_EQ(a.m()->GetPriorities()->count(), 2);
    a.t.SetSaveVersion(version);
    const std::string state = a.t.saveEngine();
    // Built without the Priorities line, so the list starts empty and a count of 2 must come from
    // the saved state. Both tables need the same save version, since it decides whether the list
    // is in the record.
    Tasks b(table);
    b.t.SetSaveVersion(version);
    ASSERT_TRUE(b.t.loadEngine(state));
    EXPECT_EQ(b.m()->GetPriorities()->count(), version <= 3 ? 2 : 0);
  }
}

// The hotseat flag is on only during the save, so the steps played in between run as in an
// ordinary game.
std::string storePlayer(TestTable& t) {
  t.hotseat = true;
  const std::string state = t.saveEngine();
  t.hotseat = false;
  return state;
}

void restorePlayer(TestTable& t, const std::string& state) {
  t.hotseat = true;
  // A copy, because the handler wants writable bytes; it is declared before the handler and so
  // outlives it.
  std::vector<u8> bytes(state.begin(), state.end());
  DataBufferIOHandler in(bytes.data(), s32(bytes.size()));
  EXPECT_TRUE(t.Load(in, true, false));
  t.hotseat = false;
}

TEST(TaskManager, AHotseatPlayerChangeLeavesASkippingManagerAndItsPausableTasks) {
  for (const bool skip : {true, false}) {
    SCOPED_TRACE(skip ? "SkipHotseat" : "shared per player");
    Tasks x({{"P", "TaskPausable", "1"}, {"B", "Task", "5"}}, skip ? "m.SkipHotseat = True\n" : "");
    x.run("P.Start");
    // The player's state is taken while P runs alone; B interrupts P only afterwards. A manager
    // that skips hot-seat keeps B running and P paused after the restore, and so P later
    // continues. Otherwise the restore puts back P as running, not paused, with B out of the
    // queue.
    const std::string player = storePlayer(x.t);
    x.run("B.Start");
    x.take();
    restorePlayer(x.t, player);
    EXPECT_EQ(x.take(), Log{});
    TaskPausable* p = x.t.object<TaskPausable>("P");
    if (skip) {
      EXPECT_EQ(x.states(), "M=5 P=1 B=2");
      // P has no skip setting of its own in this table, yet its Paused must follow the manager: if
      // the player's state cleared it, P would not fit the interruption the manager still
      // remembers.
      EXPECT_TRUE(*p->GetPaused());
      play(x, {{"B.Stop", {"B.Stopped", "P.Continue"}, "M=1 P=2 B=0"}});
    } else {
      EXPECT_EQ(x.states(), "M=1 P=2 B=0");
      EXPECT_FALSE(*p->GetPaused());
      play(x, {{"P.Stop", {"P.Stopped", "M.empty"}, "M=0 P=0 B=0"}});
    }
  }
}

// --- Registration.

TEST(TaskRegistration, TheTaskClassesStandTogetherInTheirOrder) {
  // This is the order of registration, which differs from kClasses; that list only numbers the
  // types of the test tables.
  const std::vector<std::string> order = {"TaskBase", "TaskManager", "TaskManagerInterface",
                                          "Task",     "TaskPausable", "TaskUnInterruptable"};
  rvtest::expectRegisteredTogether(order);
  const VTTargetDesc* pausable = VTTarget::FindDesc("TaskPausable");
  ASSERT_NE(pausable, nullptr);
  // TaskPausable must also count as a StateHolder, besides being a task.
  EXPECT_TRUE(VTTarget::IsInstanceOf(pausable, Rv::PureString("StateHolder")));
}

}  // namespace
