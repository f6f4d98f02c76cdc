// The narrow phase and the contact passes of the scene: each pass finds the
// single deepest contact of every ball still taking part and resolves it.
#include "Physics/PhysicsScene.h"

#include "rv/Matrix.h"

#include <cmath>

namespace Physics {

using Rv::Matrix3x4c_float;
using Rv::Matrix_float;
using Rv::Point3_float;
using Rv::Vector3_float;

namespace {

// Runs an emitter once for dt at a frame, unhidden during the call.
void fireEmitter(ParticleEmitter& emitter, float dt, const Matrix_float& frame) {
  SceneNode& node = emitter.node();
  const bool hidden = node.isHidden();
  node.setHidden(false);
  emitter.process(dt, frame);
  node.setHidden(hidden);
}

// A frame at a point with its z axis along a unit direction.
Matrix_float frameAlong(const Point3_float& at, const Vector3_float& direction) {
  Matrix_float m;
  // The roll about the axis is whatever getAPerpendicular yields. The direction must have length
  // 1, so callers test a length above zero before dividing by it.
  m.loadCamera(at, direction, direction.getAPerpendicular());
  return m;
}

}  // namespace

// --- Narrow phase.

void Scene::getDeepestContact(s32 i, BallContact& bc, Contact& c) {
  Ball& ball = *m_balls[i];
  const float r = ball.m_radius;
  bc.other = nullptr;
  // Depths are squared distances, and a smaller one is deeper. The start at r * r admits only what
  // lies nearer the centre than the ball's own surface.
  float best = r * r;

  // Later balls: each pair is found from its lower-index ball only.
  const s32 ballCount = m_balls.count();
  for (s32 j = i + 1; j < ballCount; ++j) {
    Ball& other = *m_balls[j];
    if (!other.m_active) continue;
    const Vector3_float d = other.m_position - ball.m_position;
    // Clearly apart without the square root; near touching the distance
    // decides.
    const float apart = (r + other.m_radius) * 1.001f;
    if (d.lengthSquared() > apart * apart) continue;
    const float distance = d.length();
    if (!(distance < r + other.m_radius)) continue;
    // Two balls of radius 1 at distance 1.8 give 0.64 against a start of 1. Coincident centres
    // give exactly r * r, which fails the strict test below, so the division by distance never
    // sees zero.
    const float depth = (distance - r) * (distance - r);
    if (!(depth < best)) continue;
    const Vector3_float n = d / distance;
    // The normal runs from ball to other, so u > 0 means the pair is closing. A pair drifting
    // apart is passed over even while it overlaps.
    const float u = dot(n, ball.m_velocity - other.m_velocity);
    if (!(u > 0.0f)) continue;
    bc.other = &other;
    bc.normal = n;
    bc.depth = depth;
    bc.approachSpeed = u;
    best = depth;
  }

  // Near bodies, in order: a body contact must be strictly deeper.
  c = Contact();
  c.ball = &ball;
  // Seeding with the best ball contact lets one search rank both kinds: a body found here is
  // deeper than bc, so the passes take c.body first and bc.other only without it.
  c.squaredDistance = best;
  // Body translations are kept without the additional position, so it comes off the ball's
  // position before the two are compared.
  const Point3_float q = ball.m_position - m_additionalPosition;
  for (RigidBodyBase* body : ball.m_nearBodies) {
    const Vector3_float offset = q - body->translation();
    if (!(offset.lengthSquared() < body->m_nearBound)) continue;
    const Matrix3x4c_float& m = body->m_matrix;
    // L = R^T (q - t).
    const Point3_float L(dot(m.getColumn(0), offset), dot(m.getColumn(1), offset), dot(m.getColumn(2), offset));
    const u16* run = body->m_grid.findCell(L);
    if (!run) continue;
    if (const TriangleCache* cache = triangleCache(i, *body, run, L)) {
      body->getContact(c, L, cache->triangles, cache->count);
    } else {
      body->getContact(c, L, run);
    }
  }
  if (c.body) {
    c.normal.normalize();
    c.normalSpeed = dot(c.normal, c.relativeVelocity);
  }
}

// --- The short lists of the narrow phase.

void Scene::clearTriangleCaches() {
  // A null body is enough to empty a slot: the lookup matches on body first and takes null slots
  // as free.
  for (TriangleCache& cache : m_triangleCaches) cache.body = nullptr;
}

// Returns a short triangle list for a ball near a body, or null when the caller must search the
// run itself. A list is gathered with kCacheMargin to spare, so it serves while the ball's centre
// in body space stays within that margin of where it was gathered. A moving body counts too, since
// L changes with it.
Scene::TriangleCache* Scene::triangleCache(s32 ball, const RigidBodyBase& body, const u16* run, const Point3_float& L) {
  if (!m_useTriangleCaches || ball * kCacheSlotsPerBall >= m_triangleCaches.count()) return nullptr;
  TriangleCache* const slots = m_triangleCaches.items() + ball * kCacheSlotsPerBall;
  const float radius = m_balls[ball]->m_radius;
  TriangleCache* free = nullptr;
  for (s32 k = 0; k < kCacheSlotsPerBall; ++k) {
    TriangleCache& slot = slots[k];
    if (slot.body == &body) {
      if (slot.run == run && slot.radius == radius && distanceSquared(slot.centre, L) <= kCacheMargin * kCacheMargin)
        return &slot;
      free = &slot;
      break;
    }
    if (!free && !slot.body) free = &slot;
  }
  if (!free) free = &slots[kCacheSlotsPerBall - 1];
  const s32 n = body.gatherCandidates(L, radius, kCacheMargin, run, free->triangles, kCacheTriangles);
  // A negative count means no list. The slot is emptied because its old triangles may already be
  // overwritten.
  if (n < 0) {
    free->body = nullptr;
    return nullptr;
  }
  free->body = &body;
  free->run = run;
  free->centre = L;
  free->radius = radius;
  free->count = n;
  return free;
}

// --- Passes.

bool Scene::doIteration(float h, float k) {
  // Balls are handled in index order and see what earlier balls changed in this pass. One without
  // a contact drops out until its flag is set again; false means nothing was left to resolve.
  bool resolved = false;
  const s32 ballCount = m_balls.count();
  for (s32 i = 0; i < ballCount; ++i) {
    Ball& ball = *m_balls[i];
    if (!ball.m_contactFlag) continue;
    BallContact bc;
    Contact c;
    getDeepestContact(i, bc, c);
    if (c.body) {
      RigidBodyBase& body = *c.body;
      c.material = &m_materials[c.materialIndex];
      body.m_resolver(body, *this, c, h, k);
      if (c.normalSpeed > body.m_contactThreshold) addContact(body, c);
      resolved = true;
    } else if (bc.other) {
      resolveBallContact(ball, bc, h, k);
      resolved = true;
    } else {
      ball.m_contactFlag = 0;
    }
  }
  return resolved;
}

bool Scene::doSeparationIteration() {
  bool moved = false;
  const s32 ballCount = m_balls.count();
  for (s32 i = 0; i < ballCount; ++i) {
    Ball& ball = *m_balls[i];
    if (!ball.m_contactFlag) continue;
    BallContact bc;
    Contact c;
    getDeepestContact(i, bc, c);
    if (c.body) {
      // squaredDistance runs from the centre to the surface: with radius 0.5 and 0.16 the ball
      // moves 0.5 - 0.4 = 0.1 back against the normal. Velocities are not touched.
      ball.m_position -= c.normal * (ball.m_radius - std::sqrt(c.squaredDistance));
      moved = true;
    } else if (bc.other) {
      Ball& other = *bc.other;
      // For two balls of radius 1 at distance 1.8, bc.depth is 0.64 and the overlap 1 - 0.8 = 0.2.
      // The shares follow the inverse masses: with a = 1 and b = 3 the ball moves 0.05 and the
      // other 0.15.
      const float overlap = ball.m_radius - std::sqrt(bc.depth);
      const float a = ball.m_inverseMass;
      const float b = other.m_inverseMass;
      ball.m_position -= bc.normal * (overlap * a / (a + b));
      other.m_position += bc.normal * (overlap * b / (a + b));
      ball.m_contactFlag = 1;
      other.m_contactFlag = 1;
      moved = true;
    } else {
      ball.m_contactFlag = 0;
    }
  }
  return moved;
}

// --- Ball against ball.

void Scene::resolveBallContact(Ball& A, const BallContact& bc, float h, float k) {
  Ball& B = *bc.other;
  const BallPair& pair = ballPair(A.m_ballMaterial & 3, B.m_ballMaterial & 3);
  const Vector3_float& n = bc.normal;
  const float u = bc.approachSpeed;

  // The contact point and the relative surface velocity there, before the
  // impulse.
  const Point3_float X = A.m_position + (B.m_position - A.m_position) * (A.m_radius / (A.m_radius + B.m_radius));
  const Vector3_float relative = (A.m_velocity + cross(A.m_angularVelocity, X - A.m_position)) -
                                 (B.m_velocity + cross(B.m_angularVelocity, X - B.m_position));

  // J is the change in closing speed. With u = 2, k = 1 and restitution 0.5 it is 3, so equal
  // masses change by 1.5 each and the pair parts at 1. There is no tangential part, so the spins
  // are left alone.
  const float J = u * (1.0f + pair.restitution * k);
  const float a = A.m_inverseMass;
  const float b = B.m_inverseMass;
  A.m_velocity -= n * (J * a / (a + b));
  B.m_velocity += n * (J * b / (a + b));
  // The sub-step is run again from its start position with the new velocity, so the move that led
  // to the contact is replaced, not added to.
  A.m_position = A.m_startPosition + A.m_velocity * h;
  B.m_position = B.m_startPosition + B.m_velocity * h;
  A.m_contactFlag = 1;
  B.m_contactFlag = 1;

  // Contact particles of each ball for the other's material.
  const float slip = relative.length();
  if (slip > 0.0f) {
    const Matrix_float frame = frameAlong(X, relative / slip);
    const Ball::EmitterSlot& slotA = A.m_ballPairEmitters[B.m_ballMaterial & 3];
    if (slotA.emitter && slip > slotA.threshold) fireEmitter(*slotA.emitter, 0.1f, frame);
    const Ball::EmitterSlot& slotB = B.m_ballPairEmitters[A.m_ballMaterial & 3];
    if (slotB.emitter && slip > slotB.threshold) fireEmitter(*slotB.emitter, 0.1f, frame);
  }

  // The hit goes to the quieter ball of the pair (B on a tie).
  if (k != 0.0f && u > pair.hitMinVelocity && pair.soundCount > 0) {
    float volume = (u - pair.hitMinVelocity) / (pair.hitMaxVelocity - pair.hitMinVelocity) + pair.hitMinVolume;
    if (volume > 1.0f) volume = 1.0f;
    Ball& taker = A.m_hitVolume < B.m_hitVolume ? A : B;
    if (volume > taker.m_hitVolume) {
      taker.m_hitSample = pair.sounds[m_random.getU16(static_cast<u16>(pair.soundCount - 1))];
      taker.m_hitVolume = volume;
      taker.m_hitPosition = taker.m_position;
    }
  }

  // One record per other ball, keeping the fastest approach.
  auto record = [&bc, u](Ball& self, Ball& other) {
    for (BallContact& entry : self.m_ballContacts) {
      if (entry.other != &other) continue;
      if (entry.approachSpeed < u) {
        entry = bc;
        // bc names B as the other ball, which would be wrong in B's own list. The normal is not
        // turned round: it runs from A to B in both lists.
        entry.other = &other;
      }
      return;
    }
    BallContact& entry = self.m_ballContacts.add(bc);
    entry.other = &other;
  };
  record(A, B);
  record(B, A);
}

// --- Ball against an immovable body.

void resolveStaticContact(RigidBodyBase&, Scene& scene, Contact& c, float h, float k) {
  // The body takes no reaction; only the ball changes. The normal points from the ball into the
  // surface, so u > 0 is closing and a push off the surface is negative along n.
  Ball& b = *c.ball;
  const MaterialProperties& m = *c.material;
  const Vector3_float& n = c.normal;
  const float u = c.normalSpeed;
  const Vector3_float& w = c.relativeVelocity;
  const Point3_float& W = c.point;

  if (u > b.m_largestImpactSpeed) b.m_largestImpactSpeed = u;

  // Hit sound.
  if (u > m.hitMinVelocity && m.hitSampleCount > 0 && k != 0.0f) {
    float volume = (u - m.hitMinVelocity) * m.hitInverseRange + m.hitMinVolume;
    if (volume > 1.0f) volume = 1.0f;
    if (volume > b.m_hitVolume) {
      b.m_hitSample = m.hitSamples[scene.random().getU16(static_cast<u16>(m.hitSampleCount - 1))];
      b.m_hitVolume = volume;
      b.m_hitPosition = W;
    }
  }

  // Rolling sound.
  if (m.rollingSample != kNoSfx && u < m.rollingVelocityDotNormalMax && n.y < m.rollingContactNormalYMax) {
    const Vector3_float& v = b.m_velocity;
    const float along = dot(n, v);
    const float tangential = (v - n * along).length();
    if (tangential > m.rollingMinVelocity) {
      // The counter is renewed by a surface rolled on fast enough, but sample, volume and pitch
      // change only when the speed into the surface beats the priority so far.
      b.m_rollingHoldCounter = m.rollingDecayCounter;
      if (along > b.m_rollingPriority) {
        b.m_rollingSample = m.rollingSample;
        b.m_rollingPriority = along;
        const float volume = (tangential - m.rollingMinVelocity) * m.rollingVolumeDelta;
        b.m_rollingVolume = volume < m.rollingMaxVolume ? volume : m.rollingMaxVolume;
        const float pitch = tangential * m.rollingPitchMultiplier + m.rollingPitchOffset;
        b.m_rollingPitch = pitch < 0.0f ? pitch : 0.0f;
      }
    }
  }

  // Impulse per unit mass that stops all sliding at W and reverses the
  // normal speed with restitution e; S is the ball's inverse effective
  // mass at W times the mass.
  const float e = m.restitution * k * b.m_restitutionMultiplier;
  const Vector3_float r = W - b.m_position;
  const float iota = b.m_inverseInertiaFactor;
  const float rr = r.lengthSquared();
  // Packed as xx, xy, xz, yy, yz, zz of a symmetric matrix; S * P is the velocity change at W. For
  // r = (0, -1, 0) and iota = 2.5 the diagonal is 3.5, 1, 3.5, so halting a slip of 3.5 takes a
  // tangential impulse of 1.
  const float S[6] = {1.0f + iota * (rr - r.x * r.x), -iota * r.x * r.y, -iota * r.x * r.z,
                      1.0f + iota * (rr - r.y * r.y), -iota * r.y * r.z, 1.0f + iota * (rr - r.z * r.z)};
  float impulse[3];
  // Solving S * P = -(w + n * (e * u)) leaves a velocity of -e * u along n at W and no slip.
  mulSInv(impulse, S, -(w + n * (e * u)));
  Vector3_float P(impulse[0], impulse[1], impulse[2]);

  // Outside the friction cone the contact slides.
  const float pn = dot(P, n);
  // pn is negative for a push off the surface, hence the sign. With P = (-1, 1, 0) and n = (0, -1,
  // 0), pn is -1 and the tangential part 1, so a staticFriction of 0.5 is exceeded and the ball
  // slides.
  if ((P - n * pn).length() > -(m.staticFriction * pn)) {
    Vector3_float t = w - n * u;
    if (t.lengthSquared() > 1e-20f) t.normalize();
    P = (n + t * m.kineticFriction) * (-u * (1.0f + e));
  }

  const Vector3_float oldVelocity = b.m_velocity;
  b.m_velocity += P;
  b.m_angularVelocity += cross(r, P) * iota;
  // Both speeds are read before update, so their difference is the loss caused by the impulse
  // alone.
  const float s0 = oldVelocity.length();
  const float s1 = b.m_velocity.length();
  b.update(h, scene.gravity() * k);

  // Contact and impact particles.
  const s32 material = m.index;
  if (material >= 0 && material < Ball::kMaterialEmitterSlots && b.m_materialEmitters[material].emitter) {
    const Ball::EmitterSlot& slot = b.m_materialEmitters[material];
    const float slip = w.length();
    if (slip > slot.threshold && slip > 0.0f) fireEmitter(*slot.emitter, h, frameAlong(W, w / slip));
  }
  ParticleEmitter* const impactA = b.m_impactEmitterA.emitter;
  ParticleEmitter* const impactB = b.m_impactEmitterB.emitter;
  if ((impactA || impactB) && s0 > 0.0f) {
    const Vector3_float down = scene.gravity().getNormalized();
    // Impact emitter A takes glancing hits and B steep ones: 0.8 is the cosine of about 37 degrees
    // between the motion and gravity.
    const float alongGravity = dot(oldVelocity / s0, down);
    if (impactA && s1 < s0 - b.m_impactEmitterA.threshold && !impactA->isRunning() && alongGravity <= 0.8f) {
      impactA->node().setWorldMatrix(frameAlong(W, oldVelocity / s0));
      impactA->reset();
      impactA->node().setHidden(false);
    }
    if (impactB && s1 < s0 - b.m_impactEmitterB.threshold && !impactB->isRunning() && alongGravity > 0.8f) {
      Matrix_float placed = impactB->node().worldMatrix();
      // n points into the surface, so subtracting lifts the emitter 0.002 clear of it; its own
      // orientation is kept.
      placed.setTranslation(W - n * 0.002f);
      impactB->node().setWorldMatrix(placed);
      impactB->reset();
      impactB->node().setHidden(false);
    }
  }
}

}  // namespace Physics
