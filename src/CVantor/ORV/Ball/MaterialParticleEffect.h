#pragma once
// A physics material's collision particle effect (`MaterialPhysicsDescriptor`
// objects implement it).
#include "Engine/Interface.h"
#include "Engine/VTStr.h"

#include "rv/Types.h"

class MaterialParticleEffect : public Interface<MaterialParticleEffect> {
 public:
  static constexpr const char* kInterfaceName = "MaterialParticleEffect";

  // The ball model's particle emitter that runs when a ball hits the
  // material; empty for none.
  virtual const VTStr& GetCollisionParticleFxName() = 0;
  // The ball speed above which that emitter runs.
  virtual f32 GetCollisionParticleThresholdVelocity() = 0;
  // The material's slot in the physics scene's material table.
  virtual s32 GetMaterialNumber() = 0;

 protected:
  ~MaterialParticleEffect() override = default;
};
