#pragma once
// SampleInterface ("SampleInterface"): starts its sample and can hold the
// started voice, so that table logic can stop it or have it replayed. It is
// processed in the sound queue (3) of the table's frame.
// - "play": "stop" first (which disables processing), then the sample's
//   Play; the voice is held only with forceInstance, otherwise dropped (two
//   "play"s then overlap).
// - "stop": a held voice is stopped (and marked stopped, so that resuming
//   the paused voices leaves it silent) and released; processing is
//   disabled in every case.
// - "playLooped": "stop", then Play, holding the voice.
// - Process: a held voice that has finished is replayed through
//   "playLooped". As that disables processing again, a voice is replayed at
//   most once per enabling.
// - Reset: "stop", then processing back to originalProcessEnabled, so no
//   voice is held afterwards. Destruction releases the held voice without
//   stopping it. The held voice is not saved; the two enabled fields are.
// While "sample" names no sound object the slots that start or check it do
// nothing ("playCheck" answers false).
#include "Sound/SfxInstance.h"

#include "Engine/VTProcessableTarget.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

class SampleBase;

class SampleInterface : public VTProcessableTarget {
  VT_TARGET(SampleInterface, VTProcessableTarget)
  VT_FIELD(VTTarget*, sample)  // a sound object (VTObjectPVPSampleBase)
  VT_FIELD(bool, forceInstance, false)
  VT_SIGNAL(bool, playCheckResult)

  void Onplay();
  void Onstop();
  void OnplayLooped();
  void OnplayCheck();

  void Process(f32 dt) override;
  void Reset() override;

  // The voice it can stop or replay; empty when none is held.
  const SfxInstance& GetHeldVoice() const { return m_voice; }

 private:
  SampleBase* Sound() const;

  SfxInstance m_voice;
};
