#pragma once
// The runtime messages that templates make, each from a pool of its own
// class (blocks reused without limit, the spare ones freed by the engine's
// global memory clean-up):
//
// Msg ("Msg", base MsgBase): a text placed by its alignment codes in a
// clip band, swinging when it is wider than the band, ended by its timer.
// Made by class name, then initialised with MsgBase::Create.
//
// ScrolledMsg ("ScrolledMsg", base MsgBase): a text that enters at the
// display's right edge and leaves at its left edge, then ends. Its own
// properties:
//
//   Clip_X, Clip_Y, Clip_Width, Clip_Height  IntNumber references (saved
//              with the state): the clip rectangle, read (low 32 bits) at
//              every draw; none gives 0, 0, 128, 32
//   Speed      float  a positive speed is in dots per sixtieth of a second
//              on the reference text; a negative one is the crossing time
//              in seconds, negated; 0 never ends
//   FullTime   float  the crossing time: -Speed, or (engWidth + 128) /
//              Speed / 60
//   EngMsg     VTUcs2 the reference text whose width sets FullTime
//   End        bool   cleared when made
//
// engWidth (the reference text's laid-out width) and yOffset (rows below
// the vertical centre) are not saved: a message restored before its first
// draw is centred.
//
// Its first dot moves steadily from column 128 at the start to column
// -fullWidth after FullTime: every text of one template crosses in the
// same time, whatever its own width. A message still at its default start
// time never ends.
#include "DotMatrix/MsgBase.h"

#include "Values/Number.h"
#include "Values/NumberReference.h"

#include "Engine/ObjectPool.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTUcs2.h"

#include "rv/Types.h"

class Msg : public MsgBase, public PooledObject<Msg> {
  VT_TARGET(Msg, MsgBase)
  using PooledObject<Msg>::operator new;
  using PooledObject<Msg>::operator delete;
  using MsgBase::Create;

  // Frees the spare blocks of the pool.
  static void CleanupGlobalMemory() { GetObjectPool().Shutdown(); }
};

class ScrolledMsg : public MsgBase, public PooledObject<ScrolledMsg> {
  VT_TARGET(ScrolledMsg, MsgBase)
  using PooledObject<ScrolledMsg>::operator new;
  using PooledObject<ScrolledMsg>::operator delete;

  VT_FIELD(IntNumber*, Clip_X, nullptr)
  VT_FIELD(IntNumber*, Clip_Y, nullptr)
  VT_FIELD(IntNumber*, Clip_Width, nullptr)
  VT_FIELD(IntNumber*, Clip_Height, nullptr)
  VT_FIELD(f32, Speed, 0.0f)
  VT_FIELD(f32, FullTime, 0.0f)
  VT_FIELD(VTUcs2, EngMsg)
  VT_FIELD(bool, End, false)

  // Initialises a message just made: the clip numbers (each may be none),
  // font, text, speed, reference text and vertical offset; lays both texts
  // out and starts it at the engine time.
  void Create(VTFont* font, const VTUcs2& text, f32 speed, const VTUcs2& engText, s32 yOffsetRows,
              IntNumber* clipX, IntNumber* clipY, IntNumber* clipWidth, IntNumber* clipHeight);

  void Display(DotMatrix* display) override;
  // True once FullTime has passed since the start.
  bool End() override;
  // PosX at the right edge, PosY centred plus yOffset.
  void Align(DotMatrix* display) override;
  // MsgBase's, then engWidth.
  void Update() override;

  static void CleanupGlobalMemory() { GetObjectPool().Shutdown(); }

  f32 engWidth = 0.0f;
  s32 yOffset = 0;
};
