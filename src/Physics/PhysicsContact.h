#pragma once
// The contact records of the physics and the material table entries that
// parameterise contact responses and contact sounds.
#include "Physics/PhysicsSound.h"

#include "rv/Types.h"
#include "rv/Vector3.h"

#include <new>

namespace Physics {

class Ball;
class RigidBodyBase;
class Scene;
struct Contact;

// One of the scene's 32 material slots, indexed by the material byte of the
// collision triangles.
struct MaterialProperties {
  static constexpr s32 kMaxHitSamples = 16;

  s32 index = 0;
  float restitution = 0.0f;
  float staticFriction = 0.0f;
  float kineticFriction = 0.0f;
  // Hit sounds: contacts faster than the minimum velocity sound, louder
  // with speed; the inverse range is 1 / (maximum - minimum).
  float hitMinVelocity = 1000.0f;
  float hitInverseRange = 0.0f;
  float hitMinVolume = 0.0f;
  // Rolling sounds.
  float rollingVelocityDotNormalMax = 0.0f;
  float rollingMinVelocity = 0.0f;
  float rollingVolumeDelta = 0.0f;
  float rollingMaxVolume = 0.0f;
  float rollingPitchOffset = 0.0f;
  float rollingPitchMultiplier = 0.0f;
  float rollingContactNormalYMax = 0.0f;
  s32 rollingDecayCounter = 0;  // sub-steps a rolling sound outlives its contact
  Sfx hitSamples[kMaxHitSamples] = {};
  s32 hitSampleCount = 0;
  Sfx rollingSample = kNoSfx;
  float hitMaxVelocity = 2000.0f;

  // Sets the hit velocity range and its inverse (0 when the two differ by
  // at most 1e-10).
  void setHitVelocityRange(float minimum, float maximum);
  // Appends a hit sample; false when all slots are taken.
  bool addHitSample(Sfx sample);
  // The decay counter from a property value, rounded to the nearest integer
  // (values beyond the s32 range, and NaN, saturate; NaN gives 0).
  void setRollingDecayCounter(float counter);
};

// The physics properties of one material as the table's physics descriptor
// gives them; Scene::setMaterial turns them into a material slot.
struct MaterialDescription {
  float restitution = 0.0f;     // "RestitutionCoefficient"
  float staticFriction = 0.0f;  // "StaticFriction"
  float kineticFriction = 0.0f;  // "KineticFriction"
  Sfx contactSounds[3] = {kNoSfx, kNoSfx, kNoSfx};  // "ContactSound_A" to "_C"
  float sfxMinVelocity = 0.0f;  // "SfxMinVelocity"
  float sfxMaxVelocity = 0.0f;  // "SfxMaxVelocity"
  float sfxMinVolume = 0.0f;    // "SfxMinVolume"
  Sfx rollingSfx = kNoSfx;      // "RollingSfx"
  float rollingVelocityDotNormalMax = 0.0f;  // "RollingSfxVelocityDotNormalMax"
  float rollingMinVelocity = 0.0f;           // "RollingSfxMinVelocity"
  float rollingVolumeDelta = 0.0f;           // "RollingSfxVolumeDelta"
  float rollingMaxVolume = 0.0f;             // "RollingSfxMaxVolume"
  float rollingPitchOffset = 0.0f;           // "RollingSfxPitchOffset"
  float rollingPitchMultiplier = 0.0f;       // "RollingSfxPitchMultiplier"
  float rollingContactNormalYMax = 0.0f;     // "RollingSfxContactNormalYMax"
  float rollingDecayCounter = 0.0f;          // "RollingSfxDecayCounter"
};

// One ball against one body.
struct Contact {
  Ball* ball = nullptr;
  RigidBodyBase* body = nullptr;  // null: no contact
  // The closest point of the body's surface, in world coordinates
  // (additional position included).
  Rv::Point3_float point;
  // From the ball's centre towards the point; unit once the contact is
  // chosen.
  Rv::Vector3_float normal;
  // Velocity of the ball's material at the point minus that of the body's.
  Rv::Vector3_float relativeVelocity;
  float normalSpeed = 0.0f;      // normal . relative velocity; > 0 approaching
  float squaredDistance = 0.0f;  // centre to point; smaller is deeper
  s32 materialIndex = 0;         // the triangle's material
  // The scene's slot of materialIndex, set before the contact is resolved.
  const MaterialProperties* material = nullptr;
};

// One ball against another.
struct BallContact {
  Ball* other = nullptr;  // null: none
  Rv::Vector3_float normal;  // unit, from this ball's centre towards the other's
  float depth = 0.0f;        // (d - r)^2, d the centre distance, r this ball's radius
  float approachSpeed = 0.0f;  // normal . (this velocity - other velocity), > 0
};

// The contacts a body recorded in the current frame, in the order they were
// resolved: a slice of the scene's contact pool (Scene::addContact appends,
// and sizes the pool anew when a slice is full; a frame's step sizes it
// before its first sub-step so that no slice fills inside one). The slice
// belongs to the scene and is valid while the scene lives; a body the scene
// does not hold records nothing.
class ContactList {
 public:
  ContactList() = default;
  ContactList(const ContactList&) = delete;
  ContactList& operator=(const ContactList&) = delete;

  s32 count() const { return m_count; }
  s32 capacity() const { return m_capacity; }
  bool isEmpty() const { return m_count == 0; }
  Contact& operator[](s32 i) { return m_items[i]; }
  const Contact& operator[](s32 i) const { return m_items[i]; }
  Contact* begin() { return m_items; }
  Contact* end() { return m_items + m_count; }
  const Contact* begin() const { return m_items; }
  const Contact* end() const { return m_items + m_count; }
  void removeAll() { m_count = 0; }

 private:
  friend class Scene;
  // Appends a copy; false when the slice is full.
  bool add(const Contact& contact);

  Contact* m_items = nullptr;
  s32 m_count = 0;
  s32 m_capacity = 0;
};

inline bool ContactList::add(const Contact& contact) {
  if (m_count >= m_capacity) return false;
  new (m_items + m_count) Contact(contact);
  ++m_count;
  return true;
}

// A body's contact response: corrects the ball's velocity for the contact
// and re-integrates the ball over the sub-step h; k is 1 in the snapping
// passes (restitution, hit sounds and gravity on) and 0 in the blunt ones.
using ContactResolver = void (*)(RigidBodyBase& body, Scene& scene, Contact& contact, float h, float k);

// The default response of an immovable (static, kinematic or effector)
// body: impulse with restitution inside the friction cone, hit and rolling
// sound bookkeeping, contact particles.
void resolveStaticContact(RigidBodyBase& body, Scene& scene, Contact& contact, float h, float k);

// out = S^-1 v for the symmetric 3 x 3 matrix S given as (xx, xy, xz, yy,
// yz, zz): the adjugate divided by the determinant. Inline: every contact
// resolver calls it once per resolved contact.
inline void mulSInv(float* out, const float* S, const Rv::Vector3_float& v) {
  const float xx = S[0], xy = S[1], xz = S[2], yy = S[3], yz = S[4], zz = S[5];
  // The adjugate of the symmetric matrix.
  const float a00 = yy * zz - yz * yz;
  const float a01 = xz * yz - xy * zz;
  const float a02 = xy * yz - xz * yy;
  const float a11 = xx * zz - xz * xz;
  const float a12 = xy * xz - xx * yz;
  const float a22 = xx * yy - xy * xy;
  const float determinant = xx * a00 + xy * a01 + xz * a02;
  out[0] = (a00 * v.x + a01 * v.y + a02 * v.z) / determinant;
  out[1] = (a01 * v.x + a11 * v.y + a12 * v.z) / determinant;
  out[2] = (a02 * v.x + a12 * v.y + a22 * v.z) / determinant;
}

}  // namespace Physics
