#pragma once
// Table sounds: engine objects that name a sample file, register it with
// the audio manager while the table loads (SfxPlayer::addWave) and start it
// through the audio manager. Everything that starts a table sound does so
// through the four operations of SampleBase; each start answers a voice
// handle, empty when nothing started, which the caller may drop at once.
// - SampleBase ("SampleBase"): the sample's file name, volume and minimum
//   repeat interval; starts nothing itself. Slot "play" starts whatever the
//   concrete class plays, "playCheck" answers CheckPlayability through
//   "playCheckResult". It implements the ball objects' SampleServices, so
//   a ball mover's positioned sound is a PositionedPlay.
// - Sample ("Sample"): the ordinary table sound, on any free voice, as an
//   effect (efx, voice type 0) or a physical sound (voice type 1).
// Times are engine time. LastPlayed is saved relative to the engine time
// and made absolute again when loaded.
#include "Ball/SampleServices.h"
#include "Sound/SfxInstance.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"

#include "Physics/PhysicsSceneNode.h"
#include "Physics/PhysicsSound.h"

#include "rv/Types.h"

// The file-name property of a sample: a plain text property that the
// table tools edit with the sample selector.
class VTSamplePVP : public VTStringPVP {
 public:
  VTStr GetDefinition(int) override { return VTStr::Ref("SoundSampleSelector()"); }
};

class SampleBase : public VTTarget, public SampleServices {
  VT_TARGET(SampleBase, VTTarget)
  VT_FIELD(f32, LastPlayed, 0.0f)  // engine time of the last start
  VT_FIELD(bool, skipTest, false)  // left out of the operator menu's sound test
  VT_FIELD(VTStr, sample)          // the file name (VTSamplePVP)
  VT_FIELD(f32, vol, 1.0f)
  VT_FIELD(f32, maxRepeat, 0.0f)  // seconds between two starts at least
  VT_SIGNAL(bool, playCheckResult)

  // Whether a start requested now would play.
  virtual bool CheckPlayability() { return true; }
  virtual SfxInstance Play() { return {}; }
  // A start at the node's world position.
  virtual SfxInstance PositionedPlay(Physics::SceneNode* space);
  virtual bool IsPhysicalSound() { return false; }

  // Registers the file: a name without any '.' gets ".xma" appended (the
  // audio manager looks it up under its own extensions).
  void AddToLoadRepository() override;
  // The first start after a reset is never held back.
  void Reset() override { m_LastPlayed = -1.0e9f; }
  // The saved state holds LastPlayed relative to the engine time; the live
  // value stays absolute.
  void PreSave() override;
  void PostSave() override;
  bool PostLoad() override;

  void OnplayCheck() { Raise(playCheckResult, CheckPlayability()); }
  void Onplay() { Play(); }

  // The audio manager's id of the file: -1 until it was registered, and
  // when it was not found.
  Physics::Sfx GetSound() const { return m_sound; }

  // SampleServices.
  Physics::SoundVoice* PositionedPlay(Physics::SceneNode& node) override { return PositionedPlay(&node).detach(); }
  Physics::Sfx GetSfx() override { return m_sound; }

 protected:
  f32 Now() const { return m_engine ? m_engine->GetTime() : 0.0f; }
  // False while less than maxRepeat passed since the last start.
  bool RepeatAllowed(f32 now) const { return !(now - m_LastPlayed < m_maxRepeat); }

  Physics::Sfx m_sound = Physics::kNoSfx;

 private:
  f32 m_liveLastPlayed = 0.0f;  // LastPlayed while the save runs
};

class Sample : public SampleBase {
  VT_TARGET(Sample, SampleBase)
  VT_FIELD(bool, efx, true)  // an effect (voice type 0), else a physical sound (1)

  bool CheckPlayability() override { return RepeatAllowed(Now()); }
  // Refused (empty) while maxRepeat holds it back; otherwise LastPlayed
  // becomes now before the start is tried, so a start that finds no voice
  // or no file still restarts the interval.
  SfxInstance Play() override;
  SfxInstance PositionedPlay(Physics::SceneNode* space) override;
  using SampleBase::PositionedPlay;
  bool IsPhysicalSound() override { return !m_efx; }

 private:
  s32 VoiceType() const;
};
