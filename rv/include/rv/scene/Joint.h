#pragma once
// Rv::Fp::Joint (type id 0x1030, "Fp::Joint"): the scene node of one joint
// of a skeleton. Its local matrix lives in the skeleton (the node's local
// matrix pointer points at the joint's), its world matrix is the
// skeleton's joint matrix, and animation channels bound to it with
// parameter 0 drive the skeleton under parameter 4 x joint index.
//
// Record: the node record (Space.h), then u32 skeleton index (position in
// the load's 0xB100 collection) and u32 joint index (LE). Refused as
// corrupt data: a skeleton index outside the collection (or no
// collection), a joint index outside the skeleton, and a joint index that
// another node of the skeleton already holds.
#include "rv/scene/Space.h"
#include "rv/scene/Skeleton.h"

namespace Rv::Fp {

class Joint_creator : public Space_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) override;
};

class Joint : public TypeInfoableDerived<0x1030, Space, Joint, Joint_creator> {
  using Base = TypeInfoableDerived<0x1030, Space, Joint, Joint_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::Joint";
  static constexpr u32 kTypeId = 0x1030;

  // Unbound, with an identity local matrix of its own.
  Joint();
  Joint(InputStream& stream, ModelMeta& meta);
  // Leaves its skeleton's joint table and releases the skeleton.
  ~Joint() override;

  // Binds the node to joint j of the skeleton (taking a reference,
  // releasing any skeleton held before).
  void bind(Skeleton& skeleton, s32 jointIndex);

  Skeleton* skeleton() const { return m_skeleton.get(); }
  s32 jointIndex() const { return m_jointIndex; }
  // Clears dirty bits (the skeleton's bookkeeping of its joint nodes).
  void clearDirty(u32 bits) const { m_dirty &= ~bits; }

  Animatable* animatableForward(int& parameter) override;

  Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;
  // Space copy, the joint index, and the skeleton at the same position of
  // the target tables' collection.
  void copyTo_(Joint& target, unsigned flags, const ModelMeta& source, ModelMeta& destination) const;
  void addTo(BoundingSphereCalculator_Fast_float&) override {}
  void addTo_pass1(BoundingSphereCalculator_Simple_float&) override {}
  void addTo_pass2(BoundingSphereCalculator_Simple_float&) override {}
  void addTo(Scene&) override {}
  void removeFrom(Scene&) override {}
  // Space's, then the skeleton into the tables' 0xB100 collection.
  void addTo(ModelMeta& meta) override;
  using Space::addTo;
  // Space's, then the whole skeleton stale.
  void setDirty_(u32 bits) override;
  void calculateMatrix() const override {}
  void calculateWorldMatrix_() const override;

 private:
  void unbind();

  Matrix_float m_ownMatrix;
  SharedPointer<Skeleton> m_skeleton;
  s32 m_jointIndex = 0;
};

}  // namespace Rv::Fp
