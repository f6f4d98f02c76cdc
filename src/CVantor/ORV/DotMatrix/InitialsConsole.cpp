/*
 * Runs the entry of initials as a small state machine: OngetInitial starts it, Process turns menu
 * input into edits once a frame, and Off ends it after a confirmation or a cancel. The characters
 * are edited in m_entry, then copied to m_Name, which the signals and the drawing read, so an edit
 * has to update both. m_X selects a character among those Offered returns, and that set grows by
 * one as soon as m_entry is not empty. Onrender only draws: the wheel while m_Name is short, the
 * confirmation text once it is full.
 */
#include "DotMatrix/InitialsConsole.h"

#include "DotMatrix/DMINGText.h"

#include "Ball/BallNumbers.h"
#include "Ball/TableFrameServices.h"
#include "Ball/TableServicesInterface.h"
#include "DotMatrix/MenuEntryServices.h"
#include "Runtime/VTTable.h"
#include "Sensors/Nudge.h"

#include "Dotmatrix/DotMatrixMovie.h"

#include "Engine/VTEngine.h"

#include <algorithm>
#include <charconv>

// m_entry and m_doneText are not registered as properties, so PostLoad has to rebuild both from
// the ones that are.
VT_REGISTER(InitialsConsole, "InitialsConsole") {
  VT_PROCESSABLE(kVTProcessResources);
  VT_PROP(Name, kVTSavedState);
  VT_PROP(Pos, kVTSavedState);
  VT_PROP(X, kVTSavedState);
  VT_PROP(Chars, kVTSaved);
  VT_PROP(selectableFont, kVTSaved);
  VT_PROP(selector, kVTSaved);
  VT_PROP(char_width, kVTSaved);
  VT_PROP(selector_width, kVTSaved);
  VT_PROP(selector_Y, kVTSaved);
  VT_PROP(Guide1, kVTSaved);
  VT_PROP(timeout, kVTSaved);
  VT_PROP(initialLenght, kVTSaved);
  VT_PROP(initialDoneTxt, kVTSaved);
  r.Slot("getInitial", &Self::OngetInitial);
  r.Slot("render", &Self::Onrender);
  r.Slot("textPos", &Self::OntextPos);
  r.Slot("cancel", &Self::Oncancel);
  VT_SIG(needTextPos);
  VT_SIG(initial);
  VT_SIG(initialCrusor);
  VT_SIG(activated);
  VT_SIG(deactivated);
  VT_SIG(done);
}

namespace {

// What the console asks of its table: through MenuEntryServices when the
// engine implements them, else through the table engine's own parts (the
// controller's input node, the host's operator-menu mode, the nudge
// manager); an engine with neither gives no input and ignores the rest.
MenuEntryServices::MenuInput MenuInputOf(VTEngine* engine) {
  if (MenuEntryServices* services = MenuEntryServices::Of(engine)) return services->GetMenuInput();
  if (VTTable* table = engine ? engine->Services().Get<VTTable>() : nullptr) {
    const Controller::Node& node = table->GetVTController().Record();
    return {node.m_pressed, node.m_sticks[0], node.m_previousSticks[0]};
  }
  return {};
}

// A null engine also ends up here with no services, so the fixed mask is returned without touching
// the engine.
u32 EnterMaskOf(VTEngine* engine) {
  MenuEntryServices* services = MenuEntryServices::Of(engine);
  return services ? services->GetMenuEnterMask() : 1;
}

u32 BackMaskOf(VTEngine* engine) {
  MenuEntryServices* services = MenuEntryServices::Of(engine);
  return services ? services->GetMenuBackMask() : 2;
}

void SetMenuModeOf(VTEngine* engine, s32 mode) {
  if (MenuEntryServices* services = MenuEntryServices::Of(engine)) {
    services->SetOperatorMenuMode(mode);
  } else if (VTTable* table = engine ? engine->Services().Get<VTTable>() : nullptr) {
    if (Table::PlayTable* host = table->GetHost()) host->setOperatorMenuMode(mode, false);
  }
}

void SetNudgeOf(VTEngine* engine, bool on) {
  if (MenuEntryServices* services = MenuEntryServices::Of(engine)) {
    services->SetNudgeEnabled(on);
  } else if (engine) {
    if (NudgeManager* nudge = FindSingleton<NudgeManager>(*engine, "NudgeManager")) nudge->SetEnableNudge(on);
  }
}

// A true modulo: the index wrapped into 0..n-1 (n > 0).
s32 Wrap(s64 index, s32 n) {
  // The remainder takes the sign of the index: -1 with n = 27 gives -1, which becomes 26. The
  // index is 64 bits wide so that adding an offset to m_X cannot overflow.
  const s64 r = index % n;
  return static_cast<s32>(r < 0 ? r + n : r);
}

// Decimal text in a caller's buffer.
struct Decimal {
  // to_chars writes no terminator, so the length comes from the end pointer it returns. The
  // longest s64 takes 20 characters and fits. A view points into this object and must not outlive
  // it.
  explicit Decimal(s64 v) { length = static_cast<s32>(std::to_chars(text, text + sizeof text, v).ptr - text); }
  Rv::PureString view() const { return Rv::PureString(text, length); }
  char text[24];
  s32 length = 0;
};

VTUcs2 Text(const Rv::PureUcs2& units) {
  VTUcs2 text;
  text.Set(units);
  return text;
}

}  // namespace

// --- The character set and the entry.

Rv::PureUcs2 InitialsConsole::Offered() const {
  if (!m_Chars) return {};
  const VTUcs2& set = m_Chars->Get();
  const s32 n = set.length();
  // With the set "ABC#" an empty entry offers 3 characters and a started one 4. The result is a
  // view of the set's own data, and the test keeps an empty set from giving a length of -1.
  if (m_entry.count() == 0) return Rv::PureUcs2(set.data(), n > 0 ? n - 1 : 0);
  return Rv::PureUcs2(set.data(), n);
}

s32 InitialsConsole::Length() const {
  // Clamped while still 64 bits wide, so a huge value becomes 16 instead of being cut to some
  // other number by the cast.
  return static_cast<s32>(std::clamp<s64>(m_initialLenght, 0, kMaxInitials));
}

void InitialsConsole::SetNameFromEntry() { m_Name.Set(m_entry.view()); }

void InitialsConsole::DisplayInitial() {
  const s32 length = Length();
  Rv::EmbeddedUcs2<kMaxInitials + 1> entry;
  Rv::EmbeddedUcs2<kMaxInitials + 1> cursor;
  const s32 n = m_Name.length();
  if (n < length) {
    entry.set(m_Name);
    u16* units = entry.writableData();
    // The next free place stays blank here because the cursor text carries its "_" at the same
    // index. The units are written directly, so the count is set afterwards.
    units[n] = ' ';
    for (s32 i = n + 1; i < length; ++i) units[i] = '-';
    entry.setCount(length);
    cursor.set(m_Name);
    cursor.writableData()[n] = '_';
    cursor.setCount(n + 1);
  } else {
    // A loaded Name may be longer than the buffers: shown whole.
    Raise(initialCrusor, VTUcs2());
    Raise(initial, m_Name);
    return;
  }
  Raise(initialCrusor, Text(cursor.view()));
  Raise(initial, Text(entry.view()));
}

void InitialsConsole::Append(u16 c) {
  if (m_entry.count() >= kMaxInitials) return;
  m_entry.writableData()[m_entry.count()] = c;
  m_entry.setCount(m_entry.count() + 1);
  SetNameFromEntry();
  DisplayInitial();
}

void InitialsConsole::DelChar() {
  if (m_entry.count() > 0) {
    m_entry.setCount(m_entry.count() - 1);
    SetNameFromEntry();
    DisplayInitial();
  }
  // Deleting the only character also withdraws "#". With 26 letters and "#" selected, m_X is 26
  // while only 26 characters remain, so it steps back to 25, the last letter.
  const s32 n = OfferedCount();
  if (m_X == n) m_X = std::max(n - 1, 0);
}

void InitialsConsole::EnterMenuMode() {
  SetNudgeOf(GetEngine(), false);
  SetMenuModeOf(GetEngine(), 2);
}

// Sends whatever m_Name holds, so a cancel must clear it before coming here. The deactivated
// signal goes last, when processing is off and the menu mode is back to 0.
void InitialsConsole::Off() {
  Raise(initial, m_Name);
  DisableProcess();
  SetMenuModeOf(GetEngine(), 0);
  Raise(deactivated);
}

// --- Life cycle.

void InitialsConsole::Initialize() {
  VTProcessableTarget::Initialize();
  m_doneText = DisplayLanguageText(GetEngine(), m_initialDoneTxt);
}

bool InitialsConsole::PostLoad() {
  // The entry goes on from the loaded initials.
  m_entry.set(m_Name);
  // Processing was on in the loaded state, so an entry is under way: the menu mode and the shown
  // texts are set up again without raising activated.
  if (m_processEnabled) {
    EnterMenuMode();
    DisplayInitial();
  }
  m_doneText = DisplayLanguageText(GetEngine(), m_initialDoneTxt);
  return false;
}

void InitialsConsole::Reset() {
  m_entry.setCount(0);
  m_Name.Clear();
  m_Pos = 0;
  m_X = 0;
  if (m_selector) m_selector->ReInit();
  VTProcessableTarget::Reset();
}

// --- Slots.

void InitialsConsole::OngetInitial() {
  // Nothing to offer: no entry (the wheel would have no characters).
  if (!m_Chars || m_Chars->Get().length() < 2) return;
  // m_X is kept from the previous entry. If it was left on "#", it is now one past the offered
  // characters, and Wrap reads it as index 0.
  m_entry.setCount(0);
  m_Name.Clear();
  DisplayInitial();
  EnableProcess();
  if (DotMatrixMovie* movie = m_selector ? m_selector->movie : nullptr) {
    movie->reset();
    movie->playForward(0);
  }
  Raise(activated);
  EnterMenuMode();
}

void InitialsConsole::Oncancel() {
  m_entry.setCount(0);
  m_Name.Clear();
  Off();
}

void InitialsConsole::OntextPos(const s64& pos) { m_Pos = Low32(pos); }

void InitialsConsole::Process(f32) {
  VTEngine* engine = GetEngine();
  const MenuEntryServices::MenuInput in = MenuInputOf(engine);
  const s32 length = Length();
  // The character that fills the entry is only appended; with three initials it takes a fourth
  // confirm to raise done. The length is tested before appending for that reason.
  if ((in.pressed & EnterMaskOf(engine)) != 0) {
    const Rv::PureUcs2 offered = Offered();
    if (offered.length() > 0) {
      const u16 c = offered[Wrap(m_X, offered.length())];
      if (c == kDeleteChar) {
        DelChar();
      } else if (m_entry.count() >= length) {
        Raise(done);
        Off();
      } else {
        Append(c);
      }
    }
  }
  if ((in.pressed & BackMaskOf(engine)) != 0) DelChar();
  // Only the crossing counts: 0.5 then 0.95 turns the wheel one cell, and holding 0.95 does not
  // turn it again.
  const bool right = (in.previousAxis <= kAxisThreshold && in.axis > kAxisThreshold) || (in.pressed & kRightBits) != 0;
  const bool left = (in.previousAxis >= -kAxisThreshold && in.axis < -kAxisThreshold) || (in.pressed & kLeftBits) != 0;
  if (right && m_entry.count() < length) {
    const s32 n = OfferedCount();
    // Comparing with >= also brings an index beyond the offered characters back to 0.
    if (n > 0) m_X = m_X + 1 >= n ? 0 : m_X + 1;
    // The new character at the middle would jump from column 40 to 32. With Pos at -8 it is first
    // drawn at 40 again, and slides into place as Pos returns to 0.
    Raise(needTextPos, -m_char_width);
  }
  if (left && m_entry.count() < length) {
    const s32 n = OfferedCount();
    if (n > 0) m_X = m_X - 1 < 0 ? n - 1 : m_X - 1;
    Raise(needTextPos, m_char_width);
  }
}

void InitialsConsole::Onrender(const PDMING& d) {
  DMING* dming = d.Get();
  if (!dming) return;
  const s32 cell = Low32(m_char_width);
  // The wheel is at most as wide as the display has columns.
  const s32 side = std::clamp(Low32(m_selector_width), 0, 128);
  const s32 row = Low32(m_selector_Y);
  // With the defaults this is 8 * (2 * 4 + 1) = 72 columns, the clip width of the wheel.
  const s32 window = static_cast<s32>(static_cast<s64>(cell) * (2 * side + 1));
  const Decimal rowText(row);
  if (m_Name.length() >= Length()) {
    dming->TextAt(Rv::PureString("C"), rowText.view(), m_doneText, m_selectableFont, true, window, 32, 0, 1.0f);
  } else {
    const Rv::PureUcs2 offered = Offered();
    const s32 n = offered.length();
    // Two more cells are drawn on each side than the window shows, so a wheel shifted by Pos
    // leaves no gap at the edges; the clip cuts the rest. The test of n keeps Wrap from dividing
    // by zero.
    for (s32 k = -(side + 2); n > 0 && k <= side + 2; ++k) {
      u16 c = offered[Wrap(static_cast<s64>(m_X) + k, n)];
      s64 x = static_cast<s64>(cell) * (k + side) - m_Pos;
      if (c == kDeleteChar) {
        c = kDeleteGlyph;
        x -= 3;
      }
      dming->DrawTextXYClip(Decimal(x).view(), rowText.view(), VTUcs2::Ref(&c, 1), m_selectableFont, 0, 0, window,
                            32);
    }
  }
  // Drawn in both cases, half a cell left of the middle cell: 4 * 8 - 4 = column 28 by default.
  dming->DrawAnimXY(m_selector, side * cell - cell / 2, row);
}
