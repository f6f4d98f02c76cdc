#pragma once
// Rv::MaterialLib: the materials a scene-graph node refers to, by shared
// reference, in file order. Its record: a u32 count, then that many u32
// indices into the material list of the same model (read before the scene
// graph).
#include "rv/DynamicArray.h"
#include "rv/graphics/Material.h"
#include "rv/SharedPointer.h"

namespace Rv {

class InputStream;
class ModelMeta;

class MaterialLib {
 public:
  // Reads the record; the library then holds exactly the materials named.
  // An index at or beyond the model's material count is corrupt data and
  // goes to the stream's error handler (the library is left as it was).
  void load(InputStream& stream, ModelMeta& meta);
  // addTo of every material of the library, in order (empty slots of the
  // model's list are skipped).
  void addTo(ModelMeta& meta);

  DynamicArray<SharedPointer<Material>> materials;
};

}  // namespace Rv
