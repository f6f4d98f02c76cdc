#pragma once
// Contact adapters: the small engine objects through which a table's logic
// takes the ball contacts that playfield elements signal (a whole
// Physics::Contact) as plain values. Each has one slot and answers every
// contact at once, inside the emitting element's call; none keeps state.
//
// - Cast_Contact_VOID, _INT, _FLOAT, _STRING (slot "cast", signal
//   "signal"): nothing; the ball's number; the contact's velocity (its
//   normal speed); the text "v: " followed by that velocity with six
//   decimals, as C's "%.6f" prints it.
// - Contact2BallIdx ("contact" -> "ballIdx"): the ball's number, as
//   Cast_Contact_INT.
// - Contact2Velocity ("contact" -> "velocity"): the velocity.
// - Contact2Depth ("contact" -> "depth"): the ball's radius less the
//   distance from its centre to the body (positive while it overlaps).
// - ReplicatorContact ("input" -> "Signal1" .. "Signal32"): the contact,
//   copied once, to every signal in number order, each emission with all
//   its receivers done before the next.
//
// A ball's number is its place in the table's ball list: the first entry
// whose ball holds the contact's physics ball (empty entries are passed
// over); -1 when no entry does, and in an engine that is no table.
#include "Ball/VTBall.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTVoid.h"

#include "Physics/PhysicsContact.h"

#include "rv/Types.h"

class VTEngine;

// The ball number of the contact's ball in the engine's table.
s64 ContactBallNumber(VTEngine* engine, const Physics::Contact& contact);

template <class V>
struct ContactCastName;

template <class V>
class Cast_Contact : public VTTarget {
  VT_TARGET(Cast_Contact, VTTarget)
  VT_SIGNAL(V, signal)

 public:
  void Oncast(const Physics::Contact& contact);
};

class Contact2BallIdx : public VTTarget {
  VT_TARGET(Contact2BallIdx, VTTarget)
  VT_SIGNAL(s64, ballIdx)

 public:
  void Oncontact(const Physics::Contact& contact) { Raise(ballIdx, ContactBallNumber(m_engine, contact)); }
};

class Contact2Velocity : public VTTarget {
  VT_TARGET(Contact2Velocity, VTTarget)
  VT_SIGNAL(f32, velocity)

 public:
  void Oncontact(const Physics::Contact& contact) { Raise(velocity, contact.normalSpeed); }
};

class Contact2Depth : public VTTarget {
  VT_TARGET(Contact2Depth, VTTarget)
  VT_SIGNAL(f32, depth)

 public:
  void Oncontact(const Physics::Contact& contact);
};

class ReplicatorContact : public VTTarget {
  VT_TARGET(ReplicatorContact, VTTarget)
  VT_SIGNALS(Physics::Contact, Signal)

 public:
  static constexpr s32 kOutputs = 32;

  void Oninput(const Physics::Contact& contact);
};
