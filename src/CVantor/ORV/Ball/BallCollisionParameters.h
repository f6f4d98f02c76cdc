#pragma once
// BallCollisionParameters ("BallCollisionParameters"): the bounce and the
// collision sound of one pair of ball materials. The physics scene takes
// both from its 4 x 4 ball-pair table when two balls collide; each object
// writes its restitution and sound parameters into both orders of its pair
// and adds its collision sound to the pair's sound list, at its
// initialization and again after each setter slot (which first withdraws
// the sound it added before).
//
// Materials outside 0 to 3 name no pair: such an object writes nothing.
// An object without a sound adds none; a pair's list keeps 16 sounds at
// most (the scene ignores further ones).
#include "Ball/SampleServices.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "Physics/PhysicsSound.h"

#include "rv/Types.h"

class BallCollisionParameters : public VTTarget {
  VT_TARGET(BallCollisionParameters, VTTarget)
  VT_FIELD(s64, material_0, 0)
  VT_FIELD(s64, material_1, 0)
  VT_FIELD(f32, RestitutionCoefficient, 0.9f)
  VT_FIELD(f32, SfxMinVelocity, 0.05f)
  VT_FIELD(f32, SfxMaxVelocity, 2.0f)
  VT_FIELD(f32, SfxMinVolume, 0.05f)
  VT_FIELD(VTTarget*, collisionSfx)  // a sound object (VTObjectPVPSampleBase)

  // Each withdraws the current sound, changes its value and initializes
  // again.
  void OnsetMaterial_0(const s64& v) { Change(m_material_0, v); }
  void OnsetMaterial_1(const s64& v) { Change(m_material_1, v); }
  void OnsetRestitutionCoefficient(const f32& v) { Change(m_RestitutionCoefficient, v); }
  void OnsetSfxMinVelocity(const f32& v) { Change(m_SfxMinVelocity, v); }
  void OnsetSfxMaxVelocity(const f32& v) { Change(m_SfxMaxVelocity, v); }
  void OnsetSfxMinVolume(const f32& v) { Change(m_SfxMinVolume, v); }
  // Anything but a sound object leaves the pair without a sound.
  void OnsetcollisionSfx(const PSampleBase& sample) {
    Change(m_collisionSfx, VTObjectPVPSampleBase::Resolve(sample.object));
  }

  // Writes the pair's entries of the scene's ball-pair table and adds the
  // sound.
  void Initialize() override;

 private:
  template <class T>
  void Change(T& field, const T& value) {
    Withdraw();
    field = value;
    Initialize();
  }
  // Removes this object's sound from the current pair.
  void Withdraw();
  Physics::Sfx Sound() const;
  // The pair's two materials (the low 32 bits of each); false when either
  // is not a ball material.
  bool Pair(s32& i, s32& j) const;
};
