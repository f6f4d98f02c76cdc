// Direct sounds and voice-overs taking turns on the table's direct voice,
// against the recording audio manager, whose voices play until the test
// ends them.
#include "SoundTable.h"

#include "support/AllocationCounter.h"

#include <array>
#include <vector>

using soundtest::at;
using soundtest::build;
using soundtest::RecordingSfxPlayer;
using soundtest::TestTable;

namespace {

// Voice-overs v0 .. v6 (sample "vo<i>", vol 0.5) and the lines given.
void buildVoices(TestTable& t, const std::string& lines = "") {
  std::string voices;
  for (int i = 0; i < 7; ++i) {
    const std::string n = "v" + std::to_string(i);
    voices += n + " = obj(1, \"" + n + "\")\n" + n + ".sample = \"vo" + std::to_string(i) + "\"\n" + n + ".vol = 0.5\n";
  }
  build(t, voices + lines);
}

VoiceOver* voice(TestTable& t, int i) { return t.object<VoiceOver>(("v" + std::to_string(i)).c_str()); }

// The objects waiting in the queue, oldest first, and their times (the
// queue itself is left as it is).
std::vector<const DirectPositionedSoundBase*> waiting(TestTable& t, std::vector<f32>* times = nullptr) {
  DirectSoundQueue copy = t.directSounds;
  std::vector<const DirectPositionedSoundBase*> objects;
  while (copy.GetDPSStackSize() > 0) {
    const DPSEntry e = copy.GetNextDPS();
    objects.push_back(e.object);
    if (times) times->push_back(e.time);
  }
  return objects;
}

// The sample ids of the starts that got a voice, in order.
std::vector<Physics::Sfx> startedSamples(const TestTable& t) {
  std::vector<Physics::Sfx> ids;
  for (const RecordingSfxPlayer::Start& s : t.audio.starts) {
    if (s.voice) ids.push_back(s.sfx);
  }
  return ids;
}

Physics::Sfx sfxOf(TestTable& t, int i) { return voice(t, i)->GetSound(); }

void checkStack(TestTable& t, f32 time) {
  at(t, time);
  DirectPositionedSoundBase::CheckStack(t);
}

}  // namespace

TEST(DirectSound, RequestsWhileTheVoicePlaysWaitFiveAtMostAndStartOnePerFrameOldestFirst) {
  TestTable t;
  buildVoices(t);
  at(t, 1.0f);
  EXPECT_TRUE(voice(t, 0)->Play());
  EXPECT_EQ(t.directSounds.DirectVoice().get(), t.audio.starts[0].voice);
  for (int i = 1; i <= 6; ++i) EXPECT_FALSE(voice(t, i)->Play()) << i;
  std::vector<f32> times;
  EXPECT_EQ(waiting(t, &times), (std::vector<const DirectPositionedSoundBase*>{voice(t, 1), voice(t, 2), voice(t, 3),
                                                                             voice(t, 4), voice(t, 5)}));
  EXPECT_EQ(times, std::vector<f32>(5, 1.0f));
  // A waiting request has not started: its LastPlayed did not move.
  EXPECT_EQ(*voice(t, 1)->GetLastPlayed(), -1.0e9f);

  // While the voice plays, the frames start nothing; then one a frame.
  checkStack(t, 1.2f);
  EXPECT_EQ(startedSamples(t).size(), 1u);
  std::vector<Physics::Sfx> expected{sfxOf(t, 0)};
  for (int i = 1; i <= 5; ++i) {
    t.audio.endAll();
    checkStack(t, 1.2f + 0.1f * f32(i));
    expected.push_back(sfxOf(t, i));
    EXPECT_EQ(startedSamples(t), expected) << i;
    checkStack(t, 1.25f + 0.1f * f32(i));
    EXPECT_EQ(startedSamples(t), expected) << i;
  }
  // The sixth was dropped.
  t.audio.endAll();
  checkStack(t, 2.0f);
  EXPECT_EQ(startedSamples(t), expected);
  EXPECT_FALSE(t.directSounds.DirectVoice());
  EXPECT_TRUE(t.audio.allReleased());
}

TEST(DirectSound, OfTwoRequestsOnAFreeVoiceTheFirstStartsAndTheSecondWaits) {
  TestTable t;
  buildVoices(t);
  at(t, 1.0f);
  const SfxInstance first = voice(t, 0)->Play();
  EXPECT_TRUE(first);
  EXPECT_FALSE(voice(t, 1)->Play());
  EXPECT_EQ(waiting(t), (std::vector<const DirectPositionedSoundBase*>{voice(t, 1)}));
  ASSERT_EQ(t.audio.starts.size(), 1u);
  const RecordingSfxPlayer::Start& s = t.audio.starts[0];
  EXPECT_EQ(s.kind, RecordingSfxPlayer::Kind::kPlain);
  EXPECT_EQ(s.type, 0);
  EXPECT_FLOAT_EQ(s.volume, 0.5f);
  EXPECT_FALSE(s.loop);
  EXPECT_EQ(*voice(t, 0)->GetLastPlayed(), 1.0f);
}

TEST(DirectSound, ARequestWaitsMaxTimeOutAtMost) {
  struct Case {
    const char* name;
    f32 freedAt;
    std::vector<int> started;  // after v0
    bool v2Waits;
  };
  // v1 is queued at 10.0, v2 at 10.5; the voice frees at the case's time.
  for (const Case& c : {Case{"freed at 11.9: v1 starts", 11.9f, {1}, true},
                        Case{"freed at 12.0: v1 is discarded, v2 starts in that frame", 12.0f, {2}, false},
                        Case{"freed at 12.5: both discarded", 12.5f, {}, false}}) {
    SCOPED_TRACE(c.name);
    TestTable t;
    buildVoices(t);
    at(t, 10.0f);
    ASSERT_TRUE(voice(t, 0)->Play());
    EXPECT_FALSE(voice(t, 1)->Play());
    at(t, 10.5f);
    EXPECT_FALSE(voice(t, 2)->Play());
    checkStack(t, 11.0f);
    t.audio.endAll();
    checkStack(t, c.freedAt);
    std::vector<Physics::Sfx> expected{sfxOf(t, 0)};
    for (int i : c.started) expected.push_back(sfxOf(t, i));
    EXPECT_EQ(startedSamples(t), expected);
    EXPECT_EQ(waiting(t), c.v2Waits ? std::vector<const DirectPositionedSoundBase*>{voice(t, 2)}
                                    : std::vector<const DirectPositionedSoundBase*>{});
  }
}

TEST(DirectSound, ARequestAfterTheVoiceEndedStartsAheadOfTheWaitingOnes) {
  TestTable t;
  buildVoices(t);
  at(t, 1.0f);
  ASSERT_TRUE(voice(t, 0)->Play());
  EXPECT_FALSE(voice(t, 1)->Play());
  t.audio.endAll();
  at(t, 1.5f);
  EXPECT_TRUE(voice(t, 2)->Play());
  checkStack(t, 1.5f);
  EXPECT_EQ(startedSamples(t), (std::vector<Physics::Sfx>{sfxOf(t, 0), sfxOf(t, 2)}));
  t.audio.endAll();
  checkStack(t, 1.6f);
  EXPECT_EQ(startedSamples(t), (std::vector<Physics::Sfx>{sfxOf(t, 0), sfxOf(t, 2), sfxOf(t, 1)}));
}

TEST(DirectSound, MaxRepeatRefusesBeforeTheQueueAndAppliesAgainWhenARequestStarts) {
  TestTable t;
  buildVoices(t, "v0.maxRepeat = 5\nv1.maxRepeat = 5\n");
  at(t, 1.0f);
  ASSERT_TRUE(voice(t, 0)->Play());
  // Within 5 s of its start v0 is refused and not queued, busy or free.
  at(t, 3.0f);
  EXPECT_FALSE(voice(t, 0)->CheckPlayability());
  EXPECT_FALSE(voice(t, 0)->Play());
  EXPECT_TRUE(waiting(t).empty());
  // v1 only waited: it has not started, so it may start later. Queued twice,
  // its second entry is consumed silently by its maxRepeat.
  EXPECT_FALSE(voice(t, 1)->CheckPlayability());  // the voice plays
  EXPECT_FALSE(voice(t, 1)->Play());
  EXPECT_FALSE(voice(t, 1)->Play());
  EXPECT_EQ(waiting(t).size(), 2u);
  t.audio.endAll();
  EXPECT_TRUE(voice(t, 1)->CheckPlayability());
  EXPECT_FALSE(voice(t, 0)->CheckPlayability());
  checkStack(t, 3.5f);
  t.audio.endAll();
  checkStack(t, 3.6f);
  EXPECT_EQ(startedSamples(t), (std::vector<Physics::Sfx>{sfxOf(t, 0), sfxOf(t, 1)}));
  EXPECT_TRUE(waiting(t).empty());
  at(t, 6.0f);
  EXPECT_TRUE(voice(t, 0)->Play());
}

TEST(DirectPositionedSound, StartsAtVolumeOneWithItsEightLevels) {
  TestTable t;
  t.addNode("spot", Rv::Point3_float(1.0f, 2.0f, 3.0f));
  build(t,
        "d = obj(2, \"default\")\nd.sample = \"a\"\nd.vol = 0.2\n"
        "e = obj(2, \"levels\")\ne.sample = \"b\"\ne.vol = 0.2\n"
        "e.volume_Chanel_FrontLeft = 0.1\ne.volume_Chanel_FrontRight = 0.2\ne.volume_Chanel_FrontCenter = 0.3\n"
        "e.volume_Chanel_LowFreqEmiter = 0.4\ne.volume_Chanel_RearLeft = 0.5\ne.volume_Chanel_RearRight = 0.6\n"
        "e.volume_Chanel_XtraLeft = 0.7\ne.volume_Chanel_XtraRight = 0.8\n");
  using Levels = std::array<f32, 8>;
  const Levels expected[] = {{1, 1, 1, 0, 0, 0, 0, 0}, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}};
  const char* names[] = {"default", "levels"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    auto* d = t.object<DirectPositionedSound>(names[i]);
    EXPECT_FALSE(d->IsPhysicalSound());
    // A positioned start starts nothing.
    EXPECT_FALSE(d->PositionedPlay(t.node("spot")));
    t.audio.starts.clear();
    EXPECT_TRUE(d->Play());
    ASSERT_EQ(t.audio.starts.size(), 1u);
    const RecordingSfxPlayer::Start& s = t.audio.starts[0];
    EXPECT_EQ(s.kind, RecordingSfxPlayer::Kind::kLevels);
    EXPECT_EQ(s.sfx, d->GetSound());
    EXPECT_EQ(s.volume, 1.0f);
    EXPECT_EQ(s.type, 0);
    EXPECT_FALSE(s.loop);
    EXPECT_EQ(s.levels, expected[i]);
    EXPECT_EQ(t.directSounds.DirectVoice().get(), s.voice);
    t.audio.endAll();
  }
}

TEST(DirectSound, EveryStartReplacesTheDirectVoiceAnEmptyOneIncluded) {
  TestTable t;
  buildVoices(t, "b = obj(4, \"base\")\nb.sample = \"c\"\n");
  at(t, 1.0f);
  ASSERT_TRUE(voice(t, 0)->Play());
  RecordingSfxPlayer::Voice* first = t.audio.starts[0].voice;
  // The voice ends; a start that finds no voice empties the direct voice,
  // and the finished voice is released without being stopped.
  t.audio.endAll();
  t.audio.noVoices = true;
  at(t, 1.5f);
  EXPECT_FALSE(voice(t, 1)->Play());
  EXPECT_FALSE(t.directSounds.DirectVoice());
  EXPECT_EQ(first->refs, 0);
  EXPECT_EQ(first->stops, 0);
  EXPECT_EQ(*voice(t, 1)->GetLastPlayed(), 1.5f);
  // So the next request starts at once.
  t.audio.noVoices = false;
  EXPECT_TRUE(voice(t, 2)->Play());
  EXPECT_TRUE(waiting(t).empty());
  // A plain base object starts nothing and is not queued.
  EXPECT_FALSE(t.object<DirectPositionedSoundBase>("base")->Play());
  EXPECT_TRUE(waiting(t).empty());
  EXPECT_FALSE(t.object<DirectPositionedSoundBase>("base")->CheckPlayability());
}

TEST(DirectSound, TheTableResetEmptiesTheQueueAndDropsTheVoiceWithoutStoppingIt) {
  TestTable t;
  buildVoices(t);
  at(t, 1.0f);
  ASSERT_TRUE(voice(t, 0)->Play());
  RecordingSfxPlayer::Voice* first = t.audio.starts[0].voice;
  EXPECT_FALSE(voice(t, 1)->Play());
  t.Reset();
  EXPECT_EQ(t.directSounds.GetDPSStackSize(), 0);
  EXPECT_FALSE(t.directSounds.DirectVoice());
  // Still audible, no longer held.
  EXPECT_TRUE(first->playing);
  EXPECT_EQ(first->stops, 0);
  EXPECT_EQ(first->refs, 0);
  EXPECT_TRUE(voice(t, 2)->Play());
  EXPECT_EQ(startedSamples(t), (std::vector<Physics::Sfx>{sfxOf(t, 0), sfxOf(t, 2)}));
}

TEST(DirectSound, TheTableFrameChecksTheQueueWithoutAllocating) {
  TestTable t;
  buildVoices(t);
  t.frame();
  ASSERT_TRUE(voice(t, 0)->Play());
  EXPECT_FALSE(voice(t, 1)->Play());
  t.frame();
  EXPECT_EQ(startedSamples(t).size(), 1u);
  t.audio.endAll();
  {
    rvtest::AllocationCounter counter;
    t.frame();
    t.frame();
    EXPECT_EQ(counter.count(), 0);
  }
  EXPECT_EQ(startedSamples(t), (std::vector<Physics::Sfx>{sfxOf(t, 0), sfxOf(t, 1)}));
  EXPECT_TRUE(waiting(t).empty());
}
