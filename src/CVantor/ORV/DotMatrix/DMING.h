#pragma once
// Immediate drawing on the display.
//
// DMING_Interface ("DMING_Interface", base "DMInterfaceBase"): the kind of
// interface that draws on request; it adds nothing to its base. The render
// signal names it: "PDMING_Interface".
//
// DMING ("DMING", base "DMING_Interface"): while it is on, the display
// object gives it its turn in priority order like any interface; on each
// turn it emits `render` with itself, and whatever is connected (texts,
// animations, the initials console, routing nodes in front of several of
// them) draws through TextAt, DrawTextXYClip and DrawAnimXY during that
// call. Its Display answers stopProcess (true by default): a DMING that is
// on hides the interfaces below it, drawn on or not.
//
//   StartTime  float  saved  engine time of the last setOn: the origin of
//                            the scrolling of TextAt
//   slots  setOn (void): listed, StartTime stamped (again when on already)
//          setOff (void), setStopProcess (bool)
//   signal render (PDMING_Interface)
//
// Initialization switches it off whatever the skeleton's Run says, takes
// its priority from the owner's priority plus priorityDelta (priorityDelta
// alone without an owner) and keeps a snapshot of Priority, Run and
// StartTime that a table reset loads back (ResetSnapshot.h): a reset
// leaves it off.
//
// Blinking: the turn counter runs from initialization on (across setOff
// and setOn); a blinking text shows while (turns / 10) is odd, so it is
// hidden on turns 1 to 9, shown on 10 to 19, hidden on 20 to 29, ...
//
// Position codes of TextAt (either case; only the first kMaxCodeLength
// characters count):
//   x: an integer (C rules, base 0: 12, -5, 0x10) is used as it is;
//      "L" 0; "R" 128 - width; "C" (clipWidth - width) / 2; "R" and "C"
//      at least rightXLimit when that is not 0; anything else, or a
//      negative result of "R" or "C", gives 0.
//   y: an integer as it is; "U" or "T" 0; "D" or "B" 32 - height;
//      anything else puts the text far above the display (not drawn).
// A text narrower than clipWidth stands still (and blinks when asked); a
// text at least as wide scrolls back and forth inside its window once per
// period, starting (at setOn) and resting at its start and its end:
//   offset = Round((clipWidth - width) * (clamp(1.2 cos(2 pi t / period),
//            -1, 1) - 1) / 2),  t = engine time - StartTime,
// drawn at x - offset, clipped to (x, y, clipWidth, clipHeight). A period
// of 0 keeps the start in view.
#include "DotMatrix/DMInterfaceBase.h"
#include "DotMatrix/ResetSnapshot.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTypeWords.h"
#include "Engine/VTUcs2.h"

#include "rv/PureString.h"
#include "rv/Types.h"

class DMING;
class DotMatrix;
class DotmatrixAnimation;
class VTFont;

class DMING_Interface : public DMInterfaceBase {
  VT_TARGET(DMING_Interface, DMInterfaceBase)
};

// What `render` carries: the interface that draws now.
struct PDMING_Interface {
  DMING_Interface* object = nullptr;
};
template <>
struct VTValueType<PDMING_Interface> {
  static constexpr const char* kName = "PDMING_Interface";
};
// The word of the routing nodes over it ("ReplicatorDMING_Interface").
template <>
struct VTTypeWord<PDMING_Interface> {
  static constexpr const char* kWord = "DMING_Interface";
};

// The same pointer as the receivers' slots take it ("PDMING"). A DMING
// raises its render signal with one of these, so that a receiver's slot
// reads the record it was given; signals of "PDMING_Interface" may be
// connected to slots of "PDMING" (VTTarget::AllowConnection).
struct PDMING : PDMING_Interface {
  // The drawing interface, or null when the pointer is none or no DMING.
  DMING* Get() const;
};
template <>
struct VTValueType<PDMING> {
  static constexpr const char* kName = "PDMING";
};
// The word of the routing nodes over it ("CaseDMING").
template <>
struct VTTypeWord<PDMING> {
  static constexpr const char* kWord = "DMING";
};

class DMING : public DMING_Interface {
  VT_TARGET(DMING, DMING_Interface)
  VT_FIELD(f32, StartTime, 0.0f)
  VT_SIGNAL(PDMING_Interface, render)

  static constexpr s32 kMaxCodeLength = 16;
  // The x a code gives before the codes are read, and the y of an
  // unrecognised vertical code.
  static constexpr s32 kUnplaced = -9999999;

  void Initialize() override;
  // Priority, Run and StartTime from the snapshot; the interface list
  // follows the restored Run (so a reset takes it off the list).
  void Reset() override;
  // The current priority passed to OnsetPriority (the list re-sorted when
  // it is on).
  void DMInit(DotMatrix* display) override;
  bool Display(DotMatrix* display) override;

  void OnsetOn();
  void SlotHandlersetOff() { Off(); }
  void OnsetStopProcess(const bool& stop) { m_stopProcess = stop; }

  // --- Drawing, for the receivers of `render` (during the Display call;
  // outside it nothing is drawn).
  void TextAt(const Rv::PureString& xCode, const Rv::PureString& yCode, const VTUcs2& text, VTFont* font, bool blink,
              s32 clipWidth, s32 clipHeight, s32 rightXLimit, f32 period);
  // The text at the integers x and y (0 for a text that is no number),
  // clipped to the rectangle.
  void DrawTextXYClip(const Rv::PureString& x, const Rv::PureString& y, const VTUcs2& text, VTFont* font, s32 clipX,
                      s32 clipY, s32 clipWidth, s32 clipHeight);
  // The animation's current frame (rounded down, held at the first and
  // the last) at (x, y); the movie is neither started nor advanced.
  // Nothing without a movie or frames.
  void DrawAnimXY(DotmatrixAnimation* animation, s32 x, s32 y);

  // The placement rules of TextAt, for a text w wide and h high.
  static s32 PlaceX(const Rv::PureString& code, s32 w, s32 clipWidth, s32 rightXLimit);
  static s32 PlaceY(const Rv::PureString& code, s32 h);
  // The scrolling offset t seconds after setOn.
  static s32 ScrollOffset(f32 t, f32 period, s32 clipWidth, s32 w);

  DotMatrix* GetCurrentDisplay() const { return m_currentDisplay; }
  bool IsBlinkVisible() const { return m_blinkVisible; }
  s32 GetDisplayCount() const { return m_displayCount; }
  const ResetSnapshot& GetInitialState() const { return m_initialState; }

 private:
  DotMatrix* m_currentDisplay = nullptr;
  bool m_blinkVisible = true;
  s32 m_displayCount = 0;
  ResetSnapshot m_initialState;
};

// The display-language rule of display texts: the text looked up as a key
// of the table's string tables, in English unless the engine's localize
// flag is on and the host enables localization; a text that is no key
// comes back as it is (so does every text without a host).
VTUcs2 DisplayLanguageText(VTEngine* engine, const VTUcs2& text);
