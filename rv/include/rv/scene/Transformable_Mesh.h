#pragma once
// Rv::Fp::Transformable_Mesh (type id 0x1002, "Fp::Transformable_Mesh"):
// the node that places a mesh of the model's mesh collection in the tree.
// The mesh is the node's renderable (shared: copies of the model share it
// unless the copy's flags have bit 1 set), so the node is drawn through the
// scene's renderable paths.
//
// The record: the transformable record (Transformable.h), then u32 mesh
// position in the load's mesh collection (component 0xB001). A record read
// without a mesh collection, or whose position the collection does not
// reach, is corrupt data; an empty collection entry leaves the node without
// a renderable.
//
// State hooks go to Transformable_Mesh_loadVisitor / _saveVisitor when the
// visitor implements them, else to the transformable's visitors.
#include "rv/AcyclicVisitor.h"
#include "rv/scene/Mesh.h"
#include "rv/scene/Transformable.h"

namespace Rv::Fp {

class Transformable_Mesh;

class Transformable_Mesh_creator : public Space_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) override;
};

// Visitors that a mesh node answers to (accept).
class Transformable_Mesh_avisitor {
 public:
  virtual ~Transformable_Mesh_avisitor();
  virtual void visit(Transformable_Mesh& node) = 0;
};
class Transformable_Mesh_acvisitor {
 public:
  virtual ~Transformable_Mesh_acvisitor();
  virtual void visit(const Transformable_Mesh& node) = 0;
};
class Transformable_Mesh_loadVisitor {
 public:
  virtual ~Transformable_Mesh_loadVisitor();
  virtual void load(Transformable_Mesh& node, int value, InputStream& stream) = 0;
};
class Transformable_Mesh_saveVisitor {
 public:
  virtual ~Transformable_Mesh_saveVisitor();
  virtual int saveSize(const Transformable_Mesh& node) = 0;
  virtual void save(const Transformable_Mesh& node, BufferedOutputStream& stream) = 0;
};

class Transformable_Mesh
    : public TypeInfoableDerived<0x1002, Transformable, Transformable_Mesh, Transformable_Mesh_creator> {
  using Base = TypeInfoableDerived<0x1002, Transformable, Transformable_Mesh, Transformable_Mesh_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::Transformable_Mesh";
  static constexpr unsigned kCloneMeshes = 2;

  Transformable_Mesh() = default;
  Transformable_Mesh(InputStream& stream, ModelMeta& meta);

  // A new mesh node with copyTo_.
  Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;
  using Transformable::addTo;
  // Transformable's, then the mesh into the tables' mesh collection (made
  // when there is none), as a set.
  void addTo(ModelMeta& meta) override;
  void accept(AcyclicVisitor& visitor) override;
  void accept(AcyclicVisitor& visitor) const override;
  bool load(int value, InputStream& stream, AcyclicVisitor& visitor) override;
  bool saveSize(int& size, AcyclicVisitor& visitor) const override;
  bool save(BufferedOutputStream& stream, AcyclicVisitor& visitor) const override;

  // The transformable part, then the mesh: a clone of it when flags bit 1
  // is set, the same mesh otherwise.
  void copyTo_(Transformable_Mesh& target, unsigned flags, const ModelMeta& source, ModelMeta& targetMeta) const;

  // The node's renderable as a mesh, or null.
  Mesh* mesh() const;
  void setMesh(Mesh* mesh) { setRenderable(mesh); }
};

}  // namespace Rv::Fp
