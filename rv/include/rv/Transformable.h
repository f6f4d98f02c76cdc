#pragma once
// Scene nodes: Rv::Fp::Space, the base of every node of a model's tree, and
// Rv::Fp::Transformable, a node with its own (local) matrix. A node's world
// matrix is computed lazily from its local matrix and its parent's world
// matrix; change flags say which cached matrices are stale.
//
// Matrices are Rv::Matrix_float: the translation is in elements 12 to 14,
// elements 0-2, 4-6 and 8-10 hold the images of the X, Y and Z axes. A
// node's world matrix is parentWorld * local (the local matrix applies
// first to a point).
//
// This is the part of the node classes that cameras and the drawing helper
// rely on: the tree links, the node record of model files, the change flags
// with the cached world and inverse world matrices, copying, and the float
// animation setter. Constraints are not supported yet: a record that carries
// one is refused.
#include "rv/DynamicArray.h"
#include "rv/IString.h"
#include "rv/InputStream.h"
#include "rv/Matrix.h"
#include "rv/String.h"
#include "rv/TypeInfo.h"
#include "rv/Types.h"

namespace Rv {

class ModelMeta;

namespace Fp {

class Space;

class Space_creator {
 public:
  virtual ~Space_creator();
  // The root is abstract: a stream that names it holds corrupt data, which
  // goes to the stream's error handler.
  virtual Space* create(InputStream& stream, ModelMeta& meta);
};

class Transformable_creator : public Space_creator {
 public:
  // A plain transformable read from the stream (owned by the caller).
  Space* create(InputStream& stream, ModelMeta& meta) override;
};

class Space : public TypeInfoableRoot<0x1000, Space, Space_creator> {
 public:
  static constexpr char kTypeName[] = "Fp::Space";

  // Change flags (m_dirty).
  static constexpr u32 kWorldStale = 0x1;          // world matrix
  static constexpr u32 kConstraintsStale = 0x2;    // constraints to apply again
  static constexpr u32 kInverseWorldStale = 0x8;   // cached inverse world matrix
  static constexpr u32 kTransformChanged = 0xFFFF; // every transform flag
  static constexpr u32 kVisibilityStale = 0x10000;

  Space();
  // Reads the node record: flags (bit 0: hidden), a reserved word, the name
  // (u8 length, 255 none), pass mask, user flags, user text (u32 length,
  // 0xFFFFFFFF none) and user data (u32 length and bytes). A short stream
  // goes to its error handler.
  Space(InputStream& stream, ModelMeta& meta);
  // Unlinks the node from its parent and its children from it (children
  // are not destroyed).
  virtual ~Space();
  Space(const Space&) = delete;
  Space& operator=(const Space&) = delete;

  // A new node of the same kind with this node's state (the tree links are
  // not copied), owned by the caller.
  virtual Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const = 0;

  // Sets the bits in this node's flags and in every descendant that does
  // not already carry all of them.
  virtual void setDirty_(u32 bits);
  // Recomputes the world matrix; the caller then clears kWorldStale.
  virtual void calculateWorldMatrix_() const = 0;

  // Animation setters. Float: visibility (value above 0.5 means visible).
  virtual void animatableSet(int parameter, float value);

  // Tree. appendChild makes the node the last child (it must have no
  // parent) and marks it changed; remove unlinks it from its parent.
  void appendChild(Space& child);
  void remove();
  Space* parent() const { return m_parent; }
  Space* firstChild() const { return m_firstChild; }
  Space* nextSibling() const { return m_nextSibling; }

  void setVisible(bool visible);
  bool isVisible() const { return m_visible; }

  u32 dirty() const { return m_dirty; }
  const IString& name() const { return m_name; }
  void setName(const IString& name) { m_name = name; }
  u32 passMask() const { return m_passMask; }
  u32 userFlags() const { return m_userFlags; }
  const String& userText() const { return m_userText; }
  const DynamicArray<u8>& userData() const { return m_userData; }

  // The world matrix, recomputed first when it is stale.
  const Matrix_float& getWorldMatrix() const;
  // The world matrix as last computed (possibly stale).
  const Matrix_float& worldMatrix() const { return m_worldMatrix; }

 protected:
  // Copies the node's own state: the name when flags bit 0 is set (none
  // otherwise), pass mask, user flags, user text and data, visibility.
  void copyTo_(Space& target, unsigned flags) const;
  void unlinkChildren();

  mutable Matrix_float m_worldMatrix;
  mutable u32 m_dirty = 0xFFFFFFFF;

 private:
  Space* m_previousSibling = nullptr;
  Space* m_nextSibling = nullptr;
  Space* m_parent = nullptr;
  Space* m_firstChild = nullptr;
  Space* m_lastChild = nullptr;
  IString m_name;
  u32 m_passMask = 0;
  u32 m_userFlags = 0;
  String m_userText;
  DynamicArray<u8> m_userData;
  bool m_visible = true;
};

class Transformable : public TypeInfoableDerived<0x1001, Space, Transformable, Transformable_creator> {
  using Base = TypeInfoableDerived<0x1001, Space, Transformable, Transformable_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::Transformable";

  // An empty node: identity matrices.
  Transformable();
  // Reads the node record, the local matrix (16 floats) and the constraint
  // list up to its terminating id 0. A constraint (any other id) is refused
  // as corrupt data: constraints are not supported here.
  Transformable(InputStream& stream, ModelMeta& meta);
  ~Transformable() override;

  Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;
  // World = parent's world * local (an affine product), or local without a
  // parent.
  void calculateWorldMatrix_() const override;
  // Parameters 0 to 15 set that element of the local matrix, 16 the
  // visibility.
  void animatableSet(int parameter, float value) override;

  const Matrix_float& matrix() const { return m_matrix; }
  // Sets the local matrix and marks the transform changed.
  void setMatrix(const Matrix_float& matrix);
  // The inverse of the world matrix, brought up to date first (the world
  // matrix too, when stale).
  const Matrix_float& getInverseWorldMatrix() const;

  // Space part and local matrix.
  void copyTo_(Transformable& target, unsigned flags) const;

 protected:
  // Marks every transform flag unless all of them are set already.
  void markTransformChanged();

  Matrix_float m_matrix;
  mutable Matrix_float m_inverseWorldMatrix;
};

// The affine product a * b of two matrices whose bottom rows are (0, 0, 0,
// 1): the bottom row of the result is (0, 0, 0, 1) exactly.
void multiplyAffine(Matrix_float& out, const Matrix_float& a, const Matrix_float& b);

}  // namespace Fp
}  // namespace Rv
