// Events, emitters and forwarders: awards and their texts, the node name
// "BALL", where an event is shown, forwarding, the saved event list, the
// emitters' busy tests and data, and the scoring forwarder.
#include "DotMatrix/EventEmiter.h"

#include "support/DotMatrixDoubles.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include "Scoreboard/ScoreBoard.h"

#include "Engine/DataBufferIOHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using rvtest::DisplayTable;

namespace {

using Log = std::vector<std::string>;

VTUcs2 ucs2(const char* s) {
  VTUcs2 out;
  out.Set(s);
  return out;
}

// A score board, interfaces I and J, message templates M and N, an
// animation A, a lamp L, a sound S, plain events P0 to P3 and the busy
// event B (message M), and the test's lines. Every event's signals are
// recorded.
struct Rig {
  explicit Rig(const std::string& lines = "") {
    std::string base =
        "board = obj(0, \"board\")\nI = obj(1, \"I\")\nI.priorityDelta = 50\nJ = obj(1, \"J\")\n"
        "J.priorityDelta = 30\nM = obj(2, \"M\")\nN = obj(2, \"N\")\nA = obj(3, \"A\")\n"
        "L = obj(5, \"L\")\nS = obj(6, \"S\")\nB = obj(4, \"B\")\nB.msg = M\n";
    // With OnlyShowIfAvailable off, these events can also be fired at an interface that busy() has
    // filled.
    for (int i = 0; i < 4; ++i) {
      const std::string p = "P" + std::to_string(i);
      base += p + " = obj(4, \"" + p + "\")\n" + p + ".OnlyShowIfAvailable = false\n";
    }
    // The numbers in the obj lines are positions in this list: 0 is ScoreBoard, 4 is Event, 7 is
    // EventEmiter and 12 is the cast object. The tests use these numbers in their own lines, so a
    // new type belongs at the end.
    ok = table.build({"ScoreBoard", "DMInterface", "MessageProbe", "DotmatrixAnimation", "Event", "LampProbe",
                      "SampleProbe", "EventEmiter", "EventEmiterInterface", "EventEmiterNGX3", "EventEmiterNG",
                      "ScoreingForwarder", "Cast_DMI_AND_Data_Ref_VOID"},
                     base + lines);
    recorder = rvtest::SignalRecorder::Add(table);
    // After a failed build the names cannot be relied on, so nothing more is set up. ok stays
    // false, and the tests stop at their ASSERT_TRUE(rig.ok).
    if (!ok) return;
    table.fillMovie(*table.as<DotmatrixAnimation>("A"), 4, 1);
    // This runs after the build, so the events that a test adds in its own lines are watched too.
    // Objects of other types are not and need their own Watch call.
    VTTypeManager::Iterator it = table.GetTypeManager().GetIterator(Rv::PureString("Event"));
    VTTarget* object = nullptr;
    while (it.GetNext(object)) recorder->Watch(object);
  }
  DMInterface& dmi(const std::string& id) { return *table.as<DMInterface>(id); }
  Event* event(const std::string& id) { return table.as<Event>(id); }
  ScoreBoard& board() { return *table.as<ScoreBoard>("board"); }
  int plays() { return table.as<rvtest::SampleProbe>("S")->plays; }
  // I shows the busy event's message.
  void busy() {
    dmi("I").ProcessEvent(event("B"), VTUcs2());
    // Drops what B itself signalled, so that later checks see only the test's events.
    take();
  }
  // The keys of the messages held by the interface, in order. The keys equal the template names,
  // so M and N can be told apart.
  std::vector<std::string> queue(const std::string& id) {
    std::vector<std::string> keys;
    const auto& messages = *dmi(id).GetMessages();
    for (s32 k = 0; k < messages.count(); ++k) keys.push_back(rvtest::toString(*messages[k]->GetKey()));
    return keys;
  }
  Log take() { return recorder->Take(); }
  // The recorded entries of one signal.
  Log take(const std::string& signal) {
    // This empties the whole record, not just the wanted signal, so entries of other signals are
    // lost to later calls.
    Log all = take(), some;
    for (const std::string& e : all) {
      // A plain substring search: the dot keeps it from matching inside a longer signal name, but
      // any signal that begins with the given text matches.
      if (e.find("." + signal) != std::string::npos) some.push_back(e);
    }
    return some;
  }

  DisplayTable table;
  rvtest::SignalRecorder* recorder = nullptr;
  bool ok = false;
};

TEST(Event, AScoreIsAwardedAndItsTextIsTheEmptyDatasText) {
  struct Case {
    const char* data;
    const char* emitted;
  };
  // Empty data is replaced by the score as text, while given data such as "x" is passed on
  // unchanged.
  const Case cases[] = {{"", "E.emitted(I,500)"}, {"x", "E.emitted(I,x)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    Rig rig("E = obj(4, \"E\")\nE.score = 500\n");
    ASSERT_TRUE(rig.ok);
    rig.board().SetScoreMultiplyer(3.0f);
    rig.dmi("I").ProcessEvent(rig.event("E"), ucs2(c.data));
    // The multiplier applies to the award only: 500 times 3 gives 1500 on the board, while the
    // emitted text stays 500.
    EXPECT_EQ(*rig.board().GetScore(), 1500);
    EXPECT_EQ(rig.take(), (Log{c.emitted}));
    // E has no message, so showing it leaves nothing in the queue.
    EXPECT_TRUE(rig.queue("I").empty());
  }
}

TEST(Event, BallAsTheScoreNodeMeansNone) {
  struct Case {
    s64 score;
    const char* geometry;
    const char* after;
  };
  // The name is dropped only when it is exactly "ball" in any letter case and the event has a
  // score. With score 0 "Ball" stays, and "Balls" stays because the whole name has to match.
  const Case cases[] = {
      {500, "Ball", ""}, {500, "bALL", ""}, {0, "Ball", "Ball"}, {500, "Balls", "Balls"}, {500, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.geometry + std::string(" ") + std::to_string(c.score));
    Rig rig("E = obj(4, \"E\")\nE.score = " + std::to_string(c.score) + "\nE.scoreGeometry = \"" + c.geometry +
            "\"\nF = obj(11, \"F\")\nF.scoreGeometry = \"" + c.geometry + "\"\n");
    ASSERT_TRUE(rig.ok);
    EXPECT_EQ(rvtest::toString(*rig.event("E")->GetscoreGeometry()), c.after);
    // The forwarder resolves no node for these names on a table without a
    // model.
    EXPECT_EQ(rig.table.as<ScoreingForwarder>("F")->scoreNode, nullptr);
  }
}

TEST(Event, EmitOnThisShowsOnTheRecordsInterfaceUnlessItHasATarget) {
  // T has a target of its own and E has none, which is the only difference between them that
  // matters here.
  Rig rig("E = obj(4, \"E\")\nE.OnlyShowIfAvailable = false\nT = obj(4, \"T\")\nT.target = J\n"
          "T.OnlyShowIfAvailable = false\n");
  ASSERT_TRUE(rig.ok);
  rig.event("E")->Onemit_on_this({&rig.dmi("I"), ucs2("a")});
  rig.event("E")->Onemit_on_this({&rig.dmi("J"), ucs2("b")});
  rig.event("T")->Onemit_on_this({&rig.dmi("I"), ucs2("c")});
  rig.event("T")->Onemit_on_this({&rig.dmi("J"), ucs2("d")});
  // E has no target and the record has no interface, so there is nowhere to show it. The five
  // calls therefore leave four entries.
  rig.event("E")->Onemit_on_this({nullptr, ucs2("e")});
  EXPECT_EQ(rig.take(), (Log{"E.emitted(I,a)", "E.emitted(J,b)", "T.emitted(J,c)", "T.emitted(J,d)"}));
}

TEST(Event, AForwardedEventScoresAndReportsItsSoundOnlyWhenAsked) {
  struct Case {
    const char* flags;
    int plays;
    s64 score;
    Log log;
  };
  // The sound is silent on a forward unless alwaysPlaySound is set, but the award of 100 is made
  // either way. disableForward outranks both: no sound, no score, and eventSkipped as the only
  // signal.
  const Case cases[] = {
      // emitted goes out before the award; the end reports carry its text.
      {"", 0, 100, {"E.emitted(I,)", "E.anim_end(I,100)", "E.msg_end(I,100)", "E.last_message_end(I,)"}},
      {"E.alwaysPlaySound = true\n", 1, 100,
       {"E.emitted(I,)", "E.anim_end(I,100)", "E.msg_end(I,100)", "E.last_message_end(I,)"}},
      {"E.disableForward = true\nE.alwaysPlaySound = true\n", 0, 0, {"E.eventSkipped"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Rig rig(std::string("E = obj(4, \"E\")\nE.msg = N\nE.animation = A\nE.sound = S\nE.score = 100\n") + c.flags);
    ASSERT_TRUE(rig.ok);
    // The interface is idle here, so what is left out is due to the forwarding itself and not to a
    // busy display.
    rig.dmi("I").ForwardEvent(rig.event("E"), VTUcs2());
    EXPECT_EQ(rig.plays(), c.plays);
    EXPECT_EQ(*rig.board().GetScore(), c.score);
    EXPECT_EQ(rig.take(), c.log);
    // The message N is never queued, although its end has been reported. Whoever waits for the end
    // signals still gets them.
    EXPECT_TRUE(rig.queue("I").empty());
  }
}

TEST(Event, AListOfEventsSavesItsCountAndIndices) {
  Rig rig;
  ASSERT_TRUE(rig.ok);
  VTArrayPVP<Event*, VTObjectPVPEvent> provider;
  // P2 and B are neither neighbours nor the first events, so their indices cannot be right by
  // accident. The empty list checks that a count of zero is written and read back.
  const std::vector<std::vector<Event*>> lists = {{rig.event("P2"), rig.event("B")}, {}};
  for (const std::vector<Event*>& list : lists) {
    SCOPED_TRACE(list.size());
    Rv::DynamicArray<Event*> events;
    for (Event* e : list) events.add(e);
    // The filler shows how far the save writes. Two events take a count and two indices of two
    // bytes each, so 6 bytes change and the other 10 must still be 0xAA.
    std::vector<u8> bytes(16, 0xAA), expected(16, 0xAA);
    DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
    provider.SaveValue(out, events, 16);
    DataBufferIOHandler want(expected.data(), static_cast<int>(expected.size()));
    // The expected bytes go through the same handler, so the test fixes the layout (a 16-bit
    // count, then 16-bit object indices) without repeating the byte order.
    want.se_write<u16>(static_cast<u16>(list.size()));
    for (Event* e : list) want.se_write<u16>(e->GetObjectIndex());
    EXPECT_EQ(bytes, expected);

    Rv::DynamicArray<Event*> loaded;
    // An entry already in the list has to be replaced, not added to. With the empty list the count
    // would otherwise be 1 instead of 0.
    loaded.add(rig.event("P0"));
    DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
    provider.LoadValue(&rig.table, in, loaded, 16);
    // The loop below indexes loaded by the size of list, so a wrong count must stop the test
    // first.
    ASSERT_EQ(loaded.count(), static_cast<s32>(list.size()));
    for (std::size_t k = 0; k < list.size(); ++k) EXPECT_EQ(loaded[static_cast<s32>(k)], list[k]);
  }
}

TEST(EventEmiter, TheBusyTestsForwardOnTheEmittersInterface) {
  struct Case {
    const char* flags;
    bool forwarded;
  };
  // The busy interface holds the message M but no animation. The message test therefore finds it
  // occupied and forwards, while the animation test alone finds nothing and lets the event go the
  // normal way.
  const Case cases[] = {
      {"X.only_if_no_other_message = true\nX.only_if_no_other_anim = true\n", true},
      {"X.only_if_no_other_anim = true\n", false},
      {"X.only_if_no_other_message = true\n", true},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // The event's own target (J) does not take a forwarded event.
    Rig rig(std::string("E = obj(4, \"E\")\nE.msg = N\nE.OnlyShowIfAvailable = false\nE.target = J\n"
                        "X = obj(7, \"X\")\nX.key = E\nX.DMI = I\n") +
            c.flags);
    ASSERT_TRUE(rig.ok);
    rig.busy();
    rig.table.as<EventEmiter>("X")->Onemit();
    EXPECT_EQ(rig.queue("I"), (std::vector<std::string>{"M"}));
    // When not forwarded, E follows its target and N is queued on J, which is idle. When
    // forwarded, N appears on neither interface.
    EXPECT_EQ(rig.queue("J"), c.forwarded ? std::vector<std::string>{} : std::vector<std::string>{"N"});
    EXPECT_EQ(rig.take("emitted"), (Log{c.forwarded ? "E.emitted(I,)" : "E.emitted(J,)"}));
  }
}

TEST(EventEmiter, DataGivenWithTheEmitStaysUntilAReset) {
  // Y has the key P3 only as a decoy: it has to fire P0, the key of its emitter X, so P3 must not
  // appear in the log.
  Rig rig("X = obj(7, \"X\")\nX.key = P0\nX.DMI = I\nX.data = \"cfg\"\n"
          "Y = obj(8, \"Y\")\nY.key = P3\nY.emitter = X\n");
  ASSERT_TRUE(rig.ok);
  auto& x = *rig.table.as<EventEmiter>("X");
  x.Onemit();
  // The given text replaces "cfg" for the emits that follow too, so the plain Onemit after it
  // sends A again. The table's reset brings "cfg" back.
  x.OnemitWithData(ucs2("A"));
  x.Onemit();
  rig.table.Reset();
  x.Onemit();
  // The interface object fires its emitter's key with the emitter's data.
  auto& y = *rig.table.as<EventEmiterInterface>("Y");
  y.Onemit();
  y.OnemitWithData(ucs2("z"));
  // Setting the data emits nothing. It changes X's data through Y, which the direct x.Onemit then
  // shows by sending w.
  y.OnsetData(ucs2("w"));
  x.Onemit();
  // Seven emits give seven entries: OnsetData and the reset add none.
  EXPECT_EQ(rig.take("emitted"), (Log{"P0.emitted(I,cfg)", "P0.emitted(I,A)", "P0.emitted(I,A)", "P0.emitted(I,cfg)",
                                      "P0.emitted(I,cfg)", "P0.emitted(I,z)", "P0.emitted(I,w)"}));
  rig.busy();
  // Y has no DMI of its own in the lines, so the interface it clears is X's, and the M queued by
  // busy() goes.
  y.OnclearDMI();
  EXPECT_TRUE(rig.queue("I").empty());
}

TEST(EventEmiterNG, FiresItsKeysInOrderTheFirstOnTopOfTheInterface) {
  struct Case {
    const char* type;
    const char* flags;
    std::vector<std::string> queueAfter;
    Log emitted;
  };
  // Four keys are given although the X3 type fires three, so P3 in a log would mean that it went
  // past its size.
  const std::string keys = "X.key_00 = P0\nX.key_01 = P1\nX.key_02 = P2\nX.key_03 = P3\n";
  // The queue starts with M in each case, and P0 to P3 bring no message, so it only shows whether
  // M was removed. In the last case the busy test forwards key_00 instead of putting it on top, so
  // M stays in spite of topEvent.
  const Case cases[] = {
      // key_00 through TopEvent clears the idle interface first.
      {"9", "X.topEvent = true\n", {}, {"P0.emitted(I,d)", "P1.emitted(I,d)", "P2.emitted(I,d)"}},
      {"9", "", {"M"}, {"P0.emitted(I,d)", "P1.emitted(I,d)", "P2.emitted(I,d)"}},
      // Without a size suffix: key_00 only.
      {"10", "X.topEvent = true\n", {}, {"P0.emitted(I,d)"}},
      // A message on the interface: all forwarded, the first too.
      {"9", "X.topEvent = true\nX.only_if_no_other_message = true\n", {"M"},
       {"P0.emitted(I,d)", "P1.emitted(I,d)", "P2.emitted(I,d)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.flags);
    Rig rig(std::string("X = obj(") + c.type + ", \"X\")\nX.DMI = I\nX.data = \"d\"\n" + keys + c.flags);
    ASSERT_TRUE(rig.ok);
    rig.busy();
    // Both types are driven through EventEmiterNG, so the two share this call and differ only in
    // how many keys they fire.
    rig.table.as<EventEmiterNG>("X")->Onemit();
    EXPECT_EQ(rig.queue("I"), c.queueAfter);
    EXPECT_EQ(rig.take("emitted"), c.emitted);
  }
}

TEST(EventEmiterNG, ItsDataIsRestoredOnReset) {
  Rig rig("X = obj(10, \"X\")\nX.DMI = I\nX.data = \"d\"\nX.key_00 = P0\n");
  ASSERT_TRUE(rig.ok);
  auto& x = *rig.table.as<EventEmiterNG>("X");
  // As with the simple emitter, q is still sent by the plain Onemit that follows, and only the
  // reset returns to d.
  x.OnemitWithData(ucs2("q"));
  x.Onemit();
  rig.table.Reset();
  x.Onemit();
  EXPECT_EQ(rig.take("emitted"), (Log{"P0.emitted(I,q)", "P0.emitted(I,q)", "P0.emitted(I,d)"}));
}

TEST(ScoreingForwarder, AwardsThenCallsOrForwardsWithTheAwardsText) {
  // E has no score line, so the points checked below are set by F's own award.
  Rig rig("E = obj(4, \"E\")\nE.msg = N\nE.sound = S\nE.OnlyShowIfAvailable = false\n"
          "F = obj(11, \"F\")\nF.event = E\nF.scoreGeometry = \"ball\"\n");
  ASSERT_TRUE(rig.ok);
  rig.board().SetScoreMultiplyer(2.0f);
  auto& f = *rig.table.as<ScoreingForwarder>("F");
  // The lines give F no score, so 100 is its default.
  EXPECT_EQ(*f.Getscore(), 100);
  EXPECT_EQ(f.scoreNode, nullptr);
  // An idle interface shows the event (the record's data is not used).
  f.Onemit_on_this({&rig.dmi("I"), ucs2("ignored")});
  // The default 100 times the multiplier 2 gives 200. The text handed to E is the plain 100, in
  // place of the record's "ignored".
  EXPECT_EQ(*rig.board().GetScore(), 200);
  EXPECT_EQ(rig.take("emitted"), (Log{"E.emitted(I,100)"}));
  EXPECT_EQ(rig.plays(), 1);
  EXPECT_EQ(rig.queue("I"), (std::vector<std::string>{"N"}));
  // A busy one has it forwarded: no sound without alwaysPlaySound, the
  // award still made.
  f.Onemit_on_this({&rig.dmi("I"), VTUcs2()});
  // The second award adds another 200, which shows that it does not depend on the event being
  // shown.
  EXPECT_EQ(*rig.board().GetScore(), 400);
  EXPECT_EQ(rig.take("emitted"), (Log{"E.emitted(I,100)"}));
  EXPECT_EQ(rig.plays(), 1);
  // Still a single N, the one from the first call: the forwarded event adds no second message.
  EXPECT_EQ(rig.queue("I"), (std::vector<std::string>{"N"}));
}

TEST(Cast_DMI_AND_Data_Ref_VOID, DropsTheRecord) {
  Rig rig("C = obj(12, \"C\")\n");
  ASSERT_TRUE(rig.ok);
  // The rig watches only objects of type Event, so this one has to be added by hand.
  rig.recorder->Watch(rig.table.obj("C"));
  static_cast<Cast_DMI_AND_Data_Ref_VOID*>(rig.table.obj("C"))->Oncast({&rig.dmi("I"), ucs2("x")});
  // The entry has no argument list: the signal fires once and neither the interface nor the text
  // is passed on.
  EXPECT_EQ(rig.take(), (Log{"C.signal"}));
}

}  // namespace
