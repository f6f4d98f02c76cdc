#pragma once
// DotmatrixAnimationManualController ("DotmatrixAnimationManualController"):
// drives one animation ("anim", saved) by hand, on the animation and its
// movie directly, so what it does shows on every interface playing it.
//
// Slots: play (does nothing; a movie starts with playAt), stop (a playing
// movie goes to the device's stopped list), isRolls, getNumFrames and
// getCurrFrameIdx (answered by the signals rolls, numFrames, curFrameIdx),
// playAt(frame) (ReInit, rewind, play from the frame), Reset (ReInit and
// rewind; a stopped movie stays stopped), lockCurrentFrame_onCurrentDMI,
// lockFrame_onCurrentDMI(frame) (LockedFrame, unchecked) and
// unLockCurrentFrame_onCurrentDMI (LockedFrame -1).
//
// The current frame: the position rounded down, 0 below 1, at most the last
// frame. Without an animation or a movie the slots do nothing, and the
// questions are answered with false / 0.
#include "DotMatrix/DotmatrixAnimation.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

class DotmatrixAnimationManualController : public VTTarget {
  VT_TARGET(DotmatrixAnimationManualController, VTTarget)

  VT_FIELD(DotmatrixAnimation*, anim, nullptr)
  VT_SIGNAL(bool, rolls)
  VT_SIGNAL(s64, numFrames)
  VT_SIGNAL(s64, curFrameIdx)

  void Initialize() override {}

  void Onplay() {}
  void Onstop();
  void OnisRolls();
  void OngetNumFrames();
  void OngetCurrFrameIdx();
  void OnplayAt(const s64& frame);
  void OnReset();
  void OnlockCurrentFrame();
  void OnlockFrame(const s64& frame);
  void OnunLockCurrentFrame();

  // The current frame of the movie (0 without one).
  s32 CurrentFrame() const;

 private:
  DotMatrixMovie* Movie() const { return m_anim ? m_anim->movie : nullptr; }
};
