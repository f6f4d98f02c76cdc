#pragma once
// Rv::ModelMeta: the tables of one model load (or of one collection pass
// over a loaded model), through whose positions the records of a model file
// refer to each other: texture-registry indices, materials (shared
// references), animatables, scene nodes, the model's components (owned) and
// the folder of the model file, which completes relative file names. Every
// add treats its table as a set: it answers the position of an entry
// already listed, else appends it.
//
// Rv::tModelMeta<Rv::Fp::Tc> adds the rest of the scene's tables:
// transformables, per-frame processables and the renderable surfaces. The
// tables of a model load or of a collection pass over a loaded model are
// always of that class; the node kinds reach its tables from the plain
// ModelMeta they are given through sceneTables().
#include "rv/DynamicArray.h"
#include "rv/graphics/Material.h"
#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace Rv {

class Animatable;
class InputStream;
template <class Tc>
class tModelMeta;

namespace Fp {
struct Tc;
class ModelComponent;
class Processable;
class RenderableSurface;
class Space;
class Transformable;
}  // namespace Fp

class ModelMeta {
 public:
  ModelMeta() = default;
  explicit ModelMeta(const PureString& directory) : directory(directory) {}
  // Deletes the components.
  ~ModelMeta();
  ModelMeta(const ModelMeta&) = delete;
  ModelMeta& operator=(const ModelMeta&) = delete;

  s32 add(Material& material);
  s32 addTexture(s32 registryIndex);
  s32 addAnimatable(Animatable& animatable);
  // The position of a listed material, -1 when it is not listed.
  s32 index(const Material& material) const;
  s32 addSpace(Fp::Space& space);
  // The position of a listed scene node, -1 when it is not listed.
  s32 indexOfSpace(const Fp::Space& space) const;

  // The first component of that kind id, or null.
  Fp::ModelComponent* findModelComponentByTypeId(u32 id) const;
  // The component of that kind id, a new empty one (appended) when there is
  // none. The id must name a registered component kind.
  Fp::ModelComponent& addModelComponent(u32 id);

  // The directory followed by the name, when the directory is not empty,
  // the name is empty or does not begin with '/', and it holds no '|';
  // otherwise the name itself.
  String fullPath(const PureString& name) const;

  // The materials section of a model file: a u32 count, then that many
  // material records (Rv::Material). Each is appended to `materials` (a
  // record with type id 0 leaves its slot empty) and registered with
  // Rv::materialRepository (add(material, false)). A record of an unknown
  // or abstract kind, or one that ends early, goes to the stream's error
  // handler; the materials read before it stay listed and registered.
  void load_(InputStream& stream);

  // The scene tables when these are the tables of a model (null for the
  // tables of a material-only read).
  tModelMeta<Fp::Tc>* sceneTables() const { return m_sceneTables; }

  DynamicArray<s32> textures;
  DynamicArray<SharedPointer<Material>> materials;
  DynamicArray<Animatable*> animatables;
  String directory;
  DynamicArray<Fp::Space*> spaces;
  DynamicArray<Fp::ModelComponent*> components;  // owned

 protected:
  tModelMeta<Fp::Tc>* m_sceneTables = nullptr;
};

namespace Fp {
// The tag of the scene classes' template arguments.
struct Tc {};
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

  DynamicArray<Fp::Transformable*> transformables;
  DynamicArray<Fp::Processable*> processables;
  DynamicArray<Fp::RenderableSurface*> surfaces;
};

}  // namespace Rv
