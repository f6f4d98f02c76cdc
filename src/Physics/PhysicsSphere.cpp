/*
 * Keeps a sphere's radius and the bounding radius of its base class equal on construction, on a
 * change and on load, and streams the radius as four bytes, lowest first.
 */
#include "Physics/PhysicsSphere.h"

#include <bit>

namespace Physics {

Sphere::Sphere(float radius, s32 material) : m_radius(radius), m_material(material) { setBoundingRadius(radius); }

void Sphere::setRadius(float radius) {
  m_radius = radius;
  setBoundingRadius(radius);
}

void Sphere::loadState(Rv::InputStream& stream) { setRadius(stream.fread_le_float()); }

void Sphere::saveState(Rv::OutputStream& stream) const {
  const u32 bits = std::bit_cast<u32>(m_radius);
  const u8 bytes[4] = {static_cast<u8>(bits), static_cast<u8>(bits >> 8), static_cast<u8>(bits >> 16),
                       static_cast<u8>(bits >> 24)};
  stream.writeSafe(bytes, 4);
}

}  // namespace Physics
