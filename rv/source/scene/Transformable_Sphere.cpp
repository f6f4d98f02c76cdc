/*
 * Reads a sphere's radius, a little-endian float that follows the base's data, and copies it to
 * clones.
 */
#include "rv/scene/Transformable_Sphere.h"

namespace Rv::Fp {

Space* Transformable_Sphere_creator::create(InputStream& stream, ModelMeta& meta) {
  return new Transformable_Sphere(stream, meta);
}

Transformable_Sphere::Transformable_Sphere(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {
  radius = stream.fread_le_float();
}

Space* Transformable_Sphere::clone(unsigned flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new Transformable_Sphere();
  // copyTo_ is not relied on for the radius, which is set separately below.
  copyTo_(*copy, flags);
  copy->radius = radius;
  return copy;
}

}  // namespace Rv::Fp
