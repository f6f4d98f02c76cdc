/*
 * Carries the physics descriptors' values into the running table and looks up playfield spaces by
 * name. SetPhysicsParameters walks the material slots and hands each to SetPhysicsParameter, which
 * fills one scene material; SetTablePhysics applies the table-wide values separately. All of them
 * need the table to be set, and the two that start from the table descriptor need that too;
 * otherwise they return without effect.
 */
#include "Runtime/TableFactoryInterface.h"

#include "Ball/BallNumbers.h"
#include "Ball/SampleServices.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTTargetDesc.h"

#include "Physics/PhysicsContact.h"
#include "Physics/PhysicsScene.h"

#include "rv/scene/Space.h"

#include <cmath>

namespace {

// The sound id of a set sample; kNoSfx for none.
Physics::Sfx SoundOf(VTTarget* sample) {
  // An object that offers no sample services counts as having no sound.
  SampleServices* services = SampleServices::Of(sample);
  return services ? services->GetSfx() : Physics::kNoSfx;
}

}  // namespace

// Adding a half and truncating rounds a positive value to the nearest count: 99.5 gives 100. NaN
// becomes 0 and values beyond the s32 range are clamped, because casting them directly would be
// undefined.
s32 RollingDecayCount(f32 value) {
  const double shifted = std::trunc(static_cast<double>(value) + 0.5);
  if (!(shifted == shifted)) return 0;
  if (shifted >= 2147483647.0) return 0x7FFFFFFF;
  if (shifted <= -2147483648.0) return static_cast<s32>(0x80000000u);
  return static_cast<s32>(shifted);
}

Rv::Fp::Space* TableFactoryInterface::GetSpaceByName(const Rv::PureString& name) const {
  return m_Table ? m_Table->playfield().getSpaceByName(name) : nullptr;
}

// Transformables are looked up as ordinary spaces.
Rv::Fp::Space* TableFactoryInterface::GetTransformableByName(const Rv::PureString& name) const {
  return GetSpaceByName(name);
}

Rv::Fp::Space* TableFactoryInterface::FindSpaceByName(const Rv::PureString& name) const {
  return m_Table ? m_Table->playfield().findSpaceByName(name) : nullptr;
}

void TableFactoryInterface::SetPhysicsParameters() {
  if (!m_PhysicsDescriptor || !m_Table) return;
  const VTTargetDesc* desc = m_PhysicsDescriptor->GetDesc();
  if (!desc) return;
  const VTStr slotSignature = VTStr::Ref("MaterialPhysicsDescriptor");
  s32 number = TablePyhicsDescriptor::kFirstMaterial;
  // Registration order, whatever order the descriptor keeps its list in.
  const s32 count = desc->properties.count();
  for (s32 position = 0; position < count; ++position) {
    // Finds the one property registered at this position, so that the numbering follows
    // registration even if the list is sorted otherwise.
    for (s32 k = 0; k < count; ++k) {
      const VTPropertyDesc& property = desc->properties[k];
      if (property.registrationIndex != position) continue;
      if (property.signature == slotSignature && property.provider) {
        VTTarget* value = property.provider->GetObjectValue(property.getter._Call(m_PhysicsDescriptor));
        SetPhysicsParameter(VTObjectPVP<MaterialPhysicsDescriptor>::Resolve(value), number);
        // Advances for an empty slot too: if Rubber (3) is none, material 3 stays as it was and
        // Arms still fills 4.
        ++number;
      }
      break;
    }
  }
}

void TableFactoryInterface::SetPhysicsParameter(MaterialPhysicsDescriptor* descriptor, s32 index) {
  if (!descriptor || !m_Table) return;
  // Materials 0 and 1 are never filled from a descriptor, and the upper bound protects the scene's
  // material table.
  if (index < 2 || index >= Physics::Scene::kMaterialCount) return;
  // GetMaterialNumber answers with this. A descriptor used in two slots, say Plastic (2) and Glass
  // (5), fills both materials but keeps the later number, 5.
  descriptor->m_MaterialIndex = index;
  Physics::MaterialProperties& m = m_Table->scene().material(index);
  m.restitution = *descriptor->GetRestitutionCoefficient();
  m.staticFriction = *descriptor->GetStaticFriction();
  m.kineticFriction = *descriptor->GetKineticFriction();

  bool anyContactSound = false;
  for (VTTarget* sample :
       {*descriptor->GetContactSound_A(), *descriptor->GetContactSound_B(), *descriptor->GetContactSound_C()}) {
    if (!sample) continue;
    // Set for any sample object, even one whose sound id turns out to be kNoSfx.
    anyContactSound = true;
    m.addHitSample(SoundOf(sample));
  }
  // Without contact samples the material keeps its existing speed range and volume.
  if (anyContactSound) {
    m.setHitVelocityRange(*descriptor->GetSfxMinVelocity(), *descriptor->GetSfxMaxVelocity());
    m.hitMinVolume = *descriptor->GetSfxMinVolume();
  }

  // Likewise, the rolling parameters are taken over only together with a rolling sample.
  if (VTTarget* rolling = *descriptor->GetRollingSfx()) {
    m.rollingSample = SoundOf(rolling);
    m.rollingVelocityDotNormalMax = *descriptor->GetRollingSfxVelocityDotNormalMax();
    m.rollingMinVelocity = *descriptor->GetRollingSfxMinVelocity();
    m.rollingVolumeDelta = *descriptor->GetRollingSfxVolumeDelta();
    m.rollingMaxVolume = *descriptor->GetRollingSfxMaxVolume();
    m.rollingPitchOffset = *descriptor->GetRollingSfxPitchOffset();
    m.rollingPitchMultiplier = *descriptor->GetRollingSfxPitchMultiplier();
    m.rollingContactNormalYMax = *descriptor->GetRollingSfxContactNormalYMax();
    m.rollingDecayCounter = RollingDecayCount(*descriptor->GetRollingSfxDecayCounter());
  }
}

bool TableFactoryInterface::SetTablePhysics() {
  if (!m_PhysicsDescriptor || !m_Table) return false;
  TablePyhicsDescriptor& d = *m_PhysicsDescriptor;
  // Only the gravity result is returned; the sub-step and iteration counts are applied even when
  // it is false.
  const bool gravity = m_Table->setGravity(*d.Getgravity());
  m_Table->setSubStep(*d.GetPhysicsSlice());
  m_Table->scene().setIterationCounts(Low32(*d.GetNSnappingIterations()), Low32(*d.GetNBluntIterations()),
                                      Low32(*d.GetNSeparationIterations()));
  return gravity;
}
