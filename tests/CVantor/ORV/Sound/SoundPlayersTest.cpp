// The sound players, groups and music against the recording audio manager,
// whose voices play until the test ends them: the sound groups' winners
// frame by frame, the players that hold, stop and replay their voice, a
// positioned play, the voice holder and the music switch.
#include "SoundTable.h"

#include "Sound/SoundLog.h"
#include "Sound/TableSoundFrame.h"

#include "Engine/VTTypeRegistry.h"

#include "support/AllocationCounter.h"
#include "support/LogCapture.h"

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

using rvtest::BallProbe;
using soundtest::build;
using soundtest::RecordingSfxPlayer;
using soundtest::TestTable;

namespace {

// The names of the samples that got a voice from start first on.
std::vector<std::string> startedSince(TestTable& t, size_t first, const std::vector<std::string>& samples) {
  // A start is matched to a sample by sound id, as the recorder keeps no names. A start that fits
  // none of the samples stays in the list as "?", so an unexpected sound fails the comparison
  // instead of dropping out of it.
  std::vector<std::string> names;
  for (size_t i = first; i < t.audio.starts.size(); ++i) {
    const RecordingSfxPlayer::Start& s = t.audio.starts[i];
    // A start that was recorded but got no voice was not heard, so it does not count as played.
    if (!s.voice) continue;
    std::string name = "?";
    for (const std::string& n : samples) {
      if (t.object<Sample>(n.c_str())->GetSound() == s.sfx) name = n;
    }
    names.push_back(name);
  }
  return names;
}

// A sample s<name> and a group request g<name> for it.
std::string groupRequest(const std::string& name, const std::string& group, s64 priority,
                         const std::string& sampleLines = "") {
  // The sample's own name doubles as its file name, so each request built here gets a sound of its
  // own and can be told apart by sound id.
  const std::string s = "s" + name;
  const std::string g = "g" + name;
  std::string lines = s + " = obj(0, \"" + s + "\")\n" + s + ".sample = \"" + s + "\"\n" + sampleLines;
  lines += g + " = obj(7, \"" + g + "\")\n" + g + ".sample = " + s + "\n" + g + ".priority = " +
           std::to_string(priority) + "\n";
  // With an empty group the property is never assigned and keeps its default. The gUnset request
  // depends on this to stand for a request without any group.
  if (!group.empty()) lines += g + ".soundGroup = " + group + "\n";
  return lines;
}

// A missing entry is reported as a failure, but EXPECT does not end the test. The empty static
// list gives callers something valid to refer to, so they can go on and fail on their own checks.
GrouppedSampleInterface::Slots& slotsOf(TestTable& t) {
  GrouppedSampleInterface::Slots* slots = GrouppedSampleInterface::GroupsOf(&t);
  EXPECT_NE(slots, nullptr);
  static GrouppedSampleInterface::Slots none;
  return slots ? *slots : none;
}

}  // namespace

// --- Sound groups.

TEST(SoundGroups, OneRequestPerGroupPlaysEachFrameInGroupOrder) {
  // Each frame: its steps ("g<x>" a request, "s<x>" a direct start of that
  // sample before the frame's groups), then the table's frame.
  struct Frame {
    // Carried out in this order, all before the table's frame. The order matters: a direct start
    // before a request can make the request unplayable, one after it can only hold back the
    // winner.
    std::vector<std::string> steps;
    std::vector<std::string> played;  // started in the frame's sound groups
    // The notPlay signals of all requests together, both from the steps and from the table's
    // frame.
    int notPlays;
  };
  struct Case {
    const char* name;
    std::vector<Frame> frames;
  };
  // In the first case 7a replaces 5 in group 2 because 7 is higher, and 7b, with an equal 7, does
  // not replace 7a. The two Busy cases differ in order. When sBusy was started a frame earlier,
  // gBusy is refused, counts one notPlay and leaves the group to gLow despite 9 against 1. When
  // gBusy is requested first, it takes the slot, and the direct start then keeps it from playing
  // without a signal.
  const Case cases[] = {
      {"5, 7, 7 in group 2: the first 7 plays, once", {{{"g5", "g7a", "g7b"}, {"s7a"}, 0}, {{}, {}, 0}}},
      {"groups 3 and 0: both, group 0 first", {{{"g3", "g0"}, {"s0", "s3"}, 0}}},
      {"an unplayable request says so and displaces nothing",
       {{{"sBusy"}, {}, 0}, {{"gLow", "gBusy"}, {"sLow"}, 1}}},
      {"a winner held back by maxRepeat plays nothing and says nothing", {{{"gBusy", "sBusy"}, {}, 0}}},
      {"a request of the last frame is gone", {{{"g3"}, {"s3"}, 0}, {{}, {}, 0}, {{"g5"}, {"s5"}, 0}}},
      {"no sample, or a group outside 0 to 1023, says so",
       {{{"gNone", "gMinus", "gPast", "gUnset"}, {}, 4}, {{"gTop"}, {"sTop"}, 0}}},
  };
  // There is no sNone here, because gNone has no sample at all.
  const std::vector<std::string> samples = {"s5", "s7a", "s7b", "s3", "s0", "sLow", "sBusy", "sMinus",
                                            "sPast", "sUnset", "sTop"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new table, so repeat limits and pending requests carry over between the
    // frames of one case but not between cases.
    TestTable t;
    // Groups 1023 and 1024 sit on either side of the upper limit, and -1 lies just below the lower
    // one.
    build(t, groupRequest("5", "2", 5) + groupRequest("7a", "2", 7) + groupRequest("7b", "2", 7) +
                 groupRequest("3", "3", 0) + groupRequest("0", "0", 0) + groupRequest("Low", "1", 1) +
                 groupRequest("Busy", "1", 9, "sBusy.maxRepeat = 100\n") + groupRequest("Minus", "-1", 0) +
                 groupRequest("Past", "1024", 0) + groupRequest("Unset", "", 0) + groupRequest("Top", "1023", 0) +
                 "gNone = obj(7, \"gNone\")\ngNone.soundGroup = 1\n"
                 "p = obj(5, \"probe\")\n");
    BallProbe* probe = t.object<BallProbe>("probe");
    for (const char* g : {"g5", "g7a", "g7b", "g3", "g0", "gLow", "gBusy", "gMinus", "gPast", "gUnset", "gTop",
                          "gNone"}) {
      // One probe listens to every request, so its counter gives the frame's total: in the last
      // case gNone, gMinus, gPast and gUnset add up to 4.
      TestTable::connect(t.object<VTTarget>(g), "notPlay", probe, "void");
    }
    for (size_t f = 0; f < c.frames.size(); ++f) {
      SCOPED_TRACE("frame " + std::to_string(f));
      const Frame& frame = c.frames[f];
      // Cleared before the steps and not after them, so that a signal sent while a request is
      // being made is counted too.
      probe->voids = 0;
      for (const std::string& step : frame.steps) {
        if (step[0] == 'g') {
          TestTable::call(t.object<VTTarget>(step.c_str()), "play");
        } else {
          t.object<Sample>(step.c_str())->Play();
        }
      }
      // Taken after the steps, so a direct start such as sBusy's is left out and only what the
      // frame itself starts is compared.
      const size_t before = t.audio.starts.size();
      t.frame();
      EXPECT_EQ(startedSince(t, before, samples), frame.played);
      EXPECT_EQ(probe->voids, frame.notPlays);
      // Holds after every frame, also after one without requests or with a winner that could not
      // play.
      EXPECT_EQ(slotsOf(t).count(), 0);
    }
  }
}

TEST(SoundGroups, ARequestGrowsTheSlotsToItsGroupAndTheFrameEmptiesThem) {
  TestTable t;
  // The requests are for groups 4 and 1, and for 5000, which is past the limit.
  build(t, groupRequest("4", "4", 0) + groupRequest("1", "1", 0) + groupRequest("Out", "5000", 0));
  GrouppedSampleInterface* g4 = t.object<GrouppedSampleInterface>("g4");
  // The entry is made at initialization, without slots.
  EXPECT_EQ(slotsOf(t).count(), 0);
  TestTable::call(g4, "play");
  // This reference is used to the end of the test, across a frame, so the table's entry has to
  // stay in place while its slots are emptied.
  GrouppedSampleInterface::Slots& slots = slotsOf(t);
  // The group number is the index, so group 4 needs the slots 0 to 4. The four below it were never
  // requested and must be null, not left uninitialized.
  ASSERT_EQ(slots.count(), 5);
  for (s32 i = 0; i < 4; ++i) EXPECT_EQ(slots[i], nullptr) << i;
  EXPECT_EQ(slots[4], g4);
  // A group past the limit touches nothing.
  TestTable::call(t.object<VTTarget>("gOut"), "play");
  EXPECT_EQ(slots.count(), 5);
  // Emptying may only drop the count. If it gave the storage back, the next frame's first request
  // would have to allocate again.
  const s32 capacity = slots.capacity();
  t.frame();
  EXPECT_EQ(slots.count(), 0);
  EXPECT_EQ(slots.capacity(), capacity);
  // Lower groups now fit the kept storage.
  TestTable::call(t.object<VTTarget>("g1"), "play");
  // The count follows the highest group requested since the last frame, here 1 + 1 = 2, and not
  // the 5 reached before.
  EXPECT_EQ(slots.count(), 2);
}

TEST(SoundGroups, TwoTablesKeepTheirOwnGroups) {
  TestTable a;
  TestTable b;  // its audio manager is the current one: both tables play there
  // Both requests use group 2 but with priorities 1 and 9. If the tables shared their slots, only
  // y would play.
  build(a, groupRequest("x", "2", 1));
  build(b, groupRequest("y", "2", 9));
  TestTable::call(a.object<VTTarget>("gx"), "play");
  TestTable::call(b.object<VTTarget>("gy"), "play");
  EXPECT_NE(GrouppedSampleInterface::GroupsOf(&a), GrouppedSampleInterface::GroupsOf(&b));
  // The tables are handled one after the other, which fixes the order of the two starts checked
  // below.
  GrouppedSampleInterface::HandleGroups(&a);
  GrouppedSampleInterface::HandleGroups(&b);
  ASSERT_EQ(b.audio.starts.size(), 2u);
  EXPECT_EQ(b.audio.starts[0].sfx, a.object<Sample>("sx")->GetSound());
  EXPECT_EQ(b.audio.starts[1].sfx, b.object<Sample>("sy")->GetSound());
}

TEST(SoundGroups, ADestroyedRequestLeavesItsSlot) {
  TestTable t;
  auto other = std::make_unique<TestTable>();
  build(*other, groupRequest("x", "0", 1));
  build(t, groupRequest("y", "0", 1));
  // The request is still pending when its table is destroyed, since no frame runs in between.
  TestTable::call(other->object<VTTarget>("gx"), "play");
  // The table goes before its frame: its engine's slots are freed with its
  // last object, and a later engine at its place starts without requests.
  VTEngine* place = other.get();
  other.reset();
  // Both outcomes are accepted: no entry for that address, or an entry without requests. In either
  // case handling the groups there must start nothing.
  GrouppedSampleInterface::Slots* slots = GrouppedSampleInterface::GroupsOf(place);
  if (slots) EXPECT_EQ(slots->count(), 0);
  GrouppedSampleInterface::HandleGroups(place);
  EXPECT_TRUE(t.audio.starts.empty());
}

TEST(SoundGroups, PlayCheckAnswersTheSamplesPlayability) {
  TestTable t;
  build(t, groupRequest("r", "0", 0, "sr.maxRepeat = 5\n") + "gNone = obj(7, \"gNone\")\np = obj(5, \"probe\")\n");
  BallProbe* probe = t.object<BallProbe>("probe");
  for (const char* g : {"gr", "gNone"}) TestTable::connect(t.object<VTTarget>(g), "playCheckResult", probe, "bool");
  TestTable::call(t.object<VTTarget>("gr"), "playCheck");
  t.object<Sample>("sr")->Play();
  TestTable::call(t.object<VTTarget>("gr"), "playCheck");
  TestTable::call(t.object<VTTarget>("gNone"), "playCheck");
  // In the order of the calls: playable before any start, not playable right after the direct
  // start because of maxRepeat, and not playable without a sample.
  EXPECT_EQ(probe->bools, (std::vector<bool>{true, false, false}));
}

// --- SampleInterface.

namespace {

// Player p over sample s (the lines given added).
SampleInterface* buildPlayer(TestTable& t, const std::string& lines = "") {
  // The extra lines come last, when both s and p exist, so they can set members of either.
  build(t, "s = obj(0, \"s\")\ns.sample = \"tone\"\np = obj(6, \"p\")\np.sample = s\n" + lines);
  return t.object<SampleInterface>("p");
}

// Gives null for a start that never happened as well as for one that got no voice, so a test can
// assert on the result before it uses the voice.
RecordingSfxPlayer::Voice* voiceOf(TestTable& t, size_t start) {
  return start < t.audio.starts.size() ? static_cast<RecordingSfxPlayer::Voice*>(t.audio.starts[start].voice)
                                       : nullptr;
}

}  // namespace

TEST(SampleInterface, PlayHoldsTheVoiceOnlyWithForceInstance) {
  for (bool force : {false, true}) {
    SCOPED_TRACE(force);
    TestTable t;
    SampleInterface* p = buildPlayer(t, force ? "p.forceInstance = True\n" : "");
    TestTable::call(p, "play");
    RecordingSfxPlayer::Voice* first = voiceOf(t, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(p->GetHeldVoice().get(), force ? first : nullptr);
    TestTable::call(p, "play");
    ASSERT_EQ(t.audio.started(), 2u);
    RecordingSfxPlayer::Voice* second = voiceOf(t, 1);
    // Without: nothing is held, so the two voices overlap. With: the second
    // play stopped and released the first (whose voice it may then take).
    EXPECT_EQ(first->stops, force ? 1 : 0);
    // The recorder hands out a free voice again. The stopped and released one is free, so with
    // forceInstance both starts share one voice object, while without it the first is still
    // playing and a second is needed.
    EXPECT_EQ(second == first, force);
    int playing = 0;
    for (const RecordingSfxPlayer::Voice& v : t.audio.voices) playing += v.playing;
    EXPECT_EQ(playing, force ? 1 : 2);
    EXPECT_EQ(p->GetHeldVoice().get(), force ? second : nullptr);
    // Without forceInstance the voice plays on with no reference from the player, which therefore
    // has no way to stop it later.
    EXPECT_EQ(second->refs, force ? 1 : 0);
  }
}

TEST(SampleInterface, AHeldVoiceIsReplayedOncePerEnabling) {
  TestTable t;
  SampleInterface* p = buildPlayer(t);
  TestTable::call(p, "playLooped");
  // Starting the looped play does not turn processing on. Without the enableProcess below, the end
  // of the voice would go unnoticed.
  EXPECT_FALSE(*p->GetprocessEnabled());
  TestTable::call(p, "enableProcess");
  // Nothing is replayed while the voice plays.
  for (int f = 0; f < 3; ++f) t.frame();
  EXPECT_EQ(t.audio.started(), 1u);
  // Only ends the voices. The replay has to come from the next frame's processing.
  t.audio.endAll();
  t.frame();
  ASSERT_EQ(t.audio.started(), 2u);
  // The finished voice was released before the new start, which holds one
  // reference of its own.
  EXPECT_EQ(p->GetHeldVoice().get(), voiceOf(t, 1));
  EXPECT_EQ(voiceOf(t, 1)->refs, 1);
  EXPECT_TRUE(voiceOf(t, 1)->playing);
  // The replay turns processing off again, in the property and in the object's enabled state
  // alike. That is what limits it to one replay per enabling.
  EXPECT_FALSE(*p->GetprocessEnabled());
  EXPECT_FALSE(p->IsEnabled());
  // Its end is not noticed until processing is enabled again.
  t.audio.endAll();
  for (int f = 0; f < 3; ++f) t.frame();
  EXPECT_EQ(t.audio.started(), 2u);
  TestTable::call(p, "enableProcess");
  t.frame();
  // The starts go 1, 2, 2, 3: the voice that ended while processing was off is replayed as soon as
  // it is back on.
  EXPECT_EQ(t.audio.started(), 3u);
}

TEST(SampleInterface, StopStopsTheHeldVoiceAndAlwaysDisablesProcessing) {
  TestTable t;
  SampleInterface* p = buildPlayer(t);
  TestTable::call(p, "enableProcess");
  // Nothing is held yet, so this shows that stop turns processing off even when there is no voice
  // to stop.
  TestTable::call(p, "stop");
  EXPECT_FALSE(*p->GetprocessEnabled());
  TestTable::call(p, "playLooped");
  TestTable::call(p, "enableProcess");
  TestTable::call(p, "stop");
  RecordingSfxPlayer::Voice* v = voiceOf(t, 0);
  EXPECT_FALSE(v->playing);
  EXPECT_EQ(v->stops, 1);
  EXPECT_EQ(v->refs, 0);
  EXPECT_FALSE(p->GetHeldVoice());
  EXPECT_FALSE(*p->GetprocessEnabled());
  // The voice has ended and the player is set up for looping, yet a frame must not bring it back
  // after a stop.
  t.frame();
  EXPECT_EQ(t.audio.started(), 1u);
}

TEST(SampleInterface, ResetStopsThenRestoresTheConfiguredProcessing) {
  for (bool configured : {false, true}) {
    SCOPED_TRACE(configured);
    TestTable t;
    // The two runs check opposite things. With False configured, the reset has to undo the
    // enableProcess made during play. With True, processing has to be on afterwards although
    // stopping turns it off, so the restore must come after the stop.
    SampleInterface* p = buildPlayer(t, configured ? "p.processEnabled = True\n" : "");
    EXPECT_EQ(*p->GetoriginalProcessEnabled(), configured);
    EXPECT_EQ(*p->GetprocessEnabled(), configured);
    TestTable::call(p, "playLooped");
    TestTable::call(p, "enableProcess");
    t.Reset();
    EXPECT_FALSE(p->GetHeldVoice());
    EXPECT_EQ(voiceOf(t, 0)->stops, 1);
    EXPECT_EQ(voiceOf(t, 0)->refs, 0);
    EXPECT_EQ(*p->GetprocessEnabled(), configured);
    EXPECT_EQ(p->IsEnabled(), configured);
    // With nothing held, the processing replays nothing.
    t.frame();
    // Matters for the configured run, where processing is on again after the reset: it replays a
    // held voice that ended, and the reset has released it.
    EXPECT_EQ(t.audio.started(), 1u);
  }
}

TEST(SampleInterface, ASaveAndLoadKeepsProcessEnabled) {
  TestTable t;
  SampleInterface* p = buildPlayer(t);
  TestTable::call(p, "enableProcess");
  const std::string state = t.saveEngine();
  // Moves the property away from the saved value, so that the load has something to restore.
  TestTable::call(p, "disableProcess");
  ASSERT_TRUE(t.loadEngine(state));
  EXPECT_TRUE(*p->GetprocessEnabled());
  EXPECT_TRUE(p->IsEnabled());

  TestTable other;
  SampleInterface* q = buildPlayer(other);
  ASSERT_TRUE(other.loadEngine(state));
  EXPECT_TRUE(q->IsEnabled());
  // The state loaded into a second table changes the current setting but not the configured one,
  // so a later reset there would still go back to False.
  EXPECT_FALSE(*q->GetoriginalProcessEnabled());
}

TEST(SampleInterface, WithoutASampleItsSlotsDoNothing) {
  TestTable t;
  // forceInstance is on so that the path that holds a voice is also run without a sample.
  build(t, "p = obj(6, \"p\")\np.forceInstance = True\nprobe = obj(5, \"probe\")\n");
  SampleInterface* p = t.object<SampleInterface>("p");
  BallProbe* probe = t.object<BallProbe>("probe");
  TestTable::connect(p, "playCheckResult", probe, "bool");
  for (const char* slot : {"play", "playLooped", "playCheck", "enableProcess"}) TestTable::call(p, slot);
  t.frame();
  EXPECT_TRUE(t.audio.starts.empty());
  // A check without a sample still answers, with false. The single entry also shows that none of
  // the other slots sends this signal.
  EXPECT_EQ(probe->bools, std::vector<bool>{false});
}

// --- PositionedPlay, SfxInstance, JukeBox.

TEST(PositionedPlay, PlaysAtTheNodesWorldPosition) {
  TestTable t;
  // Has to exist before the build, since the player looks its node up by name while the table is
  // being built.
  t.addNode("bumper_cap", Rv::Point3_float(0.25f, -1.5f, 3.0f));
  // Opened before the build for the same reason: the message about the unknown node is logged
  // there, not at play.
  rvtest::LogCapture log(log_sound);
  build(t,
        "s = obj(0, \"s\")\ns.sample = \"pop\"\n"
        "p = obj(8, \"p\")\np.sample = s\np.geometry = \"bumper_cap\"\n"
        "m = obj(8, \"missing\")\nm.sample = s\nm.geometry = \"no_such_node\"\n"
        "n = obj(8, \"nosample\")\nn.geometry = \"bumper_cap\"\n");
  EXPECT_EQ(t.object<PositionedPlay>("p")->GetNode(), t.node("bumper_cap"));
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_NE(log.messages[0].find("no_such_node"), std::string::npos) << log.messages[0];
  // The player that works is called last. If either of the others started a sound, there would be
  // more than one start.
  for (const char* name : {"missing", "nosample", "p"}) TestTable::call(t.object<VTTarget>(name), "play");
  ASSERT_EQ(t.audio.starts.size(), 1u);
  const RecordingSfxPlayer::Start& s = t.audio.starts[0];
  EXPECT_EQ(s.kind, RecordingSfxPlayer::Kind::kPositioned);
  EXPECT_EQ(s.sfx, t.object<Sample>("s")->GetSound());
  EXPECT_EQ(s.position.x, 0.25f);
  EXPECT_EQ(s.position.y, -1.5f);
  EXPECT_EQ(s.position.z, 3.0f);
  // Once the geometry is torn down the node is no longer used.
  t.DestroyGeometry();
  // The player and its sample still exist here, so only the lost node can keep the sound from
  // starting.
  TestTable::call(t.object<VTTarget>("p"), "play");
  EXPECT_EQ(t.audio.starts.size(), 1u);
}

TEST(SfxInstanceHolder, StopKeepsTheHandleAndSetReleasesThePreviousOne) {
  TestTable t;
  build(t, "s = obj(0, \"s\")\ns.sample = \"hum\"\nh = obj(9, \"h\")\n");
  VTSfxInstance* h = t.object<VTSfxInstance>("h");
  Sample* s = t.object<Sample>("s");
  {
    // The block ends the life of this local handle. Otherwise its own reference would add to the
    // holder's, and the count below would be 2 instead of 1.
    const SfxInstance first = s->Play();
    TestTable::call(h, "set", first);
  }
  RecordingSfxPlayer::Voice* first = voiceOf(t, 0);
  EXPECT_EQ(first->refs, 1);
  TestTable::call(h, "stop");
  EXPECT_FALSE(first->playing);
  EXPECT_EQ(first->stops, 1);
  EXPECT_EQ(h->GetHeldVoice().get(), first);
  // A stopped voice is still a held one. Its reference keeps it from being handed out to another
  // start, which the second start further down relies on.
  EXPECT_EQ(first->refs, 1);
  // The handle survives a reset; a second set releases the first.
  t.Reset();
  EXPECT_EQ(h->GetHeldVoice().get(), first);
  {
    const SfxInstance second = s->Play();
    TestTable::call(h, "set", second);
    // The held voice is not free: the second start found another.
    EXPECT_NE(voiceOf(t, 1), first);
  }
  // Replacing the handle gives up the holder's reference to the first voice, and no other handle
  // is left by then.
  EXPECT_EQ(first->refs, 0);
  EXPECT_EQ(voiceOf(t, 1)->refs, 1);
  EXPECT_EQ(h->GetHeldVoice().get(), voiceOf(t, 1));
}

TEST(JukeBox, SwitchesTheTablesMusicToItsSampleAndBack) {
  TestTable t;
  // Leaves the sample x without a usable sound, for the play through k.
  t.audio.missing.insert("gone.xma");
  build(t,
        "a = obj(0, \"a\")\na.sample = \"filler\"\n"
        "s = obj(0, \"s\")\ns.sample = \"mode_music\"\n"
        "x = obj(0, \"x\")\nx.sample = \"gone\"\n"
        "j = obj(10, \"j\")\nj.sample = s\n"
        "k = obj(10, \"k\")\nk.sample = x\n"
        "n = obj(10, \"n\")\n");
  const s32 id = t.object<Sample>("s")->GetSound();
  // An id of 0 could not be told from a value that was merely left at zero, so the test insists on
  // a larger one.
  ASSERT_GT(id, 0);
  TestTable::call(t.object<VTTarget>("j"), "restore");
  TestTable::call(t.object<VTTarget>("j"), "play");
  TestTable::call(t.object<VTTarget>("k"), "play");
  TestTable::call(t.object<VTTarget>("n"), "play");
  TestTable::call(t.object<VTTarget>("n"), "restore");
  // A restore asks for -1 even when nothing was played before it, and equal values in a row are
  // both recorded. The five calls leave four entries, so one of the calls after j's play changes
  // nothing.
  EXPECT_EQ(t.musicChanges, (std::vector<s32>{-1, id, -1, -1}));
}

// --- One sound frame allocates nothing once the slots have grown.

TEST(TableSoundFrame, AllocatesNothing) {
  TestTable t;
  std::string lines;
  // Four requests compete for each of the 8 groups, in rising priority. Group 0 gets 0, 8, 16 and
  // 24, so its slot is taken over three times before 24 wins.
  for (int i = 0; i < 32; ++i) lines += groupRequest(std::to_string(i), std::to_string(i % 8), i);
  for (int i = 0; i < 16; ++i) {
    const std::string n = std::to_string(i);
    lines += "ps" + n + " = obj(0, \"ps" + n + "\")\nps" + n + ".sample = \"loop" + n + "\"\n";
    lines += "p" + n + " = obj(6, \"p" + n + "\")\np" + n + ".sample = ps" + n + "\n";
  }
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i);
    lines += "v" + n + " = obj(1, \"v" + n + "\")\nv" + n + ".sample = \"vo" + n + "\"\n";
  }
  build(t, lines);
  std::vector<VTTarget*> requests;
  for (int i = 0; i < 32; ++i) requests.push_back(t.object<VTTarget>(("g" + std::to_string(i)).c_str()));
  std::vector<SampleInterface*> players;
  for (int i = 0; i < 16; ++i) players.push_back(t.object<SampleInterface>(("p" + std::to_string(i)).c_str()));
  // The order is needed: processing goes off with each replay, so it is enabled anew, and the
  // voices must have ended before the frame for the players to replay them.
  auto soundFrame = [&] {
    for (VTTarget* g : requests) TestTable::call(g, "play");
    for (SampleInterface* p : players) TestTable::call(p, "enableProcess");
    t.audio.endAll();
    t.frame();
  };
  for (SampleInterface* p : players) TestTable::call(p, "playLooped");
  // The direct voice plays and five requests wait.
  for (int i = 0; i < 6; ++i) t.object<VoiceOver>(("v" + std::to_string(i)).c_str())->Play();
  // A first frame outside the count lets the slots grow to their 8 groups.
  soundFrame();
  const size_t before = t.audio.starts.size();
  {
    // Counts over the whole of the second frame, with the requests and the enabling as well as the
    // table's own work.
    rvtest::AllocationCounter counter;
    soundFrame();
    EXPECT_EQ(counter.count(), 0);
  }
  // Each frame: the 16 replays, the 8 winners, then the next waiting
  // voice-over.
  EXPECT_EQ(t.audio.starts.size() - before, 25u);
  // Of the five waiting requests each of the two frames took one, which leaves 5 - 2 = 3.
  EXPECT_EQ(t.directSounds.GetDPSStackSize(), 3);
}

// --- The registered members.

namespace {

// Built from pointer and length, so it does not depend on a terminating zero.
std::string text(const VTStr& s) { return std::string(s.data(), size_t(s.length())); }

// "property <name> <signature> <flags> <default>", "slot <name> <type>",
// "signal <name> <type>", in registration order.
std::vector<std::string> members(const char* className) {
  std::vector<std::string> out;
  // The descriptions are looked up by class name right after this, so the types have to be
  // initialized first.
  VTTypeInitializer::Get().InitializeTypes();
  const VTTargetDesc* d = VTTarget::FindDesc(className);
  EXPECT_NE(d, nullptr) << className;
  // An unknown class gives an empty list, so the caller's comparison fails instead of a null
  // description being read.
  if (!d) return out;
  for (s32 k = 0; k < d->properties.count(); ++k) {
    const VTPropertyDesc& p = d->properties[k];
    out.push_back("property " + text(p.name) + " " + text(p.provider->GetSignature()) + " " +
                  std::to_string(p.flags) + " " + text(p.provider->ToString(nullptr, p.provider->GetDefaultValue())));
  }
  for (s32 k = 0; k < d->slots.count(); ++k) out.push_back("slot " + text(d->slots[k].name) + " " + text(d->slots[k].valueType));
  for (s32 k = 0; k < d->signals.count(); ++k) {
    out.push_back("signal " + text(d->signals[k].name) + " " + text(d->signals[k].valueType));
  }
  return out;
}

}  // namespace

TEST(SoundPlayers, RegisterTheirMembers) {
  // The lists are compared whole and in order. Adding, renaming or moving a member, or changing
  // its type, flags or default, means changing the list here too.
  EXPECT_EQ(members("SampleInterface"),
            (std::vector<std::string>{"property originalProcessEnabled bool 3 False",
                                      "property processEnabled bool 2 False", "property sample SampleBase 0 None",
                                      "property forceInstance bool 0 False", "slot enableProcess void",
                                      "slot disableProcess void", "slot play void", "slot stop void",
                                      "slot playLooped void", "slot playCheck void", "signal playCheckResult bool"}));
  EXPECT_EQ(VTTarget::FindDesc("SampleInterface")->processQueue, kVTProcessSamples);
  EXPECT_EQ(members("GrouppedSampleInterface"),
            (std::vector<std::string>{"property sample SampleBase 0 None",
                                      "property soundGroup s64 0 None", "property priority s64 0 None",
                                      "slot play void", "slot playCheck void", "signal notPlay void",
                                      "signal playCheckResult bool"}));
  EXPECT_EQ(members("PositionedPlay"), (std::vector<std::string>{"property sample SampleBase 0 None",
                                                                 "property geometry VTStr 0 None", "slot play void"}));
  EXPECT_EQ(members("SfxInstance"),
            (std::vector<std::string>{"slot set SfxInstance", "slot stop void", "signal changed SfxInstance"}));
  EXPECT_EQ(members("JukeBox"), (std::vector<std::string>{"property sample SampleBase 2 None", "slot play void",
                                                          "slot restore void"}));
  const VTTargetDesc* p = VTTarget::FindDesc("PositionedPlay");
  ASSERT_NE(p, nullptr);
  // The index from FindProperty is used unchecked. It relies on geometry being registered, which
  // the PositionedPlay list above covers.
  EXPECT_EQ(text(p->properties[p->FindProperty(Rv::PureString("geometry"))].provider->GetDefinition(0)),
            "GeometrySelector(\"table.rvm\")");
}
