/*
 * Reads a node of line strips: a u32 strip count, then for each strip a u32 point count, its
 * points and a closed byte.
 */
#include "rv/scene/Transformable_LineStrips3.h"

#include "SceneRead.h"

namespace Rv::Fp {

Space* Transformable_LineStrips3_creator::create(InputStream& stream, ModelMeta& meta) {
  return new Transformable_LineStrips3(stream, meta);
}

Transformable_LineStrips3::Transformable_LineStrips3(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {
  const u32 nStrips = stream.fread_le_u32();
  // The smallest strip takes 5 bytes: a point count of 0 and the closed byte.
  detail::checkCount(stream, nStrips, 5, "line strip count beyond the data");
  for (u32 s = 0; s < nStrips; ++s) {
    LineStrip& strip = strips.add();
    const u32 nPoints = stream.fread_le_u32();
    detail::checkCount(stream, nPoints, 12, "line strip point count beyond the data");
    for (u32 p = 0; p < nPoints; ++p) strip.points.add().read_le(stream);
    strip.closed = stream.fread_u8() != 0;
  }
}

}  // namespace Rv::Fp
