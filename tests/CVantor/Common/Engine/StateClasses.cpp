/*
 * Registers the properties, slots, signals and queues of the test classes and holds the few bodies
 * that do more than a line of work. Log is one process-wide list that the hooks and destructors
 * append to, so a test clears it before comparing. Ticker turns frame time into alarm signals
 * carrying an s64, the type that Counter takes at its slot Add. Counter turns each such value into
 * changes of nearly every value it inherits from Board.
 */
#include "StateClasses.h"

namespace statetest {

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

std::string NameOf(const VTTarget* t) {
  return std::string(t->GetName().data(), static_cast<std::size_t>(t->GetName().length()));
}

VT_REGISTER(Nine, "Nine") {
  VT_PROP(A, kVTSaved);
  VT_PROP(B, kVTSavedState);
  VT_PROP(C, kVTSaved);
  VT_PROP(Note, kVTNotSaved);
  VT_PROP(D, kVTSaved);
  VT_PROP(E, kVTSaved);
  VT_PROP(F, kVTSaved);
  VT_PROPS(G, kVTSaved);
  r.SetMultiSizes(3);
}

VT_REGISTER(PostLoader, "PostLoader") { VT_PROP(Value, kVTSaved); }

VT_REGISTER(Growing, "Growing") {
  VT_PROP(Base, kVTSaved);
  // The flag is read only while the class registers, so changing it later has no effect until the
  // registry is shut down and filled again.
  if (extra) VT_PROP(Extra, kVTSaved);
}

VT_REGISTER(QueueProbe, "QueueProbe") {
  VT_PROP(processEnabled, kVTSaved);
  VT_PROP(originalProcessEnabled, kVTSavedState);
  VT_PROP(Elapsed, kVTSavedState);
  r.Queue(kVTProcessTimers);
}

VT_REGISTER(SensorProbe, "SensorProbe") {
  VT_PROP_DEFAULT(processEnabled, kVTSaved, true);
  VT_PROP_DEFAULT(originalProcessEnabled, kVTSavedState, true);
  r.Queue(kVTProcessSensors);
}

VT_REGISTER(Note, "Note") {
  VT_PROP(Text, kVTSaved);
  VT_PROP(Count, kVTSaved);
  VT_PROP_AS(Inner, NotePVP, kVTSaved);
}

VT_REGISTER(NotANote, "NotANote") {}

VT_REGISTER(Board, "Board") {
  VT_PROP_AS(First, NotePVP, kVTSaved);
  VT_PROP_AS(Second, NotePVP, kVTSaved);
  VT_PROP_AS(Notes, NotesPVP, kVTSaved);
  VT_PROP_AS(State, LaunchStatePVP, kVTSaved);
  VT_PROP_AS(Lamps, LampStatePVP, kVTSaved);
  VT_PROP_AS(Ends, NoteEndsPVP, kVTSaved);
  VT_PROP_AS(Matrix, VTMatrixPVP, kVTSaved);
  VT_PROP_AS(Node, VTGeometryPVPTable, kVTSaved);
  VT_PROP_AS(Ints, VTIntArrayPVP, kVTSaved);
  VT_PROP_AS(Floats, VTFloatArrayPVP, kVTSaved);
  VT_PROP_AS(Booking, VTBookingValuePVP, kVTSaved);
}

Note* MakeNote(VTEngine* engine, const char* name, s32 count) {
  VTStr own;
  own.Set(name);
  Note* note = static_cast<Note*>(VTTarget::Create(engine, "Note", own, true));
  note->SetCount(count);
  return note;
}

void Ticker::Process(f32 dt) {
  m_Remaining -= dt;
  if (m_Remaining > 0) return;
  // Adding the period keeps the overshoot: with Period 1, Remaining 0.25 and a frame of 0.5,
  // Remaining becomes -0.25 and then 0.75. One call fires at most once, however long the frame.
  m_Remaining += m_Period;
  ++m_Fired;
  Raise(alarm, m_Fired);
}

VT_REGISTER(Ticker, "Ticker") {
  VT_PROP_DEFAULT(processEnabled, kVTSaved, true);
  VT_PROP_DEFAULT(originalProcessEnabled, kVTSavedState, true);
  VT_PROP(Period, kVTSaved);
  VT_PROP(Remaining, kVTSavedState);
  VT_PROP(Fired, kVTSavedState);
  VT_SIG(alarm);
  r.Slot("Enable", &Self::OnEnable);
  r.Slot("Disable", &Self::OnDisable);
  r.Slot("Toggle", &Self::OnToggle);
  r.Queue(kVTProcessTimers);
}

void Counter::OnAdd(const s64& v) {
  m_Total += v;
  ++m_Count;
  const std::string name = NameOf(this) + "-" + std::to_string(m_Count);
  VTPtr<Note> note(MakeNote(m_engine, name.c_str(), static_cast<s32>(v)));
  if (m_Count % 2 == 0) {
    m_Second = note;
    m_Notes.add(note);
    // Keeps the four newest even-numbered notes: after delivery 10 the list holds notes 4, 6, 8
    // and 10.
    if (m_Notes.count() > 4) m_Notes.removeAt(0);
    // m_First still holds the previous delivery's note here, so note 4 gets note 3 as Inner.
    // Moving this below the assignment of m_First would make the note hold itself.
    note->SetInner(m_First);
  }
  m_First = note;
  VTStr key;
  key.Set(name.c_str());
  m_Lamps.Add(key, m_Count);
  // Emptied first, so the map holds just the newest note, marked true on odd deliveries.
  m_Ends.RemoveAll();
  m_Ends.Add(note, (m_Count & 1) != 0);
  m_Matrix[12] += static_cast<f32>(v) * 0.5f;
  // Deliveries 1, 2 and 3 give Armed, Launched and Idle, then the cycle repeats.
  m_State = static_cast<LaunchState>(m_Count % 3);
  m_Ints.add(m_Count);
  m_Floats.add(static_cast<f32>(m_Total) / 3.0f);
  m_Booking = m_Booking + BookingValue(static_cast<s64>(v));
  if (m_Count % 5 == 0) m_Booking = BookingValue(static_cast<f32>(m_Booking.AsFloat() / 2.0f));
  if (m_Count % 3 == 0) Raise(three);
}

VT_REGISTER(Counter, "Counter") {
  VT_PROP(Total, kVTSavedState);
  VT_PROP(Count, kVTSavedState);
  r.Slot("Add", &Self::OnAdd);
  VT_SIG(three);
}

}  // namespace statetest
