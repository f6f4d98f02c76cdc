// Samples: the repeat limit, the file names registered with the audio
// manager, the voice types, the slots, positioned starts and the saved
// LastPlayed.
#include "SoundTable.h"

#include "Engine/DataBufferIOHandler.h"

#include <vector>

using soundtest::at;
using soundtest::build;
using soundtest::RecordingSfxPlayer;
using soundtest::TestTable;

namespace {

// Plays samples on a test table whose audio manager records each request instead of making sound.
// Script lines given to build create the objects, at sets the time, and a start leaves an entry in
// audio.starts with its sound, type, volume and position. LastPlayed is the state behind the
// repeat limit: a start moves it even when no voice is found, a refusal leaves it, and a save
// writes it relative to the engine time.
Sample* sample(TestTable& t, const char* name = "s") { return t.object<Sample>(name); }

}  // namespace

TEST(Sample, MaxRepeatHoldsBackStartsTooSoonAfterTheLastOne) {
  struct Request {
    f32 time;
    bool plays;
    bool resetFirst = false;
  };
  struct Case {
    const char* name;
    f32 maxRepeat;
    std::vector<Request> requests;
  };
  // The limit is inclusive: after a start at 1.0 a request at 2.99 is 1.99 s late and refused, one
  // at 3.0 plays. In the third case the refusal at 1.0 must not move LastPlayed, or the request at
  // 2.0 would be refused as well.
  const Case cases[] = {
      {"0 always plays", 0.0f, {{0.0f, true}, {0.0f, true}, {0.5f, true}}},
      {"2.0: at +1.99 refused, at +2.0 plays", 2.0f, {{1.0f, true}, {2.99f, false}, {3.0f, true}}},
      {"2.0, a request every second", 2.0f,
       {{0.0f, true}, {1.0f, false}, {2.0f, true}, {3.0f, false}, {4.0f, true}, {5.0f, false}}},
      {"the first request after a reset plays", 100.0f, {{5.0f, true}, {6.0f, false}, {0.0f, true, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestTable t;
    build(t, "s = obj(0, \"s\")\ns.sample = \"door_open\"\ns.maxRepeat = " + std::to_string(c.maxRepeat) + "\n");
    Sample* s = sample(t);
    f32 last = *s->GetLastPlayed();
    // The initial value lies so far in the past that a first request passes even a maxRepeat of
    // 100.
    EXPECT_EQ(last, -1.0e9f);
    size_t started = 0;
    for (const Request& r : c.requests) {
      SCOPED_TRACE(r.time);
      if (r.resetFirst) t.Reset();
      at(t, r.time);
      // Asking must not count as a start: Play, called right after at the same time, has to give
      // the same answer.
      EXPECT_EQ(s->CheckPlayability(), r.plays);
      const SfxInstance voice = s->Play();
      EXPECT_EQ(bool(voice), r.plays);
      if (r.plays) {
        last = r.time;
        ++started;
      }
      // A refused request leaves LastPlayed.
      EXPECT_EQ(*s->GetLastPlayed(), last);
      EXPECT_EQ(t.audio.starts.size(), started);
    }
  }
}

TEST(Sample, AStartThatFindsNoVoiceOrNoFileStillMovesLastPlayed) {
  TestTable t;
  // The name is listed with its extension, since "gone" is registered as "gone.xma", and before
  // build, which registers the files.
  t.audio.missing.insert("gone.xma");
  build(t,
        "a = obj(0, \"a\")\na.sample = \"here\"\na.maxRepeat = 2\n"
        "b = obj(0, \"b\")\nb.sample = \"gone\"\nb.maxRepeat = 2\n");
  t.audio.noVoices = true;
  for (const char* name : {"a", "b"}) {
    SCOPED_TRACE(name);
    at(t, 1.0f);
    EXPECT_FALSE(sample(t, name)->Play());
    EXPECT_EQ(*sample(t, name)->GetLastPlayed(), 1.0f);
    // So the next request within maxRepeat is refused before the audio
    // manager is asked.
    const size_t asked = t.audio.starts.size();
    // 1.5 s after the attempt at 1.0 is still within the maxRepeat of 2. Voices are available
    // again, so for the first sample only the repeat limit can refuse.
    at(t, 2.5f);
    t.audio.noVoices = false;
    EXPECT_FALSE(sample(t, name)->Play());
    EXPECT_EQ(t.audio.starts.size(), asked);
    t.audio.noVoices = true;
  }
}

TEST(Sample, NamesWithoutADotGetXmaAndTheVoiceTypeFollowsEfx) {
  TestTable t;
  // An empty name has no dot either, so it is registered as ".xma"; listing that as missing gives
  // the empty sample no sound.
  t.audio.missing.insert(".xma");
  t.addNode("spot", Rv::Point3_float(1.0f, 2.0f, 3.0f));
  build(t,
        "a = obj(0, \"door\")\na.sample = \"door_open\"\na.vol = 0.5\n"
        "b = obj(0, \"wav\")\nb.sample = \"door_open.wav\"\nb.efx = False\n"
        "c = obj(0, \"empty\")\n");
  EXPECT_EQ(t.audio.waves, (std::vector<std::string>{"door_open.xma", "door_open.wav", ".xma"}));
  EXPECT_EQ(t.audio.styles, (std::vector<s32>{1, 1, 1}));
  EXPECT_EQ(sample(t, "door")->GetSound(), t.audio.idOf("door_open.xma"));
  EXPECT_EQ(sample(t, "wav")->GetSound(), t.audio.idOf("door_open.wav"));
  // An empty name is not found: every start is empty.
  Sample* empty = sample(t, "empty");
  EXPECT_EQ(empty->GetSound(), Physics::kNoSfx);
  EXPECT_FALSE(empty->Play());
  EXPECT_FALSE(empty->PositionedPlay(t.node("spot")));
  EXPECT_EQ(t.audio.started(), 0u);

  struct Expected {
    const char* name;
    s32 type;
    bool physical;
    f32 volume;
  };
  // With efx = False the sample uses voice type 1 and counts as physical; without that line it is
  // type 0 and not physical. The second volume is the default of 1.
  for (const Expected& e : {Expected{"door", 0, false, 0.5f}, Expected{"wav", 1, true, 1.0f}}) {
    SCOPED_TRACE(e.name);
    Sample* s = sample(t, e.name);
    EXPECT_EQ(s->IsPhysicalSound(), e.physical);
    // Cleared for each sample, so that entries 0 and 1 below are its plain and its positioned
    // start.
    t.audio.starts.clear();
    EXPECT_TRUE(s->Play());
    // The positioned start plays at the node's world translation, read
    // again at every start.
    t.node("spot")->setTranslation(Rv::Point3_float(4.0f, 5.0f, 6.0f));
    EXPECT_TRUE(s->PositionedPlay(t.node("spot")));
    ASSERT_EQ(t.audio.starts.size(), 2u);
    for (const RecordingSfxPlayer::Start& start : t.audio.starts) {
      EXPECT_EQ(start.sfx, s->GetSound());
      EXPECT_EQ(start.type, e.type);
      EXPECT_FLOAT_EQ(start.volume, e.volume);
      EXPECT_FALSE(start.loop);
    }
    EXPECT_EQ(t.audio.starts[0].kind, RecordingSfxPlayer::Kind::kPlain);
    EXPECT_EQ(t.audio.starts[1].kind, RecordingSfxPlayer::Kind::kPositioned);
    EXPECT_EQ(t.audio.starts[1].position, Rv::Point3_float(4.0f, 5.0f, 6.0f));
    // Puts the node back, so that the next sample again has to notice the move.
    t.node("spot")->setTranslation(Rv::Point3_float(1.0f, 2.0f, 3.0f));
  }
  // The handles were dropped with the expressions.
  EXPECT_TRUE(t.audio.allReleased());
}

TEST(SampleBase, SlotsPlayAndAnswerThePlayability) {
  TestTable t;
  t.addNode("spot", Rv::Point3_float(1.0f, 2.0f, 3.0f));
  build(t,
        "s = obj(0, \"s\")\ns.sample = \"a\"\ns.maxRepeat = 1\n"
        "b = obj(3, \"base\")\nb.sample = \"b\"\n"
        "p = obj(5, \"probe\")\n");
  auto* probe = t.object<rvtest::BallProbe>("probe");
  // Both objects answer into the same probe, which keeps the answers in the order of the calls.
  for (const char* name : {"s", "base"}) TestTable::connect(t.object<VTTarget>(name), "playCheckResult", probe, "bool");
  at(t, 1.0f);
  TestTable::call(t.object<VTTarget>("s"), "playCheck");
  TestTable::call(t.object<VTTarget>("s"), "play");
  TestTable::call(t.object<VTTarget>("s"), "playCheck");
  EXPECT_EQ(t.audio.started(), 1u);
  EXPECT_TRUE(t.audio.allReleased());
  // A plain SampleBase starts nothing, answers true and is no physical
  // sound.
  SampleBase* base = t.object<SampleBase>("base");
  TestTable::call(base, "play");
  TestTable::call(base, "playCheck");
  EXPECT_FALSE(base->PositionedPlay(t.node("spot")));
  EXPECT_FALSE(base->IsPhysicalSound());
  EXPECT_EQ(t.audio.starts.size(), 1u);
  // The first answer comes before the start, the second 0 s after it and so within the maxRepeat
  // of 1, the third from the plain base object.
  EXPECT_EQ(probe->bools, (std::vector<bool>{true, false, true}));
}

TEST(Sample, TheBallObjectsPositionedPlayHandsOverOneReference) {
  TestTable t;
  t.addNode("spot", Rv::Point3_float(1.0f, 2.0f, 3.0f));
  build(t, "s = obj(0, \"s\")\ns.sample = \"a\"\n");
  SampleServices* services = SampleServices::Of(sample(t));
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(services->GetSfx(), sample(t)->GetSound());
  // The caller gets a bare pointer that carries one reference and has to release it; after that
  // the pointer must not be used.
  Physics::SoundVoice* voice = services->PositionedPlay(*t.node("spot"));
  ASSERT_NE(voice, nullptr);
  EXPECT_EQ(t.audio.voices[0].refs, 1);
  voice->release();
  EXPECT_TRUE(t.audio.allReleased());
  EXPECT_EQ(t.audio.starts[0].position, Rv::Point3_float(1.0f, 2.0f, 3.0f));
}

namespace {

// The engine state read into the table at the engine time, the saved time
// left aside.
bool loadAt(TestTable& t, const std::string& state, f32 time) {
  std::vector<u8> bytes(state.begin(), state.end());
  DataBufferIOHandler in(bytes.data(), s32(bytes.size()));
  // The time has to be set before the load, which adds the saved offset to it.
  t.SetTime(time);
  return t.Load(in, true, false);
}

// Saving and loading tables are built from the same lines, so the state meets the same object.
const char* const kSaved = "s = obj(0, \"s\")\ns.sample = \"a\"\ns.maxRepeat = 2\n";

}  // namespace

TEST(Sample, LastPlayedIsSavedRelativeToTheEngineTime) {
  TestTable t;
  build(t, kSaved);
  at(t, 10.0f);
  ASSERT_TRUE(sample(t)->Play());
  at(t, 11.5f);
  const std::string state = t.saveEngine();

  TestTable loaded;
  build(loaded, kSaved);
  ASSERT_TRUE(loadAt(loaded, state, 300.0f));
  // Started at 10.0 and saved at 11.5, the sample is stored as -1.5, and 300 - 1.5 = 298.5.
  EXPECT_FLOAT_EQ(*sample(loaded)->GetLastPlayed(), 298.5f);
}

TEST(Sample, ASaveLeavesTheLiveLastPlayedAbsolute) {
  TestTable t;
  build(t, kSaved);
  at(t, 10.0f);
  ASSERT_TRUE(sample(t)->Play());
  at(t, 10.5f);
  const std::string state = t.saveEngine();
  // The conversion for the save must not stay in the live object: with -0.5 left there, the
  // request at 10.5 would seem 11 s late and play, though only 0.5 s have passed.
  EXPECT_EQ(*sample(t)->GetLastPlayed(), 10.0f);
  // A request right after the save is still refused.
  EXPECT_FALSE(sample(t)->Play());
  EXPECT_EQ(t.audio.starts.size(), 1u);
  // The saved value is relative.
  TestTable loaded;
  build(loaded, kSaved);
  ASSERT_TRUE(loadAt(loaded, state, 0.0f));
  // Loading at time 0 shows the stored offset itself: 10.0 - 10.5 = -0.5.
  EXPECT_FLOAT_EQ(*sample(loaded)->GetLastPlayed(), -0.5f);
}
