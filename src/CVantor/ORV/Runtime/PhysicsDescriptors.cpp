/*
 * Describes the two physics data classes to the engine's registration system, so that stored
 * tables can fill their fields by name. The table factory later walks the registered properties of
 * TablePyhicsDescriptor, picks those with the material signature and uploads each into the next
 * physics material. Registration order is therefore data here, not style.
 */
#include "Runtime/PhysicsDescriptors.h"

#include "Ball/MaterialParticleEffect.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"

// The two effect names go through the ball geometry provider and the sounds through the sample
// provider, while the plain numbers use the provider of their own type.
VT_REGISTER(MaterialPhysicsDescriptor, "MaterialPhysicsDescriptor") {
  VT_PROP_AS(collisionParticleFxName, VTGeometryPVPBall, kVTNotSaved);
  VT_PROP(collisionParticleThresholdVelocity, kVTNotSaved);
  VT_PROP_AS(ballFrictionParticleFxName, VTGeometryPVPBall, kVTNotSaved);
  VT_PROP(ballFrictionParticleThresholdVelocity, kVTNotSaved);
  VT_PROP(RestitutionCoefficient, kVTNotSaved);
  VT_PROP(StaticFriction, kVTNotSaved);
  VT_PROP(KineticFriction, kVTNotSaved);
  VT_PROP_AS(ContactSound_A, VTObjectPVPSampleBase, kVTNotSaved);
  VT_PROP_AS(ContactSound_B, VTObjectPVPSampleBase, kVTNotSaved);
  VT_PROP_AS(ContactSound_C, VTObjectPVPSampleBase, kVTNotSaved);
  VT_PROP(SfxMinVelocity, kVTNotSaved);
  VT_PROP(SfxMaxVelocity, kVTNotSaved);
  VT_PROP(SfxMinVolume, kVTNotSaved);
  VT_PROP_AS(RollingSfx, VTObjectPVPSampleBase, kVTNotSaved);
  VT_PROP(RollingSfxVelocityDotNormalMax, kVTNotSaved);
  VT_PROP(RollingSfxMinVelocity, kVTNotSaved);
  VT_PROP(RollingSfxVolumeDelta, kVTNotSaved);
  VT_PROP(RollingSfxMaxVolume, kVTNotSaved);
  VT_PROP(RollingSfxPitchOffset, kVTNotSaved);
  VT_PROP(RollingSfxPitchMultiplier, kVTNotSaved);
  VT_PROP(RollingSfxContactNormalYMax, kVTNotSaved);
  VT_PROP(RollingSfxDecayCounter, kVTNotSaved);
  r.Implements<MaterialParticleEffect>(MaterialParticleEffect::kInterfaceName);
}

// The upload counts only material properties, in the order registered here: gravity is passed
// over, Plastic gets material 2 and Metal, the fifth slot, gets 6. Inserting or moving a slot
// renumbers those after it, and collision triangles would then select the wrong material.
VT_REGISTER(TablePyhicsDescriptor, "TablePyhicsDescriptor") {
  VT_PROP_AS(gravity, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP(Plastic, kVTNotSaved);
  VT_PROP(Rubber, kVTNotSaved);
  VT_PROP(Arms, kVTNotSaved);
  VT_PROP(Glass, kVTNotSaved);
  VT_PROP(Metal, kVTNotSaved);
  VT_PROP(BluntPlastic, kVTNotSaved);
  VT_PROP(BluntRubber, kVTNotSaved);
  VT_PROP(BluntMetal, kVTNotSaved);
  VT_PROP(Blunt, kVTNotSaved);
  VT_PROP(Wood, kVTNotSaved);
  VT_PROP(BluntWood, kVTNotSaved);
  VT_PROP(RampPlastic, kVTNotSaved);
  VT_PROP(RampMetal, kVTNotSaved);
  VT_PROP(SuperRubber, kVTNotSaved);
  VT_PROP(SpecMat1, kVTNotSaved);
  VT_PROP(SpecMat2, kVTNotSaved);
  VT_PROP(SpecMat3, kVTNotSaved);
  VT_PROP(SpecMat4, kVTNotSaved);
  VT_PROP(SpecMat5, kVTNotSaved);
  // These come after the slots but carry another signature, so they take no material number.
  VT_PROP(PhysicsSlice, kVTNotSaved);
  VT_PROP(NSnappingIterations, kVTNotSaved);
  VT_PROP(NBluntIterations, kVTNotSaved);
  VT_PROP(NSeparationIterations, kVTNotSaved);
  VT_PROP(BallCollisionNudgeLimit, kVTNotSaved);
}
