/*
 * Reduces the contacts recorded by a collider's body to one per ball and turns them into signals,
 * and runs a pressable part with its mechanism and lamps on top of that. The collider owns the
 * body; the interface and the button only read its contact list, in Process, and both cope with
 * there being no body. A button cycles through arming, a hit that sends the mechanism to state 1,
 * and AnimFinished, which reports the press and either re-arms or stops processing. m_On marks a
 * press still to be reported, and m_LampState keeps lamp requests from being repeated.
 */
#include "Elements/Button.h"

#include "Ball/AnimationPlayer.h"
#include "Ball/TableAnimationServices.h"
#include "Ball/TableServicesInterface.h"
#include "Elements/LampHostServices.h"

#include "Elements/ElementInterface.h"  // RefuseElement
#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTGeometryPVP.h"
#include "Engine/VTOwnerGate.h"

#include "Physics/PhysicsScene.h"

#include "rv/EmbeddedString.h"

#include <cstdint>

// The three classes register right after the contact adapters, in the
// order ContactAdapters.cpp lists them.

VT_REGISTER(VTCollider, "Collider") {
  VT_PROP(include_StickChecking, kVTNotSaved);
  VT_PROP_AS(debugColor, VTDebugColorPVP, kVTSaved);
  VT_PROP_AS(geometry, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP(ContactRegistrationVelocity, kVTNotSaved);
  r.Slot("setDebugRenderColor", &Self::OnsetDebugRenderColor);
}

VT_REGISTER(ColliderInterface, "ColliderInterface") {
  VT_PROCESSABLE();
  VT_PROP(LastProcessEnabled, kVTSavedState);
  VT_PROP(Owner, kVTNotSaved);
  VT_PROP(Exclusive, kVTNotSaved);
  VT_PROP(Resource, kVTNotSaved);
  VT_PROP(AutoOn, kVTSaved);
  VT_PROP(AutoOff, kVTSaved);
  r.Slot("setOn", &Self::SlotHandlersetOn);
  r.Slot("setOff", &Self::SlotHandlersetOff);
  r.Slot("set", &Self::Onset);
  VT_SIG(contact);
}

VT_REGISTER(Button, "Button") {
  VT_PROP(LastProcessEnabled, kVTSavedState);
  VT_PROP(originalProcessEnabled, kVTSavedState);
  VT_PROP(processEnabled, kVTSaved);
  VT_PROP(On, kVTSavedState);
  VT_PROP(LampState, kVTSavedState);
  VT_PROP(HitEnabled, kVTSavedState);
  VT_PROP(Owner, kVTNotSaved);
  VT_PROP(Collider, kVTNotSaved);
  VT_PROP(Mechanics, kVTNotSaved);
  VT_PROP(AutoOut, kVTSaved);
  VT_PROP(onLamp, kVTSaved);
  VT_PROP(blinkLamp, kVTSaved);
  VT_PROP_AS(Lamps, VTObjectPVPLampList, kVTSaved);
  VT_PROP(AutoOn, kVTSaved);
  VT_PROP(AutoOff, kVTSaved);
  r.Slot("setOn", &Self::SlotHandlersetOn);
  r.Slot("setOff", &Self::SlotHandlersetOff);
  r.Slot("set", &Self::Onset);
  r.Slot("enableProcess", &Self::OnenableProcess);
  r.Slot("disableProcess", &Self::OndisableProcess);
  r.Slot("hitCheck", &Self::OnhitCheck);
  VT_SIG(pressed);
  VT_SIG(mechanicsSate);
  VT_SIG(stateChangeStart);
  VT_SIG(contact);
}

// --- Debug colours.

namespace {

constexpr const char* kColorLabels[DebugColorList::N] = {"NONE",   "RED",  "GREEN", "BLUE", "YELLOW",
                                                         "PURPLE", "CYAN", "WHITE", "BLACK"};
constexpr Rv::ColorRgb3f kColors[DebugColorList::N] = {
    {0.0f, 0.0f, 0.0f},     {255.0f, 0.0f, 0.0f},   {0.0f, 255.0f, 0.0f},
    {0.0f, 0.0f, 255.0f},   {255.0f, 255.0f, 0.0f}, {255.0f, 0.0f, 255.0f},
    {0.0f, 255.0f, 255.0f}, {255.0f, 255.0f, 255.0f}, {0.0f, 0.0f, 0.0f}};

// The text equals the (ASCII) label unit by unit.
bool SameText(const VTUcs2& text, const char* label) {
  s32 i = 0;
  for (; label[i] != '\0'; ++i) {
    if (i >= text.length() || text.data()[i] != static_cast<u16>(static_cast<unsigned char>(label[i]))) return false;
  }
  // Rejects a text that only begins with the label: for "REDX" the loop ends at 3 while the length
  // is 4. The comparison is case-sensitive.
  return i == text.length();
}

}  // namespace

VTStr DebugColorList::GetLabel(unsigned int i) { return VTStr::Ref(i < N ? kColorLabels[i] : ""); }

Rv::ColorRgb3f DebugColorList::GetValue(unsigned int i) { return i < N ? kColors[i] : GetInvalid(); }

// --- The per-ball selection.

BallContactSelection::BallContactSelection(const Physics::ContactList& contacts) {
  // Each ball's place in the selection, found through a small open hash of
  // the ball's address (at most 128 of 256 cells taken), so that the cost
  // stays linear in the number of contacts.
  constexpr u32 kCells = 2 * kMaxBalls;
  const Physics::Ball* balls[kCells] = {};
  // Left unset on purpose: an entry is read only after its cell in balls has been claimed, and it
  // is written in that same pass.
  s16 places[kCells];
  bool nullBall = false;
  s16 nullPlace = -1;
  for (const Physics::Contact& c : contacts) {
    // Contacts without a ball share this one place outside the hash, since a null pointer marks an
    // empty cell there.
    s16* place = &nullPlace;
    bool known = nullBall;
    if (c.ball) {
      // The shift by 24 leaves the top 8 of 32 bits, a cell from 0 to 255, which fits kCells = 256
      // exactly; a change of kMaxBalls needs another shift. Probing ends because at least half of
      // the cells stay empty.
      u32 cell = static_cast<u32>((reinterpret_cast<uintptr_t>(c.ball) >> 4) * 0x9E3779B1u) >> 24;
      while (balls[cell] && balls[cell] != c.ball) cell = (cell + 1) & (kCells - 1);
      place = &places[cell];
      known = balls[cell] != nullptr;
      // A cell is claimed only while there is room in the selection. If a 129th ball claimed one,
      // its next contact would count as known and read a place that was never written.
      if (!known && m_count < kMaxBalls) balls[cell] = c.ball;
    } else if (!known && m_count < kMaxBalls) {
      nullBall = true;
    }
    if (known) {
      // For contacts A 2.0, B 1.0, A 3.0, B 1.0 the result is A 3.0, then B's first 1.0: a
      // replacement keeps the ball's position.
      if (c.normalSpeed > m_selected[*place]->normalSpeed) m_selected[*place] = &c;
    } else if (m_count < kMaxBalls) {
      *place = static_cast<s16>(m_count);
      // Stores a pointer into the caller's list, so a selection is valid only as long as that list
      // is unchanged.
      m_selected[m_count++] = &c;
    }
  }
}

// --- VTCollider.

void VTCollider::SetContactRegistrationVelocity(const f32& v) {
  m_ContactRegistrationVelocity = v;
  if (m_body) m_body->m_contactThreshold = v;
}

void VTCollider::OnsetDebugRenderColor(const VTUcs2& text) {
  for (u32 i = 0; i < DebugColorList::N; ++i) {
    if (SameText(text, kColorLabels[i])) {
      m_debugColor = kColors[i];
      return;
    }
  }
}

void VTCollider::InitializeGeometry() {
  if (m_body) return;
  TableServices* table = TableServices::Of(m_engine);
  if (table && !table->GetSpaceByName(m_geometry)) RefuseElement("collider", m_name, "\"geometry\" names no node of the table model");
  m_body = std::make_unique<Collider>();
  m_scene = nullptr;
  // m_scene is set only when the table took the body, which tells DestroyGeometry whether there is
  // a scene to remove it from.
  if (table && table->GetTable().add(m_geometry, *m_body)) m_scene = &table->GetTable().scene();
  m_body->m_contactThreshold = m_ContactRegistrationVelocity;
}

void VTCollider::DestroyGeometry() {
  if (m_body && m_scene) m_scene->remove(*m_body);
  m_scene = nullptr;
  m_body.reset();
}

// --- ColliderInterface.

ColliderInterface::~ColliderInterface() {
  // Takes the object out of the engine's queue before its memory goes, as the engine would
  // otherwise call a destroyed object.
  if (m_engine) m_engine->RemoveProcessable(this, kVTProcessResources);
}

void ColliderInterface::Onset(const bool& on) { SwitchProcessing(*this, on, m_LastProcessEnabled); }

void ColliderInterface::Pause(bool) { PauseProcessing(*this, m_LastProcessEnabled); }

void ColliderInterface::Continue() {
  // Copied first because Onset takes a reference, and the field itself may be written while the
  // switch is carried out.
  const bool on = m_LastProcessEnabled;
  Onset(on);
}

void ColliderInterface::Contacted() {
  const Collider* body = m_Resource ? m_Resource->GetBody() : nullptr;
  if (!body) return;
  const BallContactSelection selection(body->m_contacts);
  for (s32 i = 0; i < selection.count(); ++i) Raise(contact, selection[i]);
}

void ColliderInterface::Process(f32) {
  const Collider* body = m_Resource ? m_Resource->GetBody() : nullptr;
  if (body && !body->m_contacts.isEmpty()) Contacted();
}

void ColliderInterface::PreInitialize() {
  // Only a table insists on both references; elsewhere they may stay null, which is why Process
  // and Contacted test m_Resource.
  if (TableServices::Of(m_engine)) {
    if (!m_Owner) RefuseElement("collider interface", m_name, "\"Owner\" names no object");
    if (!m_Resource) RefuseElement("collider interface", m_name, "\"Resource\" names no collider");
  }
  InitializeResources();
}

// --- Button.

Button::~Button() {
  if (m_engine) m_engine->RemoveProcessable(this, kVTProcessResources);
}

// Without a mechanism the button counts as resting in state 0.
s32 Button::GetState() { return m_mechanism ? m_mechanism->GetState() : 0; }

void Button::EnterState(s32 state) {
  if (m_mechanism) m_mechanism->EnterState(state);
  Raise(stateChangeStart, static_cast<s64>(state));
}

void Button::Onset(const bool& on) {
  if (!OwnerRuns(*this)) {
    m_LastProcessEnabled = on;
    return;
  }
  if (on) {
    m_On = true;
    // When the part is still in state 1 the blinking waits until AnimFinished sees state 0.
    if (GetState() == 0) LampBlink();
    EnterState(0);
    EnableProcess();
  } else {
    // Cleared before the mechanism is sent to state 1, so that AnimFinished does not take this
    // movement for a press.
    m_On = false;
    LampOn();
    EnterState(1);
    DisableProcess();
  }
}

void Button::Process(f32) {
  // Contacts are not looked at in a frame in which the mechanism moves; that frame goes to
  // reporting the state instead.
  if (Moving()) {
    AnimFinished(false);
    return;
  }
  const Collider* body = m_Collider ? m_Collider->GetBody() : nullptr;
  if (body && !body->m_contacts.isEmpty()) Contacted();
}

void Button::Contacted() {
  // Since a hit ends with EnterState(1), the state test lets no second hit through until the
  // mechanism is back at 0. With m_HitEnabled false the button stays armed but ignores the ball.
  if (Moving() || GetState() != 0 || !m_HitEnabled) return;
  if (const Collider* body = m_Collider ? m_Collider->GetBody() : nullptr) {
    const BallContactSelection selection(body->m_contacts);
    for (s32 i = 0; i < selection.count(); ++i) Raise(contact, selection[i]);
  }
  EnterState(1);
}

void Button::AnimFinished(bool) {
  // Read once, before the signal, so a listener that moves the mechanism does not change which
  // branch runs below.
  const s32 state = GetState();
  Raise(mechanicsSate, static_cast<s64>(state));
  if (state == 0) {
    m_On = true;
    LampBlink();
  } else if (state == 1 && m_On) {
    // Makes "pressed" come once per arming: further calls in state 1 raise "mechanicsSate" only.
    m_On = false;
    if (m_AutoOut) {
      Onset(true);
    } else {
      LampOn();
      DisableProcess();
    }
    // Raised last, after any re-arming, so a listener that switches the button off has the final
    // word.
    Raise(pressed);
  }
}

void Button::Pause(bool release) {
  // Resting in state 0 gives true, resting in state 1 gives false, and still moving to state 1
  // gives true again. This has to be settled before EnterState(1) below, which changes the state
  // it is read from.
  m_LastProcessEnabled = true;
  if (GetState() == 1) m_LastProcessEnabled = false;
  if (Moving() && GetState() == 1) m_LastProcessEnabled = true;
  if (release) EnterState(1);
  LampOff();
  DisableProcess();
}

void Button::Continue() {
  const bool on = m_LastProcessEnabled;
  Onset(on);
}

void Button::Deallocate(VTResource*) { LampRelease(); }

// --- Button: lamps.

void Button::LampOn() {
  if (!m_lampHandler || !m_Lamps || m_LampState == 1) return;
  if (m_onLamp) {
    m_LampState = m_lampHandler->On(*m_Lamps);
  } else {
    m_LampState = 1;
    // The result of Off is dropped so that m_LampState stays 1: the logical state is "on" though
    // the lamps are dark, and a repeated LampOn returns early.
    m_lampHandler->Off(*m_Lamps);
  }
}

void Button::LampOff() {
  if (!m_lampHandler || !m_Lamps || m_LampState == 0) return;
  m_LampState = m_lampHandler->Off(*m_Lamps);
}

void Button::LampBlink() {
  if (!m_lampHandler || !m_Lamps || m_LampState == 2) return;
  if (m_blinkLamp) {
    m_LampState = m_lampHandler->Blink(*m_Lamps);
  } else {
    m_LampState = 2;
    m_lampHandler->Off(*m_Lamps);
  }
}

void Button::LampRelease() {
  if (!m_lampHandler || !m_Lamps || m_LampState == -1) return;
  // Once released, the state matches none of the values 0, 1 and 2, so the next lamp request of
  // any kind goes through.
  m_LampState = m_lampHandler->Release(*m_Lamps);
}

// --- Button: life cycle.

void Button::PreInitialize() {
  // Gives null both for an unset "Mechanics" and for one that is not a MechanicsBase, so the
  // single test below refuses either.
  m_mechanism = dynamic_cast<MechanicsBase*>(m_Mechanics);
  if (TableServices::Of(m_engine)) {
    if (!m_Owner) RefuseElement("button", m_name, "\"Owner\" names no object");
    if (!m_Collider) RefuseElement("button", m_name, "\"Collider\" names no collider");
    if (!m_mechanism) RefuseElement("button", m_name, "\"Mechanics\" names no mechanism with states");
  }
  InitializeResources();
}

void Button::Initialize() {
  Reset();
  m_lampHandler = nullptr;
  if (m_Lamps) {
    LampHostServices* host = LampHostServices::Of(m_engine);
    m_lampHandler = host ? host->GetLampOnOffHandler() : nullptr;
    if (m_lampHandler) m_lampHandler->AddHandler(*m_Lamps);
  }
}

void Button::PostInitialize() {
  TableAnimationServices* table = TableAnimationServices::Of(m_engine);
  AnimationPlayer* player = m_mechanism ? m_mechanism->GetPlayer() : nullptr;
  // This is a second route to AnimFinished beside Process, so a button whose mechanism has no
  // player can still report its presses.
  if (table && player) table->RegisterAnimFinished(*player, kNotificationPriority, *this);
}

void Button::Reset() {
  DisableProcess();
  m_LastProcessEnabled = false;
  m_On = false;
  m_LampState = 0;
  // The field starts out false, so it is this line that lets a button take hits at all; it also
  // undoes an earlier "hitCheck" with false.
  m_HitEnabled = true;
  ResetProcess();
}
