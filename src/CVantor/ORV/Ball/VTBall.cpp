/*
 * Ties a ball object of the table to the Physics::Ball that stands for it. Set-up runs in stages:
 * InitializeGeometry enters the ball in the table's list and queues it with the ball manager,
 * RegisterBall creates and fills the physics ball, and Initialize throws if that has not happened.
 * Reset then puts the default state in place. Slots and save hooks leave the physics ball alone
 * while it is null. The captured state is kept in m_Captured and mirrored to the physics ball and
 * to the table's free-ball set.
 */
#include "Ball/VTBall.h"

#include "Ball/BallManagerServices.h"
#include "Ball/BallNumbers.h"
#include "Ball/MaterialParticleEffect.h"
#include "Ball/StickBarrierServices.h"
#include "Ball/TableServicesInterface.h"

#include "Engine/VTConnector.h"
#include "Engine/VTEngine.h"
#include "Engine/VTGeometryPVP.h"
#include "Engine/VTHotseat.h"

#include "rv/EmbeddedString.h"
#include "rv/ErrorHandler.h"
#include "rv/SysError.h"

VT_REGISTER(VTBall, "Ball") {
  VT_PROP(Captured, kVTSavedState);
  VT_PROP(ActiveSave, kVTSavedState);
  VT_PROP(index, kVTSaved);
  VT_PROP(ballMaterialID, kVTSaved);
  VT_PROP(defaultRestitutionCoefficient, kVTSaved);
  VT_PROP(gravityMultiplier, kVTSaved);
  VT_PROP(defaultSlow, kVTSaved);
  VT_PROP_AS(Geometry, VTGeometryPVPBall, kVTSaved);
  VT_PROP_AS(defaultShadowLevel, VTGeometryPVPTable, kVTSaved);
  VT_PROP(defaultPhysics, kVTSaved);
  VT_PROP(Mass, kVTSaved);
  VT_PROP(Radius, kVTSaved);
  r.Slot("getIndex", &Self::OngetIndex);
  r.Slot("physics", &Self::Onphysics);
  r.Slot("getMass", &Self::OngetMass);
  r.Slot("setMass", &Self::OnsetMass);
  r.Slot("setGravityMultiplier", &Self::OnsetGravityMultiplier);
  VT_SIG(Index);
  VT_SIG(mass);
  VT_SIG(BallContact);
}

namespace {

// The material emitter slot of a physics material, or -1 when its number
// names none.
s32 MaterialSlot(MaterialParticleEffect& effect) {
  const s32 slot = effect.GetMaterialNumber();
  return slot >= 0 && slot < Physics::Ball::kMaterialEmitterSlots ? slot : -1;
}

}  // namespace

// --- Slots.

void VTBall::Onphysics(const bool& on) {
  if (m_ball) m_ball->m_active = on ? 1 : 0;
}

void VTBall::OngetMass() {
  // The mass is held as its inverse, so an inverse of 12.5 is raised as 0.08.
  if (m_ball) Raise(mass, 1.0f / m_ball->m_inverseMass);
}

void VTBall::OnsetMass(const f32& kilograms) {
  if (m_ball) m_ball->m_inverseMass = 1.0f / kilograms;
}

void VTBall::OnsetGravityMultiplier(const f32& g) {
  if (m_ball) m_ball->m_gravityMultiplier = g;
}

// --- Life cycle.

void VTBall::AddToLoadRepository() {
  m_table = TableServices::Of(m_engine);
  if (m_table) m_table->GetTable().addModelRepository(m_Geometry);
}

void VTBall::InitializeGeometry() {
  m_table = TableServices::Of(m_engine);
  if (!m_table) return;
  // Comes before queueing because a ball without a number receives one here, and the physics balls
  // are made in number order.
  m_table->RegisterBall(*this);
  BallManagerServices& manager = m_table->GetBallManager();
  manager.QueueBall(*this);
  manager.RegisterBalls();
}

void VTBall::RegisterBall() {
  // A repeated call keeps the existing physics ball and its settings.
  if (m_ball || !m_table) return;
  m_ball = new Physics::Ball();
  m_table->GetTable().add(m_Geometry, *m_ball);
  m_ball->setRadius(m_Radius);
  // m_Mass is in grams, the mass slots in kilograms: 80 gives 1000 / 80 = 12.5, which is 0.08 kg.
  m_ball->m_inverseMass = 1000.0f / m_Mass;
  m_ball->m_ballMaterial = Low32(m_ballMaterialID);
  m_ball->m_restitutionMultiplier = m_defaultRestitutionCoefficient;
  m_ball->m_gravityMultiplier = m_gravityMultiplier;

  if (!m_defaultShadowLevel.isEmpty()) {
    if (Physics::SceneNode* node = m_table->GetSpaceByName(m_defaultShadowLevel)) {
      // The node's height is read once here; Reset copies it into the physics ball.
      m_defaultShadowHeight = node->worldMatrix().getTranslation().y;
    }
  }

  // The collision particle effects of the physics materials, bound to the
  // emitters of the ball model that carry their names.
  VTInterfaceMap::Iterator it = m_engine->GetInterfaceIterator(Rv::PureString(MaterialParticleEffect::kInterfaceName));
  VTTarget* object = nullptr;
  while (it.GetNext(object)) {
    MaterialParticleEffect* effect = object->GetInterface<MaterialParticleEffect>();
    if (!effect || effect->GetCollisionParticleFxName().isEmpty()) continue;
    const s32 slot = MaterialSlot(*effect);
    if (slot < 0) continue;
    const s32 emitter = m_ball->particleIndex(effect->GetCollisionParticleFxName());
    if (emitter < Physics::Ball::kSpeedEmitterSlots) {
      m_ball->m_materialEmitters[slot].emitter = m_ball->m_speedEmitters[emitter].emitter;
    }
    // Kept so that SetArcadeFXs can set this material's threshold later.
    m_materialEffects.add(effect);
  }
}

void VTBall::DestroyGeometry() {
  if (m_ball) {
    // The voice pointer goes with the ball, so it is released before the delete.
    if (m_ball->m_rollingVoice) m_ball->m_rollingVoice->release();
    delete m_ball;
    m_ball = nullptr;
  }
  m_materialEffects = Rv::DynamicArray<MaterialParticleEffect*>();
}

void VTBall::Initialize() {
  if (m_table && !m_ball) {
    // Every ball passed InitializeGeometry: a ball still without a physics
    // ball waits behind a gap (or a repeat) in the ball numbers.
    Rv::EmbeddedString<120> what;
    what.format("ball numbers must run from 0 without gaps: ball %n (\"%n\") has no physics ball", m_index, m_name);
    throw Rv::LoadError(Rv::SysError(Rv::SysError::CorruptData, 0), what.view());
  }
  m_stickBarrier = FindStickBarrier(*m_engine);
  SetFreeBit();
}

void VTBall::PreSave() {
  // The live flag is in the physics ball, so it is copied into the saved property before writing.
  if (m_ball) m_ActiveSave = m_ball->m_active != 0;
}

bool VTBall::PostLoad() {
  // In hotseat mode IsPropertySerializable excludes every property, so there is nothing loaded to
  // apply.
  if (VTIsHotseatSaveMode(m_engine)) return false;
  if (m_ball) m_ball->m_active = m_ActiveSave ? 1 : 0;
  // Not BallCaptured: loading must mirror the loaded m_Captured without resetting the stick timer.
  ApplyCaptured();
  return false;
}

bool VTBall::IsPropertySerializable(const VTPropertyDesc& property) {
  return !VTIsHotseatSaveMode(m_engine) && VTTarget::IsPropertySerializable(property);
}

void VTBall::Reset() {
  if (m_ball) {
    // Without a defaultSlow object the deceleration is zero on all three axes.
    const std::array<f32, 3> slow = m_defaultSlow ? m_defaultSlow->GetLinear() : std::array<f32, 3>{};
    for (int i = 0; i < 3; ++i) m_ball->m_linearDeceleration[i] = slow[i];
    if (!m_defaultShadowLevel.isEmpty()) m_ball->m_shadowHeight = m_defaultShadowHeight;
  }
  BallCaptured(false);
  if (m_ball) m_ball->m_active = m_defaultPhysics ? 1 : 0;
}

void VTBall::SetArcadeFXs(u32 flags) {
  if (!m_ball) return;
  for (MaterialParticleEffect* effect : m_materialEffects) {
    const s32 slot = MaterialSlot(*effect);
    if (slot < 0) continue;
    // Bit 0 of flags enables the collision particles; when clear, kNeverSpeed takes the place of
    // the effect's own threshold.
    m_ball->m_materialEmitters[slot].threshold =
        (flags & 1u) ? effect->GetCollisionParticleThresholdVelocity() : kNeverSpeed;
  }
}

// --- Captured state.

void VTBall::BallCaptured(bool captured) {
  m_Captured = captured;
  ApplyCaptured();
  if (m_stickBarrier) m_stickBarrier->ResetBallStickTimer(m_index);
}

void VTBall::ApplyCaptured() {
  if (m_ball) m_ball->m_captured = m_Captured ? 1 : 0;
  SetFreeBit();
}

void VTBall::SetFreeBit() {
  if (!m_table) return;
  const u32 bit = BallBit(m_index);
  u32& free = m_table->GetFreeBalls();
  // With balls 0 to 2 free the set is binary 111; capturing ball 2 leaves 011, and freeing it
  // restores 111.
  free = m_Captured ? (free & ~bit) : (free | bit);
}

bool VTBall::IsContactConnected() const {
  // An unconnected signal yields the shared null connector, so comparing addresses is enough.
  return &GetConnection(BallContact.index) != &VTConnector::GetNullConnector();
}
