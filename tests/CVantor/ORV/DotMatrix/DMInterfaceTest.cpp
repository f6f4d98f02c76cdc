// The message-and-animation interface: its priority, the message queue,
// events shown, queued and forwarded, end reports, clearing and the frame.
#include "BallManager/ScoreTextDisplay.h"
#include "BallManager/ScoreTextMessage.h"
#include "BallManager/ScoreTextTemplate.h"
#include "DotMatrix/DMInterface.h"

#include "support/AllocationCounter.h"
#include "support/DotMatrixDoubles.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include "Scoreboard/ScoreBoard.h"

#include "Dotmatrix/DotMatrixMovie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rvtest::DisplayTable;

namespace {

using Log = std::vector<std::string>;

// A table with a score board, interfaces I and J, message templates M and
// N, animations A and B, a lamp, a sound and events (lines of the test).
// Every event's and interface's signals are recorded.
struct Rig {
  // The numbers in obj(n, ...) are positions in the class list passed to build(), so that list's
  // order is part of every test: obj(4, ...) is an Event because Event stands fifth. New classes
  // go at the end. The test's own lines come after the base lines and can therefore refer to I, J,
  // M, N, A, B, L and S.
  explicit Rig(const std::string& lines = "", bool watchAll = true) {
    const std::string base =
        "board = obj(0, \"board\")\n"
        "I = obj(1, \"I\")\nI.priorityDelta = 50\n"
        "J = obj(1, \"J\")\nJ.priorityDelta = 30\n"
        "M = obj(2, \"M\")\nN = obj(2, \"N\")\n"
        "A = obj(3, \"A\")\nB = obj(3, \"B\")\n"
        "L = obj(5, \"L\")\nS = obj(6, \"S\")\n";
    ok = table.build({"ScoreBoard", "DMInterface", "MessageProbe", "DotmatrixAnimation", "Event", "LampProbe",
                      "SampleProbe"},
                     base + lines);
    recorder = rvtest::SignalRecorder::Add(table);
    // A failed build stops here because anim() and dmi() dereference what the table finds. The
    // caller sees the failure through ok, which each test asserts before it touches the rig.
    if (!ok) return;
    // A and B are filled with different values, 1 and 2, so a pixel in the present buffer tells
    // which animation was drawn.
    table.fillMovie(anim("A"), 4, 1);
    table.fillMovie(anim("B"), 4, 2);
    if (!watchAll) return;
    // Walking the Event type picks up whatever events the test's lines declared, so a test need
    // not list them. Messages, lamps and sounds send nothing to the log; their probes count
    // instead.
    VTTypeManager::Iterator it = table.GetTypeManager().GetIterator(Rv::PureString("Event"));
    VTTarget* object = nullptr;
    while (it.GetNext(object)) recorder->Watch(object);
    recorder->Watch(&dmi("I"));
    recorder->Watch(&dmi("J"));
  }
  // The accessors returning references need an id that exists with that type. event() hands back
  // the pointer, since the interface's methods take one.
  DMInterface& dmi(const std::string& id) { return *table.as<DMInterface>(id); }
  DotmatrixAnimation& anim(const std::string& id) { return *table.as<DotmatrixAnimation>(id); }
  Event* event(const std::string& id) { return table.as<Event>(id); }
  rvtest::MessageProbe& templ(const std::string& id) { return *table.as<rvtest::MessageProbe>(id); }
  ScoreBoard& board() { return *table.as<ScoreBoard>("board"); }
  // Sends the event the direct way, through ProcessEvent, with data as the text that arrives with
  // it. That text comes back in the log as the second value, as in E.emitted(I,two).
  void show(const std::string& dmiId, const std::string& eventId, const char* data = "") {
    VTUcs2 text;
    text.Set(data);
    dmi(dmiId).ProcessEvent(event(eventId), text);
  }
  VTPtr<MsgBase> message(const std::string& templId, const char* text = "") {
    VTUcs2 t;
    t.Set(text);
    return VTPtr<MsgBase>(templ(templId).GetMsg(nullptr, nullptr, t));
  }
  // Taking empties the log. Tests use a bare take() to drop the entries of their setup, so that
  // the next comparison holds just the step under test.
  Log take() { return recorder->Take(); }
  // The keys of the waiting messages in queue order. A message made by template M has the key "M",
  // so two events that share a template also share a key.
  std::vector<std::string> queue(const std::string& id) {
    std::vector<std::string> keys;
    for (s32 k = 0; k < dmi(id).GetMessages()->count(); ++k) keys.push_back(rvtest::toString(*(*dmi(id).GetMessages())[k]->GetKey()));
    return keys;
  }

  DisplayTable table;
  rvtest::SignalRecorder* recorder = nullptr;
  bool ok = false;
};

TEST(DMInterface, PriorityFollowsTheOwnerOrTheDelta) {
  struct Case {
    const char* lines;
    s32 priority;
    s64 delta;
  };
  // Without an owner the priority is the delta itself, 25 when the skeleton sets none. With an
  // owner it is the sum: 100 + (-5) = 95. GetpriorityDelta still gives the delta alone.
  const Case cases[] = {
      {"X = obj(1, \"X\")\n", 25, 25},
      {"X = obj(1, \"X\")\nX.priorityDelta = 7\n", 7, 7},
      {"O = obj(7, \"O\")\nO.priority = 100\nX = obj(1, \"X\")\nX.Owner = O\nX.priorityDelta = -5\n", 95, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // Builds its own table instead of a Rig because the owner case needs an eighth class,
    // ResourceOwnerBase, which obj(7, ...) names.
    DisplayTable table;
    ASSERT_TRUE(table.build({"ScoreBoard", "DMInterface", "MessageProbe", "DotmatrixAnimation", "Event", "LampProbe",
                             "SampleProbe", "ResourceOwnerBase"},
                            c.lines));
    DMInterface& x = *table.as<DMInterface>("X");
    EXPECT_EQ(*x.GetPriority(), c.priority);
    EXPECT_EQ(*x.GetpriorityDelta(), c.delta);
  }
}

TEST(DMInterface, AddMsgReplacesTheSameKeyAndEndsShownMessages) {
  Rig rig("E = obj(4, \"E\")\nE.msg = M\nF = obj(4, \"F\")\nF.msg = N\n");
  ASSERT_TRUE(rig.ok);
  DMInterface& i = rig.dmi("I");

  // The same key replaces silently, even a message already processed.
  rig.show("I", "E", "one");
  // One frame is the pass that makes "one" a processed message. Without it the replacement below
  // would be tried only on a message still marked First.
  rig.table.frame();
  rig.take();
  rig.show("I", "E", "two");
  EXPECT_EQ(rig.queue("I"), (std::vector<std::string>{"M"}));
  EXPECT_EQ(rig.take(), (Log{"E.emitted(I,two)"}));

  // Another key ends the processed message, which was the only one.
  rig.table.frame();
  // F's message has the key N, so M is not replaced but ended. Both end reports for "two" come
  // before F.emitted, which shows that the old message leaves before the new event is announced.
  rig.show("I", "F", "x");
  EXPECT_EQ(rig.queue("I"), (std::vector<std::string>{"N"}));
  EXPECT_EQ(rig.take(), (Log{"E.msg_end(I,two)", "E.last_message_end(I,two)", "F.emitted(I,x)"}));

  // A message that has not been through a pass yet stays (First), and so
  // does every message when the new one is ReplaceOnly.
  rig.show("I", "E", "three");
  EXPECT_EQ(rig.queue("I"), (std::vector<std::string>{"N", "M"}));
  rig.take();
  // Starts the second half from an empty queue; otherwise N and M from above would still be in it
  // and the key lists below would differ.
  i.Clear();
  rig.take();
  rig.show("I", "E", "a");
  rig.table.frame();
  // The flag is set on the template before F is shown, so the message made from it carries the
  // flag. M has been through a pass here and would have ended without it, as it did above.
  rig.templ("N").SetreplaceOnly(true);
  rig.show("I", "F", "b");
  EXPECT_EQ(rig.queue("I"), (std::vector<std::string>{"M", "N"}));
  EXPECT_EQ(rig.take(), (Log{"E.emitted(I,a)", "F.emitted(I,b)"}));
}

TEST(DMInterface, AnEventAwardsPlaysAndShows) {
  Rig rig("E = obj(4, \"E\")\nE.msg = M\nE.animation = A\nE.lamp = L\nE.sound = S\nE.score = 2000000\n");
  ASSERT_TRUE(rig.ok);
  // The event arrives with empty data, so the text in the log is derived from the score: 2000000
  // becomes "2 Million_s".
  rig.show("I", "E");
  EXPECT_EQ(*rig.board().GetScore(), 2000000);
  EXPECT_EQ(rig.table.as<rvtest::LampProbe>("L")->activations, 1);
  EXPECT_EQ(rig.table.as<rvtest::SampleProbe>("S")->plays, 1);
  EXPECT_EQ(rig.take(), (Log{"E.emitted(I,2 Million_s)"}));
  // The award text is the message's data.
  ASSERT_EQ(rig.templ("M").made.size(), 1u);
  EXPECT_EQ(rvtest::toString(rig.templ("M").made[0]->GetName()), "M");
  // State 3 is what the interface reports with this message and animation up. A later test sees 4
  // during a clear and 0 after it.
  EXPECT_EQ(rig.dmi("I").GetState(), 3);
  EXPECT_TRUE(*rig.dmi("I").GetRun());
  // The interface is listed and running as soon as the event is processed, before any frame. The
  // animation also holds one entry for the interface, which a clear has to remove again.
  EXPECT_EQ(rig.table.listed(), (std::vector<std::string>{"I"}));
  EXPECT_TRUE(rig.anim("A").IsPlaying());
  EXPECT_EQ(rig.anim("A").GetInterfaces().count(), 1);

  // Shown: the animation's frames draw into the present buffer.
  rig.table.frame();
  EXPECT_EQ(rig.table.device.presentBuffer[0], 1);
  EXPECT_EQ(rig.table.state.current, &rig.dmi("I"));
}

TEST(DMInterface, WhileClearingEventsAreQueuedOrForwarded) {
  const std::string lines =
      "E = obj(4, \"E\")\nE.msg = M\nE.animation = A\n"
      "Q = obj(4, \"Q\")\nQ.msg = N\nQ.animation = B\nQ.score = 300\n";
  // Both runs send the same event at the same moment of a clear. Only usingEventQueue differs, and
  // with it the place of Q's entries in the log and whether Q ends up on the display.
  for (bool queued : {true, false}) {
    SCOPED_TRACE(queued ? "queued" : "forwarded");
    Rig rig(lines);
    ASSERT_TRUE(rig.ok);
    DMInterface& i = rig.dmi("I");
    i.SetusingEventQueue(queued);
    rig.show("I", "E");
    rig.take();
    // The clear's end report sends Q to the interface while it clears.
    rig.recorder->onEvent = [&](const std::string& entry) {
      if (entry == "E.anim_end(I,)") rig.show("I", "Q");
    };
    i.Clear();
    // Taken off before the checks so that nothing later can send Q a second time.
    rig.recorder->onEvent = nullptr;
    if (queued) {
      // Queued, Q waits until the clear has made all its reports and is then shown as usual: its
      // emitted carries the award text 300, and N and B stay up.
      EXPECT_EQ(rig.take(), (Log{"E.anim_end(I,)", "E.msg_end(I,)", "E.last_message_end(I,)", "Q.emitted(I,300)"}));
      EXPECT_EQ(rig.queue("I"), (std::vector<std::string>{"N"}));
      EXPECT_TRUE(rig.anim("B").IsPlaying());
    } else {
      // Forwarded, Q is carried out at once, nested between E's two end reports. Its emitted has
      // the empty text it came with and its end reports have the award, 300. It gets no
      // last_message_end here, unlike an event forwarded to an empty interface.
      EXPECT_EQ(rig.take(), (Log{"E.anim_end(I,)", "Q.emitted(I,)", "Q.anim_end(I,300)", "Q.msg_end(I,300)",
                                 "E.msg_end(I,)", "E.last_message_end(I,)"}));
      EXPECT_TRUE(rig.queue("I").empty());
      EXPECT_FALSE(rig.anim("B").IsPlaying());
    }
    // The 300 points are awarded once on either path, and the clear depth must return to 0, since
    // a depth left above it would mark later events as arriving during a clear.
    EXPECT_EQ(*rig.board().GetScore(), 300);
    EXPECT_EQ(i.GetClearDepth(), 0);
  }
}

TEST(DMInterface, ForwardingPerformsWithoutShowing) {
  Rig rig(
      "E = obj(4, \"E\")\nE.msg = M\nE.animation = A\nE.score = -500\nE.alwaysPlaySound = True\nE.sound = S\n"
      "D = obj(4, \"D\")\nD.disableForward = True\nD.score = 70\n");
  ASSERT_TRUE(rig.ok);
  DMInterface& i = rig.dmi("I");
  rig.board().SetScore(1200);
  EXPECT_TRUE(i.ForwardEvent(rig.event("E"), VTUcs2()));
  // The start value of 1200 makes the sum readable: 1200 - 500 = 700.
  EXPECT_EQ(*rig.board().GetScore(), 700);  // a negative award too
  EXPECT_EQ(rig.table.as<rvtest::SampleProbe>("S")->plays, 1);
  // Forwarding makes the end reports at once, so whatever waits for E to end still hears it.
  // emitted and last_message_end have the incoming empty text, while anim_end and msg_end have the
  // award text, -500.
  EXPECT_EQ(rig.take(), (Log{"E.emitted(I,)", "E.anim_end(I,-500)", "E.msg_end(I,-500)", "E.last_message_end(I,)"}));
  // No message was made, no animation started and the interface never got onto the list: the event
  // had its effects without touching the display.
  EXPECT_TRUE(rig.templ("M").made.empty());
  EXPECT_FALSE(rig.anim("A").IsPlaying());
  EXPECT_TRUE(i.IsEmpty());
  EXPECT_TRUE(rig.table.listed().empty());

  // Shown rather than forwarded, a negative score awards nothing.
  rig.show("I", "E");
  EXPECT_EQ(*rig.board().GetScore(), 700);
  i.Clear();
  rig.take();

  // disableForward: only eventSkipped, nothing awarded.
  EXPECT_FALSE(i.ForwardEvent(rig.event("D"), VTUcs2()));
  EXPECT_EQ(rig.take(), (Log{"D.eventSkipped"}));
  EXPECT_EQ(*rig.board().GetScore(), 700);

  // A repeat within one cascade is skipped.
  rig.recorder->onEvent = [&](const std::string& entry) {
    if (entry == "E.anim_end(I,-500)") i.ForwardEvent(rig.event("E"), VTUcs2());
  };
  EXPECT_TRUE(i.ForwardEvent(rig.event("E"), VTUcs2()));
  rig.recorder->onEvent = nullptr;
  EXPECT_EQ(rig.take(), (Log{"E.emitted(I,)", "E.anim_end(I,-500)", "E.eventSkipped", "E.msg_end(I,-500)",
                             "E.last_message_end(I,)"}));
  // The award is taken once for the whole cascade: 700 - 500 = 200.
  EXPECT_EQ(*rig.board().GetScore(), 200);
}

TEST(DMInterface, OnlyShowIfAvailableYieldsToABusyInterfaceAtLeastAsImportant) {
  struct Case {
    s32 otherPriority;
    bool shown;
  };
  for (const Case c : {Case{50, false}, Case{60, false}, Case{49, true}}) {
    SCOPED_TRACE(c.otherPriority);
    Rig rig("E = obj(4, \"E\")\nE.msg = M\nF = obj(4, \"F\")\nF.msg = N\n");
    ASSERT_TRUE(rig.ok);
    rig.dmi("J").SetPriority(c.otherPriority);
    rig.show("J", "F");
    // J needs a frame to become the current interface; until then it would not count as the one
    // occupying the display. The assertion makes sure the case really starts from a busy display.
    rig.table.frame();
    ASSERT_EQ(rig.table.state.current, &rig.dmi("J"));
    rig.take();
    rig.show("I", "E");
    EXPECT_EQ(rig.queue("I").size(), c.shown ? 1u : 0u);
    // The event that yields is still announced and still reports its message's end, although no
    // message was queued. Anything chained to those reports goes on either way.
    EXPECT_EQ(rig.take(), c.shown ? (Log{"E.emitted(I,)"}) : (Log{"E.emitted(I,)", "E.msg_end(I,)", "E.last_message_end(I,)"}));
  }
}

TEST(DMInterface, ClearReportsClearedOrEndedAnimations) {
  for (bool naturalOnly : {true, false}) {
    SCOPED_TRACE(naturalOnly);
    // A clear is not a natural death. With the flag set, E reports anim_cleared and msg_cleared
    // and no last_message_end; without it, the usual end reports. The data "d" comes with each of
    // them.
    Rig rig(std::string("E = obj(4, \"E\")\nE.animation = A\nE.msg = M\n") +
            (naturalOnly ? "E.endReport_Only_NaturalDeath = True\n" : ""));
    ASSERT_TRUE(rig.ok);
    rig.show("I", "E", "d");
    rig.take();
    rig.dmi("I").Clear();
    EXPECT_EQ(rig.take(), naturalOnly ? (Log{"E.anim_cleared(I,d)", "E.msg_cleared(I,d)"})
                                      : (Log{"E.anim_end(I,d)", "E.msg_end(I,d)", "E.last_message_end(I,d)"}));
    // Both ways of reporting leave the same state behind: an empty queue, a stopped interface and
    // an animation that no longer lists it.
    EXPECT_TRUE(rig.dmi("I").IsEmpty());
    EXPECT_FALSE(*rig.dmi("I").GetRun());
    EXPECT_TRUE(rig.anim("A").GetInterfaces().isEmpty());
  }
}

TEST(DMInterface, TheLastAnimationEndingTakesTheInterfaceOffOnce) {
  Rig rig("E = obj(4, \"E\")\nE.animation = A\n");
  ASSERT_TRUE(rig.ok);
  rig.show("I", "E");
  rig.take();
  rig.table.frame();
  EXPECT_EQ(rig.take(), Log{});
  rig.anim("A").movie->stop();
  rig.table.frame();
  EXPECT_EQ(rig.take(), (Log{"E.anim_end(I,)", "I.finished"}));
  EXPECT_TRUE(rig.table.listed().empty());
  // A further frame must stay silent: finished is sent on leaving the list, not in every frame
  // spent off it.
  rig.table.frame();
  EXPECT_EQ(rig.take(), Log{});
}

TEST(DMInterface, AnAnimationSoundPlaysInItsFrame) {
  struct Case {
    s64 delay;
    std::vector<int> plays;  // after each frame
  };
  // The counts are running totals. With delay 0 the sound plays in the first frame and is not
  // repeated: 1, 1, 1. With delay 2 it waits for position 2, the third frame: 0, 0, 1.
  for (const Case& c : {Case{0, {1, 1, 1}}, Case{2, {0, 0, 1}}}) {
    SCOPED_TRACE(c.delay);
    Rig rig("E = obj(4, \"E\")\nE.animation = A\nA.sound = S\nA.sound_delay_idx = " + std::to_string(c.delay) +
            "\n");
    ASSERT_TRUE(rig.ok);
    rig.table.fillMovie(rig.anim("A"), 8, 1);
    rig.show("I", "E");
    auto* sample = rig.table.as<rvtest::SampleProbe>("S");
    std::vector<int> plays;
    for (int f = 0; f < 3; ++f) {
      rig.table.frame();
      plays.push_back(sample->plays);
      // Moves the movie on by hand, one position for each pass, so the outcome does not depend on
      // elapsed time.
      rig.anim("A").movie->m_position += 1.0f;
    }
    EXPECT_EQ(plays, c.plays);
  }
}

TEST(DMInterface, EndReportsFollowTheOrderTheyWereMade) {
  // Two animations ended by one clear report in the order they were
  // started, whatever their addresses.
  Rig rig("E = obj(4, \"E\")\nE.animation = B\nF = obj(4, \"F\")\nF.animation = A\n");
  ASSERT_TRUE(rig.ok);
  rig.show("I", "E");
  rig.dmi("I").ProcessEvent(rig.event("F"), VTUcs2());
  rig.take();
  rig.dmi("I").Clear();
  EXPECT_EQ(rig.take(), (Log{"E.anim_end(I,)", "F.anim_end(I,)"}));
  // The second round starts the same two animations the other way round. An order taken from
  // addresses would be the same in both rounds and so would fail one of them.
  rig.dmi("I").ProcessEvent(rig.event("F"), VTUcs2());
  rig.show("I", "E");
  rig.take();
  rig.dmi("I").Clear();
  EXPECT_EQ(rig.take(), (Log{"F.anim_end(I,)", "E.anim_end(I,)"}));
}

TEST(DMInterface, CallEventFindsTheEventAndItsTarget) {
  Rig rig("E = obj(4, \"E\")\nE.msg = M\nE.target = J\n");
  ASSERT_TRUE(rig.ok);
  VTUcs2 none;
  // An unknown name is ignored without any signal.
  rig.dmi("I").CallEvent(Rv::PureString("nothing"), none);
  EXPECT_EQ(rig.take(), Log{});
  // The call goes to I, but E's target is J, so emitted names J and the message lands in J's
  // queue.
  rig.dmi("I").CallEvent(Rv::PureString("E"), none);
  EXPECT_EQ(rig.take(), (Log{"E.emitted(J,)"}));
  EXPECT_EQ(rig.queue("J").size(), 1u);
}

}  // namespace

namespace {

TEST(DMInterface, WhileClearingItsStateIsFourAndTheQueueCanBeBypassed) {
  Rig rig("E = obj(4, \"E\")\nE.msg = M\nE.animation = A\nQ = obj(4, \"Q\")\nQ.msg = N\n");
  ASSERT_TRUE(rig.ok);
  DMInterface& i = rig.dmi("I");
  i.SetusingEventQueue(true);
  rig.show("I", "E");
  // -1 is none of the states checked here, so a callback that never ran would show in the
  // comparison below.
  s32 stateWhileClearing = -1;
  rig.recorder->onEvent = [&](const std::string& entry) {
    // Q's own entries pass through this callback too; the filter keeps them from sending Q again.
    if (entry != "E.anim_end(I,)") return;
    stateWhileClearing = i.GetState();
    rig.show("I", "Q");
  };
  rig.take();
  // The slot clears with the queue switched off: Q is forwarded.
  i.SlotHandlerclearWithoutMessageQueue();
  rig.recorder->onEvent = nullptr;
  EXPECT_EQ(stateWhileClearing, 4);
  // The queue is off only for the length of the slot's clear and is back on afterwards. The log
  // shows the effect: Q's entries stand between E's two end reports.
  EXPECT_TRUE(*i.GetusingEventQueue());
  EXPECT_EQ(rig.take(), (Log{"E.anim_end(I,)", "Q.emitted(I,)", "Q.msg_end(I,)", "E.msg_end(I,)",
                             "E.last_message_end(I,)"}));
  EXPECT_EQ(i.GetState(), 0);
  // TopEvent clears what is shown first.
  rig.show("I", "E");
  rig.take();
  // E's three end reports precede Q.emitted, so the new event meets an empty interface and is
  // shown rather than forwarded.
  i.TopEvent(Rv::PureString("Q"), VTUcs2());
  EXPECT_EQ(rig.take(), (Log{"E.anim_end(I,)", "E.msg_end(I,)", "E.last_message_end(I,)", "Q.emitted(I,)"}));
  EXPECT_EQ(rig.queue("I"), (std::vector<std::string>{"N"}));
}

TEST(DMInterface, TheFrameAllocatesNothing) {
  Rig rig("E = obj(4, \"E\")\nE.msg = M\nE.animation = A\nF = obj(4, \"F\")\nF.animation = B\nF.target = J\n");
  ASSERT_TRUE(rig.ok);
  rig.table.fillMovie(rig.anim("A"), 64, 1);
  rig.table.fillMovie(rig.anim("B"), 64, 2);
  rig.show("I", "E");
  rig.show("J", "F");
  // These frames and the take() let first-time allocations happen before counting starts, so the
  // counter covers steady running alone.
  for (int f = 0; f < 4; ++f) rig.table.frame();
  rig.take();
  rvtest::AllocationCounter counter;
  for (int f = 0; f < 16; ++f) {
    // The movies advance inside the counted stretch, so changing pictures is covered as well as
    // redrawing the same one.
    rig.anim("A").movie->update(1.0f / 15.0f);
    rig.anim("B").movie->update(1.0f / 15.0f);
    rig.table.frame();
  }
  EXPECT_EQ(counter.stop(), 0);
  // Both interfaces are still listed, so the frames counted really had two of them at work.
  EXPECT_EQ(rig.table.listed(), (std::vector<std::string>{"I", "J"}));
}

TEST(DotmatrixAnimation, ThePlatformRateAndTheSoundFrame) {
  struct Case {
    s32 platform;
    f32 fps;
    s32 soundFrame;
  };
  // The sound index is given in frames of the configured rate, 15, and converted to the rate in
  // use: at 30 frames per second 10 becomes 10 * 15 / 30 = 5... that is, the rate doubles while
  // the wanted frame number halves. At 15 it stays 10.
  for (const Case c : {Case{4, 30.0f, 5}, Case{5, 15.0f, 10}}) {
    SCOPED_TRACE(c.platform);
    DisplayTable table;
    // The platform has to be set before build(), because the rate and the movie are already
    // checked as built, with no further call between.
    table.platform = c.platform;
    ASSERT_TRUE(table.build({"DotmatrixAnimation"}, "A = obj(0, \"A\")\nA.apple_fps = 30\nA.sound_delay_idx = 10\n"
                                                    "A.LockedFrame = 3\n"));
    DotmatrixAnimation& a = *table.as<DotmatrixAnimation>("A");
    EXPECT_EQ(*a.Getfps(), c.fps);
    EXPECT_EQ(a.configuredFps, 15.0f);
    ASSERT_NE(a.movie, nullptr);
    EXPECT_EQ(a.movie->m_fps, c.fps);
    EXPECT_EQ(a.SoundFrame(), c.soundFrame);
    // The skeleton locks frame 3; reinitializing releases it, with -1 meaning that none is locked.
    a.ReInit();
    EXPECT_EQ(*a.GetLockedFrame(), -1);
  }
}

// The ball manager writes its score texts through the display's classes:
// a template makes a bare runtime message, the message takes its text and
// loses its timer, the interface queues it, clears and switches on.
TEST(DMInterface, TheBallManagersScoreTextsGoThroughTheDisplaysClasses) {
  Rig rig("M.timed = True\n");
  ASSERT_TRUE(rig.ok);
  auto* maker = dynamic_cast<ScoreTextTemplate*>(&rig.templ("M"));
  ASSERT_NE(maker, nullptr);
  VTTarget* made = maker->MakeMessage();
  ASSERT_NE(made, nullptr);
  // Keeps a reference for the whole test, so the message does not depend on the interface's queue
  // to stay alive.
  VTPtr<VTTarget> hold(made);
  auto* message = dynamic_cast<MsgBase*>(made);
  ASSERT_NE(message, nullptr);
  // A bare message starts without text but already has its timer from the template's timed flag.
  // That is why ClearTimer() below has something to clear.
  EXPECT_EQ(message->GetTxt()->length(), 0);
  EXPECT_TRUE(*message->GetTimer());

  ScoreTextMessage* text = message;
  text->ClearTimer();
  EXPECT_FALSE(*message->GetTimer());
  VTUcs2 units;
  units.Set("12");
  text->SetText(units);
  ASSERT_EQ(message->GetTxt()->length(), 2);
  EXPECT_EQ(message->GetTxt()->data()[1], u16('2'));

  // From here on the test uses only the base class the ball manager knows, and reads the results
  // back through the interface itself.
  ScoreTextDisplay* display = &rig.dmi("I");
  display->AddMsg(*made);
  EXPECT_EQ(rig.queue("I"), (std::vector<std::string>{"M"}));
  // An object that is no runtime message is not queued.
  display->AddMsg(rig.board());
  EXPECT_EQ(rig.queue("I").size(), 1u);
  display->Clear();
  EXPECT_TRUE(rig.queue("I").empty());
  // On() starts and lists the interface although its queue was just emptied, so switching on does
  // not depend on a message.
  display->On();
  EXPECT_TRUE(*rig.dmi("I").GetRun());
  EXPECT_EQ(rig.table.listed(), (std::vector<std::string>{"I"}));
}

}  // namespace
