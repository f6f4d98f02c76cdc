#pragma once
// Constraints of transformables (type-id family 0xD000): objects that
// rewrite their owner's local matrix each time the owner's world matrix is
// formed (Transformable.h). A constraint belongs to the transformable whose
// list holds it and depends on the nodes it refers to: when one of them
// moves, the owner is marked to apply its constraints again (bits 0 and 1).
//
// Rv::Fp::TransformableConstraint_LookAt (0xD001) turns the owner so that
// its z axis points from the target towards the owner:
//   T = the target's world position; P = the owner's world position (the
//   local translation through the parent's world matrix);
//   D = (P - T) / |P - T|, expressed in the parent's frame (times the 3x3
//   part of the inverse of the parent's world matrix, not renormalised);
//   X = (1, 0, 0) when D has no x and no z part, else (dz, 0, -dx)
//   normalised; Y = D x X; rows 0, 1, 2 of the local matrix become X, Y, D
//   (elements 3, 7, 11 and the translation stay).
// When the owner stands at the target, or the parent's frame cannot be
// inverted, there is no direction: the rows stay as they were. A look-at
// whose target went away leaves the matrix alone.
//
// The look-at record: u32 owner index (in the load's transformable table),
// u32 target index (in its space table). The indices are bound when the
// model resolves its references: an index outside its table, or an owner
// index that does not name the transformable holding the constraint, is
// corrupt data.
#include "rv/scene/Space.h"
#include "rv/TypeInfo.h"

namespace Rv {

class ModelMeta;

namespace Fp {

class Transformable;
class TransformableConstraint;

class TransformableConstraint_creator {
 public:
  virtual ~TransformableConstraint_creator();
  // The root is abstract: corrupt data.
  virtual TransformableConstraint* create(InputStream& stream, ModelMeta& meta);
};

class TransformableConstraint_LookAt_creator : public TransformableConstraint_creator {
 public:
  TransformableConstraint* create(InputStream& stream, ModelMeta& meta) override;
};

class TransformableConstraint
    : public SpaceDependent,
      public TypeInfoableRoot<0xD000, TransformableConstraint, TransformableConstraint_creator> {
 public:
  static constexpr char kTypeName[] = "Fp::TransformableConstraint";

  ~TransformableConstraint() override;

  // Reads a u32 type id and the constraint's record: null for id 0; an id
  // that no constraint kind has is corrupt data.
  static TransformableConstraint* create(InputStream& stream, ModelMeta& meta) { return tiCreate(stream, meta); }

  // Marks the owner to apply its constraints again (bits 0 and 1) unless
  // it carries both.
  void spaceChanged() override;
  // A new constraint of the same kind referring to the same objects by
  // their positions in the source tables, to be resolved against the
  // target tables; owned by the caller.
  virtual TransformableConstraint* clone(const ModelMeta& source, ModelMeta& target) const = 0;
  virtual void apply(Matrix_float& local) = 0;
  virtual void resolveReferences(ModelMeta& meta) = 0;

  // The transformable whose list holds the constraint (null while in none).
  Transformable* owner() const { return m_owner; }
  TransformableConstraint* nextConstraint() const { return m_nextConstraint; }

 protected:
  TransformableConstraint() = default;

 private:
  friend class Transformable;
  Transformable* m_owner = nullptr;
  TransformableConstraint* m_previousConstraint = nullptr;
  TransformableConstraint* m_nextConstraint = nullptr;
};

class TransformableConstraint_LookAt
    : public TypeInfoableDerived<0xD001, TransformableConstraint, TransformableConstraint_LookAt,
                                 TransformableConstraint_LookAt_creator> {
 public:
  static constexpr char kTypeName[] = "Fp::TransformableConstraint_LookAt";

  // Unbound, without a target.
  TransformableConstraint_LookAt() = default;
  // The record: owner and target indices, bound by resolveReferences.
  TransformableConstraint_LookAt(InputStream& stream, ModelMeta& meta);
  // Leaves the target's list of dependents.
  ~TransformableConstraint_LookAt() override;

  void spaceDied(Space& space) override;
  TransformableConstraint* clone(const ModelMeta& source, ModelMeta& target) const override;
  void apply(Matrix_float& local) override;
  void resolveReferences(ModelMeta& meta) override;

  // Aims at a node directly (code-made constraints); null aims at nothing.
  void setTarget(Space* target);
  Space* target() const { return m_target; }
  s32 ownerIndex() const { return m_ownerIndex; }
  s32 targetIndex() const { return m_targetIndex; }

 private:
  Space* m_target = nullptr;
  // Table positions between reading (or cloning) and resolution.
  s32 m_ownerIndex = -1;
  s32 m_targetIndex = -1;
};

}  // namespace Fp
}  // namespace Rv

namespace Rv::ForceLink {
// Set by the constraint module's static initialiser, which registers the
// constraint kinds.
extern bool transformableConstraints;
}  // namespace Rv::ForceLink
