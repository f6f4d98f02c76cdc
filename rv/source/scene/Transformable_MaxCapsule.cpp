/*
 * Reads two u32 dimensions that follow the base's data in the stream, and carries them over to
 * clones.
 */
#include "rv/scene/Transformable_MaxCapsule.h"

namespace Rv::Fp {

Space* Transformable_MaxCapsule_creator::create(InputStream& stream, ModelMeta& meta) {
  return new Transformable_MaxCapsule(stream, meta);
}

Transformable_MaxCapsule::Transformable_MaxCapsule(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {
  for (u32& d : dimensions) d = stream.fread_le_u32();
}

Space* Transformable_MaxCapsule::clone(unsigned flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new Transformable_MaxCapsule();
  copyTo_(*copy, flags);
  // The bound must match the size of dimensions, which the constructor fills to its end.
  for (s32 i = 0; i < 2; ++i) copy->dimensions[i] = dimensions[i];
  return copy;
}

}  // namespace Rv::Fp
