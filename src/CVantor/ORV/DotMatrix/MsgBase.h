#pragma once
// Runtime messages and their timers: dynamic engine objects, made at run
// time by class name, held through counted holders (VTPtr) and saved
// inline wherever a saved property refers to them (VTDynObjectPVP).
//
// TimerBase ("TimerBase"): decides when a message ends. After: the timer
// ran out; Before: it still runs; Length: its length in seconds. Here
// false, false and 0. No properties.
//
// MsgBase ("MsgBase"): one line of display text for a while. Its
// properties, all saved (StartTime as an offset from the engine time):
//
//   Key        VTStr   identity for replacement in an interface's queue
//   Font       the font of the text (a skeleton object, VTFont)
//   Txt        VTUcs2  the text
//   Timer      dynamic TimerBase: ends the message; none: never
//   Horizontal, Vertical  VTStr  alignment codes
//   StartTime  float   engine time of the start (lowest float: not started)
//   PosX, PosY float   0; PosValid bool
//   ClipOffset 0, ClipWidth 128, ClipLast 0   float: the clip band
//   Length, Width, Height  float  0
//   First      bool    set when queued, cleared by the interface's next pass
//   ReplaceOnly bool   queuing it ends no other message
//
// `layout` holds the laid-out text of Txt in Font (a counted reference
// into the text pool).
//
// Display draws the message (the message classes that draw override it);
// End is the timer's After, false without a timer.
#include "DotMatrix/DotMatrixTextPool.h"
#include "DotMatrix/VTFont.h"

#include "Ball/TableServices.h"
#include "Engine/VTArrayPVP.h"
#include "Engine/VTDynObjectPVP.h"
#include "Engine/VTPtr.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTUcs2.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

#include <limits>

class DotMatrix;

class TimerBase : public VTTarget {
  VT_TARGET(TimerBase, VTTarget)

  virtual bool After() { return false; }
  virtual bool Before() { return false; }
  virtual f32 Length() { return 0.0f; }
};

VT_DYNOBJECT_PVP(VTDynObjectPVPTimerBase, TimerBase, "TimerBase");

// A runtime message is also the ball manager's score text (ScoreTextMessage:
// its text, and no timer).
class MsgBase : public VTTarget, public ScoreTextMessage {
  VT_TARGET(MsgBase, VTTarget)
  static constexpr f32 kNotStarted = -std::numeric_limits<f32>::max();

  VT_FIELD(VTStr, Key)
  VT_FIELD(VTFont*, Font, nullptr)
  VT_FIELD(VTUcs2, Txt)
  VT_FIELD(VTPtr<TimerBase>, Timer)
  VT_FIELD(VTStr, Horizontal)
  VT_FIELD(VTStr, Vertical)
  VT_FIELD(f32, StartTime, kNotStarted)
  VT_FIELD(f32, PosX, 0.0f)
  VT_FIELD(f32, PosY, 0.0f)
  VT_FIELD(bool, PosValid, false)
  VT_FIELD(f32, ClipOffset, 0.0f)
  VT_FIELD(f32, ClipWidth, 128.0f)
  VT_FIELD(f32, ClipLast, 0.0f)
  VT_FIELD(f32, Length, 0.0f)
  VT_FIELD(f32, Width, 0.0f)
  VT_FIELD(f32, Height, 0.0f)
  VT_FIELD(bool, First, false)
  VT_FIELD(bool, ReplaceOnly, false)

  virtual void Display(DotMatrix*) {}
  // ScoreTextMessage.
  void SetText(const VTUcs2& text) override { m_Txt = text; }
  void ClearTimer() override { m_Timer = VTPtr<TimerBase>(); }
  virtual bool End() { return m_Timer ? m_Timer->After() : false; }
  virtual void Align(DotMatrix*) {}
  virtual void Update() {}

  // StartTime is saved as its offset from the engine time (Save writes the
  // offset and keeps the live time) and made absolute again after a load.
  void PreSave() override;
  void Save(DataBufferIOHandler& out, u32 version) override;
  bool PostLoad() override;

  VTDotMatrixTextRef layout;
  f32 fullWidth = 0.0f;
};

VT_DYNOBJECT_PVP(VTDynObjectPVPMsgBase, MsgBase, "MsgBase");

// An interface's message queue: "MsgBase[]" / "[MsgBase]"; two queues are
// equal when they hold the same objects in the same places.
class VTMsgListPVP : public VTArrayPVP<VTPtr<MsgBase>, VTDynObjectPVPMsgBase> {
 public:
  using Array = Rv::DynamicArray<VTPtr<MsgBase>>;
  VT_PVP_OPERATIONS(Array)
  s32 Compare(const Array& a, const Array& b) override {
    if (a.count() != b.count()) return b.count() - a.count();
    for (s32 i = 0; i < a.count(); ++i) {
      if (!(a[i] == b[i])) return 1;
    }
    return 0;
  }
};
