#pragma once
// Rv::ModelMeta: the tables of one model load (or of one collection pass
// over a loaded model), through whose positions the records of a model file
// refer to each other: texture-registry indices, materials (shared
// references), animatables, the model's components (owned) and the folder
// of the model file, which completes relative file names. Every add treats
// its table as a set: it answers the position of an entry already listed,
// else appends it.
//
// The scene's tables derive from these and add the node tables; materials
// reach the scene nodes through the node table positions (renderNode,
// indexOfRenderNode), which plain tables do not have.
#include "rv/DynamicArray.h"
#include "rv/graphics/Material.h"
#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace Rv {

class Animatable;
class InputStream;

namespace Fp {
class ModelComponent;
class RenderNode;
}  // namespace Fp

class ModelMeta {
 public:
  ModelMeta() = default;
  explicit ModelMeta(const PureString& directory) : directory(directory) {}
  // Deletes the components.
  virtual ~ModelMeta();
  ModelMeta(const ModelMeta&) = delete;
  ModelMeta& operator=(const ModelMeta&) = delete;

  s32 add(Material& material);
  s32 addTexture(s32 registryIndex);
  s32 addAnimatable(Animatable& animatable);
  // The position of a listed material, -1 when it is not listed.
  s32 index(const Material& material) const;

  // The scene node at that position of the node table, null when the
  // position is outside it (always, for tables without nodes).
  virtual const Fp::RenderNode* renderNode(s32 index) const;
  // The position of a listed scene node, -1 when it is not listed (always,
  // for tables without nodes).
  virtual s32 indexOfRenderNode(const Fp::RenderNode& node) const;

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

  DynamicArray<s32> textures;
  DynamicArray<SharedPointer<Material>> materials;
  DynamicArray<Animatable*> animatables;
  String directory;
  DynamicArray<Fp::ModelComponent*> components;  // owned
};

}  // namespace Rv
