/*
 * Writes one material pair's bounce and sound settings into the physics scene. A setter runs
 * Withdraw, stores its value and then runs Initialize; the order matters, because Withdraw finds
 * the sound to remove through the old materials and the old sound object.
 */
#include "Ball/BallCollisionParameters.h"

#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"
#include "Engine/VTBasicPVP.h"

#include "Physics/PhysicsScene.h"

VT_REGISTER(BallCollisionParameters, "BallCollisionParameters") {
  VT_PROP(material_0, kVTSaved);
  VT_PROP(material_1, kVTSaved);
  VT_PROP(RestitutionCoefficient, kVTSaved);
  VT_PROP(SfxMinVelocity, kVTSaved);
  VT_PROP(SfxMaxVelocity, kVTSaved);
  VT_PROP(SfxMinVolume, kVTSaved);
  VT_PROP_AS(collisionSfx, VTObjectPVPSampleBase, kVTSaved);
  r.Slot("setMaterial_0", &Self::OnsetMaterial_0);
  r.Slot("setMaterial_1", &Self::OnsetMaterial_1);
  r.Slot("setRestitutionCoefficient", &Self::OnsetRestitutionCoefficient);
  r.Slot("setSfxMinVelocity", &Self::OnsetSfxMinVelocity);
  r.Slot("setSfxMaxVelocity", &Self::OnsetSfxMaxVelocity);
  r.Slot("setSfxMinVolume", &Self::OnsetSfxMinVolume);
  r.Slot("setcollisionSfx", &Self::OnsetcollisionSfx);
}

bool BallCollisionParameters::Pair(s32& i, s32& j) const {
  // Only the low 32 bits count, so 4294967297 is material 1. Both outputs are written even when
  // the result is false, and callers must not use them as indexes then.
  i = Low32(m_material_0);
  j = Low32(m_material_1);
  const s32 n = Physics::Scene::kBallMaterialCount;
  return i >= 0 && i < n && j >= 0 && j < n;
}

Physics::Sfx BallCollisionParameters::Sound() const {
  SampleServices* sample = SampleServices::Of(m_collisionSfx);
  // Both callers test for kNoSfx and then leave the pair's sound list alone.
  return sample ? sample->GetSfx() : Physics::kNoSfx;
}

void BallCollisionParameters::Initialize() {
  TableServices* table = TableServices::Of(m_engine);
  s32 i, j;
  if (!table || !Pair(i, j)) return;
  Physics::Scene& scene = table->GetTable().scene();
  // The table is indexed by ordered pairs, so (0, 2) and (2, 0) get the same values. For two equal
  // materials both pointers name one entry, which is written twice with the same result.
  for (Physics::Scene::BallPair* entry : {&scene.ballPair(i, j), &scene.ballPair(j, i)}) {
    entry->restitution = m_RestitutionCoefficient;
    entry->hitMinVelocity = m_SfxMinVelocity;
    entry->hitMaxVelocity = m_SfxMaxVelocity;
    entry->hitMinVolume = m_SfxMinVolume;
  }
  const Physics::Sfx sound = Sound();
  // Added under (i, j) only, the same order in which Withdraw removes it.
  if (sound != Physics::kNoSfx) scene.addBallSfx(i, j, sound);
}

void BallCollisionParameters::Withdraw() {
  TableServices* table = TableServices::Of(m_engine);
  s32 i, j;
  const Physics::Sfx sound = Sound();
  if (!table || !Pair(i, j) || sound == Physics::kNoSfx) return;
  table->GetTable().scene().removeBallSfx(i, j, sound);
}
