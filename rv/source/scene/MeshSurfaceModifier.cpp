/*
 * Changes the vertices of a mesh surface, either by adding weighted morph deltas or by moving them
 * with skeleton joints. MeshSurfaceModifier::create reads a type id and hands the stream to that
 * kind's creator, whose constructor checks counts before it reads records. A skin read from a
 * stream knows its skeleton just by position, so resolveReferences has to bind it before modify
 * can move anything. When vertices are merged or reordered, areVerticesWeldable tells which may be
 * merged and map rearranges the per-vertex data to match.
 */
#include "rv/scene/MeshSurfaceModifier.h"

#include "SceneRead.h"
#include "rv/scene/GeneralMesh.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/Skeleton.h"

#include <bit>
#include <memory>

namespace Rv::Fp {

namespace {

// Room for a count that checkCount has held against the remaining data;
// without a known end the list grows as the records arrive instead.
template <class Array>
void reserveChecked(const InputStream& stream, Array& array, u64 n) {
  // A negative bytesLeft means that the end is unknown, so a count from the file is not turned
  // into memory up front; the limit keeps the cast to s32 from going negative.
  if (detail::bytesLeft(stream) >= 0 && n < 0x7FFFFFFFu) array.reserve(s32(n));
}

Vector3_float readVector(InputStream& stream) {
  Vector3_float v;
  v.read_le(stream);
  return v;
}

void readVectors(InputStream& stream, DynamicArray<Vector3_float>& out, u32 n) {
  reserveChecked(stream, out, n);
  for (u32 i = 0; i < n; ++i) out.add(readVector(stream));
}

// Compares bit patterns, not values: 0.0 and -0.0 differ here although == calls them equal, and a
// NaN matches a NaN of the same bits.
bool sameBits(float a, float b) { return std::bit_cast<u32>(a) == std::bit_cast<u32>(b); }

bool sameBits(const Vector3_float& a, const Vector3_float& b) {
  return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

}  // namespace

// --- The root.

MeshSurfaceModifier_creator::~MeshSurfaceModifier_creator() = default;

MeshSurfaceModifier* MeshSurfaceModifier_creator::create(InputStream& stream, ModelMeta&) {
  detail::corrupt(stream, "abstract mesh surface modifier type in stream");
}

MeshSurfaceModifier::~MeshSurfaceModifier() = default;

MeshSurfaceModifier* MeshSurfaceModifier::create(InputStream& stream, ModelMeta& meta) {
  const u32 id = stream.fread_le_u32();
  // Id zero stands for no modifier, and nothing more is read for it.
  if (id == 0) return nullptr;
  const TypeInfo* type = staticTypeInfo().find(id);
  if (!type) detail::corrupt(stream, "unknown mesh surface modifier type id");
  return static_cast<const Record*>(type)->m_creator->create(stream, meta);
}

// --- Morph.

MeshSurfaceModifier* MeshSurfaceModifier_Morph_creator::create(InputStream& stream, ModelMeta& meta) {
  return std::make_unique<MeshSurfaceModifier_Morph>(stream, meta).release();
}

MeshSurfaceModifier_Morph::MeshSurfaceModifier_Morph(InputStream& stream, ModelMeta&) {
  const u32 t = stream.fread_le_u32();
  // A target holds at least its weight and its vertex count.
  detail::checkCount(stream, t, 8, "morph target count beyond the data");
  reserveChecked(stream, m_targets, t);
  for (u32 k = 0; k < t; ++k) {
    Node& node = m_targets.add();
    node.weight = stream.fread_le_float();
    const u32 n = stream.fread_le_u32();
    // One count serves both lists, so a vertex takes two vectors of three floats: 2 * 12 = 24
    // bytes.
    detail::checkCount(stream, n, 24, "morph vertex count beyond the data");
    readVectors(stream, node.positionDeltas, n);
    readVectors(stream, node.normalDeltas, n);
  }
}

MeshSurfaceModifier_Morph::~MeshSurfaceModifier_Morph() = default;

MeshSurfaceModifier* MeshSurfaceModifier_Morph::clone() const {
  auto* copy = new MeshSurfaceModifier_Morph();
  copy->m_targets = m_targets;
  return copy;
}

void MeshSurfaceModifier_Morph::modify(const GeneralMeshSurface& source, GeneralMeshSurface& target) {
  const s32 n = source.nVertices();
  // An earlier modifier may have filled the target already; its positions are then the base for
  // the deltas, and the source is copied just into an empty target.
  if (target.positions.isEmpty()) target.positions = source.positions;
  const s32 np = n < target.positions.count() ? n : target.positions.count();
  for (s32 i = 0; i < np; ++i) {
    // The deltas of the targets add up before they are applied: weights 0.5 and 0.25 with x deltas
    // 2 and 4 move x by 1 + 1 = 2. A target with fewer deltas adds nothing for the vertices beyond
    // them.
    Vector3_float sum(0, 0, 0);
    for (const Node& node : m_targets)
      if (i < node.positionDeltas.count()) sum += node.positionDeltas[i] * node.weight;
    target.positions[i] = target.positions[i] + sum;
  }
  if (target.normals.isEmpty()) target.normals = source.normals;
  const s32 nn = n < target.normals.count() ? n : target.normals.count();
  for (s32 i = 0; i < nn; ++i) {
    Vector3_float sum = target.normals[i];
    for (const Node& node : m_targets)
      if (i < node.normalDeltas.count()) sum += node.normalDeltas[i] * node.weight;
    // Adding deltas changes the length, so the sum is normalized after the last target.
    sum.normalize();
    target.normals[i] = sum;
  }
}

// Two vertices may merge if each target moves both alike. The deltas themselves are compared, not
// their weighted sums, so the answer holds for whatever weights are set later. A delta out of
// range counts as zero, as in modify.
bool MeshSurfaceModifier_Morph::areVerticesWeldable(int a, int b) const {
  for (const Node& node : m_targets) {
    for (const DynamicArray<Vector3_float>* deltas : {&node.positionDeltas, &node.normalDeltas}) {
      const Vector3_float zero(0, 0, 0);
      const Vector3_float& da = a >= 0 && a < deltas->count() ? (*deltas)[a] : zero;
      const Vector3_float& db = b >= 0 && b < deltas->count() ? (*deltas)[b] : zero;
      if (!sameBits(da, db)) return false;
    }
  }
  return true;
}

// Entry i of vertexIndices names the old vertex that becomes vertex i: {2, 0, 0} puts old 2 first
// and old 0 twice. An index out of range gets zero deltas, so both lists end up as long as
// vertexIndices.
void MeshSurfaceModifier_Morph::map(const StaticArrayBase<int>& vertexIndices) {
  for (Node& node : m_targets) {
    for (DynamicArray<Vector3_float>* deltas : {&node.positionDeltas, &node.normalDeltas}) {
      DynamicArray<Vector3_float> mapped;
      mapped.reserve(vertexIndices.count());
      for (int old : vertexIndices)
        mapped.add(old >= 0 && old < deltas->count() ? (*deltas)[old] : Vector3_float(0, 0, 0));
      *deltas = std::move(mapped);
    }
  }
}

void MeshSurfaceModifier_Morph::addTo(ModelMeta& meta) { meta.addAnimatable(*this); }

void MeshSurfaceModifier_Morph::animatableSet(int parameter, float value) {
  // Parameter k is the weight of target k; other numbers are ignored.
  if (parameter >= 0 && parameter < m_targets.count()) m_targets[parameter].weight = value;
}

// --- Skin.

MeshSurfaceModifier* MeshSurfaceModifier_Skin_creator::create(InputStream& stream, ModelMeta& meta) {
  return std::make_unique<MeshSurfaceModifier_Skin>(stream, meta).release();
}

MeshSurfaceModifier_Skin::MeshSurfaceModifier_Skin(InputStream& stream, ModelMeta&) {
  m_skeletonIndex = stream.fread_le_u32();
  const u32 w = stream.fread_le_u32();
  // The influences and at least the vertex count after them.
  detail::checkCount(stream, w, 8, "skin influence count beyond the data");
  reserveChecked(stream, m_weights, w);
  for (u32 k = 0; k < w; ++k) {
    Weight& entry = m_weights.add();
    entry.weight = stream.fread_le_float();
    entry.joint = stream.fread_le_s32();
    // modify tests a joint just against the upper end, so a negative one has to be stopped here.
    if (entry.joint < 0) detail::corrupt(stream, "skin influence of a negative joint");
  }
  const u32 m = stream.fread_le_u32();
  // The table below needs m + 1 entries, and this limit lets that sum still fit a signed 32-bit
  // count.
  if (m > 0x7FFFFFFEu) detail::corrupt(stream, "skin vertex count beyond the data");
  m_vertexCount = s32(m);
  // With no influences nothing follows, and no table is needed.
  if (w == 0) return;
  if (m == 0) detail::corrupt(stream, "skin influences without vertices");
  detail::checkCount(stream, m - 1, 4, "skin vertex count beyond the data");
  reserveChecked(stream, m_vertexWeights, u64(m) + 1);
  // The first start is implied and the end is appended, so the file holds m - 1 numbers. With 5
  // influences, 3 vertices and stored starts 2 and 4 the table is 0, 2, 4, 5, and vertex 1 owns
  // influences 2 and 3.
  m_vertexWeights.add(0);
  for (u32 i = 1; i < m; ++i) {
    const u32 start = stream.fread_le_u32();
    // Starts that do not fall and do not pass w give each vertex a range inside m_weights; equal
    // neighbours mean a vertex without influences.
    if (start < u32(m_vertexWeights.last()) || start > w)
      detail::corrupt(stream, "skin influence start out of order or beyond the influences");
    m_vertexWeights.add(s32(start));
  }
  m_vertexWeights.add(s32(w));
}

MeshSurfaceModifier_Skin::~MeshSurfaceModifier_Skin() = default;

void MeshSurfaceModifier_Skin::setSkeleton(Skeleton* skeleton) { m_skeleton = skeleton; }

StaticArray<const MeshSurfaceModifier_Skin::Weight> MeshSurfaceModifier_Skin::influences(s32 i) const {
  // Entry i + 1 is needed as well, because it ends the range. The empty table of a skin without
  // influences gives an empty result for each vertex.
  if (i < 0 || i + 1 >= m_vertexWeights.count()) return {};
  const s32 first = m_vertexWeights[i];
  return {m_weights.items() + first, m_vertexWeights[i + 1] - first};
}

s32 MeshSurfaceModifier_Skin::largestJoint() const {
  // Stays -1 without influences, which lets bindSkeleton accept a skeleton of any size.
  s32 largest = -1;
  for (const Weight& w : m_weights)
    if (w.joint > largest) largest = w.joint;
  return largest;
}

void MeshSurfaceModifier_Skin::setInfluences(const DynamicArray<DynamicArray<Weight>>& perVertex) {
  m_weights.removeAll();
  m_vertexWeights.removeAll();
  m_vertexWeights.reserve(perVertex.count() + 1);
  for (const DynamicArray<Weight>& list : perVertex) {
    m_vertexWeights.add(m_weights.count());
    for (const Weight& w : list) m_weights.add(w);
  }
  m_vertexWeights.add(m_weights.count());
  m_vertexCount = perVertex.count();
}

MeshSurfaceModifier* MeshSurfaceModifier_Skin::clone() const {
  auto* copy = new MeshSurfaceModifier_Skin();
  copy->m_skeleton = m_skeleton;
  copy->m_skeletonIndex = m_skeletonIndex;
  // Positions into the weights, so the copy's table already points at
  // its own array.
  copy->m_weights = m_weights;
  copy->m_vertexWeights = m_vertexWeights;
  copy->m_vertexCount = m_vertexCount;
  return copy;
}

MeshSurfaceModifier* MeshSurfaceModifier_Skin::clone(const ModelMeta& source, ModelMeta&) const {
  auto* copy = static_cast<MeshSurfaceModifier_Skin*>(clone());
  // The copy is meant for another model, so it must not keep the source's skeleton; just the
  // position goes along, to be resolved against that model's own collection.
  copy->m_skeleton = nullptr;
  const ModelComponentCollection_Skeleton* skeletons = ModelComponentCollection_Skeleton::find(source);
  const s32 at = skeletons && m_skeleton ? skeletons->indexOf(*m_skeleton) : -1;
  // Without a known skeleton, -1 turns into 0xFFFFFFFF, which bindSkeleton rejects before its cast
  // to a signed position.
  copy->m_skeletonIndex = u32(at);
  return copy;
}

void MeshSurfaceModifier_Skin::modify(const GeneralMeshSurface& source, GeneralMeshSurface& target) {
  const s32 n = source.nVertices();
  target.positions.resize(n);
  target.normals.resize(n);
  const Vector3_float noNormal(0, 0, 0);
  if (!m_skeleton) {
    for (s32 i = 0; i < n; ++i) {
      target.positions[i] = source.positions[i];
      target.normals[i] = i < source.normals.count() ? source.normals[i] : noNormal;
    }
    return;
  }
  const DynamicArray<Matrix_float>& matrices = m_skeleton->vertexMatrices();
  for (s32 i = 0; i < n; ++i) {
    const Point3_float& p = source.positions[i];
    const Vector3_float& normal = i < source.normals.count() ? source.normals[i] : noNormal;
    Point3_float sum(0, 0, 0);
    // Lies below a weight of zero, so that even an influence of weight 0 can become the dominant
    // one; on a tie the first stays.
    float largest = -1.0f;
    s32 dominant = -1;
    for (const Weight& w : influences(i)) {
      // Joints were checked against the skeleton when it was bound; one
      // that has since lost joints leaves those influences out.
      if (w.joint >= matrices.count()) continue;
      const Point3_float q = matrices[w.joint].transformPoint(p);
      sum.x += w.weight * q.x;
      sum.y += w.weight * q.y;
      sum.z += w.weight * q.z;
      if (w.weight > largest) {
        largest = w.weight;
        dominant = w.joint;
      }
    }
    target.positions[i] = sum;
    // The normal follows the heaviest joint alone and is not blended; without a usable influence
    // it stays as it was.
    target.normals[i] = dominant >= 0 ? matrices[dominant].transformVector(normal) : normal;
  }
}

bool MeshSurfaceModifier_Skin::areVerticesWeldable(int a, int b) const {
  const StaticArray<const Weight> wa = influences(a);
  const StaticArray<const Weight> wb = influences(b);
  if (wa.count() != wb.count()) return false;
  // Copied so that they can be sorted by joint, which makes the stored order irrelevant: joints
  // {3, 1} match {1, 3} if their weights agree too.
  DynamicArray<Weight> sa(wa), sb(wb);
  sa.quickSort(0, sa.count() - 1, ByJointIndex());
  sb.quickSort(0, sb.count() - 1, ByJointIndex());
  for (s32 k = 0; k < sa.count(); ++k)
    if (sa[k].joint != sb[k].joint || !sameBits(sa[k].weight, sb[k].weight)) return false;
  return true;
}

void MeshSurfaceModifier_Skin::map(const StaticArrayBase<int>& vertexIndices) {
  // influences() still reads the old arrays during the loop, so the new ones are collected aside
  // and put in place afterwards.
  DynamicArray<Weight> weights;
  DynamicArray<s32> starts;
  starts.reserve(vertexIndices.count() + 1);
  for (int old : vertexIndices) {
    starts.add(weights.count());
    for (const Weight& w : influences(old)) weights.add(w);
  }
  starts.add(weights.count());
  m_weights = std::move(weights);
  m_vertexWeights = std::move(starts);
  m_vertexCount = vertexIndices.count();
}

void MeshSurfaceModifier_Skin::addTo(ModelMeta& meta) {
  if (!m_skeleton) return;
  static_cast<ModelComponentCollection_Skeleton&>(meta.addModelComponent(ModelComponentCollection_Skeleton::kTypeId))
      .add(*m_skeleton);
}

bool MeshSurfaceModifier_Skin::bindSkeleton(const ModelMeta& meta) {
  const ModelComponentCollection_Skeleton* skeletons = ModelComponentCollection_Skeleton::find(meta);
  Skeleton* skeleton = skeletons && m_skeletonIndex <= 0x7FFFFFFFu ? skeletons->at(s32(m_skeletonIndex)) : nullptr;
  // The largest joint decides for the whole list: joint 7 needs a skeleton of at least 8 joints.
  if (skeleton && largestJoint() >= skeleton->nJoints()) skeleton = nullptr;
  m_skeleton = skeleton;
  return skeleton != nullptr;
}

void MeshSurfaceModifier_Skin::resolveReferences(ModelMeta& meta) {
  const ModelComponentCollection_Skeleton* skeletons = ModelComponentCollection_Skeleton::find(meta);
  // Serves just to pick the message: if a listed skeleton cannot be bound, its joints are too few.
  const bool listed = skeletons && m_skeletonIndex < u32(skeletons->count());
  if (!bindSkeleton(meta)) {
    tModelMeta<Tc>::of(meta).failCorrupt(listed ? "skin influence joint outside its skeleton"
                                                : "skin skeleton position outside the model's skeletons");
  }
}

}  // namespace Rv::Fp
