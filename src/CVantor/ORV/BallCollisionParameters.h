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
#include "SampleServices.h"
#include "VTRegistration.h"
#include "VTTarget.h"

#include "PhysicsSound.h"

#include "rv/Types.h"

class BallCollisionParameters : public VTTarget {
  VT_TARGET(BallCollisionParameters, VTTarget)

  s64* Getmaterial_0() { return &m_material[0]; }
  void Setmaterial_0(const s64& v) { m_material[0] = v; }
  s64* Getmaterial_1() { return &m_material[1]; }
  void Setmaterial_1(const s64& v) { m_material[1] = v; }
  f32* GetRestitutionCoefficient() { return &m_restitution; }
  void SetRestitutionCoefficient(const f32& v) { m_restitution = v; }
  f32* GetSfxMinVelocity() { return &m_sfxMinVelocity; }
  void SetSfxMinVelocity(const f32& v) { m_sfxMinVelocity = v; }
  f32* GetSfxMaxVelocity() { return &m_sfxMaxVelocity; }
  void SetSfxMaxVelocity(const f32& v) { m_sfxMaxVelocity = v; }
  f32* GetSfxMinVolume() { return &m_sfxMinVolume; }
  void SetSfxMinVolume(const f32& v) { m_sfxMinVolume = v; }
  VTTarget** GetcollisionSfx() { return &m_collisionSfx; }
  void SetcollisionSfx(VTTarget* v) { m_collisionSfx = v; }

  // Each withdraws the current sound, changes its value and initializes
  // again.
  void OnsetMaterial_0(const s64& v);
  void OnsetMaterial_1(const s64& v);
  void OnsetRestitutionCoefficient(const f32& v);
  void OnsetSfxMinVelocity(const f32& v);
  void OnsetSfxMaxVelocity(const f32& v);
  void OnsetSfxMinVolume(const f32& v);
  void OnsetcollisionSfx(VTTarget* const& sample);

  // Writes the pair's entries of the scene's ball-pair table and adds the
  // sound.
  void Initialize() override;

 private:
  // Removes this object's sound from the current pair.
  void Withdraw();
  Physics::Sfx Sound() const;

  s64 m_material[2] = {0, 0};
  f32 m_restitution = 0.9f;
  f32 m_sfxMinVelocity = 0.05f;
  f32 m_sfxMaxVelocity = 2.0f;
  f32 m_sfxMinVolume = 0.05f;
  VTTarget* m_collisionSfx = nullptr;
};
