#pragma once
// Rv::Fp::MeshSurfaceModifier (type id family 0x9000,
// "Fp::MeshSurfaceModifier"): a CPU deformation of a general mesh surface
// (Rv::Fp::GeneralMeshSurface). A surface applies its modifiers in order;
// each reads the loaded surface (source) and writes positions and normals
// into a working copy (target), so that several modifiers build on one
// another's output.
//
// Two kinds, stored inside a general surface's record after their type id
// (little-endian):
//
// Rv::Fp::MeshSurfaceModifier_Morph (0x9001): weighted per-vertex offsets.
//   u32 target count t; per target: f32 initial weight, u32 vertex count n,
//   n x 3 f32 position deltas, n x 3 f32 normal deltas. The weights are
//   animated through Rv::Animatable: parameter t sets the weight of target
//   t. The modifier is reached by its position in the model's animatables
//   only (no category, no name).
//
// Rv::Fp::MeshSurfaceModifier_Skin (0x9002): linear blend skinning with a
//   skeleton of the model's skeleton collection (0xB100).
//   u32 skeleton position, u32 influence count w, w x (f32 weight, s32
//   joint), u32 vertex count m, then, only when w > 0, for the vertices
//   1 .. m - 1 the position of the vertex's first influence (vertex 0
//   starts at 0, the last vertex ends at w). With w = 0 nothing follows the
//   vertex count and no vertex has influences.
//
// Refused as corrupt data: counts the remaining data cannot hold, a
// negative joint, influences without vertices (w > 0 with m = 0), start
// positions that go down or pass w; once the skeletons are known
// (resolveReferences), a skeleton position outside the collection and a
// joint outside its skeleton. A modify over a surface with more vertices
// than the record describes leaves the extra vertices without offsets or
// influences.
#include "rv/DynamicArray.h"
#include "rv/graphics/Animatable.h"
#include "rv/SharedPointer.h"
#include "rv/StaticArray.h"
#include "rv/TypeInfo.h"
#include "rv/Vector3.h"

namespace Rv {

class ModelMeta;

namespace Fp {

class GeneralMeshSurface;
class MeshSurfaceModifier;
class Skeleton;

class MeshSurfaceModifier_creator {
 public:
  virtual ~MeshSurfaceModifier_creator();
  // The root makes nothing: a record that names it is corrupt data.
  virtual MeshSurfaceModifier* create(InputStream& stream, ModelMeta& meta);
};

class MeshSurfaceModifier
    : public TypeInfoableRoot<0x9000, MeshSurfaceModifier, MeshSurfaceModifier_creator> {
 public:
  static constexpr char kTypeName[] = "Fp::MeshSurfaceModifier";

  MeshSurfaceModifier() = default;
  virtual ~MeshSurfaceModifier();
  MeshSurfaceModifier(const MeshSurfaceModifier&) = delete;
  MeshSurfaceModifier& operator=(const MeshSurfaceModifier&) = delete;

  // Reads a u32 modifier type id and builds that modifier from its record;
  // null for id 0. An id outside the family is corrupt data.
  static MeshSurfaceModifier* create(InputStream& stream, ModelMeta& meta);

  // A copy owned by the caller; null for kinds that cannot be copied.
  virtual MeshSurfaceModifier* clone() const = 0;
  // A copy for a model copy: references to the source's tables become
  // positions, resolved against the destination's.
  virtual MeshSurfaceModifier* clone(const ModelMeta& source, ModelMeta& destination) const = 0;
  virtual void modify(const GeneralMeshSurface& source, GeneralMeshSurface& target) = 0;
  // Whether the result is in world space rather than model space.
  virtual bool transformsToWorldSpace() const { return false; }
  // Whether vertices a and b can become one vertex without changing what
  // the modifier does.
  virtual bool areVerticesWeldable(int a, int b) const = 0;
  // New vertex j takes the data of old vertex vertexIndices[j].
  virtual void map(const StaticArrayBase<int>& vertexIndices) = 0;
  virtual void addTo(ModelMeta&) {}
  virtual void resolveReferences(ModelMeta&) {}
};

class MeshSurfaceModifier_Morph_creator : public MeshSurfaceModifier_creator {
 public:
  MeshSurfaceModifier* create(InputStream& stream, ModelMeta& meta) override;
};

class MeshSurfaceModifier_Morph
    : public TypeInfoableDerived<0x9001, MeshSurfaceModifier, MeshSurfaceModifier_Morph,
                                 MeshSurfaceModifier_Morph_creator>,
      public Animatable {
 public:
  static constexpr char kTypeName[] = "Fp::MeshSurfaceModifier_Morph";
  static constexpr u32 kTypeId = 0x9001;

  struct Node {
    float weight = 0.0f;
    DynamicArray<Vector3_float> positionDeltas;
    DynamicArray<Vector3_float> normalDeltas;
  };

  MeshSurfaceModifier_Morph() = default;
  // Reads the record (see the file comment).
  MeshSurfaceModifier_Morph(InputStream& stream, ModelMeta& meta);
  ~MeshSurfaceModifier_Morph() override;

  // A copy with the same targets and weights.
  MeshSurfaceModifier* clone() const override;
  MeshSurfaceModifier* clone(const ModelMeta&, ModelMeta&) const override { return clone(); }
  // Positions and normals: the target's when it has any, else the
  // source's, plus the weighted deltas of every target; the normals are
  // then scaled to unit length.
  void modify(const GeneralMeshSurface& source, GeneralMeshSurface& target) override;
  // Every target's deltas of both vertices are the same bits.
  bool areVerticesWeldable(int a, int b) const override;
  // The deltas follow the new vertex order (a position outside the old
  // vertices gives zero deltas).
  void map(const StaticArrayBase<int>& vertexIndices) override;
  // Registers the modifier as an animatable of the tables.
  using Animatable::addTo;
  void addTo(ModelMeta& meta) override;

  u32 animatableCategory() const override { return kAnimatableCategoryNone; }
  const IString& animatableName() const override { return noName(); }
  using Animatable::animatableSet;
  // The weight of target `parameter` (outside the targets: ignored).
  void animatableSet(int parameter, float value) override;

  DynamicArray<Node>& targets() { return m_targets; }
  const DynamicArray<Node>& targets() const { return m_targets; }

 private:
  DynamicArray<Node> m_targets;
};

class MeshSurfaceModifier_Skin_creator : public MeshSurfaceModifier_creator {
 public:
  MeshSurfaceModifier* create(InputStream& stream, ModelMeta& meta) override;
};

class MeshSurfaceModifier_Skin
    : public TypeInfoableDerived<0x9002, MeshSurfaceModifier, MeshSurfaceModifier_Skin,
                                 MeshSurfaceModifier_Skin_creator> {
 public:
  static constexpr char kTypeName[] = "Fp::MeshSurfaceModifier_Skin";
  static constexpr u32 kTypeId = 0x9002;

  struct Weight {
    float weight = 0.0f;
    s32 joint = 0;
  };
  // Orders influences by joint, ascending.
  struct ByJointIndex {
    bool operator()(const Weight& a, const Weight& b) const { return a.joint < b.joint; }
  };

  MeshSurfaceModifier_Skin() = default;
  // Reads the record (see the file comment); the skeleton stays a position
  // until resolveReferences.
  MeshSurfaceModifier_Skin(InputStream& stream, ModelMeta& meta);
  ~MeshSurfaceModifier_Skin() override;

  // The same skeleton and influences.
  MeshSurfaceModifier* clone() const override;
  // The same influences; the skeleton becomes its position in the source's
  // skeleton collection (-1 as u32 when it is not listed there).
  MeshSurfaceModifier* clone(const ModelMeta& source, ModelMeta& destination) const override;
  // Positions: the influences' weighted sum of the source position under
  // the skeleton's vertex matrices; normals: the source normal under the
  // 3x3 part of the dominant joint's matrix (the first of equal weights),
  // not renormalised. A vertex without influences is placed at the origin
  // and keeps its source normal. Without a skeleton the target takes the
  // source's positions and normals.
  void modify(const GeneralMeshSurface& source, GeneralMeshSurface& target) override;
  bool transformsToWorldSpace() const override { return true; }
  // The same influences in any order, weights compared bit for bit.
  bool areVerticesWeldable(int a, int b) const override;
  // New vertex j takes the influences of old vertex vertexIndices[j], in
  // their stored order (none for a position outside the old vertices).
  void map(const StaticArrayBase<int>& vertexIndices) override;
  // Adds the skeleton to the tables' skeleton collection unless listed.
  void addTo(ModelMeta& meta) override;
  // The skeleton position becomes the skeleton (see the file comment for
  // what is refused).
  void resolveReferences(ModelMeta& meta) override;
  // resolveReferences without the refusals: false (and no skeleton) when
  // the position or a joint does not fit the tables.
  bool bindSkeleton(const ModelMeta& meta);

  Skeleton* skeleton() const { return m_skeleton.get(); }
  void setSkeleton(Skeleton* skeleton);
  u32 skeletonIndex() const { return m_skeletonIndex; }
  const DynamicArray<Weight>& weights() const { return m_weights; }
  // m + 1 positions into weights(): vertex i's influences run from entry i
  // up to entry i + 1. Empty when a record without influences was read.
  const DynamicArray<s32>& vertexWeights() const { return m_vertexWeights; }
  // The vertex count m of the record.
  s32 nVertices() const { return m_vertexCount; }
  // Replaces the influences: per vertex a list of {weight, joint}.
  void setInfluences(const DynamicArray<DynamicArray<Weight>>& perVertex);

 private:
  // The influences of vertex i (none outside the vertices).
  StaticArray<const Weight> influences(s32 i) const;
  s32 largestJoint() const;

  SharedPointer<Skeleton> m_skeleton;
  u32 m_skeletonIndex = 0;
  DynamicArray<Weight> m_weights;
  DynamicArray<s32> m_vertexWeights;
  s32 m_vertexCount = 0;
};

}  // namespace Fp

namespace ForceLink {
// Set by the static initialiser that registers the modifier kinds and the
// general mesh.
extern bool generalMeshes;
}  // namespace ForceLink

}  // namespace Rv
