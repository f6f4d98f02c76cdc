/*
 * Runs a slingshot as two physics halves that share one animation and one list of callbacks.
 * AddToLoadRepository gets the animation player, InitializeGeometry then checks the names and
 * builds the halves, and Process polls them for kicks and contacts to pass on to the registered
 * interfaces. Enabling and disabling only move the halves' thresholds; the bodies stay in place.
 */
#include "Elements/Slingshot.h"

#include "Ball/TableAnimationServices.h"
#include "Ball/TableServicesInterface.h"
#include "Elements/ElementHostServices.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"
#include "Sensors/AnimationSelectors.h"

#include "rv/EmbeddedString.h"

VT_REGISTER(SlingShot, "SlingShot") {
  VT_PROCESSABLE(kVTProcessInterpolators);
  VT_PROP(Callbacks, kVTSavedState);
  VT_PROP(ActVelocity, kVTSavedState);
  VT_PROP_AS(geometry1, VTGeometryPVPTable, kVTSaved);
  VT_PROP_AS(geometry2, VTGeometryPVPTable, kVTSaved);
  VT_PROP(velocity, kVTSaved);
  VT_PROP(strength, kVTSaved);
  VT_PROP(base_strength, kVTSaved);
  VT_PROP(randomness, kVTSaved);
  VT_PROP_AS(Animation, VTAnimationPVP, kVTSaved);
  VT_PROP_AS(Clipname, VTClipSelectorPVPAnimation, kVTSaved);
  r.Slot("disable", &Self::Ondisable);
  r.Slot("enable", &Self::Onenable);
  VT_SIG(hit);
  r.Implements<VTResource>("VTResource");
  r.Implements<Tiltable>(Tiltable::kInterfaceName);
}

VT_REGISTER(SlingShotInterface, "SlingShotInterface") {
  VT_PROP(Resource, kVTSaved);
  VT_SIG(contact);
}

// --- SlingShot.

void SlingShot::SetThresholds(f32 kick, f32 report) {
  for (std::unique_ptr<HalfSlingShot>& half : m_halves) {
    // Before InitializeGeometry and after DestroyGeometry there are no halves, and only
    // "ActVelocity" records the change.
    if (!half) continue;
    half->m_trigger = kick;
    half->m_contactThreshold = report;
  }
}

void SlingShot::Onenable() {
  SetThresholds(m_velocity, m_velocity);
  m_ActVelocity = m_velocity;
}

void SlingShot::Ondisable() {
  SetThresholds(kDisabledThreshold, 0.0f);
  m_ActVelocity = kDisabledThreshold;
}

void SlingShot::AddToLoadRepository() {
  TableAnimationServices* table = TableAnimationServices::Of(m_engine);
  // Must run before InitializeGeometry, which refuses the slingshot under a host when the player
  // is null.
  m_player = table && m_Animation.length() > 0 ? table->AddAnimationPlayer(m_Animation) : nullptr;
}

void SlingShot::InitializeGeometry() {
  // The scene keeps the bodies it was given: a second pass without
  // DestroyGeometry keeps them too.
  if (m_halves[0]) return;
  ElementHostServices* host = ElementHostServices::Of(m_engine);
  auto refuse = [&](const char* reason, const VTStr& name) {
    Rv::EmbeddedString<120> what;
    // For a slingshot "left" with the clip name "kick" this gives: slingshot "left": "Clipname"
    // names no clip of its animation: "kick".
    what.format("slingshot \"%n\": %n \"%n\"", m_name, Rv::PureString(reason), name);
    RefuseElement(what.view());
  };
  m_clip = -1;
  if (host) {
    // Checked before the halves join the scene (which keeps them).
    if (!m_player) refuse("\"Animation\" names no animation of the table:", m_Animation);
    m_clip = m_player->FindClip(m_Clipname);
    if (m_clip < 0) refuse("\"Clipname\" names no clip of its animation:", m_Clipname);
    for (const VTStr* node : {&m_geometry1, &m_geometry2}) {
      if (!TableNode(m_engine, *node)) refuse("names no node of the table model:", *node);
    }
  }
  const VTStr* nodes[2] = {&m_geometry1, &m_geometry2};
  for (s32 i = 0; i < 2; ++i) {
    m_halves[i] = std::make_unique<HalfSlingShot>();
    HalfSlingShot& half = *m_halves[i];
    if (host) host->AddEffector(*nodes[i], half);
    // Both thresholds start at the values Onenable gives, so new halves are enabled. All settings
    // are in place before initialize runs.
    half.m_trigger = m_velocity;
    half.m_contactThreshold = m_velocity;
    half.m_baseKick = m_base_strength;
    half.m_kickPerMetre = m_strength;
    half.m_randomness = m_randomness;
    half.initialize();
  }
}

void SlingShot::DestroyGeometry() {
  // Empty halves make Process return early and let InitializeGeometry build again.
  for (std::unique_ptr<HalfSlingShot>& half : m_halves) half.reset();
}

void SlingShot::Reset() {
  // Process notifies nobody after this until interfaces are in the list again.
  m_Callbacks.removeAll();
  Onenable();
  ResetProcess();
}

void SlingShot::Process(f32) {
  if (!m_halves[0] || !m_halves[1]) return;
  const bool fired = m_halves[0]->m_fired || m_halves[1]->m_fired;
  // Either half counts, and a running clip blocks the whole block: a second kick before the clip
  // ends raises no "hit", starts no vibration and sends no Activated.
  if (fired && m_player && !m_player->m_playing) {
    if (TableServices* table = TableServices::Of(m_engine)) table->GetController().SetLeftVibration(0.1f, 1.0f);
    Raise(hit);
    m_player->playClip(m_clip);
    ElementCallbacks::Call(m_Callbacks, m_snapshot, [](SBInterfaceBase& entry) { entry.Activated(); });
  }
  // Contacts are passed on whether or not a half fired or the clip is playing, the "geometry2"
  // half first. In a pass that starts the clip, Activated therefore precedes every Contact.
  for (s32 i : {1, 0}) {
    Physics::ContactList& contacts = m_halves[i]->m_contacts;
    for (s32 c = 0; c < contacts.count(); ++c) {
      Physics::Contact& contact = contacts[c];
      ElementCallbacks::Call(m_Callbacks, m_snapshot, [&](SBInterfaceBase& entry) { entry.Contact(contact); });
    }
  }
}

// --- SlingShotInterface.

void SlingShotInterface::PreInitialize() {
  RequireOwnerAndResource(m_Resource, "slingshot");
  SBInterfaceBase::PreInitialize();
}

void SlingShotInterface::EnableProcess() {
  // A stopped owner's call does nothing at all, so the interface is not registered with the
  // slingshot.
  if (!OwnerRuns(*this)) return;
  SBInterfaceBase::EnableProcess();
  if (m_Resource) m_Resource->RegisterInterface(this);
}

void SlingShotInterface::DisableProcess() {
  // Without an owner check, so that an interface can still leave the slingshot's list once its
  // owner has stopped.
  SBInterfaceBase::DisableProcess();
  if (m_Resource) m_Resource->UnregisterInterface(this);
}
