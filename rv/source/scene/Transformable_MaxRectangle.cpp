/*
 * Reads a flat rectangle's length and width, in that order, copies them to clones and tests a
 * segment against the rectangle as the world matrix places it.
 */
#include "rv/scene/Transformable_MaxRectangle.h"

#include "rv/Intersection.h"

namespace Rv::Fp {

Space* Transformable_MaxRectangle_creator::create(InputStream& stream, ModelMeta& meta) {
  return new Transformable_MaxRectangle(stream, meta);
}

Transformable_MaxRectangle::Transformable_MaxRectangle(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {
  length = stream.fread_le_float();
  width = stream.fread_le_float();
}

Space* Transformable_MaxRectangle::clone(unsigned flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new Transformable_MaxRectangle();
  copyTo_(*copy, flags);
  copy->length = length;
  copy->width = width;
  return copy;
}

float Transformable_MaxRectangle::intersectSegmentMin(const Point3_float& start, const Vector3_float& delta) const {
  const Matrix_float& world = getWorldMatrix();
  const Point3_float c = world.getTranslation();
  // The axes are used without normalising, so a scale in the world matrix also scales the
  // rectangle.
  const Vector3_float x(world.m[0], world.m[1], world.m[2]);
  const Vector3_float y(world.m[4], world.m[5], world.m[6]);
  const Vector3_float hx = x * (width * 0.5f);
  const Vector3_float hy = y * (length * 0.5f);
  const Point3_float a = c + hx + hy;
  const Point3_float b = c + hx - hy;
  // Three neighbouring corners, with b between the other two. With an identity matrix, width 4 and
  // length 2 they are cc (-2, -1), b (2, -1) and a (2, 1).
  const Point3_float cc = c - hx - hy;
  return intersectSegmentVsRectangle(start, delta, cc, b, a, 1e-6f);
}

}  // namespace Rv::Fp
