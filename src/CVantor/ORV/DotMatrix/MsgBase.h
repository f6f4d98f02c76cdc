#pragma once
// Runtime messages and their timers: dynamic engine objects, made at run
// time by class name, held through counted holders (VTPtr) and saved
// inline wherever a saved property refers to them (VTDynObjectPVP). The
// pooled kinds are in Msg.h (Msg, ScrolledMsg) and MessageTimers.h.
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
//   PosX, PosY float   0; PosValid bool: PosX and PosY are up to date
//   ClipOffset 0, ClipWidth 128, ClipLast 0   float: the clip band
//                      (ClipLast = ClipOffset + ClipWidth once made)
//   Length     float   period of the swing of a text wider than its band
//   Width, Height  float  the layout's size, Width at most 128
//   First      bool    set when queued, cleared by the interface's next pass
//   ReplaceOnly bool   queuing it ends no other message
//
// `layout` holds the laid-out text of Txt in Font (a counted reference
// into the text pool), `fullWidth` its width without the limit of 128.
//
// Alignment codes (Align, at the first draw after a change):
//   Vertical    u / U top, d / D bottom, c / C centred (not rounded),
//               p / P and a number: that row; anything else: row 0.
//   Horizontal  l / L one column inside the band's left end, r / R one
//               column inside its right end (with Width), w / W the last
//               dot on the band's last column, c / C centred (both with
//               fullWidth), p / P and a number: that column; anything
//               else: column 0. The text never starts left of the band.
// Create cuts each code to its first character unless it starts with an
// upper-case P ("Center" becomes "C", "P12" stays whole). The number of a
// p code is read in place, whatever the code's length.
//
// Display: a text that fits (PosX + fullWidth <= ClipLast) is drawn still,
// clipped to the band and the display's rows; a wider one swings from one
// column inside the band's left end (t = 0) to one column inside its right
// end (t = Length / 2) and back, held still at each end for part of each
// half period, clipped to the band and its own rows. With no swing period
// (Length 0 or less) it stays at the start of the band.
//
// Saving: the record holds StartTime as its offset from the engine time
// (the live message keeps its own start time); after a load the engine
// time is added back and the text laid out again, so a restored message
// goes on with the same age, position and band.
#include "DotMatrix/DotMatrixTextPool.h"
#include "DotMatrix/VTFont.h"

#include "Ball/TableServicesInterface.h"
#include "BallManager/ScoreTextMessage.h"
#include "Engine/VTArrayPVP.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTDynObjectPVP.h"
#include "Engine/VTPtr.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTUcs2.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

#include <limits>

class DotMatrix;
class DotmatrixMessageClip;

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
  // Start times below this one are the "not started" default.
  static constexpr f32 kStartedFrom = -1.7014117e38f;
  // Texts wider than this are limited to it in Width.
  static constexpr f32 kMaxWidth = 128.0f;
  // A swing lasts at most this many seconds.
  static constexpr f32 kMaxSwing = 5.0f;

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

  // Initialises a message just made: font, text, timer (required; it is
  // held counted), the alignment codes (cut as above) and the band of the
  // clip (none: the whole width); starts it at the engine time and lays the
  // text out. The swing period is the timer's length, at most 5 seconds.
  void Create(VTFont* font, const VTUcs2& text, TimerBase* timer, const VTStr& horizontal,
              const VTStr& vertical, DotmatrixMessageClip* clip);

  // Draws the message through the display's device (nothing without one).
  virtual void Display(DotMatrix* display);
  // A new text, laid out, aligned again at the next draw; the same text
  // changes nothing. (Also ScoreTextMessage's.)
  void SetText(const VTUcs2& text) override;
  // ScoreTextMessage: the message no longer ends by itself.
  void ClearTimer() override { m_Timer = VTPtr<TimerBase>(); }
  // Whether the message has ended: its timer's After; never without one.
  virtual bool End() { return m_Timer ? m_Timer->After() : false; }
  // Computes PosX and PosY from the codes (see above).
  virtual void Align(DotMatrix* display);
  // Lays Txt out in Font again: layout, fullWidth, Width, Height.
  virtual void Update();

  // StartTime is saved as its offset from the engine time (Save writes the
  // offset and keeps the live time) and made absolute again after a load.
  void Save(DataBufferIOHandler& out, u32 version) override;
  bool PostLoad() override;

  // The engine time (0 without an engine).
  f32 Now() const;

  VTDotMatrixTextRef layout;
  f32 fullWidth = 0.0f;

 protected:
  // drawText of the layout through the display's device.
  void DrawLayout(DotMatrix* display, s32 x, s32 y, s32 clipX, s32 clipY, s32 clipWidth, s32 clipHeight);
  // The display's size, 128 x 32 before it has a device.
  static f32 DisplayWidth(const DotMatrix* display);
  static f32 DisplayHeight(const DotMatrix* display);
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
