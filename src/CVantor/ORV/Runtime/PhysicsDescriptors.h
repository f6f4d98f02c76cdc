#pragma once
// A table's physical tuning as skeleton data.
//
// MaterialPhysicsDescriptor ("MaterialPhysicsDescriptor"): one physics
// material: restitution and frictions, the hit samples with their speed
// range and quietest volume, the rolling sample with its parameters, and
// the ball's collision particle effect. The table's factory interface
// copies it into a physics material once, while the table initialises
// (TableFactoryInterface::SetPhysicsParameter), and records the material's
// number; the engine ball reads the particle effect through
// MaterialParticleEffect.
//
// TablePyhicsDescriptor ("TablePyhicsDescriptor", spelt as stored tables
// know it): the gravity node, nineteen material slots, the longest physics
// sub-step, the solver iteration counts and the ball-collision vibration
// limit. The n-th material slot fills physics material n + 1 (Plastic 2 ...
// SpecMat5 20): a collision triangle's material number selects that
// material, so the order of the slots is part of the table format.
//
// Neither class saves anything with a game; the values are taken over once.
#include "Ball/MaterialParticleEffect.h"
#include "Ball/SampleServices.h"
#include "Ball/TableServicesInterface.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

class MaterialPhysicsDescriptor : public VTTarget, public MaterialParticleEffect {
  VT_TARGET(MaterialPhysicsDescriptor, VTTarget)
  VT_FIELD(VTStr, collisionParticleFxName)
  VT_FIELD(f32, collisionParticleThresholdVelocity, 0.0f)
  VT_FIELD(VTStr, ballFrictionParticleFxName, VTStr::Ref("BallCollParticle"))
  VT_FIELD(f32, ballFrictionParticleThresholdVelocity, 0.5f)
  VT_FIELD(f32, RestitutionCoefficient, 0.15f)
  VT_FIELD(f32, StaticFriction, 0.12f)
  VT_FIELD(f32, KineticFriction, 0.1f)
  // Sound objects (VTObjectPVPSampleBase); each may be none.
  VT_FIELD(VTTarget*, ContactSound_A)
  VT_FIELD(VTTarget*, ContactSound_B)
  VT_FIELD(VTTarget*, ContactSound_C)
  VT_FIELD(f32, SfxMinVelocity, 0.05f)
  VT_FIELD(f32, SfxMaxVelocity, 2.0f)
  VT_FIELD(f32, SfxMinVolume, 0.05f)
  VT_FIELD(VTTarget*, RollingSfx)
  VT_FIELD(f32, RollingSfxVelocityDotNormalMax, 0.05f)
  VT_FIELD(f32, RollingSfxMinVelocity, 0.2f)
  VT_FIELD(f32, RollingSfxVolumeDelta, 1.0f)
  VT_FIELD(f32, RollingSfxMaxVolume, 0.6f)
  VT_FIELD(f32, RollingSfxPitchOffset, -0.4f)
  VT_FIELD(f32, RollingSfxPitchMultiplier, 0.8f)
  VT_FIELD(f32, RollingSfxContactNormalYMax, -0.5f)
  VT_FIELD(f32, RollingSfxDecayCounter, 100.0f)

  // The physics material this descriptor was uploaded into; -1 until then.
  s32 m_MaterialIndex = -1;

  // --- MaterialParticleEffect.
  const VTStr& GetCollisionParticleFxName() override { return m_collisionParticleFxName; }
  f32 GetCollisionParticleThresholdVelocity() override { return m_collisionParticleThresholdVelocity; }
  s32 GetMaterialNumber() override { return m_MaterialIndex; }
};

// References to material descriptors; the upload finds the material slots
// by this provider's signature, "MaterialPhysicsDescriptor".
VT_OBJECT_PVP(VTObjectPVPMaterialPhysicsDescriptor, MaterialPhysicsDescriptor, "MaterialPhysicsDescriptor");

class TablePyhicsDescriptor : public VTTarget {
  VT_TARGET(TablePyhicsDescriptor, VTTarget)
  // The table-model node whose axis gives the gravity; empty for the host's
  // fixed gravity.
  VT_FIELD(VTStr, gravity)
  // The material slots, filling physics materials 2 to 20 in this order.
  VT_FIELD(MaterialPhysicsDescriptor*, Plastic)
  VT_FIELD(MaterialPhysicsDescriptor*, Rubber)
  VT_FIELD(MaterialPhysicsDescriptor*, Arms)
  VT_FIELD(MaterialPhysicsDescriptor*, Glass)
  VT_FIELD(MaterialPhysicsDescriptor*, Metal)
  VT_FIELD(MaterialPhysicsDescriptor*, BluntPlastic)
  VT_FIELD(MaterialPhysicsDescriptor*, BluntRubber)
  VT_FIELD(MaterialPhysicsDescriptor*, BluntMetal)
  VT_FIELD(MaterialPhysicsDescriptor*, Blunt)
  VT_FIELD(MaterialPhysicsDescriptor*, Wood)
  VT_FIELD(MaterialPhysicsDescriptor*, BluntWood)
  VT_FIELD(MaterialPhysicsDescriptor*, RampPlastic)
  VT_FIELD(MaterialPhysicsDescriptor*, RampMetal)
  VT_FIELD(MaterialPhysicsDescriptor*, SuperRubber)
  VT_FIELD(MaterialPhysicsDescriptor*, SpecMat1)
  VT_FIELD(MaterialPhysicsDescriptor*, SpecMat2)
  VT_FIELD(MaterialPhysicsDescriptor*, SpecMat3)
  VT_FIELD(MaterialPhysicsDescriptor*, SpecMat4)
  VT_FIELD(MaterialPhysicsDescriptor*, SpecMat5)
  // The longest physics sub-step, seconds.
  VT_FIELD(f32, PhysicsSlice, 0.0012f)
  // The solver's iteration counts; the scene takes their low 32 bits.
  VT_FIELD(s64, NSnappingIterations, 3)
  VT_FIELD(s64, NBluntIterations, 3)
  VT_FIELD(s64, NSeparationIterations, 3)
  // The ball-collision strength above which the controller vibrates.
  VT_FIELD(f32, BallCollisionNudgeLimit, 1.5f)

  // The first physics material the slots fill, and their count.
  static constexpr s32 kFirstMaterial = 2;
  static constexpr s32 kMaterialSlots = 19;
};
