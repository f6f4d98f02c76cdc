/*
 * Adds forces to the accumulators of particles, either a constant push or a pull towards the node
 * that fades with distance. The span overloads pass particles one at a time to the matching
 * single-particle overload. One form takes particles held in world space; the other receives the
 * matrices between the particles' own space and the world, computes the force in world space and
 * brings it back.
 */
#include "rv/scene/ForceField.h"

#include <cmath>

namespace Rv::Fp {

Space* ForceField_creator::create(InputStream&, ModelMeta&) { return nullptr; }

void ForceField::affect(ParticleSpan particles) {
  for (Particle& p : particles) affect(p);
}

void ForceField::affect(const Matrix_float& toWorld, const Matrix_float& fromWorld, ParticleSpan particles) {
  for (Particle& p : particles) affect(toWorld, fromWorld, p);
}

// --- Constant

Space* ForceField_Constant_creator::create(InputStream& stream, ModelMeta& meta) {
  return new ForceField_Constant(stream, meta);
}

ForceField_Constant::ForceField_Constant(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {
  // Read one by one in x, y, z order, as stored in the stream.
  force.x = stream.fread_le_float();
  force.y = stream.fread_le_float();
  force.z = stream.fread_le_float();
}

Space* ForceField_Constant::clone(unsigned flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new ForceField_Constant();
  copyTo_(*copy, flags);
  copy->force = force;
  return copy;
}

void ForceField_Constant::affect(Particle& particle) {
  // Transformed as a vector, so the node's rotation and scale affect the force but its position
  // does not.
  particle.forceAccumulator += getWorldMatrix().transformVector(force);
}

void ForceField_Constant::affect(const Matrix_float&, const Matrix_float& fromWorld, Particle& particle) {
  // A constant force does not depend on where the particle is, so the matrix to world space is not
  // needed.
  particle.forceAccumulator += fromWorld.transformVector(getWorldMatrix().transformVector(force));
}

// --- Quadratic decay: held, no effect.

Space* ForceField_PointQuadraticDecay_creator::create(InputStream& stream, ModelMeta& meta) {
  return new ForceField_PointQuadraticDecay(stream, meta);
}

ForceField_PointQuadraticDecay::ForceField_PointQuadraticDecay(InputStream& stream, ModelMeta& meta)
    : Base(stream, meta) {
  // Read although affect ignores it: the stream has to move past it, and clone passes it on.
  value = stream.fread_le_u32();
}

Space* ForceField_PointQuadraticDecay::clone(unsigned flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new ForceField_PointQuadraticDecay();
  copyTo_(*copy, flags);
  copy->value = value;
  return copy;
}

void ForceField_PointQuadraticDecay::affect(Particle&) {}
void ForceField_PointQuadraticDecay::affect(const Matrix_float&, const Matrix_float&, Particle&) {}

// --- Exponential decay

Space* ForceField_PointExponentialDecay_creator::create(InputStream& stream, ModelMeta& meta) {
  return new ForceField_PointExponentialDecay(stream, meta);
}

ForceField_PointExponentialDecay::ForceField_PointExponentialDecay(InputStream& stream, ModelMeta& meta)
    : Base(stream, meta) {
  strength = stream.fread_le_float();
  decay = stream.fread_le_float();
}

Space* ForceField_PointExponentialDecay::clone(unsigned flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new ForceField_PointExponentialDecay();
  copyTo_(*copy, flags);
  copy->strength = strength;
  copy->decay = decay;
  return copy;
}

namespace {
// The pull points from p to centre and has the size strength * exp(-decay * r). With strength 2,
// decay 0 and distance 4, the difference vector is scaled by 2 / 4 and ends up 2 long. A negative
// strength pushes away.
Vector3_float exponentialPull(const Point3_float& centre, const Point3_float& p, float strength, float decay) {
  const Vector3_float d{centre.x - p.x, centre.y - p.y, centre.z - p.z};
  const float r = d.length();
  // Guards the division by r when the particle sits on the centre. Written as a negation, the test
  // also catches a distance that is not a number.
  if (!(r >= 1e-20f)) return {0.0f, 0.0f, 0.0f};
  return d * (strength * std::exp(-decay * r) / r);
}
}  // namespace

void ForceField_PointExponentialDecay::affect(Particle& particle) {
  particle.forceAccumulator += exponentialPull(getWorldMatrix().getTranslation(), particle.position, strength, decay);
}

void ForceField_PointExponentialDecay::affect(const Matrix_float& toWorld, const Matrix_float& fromWorld,
                                              Particle& particle) {
  // The distance has to be measured in world space, where the node's position is given. Only the
  // resulting force goes back, as a vector, so no translation is added to it.
  const Point3_float world = toWorld.transformPoint(particle.position);
  particle.forceAccumulator +=
      fromWorld.transformVector(exponentialPull(getWorldMatrix().getTranslation(), world, strength, decay));
}

}  // namespace Rv::Fp
