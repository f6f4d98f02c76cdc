#include "DotMatrix/DotmatrixAnimation.h"
#include "Runtime/DotMatrixTableServices.h"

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

namespace {

// A usable frame rate: the default for 0, negative or not-a-number.
f32 usableRate(f32 fps) { return fps > 0.0f ? fps : DotmatrixAnimation::kDefaultFps; }

// The low 32 bits of a skeleton integer.
s32 low32(s64 v) { return static_cast<s32>(static_cast<u32>(static_cast<u64>(v))); }

// A loop bound on n frames: a negative bound counts from past the end
// (n - b), and every bound at or beyond the end lands on the last frame.
s32 loopBound(s32 b, s32 n) {
  s64 v = b;
  if (v < 0) v = static_cast<s64>(n) - v;
  if (v >= n) v = static_cast<s64>(n) - 1;
  return static_cast<s32>(v);
}

}  // namespace

void DotmatrixAnimation::AddToLoadRepository() {
  m_fps = usableRate(m_fps);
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
  const f32 fps = usableRate(m_fps);
  const s64 n = movie ? movie->frameCount() : 0;
  length = static_cast<f32>(n) / fps;
  if (m_more_length > 0.0f) length += m_more_length;
  if (m_loop_start == kUnset && m_loop_stop == kUnset && m_loop_count == kUnset) return;
  if (m_loop_count < 0) {
    length = kEndlessLength;
    return;
  }
  // An unset bound counts as 0 (the low bits of the unset value).
  s64 s = low32(m_loop_start);
  s64 e = low32(m_loop_stop);
  if (s < 0) s = n;
  if (e < 0) e = n;
  const s64 span = e - s + 1;
  const s64 frames = (n - s) + span * m_loop_count;
  length = static_cast<f32>(frames) / fps;
}

void DotmatrixAnimation::ReInit() {
  m_LockedFrame = -1;
  if (!movie) return;
  const s32 n = movie->frameCount();
  if (m_more_length != 0.0f) {
    // The last frame repeats once per frame time (for ever when negative);
    // the count is kept within an int.
    const f64 repeats = static_cast<f64>(m_more_length) * usableRate(m_fps);
    const s32 count = !(repeats == repeats)      ? 0
                      : repeats >= 2147483647.0  ? 2147483647
                      : repeats <= -2147483648.0 ? -2147483647 - 1
                                                 : static_cast<s32>(repeats);
    movie->setLoop(n - 1, n - 1, count);
  }
  if (m_loop_start == kUnset && m_loop_stop == kUnset && m_loop_count == kUnset) return;
  const s32 count = m_loop_count == kUnset ? 0 : low32(m_loop_count);
  movie->setLoop(loopBound(low32(m_loop_start), n), loopBound(m_loop_stop == kUnset ? 0 : low32(m_loop_stop), n),
                 count);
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
  const f32 rate = usableRate(configuredFps) / usableRate(m_fps);
  const f32 frame = static_cast<f32>(m_sound_delay_idx) * rate + 0.5f;
  // Kept within an int (a frame beyond the movie never comes).
  if (!(frame > -2147483648.0f)) return -2147483647 - 1;
  if (frame >= 2147483647.0f) return 2147483647;
  return static_cast<s32>(frame);
}
