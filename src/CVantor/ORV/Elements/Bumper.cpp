/*
 * Turns what a bumper's body records during physics into a signal, a clip, controller vibration
 * and callbacks, and lets an interface put its own kick settings on that body for a while. The
 * animation player has to be looked up before the body is built, because building checks the clip
 * against it. Kick settings pass through setters that do nothing while the bumper is tilted, so
 * the order of tilt and setting changes decides which values take hold. The interface fills its
 * unset values from the bumper, registers when enabled, and on disabling or release has the bumper
 * restore its snapshot.
 */
#include "Elements/Bumper.h"

#include "Ball/TableAnimationServices.h"
#include "Ball/TableServicesInterface.h"
#include "Elements/ElementHostServices.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"
#include "Sensors/AnimationSelectors.h"

#include "rv/EmbeddedString.h"

VT_REGISTER(VTBumper, "Bumper") {
  VT_PROCESSABLE(kVTProcessInterpolators);
  VT_PROP(Callbacks, kVTSavedState);
  VT_PROP(origVelocity, kVTSavedState);
  VT_PROP(origStrength, kVTSavedState);
  VT_PROP(origRandomness, kVTSavedState);
  VT_PROP(tiltAutoDisable, kVTSaved);
  VT_PROP_AS(geometry, VTGeometryPVPTable, kVTSaved);
  VT_PROP(velocity, kVTSaved);
  VT_PROP(strength, kVTSaved);
  VT_PROP(randomness, kVTSaved);
  VT_PROP_AS(Animation, VTAnimationPVP, kVTSaved);
  VT_PROP_AS(Clipname, VTClipSelectorPVPAnimation, kVTSaved);
  VT_SIG(hit);
  r.Implements<VTResource>("VTResource");
  r.Implements<Tiltable>(Tiltable::kInterfaceName);
}

VT_REGISTER(BumperInterface, "BumperInterface") {
  VT_PROP(velocity, kVTSaved);
  VT_PROP(strength, kVTSaved);
  VT_PROP(randomness, kVTSaved);
  VT_PROP(Locked, kVTSaved);
  VT_PROP(Resource, kVTSaved);
  r.Slot("setVelocity", &Self::OnsetVelocity);
  r.Slot("setStrength", &Self::OnsetStrength);
  r.Slot("setRandomness", &Self::OnsetRandomness);
  VT_SIG(contact);
}

// --- VTBumper: kick settings.

void VTBumper::SetThresholds(f32 threshold) {
  // Without a body the value lives on in the property only; InitializeGeometry hands it over when
  // it builds the body.
  if (!m_body) return;
  m_body->m_triggerSpeed = threshold;
  m_body->m_contactThreshold = threshold;
}

void VTBumper::Setvelocity(const f32& v) {
  if (!m_notTilted) return;
  m_velocity = v;
  SetThresholds(v);
}

void VTBumper::Setstrength(const f32& v) {
  if (!m_notTilted) return;
  m_strength = v;
  if (m_body) m_body->m_kickSpeed = v;
}

void VTBumper::Setrandomness(const f32& v) {
  if (!m_notTilted) return;
  m_randomness = v;
  if (m_body) m_body->m_randomness = v;
}

// --- VTBumper: tilt.

void VTBumper::TiltDisable() {
  // Writes to the body past the tilt check and leaves m_velocity alone, so TiltEnable can put the
  // old threshold back: with velocity 0.01 the body goes from 0.01 to 99999 and returns to 0.01.
  if (m_tiltAutoDisable) SetThresholds(kTiltedThreshold);
  m_notTilted = false;
}

void VTBumper::TiltEnable() {
  m_notTilted = true;
  if (m_tiltAutoDisable) SetThresholds(m_velocity);
}

// --- VTBumper: life cycle.

void VTBumper::AddToLoadRepository() {
  TableAnimationServices* table = TableAnimationServices::Of(m_engine);
  // An unknown animation name is not refused here; the null player is caught in
  // InitializeGeometry.
  m_player = table && m_Animation.length() > 0 ? table->AddAnimationPlayer(m_Animation) : nullptr;
}

void VTBumper::PreInitialize() {
  RegisterProcessable();
  TakeResetSnapshot();
}

void VTBumper::InitializeGeometry() {
  // The scene keeps the body it was given: a second pass without
  // DestroyGeometry keeps it too.
  if (m_body) return;
  ElementHostServices* host = ElementHostServices::Of(m_engine);
  auto refuse = [&](const char* reason, const VTStr& name) {
    Rv::EmbeddedString<120> what;
    what.format("bumper \"%n\": %n \"%n\"", m_name, Rv::PureString(reason), name);
    RefuseElement(what.view());
  };
  m_clip = -1;
  if (host) {
    // Checked before the body joins the scene (which keeps it).
    if (m_Animation.length() > 0) {
      // The refusal has to leave by exception, since the next line uses m_player without another
      // check.
      if (!m_player) refuse("\"Animation\" names no animation of the table:", m_Animation);
      m_clip = m_player->FindClip(m_Clipname);
      if (m_clip < 0) refuse("\"Clipname\" names no clip of its animation:", m_Clipname);
    }
    if (!TableNode(m_engine, m_geometry)) refuse("\"geometry\" names no node of the table model:", m_geometry);
  }
  m_body = std::make_unique<Bumper>();
  Bumper& body = *m_body;
  if (host) host->AddEffector(m_geometry, body);
  m_notTilted = true;
  // Values set before this point found no body and were only stored, so all three settings are
  // passed on here.
  SetThresholds(m_velocity);
  body.m_kickSpeed = m_strength;
  body.m_randomness = m_randomness;
  body.initialize();
}

void VTBumper::Reset() {
  m_Callbacks.removeAll();
  // Has to come before the restore: the setters that RestoreOriginalSettings goes through ignore
  // every value while m_notTilted is false.
  TiltEnable();
  ResetProcess();
  RestoreOriginalSettings();
}

void VTBumper::Process(f32) {
  if (!m_body) return;
  if (m_body->m_fired && m_player && !m_player->m_playing) {
    if (TableServices* table = TableServices::Of(m_engine)) table->GetController().SetLeftVibration(0.1f, 1.0f);
    Raise(hit);
    m_player->playClip(m_clip);
    if (m_notTilted) {
      ElementCallbacks::Call(m_Callbacks, m_snapshot, [](SBInterfaceBase& entry) { entry.Activated(); });
    }
  }
  // Contacts are passed on whether or not the body fired, and without a look at the tilt mark:
  // with "tiltAutoDisable" off, a tilted bumper still reports them.
  Physics::ContactList& contacts = m_body->m_contacts;
  for (s32 c = 0; c < contacts.count(); ++c) {
    Physics::Contact& contact = contacts[c];
    ElementCallbacks::Call(m_Callbacks, m_snapshot, [&](SBInterfaceBase& entry) { entry.Contact(contact); });
  }
}

// --- BumperInterface.

void BumperInterface::PreInitialize() {
  RequireOwnerAndResource(m_Resource, "bumper");
  if (m_Resource) {
    // Only the exact default counts as unset: with velocity untouched and strength 0.5, a bumper
    // at 0.01 and 0.3 gives 0.01 and 0.5.
    if (m_velocity == kOwnValue) m_velocity = *m_Resource->Getvelocity();
    if (m_strength == kOwnValue) m_strength = *m_Resource->Getstrength();
    if (m_randomness == kOwnValue) m_randomness = *m_Resource->Getrandomness();
  }
  // Taken after the substitution, so a later Reset brings back the resolved numbers and not
  // -FLT_MAX.
  TakeResetSnapshot();
  SBInterfaceBase::PreInitialize();
}

void BumperInterface::OnsetVelocity(const f32& v) {
  m_velocity = v;
  if (Lends()) m_Resource->Setvelocity(v);
}

void BumperInterface::OnsetStrength(const f32& v) {
  m_strength = v;
  if (Lends()) m_Resource->Setstrength(v);
}

void BumperInterface::OnsetRandomness(const f32& v) {
  m_randomness = v;
  if (Lends()) m_Resource->Setrandomness(v);
}

void BumperInterface::EnableProcess() {
  SBInterfaceBase::EnableProcess();
  if (!m_Resource || !OwnerRuns(*this)) return;
  m_Resource->RegisterInterface(this);
  // A tilted bumper would ignore the three setters anyway; the interface stays registered all the
  // same.
  if (m_Resource->IsTilted()) return;
  m_Resource->Setvelocity(m_velocity);
  m_Resource->Setstrength(m_strength);
  m_Resource->Setrandomness(m_randomness);
}

void BumperInterface::DisableProcess() {
  SBInterfaceBase::DisableProcess();
  if (!m_Resource || !OwnerRuns(*this)) return;
  m_Resource->UnregisterInterface(this);
  if (GetInitFlags() & kInitialized) m_Resource->RestoreOriginalSettings();
}

void BumperInterface::Deallocate(VTResource*) {
  if (!m_Resource) return;
  // Unlike DisableProcess this does not ask whether the owner runs, so the bumper is given back
  // even when the owner has already stopped.
  m_Resource->UnregisterInterface(this);
  if (GetInitFlags() & kInitialized) m_Resource->RestoreOriginalSettings();
}

void BumperInterface::Reset() {
  DisableProcess();
  RestoreResetSnapshot();
}
