#pragma once
// The table sound tests' table: the table double with the sound classes
// in its type table, its recording audio manager and a probe for the
// sounds' signals.
#include "Sound/DirectSound.h"
#include "Sound/GrouppedSampleInterface.h"
#include "Sound/Sample.h"
#include "Sound/SampleInterface.h"
#include "Sound/SoundHolders.h"

#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <string>

namespace soundtest {

using rvtest::RecordingSfxPlayer;
using rvtest::TestTable;

// The skeleton's lines over the type table Sample (0), VoiceOver (1),
// DirectPositionedSound (2), SampleBase (3), DirectPositionedSoundBase (4),
// BallProbe (5), SampleInterface (6), GrouppedSampleInterface (7),
// PositionedPlay (8), SfxInstance (9), JukeBox (10); the table is
// initialized (and so reset).
inline void build(TestTable& t, const std::string& lines) {
  ASSERT_TRUE(t.parse(rvtest::makeSkeleton(
      {"Sample", "VoiceOver", "DirectPositionedSound", "SampleBase", "DirectPositionedSoundBase", "BallProbe",
       "SampleInterface", "GrouppedSampleInterface", "PositionedPlay", "SfxInstance", "JukeBox"},
      lines)));
  t.initialize();
}

// Sets the engine time.
inline void at(TestTable& t, f32 time) { t.SetTime(time); }

}  // namespace soundtest
