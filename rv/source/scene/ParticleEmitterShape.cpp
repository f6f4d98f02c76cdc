/*
 * Reads emitter shapes from a stream and picks a start position and direction for each new
 * particle. Each creator reads its shape's numbers in stream order, scaleSize changes the lengths
 * but leaves the angles, and emit turns random numbers into a point and a direction in the shape's
 * own coordinates. The emit that takes a matrix calls that one and carries both results over by
 * the matrix. Shapes draw from the generator passed in, so the number and order of draws decide
 * what later particles get.
 */
#include "SceneRead.h"
#include "rv/scene/ParticleEmitter.h"

#include <cmath>
#include <numbers>

namespace Rv::Fp {

namespace {

// A full turn in radians, used for angles around the z axis and for the side area of the cylinder.
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

Vector3_float normalised2(float x, float y) {
  Vector3_float w{x, y, 0.0f};
  w.normalize();
  return w;
}

// The rotation of the quaternion (w, v) applied to p by the unit-quaternion
// formula, without normalising the quaternion.
Vector3_float rotateByQuaternion(float w, const Vector3_float& v, const Vector3_float& p) {
  const float x = v.x, y = v.y, z = v.z;
  const float m00 = 1 - 2 * (y * y + z * z), m01 = 2 * (x * y - w * z), m02 = 2 * (x * z + w * y);
  const float m10 = 2 * (x * y + w * z), m11 = 1 - 2 * (x * x + z * z), m12 = 2 * (y * z - w * x);
  const float m20 = 2 * (x * z - w * y), m21 = 2 * (y * z + w * x), m22 = 1 - 2 * (x * x + y * y);
  return {m00 * p.x + m01 * p.y + m02 * p.z, m10 * p.x + m11 * p.y + m12 * p.z, m20 * p.x + m21 * p.y + m22 * p.z};
}

}  // namespace

// Turns v away from itself about an axis across it, by an angle drawn between a0 and a1, then
// turns the result about v by a random amount. The second turn needs v to be a unit vector, since
// v * sin(psi) serves as the quaternion's vector part.
Vector3_float randomRotate(const Vector3_float& v, FastRandom& random, float a0, float a1) {
  const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
  Vector3_float e{0.0f, 0.0f, 1.0f};
  // Picks the coordinate axis along which v is smallest, so the cross product does not vanish for
  // a nonzero v. For (0, 0, 1) that is y and the product is (-1, 0, 0); for (0.8, 0.6, 0) it is z.
  if (ax >= ay) {
    if (ay < az) e = Vector3_float{0.0f, 1.0f, 0.0f};
  } else if (ax < az) {
    e = Vector3_float{1.0f, 0.0f, 0.0f};
  }
  const Vector3_float axis = cross(v, e);
  // The draws are separate statements because C++ does not fix the order of evaluation within one
  // expression, and swapping them would change the result.
  const float r1 = FastRandom::toFloat(random.next());
  const float r2 = FastRandom::toFloat(random.next());
  const float theta = a0 + (a1 - a0) * r1;
  // This is already the half angle that a quaternion takes, so r2 from 0 to 1 covers a full turn
  // about v.
  const float psi = std::numbers::pi_v<float> * r2;
  const Vector3_float tilted = rotateByQuaternion(std::cos(theta * 0.5f), axis * std::sin(theta * 0.5f), v);
  return rotateByQuaternion(std::cos(psi), v * std::sin(psi), tilted);
}

ParticleEmitterShape_creator::~ParticleEmitterShape_creator() = default;
ParticleEmitterShape* ParticleEmitterShape_creator::create(InputStream&) { return nullptr; }
ParticleEmitterShape::~ParticleEmitterShape() = default;

// The stream decides which creator runs. The base creator returns null, and a null shape is
// reported as corrupt data.
ParticleEmitterShape* ParticleEmitterShape::create(InputStream& stream) {
  ParticleEmitterShape* shape = tiCreate(stream);
  if (!shape) detail::corrupt(stream, "particle emitter shape of no shape kind");
  return shape;
}

// The direction goes through transformVector, as it has no place of its own, and is not normalised
// again here.
void ParticleEmitterShape::emit(FastRandom& random, const Matrix_float& matrix, Point3_float& position,
                                Vector3_float& direction) const {
  emit(random, position, direction);
  position = matrix.transformPoint(position);
  direction = matrix.transformVector(direction);
}

// --- OmniZ
ParticleEmitterShape* ParticleEmitterShape_OmniZ_creator::create(InputStream& stream) {
  // The new shape is handed over as a raw pointer, so the caller takes ownership. The reads must
  // keep their order, as they consume the stream.
  auto* s = new ParticleEmitterShape_OmniZ();
  s->angle0 = stream.fread_le_float();
  s->angle1 = stream.fread_le_float();
  return s;
}
// The shape is a single point, so there is no length to scale.
void ParticleEmitterShape_OmniZ::scaleSize(float) {}
void ParticleEmitterShape_OmniZ::emit(FastRandom& random, Point3_float& position, Vector3_float& direction) const {
  position = Point3_float{0.0f, 0.0f, 0.0f};
  direction.setToRandom_unit_z(random, angle0, angle1);
}

// --- PlaneZ
ParticleEmitterShape* ParticleEmitterShape_PlaneZ_creator::create(InputStream& stream) {
  auto* s = new ParticleEmitterShape_PlaneZ();
  s->width = stream.fread_le_float();
  s->height = stream.fread_le_float();
  s->angle0 = stream.fread_le_float();
  s->angle1 = stream.fread_le_float();
  return s;
}
void ParticleEmitterShape_PlaneZ::scaleSize(float f) {
  width *= f;
  height *= f;
}
// The rectangle is centred on the origin: with width 4 and r1 = 0.25, x is -2 + 1 = -1.
void ParticleEmitterShape_PlaneZ::emit(FastRandom& random, Point3_float& position, Vector3_float& direction) const {
  const float r1 = random.getFloat();
  const float r2 = random.getFloat();
  position = Point3_float{-width * 0.5f + width * r1, -height * 0.5f + height * r2, 0.0f};
  direction.setToRandom_unit_z(random, angle0, angle1);
}

// --- DiskJetZ
ParticleEmitterShape* ParticleEmitterShape_DiskJetZ_creator::create(InputStream& stream) {
  auto* s = new ParticleEmitterShape_DiskJetZ();
  s->sizeX = stream.fread_le_float();
  s->sizeY = stream.fread_le_float();
  s->tilt0 = stream.fread_le_float();
  s->tilt1 = stream.fread_le_float();
  return s;
}
void ParticleEmitterShape_DiskJetZ::scaleSize(float f) {
  sizeX *= f;
  sizeY *= f;
}
void ParticleEmitterShape_DiskJetZ::emit(FastRandom& random, Point3_float& position,
                                         Vector3_float& direction) const {
  const float r1 = FastRandom::toFloat(random.next());
  const float r2 = FastRandom::toFloat(random.next());
  const float phi = kTwoPi * r2;
  // The distance from the centre is uniform in radius, not in area, so particles lie denser
  // towards the middle. sizeX and sizeY are full extents, hence the halves below.
  const float t = r1;
  const float c = std::cos(phi), s = std::sin(phi);
  position = Point3_float{t * c * sizeX * 0.5f, t * s * sizeY * 0.5f, 0.0f};
  const float r3 = random.getFloat();
  // The tilt grows with the distance: the centre emits straight along z, the rim at the full drawn
  // angle. With t = 0.5, tilts 0 and 1 and r3 = 0.5 it is 0.25 radians.
  const float tilt = t * (tilt0 + (tilt1 - tilt0) * r3);
  const Vector3_float w = normalised2(c * sizeX, s * sizeY);
  direction = Vector3_float{std::sin(tilt) * w.x, std::sin(tilt) * w.y, std::cos(tilt)};
}

// --- CylinderSurface
ParticleEmitterShape* ParticleEmitterShape_CylinderSurface_creator::create(InputStream& stream) {
  auto* s = new ParticleEmitterShape_CylinderSurface();
  s->radiusX = stream.fread_le_float();
  s->radiusY = stream.fread_le_float();
  s->height = stream.fread_le_float();
  s->angle0 = stream.fread_le_float();
  s->angle1 = stream.fread_le_float();
  // The signs of the radii carry the cap flags, so they must be read before fabs removes them. A
  // negative radiusX means no bottom cap, a negative radiusY no top cap.
  s->bottomCap = !(s->radiusX < 0.0f);
  s->topCap = !(s->radiusY < 0.0f);
  s->radiusX = std::fabs(s->radiusX);
  s->radiusY = std::fabs(s->radiusY);
  return s;
}
void ParticleEmitterShape_CylinderSurface::scaleSize(float f) {
  radiusX *= f;
  radiusY *= f;
  height *= f;
}
float ParticleEmitterShape_CylinderSurface::capArea() const {
  return std::numbers::pi_v<float> * radiusX * radiusY;
}
// The side counts as the wall of a circular cylinder of radiusX. emit adds up the same three
// parts, so both must change together.
float ParticleEmitterShape_CylinderSurface::totalArea() const {
  const float cap = capArea();
  return (bottomCap ? cap : 0.0f) + (topCap ? cap : 0.0f) + kTwoPi * radiusX * height;
}
// Lays bottom cap, top cap and side end to end by area and lets r1 pick a point along them. With
// radii and height 1 the parts are pi, pi and 2 pi: r1 = 0.3 gives 1.2 pi, the top cap, and r1 =
// 0.6 gives 2.4 pi, the side.
void ParticleEmitterShape_CylinderSurface::emit(FastRandom& random, Point3_float& position,
                                                Vector3_float& direction) const {
  const float cap = capArea();
  const float A = bottomCap ? cap : 0.0f;
  const float B = A + (topCap ? cap : 0.0f);
  const float total = B + kTwoPi * radiusX * height;
  const float r1 = FastRandom::toFloat(random.next());
  // One draw serves two ends: the height fraction on the side, the radius fraction on a cap.
  const float r2 = FastRandom::toFloat(random.next());
  const float r3 = FastRandom::toFloat(random.next());
  const float u = total * r1;
  const float phi = kTwoPi * r3;
  const float c = std::cos(phi), s = std::sin(phi);
  if (u >= B) {
    position = Point3_float{radiusX * c, radiusY * s, r2 * height};
    const Vector3_float n = normalised2(position.x, position.y);
    direction = randomRotate(n, random, angle0, angle1);
    return;
  }
  // Below B a point lies on a cap. Without a bottom it must be the top; without a top, B equals
  // cap and u stays under it.
  const bool top = !bottomCap || u >= cap;
  position = Point3_float{r2 * c * radiusX, r2 * s * radiusY, top ? height : 0.0f};
  const float r4 = random.getFloat();
  const float tilt = r2 * (angle0 + (angle1 - angle0) * r4);
  const Vector3_float w = normalised2(c * radiusX, s * radiusY);
  // The bottom cap emits along -z, away from the body; as on the disk, the tilt grows towards the
  // rim.
  direction = Vector3_float{std::sin(tilt) * w.x, std::sin(tilt) * w.y, (top ? 1.0f : -1.0f) * std::cos(tilt)};
}

// --- Sphere
ParticleEmitterShape* ParticleEmitterShape_Sphere_creator::create(InputStream& stream) {
  auto* s = new ParticleEmitterShape_Sphere();
  s->radiusA = stream.fread_le_float();
  s->radiusB = stream.fread_le_float();
  s->angle0 = stream.fread_le_float();
  s->angle1 = stream.fread_le_float();
  return s;
}
void ParticleEmitterShape_Sphere::scaleSize(float f) {
  radiusA *= f;
  radiusB *= f;
}
void ParticleEmitterShape_Sphere::emit(FastRandom& random, Point3_float& position, Vector3_float& direction) const {
  Vector3_float n;
  n.setToRandom_unit(random);
  // Blends the two radii, r3 = 1 giving radiusA and 0 giving radiusB: radii 2 and 4 with r3 = 0.25
  // give 0.5 + 3 = 3.5.
  const float r3 = random.getFloat();
  const float radius = radiusA * r3 + radiusB * (1.0f - r3);
  position = Point3_float{n.x * radius, n.y * radius, n.z * radius};
  direction = randomRotate(n, random, angle0, angle1);
}

}  // namespace Rv::Fp
