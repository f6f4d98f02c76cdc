// The audio manager over OpenAL Soft's loopback device: voice ranges and
// references, wave lookup and registry, pause and kill by type, gains,
// fades and the music's ducking, and registration from a loader thread.
#include "SfxFixture.h"

#include "Game/GameLog.h"

#include "support/AllocationCounter.h"
#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/NullAudioBackEnd.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>

using Game::sfxManager;
using Game::SfxManager;
using Game::SourceVoiceRef;
using sfxtest::pcmWave;
using sfxtest::SfxFixture;

namespace {

// Every OpenAL device this test program opens by default (the shell's
// start-up in the other tests) is OpenAL Soft's null back end: its
// configuration is read once, before the first use.
const rvtest::NullAudioBackEnd g_nullAudio{"null"};

// At the 22050 Hz mixing rate this is about 0.9 s of sound.
constexpr s32 kLong = 20000;  // frames: plays while the test does not mix

// Every case starts with three loaded waves and all 44 voices free: two of style 1 found through
// the search path, and one of style 0 found in the GUI package.
class SfxManagerTest : public SfxFixture {
 protected:
  void SetUp() override {
    files.add("snd/long.wav", pcmWave(kLong));
    files.add("snd/short.wav", pcmWave(100));
    files.add("gui_sfx.rvp|click.wav", pcmWave(kLong));
    SfxFixture::SetUp();
    // Must come before the waves are added: "long" and "short" exist only under "snd/", so without
    // this path addWave would return -1.
    sfxManager.addSearchPath(Rv::PureString("snd/"));
    longSfx = addLoaded("long");
    shortSfx = addLoaded("short");
    // Style 0 selects the "gui_sfx.rvp|" prefix. The name "click" exists nowhere else, so this
    // also checks that lookup.
    clickSfx = addLoaded("click", 0);
    ASSERT_GE(longSfx, 0);
    ASSERT_GE(shortSfx, 0);
    ASSERT_GE(clickSfx, 0);
  }
  // -1 is what addWave returns here for a name it cannot find, so the checks in SetUp catch a wave
  // that was not registered.
  Game::Sfx longSfx = -1, shortSfx = -1, clickSfx = -1;
};

}  // namespace

// initialize(44, 6, 4) splits the voices into 44 - 6 - 4 = 34 ordinary ones (0 to 33), 4 for the
// GUI (34 to 37) and 6 at the top (38 to 43). A full range refuses a new sound instead of cutting
// off an old one.
TEST_F(SfxManagerTest, VoiceRangesAndNoStealing) {
  std::vector<SourceVoiceRef> ordinary;
  for (int i = 0; i < 34; ++i) {
    ordinary.push_back(sfxManager.play(longSfx, 1.0f, 0, false));
    ASSERT_TRUE(ordinary.back()) << i;
    EXPECT_EQ(indexOf(ordinary.back()), i);
  }
  // Type 1 shares the ordinary range with type 0, so the 35th sound is refused although the GUI
  // and top voices are still idle.
  EXPECT_FALSE(sfxManager.play(longSfx, 1.0f, 1, false));
  std::vector<SourceVoiceRef> gui;
  for (int i = 0; i < 4; ++i) {
    gui.push_back(sfxManager.play(clickSfx, 1.0f, 0, true));
    ASSERT_TRUE(gui.back());
    EXPECT_EQ(indexOf(gui.back()), 34 + i);
  }
  EXPECT_FALSE(sfxManager.play(clickSfx, 1.0f, 0, true));
  // Music reaches the top voices only when every lower one is busy.
  SourceVoiceRef music = sfxManager.playMusic(longSfx);
  ASSERT_TRUE(music);
  EXPECT_EQ(indexOf(music), 38);
  EXPECT_EQ(music->type, SfxManager::kMusic);
  EXPECT_EQ(music->refCount, 1);

  // A played voice stays busy after its holder lets go.
  ordinary[5].release();
  // Nothing has been mixed, so voice 5 is still sounding and process must not free it; the
  // ordinary range stays full.
  sfxManager.process(0.016f);
  EXPECT_FALSE(sfxManager.play(longSfx, 1.0f, 0, false));
  // Stopped and released, it is taken again.
  sfxManager.voice(5).stopVoice();
  // No process runs between the stop and this call, so play itself has to accept a voice that is
  // silent and unreferenced.
  SourceVoiceRef again = sfxManager.play(longSfx, 1.0f, 0, false);
  ASSERT_TRUE(again);
  EXPECT_EQ(indexOf(again), 5);
}

// A voice returns to the pool only when it is silent, unreferenced and not paused. Voices 0, 1 and
// 2 each start from a different mix of these conditions.
TEST_F(SfxManagerTest, AHeldReferenceKeepsAFinishedVoice) {
  SourceVoiceRef held = sfxManager.play(shortSfx, 1.0f, 0, false);
  SourceVoiceRef dropped = sfxManager.play(shortSfx, 1.0f, 0, false);
  SourceVoiceRef paused = sfxManager.play(longSfx, 1.0f, 1, false);
  ASSERT_TRUE(held && dropped && paused);
  EXPECT_EQ(indexOf(dropped), 1);
  // Copying a reference adds one to the voice's count, and overwriting the copy with an empty
  // reference takes it away again.
  SourceVoiceRef copy = held;
  EXPECT_EQ(held->refCount, 2);
  copy = SourceVoiceRef();
  EXPECT_EQ(held->refCount, 1);
  dropped.release();
  sfxManager.pauseAllByType(1);
  paused.release();
  // 4096 frames run well past the 100-frame wave, so voices 0 and 1 end by themselves; voice 2 is
  // paused and does not advance.
  mix(4096);
  EXPECT_FALSE(sfxManager.voice(0).isPlaying());
  EXPECT_FALSE(sfxManager.voice(1).isPlaying());
  sfxManager.process(0.016f);
  // Silent and unreferenced: free; held or paused: kept.
  EXPECT_EQ(sfxManager.voice(0).type, 0);
  EXPECT_EQ(sfxManager.voice(1).type, SfxManager::kFree);
  EXPECT_EQ(sfxManager.voice(2).type, 1);
  SourceVoiceRef next = sfxManager.play(shortSfx, 1.0f, 0, false);
  EXPECT_EQ(indexOf(next), 1);
  SourceVoiceRef after = sfxManager.play(shortSfx, 1.0f, 0, false);
  // Voice 0 is held, 1 has just been retaken and 2 is paused, so the lowest free voice is 3.
  EXPECT_EQ(indexOf(after), 3);
  held.release();
  sfxManager.process(0.016f);
  EXPECT_EQ(sfxManager.voice(0).type, SfxManager::kFree);
  EXPECT_EQ(indexOf(sfxManager.play(shortSfx, 1.0f, 0, false)), 0);
}

TEST_F(SfxManagerTest, RefusesIdsThatNameNoWaveAndTypesThatAreNone) {
  // Destroying the wave first makes its old id one of the bad ones: it lies within the table but
  // names no wave.
  sfxManager.destroyWave(shortSfx);
  const Game::Sfx bad[] = {-1, -7, sfxManager.waveCount(), 1000, shortSfx};
  for (Game::Sfx sfx : bad) {
    EXPECT_FALSE(sfxManager.play(sfx, 1.0f, 0, false)) << sfx;
    EXPECT_FALSE(sfxManager.play(sfx, 1.0f, 0, true)) << sfx;
    EXPECT_FALSE(sfxManager.playMusic(sfx)) << sfx;
  }
  EXPECT_FALSE(sfxManager.play(longSfx, 1.0f, 3, false));
  EXPECT_FALSE(sfxManager.play(longSfx, 1.0f, -1, false));
  // A refused call must not leave a voice marked as taken.
  for (s32 i = 0; i < sfxManager.voiceCount(); ++i) EXPECT_EQ(sfxManager.voice(i).type, SfxManager::kFree);
}

TEST_F(SfxManagerTest, FindsAWaveByAnyOfItsNamesInSearchOrder) {
  // The four spellings all lead to "snd/long.wav": a given ".wav", ".xma" or ".xma.wav" is dropped
  // before the search. Adding a wave that is already registered returns its existing id.
  EXPECT_EQ(sfxManager.addWave(Rv::PureString("long"), 1, -1), longSfx);
  EXPECT_EQ(sfxManager.addWave(Rv::PureString("long.wav"), 1, -1), longSfx);
  EXPECT_EQ(sfxManager.addWave(Rv::PureString("long.xma"), 1, -1), longSfx);
  EXPECT_EQ(sfxManager.addWave(Rv::PureString("long.xma.wav"), 1, -1), longSfx);
  // findWave compares the full path including the extension and does no searching, which is why
  // the next line finds nothing.
  EXPECT_EQ(sfxManager.findWave(Rv::PureString("snd/long.wav")), longSfx);
  EXPECT_EQ(sfxManager.findWave(Rv::PureString("snd/long")), -1);
  // SetUp already loaded its waves, so an empty queue shows that the repeated adds queued nothing.
  EXPECT_EQ(repository.nLoadables(), 0);

  // The bare name, each search path in order, then the style's package,
  // each with ".wav" and ".xma.wav".
  sfxManager.addSearchPath(Rv::PureString("more/"));
  // This path is already listed. The order expected below has "snd/" once and still ahead of
  // "more/", so a repeated path is neither doubled nor moved.
  sfxManager.addSearchPath(Rv::PureString("snd/"));
  files.asked.clear();
  // The last argument is the id returned when no file is found: 7 here, -1 in the later call.
  EXPECT_EQ(sfxManager.addWave(Rv::PureString("gone.wav"), 1, 7), 7);
  const std::vector<std::string> order = {"gone.wav",          "gone.xma.wav",          "snd/gone.wav",
                                          "snd/gone.xma.wav",  "more/gone.wav",         "more/gone.xma.wav",
                                          "sfx.rvp|gone.wav", "sfx.rvp|gone.xma.wav"};
  EXPECT_EQ(files.asked, order);
  files.asked.clear();
  EXPECT_EQ(sfxManager.addWave(Rv::PureString("gone"), 0, -1), -1);
  EXPECT_EQ(files.asked.back(), "gui_sfx.rvp|gone.xma.wav");

  // The first that exists wins; a later path's equal name is another wave.
  files.add("more/long.xma.wav", pcmWave(10));
  files.add("long.xma.wav", pcmWave(10));
  Rv::String path;
  // Three files now match "long"; the bare name is tried before the search paths, so
  // "long.xma.wav" wins over the one in "snd/".
  EXPECT_TRUE(sfxManager.getWaveFullPath(path, Rv::PureString("long"), 1));
  EXPECT_EQ(path, Rv::PureString("long.xma.wav"));
  sfxManager.removeSearchPath(Rv::PureString("snd/"));
  // With the path removed, "snd/long" is still found because the name as given is tried first.
  EXPECT_TRUE(sfxManager.getWaveFullPath(path, Rv::PureString("snd/long"), 1));
  EXPECT_EQ(path, Rv::PureString("snd/long.wav"));

  // Names from data stay inside the data.
  files.add("../x.wav", pcmWave(10));
  // The file does exist under exactly this name, so -1 shows that the name itself is refused.
  EXPECT_EQ(sfxManager.addWave(Rv::PureString("../x"), 1, -1), -1);
}

TEST_F(SfxManagerTest, LoadWaveReadsAtOnceAndReusesFreeNodes) {
  files.add("snd/now.wav", pcmWave(50, 2));
  // The fmt chunk claims 100 bytes but only two follow, so reading the header has to fail.
  files.add("snd/bad.wav", "RIFF" + sfxtest::le32(40) + "WAVE" + "fmt " + sfxtest::le32(100) + "xx");
  const Game::Sfx now = sfxManager.loadWave(Rv::PureString("now"), files, 1);
  ASSERT_GE(now, 0);
  // The count is in frames, not single values: 50 stereo frames hold 100 values but count as 50.
  EXPECT_EQ(sfxManager.wave(now)->wave.wav().m_sampleCount, 50);
  EXPECT_EQ(sfxManager.loadWave(Rv::PureString("now.wav"), files, 1), now);
  EXPECT_EQ(sfxManager.loadWave(Rv::PureString("missing"), files, 1), -1);
  {
    rvtest::LogCapture log(Game::log_game);
    EXPECT_EQ(sfxManager.loadWave(Rv::PureString("bad"), files, 1), -1);
  }
  // Streams stay in the file system's list until closed, so zero means that the failed load closed
  // its stream as well.
  EXPECT_EQ(files.openCount(), 0);
  sfxManager.destroyWave(shortSfx);
  EXPECT_EQ(sfxManager.wave(shortSfx), nullptr);
  EXPECT_EQ(sfxManager.findWave(Rv::PureString("snd/short.wav")), -1);
  EXPECT_EQ(sfxManager.loadWave(Rv::PureString("short"), files, 1), shortSfx);
}

TEST_F(SfxManagerTest, AWaveNotLoadedYetPlaysNothing) {
  files.add("snd/later.wav", pcmWave(100));
  const Game::Sfx later = sfxManager.addWave(Rv::PureString("later"), 1, -1);
  ASSERT_GE(later, 0);
  EXPECT_EQ(repository.nLoadables(), 1);
  // Playing a wave that is registered but not loaded still hands out a voice. It has no buffers
  // queued, counts as silent, and is freed like a finished one once released.
  SourceVoiceRef ref = sfxManager.play(later, 1.0f, 0, false);
  ASSERT_TRUE(ref);
  EXPECT_FALSE(ref->isPlaying());
  EXPECT_EQ(Game::openALDevice.queuedBuffers(ref->voice.source()), 0);
  ref.release();
  sfxManager.process(0.016f);
  EXPECT_EQ(sfxManager.voice(0).type, SfxManager::kFree);
  // Loaded with the next load, it plays.
  ASSERT_TRUE(repository.load_(nullptr, false));
  ref = sfxManager.play(later, 1.0f, 0, false);
  EXPECT_TRUE(ref->isPlaying());
}

TEST_F(SfxManagerTest, CleanupKeepsGuiWavesAndWavesInUse) {
  files.add("snd/a.wav", pcmWave(100));
  files.add("snd/b.wav", pcmWave(100));
  files.add("snd/c.wav", pcmWave(100));
  const Game::Sfx a = addLoaded("a"), b = addLoaded("b"), c = addLoaded("c");
  SourceVoiceRef held = sfxManager.play(a, 1.0f, 0, false);
  // The returned reference is dropped at once, so only the sound still playing protects this wave.
  sfxManager.play(b, 1.0f, 0, false);  // playing, not held
  sfxManager.play(longSfx, 1.0f, 1, false);
  // Wave "long" is now used by a voice that is neither held nor sounding, so being paused must be
  // enough to keep it.
  sfxManager.pauseAllByType(1);
  sfxManager.cleanupNonGui();
  EXPECT_NE(sfxManager.wave(clickSfx), nullptr);
  EXPECT_NE(sfxManager.wave(a), nullptr);
  EXPECT_NE(sfxManager.wave(b), nullptr);
  EXPECT_NE(sfxManager.wave(longSfx), nullptr);
  EXPECT_EQ(sfxManager.wave(c), nullptr);
  EXPECT_EQ(sfxManager.wave(shortSfx), nullptr);
  // A freed node is the next one registered.
  files.add("snd/d.wav", pcmWave(100));
  EXPECT_EQ(sfxManager.addWave(Rv::PureString("d"), 1, -1), std::min(c, shortSfx));
}

TEST_F(SfxManagerTest, PauseResumeAndKillByType) {
  SourceVoiceRef effects[3];
  for (SourceVoiceRef& ref : effects) ref = sfxManager.play(longSfx, 1.0f, 0, false);
  SourceVoiceRef physical = sfxManager.play(longSfx, 1.0f, 1, false);
  SourceVoiceRef gui = sfxManager.play(clickSfx, 1.0f, 0, true);
  // Kill alone leaves playing voices.
  sfxManager.killAllByType(0);
  for (SourceVoiceRef& ref : effects) EXPECT_TRUE(ref->isPlaying());

  sfxManager.pauseAllByType(0);
  for (SourceVoiceRef& ref : effects) {
    EXPECT_FALSE(ref->isPlaying());
    EXPECT_EQ(ref->paused, 1);
  }
  EXPECT_TRUE(physical->isPlaying());
  EXPECT_TRUE(gui->isPlaying());  // outside the ordinary range
  // A holder stops one while paused: resume leaves it silent.
  effects[1]->stopVoice();
  sfxManager.resumeAllByType(0);
  EXPECT_TRUE(effects[0]->isPlaying());
  EXPECT_FALSE(effects[1]->isPlaying());
  EXPECT_TRUE(effects[2]->isPlaying());
  // Rendering shows that the stopped voice stays silent once the device really runs, not just
  // right after the resume.
  mix(256);
  EXPECT_FALSE(effects[1]->isPlaying());

  sfxManager.pauseAllByType(0);
  // Killing frees paused voices even though the array still holds references to them. It also
  // clears their paused mark, so the resume below has nothing to restart.
  sfxManager.killAllByType(0);
  for (SourceVoiceRef& ref : effects) {
    EXPECT_FALSE(ref->isPlaying());
    EXPECT_EQ(ref->type, SfxManager::kFree);
    EXPECT_EQ(ref->paused, 0);
  }
  sfxManager.resumeAllByType(0);
  for (SourceVoiceRef& ref : effects) EXPECT_FALSE(ref->isPlaying());
  EXPECT_TRUE(physical->isPlaying());
  EXPECT_TRUE(gui->isPlaying());
}

TEST_F(SfxManagerTest, GainsFollowVolumesTypesAndTheMusicLevel) {
  SourceVoiceRef effect = sfxManager.play(longSfx, 0.8f, 0, false);
  SourceVoiceRef physical = sfxManager.play(longSfx, 0.6f, 1, false);
  SourceVoiceRef music = sfxManager.playMusic(longSfx);
  // Gain is the voice's volume times its type's volume times 0.5: 0.8 x 1.0 x 0.5 = 0.4.
  EXPECT_FLOAT_EQ(gainOf(effect), 0.4f);
  EXPECT_FLOAT_EQ(gainOf(physical), 0.3f);
  EXPECT_FLOAT_EQ(gainOf(music), 0.5f);
  // A new type volume reaches playing voices at once, without a process call: 0.8 x 0.5 x 0.5 =
  // 0.2.
  sfxManager.setVolume(0, 0.5f);
  EXPECT_FLOAT_EQ(gainOf(effect), 0.2f);
  EXPECT_FLOAT_EQ(gainOf(physical), 0.3f);
  sfxManager.setVolume(2, 0.6f);
  EXPECT_FLOAT_EQ(gainOf(music), 0.3f);
  EXPECT_FLOAT_EQ(sfxManager.volume(2), 0.6f);

  // Ducking at 0.5 a second: silent after 2 s, back after 2 more.
  sfxManager.setMusicFade(0.0f, 0.5f);
  // Three steps of 0.5 s at 0.5 a second take off 0.75 and leave 0.25.
  for (int i = 0; i < 3; ++i) sfxManager.process(0.5f);
  EXPECT_FLOAT_EQ(sfxManager.musicLevel(), 0.25f);
  EXPECT_FLOAT_EQ(gainOf(music), 0.6f * 0.25f * 0.5f);
  sfxManager.process(0.5f);
  // The step before already reached zero; this one checks that the level does not go below it. The
  // fifth step of the rise does the same at 1.
  sfxManager.process(0.5f);
  EXPECT_EQ(sfxManager.musicLevel(), 0.0f);
  EXPECT_EQ(gainOf(music), 0.0f);
  EXPECT_FLOAT_EQ(gainOf(effect), 0.2f);
  sfxManager.setMusicFade(1.0f, 0.5f);
  for (int i = 0; i < 5; ++i) sfxManager.process(0.5f);
  EXPECT_EQ(sfxManager.musicLevel(), 1.0f);
  EXPECT_FLOAT_EQ(gainOf(music), 0.3f);
  // Music ducked to silence keeps playing, so it comes back without being started again.
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(SfxManagerTest, TheMixCarriesTheGain) {
  // 16384 is half of the 16-bit full scale of 32768. The 8000 frames outlast the three mixes of
  // 2048 (6144 frames), so the wave never runs out.
  files.add("snd/level.wav", sfxtest::constantWave(8000, 16384));
  const Game::Sfx level = addLoaded("level");
  sfxManager.setVolume(1, 0.5f);
  SourceVoiceRef ref = sfxManager.play(level, 0.8f, 1, false);
  ASSERT_TRUE(ref);
  // Half of full scale times 0.8 x 0.5 x 0.5, in both channels.
  mix(2048);
  EXPECT_NEAR(mixed(1500, 0), 0.5f * 0.2f, 1e-3f);
  EXPECT_NEAR(mixed(1500, 1), 0.5f * 0.2f, 1e-3f);
  // At 100 a second, one 0.1 s step could move the volume by 10, so a single process call reaches
  // 0.4.
  ref->setTargetVolume(0.4f, 100.0f, false);
  sfxManager.process(0.1f);
  mix(2048);  // OpenAL eases into the new gain
  mix(2048);
  EXPECT_NEAR(mixed(1500, 0), 0.5f * 0.1f, 1e-3f);
}

TEST_F(SfxManagerTest, AFadeWithStopAtItsEndStopsOnThatFrame) {
  SourceVoiceRef ref = sfxManager.play(longSfx, 1.0f, 0, false);
  ref->setTargetVolume(0.0f, 1.0f, true);
  for (int frame = 1; frame <= 3; ++frame) {
    sfxManager.process(0.25f);
    EXPECT_TRUE(ref->isPlaying()) << frame;
    EXPECT_FLOAT_EQ(ref->volume, 1.0f - 0.25f * frame);
    EXPECT_FLOAT_EQ(gainOf(ref), ref->volume * 0.5f);
  }
  // 0.25 is left and this step would take 0.3, so the volume is held at 0 and the voice stops
  // within the same call.
  sfxManager.process(0.3f);
  EXPECT_EQ(ref->volume, 0.0f);
  EXPECT_FALSE(ref->isPlaying());
  EXPECT_EQ(ref->stopped, 1);
  // A fade without stop holds its target.
  SourceVoiceRef other = sfxManager.play(longSfx, 0.2f, 0, false);
  other->setTargetVolume(1.0f, 2.0f, false);
  // 0.2 plus 2.0 x 1 s would be 2.2; the volume ends at its target. The speed is given as positive
  // for rising and falling fades alike.
  sfxManager.process(1.0f);
  EXPECT_EQ(other->volume, 1.0f);
  EXPECT_TRUE(other->isPlaying());
}

TEST_F(SfxManagerTest, ThePhysicsSteersItsRollingVoice) {
  Physics::SoundOutput& output = sfxManager;
  Physics::SoundVoice* rolling = output.play(shortSfx, 0.5f, true, Rv::Point3_float());
  ASSERT_NE(rolling, nullptr);
  auto* node = static_cast<SfxManager::SourceVoiceNode*>(rolling);
  EXPECT_EQ(node->type, SfxManager::kPhysical);
  // The physics gets a plain pointer that carries one reference, so it has to call release itself
  // when done.
  EXPECT_EQ(node->refCount, 1);
  // Asked to loop, the short wave plays on past its end.
  mix(2000);
  sfxManager.process(0.016f);
  EXPECT_TRUE(node->isPlaying());
  rolling->setTargetVolume(0.2f, 10.0f, false);
  rolling->setPitch(1.5f);
  // The step of 10 x 0.1 = 1 covers the way from 0.5 to 0.2, giving a gain of 0.2 x 0.5 = 0.1.
  sfxManager.process(0.1f);
  EXPECT_FLOAT_EQ(Game::openALDevice.sourceGain(node->voice.source()), 0.1f);
  EXPECT_EQ(node->pitch, 1.5f);
  // Playback itself stays at pitch 1.
  EXPECT_EQ(Game::openALDevice.sourcePitch(node->voice.source()), 1.0f);
  rolling->stop();
  rolling->release();
  EXPECT_EQ(node->refCount, 0);
  sfxManager.process(0.016f);
  EXPECT_EQ(node->type, SfxManager::kFree);
  EXPECT_EQ(output.play(-1, 1.0f, false, Rv::Point3_float()), nullptr);
}

TEST_F(SfxManagerTest, LoopsByTheNameGivenAndRefusesEightBitWaves) {
  files.add("snd/LOOP/plain.wav", pcmWave(100));
  files.add("snd/hum_LOOP.wav", pcmWave(100));
  files.add("snd/byte.wav", pcmWave(100, 1, 8));
  const Game::Sfx plain = addLoaded("LOOP/plain");
  const Game::Sfx hum = addLoaded("hum_LOOP");
  const Game::Sfx byte = addLoaded("byte");
  SourceVoiceRef a = sfxManager.play(plain, 1.0f, 0, false);
  SourceVoiceRef b = sfxManager.play(hum, 1.0f, 0, false);
  // "LOOP" in the folder part does not make a wave loop; in the file name it does. The loop end is
  // the last frame included, so 100 frames loop from 0 to 99.
  EXPECT_EQ(a->voice.stream().loopEnd(), -1);
  EXPECT_EQ(b->voice.stream().loopStart(), 0);
  EXPECT_EQ(b->voice.stream().loopEnd(), 99);
  rvtest::LogCapture log(Game::log_game);
  // The 8-bit wave loaded without trouble; it is refused only when played, with one logged
  // message.
  EXPECT_FALSE(sfxManager.play(byte, 1.0f, 0, false));
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_NE(log.messages[0].find("8-bit PCM"), std::string::npos) << log.messages[0];
}

TEST_F(SfxManagerTest, StartsWithThePlayersSavedVolumes) {
  volumes.volumes[1] = 0.25f;
  volumes.volumes[2] = 0.0f;
  sfxManager.initialize(44, 6, 4);
  EXPECT_EQ(sfxManager.volume(0), 1.0f);
  EXPECT_EQ(sfxManager.volume(1), 0.25f);
  EXPECT_EQ(sfxManager.volume(2), 0.0f);
  // Three volumes are read per initialize, and it has run twice: in SetUp and above.
  EXPECT_EQ(volumes.reads, 6);
  sfxManager.setVolumeSettings(nullptr);
  sfxManager.initialize(44, 6, 4);
  EXPECT_EQ(sfxManager.volume(1), 1.0f);
}

TEST_F(SfxManagerTest, PlayingAndAFrameAllocateNothing) {
  files.add("snd/stereo.wav", pcmWave(10 * kLong, 2));
  const Game::Sfx stereo = addLoaded("stereo");
  SourceVoiceRef music = sfxManager.playMusic(longSfx);
  SourceVoiceRef other = sfxManager.play(stereo, 1.0f, 1, false);
  // Runs before the counter starts, so the fixture's mix buffer already has room for 4096 frames
  // and the mixes of 1470 below do not grow it.
  mix(4096);
  sfxManager.process(0.016f);
  rvtest::AllocationCounter counter;
  // Sounds start, fade, stop and stream (the mixing lets the voices play
  // through their buffers, so every frame refills some).
  for (int frame = 0; frame < 40; ++frame) {
    SourceVoiceRef ref = sfxManager.play(frame % 2 ? shortSfx : longSfx, 1.0f, frame % 2, false);
    SourceVoiceRef gui = sfxManager.play(clickSfx, 1.0f, 0, true);
    // The reference is empty when the ordinary voices are all busy, so it is checked before use.
    if (ref) ref->setTargetVolume(0.0f, 4.0f, true);
    mix(1470);
    sfxManager.process(0.016f);
  }
  // Stopped before the checks, so that their own allocations are not counted.
  const s64 allocations = counter.stop();
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(music->voice.refills(), 5);
  EXPECT_GT(other->voice.refills(), 5);
}

TEST_F(SfxManagerTest, RegistersFromALoaderThreadWhilePlaying) {
  // The file map has no lock, so it is filled before the loader thread starts.
  for (int i = 0; i < 150; ++i) files.add("snd/t" + std::to_string(i) + ".wav", pcmWave(10));
  std::atomic<bool> done{false};
  std::atomic<int> registered{0};
  Rv::LoadRepository loaderRepository;
  sfxManager.setLoadRepository(&loaderRepository);
  std::thread loader([&] {
    for (int i = 0; i < 150; ++i) {
      const std::string name = "t" + std::to_string(i);
      if (sfxManager.addWave(Rv::PureString(name.c_str()), 1, -1) >= 0) ++registered;
      // Runs for i = 0, 50 and 100, so the list of search paths also grows while the other thread
      // plays and looks up waves.
      if (i % 50 == 0) sfxManager.addSearchPath(Rv::PureString(("extra" + std::to_string(i) + "/").c_str()));
    }
    done = true;
  });
  int frames = 0;
  // At least 10 frames run even if the loader finishes first.
  while (!done || frames < 10) {
    SourceVoiceRef ref = sfxManager.play(frames % 2 ? shortSfx : longSfx, 1.0f, 0, false);
    sfxManager.findWave(Rv::PureString("snd/t3.wav"));
    sfxManager.process(0.016f);
    ++frames;
    if (frames % 8 == 0) mix(64);
  }
  loader.join();
  EXPECT_EQ(registered, 150);
  EXPECT_EQ(loaderRepository.nLoadables(), 150);
  // The 150 new waves and the three from SetUp.
  EXPECT_EQ(sfxManager.waveCount(), 153);
}
