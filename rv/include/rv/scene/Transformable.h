#pragma once
// Rv::Fp::Transformable (type id 0x1001): a scene node with its own local
// matrix (relative to the parent) and an ordered list of constraints
// (Rv::Fp::TransformableConstraint) that rewrite the local matrix before
// the world matrix is formed.
//
// World matrix (computed when read while bit 0 is set): when bit 1 is set,
// the constraints are applied in list order to a copy of the local matrix,
// which is stored back as the local matrix; then world = local x parent
// world in the row-vector notation (Space.h), as an affine product: the
// bottom row is exactly (0, 0, 0, 1). Without a parent the world matrix is
// the local matrix.
//
// The record: the node record (Space.h), the local matrix (16 floats), then
// the constraints: repeatedly a u32 constraint type id and its record,
// ended by a u32 0. A constraint id that no constraint kind has is corrupt
// data.
//
// Animation setters (parameter index first, ignored unless said):
//   float: 0 to 15 set that element of the local matrix, 16 the visibility;
//   point: the translation; quaternion (x, y, z, w): the 3x3 part from the
//   unnormalised rotation formula; scale: multiplies the axis rows 0, 1
//   and 2 (so it follows the rotation of the same frame); matrix: all 16
//   elements; 3x3: elements 0-2, 4-6, 8-10; 3x4: four rows of three, the
//   last into the translation. Each marks the transform changed.
#include "rv/scene/Space.h"

namespace Rv {

class MorphemeInstance;

namespace Fp {

class Transformable;
class TransformableConstraint;

class Transformable_creator : public Space_creator {
 public:
  // A plain transformable read from the stream (owned by the caller).
  Space* create(InputStream& stream, ModelMeta& meta) override;
};

class Transformable_loadVisitor {
 public:
  virtual ~Transformable_loadVisitor();
  virtual void load(Transformable& node, int value, InputStream& stream) = 0;
};
class Transformable_saveVisitor {
 public:
  virtual ~Transformable_saveVisitor();
  virtual int saveSize(const Transformable& node) = 0;
  virtual void save(const Transformable& node, BufferedOutputStream& stream) = 0;
};

class Transformable : public TypeInfoableDerived<0x1001, Space, Transformable, Transformable_creator> {
  using Base = TypeInfoableDerived<0x1001, Space, Transformable, Transformable_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::Transformable";
  // The float parameter that sets the visibility.
  static constexpr int kVisibilityParameter = 16;

  // An empty node (identity local matrix, no constraints).
  Transformable();
  // Reads the record; registers the node in the load's transformable
  // table before its matrix.
  Transformable(InputStream& stream, ModelMeta& meta);
  // Destroys the constraints first.
  ~Transformable() override;

  Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;
  void addTo(BoundingSphereCalculator_Fast_float& calculator) override;
  void addTo_pass1(BoundingSphereCalculator_Simple_float& calculator) override;
  void addTo_pass2(BoundingSphereCalculator_Simple_float& calculator) override;
  using Space::addTo;
  // Space's, then the transformable table.
  void addTo(ModelMeta& meta) override;
  void accept(AcyclicVisitor& visitor) override;
  void accept(AcyclicVisitor& visitor) const override;
  bool load(int value, InputStream& stream, AcyclicVisitor& visitor) override;
  bool saveSize(int& size, AcyclicVisitor& visitor) const override;
  bool save(BufferedOutputStream& stream, AcyclicVisitor& visitor) const override;
  // Each constraint's, in list order.
  void resolveReferences(ModelMeta& meta) override;
  void calculateMatrix() const override;
  void calculateWorldMatrix_() const override;

  using Space::animatableSet;
  void animatableSet(int parameter, float value) override;
  void animatableSet(int parameter, const Point3_float& value) override;
  void animatableSet(int parameter, const Quaternion_float& value) override;
  void animatableSet(int parameter, const Scale3_float& value) override;
  void animatableSet(int parameter, const Matrix_float& value) override;
  void animatableSet_3x3(int parameter, const Matrix_float& value) override;
  void animatableSet_3x4(int parameter, const float* value) override;

  const Matrix_float& matrix() const { return m_matrix; }
  // Sets the local matrix and marks the transform changed.
  void setMatrix(const Matrix_float& matrix);
  void setTranslation(const Tuple3_float& translation);
  // Sets the local matrix so that the world matrix becomes world: the
  // inverse of the parent's world matrix times world (world itself without
  // a parent).
  void setWorldMatrix(const Matrix_float& world);
  // The inverse of the world matrix, brought up to date first (the world
  // matrix too, when stale).
  const Matrix_float& getInverseWorldMatrix() const;

  // Appends a constraint and takes ownership; it applies to this node.
  void addConstraint(TransformableConstraint* constraint);
  // Destroys every constraint.
  void removeAllConstraints();
  TransformableConstraint* firstConstraint() const { return m_constraints.first; }
  bool hasConstraints() const { return m_constraints.first != nullptr; }

  // Space part, then the local matrix (the constraints are not copied).
  void copyTo_(Transformable& target, unsigned flags) const;

 protected:
  // Marks every transform bit unless all of them are set already.
  void markTransformChanged();
  void applyConstraints() const;

  // Rewritten by the constraints while the world matrix is computed.
  mutable Matrix_float m_matrix;
  mutable Matrix_float m_inverseWorldMatrix;

 private:
  // Owns the constraints, also while the constructor is still reading
  // them (a failed read then destroys those already made).
  struct ConstraintList {
    ConstraintList() = default;
    ConstraintList(const ConstraintList&) = delete;
    ConstraintList& operator=(const ConstraintList&) = delete;
    ~ConstraintList() { deleteAll(); }
    void deleteAll();

    TransformableConstraint* first = nullptr;
    TransformableConstraint* last = nullptr;
  };

  ConstraintList m_constraints;
};

// The affine product a * b (column-vector form: b applies first) of two
// matrices whose bottom rows are (0, 0, 0, 1): the bottom row of the result
// is (0, 0, 0, 1) exactly. A node's world matrix is
// multiplyAffine(parentWorld, local).
void multiplyAffine(Matrix_float& out, const Matrix_float& a, const Matrix_float& b);

}  // namespace Fp
}  // namespace Rv

namespace Rv::ForceLink {
// Set by the node module's static initialiser, which registers the node
// kinds of this header.
extern bool sceneNodes;
}  // namespace Rv::ForceLink
