/*
 * Provides the shared base of the table sounds and the plain sample. AddToLoadRepository turns the
 * sample name into the sound that the Play methods hand to the player, so it has to run before
 * them. LastPlayed is an engine time that the repeat test relies on; around a save and after a
 * load it is converted so that the elapsed time is kept.
 */
#include "Sound/Sample.h"

#include "Sound/SfxPlayer.h"

#include "rv/String.h"

// The table sound classes register in this order (the sound players,
// groups and music follow the direct sounds).
VT_REGISTRATION_ORDER_BY_NAME(SoundObjects, "SampleBase", "Sample", "DirectPositionedSoundBase", "VoiceOver",
                              "DirectPositionedSound", "SampleInterface", "GrouppedSampleInterface", "PositionedPlay",
                              "VTSfxInstance", "JukeBox");

VT_REGISTER(SampleBase, "SampleBase") {
  VT_PROP(LastPlayed, kVTSaved);
  VT_PROP(skipTest, kVTNotSaved);
  VT_PROP_AS(sample, VTSamplePVP, kVTNotSaved);
  VT_PROP(vol, kVTNotSaved);
  VT_PROP(maxRepeat, kVTNotSaved);
  r.Slot("playCheck", &Self::OnplayCheck);
  r.Slot("play", &Self::Onplay);
  VT_SIG(playCheckResult);
  r.Implements<SampleServices>(SampleServices::kInterfaceName);
}

VT_REGISTER(Sample, "Sample") { VT_PROP(efx, kVTSaved); }

// --- SampleBase.

SfxInstance SampleBase::PositionedPlay(Physics::SceneNode*) { return {}; }

void SampleBase::AddToLoadRepository() {
  Rv::String name(m_sample);
  // A dot anywhere in the name counts as an extension: "bell" becomes "bell.xma", while "bell.wav"
  // stays.
  if (name.firstIndexOf('.') < 0) name += Rv::PureString(".xma");
  m_sound = SfxPlayer::Current().addWave(name, SfxPlayer::kTableStyle, Physics::kNoSfx);
}

void SampleBase::PreSave() {
  m_liveLastPlayed = m_LastPlayed;
  // Saved relative to now: a sound played at 95 and saved at 100 stores -5. PostSave must follow
  // to bring the running value back.
  m_LastPlayed -= Now();
}

void SampleBase::PostSave() { m_LastPlayed = m_liveLastPlayed; }

bool SampleBase::PostLoad() {
  // A stored -5 loaded at time 20 becomes 15, again 5 before now.
  m_LastPlayed += Now();
  return false;
}

// --- Sample.

s32 Sample::VoiceType() const { return m_efx ? SfxPlayer::kEffects : SfxPlayer::kPhysical; }

SfxInstance Sample::Play() {
  const f32 now = Now();
  if (!RepeatAllowed(now)) return {};
  // Stamped before the player is asked, so a start that yields no voice still counts for
  // maxRepeat.
  m_LastPlayed = now;
  return SfxPlayer::Current().play(m_sound, m_vol, VoiceType(), false);
}

SfxInstance Sample::PositionedPlay(Physics::SceneNode* space) {
  const f32 now = Now();
  if (!RepeatAllowed(now)) return {};
  m_LastPlayed = now;
  // The node brings its world matrix up to date when it is stale.
  Rv::Point3_float position;
  if (space) {
    const Rv::Matrix_float& world = space->worldMatrix();
    // Elements 12 to 14 are the matrix's translation, the node's origin in the world.
    position = Rv::Point3_float(world[12], world[13], world[14]);
  }
  return SfxPlayer::Current().play(m_sound, m_vol, VoiceType(), false, position);
}
