#pragma once
// DotmatrixAnimation ("DotmatrixAnimation"): a movie of the table's
// dot-matrix folder and how it plays. The load pass chooses the frame rate
// (a platform rate above 0 overrides "fps": android_fps on platform 3,
// apple_fps on 4, ctr_fps on 6) and has the display's device make the
// movie; every start (ReInit) puts the loop settings on the movie. Only
// LockedFrame is saved.
//
//   filename         VTStr  the movie file (VTDotmatrixAnimationPVP)
//   LockedFrame      int    saved; a playing movie is held on it (-1: none)
//   more_length      float  seconds the last frame stays
//   top              bool   drawn over the interface's messages
//   loop_start, loop_stop, loop_count   s64, unset by default
//   fps              float  15
//   ctr_fps, android_fps, apple_fps     float, unset by default
//   sound            a table sound (SampleBase), started once per run
//   subtitle         MessageBase reference: a message shown with it
//   sound_delay_idx  s64    the frame the sound starts at (at "fps")
//
// A frame rate of 0 or less (skeleton or platform value) plays at the
// default 15. The length (PostInitialize) is n / fps plus a positive
// more_length; with a loop it is the frames up to the end plus the loop's
// repeats, and 1e8 seconds when it repeats for ever (a negative or unset
// loop_count next to a set bound).
//
// The interfaces that list the animation are kept in `interfaces`
// (AddDMI, RemoveDMI).
#include "Engine/VTBasicPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

#include <limits>

class DMInterfaceBase;
class DotMatrixMovie;
class MessageBase;

class VTDotmatrixAnimationPVP : public VTStringPVP {
 public:
  VTStr GetDefinition(int) override { return VTStr::Ref("DotmatrixAnimationSelector()"); }
};

class DotmatrixAnimation : public VTTarget {
  VT_TARGET(DotmatrixAnimation, VTTarget)
  static constexpr s64 kUnset = std::numeric_limits<s64>::min();
  static constexpr f32 kUnsetRate = -std::numeric_limits<f32>::max();
  static constexpr f32 kDefaultFps = 15.0f;
  // The length of an animation that loops for ever.
  static constexpr f32 kEndlessLength = 1.0e8f;

  VT_FIELD(VTStr, filename)
  VT_FIELD(s32, LockedFrame, 0)
  VT_FIELD(f32, more_length, 0.0f)
  VT_FIELD(bool, top, false)
  VT_FIELD(s64, loop_start, kUnset)
  VT_FIELD(s64, loop_stop, kUnset)
  VT_FIELD(s64, loop_count, kUnset)
  VT_FIELD(f32, fps, 15.0f)
  VT_FIELD(f32, ctr_fps, kUnsetRate)
  VT_FIELD(f32, android_fps, kUnsetRate)
  VT_FIELD(f32, apple_fps, kUnsetRate)
  VT_FIELD(VTTarget*, sound, nullptr)  // VTObjectPVPSampleBase
  VT_FIELD(MessageBase*, subtitle, nullptr)
  VT_FIELD(s64, sound_delay_idx, 0)

  void AddToLoadRepository() override;
  // The playing length, from the loaded movie.
  void PostInitialize() override;
  // Prepares the movie for a new start.
  void ReInit();

  void AddDMI(DMInterfaceBase* dmi);
  // Room for that many interfaces to play it at once.
  void ReserveInterfaces(s32 n) { m_interfaces.reserve(n); }
  void RemoveDMI(DMInterfaceBase* dmi);
  const Rv::DynamicArray<DMInterfaceBase*>& GetInterfaces() const { return m_interfaces; }

  // The shown frame for the movie's position: rounded down, 0 below 1, at
  // most the last frame; -1 without a movie or frames.
  s32 ShownFrame() const;
  // The frame the sound starts at: sound_delay_idx at the configured rate,
  // taken to the playing rate.
  s32 SoundFrame() const;
  bool IsPlaying() const;

  DotMatrixMovie* movie = nullptr;
  f32 configuredFps = 15.0f;
  f32 length = 0.0f;

 private:
  Rv::DynamicArray<DMInterfaceBase*> m_interfaces;
};

VT_OBJECT_PVP(VTObjectPVPDotmatrixAnimation, DotmatrixAnimation, "DotmatrixAnimation");
