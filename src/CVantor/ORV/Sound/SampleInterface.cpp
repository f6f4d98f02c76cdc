/*
 * Passes the table's sound slots on to the chosen sample and keeps at most one voice in m_voice. A
 * start looks the sample up before it calls Onstop, so without a sample a held voice plays on.
 * Once a sample is found the old voice is gone, even if the new start is refused.
 */
#include "Sound/SampleInterface.h"

#include "Sound/Sample.h"

VT_REGISTER(SampleInterface, "SampleInterface") {
  VT_PROCESSABLE(kVTProcessSamples);
  VT_PROP_AS(sample, VTObjectPVPSampleBase, kVTNotSaved);
  VT_PROP(forceInstance, kVTNotSaved);
  r.Slot("play", &Self::Onplay);
  r.Slot("stop", &Self::Onstop);
  r.Slot("playLooped", &Self::OnplayLooped);
  r.Slot("playCheck", &Self::OnplayCheck);
  VT_SIG(playCheckResult);
}

SampleBase* SampleInterface::Sound() const { return dynamic_cast<SampleBase*>(m_sample); }

void SampleInterface::Onplay() {
  SampleBase* sound = Sound();
  if (!sound) return;
  Onstop();
  SfxInstance voice = sound->Play();
  if (m_forceInstance) m_voice = static_cast<SfxInstance&&>(voice);
}

void SampleInterface::Onstop() {
  if (m_voice) {
    m_voice.stop();
    m_voice.release();
  }
  DisableProcess();
}

void SampleInterface::OnplayLooped() {
  SampleBase* sound = Sound();
  if (!sound) return;
  Onstop();
  m_voice = sound->Play();
}

void SampleInterface::OnplayCheck() {
  SampleBase* sound = Sound();
  Raise(playCheckResult, sound && sound->CheckPlayability());
}

void SampleInterface::Process(f32) {
  // A replay that the sample refused leaves m_voice empty, so enabling processing again does not
  // revive the loop.
  if (!m_voice || m_voice.isPlaying()) return;
  OnplayLooped();
}

void SampleInterface::Reset() {
  Onstop();
  VTProcessableTarget::Reset();
}
