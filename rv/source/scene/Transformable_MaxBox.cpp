/*
 * Reads three u32 dimensions that follow the base's data in the stream, and carries them over to
 * clones.
 */
#include "rv/scene/Transformable_MaxBox.h"

namespace Rv::Fp {

Space* Transformable_MaxBox_creator::create(InputStream& stream, ModelMeta& meta) {
  return new Transformable_MaxBox(stream, meta);
}

Transformable_MaxBox::Transformable_MaxBox(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {
  for (u32& d : dimensions) d = stream.fread_le_u32();
}

Space* Transformable_MaxBox::clone(unsigned flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new Transformable_MaxBox();
  copyTo_(*copy, flags);
  // Copied here besides what copyTo_ transfers; a new dimension needs this bound raised.
  for (s32 i = 0; i < 3; ++i) copy->dimensions[i] = dimensions[i];
  return copy;
}

}  // namespace Rv::Fp
