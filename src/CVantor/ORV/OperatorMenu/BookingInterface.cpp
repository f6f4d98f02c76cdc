/*
 * Forwards slot calls to the settings handler of one audit and reports the audit's values back as
 * signals. Each write slot finds the handler through HandlerOf and passes it the audit together
 * with the value wrapped in a BookingValue, so the handler carries out the change. The two get
 * slots read the pair from the audit itself. The time variant also keeps a start time taken from
 * the engine clock.
 */
#include "OperatorMenu/BookingInterface.h"

#include "Engine/VTEngine.h"

VT_REGISTER(BookingInterface_INT, "BookingInterface_INT") {
  VT_PROP(Booking, kVTNotSaved);
  r.Slot("inc", &Self::Oninc);
  r.Slot("add", &Self::Onadd);
  r.Slot("set", &Self::Onset);
  r.Slot("setMax", &Self::OnsetMax);
  r.Slot("get", &Self::Onget);
  VT_SIG(valueActual);
  VT_SIG(valueAllTime);
}

VT_REGISTER(BookingInterface_String, "BookingInterface_String") {
  VT_PROP(Booking, kVTSaved);
  r.Slot("set", &Self::Onset);
  r.Slot("get", &Self::Onget);
  VT_SIG(valueActual);
  VT_SIG(valueAllTime);
}

VT_REGISTER(BookingInterface_Time, "BookingInterface_Time") {
  VT_PROP(Booking, kVTSaved);
  r.Slot("add", &Self::Onadd);
  r.Slot("startTimer", &Self::OnstartTimer);
  r.Slot("addTimeAndRestartTimer", &Self::OnaddTimeAndRestartTimer);
}

namespace {

// The audit's handler; null for no audit or an unbound one.
SettingsHandler* HandlerOf(Booking* audit) { return audit ? audit->GetHandler() : nullptr; }

}  // namespace

void BookingInterface_INT::Oninc() {
  if (SettingsHandler* handler = HandlerOf(m_Booking)) handler->IncBooking(m_Booking);
}

void BookingInterface_INT::Onadd(const s64& value) {
  if (SettingsHandler* handler = HandlerOf(m_Booking)) handler->AddBooking(m_Booking, BookingValue(value));
}

void BookingInterface_INT::Onset(const s64& value) {
  if (SettingsHandler* handler = HandlerOf(m_Booking)) handler->SetBooking(m_Booking, BookingValue(value));
}

void BookingInterface_INT::OnsetMax(const s64& value) {
  if (SettingsHandler* handler = HandlerOf(m_Booking)) handler->MaxBooking(m_Booking, BookingValue(value));
}

void BookingInterface_INT::Onget() {
  // The handler is only tested, not used, and the same test keeps a null audit from being
  // dereferenced below.
  if (!HandlerOf(m_Booking)) return;
  // Both values are held before the first signal goes out, so a receiver of valueActual that
  // changes the audit does not alter the valueAllTime that follows.
  const BookingValuePair pair = m_Booking->Get();
  Raise(valueActual, pair.first.AsInt());
  Raise(valueAllTime, pair.second.AsInt());
}

void BookingInterface_String::Onset(const VTUcs2& value) {
  if (SettingsHandler* handler = HandlerOf(m_Booking)) handler->SetBooking(m_Booking, BookingValue(value));
}

void BookingInterface_String::Onget() {
  if (!HandlerOf(m_Booking)) return;
  const BookingValuePair pair = m_Booking->Get();
  Raise(valueActual, pair.first.AsStr());
  Raise(valueAllTime, pair.second.AsStr());
}

void BookingInterface_Time::Onadd(const f32& seconds) {
  if (SettingsHandler* handler = HandlerOf(m_Booking)) handler->AddBooking(m_Booking, BookingValue(seconds));
}

void BookingInterface_Time::OnstartTimer() { m_startTime = GetEngine()->GetTime(); }

void BookingInterface_Time::OnaddTimeAndRestartTimer() {
  // Without an earlier startTimer the start is the 0 from Initialize, so the whole engine time is
  // added. Started at 10.0 and called at 12.5, it adds 2.5.
  const f32 elapsed = GetEngine()->GetTime() - m_startTime;
  if (elapsed > 0.0f) Onadd(elapsed);
  m_startTime = GetEngine()->GetTime();
}
