#pragma once
// Rv::tModelMeta<Rv::Fp::Tc>: the tables of a model load or of a collection
// pass over a loaded model: the material tables (Rv::ModelMeta) and the
// scene's own: scene nodes (in file order), transformables, per-frame
// processables and the renderable surfaces. The tables of a model load or
// of a collection pass are always of that class; the node kinds reach them
// from the plain ModelMeta they are given through of(), and the materials
// reach the node table through ModelMeta's renderNode and
// indexOfRenderNode.
#include "rv/DynamicArray.h"
#include "rv/graphics/ModelMeta.h"
#include "rv/PureString.h"
#include "rv/Types.h"

namespace Rv {

class InputStream;
template <class Tc>
class tModelMeta;

namespace Fp {
// The tag of the scene classes' template arguments.
struct Tc {};
class ModelComponent;
class Processable;
class RenderableSurface;
class Space;
class Transformable;
}  // namespace Fp

template <>
class tModelMeta<Fp::Tc> : public ModelMeta {
 public:
  tModelMeta();
  explicit tModelMeta(const PureString& directory);

  // The scene tables of a ModelMeta that node kinds are given. Node
  // records read with material-only tables are a programming error (the
  // program stops).
  static tModelMeta& of(ModelMeta& meta);
  static const tModelMeta& of(const ModelMeta& meta);

  s32 addSpace(Fp::Space& space);
  // The position of a listed scene node, -1 when it is not listed.
  s32 indexOfSpace(const Fp::Space& space) const;
  // The node table as rendering reads it.
  const Fp::RenderNode* renderNode(s32 index) const override;
  s32 indexOfRenderNode(const Fp::RenderNode& node) const override;

  s32 addTransformable(Fp::Transformable& transformable);
  s32 addProcessable(Fp::Processable& processable);
  s32 addRenderableSurface(Fp::RenderableSurface& surface);
  // The position of a listed transformable; -1 when it is not listed.
  s32 indexOfTransformable(const Fp::Transformable& transformable) const;

  // findModelComponentByTypeId for a component that must be present: a
  // missing one is logged and gives null.
  Fp::ModelComponent* getModelComponentByTypeId(u32 id) const;

  // Grows every table's capacity to its count plus the other's count.
  void reserveFor(const tModelMeta& other);

  // The materials section (u32 count, then that many material records),
  // appended to `materials` and registered with the material repository.
  // Refused as corrupt data: a count the remaining data cannot hold and a
  // record with type id 0 (besides what the material readers refuse).
  void load_(InputStream& stream);
  // The components section (u32 count, then that many component records
  // by type id), appended to `components`. Refused as corrupt data: a
  // count the remaining data cannot hold, type id 0, unknown kinds.
  void load(InputStream& stream);

  // While a model file is read, the file's stream: references found
  // broken after the read (resolveReferences) are reported through it.
  InputStream* loadStream = nullptr;
  // Hands corrupt data to the load stream's error handler (does not
  // return); without a load stream the program stops.
  [[noreturn]] void failCorrupt(const char* what) const;

  // The counts of the pointer tables, and going back to them (the tables
  // are cut, nothing is destroyed): a node whose read fails leaves no
  // entry behind.
  struct Mark {
    s32 spaces, transformables, processables, surfaces, animatables;
  };
  Mark mark() const;
  void rollBack(const Mark& mark);

  DynamicArray<Fp::Space*> spaces;
  DynamicArray<Fp::Transformable*> transformables;
  DynamicArray<Fp::Processable*> processables;
  DynamicArray<Fp::RenderableSurface*> surfaces;
};

}  // namespace Rv
