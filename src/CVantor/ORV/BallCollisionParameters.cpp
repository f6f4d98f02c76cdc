/*
 * Writes the collision settings of one pair of ball materials into the physics scene: restitution,
 * the sound's velocity and volume limits, and the sound itself. Initialize applies the current
 * fields and Withdraw takes the sound back out. Each setter runs Withdraw, changes its field and
 * runs Initialize again, so a change at run time reaches the scene at once.
 */
#include "BallCollisionParameters.h"

#include "TableServices.h"
#include "VTBasicPVP.h"

#include "PhysicsScene.h"

VT_REGISTER(BallCollisionParameters, "BallCollisionParameters") {
  VT_PROPERTY(material_0, VTInt64PVP, 2, s64(0));
  VT_PROPERTY(material_1, VTInt64PVP, 2, s64(0));
  VT_PROPERTY(RestitutionCoefficient, VTFloatPVP, 2, 0.9f);
  VT_PROPERTY(SfxMinVelocity, VTFloatPVP, 2, 0.05f);
  VT_PROPERTY(SfxMaxVelocity, VTFloatPVP, 2, 2.0f);
  VT_PROPERTY(SfxMinVolume, VTFloatPVP, 2, 0.05f);
  VT_PROPERTY(collisionSfx, VTObjectPVPSampleBase, 2);
  r.Slot("setMaterial_0", &Self::OnsetMaterial_0, "Rv::s64");
  r.Slot("setMaterial_1", &Self::OnsetMaterial_1, "Rv::s64");
  r.Slot("setRestitutionCoefficient", &Self::OnsetRestitutionCoefficient, "float");
  r.Slot("setSfxMinVelocity", &Self::OnsetSfxMinVelocity, "float");
  r.Slot("setSfxMaxVelocity", &Self::OnsetSfxMaxVelocity, "float");
  r.Slot("setSfxMinVolume", &Self::OnsetSfxMinVolume, "float");
  r.Slot("setcollisionSfx", &Self::OnsetcollisionSfx, "PSampleBase");
}

namespace {

// The pair's two materials (the low 32 bits of each); false when either is
// not a ball material.
bool Pair(const s64 (&material)[2], s32& i, s32& j) {
  // Both indices are checked against the scene's material count before any use, because they
  // select entries of its pair table. A negative number or one equal to the count makes the caller
  // do nothing.
  i = Low32(material[0]);
  j = Low32(material[1]);
  const s32 n = Physics::Scene::kBallMaterialCount;
  return i >= 0 && i < n && j >= 0 && j < n;
}

}  // namespace

Physics::Sfx BallCollisionParameters::Sound() const {
  SampleServices* sample = SampleServices::Of(m_collisionSfx);
  return sample ? sample->GetSfx() : Physics::kNoSfx;
}

void BallCollisionParameters::Initialize() {
  TableServices* table = TableServices::Of(m_engine);
  s32 i, j;
  if (!table || !Pair(m_material, i, j)) return;
  Physics::Scene& scene = table->GetTable().scene();
  // The pair is stored under both orders, so a lookup as (i, j) or (j, i) gives the same values.
  // When both materials are equal, the same entry is simply written twice.
  for (Physics::Scene::BallPair* entry : {&scene.ballPair(i, j), &scene.ballPair(j, i)}) {
    entry->restitution = m_restitution;
    entry->hitMinVelocity = m_sfxMinVelocity;
    entry->hitMaxVelocity = m_sfxMaxVelocity;
    entry->hitMinVolume = m_sfxMinVolume;
  }
  const Physics::Sfx sound = Sound();
  // The sound is registered once, under (i, j); Withdraw must name it with the same order and the
  // same sound.
  if (sound != Physics::kNoSfx) scene.addBallSfx(i, j, sound);
}

// Takes back only the sound. The numbers written to the pair's entries stay there until something
// overwrites them.
void BallCollisionParameters::Withdraw() {
  TableServices* table = TableServices::Of(m_engine);
  s32 i, j;
  const Physics::Sfx sound = Sound();
  if (!table || !Pair(m_material, i, j) || sound == Physics::kNoSfx) return;
  table->GetTable().scene().removeBallSfx(i, j, sound);
}

void BallCollisionParameters::OnsetMaterial_0(const s64& v) {
  // Withdraw has to come before the assignment, since it finds the registered sound through the
  // current fields. Going from materials (1, 2) to (3, 2), it removes the sound at (1, 2), and
  // Initialize then adds it at (3, 2).
  Withdraw();
  m_material[0] = v;
  Initialize();
}

void BallCollisionParameters::OnsetMaterial_1(const s64& v) {
  Withdraw();
  m_material[1] = v;
  Initialize();
}

void BallCollisionParameters::OnsetRestitutionCoefficient(const f32& v) {
  // Even a plain number change withdraws first, because Initialize adds the sound again each time
  // it runs.
  Withdraw();
  m_restitution = v;
  Initialize();
}

void BallCollisionParameters::OnsetSfxMinVelocity(const f32& v) {
  Withdraw();
  m_sfxMinVelocity = v;
  Initialize();
}

void BallCollisionParameters::OnsetSfxMaxVelocity(const f32& v) {
  Withdraw();
  m_sfxMaxVelocity = v;
  Initialize();
}

void BallCollisionParameters::OnsetSfxMinVolume(const f32& v) {
  Withdraw();
  m_sfxMinVolume = v;
  Initialize();
}

void BallCollisionParameters::OnsetcollisionSfx(VTTarget* const& sample) {
  Withdraw();
  m_collisionSfx = VTObjectPVPSampleBase::Resolve(sample);
  Initialize();
}
