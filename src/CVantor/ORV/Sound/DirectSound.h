#pragma once
// Direct sounds and voice-overs: table sounds that take turns on the
// table's one direct voice (DirectSoundQueue). A request that finds the
// voice busy waits in the queue, at most maxTimeOut seconds and with at
// most five waiting; once a frame, after the sound groups, the table runs
// CheckStack, which starts the oldest fresh request once the voice has
// finished.
// - DirectPositionedSoundBase ("DirectPositionedSoundBase"): the turn
//   rules (TryPlay, CheckPlayability); starts nothing itself.
// - VoiceOver ("VoiceOver"): plays its sample at its own volume.
// - DirectPositionedSound ("DirectPositionedSound"): plays its sample at
//   volume 1.0, whatever "vol" says, with eight channel levels.
// Every start replaces the direct voice, an empty handle included. A
// positioned start of these sounds starts nothing. An engine that is not a
// table has no direct voice: its direct sounds start at once, as on a free
// voice.
#include "Sound/DirectSoundQueue.h"
#include "Sound/Sample.h"

#include "Engine/VTEngine.h"
#include "Engine/VTRegistration.h"

#include "rv/Types.h"

class DirectPositionedSoundBase : public SampleBase {
  VT_TARGET(DirectPositionedSoundBase, SampleBase)
  VT_FIELD(f32, maxTimeOut, 2.0f)  // seconds a request may wait

  // maxRepeat first; then true when the direct voice is empty or finished.
  bool CheckPlayability() override;
  bool IsPhysicalSound() override { return false; }
  // Whether this object may start now: refused by maxRepeat (nothing
  // queued); refused and queued while the direct voice plays (dropped when
  // five requests wait); otherwise LastPlayed becomes now and it may.
  virtual bool TryPlay();

  // Once a frame: a playing direct voice holds everything back; a finished
  // one is released. Then the requests are taken oldest first until a
  // fresh one (now < its time + its object's maxTimeOut), stale ones
  // discarded, and that one is played through its Play (maxRepeat applies
  // anew). At most one request starts per frame.
  static void CheckStack(VTEngine& table);

 protected:
  // Makes the handle the table's direct voice (dropping the previous one
  // without stopping it) and answers it.
  SfxInstance StartDirect(SfxInstance voice);

 private:
  DirectSoundQueue* Queue();
};

class VoiceOver : public DirectPositionedSoundBase {
  VT_TARGET(VoiceOver, DirectPositionedSoundBase)

  // An effect at "vol" on the direct voice when TryPlay allows it.
  SfxInstance Play() override;
};

class DirectPositionedSound : public DirectPositionedSoundBase {
  VT_TARGET(DirectPositionedSound, DirectPositionedSoundBase)
  VT_FIELD(f32, volume_Chanel_FrontLeft, 1.0f)
  VT_FIELD(f32, volume_Chanel_FrontRight, 1.0f)
  VT_FIELD(f32, volume_Chanel_FrontCenter, 1.0f)
  VT_FIELD(f32, volume_Chanel_LowFreqEmiter, 0.0f)
  VT_FIELD(f32, volume_Chanel_RearLeft, 0.0f)
  VT_FIELD(f32, volume_Chanel_RearRight, 0.0f)
  VT_FIELD(f32, volume_Chanel_XtraLeft, 0.0f)
  VT_FIELD(f32, volume_Chanel_XtraRight, 0.0f)

  // An effect at volume 1.0 with the eight levels, on the direct voice when
  // TryPlay allows it.
  SfxInstance Play() override;
};
