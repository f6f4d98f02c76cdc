/*
 * Lets table sounds share one voice in turn. Play asks TryPlay, which grants the turn and stamps
 * LastPlayed, refuses, or queues the object; a granted Play passes its new voice to StartDirect,
 * which stores it where the next TryPlay looks. Queued objects depend on CheckStack being run
 * regularly, since it calls their Play again.
 */
#include "Sound/DirectSound.h"

#include "Ball/TableServicesInterface.h"
#include "Sound/SfxPlayer.h"
#include "Sound/TableSoundServices.h"

VT_REGISTER(DirectPositionedSoundBase, "DirectPositionedSoundBase") { VT_PROP(maxTimeOut, kVTSaved); }

VT_REGISTER(VoiceOver, "VoiceOver") {}

VT_REGISTER(DirectPositionedSound, "DirectPositionedSound") {
  VT_PROP(volume_Chanel_FrontLeft, kVTSaved);
  VT_PROP(volume_Chanel_FrontRight, kVTSaved);
  VT_PROP(volume_Chanel_FrontCenter, kVTSaved);
  VT_PROP(volume_Chanel_LowFreqEmiter, kVTSaved);
  VT_PROP(volume_Chanel_RearLeft, kVTSaved);
  VT_PROP(volume_Chanel_RearRight, kVTSaved);
  VT_PROP(volume_Chanel_XtraLeft, kVTSaved);
  VT_PROP(volume_Chanel_XtraRight, kVTSaved);
}

namespace {

DirectSoundQueue* QueueOf(VTEngine* engine) {
  TableSoundServices* table = TableSoundServices::Of(engine);
  return table ? &table->GetDirectSounds() : nullptr;
}

}  // namespace

// --- DirectPositionedSoundBase.

DirectSoundQueue* DirectPositionedSoundBase::Queue() { return QueueOf(m_engine); }

bool DirectPositionedSoundBase::CheckPlayability() {
  if (!RepeatAllowed(Now())) return false;
  DirectSoundQueue* queue = Queue();
  return !queue || !queue->DirectVoice().isPlaying();
}

bool DirectPositionedSoundBase::TryPlay() {
  const f32 now = Now();
  if (!RepeatAllowed(now)) return false;
  DirectSoundQueue* queue = Queue();
  // A queued request leaves LastPlayed alone, so waiting does not count as a start for maxRepeat.
  // The time stored with it is that of the request, from which maxTimeOut runs.
  if (queue && queue->DirectVoice().isPlaying()) {
    // A sixth waiting request is dropped.
    queue->PushDPS(this, now);
    return false;
  }
  m_LastPlayed = now;
  return true;
}

SfxInstance DirectPositionedSoundBase::StartDirect(SfxInstance voice) {
  if (DirectSoundQueue* queue = Queue()) queue->DirectVoice() = voice;
  return voice;
}

void DirectPositionedSoundBase::CheckStack(VTEngine& table) {
  DirectSoundQueue* queue = QueueOf(&table);
  if (!queue) return;
  SfxInstance& voice = queue->DirectVoice();
  if (voice) {
    if (voice.isPlaying()) return;
    voice.release();
  }
  const f32 now = table.GetTime();
  while (queue->GetDPSStackSize() > 0) {
    const DPSEntry request = queue->GetNextDPS();
    // With the default maxTimeOut of 2, a request made at 10 still starts at 11.5 and is discarded
    // at 12. GetNextDPS has already removed it in either case, so the loop ends.
    if (!request.object || !(now < request.time + request.object->m_maxTimeOut)) continue;
    // Play passes through TryPlay again. The voice was found free above, so the request is not
    // queued afresh, but maxRepeat can still refuse it; the return then leaves the voice idle
    // until the next call.
    request.object->Play();
    return;
  }
}

// --- VoiceOver, DirectPositionedSound.

SfxInstance VoiceOver::Play() {
  if (!TryPlay()) return {};
  return StartDirect(SfxPlayer::Current().play(m_sound, m_vol, SfxPlayer::kEffects, false));
}

SfxInstance DirectPositionedSound::Play() {
  if (!TryPlay()) return {};
  // The levels carry no names once passed on, so their order here decides which channel gets which
  // value.
  const f32 levels[SfxPlayer::kChannels] = {
      m_volume_Chanel_FrontLeft, m_volume_Chanel_FrontRight, m_volume_Chanel_FrontCenter,
      m_volume_Chanel_LowFreqEmiter, m_volume_Chanel_RearLeft, m_volume_Chanel_RearRight,
      m_volume_Chanel_XtraLeft, m_volume_Chanel_XtraRight};
  return StartDirect(SfxPlayer::Current().play(m_sound, 1.0f, SfxPlayer::kEffects, false, levels));
}
