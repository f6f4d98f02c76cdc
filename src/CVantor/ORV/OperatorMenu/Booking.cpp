/*
 * Turns stored bookkeeping values into the text of the operator menu's audit pages. Render asks
 * GetValue, which takes a pair from the settings handler, picks the since-reset or the all-time
 * half by the table-wide switch, and hands it to the virtual Convert for formatting. Plain audits
 * differ just in Convert or in their default, while averages and percentages replace GetValue and
 * compute from two other audits. An audit needs Bind before it can show stored values.
 */
#include "OperatorMenu/Booking.h"

#include "OperatorMenu/GUIDisplay.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTInterface.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/Format.h"

#include <cmath>

VT_REGISTER(Booking, "Booking") {
  VT_PROP(statRank, kVTNotSaved);
  VT_PROP(measurement, kVTNotSaved);
}
VT_REGISTER(BookingINT, "BookingINT") {}
VT_REGISTER(BookingString, "BookingString") {}
VT_REGISTER(BookingTIME, "BookingTIME") {}
VT_REGISTER(BookingAverage, "BookingAverage") {
  // References to other audits, not numbers: the quotient is worked out each time the value is
  // shown.
  VT_PROP(summa, kVTSaved);
  VT_PROP(count, kVTSaved);
}
VT_REGISTER(BookingPercent, "BookingPercent") {
  VT_PROP(part, kVTSaved);
  VT_PROP(total, kVTSaved);
}

namespace {

VTUcs2 FromView(const Rv::PureUcs2& view) {
  VTUcs2 text;
  text.Set(view);
  return text;
}

VTUcs2 Dashes() {
  static const u16 kDashes[] = {'-', '-'};
  return FromView(Rv::PureUcs2(kDashes, 2));
}

// Both values of a pair as floats, the one the switch selects.
bool SelectedFloat(Booking* audit, bool allTime, f32& out) {
  if (!audit) return false;
  const BookingValuePair pair = audit->Get();
  out = (allTime ? pair.second : pair.first).AsFloat();
  // On a missing value out holds the mark itself, so callers must test the result before they use
  // it.
  return out != Booking::kMissing;
}

}  // namespace

void Booking::Initialize() {
  GUIFolderElement::Initialize();
  if (m_measurement.length() > 0) {
    if (VTInterface* host = VTInterface::m_Instance) host->RegisterStringU16(m_measurement);
  }
}

VTUcs2 Booking::GetTag() {
  VTUcs2 tag;
  // An audit outside a folder has an empty tag.
  if (!m_parent) return tag;
  const VTUcs2 parentTag = m_parent->GetTag();
  Rv::EmbeddedUcs2<2048> text;
  // The number is asked of the parent at each call, not kept here. With a parent tag of "B" and
  // position 3 the tag is "B03".
  text.format(Rv::PureString("%n%n"), static_cast<const Rv::PureUcs2&>(parentTag),
              Rv::fs32(2, Rv::alignZeros, m_parent->GetAct()));
  tag.Set(text.view());
  return tag;
}

bool Booking::AllTime() { return SettingsTableOf(GetEngine()).GetAllTimeAudits(); }

bool Booking::Enter() {
  SettingsTable& table = SettingsTableOf(GetEngine());
  // No audit caches the switch; AllTime reads it anew, so the next Render shows the other half of
  // the pair.
  table.SetAllTimeAudits(!table.GetAllTimeAudits());
  return true;
}

BookingValuePair Booking::Get() {
  if (!m_handler) return BookingValuePair{};
  return m_handler->GetBooking(this);
}

VTUcs2 Booking::Convert(const BookingValue& value) { return value.AsStr(); }

VTUcs2 Booking::GetValue() {
  const BookingValuePair pair = Get();
  // Convert is virtual, so a class that only formats differently, such as BookingTIME, need not
  // replace this method.
  return Convert(AllTime() ? pair.second : pair.first);
}

VTUcs2 Booking::Sec2Time(VTEngine* engine, f32 seconds) {
  // Whole seconds first, so that a remainder of 59.5 s carries into the
  // minutes; negative and unreadable times show as zero.
  f64 rounded = std::floor(static_cast<f64>(seconds) + 0.5);
  // Written as a negated test so that a NaN, for which every comparison is false, also becomes 0.
  if (!(rounded > 0.0)) rounded = 0.0;
  // Limited to the largest s32 before the cast, because converting a double outside the range of
  // the integer type is undefined.
  if (rounded > 2147483647.0) rounded = 2147483647.0;
  const s32 t = static_cast<s32>(rounded);
  // For 93784 s: 1 day, 26 - 24 = 2 hours, 1563 - 1560 = 3 minutes and 93784 - 93780 = 4 seconds,
  // shown as 1, the day text and 02:03:04.
  const s32 days = t / 86400;
  const s32 hours = t / 3600 - 24 * days;
  const s32 minutes = t / 60 - 60 * (t / 3600);
  const s32 secs = t - 60 * (t / 60);
  Rv::EmbeddedUcs2<2048> text;
  const Rv::fs32 h(2, Rv::alignZeros, hours);
  const Rv::fs32 m(2, Rv::alignZeros, minutes);
  const Rv::fs32 s(2, Rv::alignZeros, secs);
  // 86399 s still shows as 23:59:59; from 86400 s on the day count is put in front.
  if (t < 86400) {
    text.format(Rv::PureString("%n:%n:%n"), h, m, s);
  } else {
    VTUcs2 day;
    if (VTInterface* host = VTInterface::m_Instance) {
      day = host->GetString(Rv::PureString("day"), false);
    } else {
      // Without an interface object to look the text up, the plain word is used.
      day.Set("day", 3);
    }
    (void)engine;
    Rv::EmbeddedUcs2<2048> clock;
    clock.format(Rv::PureString("%n:%n:%n"), h, m, s);
    text.format(Rv::PureString("%n %n %n"), days, static_cast<const Rv::PureUcs2&>(day), clock.view());
  }
  return FromView(text.view());
}

void Booking::Render(GUIDisplay& display) {
  display.Clear();
  const VTUcs2 title = Title();
  display.TextAt(Rv::PureString("C"), Rv::PureString("4"), title, true, 0.0f);
  const VTUcs2 tag = GetTag();
  // The tag is drawn before the value because the column returned here is passed to the value's
  // TextAt below.
  const s32 column = display.TextAt(Rv::PureString("L"), Rv::PureString("16"), tag, false, 0.0f);
  const VTUcs2 which = MenuText(GetEngine(), Rv::PureString(AllTime() ? "ALL-TIME" : "LAST RESET"));
  display.TextAt(Rv::PureString("L"), Rv::PureString("24"), which, false, 0.0f);
  const VTUcs2 value = GetValue();
  const VTUcs2 unit = MenuTextU16(GetEngine(), m_measurement);
  Rv::EmbeddedUcs2<2048> line;
  line.format(Rv::PureString("%n %n"), static_cast<const Rv::PureUcs2&>(value), static_cast<const Rv::PureUcs2&>(unit));
  display.TextAt(Rv::PureString("R"), Rv::PureString("16"), line.view(), false, static_cast<f32>(column));
}

VTUcs2 BookingINT::Convert(const BookingValue& value) {
  Rv::EmbeddedUcs2<64> text;
  text.format(Rv::PureString("%n"), static_cast<s64>(value.AsInt()));
  return FromView(text.view());
}

VTUcs2 BookingTIME::Convert(const BookingValue& value) { return Sec2Time(GetEngine(), value.AsFloat()); }

VTUcs2 BookingAverage::GetValue() {
  const bool allTime = AllTime();
  f32 summa = 0.0f;
  f32 count = 0.0f;
  // Both inputs are read with the same switch, so the periods never mix. The zero test comes last,
  // when count is known to hold a real value.
  if (!SelectedFloat(m_summa, allTime, summa) || !SelectedFloat(m_count, allTime, count) || count == 0.0f) {
    return Dashes();
  }
  // Formatted by the summa audit: 900 over 4 gives 225, which a BookingTIME summa shows as
  // 00:03:45. SelectedFloat has already ruled out a null m_summa.
  return m_summa->Convert(BookingValue(summa / count));
}

VTUcs2 BookingPercent::Convert(const BookingValue& value) {
  Rv::EmbeddedUcs2<64> text;
  // Two decimals, padded with zeros to five characters: 6.25 becomes "06.25%".
  text.format(Rv::PureString("%n%%"), Rv::ffloat(value.AsFloat(), "05.2f"));
  return FromView(text.view());
}

VTUcs2 BookingPercent::GetValue() {
  const bool allTime = AllTime();
  f32 part = 0.0f;
  f32 total = 0.0f;
  if (!SelectedFloat(m_part, allTime, part) || !SelectedFloat(m_total, allTime, total) || total == 0.0f) {
    return Dashes();
  }
  // 3 of 8 gives 37.5, shown as "37.50%". Unlike an average, this uses its own Convert, and the
  // pair stored for the percentage itself is not read.
  return Convert(BookingValue(part * 100.0f / total));
}
