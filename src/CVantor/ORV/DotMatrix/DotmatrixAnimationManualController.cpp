/*
 * Turns slot calls into direct operations on one animation and its movie, and answers the
 * questions by raising signals. The slots that start or rewind run the animation's ReInit before
 * the movie's reset, so the loop settings are in place when playing begins. Locking never touches
 * the movie: it writes LockedFrame on the animation, and the next ReInit sets that back to -1.
 */
#include "DotMatrix/DotmatrixAnimationManualController.h"

#include "Dotmatrix/DotMatrixMovie.h"

#include <cmath>

VT_REGISTER(DotmatrixAnimationManualController, "DotmatrixAnimationManualController") {
  VT_PROP_AS(anim, VTObjectPVPDotmatrixAnimation, kVTSaved);
  r.Slot("play", &Self::Onplay);
  r.Slot("stop", &Self::Onstop);
  r.Slot("isRolls", &Self::OnisRolls);
  r.Slot("getNumFrames", &Self::OngetNumFrames);
  r.Slot("getCurrFrameIdx", &Self::OngetCurrFrameIdx);
  r.Slot("playAt", &Self::OnplayAt);
  r.Slot("Reset", &Self::OnReset);
  r.Slot("lockCurrentFrame_onCurrentDMI", &Self::OnlockCurrentFrame);
  r.Slot("lockFrame_onCurrentDMI", &Self::OnlockFrame);
  r.Slot("unLockCurrentFrame_onCurrentDMI", &Self::OnunLockCurrentFrame);
  VT_SIG(rolls);
  VT_SIG(numFrames);
  VT_SIG(curFrameIdx);
}

namespace {
// Drops the high half without a range check: 4294967301 becomes 5, while -1 stays -1, the value
// that means no lock.
s32 low32(s64 v) { return static_cast<s32>(static_cast<u32>(static_cast<u64>(v))); }
}  // namespace

s32 DotmatrixAnimationManualController::CurrentFrame() const {
  const DotMatrixMovie* m = Movie();
  if (!m) return 0;
  const f64 floored = std::floor(static_cast<f64>(m->m_position));
  if (!(floored >= 1.0)) return 0;  // also not-a-number
  // Compared as f64 before the cast, so a position too large for an int never reaches it. With 10
  // frames, a position of 3.7 gives 3 and 12.0 gives 9.
  if (floored >= static_cast<f64>(m->frameCount())) return m->frameCount() - 1;
  return static_cast<s32>(floored);
}

void DotmatrixAnimationManualController::Onstop() {
  if (DotMatrixMovie* m = Movie(); m && m->isPlaying()) m->stop();
}

void DotmatrixAnimationManualController::OnisRolls() {
  const DotMatrixMovie* m = Movie();
  Raise(rolls, m && m->isPlaying());
}

void DotmatrixAnimationManualController::OngetNumFrames() {
  const DotMatrixMovie* m = Movie();
  Raise(numFrames, static_cast<s64>(m ? m->frameCount() : 0));
}

void DotmatrixAnimationManualController::OngetCurrFrameIdx() { Raise(curFrameIdx, static_cast<s64>(CurrentFrame())); }

void DotmatrixAnimationManualController::OnplayAt(const s64& frame) {
  DotMatrixMovie* m = Movie();
  if (!m) return;
  // Also drops a lock set earlier, as ReInit puts LockedFrame back to -1; a caller that wants one
  // has to lock again afterwards.
  m_anim->ReInit();
  m->reset();
  m->playForward(low32(frame));
}

void DotmatrixAnimationManualController::OnReset() {
  DotMatrixMovie* m = Movie();
  if (!m) return;
  m_anim->ReInit();
  m->reset();
}

void DotmatrixAnimationManualController::OnlockCurrentFrame() {
  if (m_anim) m_anim->SetLockedFrame(CurrentFrame());
}

void DotmatrixAnimationManualController::OnlockFrame(const s64& frame) {
  if (m_anim) m_anim->SetLockedFrame(low32(frame));
}

void DotmatrixAnimationManualController::OnunLockCurrentFrame() {
  if (m_anim) m_anim->SetLockedFrame(-1);
}
