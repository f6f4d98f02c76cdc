/*
 * Registers the engine classes of the state tests and implements the few methods that are not
 * inline. Each VT_REGISTER block ties a class name to the accessors declared in the header. Ticker
 * and Counter hold most of the behaviour: Ticker turns frame time into a counted signal, and
 * Counter lets one slot call step its numbers, containers and notes, which it creates through
 * MakeNote.
 */
#include "StateClasses.h"

namespace statetest {

// Built on first use and shared by the whole process, so entries stay until something clears them.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

std::string NameOf(const VTTarget* t) {
  return std::string(t->GetName().data(), static_cast<std::size_t>(t->GetName().length()));
}

VT_REGISTER(Nine, "Nine") {
  VT_PROPERTY(A, VTIntPVP, 2, 5);
  VT_PROPERTY(B, VTFloatPVP, 3, 1.5f);
  VT_PROPERTY(C, VTBoolPVP, 2);
  VT_PROPERTY(Note, VTIntPVP, 0, 7);
  VT_PROPERTY(D, VTInt64PVP, 2);
  VT_PROPERTY(E, VTStringPVP, 2, "e");
  VT_PROPERTY(F, VTUcs2PVP, 2, "f");
  VT_PROPERTIES(G, 3, VTIntPVP, 2);
  r.SetMultiSizes(3);
}

VT_REGISTER(PostLoader, "PostLoader") { VT_PROPERTY(Value, VTIntPVP, 2); }

VT_REGISTER(Growing, "Growing") {
  VT_PROPERTY(Base, VTIntPVP, 2);
  // Read when this block runs, so extra must be set before registration.
  if (extra) VT_PROPERTY(Extra, VTIntPVP, 2);
}

VT_REGISTER(Probe, "Probe") {
  VT_PROPERTY(processEnabled, VTBoolPVP, 2);
  VT_PROPERTY(originalProcessEnabled, VTBoolPVP, 3);
  VT_PROPERTY(Elapsed, VTFloatPVP, 3);
}

VT_REGISTER(SensorProbe, "SensorProbe") {
  VT_PROPERTY(processEnabled, VTBoolPVP, 2, true);
  VT_PROPERTY(originalProcessEnabled, VTBoolPVP, 3, true);
}

VT_REGISTER(Note, "Note") {
  VT_PROPERTY(Text, VTStringPVP, 2);
  VT_PROPERTY(Count, VTIntPVP, 2);
  VT_PROPERTY(Inner, NotePVP, 2);
}

VT_REGISTER(NotANote, "NotANote") {}

VT_REGISTER(Board, "Board") {
  VT_PROPERTY(First, NotePVP, 2);
  VT_PROPERTY(Second, NotePVP, 2);
  VT_PROPERTY(Notes, NotesPVP, 2);
  VT_PROPERTY(State, LaunchStatePVP, 2);
  VT_PROPERTY(Lamps, LampStatePVP, 2);
  VT_PROPERTY(Ends, NoteEndsPVP, 2);
  VT_PROPERTY(Matrix, VTMatrixPVP, 2, Rv::Matrix_float::identity);
  VT_PROPERTY(Node, VTGeometryPVPTable, 2);
  VT_PROPERTY(Ints, VTIntArrayPVP, 2);
  VT_PROPERTY(Floats, VTFloatArrayPVP, 2);
  VT_PROPERTY(Booking, VTBookingValuePVP, 2);
}

Note* MakeNote(VTEngine* engine, const char* name, s32 count) {
  VTStr own;
  own.Set(name);
  Note* note = static_cast<Note*>(VTTarget::Create(engine, "Note", own, true));
  note->m_count = count;
  return note;
}

// Adding the period instead of assigning it keeps the overshoot: 0.25 left and a frame of 0.5 give
// -0.25, then 0.75 with period 1. One call fires at most once, however long the frame.
void Ticker::Process(f32 dt) {
  m_remaining -= dt;
  if (m_remaining > 0) return;
  m_remaining += m_period;
  ++m_fired;
  RaiseSignal(0, &m_fired);
}

VT_REGISTER(Ticker, "Ticker") {
  VT_PROPERTY(processEnabled, VTBoolPVP, 2, true);
  VT_PROPERTY(originalProcessEnabled, VTBoolPVP, 3, true);
  VT_PROPERTY(Period, VTFloatPVP, 2, 1.0f);
  VT_PROPERTY(Remaining, VTFloatPVP, 3);
  VT_PROPERTY(Fired, VTInt64PVP, 3);
  r.Signal("alarm", "Rv::s64");
  r.Slot("Enable", &Self::OnEnable, "VTVoid");
  r.Slot("Disable", &Self::OnDisable, "VTVoid");
  r.Slot("Toggle", &Self::OnToggle, "VTVoid");
}

void Counter::OnAdd(const s64& v) {
  m_total += v;
  ++m_count;
  const std::string name = NameOf(this) + "-" + std::to_string(m_count);
  VTPtr<Note> note(MakeNote(m_engine, name.c_str(), static_cast<s32>(v)));
  if (m_count % 2 == 0) {
    m_second = note;
    m_notes.add(note);
    if (m_notes.count() > 4) m_notes.removeAt(0);
    // Uses m_first before it is replaced below, so note 4 holds note 3. Odd notes get no inner
    // note here, which keeps each chain two long.
    note->m_inner = m_first;
  }
  m_first = note;
  VTStr key;
  key.Set(name.c_str());
  m_lamps.Add(key, m_count);
  // Cleared first, so the map holds just the newest note, flagged true for odd counts.
  m_ends.RemoveAll();
  m_ends.Add(note, (m_count & 1) != 0);
  m_matrix[12] += static_cast<f32>(v) * 0.5f;
  m_state = static_cast<LaunchState>(m_count % 3);
  m_ints.add(m_count);
  m_floats.add(static_cast<f32>(m_total) / 3.0f);
  m_booking = m_booking + BookingValue(static_cast<s64>(v));
  if (m_count % 5 == 0) m_booking = BookingValue(static_cast<f32>(m_booking.AsFloat() / 2.0f));
  // Raised last, so listeners find the whole step done.
  if (m_count % 3 == 0) RaiseSignal(0, nullptr);
}

VT_REGISTER(Counter, "Counter") {
  VT_PROPERTY(Total, VTInt64PVP, 3);
  VT_PROPERTY(Count, VTIntPVP, 3);
  r.Slot("Add", &Self::OnAdd, "Rv::s64");
  r.Signal("three", "VTVoid");
}

}  // namespace statetest
