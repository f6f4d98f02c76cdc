/*
 * Loads a material library into a scene node and carries it over when the node is cloned for
 * another model. Materials are matched by their index in the two models' lists, so the target's
 * list should be filled before its nodes are cloned.
 */
#include "rv/scene/Transformable_MaterialLib.h"

#include "rv/scene/ModelMeta.h"

namespace Rv::Fp {

Space* Transformable_MaterialLib_creator::create(InputStream& stream, ModelMeta& meta) {
  return new Transformable_MaterialLib(stream, meta);
}

Transformable_MaterialLib::Transformable_MaterialLib(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {
  library.load(stream, meta);
}

Space* Transformable_MaterialLib::clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const {
  auto* copy = new Transformable_MaterialLib();
  copyTo_(*copy, flags, source, target);
  return copy;
}

void Transformable_MaterialLib::copyTo_(Transformable_MaterialLib& target, unsigned flags, const ModelMeta& source,
                                        const ModelMeta& targetMeta) const {
  Transformable::copyTo_(target, flags);
  // Emptied first, or the loop would append to materials the target already holds.
  target.library.materials.removeAll();
  for (const SharedPointer<Material>& material : library.materials) {
    // A material at index 2 of the source becomes the target's material 2. A null entry, or an
    // index without a target material, keeps the source pointer.
    const s32 position = material ? source.index(*material) : -1;
    if (position >= 0 && position < targetMeta.materials.count() && targetMeta.materials[position]) {
      target.library.materials.add(targetMeta.materials[position]);
    } else {
      target.library.materials.add(material);
    }
  }
}

void Transformable_MaterialLib::addTo(ModelMeta& meta) {
  Transformable::addTo(meta);
  library.addTo(meta);
}

void Transformable_MaterialLib::addTo(Scene&) {}
void Transformable_MaterialLib::removeFrom(Scene&) {}

}  // namespace Rv::Fp
