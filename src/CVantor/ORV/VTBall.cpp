/*
 * Creates the physics ball behind a table ball and keeps both in step until the geometry is torn
 * down. InitializeGeometry queues the object, the ball manager calls RegisterBall when its number
 * is due, and Initialize then checks that a physics ball exists. Slots write to the physics ball
 * and leave the property fields alone, so those still hold the defaults. The captured state is
 * kept in three places, which BallCaptured updates together.
 */
#include "VTBall.h"

#include "VTBasicPVP.h"
#include "VTEngine.h"
#include "VTGeometryPVP.h"

#include "rv/EmbeddedString.h"
#include "rv/ErrorHandler.h"
#include "rv/SysError.h"

VT_REGISTER(VTBall, "Ball") {
  VT_PROPERTY(Captured, VTBoolPVP, 3, false);
  VT_PROPERTY(ActiveSave, VTBoolPVP, 3, true);
  VT_PROPERTY(index, VTInt64PVP, 2, VTInt64PVP::kInvalid);
  VT_PROPERTY(ballMaterialID, VTInt64PVP, 2, s64(0));
  VT_PROPERTY(defaultRestitutionCoefficient, VTFloatPVP, 2, 1.0f);
  VT_PROPERTY(gravityMultiplier, VTFloatPVP, 2, 1.0f);
  VT_PROPERTY(defaultSlow, VTObjectPVPSlowBox, 2);
  VT_PROPERTY(Geometry, VTGeometryPVPBall, 2);
  VT_PROPERTY(defaultShadowLevel, VTGeometryPVPTable, 2, "default_shadow");
  VT_PROPERTY(defaultPhysics, VTBoolPVP, 2, true);
  VT_PROPERTY(Mass, VTFloatPVP, 2, 120.0f);
  VT_PROPERTY(Radius, VTFloatPVP, 2, 0.0135f);
  r.Slot("getIndex", &Self::OngetIndex, "VTVoid");
  r.Slot("physics", &Self::Onphysics, "bool");
  r.Slot("getMass", &Self::OngetMass, "VTVoid");
  r.Slot("setMass", &Self::OnsetMass, "float");
  r.Slot("setGravityMultiplier", &Self::OnsetGravityMultiplier, "float");
  r.Signal("Index", "Rv::s64");
  r.Signal("mass", "float");
  r.Signal("BallContact", "Physics::Contact");
}

namespace {

// The material emitter slot of a physics material, or -1 when its number
// names none.
s32 MaterialSlot(MaterialParticleEffect& effect) {
  const s32 slot = effect.GetMaterialNumber();
  return slot >= 0 && slot < Physics::Ball::kMaterialEmitterSlots ? slot : -1;
}

}  // namespace

VTBall::~VTBall() { delete m_ball; }

// --- Slots.

void VTBall::OngetIndex() { RaiseSignal(kIndex, &m_index); }

void VTBall::Onphysics(const bool& on) {
  if (m_ball) m_ball->m_active = on ? 1 : 0;
}

void VTBall::OngetMass() {
  if (!m_ball) return;
  const f32 mass = 1.0f / m_ball->m_inverseMass;
  RaiseSignal(kMass, &mass);
}

// Takes kilograms, while the Mass property is in grams. m_mass is not changed, so a ball
// registered again starts from the property.
void VTBall::OnsetMass(const f32& kilograms) {
  if (m_ball) m_ball->m_inverseMass = 1.0f / kilograms;
}

void VTBall::OnsetGravityMultiplier(const f32& g) {
  if (m_ball) m_ball->m_gravityMultiplier = g;
}

// --- Life cycle.

void VTBall::AddToLoadRepository() {
  m_table = TableServices::Of(m_engine);
  if (m_table) m_table->GetTable().addModelRepository(m_geometry);
}

void VTBall::InitializeGeometry() {
  m_table = TableServices::Of(m_engine);
  if (!m_table) return;
  // The table's ball list comes first because an unnumbered ball gets its number there, and the
  // queue works by number. RegisterBalls may leave this ball waiting if a lower number is still to
  // come.
  m_table->RegisterBall(*this);
  BallManagerServices& manager = m_table->GetBallManager();
  manager.QueueBall(*this);
  manager.RegisterBalls();
}

void VTBall::RegisterBall() {
  if (m_ball || !m_table) return;
  m_ball = new Physics::Ball();
  m_table->GetTable().add(m_geometry, *m_ball);
  m_ball->setRadius(m_radius);
  // Grams to an inverse mass in kilograms: the default 120 gives 1000 / 120 = 8.33, and OngetMass
  // then reports 1 / 8.33 = 0.12.
  m_ball->m_inverseMass = 1000.0f / m_mass;
  m_ball->m_ballMaterial = Low32(m_ballMaterialID);
  m_ball->m_restitutionMultiplier = m_defaultRestitutionCoefficient;
  m_ball->m_gravityMultiplier = m_gravityMultiplier;

  if (!m_defaultShadowLevel.isEmpty()) {
    // An unknown node name leaves m_defaultShadowHeight as it was, 0 on a new object, and Reset
    // still applies that value.
    if (Physics::SceneNode* node = m_table->GetSpaceByName(m_defaultShadowLevel)) {
      m_defaultShadowHeight = node->worldMatrix().getTranslation().y;
    }
  }

  // The collision particle effects of the physics materials, bound to the
  // emitters of the ball model that carry their names.
  VTTypeManager::Iterator it = m_engine->GetTypeManager().GetIterator(Rv::PureString("MaterialPhysicsDescriptor"));
  VTTarget* object = nullptr;
  while (it.GetNext(object)) {
    MaterialParticleEffect* effect = dynamic_cast<MaterialParticleEffect*>(object);
    if (!effect || effect->GetCollisionParticleFxName().isEmpty()) continue;
    const s32 slot = MaterialSlot(*effect);
    if (slot < 0) continue;
    const s32 emitter = m_ball->particleIndex(effect->GetCollisionParticleFxName());
    // An index at or past the speed emitter slots has no emitter to share, so the material slot
    // keeps the one it has. The effect is still listed, and SetArcadeFXs sets its threshold too.
    if (emitter < Physics::Ball::kSpeedEmitterSlots) {
      m_ball->m_materialEmitters[slot].emitter = m_ball->m_speedEmitters[emitter].emitter;
    }
    m_materialEffects.add(effect);
  }
}

void VTBall::DestroyGeometry() {
  if (m_ball) {
    // The ball's reference to its rolling voice must be given back while the ball still exists,
    // since the pointer goes with it.
    if (m_ball->m_rollingVoice) m_ball->m_rollingVoice->release();
    delete m_ball;
    m_ball = nullptr;
  }
  // Emptied because RegisterBall appends: a second setup would otherwise list each effect twice.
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
  m_stickBarrier = m_engine->GetTypeManager().GetSingleton(Rv::PureString("StickBarrier"));
  // Stays -1 when the table has no StickBarrier or the slot is not found; BallCaptured tests this
  // number before it uses the pointer.
  m_stickBarrierSlot = m_stickBarrier ? m_stickBarrier->FindSlot(Rv::PureString("resetBallStickTimer")) : -1;
  SetFreeBit();
}

void VTBall::PostInitialize() { BallCaptured(false); }

void VTBall::PreSave() {
  if (m_ball) m_activeSave = m_ball->m_active != 0;
}

bool VTBall::PostLoad() {
  if (IsHotseatSaveMode(m_engine)) return false;
  if (m_ball) m_ball->m_active = m_activeSave ? 1 : 0;
  // Loading sets only the m_captured field, so the same value is applied again to reach the
  // physics ball, the stick timer and the free-ball set.
  BallCaptured(m_captured);
  return false;
}

bool VTBall::IsPropertySerializable(const VTPropertyDesc& property) {
  return !IsHotseatSaveMode(m_engine) && VTTarget::IsPropertySerializable(property);
}

void VTBall::Reset() {
  if (m_ball) {
    for (int i = 0; i < 3; ++i) m_ball->m_linearDeceleration[i] = m_defaultSlow ? m_defaultSlow->GetLinear()[i] : 0.0f;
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
    // With bit 0 clear the threshold becomes 1000, a speed no ball is meant to reach, so the
    // emitter stays bound but silent.
    m_ball->m_materialEmitters[slot].threshold =
        (flags & 1u) ? effect->GetCollisionParticleThresholdVelocity() : kNeverSpeed;
  }
}

// --- Captured state.

void VTBall::BallCaptured(bool captured) {
  // Must be set before SetFreeBit, which reads the field and not the argument.
  m_captured = captured;
  if (m_ball) m_ball->m_captured = captured ? 1 : 0;
  if (m_stickBarrierSlot >= 0) {
    m_stickBarrier->GetDesc()->slots[m_stickBarrierSlot].setter._Call(m_stickBarrier, &m_index);
  }
  SetFreeBit();
}

void VTBall::SetFreeBit() {
  if (!m_table) return;
  const u32 bit = BallBit(m_index);
  u32& free = m_table->GetFreeBalls();
  // With balls 0 to 2 free the set is 7. Capturing ball 2 clears bit value 4 and leaves 3, and
  // releasing it gives 7 again. Repeating either call changes nothing.
  free = m_captured ? (free & ~bit) : (free | bit);
}
