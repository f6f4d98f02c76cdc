#pragma once
// Doubles of the engine objects that build and drive the playfield element
// bodies, and of the table host's animation player. Each object does to its
// body what the real one does: registers it under its node the way the
// table host does, copies its properties into it, and drives it at run
// time. None allocates once built.
#include "Physics/AnimatedSpring.h"
#include "Physics/Arm.h"
#include "Physics/Bumper.h"
#include "Physics/Diverter.h"
#include "Physics/HalfSlingShot.h"
#include "Physics/PhysicsAnimationPlayer.h"
#include "Physics/PhysicsSensor.h"
#include "Physics/PointMagnet.h"
#include "Physics/Spinner.h"
#include "Physics/VariTarget.h"

#include "support/PhysicsDoubles.h"
#include "support/PhysicsWorld.h"

#include "rv/Matrix.h"
#include "rv/Vector3.h"

#include <array>

namespace rvtest {

// An animation whose channels each move one node's translation in a
// straight line, from one point at time 0 to another at the end.
class FakeAnimationPlayer : public Physics::AnimationPlayer {
 public:
  explicit FakeAnimationPlayer(float length) : m_length(length) {}

  void addChannel(FakeSceneNode& node, const Rv::Point3_float& from, const Rv::Point3_float& to) {
    m_channels[size_t(m_count++)] = {&node, from, to};
  }

  float length() const override { return m_length; }
  s32 findChannel(const Physics::SceneNode& node) const override {
    for (s32 i = 0; i < m_count; ++i) {
      if (m_channels[size_t(i)].node == &node) return i;
    }
    return -1;
  }
  void setToAndApply(float time) override {
    ++applyAllCalls;
    lastTime = time;
    for (s32 i = 0; i < m_count; ++i) pose(m_channels[size_t(i)], time, *m_channels[size_t(i)].node);
  }
  void setChannelToAndApply(s32 channel, float time, Physics::SceneNode& node) override {
    ++channelCalls;
    lastTime = time;
    pose(m_channels[size_t(channel)], time, node);
  }

  int applyAllCalls = 0;
  int channelCalls = 0;
  float lastTime = -1.0f;

 private:
  struct Channel {
    FakeSceneNode* node = nullptr;
    Rv::Point3_float from, to;
  };
  void pose(const Channel& c, float time, Physics::SceneNode& node) const {
    Rv::Matrix_float m = node.localMatrix();
    m.setTranslation(c.from + (c.to - c.from) * (time / m_length));
    node.setLocalMatrix(m);
  }

  float m_length;
  std::array<Channel, 4> m_channels;
  s32 m_count = 0;
};

// The flipper object ("Arm"): creates the arm under its geometry node,
// copies its stroke and tuning, initialises it; SetPower drives it.
struct FlipperObject {
  struct Properties {
    float angle = 0.9f;
    float accelerationUp = 1500.0f;
    float accelerationUpRandomness = 0.0f;
    float accelerationUpDelta = 0.0f;
    float accelerationDown = 150.0f;
    float velocityMax = 40.0f;
    float momentOfInertiaInverse = 4000.0f;
    float momentOfInertiaInverseRandomness = 0.0f;
  };

  Arm& initializeGeometry(PhysicsWorld& world, const MeshTriangles& triangles, const Rv::Matrix_float& pose,
                          const Properties& p) {
    body = &world.addElement<Arm>(triangles, pose);
    body->m_maxAngle = p.angle;
    body->m_accelerationUp = p.accelerationUp;
    body->m_accelerationUpRandomness = p.accelerationUpRandomness;
    body->m_accelerationUpDelta = p.accelerationUpDelta;
    body->m_accelerationDown = p.accelerationDown;
    body->m_velocityMax = p.velocityMax;
    body->m_momentOfInertiaInverse = p.momentOfInertiaInverse;
    body->m_momentOfInertiaInverseRandomness = p.momentOfInertiaInverseRandomness;
    body->initialize();
    return *body;
  }
  // Held follows the power; powered is set by it and never cleared.
  void setPower(float p) {
    power = p;
    body->m_held = p > 0.5f ? 1 : 0;
    if (p > 0.5f) body->m_powered = 1;
  }

  Arm* body = nullptr;
  float power = 0.0f;
};

// The spinner object ("Spinner"): a property below -1.7e38 is undefined.
struct SpinnerObject {
  static constexpr float kUndefined = -3.4e38f;
  struct Properties {
    float mass = 5.0f;  // grams
    float momentOfInertiaInverse = 1e5f;
    float centerOfMass = 0.0f;
    float friction[3] = {0.0f, 0.0f, 0.0f};
    float contactRegistrationVelocity = 3.4e38f;
    float springAngle[8] = {kUndefined, kUndefined, kUndefined, kUndefined,
                            kUndefined, kUndefined, kUndefined, kUndefined};
    float springStrength[8] = {};
    float limitAngle[8] = {kUndefined, kUndefined, kUndefined, kUndefined,
                           kUndefined, kUndefined, kUndefined, kUndefined};
    float limitBounce[8] = {};
  };

  Spinner& initializeGeometry(PhysicsWorld& world, const MeshTriangles& triangles, const Rv::Matrix_float& pose,
                              const Properties& p) {
    body = &world.addElement<Spinner>(triangles, pose);
    body->m_mass = p.mass / 1000.0f;
    body->m_momentOfInertiaInverse = p.momentOfInertiaInverse;
    body->m_centerOfMass = p.centerOfMass;
    for (int i = 0; i < 3; ++i) body->m_friction[i] = p.friction[i];
    body->m_contactThreshold = p.contactRegistrationVelocity;
    body->initialize();
    for (s32 n = 0; n < 8; ++n) {
      if (!(p.springAngle[n] < -1.7e38f)) body->setDetent(n, p.springAngle[n], p.springStrength[n]);
      if (!(p.limitAngle[n] < -1.7e38f)) body->setLimit(n, p.limitAngle[n], p.limitBounce[n]);
    }
    return *body;
  }
  // The object's reset: the spinner stops, springs and limits go off, the
  // lock stays.
  void reset() {
    body->m_angularVelocity = Rv::Vector3_float();
    body->m_flags &= ~(Spinner::kDetentBits | Spinner::kLimitBits);
  }

  Spinner* body = nullptr;
};

// The spinner's resource interface: the only writer of the flag bits.
struct SpinnerInterface {
  explicit SpinnerInterface(Spinner& spinner) : body(spinner) {}

  void enableSpring(s32 n) { store(springEnable[n], true, Spinner::detentBit(n)); }
  void disableSpring(s32 n) { store(springEnable[n], false, Spinner::detentBit(n)); }
  void enableLimit0(s32 n) { store(limitEnable0[n], true, Spinner::negativeLimitBit(n)); }
  void disableLimit0(s32 n) { store(limitEnable0[n], false, Spinner::negativeLimitBit(n)); }
  void enableLimit1(s32 n) { store(limitEnable1[n], true, Spinner::positiveLimitBit(n)); }
  void disableLimit1(s32 n) { store(limitEnable1[n], false, Spinner::positiveLimitBit(n)); }
  void lock() { body.m_flags |= Spinner::kLocked; }
  void unlock() { body.m_flags &= ~Spinner::kLocked; }
  // Switched on, it writes the stored states of all detents and limits.
  void set(bool on) {
    if (!on) return;
    u32 bits = 0;
    for (s32 n = 0; n < 8; ++n) {
      if (springEnable[n]) bits |= Spinner::detentBit(n);
      if (limitEnable0[n]) bits |= Spinner::negativeLimitBit(n);
      if (limitEnable1[n]) bits |= Spinner::positiveLimitBit(n);
    }
    body.m_flags = (body.m_flags & ~(Spinner::kDetentBits | Spinner::kLimitBits)) | bits;
  }

  Spinner& body;
  bool springEnable[8] = {};
  bool limitEnable0[8] = {};
  bool limitEnable1[8] = {};

 private:
  void store(bool& enable, bool on, u32 bit) {
    enable = on;
    body.m_flags = on ? (body.m_flags | bit) : (body.m_flags & ~bit);
  }
};

// The diverter object ("Diverter").
struct DiverterObject {
  struct Properties {
    float momentOfInertiaInverse = 2e4f;
    float mass = 10.0f;  // grams
    float friction[3] = {0.0f, 0.0f, 0.0f};
    float contactRegistrationVelocity = 3.4e38f;
    bool state0 = false;
    bool state1 = false;
    float centerOfMass = 0.02f;
  };

  Diverter& initializeGeometry(PhysicsWorld& world, const MeshTriangles& triangles, const Rv::Matrix_float& pose,
                               const Properties& p) {
    body = &world.addElement<Diverter>(triangles, pose);
    body->m_momentOfInertiaInverse = p.momentOfInertiaInverse;
    body->m_mass = p.mass / 1000.0f;
    for (int i = 0; i < 3; ++i) body->m_friction[i] = p.friction[i];
    body->m_contactThreshold = p.contactRegistrationVelocity;
    body->m_stops[0] = p.state0 ? 1 : 0;
    body->m_stops[1] = p.state1 ? 1 : 0;
    body->m_centerOfMass = p.centerOfMass;
    body->initialize();
    return *body;
  }

  Diverter* body = nullptr;
};

// The vari-target object ("VariTarget"): its "velocity" is the body's
// contact threshold.
struct VariTargetObject {
  struct Properties {
    float maxDistance = 0.02f;
    float velocity = 0.1f;
    float strength = 2000.0f;
    float massInverse = 20.0f;
    float friction[3] = {0.0f, 0.0f, 0.0f};
    float lockTime = 0.1f;
  };

  VariTarget& initializeGeometry(PhysicsWorld& world, const MeshTriangles& triangles, const Rv::Matrix_float& pose,
                                 const Properties& p) {
    body = &world.addElement<VariTarget>(triangles, pose);
    body->m_maxDistance = p.maxDistance;
    body->m_contactThreshold = p.velocity;
    body->m_strength = p.strength;
    body->m_inverseMass = p.massInverse;
    for (int i = 0; i < 3; ++i) body->m_friction[i] = p.friction[i];
    body->m_lockTime = p.lockTime;
    body->initialize();
    return *body;
  }

  VariTarget* body = nullptr;
};

// The pop bumper object ("Bumper"): its "velocity" is both the trigger
// speed and the contact threshold.
struct BumperObject {
  struct Properties {
    float velocity = 0.5f;
    float strength = 1.0f;
    float randomness = 0.0f;
  };

  Bumper& initializeGeometry(PhysicsWorld& world, const MeshTriangles& triangles, const Rv::Matrix_float& pose,
                             const Properties& p) {
    body = &world.addElement<Bumper>(triangles, pose);
    body->initialize();
    body->m_triggerSpeed = p.velocity;
    body->m_contactThreshold = p.velocity;
    body->m_kickSpeed = p.strength;
    body->m_randomness = p.randomness;
    return *body;
  }

  Bumper* body = nullptr;
};

// The slingshot object ("SlingShot"): two halves, one per geometry node.
struct SlingShotObject {
  struct Properties {
    float trigger = 0.01f;
    float baseKick = 1.0f;
    float kickPerMetre = 0.0f;
    float randomness = 0.0f;
  };

  void initializeGeometry(PhysicsWorld& world, const MeshTriangles& triangles, const Rv::Matrix_float& pose1,
                          const Rv::Matrix_float& pose2, const Properties& p) {
    halves[0] = &world.addElement<HalfSlingShot>(triangles, pose1);
    halves[1] = &world.addElement<HalfSlingShot>(triangles, pose2);
    for (HalfSlingShot* half : halves) {
      half->initialize();
      half->m_trigger = p.trigger;
      half->m_baseKick = p.baseKick;
      half->m_kickPerMetre = p.kickPerMetre;
      half->m_randomness = p.randomness;
    }
  }

  HalfSlingShot* halves[2] = {nullptr, nullptr};
};

// The animated spring object ("AnimatedSpring").
struct AnimatedSpringObject {
  AnimatedSpring& initializeGeometry(PhysicsWorld& world, const MeshTriangles& triangles, const Rv::Matrix_float& pose,
                                     Physics::AnimationPlayer& mecha, float strength = 4.0f,
                                     float accleration = 16.0f) {
    body = &world.addElement<AnimatedSpring>(triangles, pose);
    body->setSpringNode(body->m_node);
    body->setAnimationPlayer(&mecha);
    body->m_strength = strength;
    body->m_acceleration = accleration;
    body->initialize();
    return *body;
  }
  void setTargetPosition(float p) { body->setTargetPosition(p); }

  AnimatedSpring* body = nullptr;
};

// The point magnet object ("PointMagnet") and its resource interface, the
// only run-time writer of the strength and the ball mask.
struct MagnetObject {
  void initializeGeometry(Physics::Scene& scene, FakeSceneNode& node) {
    magnet.m_strength = 0.0f;
    magnet.m_positionFactor = 0.5f;
    magnet.m_ballMask = 0xFFFFFFFFu;
    magnet.m_node = &node;
    scene.add(magnet);
  }
  void tilt() { magnet.m_strength = 0.0f; }
  // The interface: on, it writes its strength and mask; paused, 0.
  void interfaceOn(float strength, u32 ballAttractBits) {
    magnet.m_strength = strength;
    magnet.m_ballMask = ballAttractBits;
  }
  void interfacePaused() { magnet.m_strength = 0.0f; }

  Physics::PointMagnet magnet;
};

// The wire gate object ("WireSensor"): 38 steps; "orv2_mode" (true by
// default) clears the report-while-deflected flag.
struct WireGateObject {
  void initializeGeometry(Physics::Scene& scene, FakeSceneNode& node, const Rv::Point3_float (&points)[3],
                          bool orv2Mode = true) {
    wire.m_stepCount = 38;
    wire.m_reportWhileDeflected = 1;
    wire.m_a = points[0];
    wire.m_b = points[1];
    wire.m_c = points[2];
    if (orv2Mode) wire.m_reportWhileDeflected = 0;
    wire.setTransformable(node);
    scene.add(wire);
  }

  Physics::WireSensor wire;
};

}  // namespace rvtest
