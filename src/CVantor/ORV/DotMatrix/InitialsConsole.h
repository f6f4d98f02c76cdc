#pragma once
// InitialsConsole ("InitialsConsole", queue 2): the player types initials
// on the display with the menu controls. A wheel of characters runs across
// the display with a selector animation over its middle cell; left and
// right turn it, confirm appends the selected character, the delete
// character "#" (the last of the set, offered only once something is
// entered; drawn as glyph 0xAB) and back remove the last one. With the
// initials complete a blinking confirmation text replaces the wheel, and
// confirming it ends the entry.
//
// The table's logic starts an entry with getInitial, connects `render` to
// a DMING's render signal, shows the texts of `initial` and
// `initialCrusor` (DMING_Text objects, for instance) and hears activated,
// done and deactivated. While the console processes, the table is in
// operator-menu mode 2 and nudging is off; closing sets mode 0 and leaves
// nudging to the table's logic. The table reaches it through
// MenuEntryServices (DotMatrix/MenuEntryServices.h).
//
//   originalProcessEnabled, processEnabled  bool (processing state)
//   Name           VTUcs2  saved  the initials entered so far
//   Pos            int     saved  dots taken off every wheel cell's column
//   X              int     saved  index of the selected offered character
//   Chars          StringBase     the character set, "#" last
//   selectableFont Font           wheel and confirmation text
//   selector       DotmatrixAnimation  drawn over the middle cell
//   char_width 8, selector_width 4 (cells each side), selector_Y 18 (row)
//   Guide1 "Enter Initials", timeout 45: kept for the table's data only
//   initialLenght  3 (at most kMaxInitials)
//   initialDoneTxt "Save?"  key or text of the confirmation
// Slots getInitial, cancel (void), render (PDMING), textPos (Rv::s64: Pos).
// Signals needTextPos (Rv::s64: the wheel turned; the offset from which
// the table's logic brings Pos back to 0), initial, initialCrusor (VTUcs2),
// activated, deactivated, done (void).
//
// Texts while entering, with initialLenght 3: initial " --", "A -", "AB ",
// then "ABC"; initialCrusor "_", "A_", "AB_", then empty. A completed
// entry ends with done, initial (the initials) and deactivated; a cancel
// with initial (empty) and deactivated.
//
// Controls, each frame while processing (right before left, both may act):
//   confirm (the menu's enter mask): "#" deletes, a complete entry is done,
//            otherwise the character is appended;
//   back     (the menu's back mask): deletes (also after a confirm);
//   right    the axis crossing above 0.9 since the previous frame, or a
//            pressed bit of 0x4030; left: below -0.9, or a bit of 0x20C0.
//            Both only while the entry is incomplete.
//
// Safe forms: every wheel index wraps into the offered characters (the
// set may be short), an entry does not start when the set offers nothing,
// initialLenght is held to the entry buffer, and a loaded entry resumes
// from the loaded Name.
#include "DotMatrix/DMING.h"
#include "DotMatrix/DotmatrixAnimation.h"
#include "DotMatrix/VTFont.h"

#include "Values/VTString.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTProcessableTarget.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTUcs2.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

class MenuEntryServices;

VT_OBJECT_PVP(VTObjectPVPStringBase, VTStringBase, "StringBase");

class InitialsConsole : public VTProcessableTarget {
  VT_TARGET(InitialsConsole, VTProcessableTarget)
  static constexpr s32 kMaxInitials = 16;
  static constexpr u16 kDeleteChar = '#';
  static constexpr u16 kDeleteGlyph = 0xAB;
  static constexpr u32 kRightBits = 0x4030;
  static constexpr u32 kLeftBits = 0x20C0;
  static constexpr f32 kAxisThreshold = 0.9f;

  VT_FIELD(VTUcs2, Name)
  VT_FIELD(s32, Pos, 0)
  VT_FIELD(s32, X, 0)
  VT_FIELD(VTStringBase*, Chars, nullptr)
  VT_FIELD(VTFont*, selectableFont, nullptr)
  VT_FIELD(DotmatrixAnimation*, selector, nullptr)
  VT_FIELD(s64, char_width, 8)
  VT_FIELD(s64, selector_width, 4)
  VT_FIELD(s64, selector_Y, 18)
  VT_FIELD(VTUcs2, Guide1, "Enter Initials")
  VT_FIELD(f32, timeout, 45.0f)
  VT_FIELD(s64, initialLenght, 3)
  VT_FIELD(VTUcs2, initialDoneTxt, "Save?")
  VT_SIGNAL(s64, needTextPos)
  VT_SIGNAL(VTUcs2, initial)
  VT_SIGNAL(VTUcs2, initialCrusor)
  VT_SIGNAL(VTVoid, activated)
  VT_SIGNAL(VTVoid, deactivated)
  VT_SIGNAL(VTVoid, done)

  void Initialize() override;
  bool PostLoad() override;
  void Reset() override;
  void Process(f32 dt) override;

  void OngetInitial();
  void Oncancel();
  void OntextPos(const s64& pos);
  void Onrender(const PDMING& d);

  // The characters offered now: the set without its last character while
  // nothing is entered, whole otherwise.
  Rv::PureUcs2 Offered() const;
  // initialLenght held to 0..kMaxInitials.
  s32 Length() const;
  // The initials of the running entry.
  Rv::PureUcs2 Entry() const { return m_entry.view(); }
  const VTUcs2& GetDoneText() const { return m_doneText; }

 private:
  MenuEntryServices* Services();
  void Off();
  void DelChar();
  void Append(u16 c);
  void DisplayInitial();
  void SetNameFromEntry();
  void EnterMenuMode();
  s32 OfferedCount() const { return Offered().length(); }

  Rv::EmbeddedUcs2<kMaxInitials> m_entry;
  VTUcs2 m_doneText;
};
