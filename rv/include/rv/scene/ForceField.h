#pragma once
// Rv::Fp::ForceField (0xA000, abstract) and its kinds: transformable nodes
// that add an acceleration to particles' force accumulators. The world-space
// forms take world-space particles; the local forms take particles in an
// emitter's space (toWorld the emitter matrix, fromWorld its inverse).
//
// Records (after the transformable record): 0xA001 ForceField_Constant:
// 3 floats of force in the field's own axes; 0xA002
// ForceField_PointQuadraticDecay: one 32-bit value, held, no effect;
// 0xA003 ForceField_PointExponentialDecay: strength, decay.
//
// Copies keep their kind and parameters (the point kinds too).
#include "rv/scene/ParticleEmitter.h"
#include "rv/scene/Transformable.h"

namespace Rv::Fp {

class ForceField_creator : public Transformable_creator {
 public:
  // Abstract: creates nothing.
  Space* create(InputStream& stream, ModelMeta& meta) override;
};

class ForceField : public TypeInfoableDerived<0xA000, Transformable, ForceField, ForceField_creator> {
  using Base = TypeInfoableDerived<0xA000, Transformable, ForceField, ForceField_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::ForceField";
  ForceField() = default;
  ForceField(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {}

  virtual void affect(Particle& particle) = 0;
  virtual void affect(ParticleSpan particles);
  virtual void affect(const Matrix_float& toWorld, const Matrix_float& fromWorld, Particle& particle) = 0;
  virtual void affect(const Matrix_float& toWorld, const Matrix_float& fromWorld, ParticleSpan particles);
};

#define RV_FORCE_FIELD(Name, Id)                                                                            \
  class Name##_creator : public ForceField_creator {                                                        \
   public:                                                                                                  \
    Space* create(InputStream& stream, ModelMeta& meta) override;                                           \
  };                                                                                                        \
  class Name : public TypeInfoableDerived<Id, ForceField, Name, Name##_creator> {                           \
    using Base = TypeInfoableDerived<Id, ForceField, Name, Name##_creator>;                                 \
                                                                                                            \
   public:                                                                                                  \
    static constexpr char kTypeName[] = "Fp::" #Name;                                                       \
    Name() = default;                                                                                       \
    Name(InputStream& stream, ModelMeta& meta);                                                             \
    Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;                \
    using ForceField::affect;                                                                               \
    void affect(Particle& particle) override;                                                               \
    void affect(const Matrix_float& toWorld, const Matrix_float& fromWorld, Particle& particle) override;

RV_FORCE_FIELD(ForceField_Constant, 0xA001)
  Vector3_float force;
};
RV_FORCE_FIELD(ForceField_PointQuadraticDecay, 0xA002)
  u32 value = 0;
};
RV_FORCE_FIELD(ForceField_PointExponentialDecay, 0xA003)
  float strength = 0.0f;
  float decay = 0.0f;
};
#undef RV_FORCE_FIELD

}  // namespace Rv::Fp
