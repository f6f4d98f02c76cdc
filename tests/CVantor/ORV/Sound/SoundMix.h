#pragma once
// The table sound tests' mix (support/LoopbackMix.h) with a sound table's
// frames. A program that uses it defines one rvtest::NullAudioBackEnd
// (support/NullAudioBackEnd.h).
#include "SoundTable.h"

#include "Sound/SfxPlayer.h"

#include "support/LoopbackMix.h"

#include <string>

namespace soundtest {

using rvtest::kFrame;
using rvtest::kRate;
using rvtest::noise;
using rvtest::wave;

// The mix of a table's sounds.
class SampleMixTest : public rvtest::LoopbackMixTest {
 protected:
  // The table's sounds go to the game's audio manager (not to the table
  // double's recorder); their files are loaded.
  void start(TestTable& t, const std::string& lines) {
    SfxPlayer::Install(nullptr);
    build(t, lines);
    ASSERT_TRUE(repository.load_(nullptr, false));
  }

  // One table frame: the table's sound check, the audio manager, then the
  // frame's share of the mix.
  void frame(TestTable& t) {
    DirectPositionedSoundBase::CheckStack(t);
    render();
    at(t, t.GetTime() + 1.0f / 60.0f);
  }
  // One whole table frame (its sound queue, its sound groups and its
  // direct-sound check among the rest), then the audio manager and the
  // frame's share of the mix.
  void tableFrame(TestTable& t) {
    t.frame(1.0f / 60.0f);
    render();
  }
};

}  // namespace soundtest
