#pragma once
// The type ids of every serialisable class family, with each class's
// registered name and its parent's id (0 for a family root). A family root's
// id is a multiple of 0x1000; its members take ids above it, with
// sub-ranges for sub-families. Classes registered for kind-of tests only
// (some cameras, some component collections) have the id 0, are never
// stored in files and are not listed; in a file the id 0 stands for no
// object.
#include "rv/Types.h"

namespace Rv {

struct TypeIdRecord {
  u32 id;
  u32 parentId;
  const char* name;
};

inline constexpr TypeIdRecord kTypeIds[] = {
    // Scene nodes.
    {0x1000, 0, "Fp::Space"},
    {0x1001, 0x1000, "Fp::Transformable"},
    {0x1002, 0x1001, "Fp::Transformable_Mesh"},
    {0x1004, 0x1001, "Fp::Transformable_Sphere"},
    {0x1005, 0x1001, "Fp::Transformable_MaterialLib"},
    {0x1006, 0x1001, "Fp::Transformable_CorneredUnitCube"},
    {0x1007, 0x1001, "Fp::Transformable_MaxBox"},
    {0x1008, 0x1001, "Fp::Transformable_MaxCapsule"},
    {0x1009, 0x1001, "Fp::Transformable_MaxRectangle"},
    {0x1020, 0x1001, "Fp::Transformable_LineStrips3"},
    {0x1021, 0x1001, "Fp::Transformable_Spline3"},
    {0x1030, 0x1000, "Fp::Joint"},
    {0x1100, 0x1001, "Fp::Light"},
    {0x1101, 0x1100, "Fp::DirectionalLight"},
    {0x1102, 0x1100, "Fp::AmbientLight"},
    {0x1200, 0x1001, "Fp::Camera"},
    {0x1201, 0x1200, "Fp::OrthoCamera"},
    {0x1202, 0x1200, "Fp::PerspectiveCamera"},
    {0x4000, 0x1001, "Fp::EffectElement"},
    {0x4001, 0x4000, "Fp::EffectElement_ParticleEmitter"},
    {0x4002, 0x4000, "Fp::EffectElement_Sprite3D"},
    {0xA000, 0x1001, "Fp::ForceField"},
    {0xA001, 0xA000, "Fp::ForceField_Constant"},
    {0xA002, 0xA000, "Fp::ForceField_PointQuadraticDecay"},
    {0xA003, 0xA000, "Fp::ForceField_PointExponentialDecay"},
    // Particle emitter shapes.
    {0x2000, 0, "Fp::ParticleEmitterShape"},
    {0x2001, 0x2000, "Fp::ParticleEmitterShape_OmniZ"},
    {0x2002, 0x2000, "Fp::ParticleEmitterShape_PlaneZ"},
    {0x2003, 0x2000, "Fp::ParticleEmitterShape_DiskJetZ"},
    {0x2004, 0x2000, "Fp::ParticleEmitterShape_CylinderSurface"},
    {0x2005, 0x2000, "Fp::ParticleEmitterShape_Sphere"},
    // Animation channels.
    {0x3000, 0, "AnimationChannel"},
    {0x3001, 0x3000, "AnimationChannel_float"},
    {0x3002, 0x3001, "AnimationChannel_float_float"},
    {0x3003, 0x3002, "AnimationChannel_float_Linear_float"},
    {0x3004, 0x3002, "AnimationChannel_float_Bezier_float"},
    {0x3005, 0x3002, "AnimationChannel_float_MaxTcb_float"},
    {0x3006, 0x3002, "AnimationChannel_float_Constant_float"},
    {0x3007, 0x3002, "AnimationChannel_float_List_float"},
    {0x3008, 0x3002, "AnimationChannel_float_MaxNoise_float"},
    {0x3040, 0x3001, "AnimationChannel_float_Point3_float"},
    {0x3041, 0x3040, "AnimationChannel_float_Linear_Point3_float"},
    {0x3042, 0x3040, "AnimationChannel_float_Bezier_Point3_float"},
    {0x3043, 0x3040, "AnimationChannel_float_MaxTcb_Point3_float"},
    {0x3060, 0x3001, "AnimationChannel_float_bool"},
    {0x3061, 0x3060, "AnimationChannel_float_List_bool"},
    {0x3080, 0x3001, "AnimationChannel_float_Quaternion_float"},
    {0x3081, 0x3080, "AnimationChannel_float_Slerp_Quaternion_float"},
    {0x3082, 0x3080, "AnimationChannel_float_Lerp_Quaternion_float"},
    {0x3083, 0x3080, "AnimationChannel_float_Lerp_Quaternion_float_A"},
    {0x3200, 0x3001, "AnimationChannel_float_Channel3"},
    {0x3201, 0x3001, "AnimationChannel_float_IndependentEulerAngles3_float"},
    {0x3220, 0x3001, "AnimationChannel_float_Transform"},
    {0x3221, 0x3001, "AnimationChannel_float_Matrix3x4"},
    {0x3223, 0x3001, "AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float"},
    {0x3224, 0x3001, "AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float"},
    {0x3225, 0x3001, "AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A"},
    {0x3226, 0x3001, "AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A"},
    {0x3227, 0x3001, "AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float"},
    // Materials.
    {0x5000, 0, "Material"},
    {0x5001, 0x5000, "Fp::ShaderMaterial"},
    {0x5010, 0x5000, "MaxDxEffectMaterial"},
    {0x5048, 0x5000, "EffectMaterial"},
    // Shaders.
    {0x6000, 0, "Shader"},
    {0x6001, 0x6000, "Fp::SimpleShader"},
    {0x6002, 0x6001, "Fp::SolidShader"},
    {0x6003, 0x6001, "Fp::TextureShader"},
    // Mesh surface modifiers.
    {0x9000, 0, "Fp::MeshSurfaceModifier"},
    {0x9001, 0x9000, "Fp::MeshSurfaceModifier_Morph"},
    {0x9002, 0x9000, "Fp::MeshSurfaceModifier_Skin"},
    // Model components.
    {0xB000, 0, "Fp::ModelComponent"},
    {0xB001, 0xB000, "Fp::ModelComponentCollection_Mesh"},
    {0xB0FF, 0xB000, "tModelComponentRawCollection<Fp::Tc, 0xb0ff>"},
    {0xB100, 0xB000, "Fp::ModelComponentCollection_Skeleton"},
    {0xB200, 0xB000, "ModelComponentCollection_ShaderProgram"},
    // Meshes.
    {0xC000, 0, "Fp::Mesh"},
    {0xC001, 0xC000, "Fp::GeneralMesh"},
    {0xC041, 0xC000, "MultiStreamStaticMesh"},
    {0xC052, 0xC000, "MultiStreamSkeletalMesh"},
    // Node constraints.
    {0xD000, 0, "Fp::TransformableConstraint"},
    {0xD001, 0xD000, "Fp::TransformableConstraint_LookAt"},
    // Vertex programs.
    {0xF000, 0, "VertexProgram"},
    {0xF001, 0xF000, "VertexProgram_ClipSpacePush"},
    {0xF002, 0xF000, "VertexProgram_ModelSpacePush"},
    {0xF003, 0xF000, "VertexProgram_CartoonPush"},
    // Splines.
    {0x10000, 0, "Spline3_float"},
    {0x10001, 0x10000, "BezierSpline3_float"},
};

// The entry of an id, or null.
constexpr const TypeIdRecord* findTypeIdRecord(u32 id) {
  for (const TypeIdRecord& record : kTypeIds) {
    if (record.id == id) return &record;
  }
  return nullptr;
}

// The id of a class's family root (the id itself for a root); 0 for an id
// not in the table.
constexpr u32 familyRootId(u32 id) {
  const TypeIdRecord* record = findTypeIdRecord(id);
  while (record && record->parentId != 0) record = findTypeIdRecord(record->parentId);
  return record ? record->id : 0;
}

}  // namespace Rv
