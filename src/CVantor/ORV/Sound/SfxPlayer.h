#pragma once
// What table sounds use of the audio manager: registering a sample file
// while the table loads, and starting a sample (plain, at a position, or
// with eight channel levels) at play time. SfxPlayer::Current() is the
// game's audio manager (Game::sfxManager) unless another player was
// installed in its place.
#include "Sound/SfxInstance.h"

#include "Physics/PhysicsSound.h"

#include "rv/PureString.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

class SfxPlayer {
 public:
  // Voice types: the player's effects, physical-sound and music volumes
  // scale them.
  enum SourceVoiceType : s32 { kEffects = 0, kPhysical = 1, kMusic = 2 };
  // The channel levels of the eight-level start: front left, front right,
  // front centre, low frequency, rear left, rear right, extra left, extra
  // right.
  static constexpr s32 kChannels = 8;
  // The style of a table's sample files (looked up in "sfx.rvp" last).
  static constexpr s32 kTableStyle = 1;

  virtual ~SfxPlayer() = default;

  // The id of the named file, registered for loading; notFound when no
  // file of the name is found.
  virtual Physics::Sfx addWave(const Rv::PureString& name, s32 style, Physics::Sfx notFound) = 0;
  // A handle of the started voice; empty when the id names no sample or no
  // voice is free.
  virtual SfxInstance play(Physics::Sfx sfx, f32 volume, s32 type, bool loop) = 0;
  virtual SfxInstance play(Physics::Sfx sfx, f32 volume, s32 type, bool loop, const Rv::Point3_float& position) = 0;
  virtual SfxInstance play(Physics::Sfx sfx, f32 volume, s32 type, bool loop, const f32 (&levels)[kChannels]) = 0;

  static SfxPlayer& Current();
  // Puts the player in place of the current one (null: the game's audio
  // manager again); answers the one it replaces.
  static SfxPlayer* Install(SfxPlayer* player);
};
