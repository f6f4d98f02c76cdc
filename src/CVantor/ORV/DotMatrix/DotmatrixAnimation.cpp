#include "DotMatrix/DotmatrixAnimation.h"

#include "DotMatrix/DMInterfaceBase.h"
#include "DotMatrix/DotMatrix.h"
#include "DotMatrix/MessageBase.h"

#include "Ball/SampleServices.h"

#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixMovie.h"

VT_REGISTER(DotmatrixAnimation, "DotmatrixAnimation") {
  VT_PROP_AS(filename, VTDotmatrixAnimationPVP, kVTNotSaved);
  VT_PROP(LockedFrame, kVTSavedState);
  VT_PROP(more_length, kVTNotSaved);
  VT_PROP(top, kVTNotSaved);
  VT_PROP(loop_start, kVTNotSaved);
  VT_PROP(loop_stop, kVTNotSaved);
  VT_PROP(loop_count, kVTNotSaved);
  VT_PROP(fps, kVTNotSaved);
  VT_PROP(ctr_fps, kVTNotSaved);
  VT_PROP(android_fps, kVTNotSaved);
  VT_PROP(apple_fps, kVTNotSaved);
  VT_PROP_AS(sound, VTObjectPVPSampleBase, kVTNotSaved);
  VT_PROP(subtitle, kVTNotSaved);
  VT_PROP(sound_delay_idx, kVTNotSaved);
}

void DotmatrixAnimation::AddToLoadRepository() {
  configuredFps = m_fps;
  DotMatrixTableServices* table = DotMatrixTableServices::Of(GetEngine());
  const s32 platform = table ? table->GetPlatform() : 4;
  f32 candidate = 0.0f;
  if (platform == 3) candidate = m_android_fps;
  if (platform == 4) candidate = m_apple_fps;
  if (platform == 6) candidate = m_ctr_fps;
  if (candidate > 0.0f) m_fps = candidate;
  DotMatrix* display = DotMatrix::Of(GetEngine());
  DotMatrixDevice* device = display ? display->GetDevice() : nullptr;
  if (device && !movie) movie = device->createMovie(m_filename, m_fps);
}

void DotmatrixAnimation::PostInitialize() {
  const s64 n = movie ? movie->frameCount() : 0;
  length = m_fps != 0.0f ? static_cast<f32>(n) / m_fps : 0.0f;
  if (m_more_length > 0.0f) length += m_more_length;
  if (m_loop_start == kUnset && m_loop_stop == kUnset && m_loop_count == kUnset) return;
  if (m_loop_count < 0) {
    length = 1.0e8f;
    return;
  }
  s32 s = m_loop_start == kUnset ? 0 : static_cast<s32>(m_loop_start);
  s32 e = m_loop_stop == kUnset ? 0 : static_cast<s32>(m_loop_stop);
  if (s < 0) s = static_cast<s32>(n);
  if (e < 0) e = static_cast<s32>(n);
  const s64 span = static_cast<s64>(e) - s + 1;
  const s64 frames = (n - s) + span * m_loop_count;
  length = m_fps != 0.0f ? static_cast<f32>(frames) / m_fps : 0.0f;
}

void DotmatrixAnimation::ReInit() {
  m_LockedFrame = -1;
  if (!movie) return;
  const s32 n = movie->frameCount();
  if (m_more_length != 0.0f) {
    const s32 repeats = static_cast<s32>(m_more_length * m_fps);
    movie->setLoop(n - 1, n - 1, repeats);
  }
  if (m_loop_start == kUnset && m_loop_stop == kUnset && m_loop_count == kUnset) return;
  const s32 count = m_loop_count == kUnset ? 0 : static_cast<s32>(m_loop_count);
  s32 s = static_cast<s32>(m_loop_start);
  if (s < 0) s = n - s;
  if (s >= n) s = n - 1;
  s32 e = m_loop_stop == kUnset ? 0 : static_cast<s32>(m_loop_stop);
  if (e < 0) e = n - e;
  if (e >= n) e = n - 1;
  movie->setLoop(s, e, count);
}

void DotmatrixAnimation::AddDMI(DMInterfaceBase* dmi) {
  if (dmi && m_interfaces.indexOf(dmi) < 0) m_interfaces.add(dmi);
}

void DotmatrixAnimation::RemoveDMI(DMInterfaceBase* dmi) {
  const s32 at = m_interfaces.indexOf(dmi);
  if (at >= 0) m_interfaces.removeAt(at);
}

bool DotmatrixAnimation::IsPlaying() const { return movie && movie->isPlaying(); }

s32 DotmatrixAnimation::ShownFrame() const {
  if (!movie || movie->frameCount() == 0) return -1;
  const f32 position = movie->m_position;
  if (!(position >= 1.0f)) return 0;
  const s32 last = movie->frameCount() - 1;
  return position >= static_cast<f32>(last) ? last : static_cast<s32>(position);
}

s32 DotmatrixAnimation::SoundFrame() const {
  const f32 rate = m_fps != 0.0f ? configuredFps / m_fps : 1.0f;
  return static_cast<s32>(static_cast<f32>(m_sound_delay_idx) * rate + 0.5f);
}
