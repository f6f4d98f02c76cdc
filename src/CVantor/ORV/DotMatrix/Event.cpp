/*
 * Connects display events to the table: an event enters itself in the table's directory under its
 * object name, and reports come back out through its signals. Send and IsConnected both pick the
 * signal through SignalOf, so they agree on what a report means. An emission by slot shows nothing
 * here but goes back to the record's interface by name, which therefore relies on Initialize
 * having run.
 */
#include "DotMatrix/Event.h"
#include "Runtime/DotMatrixTableServices.h"

#include "DotMatrix/DMInterface.h"

#include "Sound/Sample.h"

#include "Engine/VTGeometryPVP.h"

VT_REGISTER(Event, "Event") {
  VT_PROP(target, kVTNotSaved);
  VT_PROP(OnlyShowIfAvailable, kVTNotSaved);
  VT_PROP(messageClip, kVTNotSaved);
  VT_PROP(alwaysPlaySound, kVTNotSaved);
  VT_PROP(disableForward, kVTNotSaved);
  VT_PROP(endReport_Only_NaturalDeath, kVTNotSaved);
  VT_PROP(msg, kVTNotSaved);
  VT_PROP_AS(lamp, VTObjectPVPVTLightControllerBase, kVTNotSaved);
  VT_PROP(animation, kVTNotSaved);
  VT_PROP_AS(sound, VTObjectPVPSampleBase, kVTNotSaved);
  VT_PROP(score, kVTNotSaved);
  VT_PROP_AS(scoreGeometry, VTGeometryPVPTable, kVTNotSaved);
  r.Slot("emit_on_this", &Self::Onemit_on_this);
  VT_SIG(eventSkipped);
  VT_SIG(emitted);
  VT_SIG(anim_end);
  VT_SIG(msg_end);
  VT_SIG(anim_cleared);
  VT_SIG(msg_cleared);
  VT_SIG(last_message_end);
}

VT_REGISTER(Cast_DMI_AND_Data_Ref_VOID, "Cast_DMI_AND_Data_Ref_VOID") { RegisterCast(r); }

// A null sample and an object that is not a SampleBase both fail the cast and are silently
// ignored.
void PlayTableSound(VTTarget* sample) {
  if (auto* sound = dynamic_cast<SampleBase*>(sample)) {
    // The voice handle is let go at once.
    SfxInstance voice = sound->Play();
    (void)voice;
  }
}

// The last report leaves the switch so that every path returns a reference. eventSkipped has no
// entry because it carries no record; SendSkipped raises it directly.
const VTSignal<DMI_AND_Data_Ref>& Event::SignalOf(Report report) const {
  switch (report) {
    case Report::kEmitted:
      return emitted;
    case Report::kAnimEnd:
      return anim_end;
    case Report::kMsgEnd:
      return msg_end;
    case Report::kAnimCleared:
      return anim_cleared;
    case Report::kMsgCleared:
      return msg_cleared;
    case Report::kLastMessageEnd:
      break;
  }
  return last_message_end;
}

void Event::Send(Report report, DMInterface* dmi, const VTUcs2& data) {
  DMI_AND_Data_Ref ref;
  ref.dmi = dmi;
  ref.data.Set(data);
  Raise(SignalOf(report), ref);
}

bool Event::IsConnected(Report report) const {
  const u32 signal = SignalOf(report).index;
  // The range test must come first, as it guards the array read; 0xFFFF in the entry counts as not
  // connected.
  return signal < static_cast<u32>(GetSignalCount()) && GetConnectors()[signal] != 0xFFFF;
}

void Event::Initialize() {
  DotMatrixTableServices* table = DotMatrixTableServices::Of(GetEngine());
  DotMatrixTableState* state = table ? table->GetDotMatrixState() : nullptr;
  // Without a table or its display state the event is simply not entered.
  if (state) state->events.Add(GetName(), this);
}

void Event::InitializeGeometry() {
  // Clears the name only next to a positive score; with a score of 0 or less, "ball" stays as
  // configured.
  if (m_score > 0 && IsBallGeometry(m_scoreGeometry)) m_scoreGeometry = VTStr();
}

bool IsBallGeometry(const Rv::PureString& name) {
  const Rv::PureString ball("BALL");
  if (name.length() != ball.length()) return false;
  // Equal lengths, checked above, keep the index valid in both names. Only a to z are folded, so
  // "Ball" matches and "Balls" has already failed on length.
  for (s32 i = 0; i < ball.length(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != ball[i]) return false;
  }
  return true;
}

void Event::Onemit_on_this(const DMI_AND_Data_Ref& ref) {
  // Through the interface's delivery by name, so that the event's own
  // target, when set, shows it.
  if (ref.dmi) ref.dmi->CallEvent(GetName(), ref.data);
}

void Event::PlaySound() { PlayTableSound(m_sound); }
