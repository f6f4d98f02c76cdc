/*
 * Chooses how an event reaches the display interface: fast-forwarded, called by name, or called as
 * the top event. In the emitters the busy test is asked first, so topEvent has no effect while it
 * holds. Their data text stays from one emission to the next until it is set again or Reset
 * restores the text kept by Initialize. The forwarder keeps no text: it builds one from its score
 * on each call, after handing the award to the scoreboard.
 */
#include "DotMatrix/EventEmiter.h"

#include "Runtime/TableFactoryInterface.h"
#include "Scoreboard/ScoreBoard.h"

#include "Engine/VTEngine.h"
#include "Engine/VTGeometryPVP.h"
#include "Engine/VTUtil.h"

VT_REGISTER(EventEmiter, "EventEmiter") {
  VT_PROP(key, kVTNotSaved);
  VT_PROP(topEvent, kVTNotSaved);
  VT_PROP(only_if_no_other_message, kVTNotSaved);
  VT_PROP(only_if_no_other_anim, kVTNotSaved);
  VT_PROP(data, kVTSaved);
  VT_PROP(DMI, kVTNotSaved);
  r.Slot("emit", &Self::Onemit);
  r.Slot("emitWithData", &Self::OnemitWithData);
  r.Slot("setData", &Self::OnsetData);
  r.Slot("clearDMI", &Self::OnclearDMI);
}

VT_REGISTER(EventEmiterInterface, "EventEmiterInterface") {
  VT_PROP(key, kVTSaved);
  VT_PROP(emitter, kVTSaved);
  r.Slot("emit", &Self::Onemit);
  r.Slot("emitWithData", &Self::OnemitWithData);
  r.Slot("setData", &Self::OnsetData);
  r.Slot("clearDMI", &Self::OnclearDMI);
}

VT_REGISTER(EventEmiterNG, "EventEmiterNG") {
  VT_PROP(topEvent, kVTSaved);
  VT_PROP(only_if_no_other_message, kVTSaved);
  VT_PROP(only_if_no_other_anim, kVTSaved);
  VT_PROP(data, kVTSaved);
  VT_PROP(DMI, kVTSaved);
  VT_PROPS_NAMED(key, "key_##", 0, kVTSaved);
  r.Slot("emit", &Self::Onemit);
  r.Slot("emitWithData", &Self::OnemitWithData);
  r.Slot("setData", &Self::OnsetData);
  r.Slot("clearDMI", &Self::OnclearDMI);
  // The largest size equals kMaxKeys, the length of the key array. A larger one added here alone
  // would gain nothing, since Onemit stops at kMaxKeys.
  r.SetMultiSizes(1, 2, 3, 4);
}

VT_REGISTER(ScoreingForwarder, "ScoreingForwarder") {
  VT_PROP(event, kVTSaved);
  VT_PROP(score, kVTSaved);
  VT_PROP_AS(scoreGeometry, VTGeometryPVPTable, kVTSaved);
  r.Slot("emit_on_this", &Self::Onemit_on_this);
}

namespace {

// Whether the emitter's busy test sends its events to fast-forwarding.
bool ShouldForward(DMInterface& dmi, bool onlyIfNoAnim, bool onlyIfNoMessage) {
  // Each flag looks only at its own list: with just onlyIfNoAnim set, waiting messages do not
  // count, and with both clear the result is false. The animation flag comes first, the reverse of
  // the property order, and swapped arguments would still compile.
  return (onlyIfNoAnim && !dmi.GetAnims()->isEmpty()) || (onlyIfNoMessage && !dmi.GetMessages()->isEmpty());
}

void SetText(VTUcs2& field, const VTUcs2& text) {
  // The text may be the field itself, when an emitter is handed its own data by reference; setting
  // it from itself is then skipped.
  if (&field != &text) field.Set(text);
}

}  // namespace

// --- EventEmiter.

void EventEmiter::Emit() {
  if (!m_DMI || !m_key) return;
  DMInterface& dmi = *m_DMI;
  if (ShouldForward(dmi, m_only_if_no_other_anim, m_only_if_no_other_message)) {
    dmi.ForwardEvent(m_key, m_data);
  } else if (m_topEvent) {
    dmi.TopEvent(m_key->GetName(), m_data);
  } else {
    dmi.CallEvent(m_key->GetName(), m_data);
  }
}

void EventEmiter::OnsetData(const VTUcs2& text) { SetText(m_data, text); }

void EventEmiter::OnclearDMI() {
  if (m_DMI) m_DMI->Clear();
}

// Reset copies this text back, so it has to be taken before the first Reset.
void EventEmiter::Initialize() { initialData.Set(m_data); }

void EventEmiter::Reset() { m_data.Set(initialData); }

// --- EventEmiterNG.

void EventEmiterNG::Onemit() {
  if (!m_DMI) return;
  DMInterface& dmi = *m_DMI;
  // Decided once: the first event may change what the interface shows.
  const bool forward = ShouldForward(dmi, m_only_if_no_other_anim, m_only_if_no_other_message);
  // Bounds the index to the key array whatever the variant size says; size 3 fires key_00 to
  // key_02.
  const s32 count = GetVariantSize() < kMaxKeys ? GetVariantSize() : kMaxKeys;
  for (s32 i = 0; i < count; ++i) {
    Event* key = m_key[i];
    // An empty key is passed over and the later ones still fire.
    if (!key) continue;
    if (forward) {
      // Tests the position, not the first key that is set: with key_00 empty, no event goes
      // through TopEvent.
      dmi.ForwardEvent(key, m_data);
    } else if (m_topEvent && i == 0) {
      dmi.TopEvent(key->GetName(), m_data);
    } else {
      dmi.CallEvent(key->GetName(), m_data);
    }
  }
}

void EventEmiterNG::OnsetData(const VTUcs2& text) { SetText(m_data, text); }

void EventEmiterNG::OnclearDMI() {
  if (m_DMI) m_DMI->Clear();
}

void EventEmiterNG::Initialize() { initialData.Set(m_data); }

void EventEmiterNG::Reset() { m_data.Set(initialData); }

// --- ScoreingForwarder.

void ScoreingForwarder::InitializeGeometry() {
  // Cleared first, so that an early return or a failed cast leaves no node from an earlier set-up.
  scoreNode = nullptr;
  if (m_scoreGeometry.isEmpty() || m_score == 0 || IsBallGeometry(m_scoreGeometry)) return;
  // A name the model does not hold gives no node (the award then shows
  // over the balls).
  if (auto* factory = dynamic_cast<TableFactoryInterface*>(GetEngine())) {
    scoreNode = factory->FindSpaceByName(m_scoreGeometry);
  }
}

// The award and the display are separate steps: the points are added even when the record has no
// interface or no event is set.
void ScoreingForwarder::Onemit_on_this(const DMI_AND_Data_Ref& ref) {
  VTEngine* engine = GetEngine();
  // Only a positive score is an award (a negative one would wrap).
  if (m_score > 0 && engine) {
    if (auto* board = dynamic_cast<ScoreBoard*>(engine->GetTypeManager().GetSingleton(Rv::PureString("ScoreBoard")))) {
      board->AddScore(static_cast<u64>(m_score), scoreNode, true);
    }
  }
  VTUcs2 text;
  // A score of 0 adds nothing to the board but still gets a text and calls the event.
  if (m_score >= 0) {
    text = Point2Str(engine, static_cast<u64>(m_score), true);
  } else {
    // Negating the smallest s64 directly would overflow, so 1 is added before and again after, as
    // unsigned. For -250: -(-249) is 249, plus 1 is 250.
    const VTUcs2 magnitude = Point2Str(engine, static_cast<u64>(-(m_score + 1)) + 1, true);
    u16 units[64];
    units[0] = '-';
    u32 n = 1;
    // The minus sign takes the first unit, leaving room for 63 of the magnitude; anything longer
    // is cut.
    for (u32 k = 0; k < magnitude.GetLength() && n < 64; ++k) units[n++] = magnitude.GetText()[k];
    text.Set(units, n);
  }
  if (!ref.dmi || !m_event) return;
  DMInterface& dmi = *ref.dmi;
  // There are no flags here: a single animation or message on the interface is enough to
  // fast-forward the event.
  if (dmi.GetAnims()->isEmpty() && dmi.GetMessages()->isEmpty()) {
    dmi.CallEvent(m_event->GetName(), text);
  } else {
    dmi.ForwardEvent(m_event, text);
  }
}
