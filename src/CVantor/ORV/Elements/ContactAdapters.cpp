/*
 * Turns one Physics::Contact per slot call into a plain value, raised before the handler returns.
 * The four casts share a class template that picks its payload at compile time from the signal
 * type and its registered name from ContactCastName. Ball numbers come from a search of the
 * table's ball list.
 */
#include "Elements/ContactAdapters.h"

#include "Ball/TableServicesInterface.h"
#include "Engine/VTEngine.h"

#include "rv/EmbeddedString.h"
#include "rv/Format.h"

#include <cmath>
#include <type_traits>

// The contact adapters register first among the element unit's classes;
// the collider and the button follow.
VT_REGISTRATION_ORDER_BY_NAME(ContactAdapterObjects,
                              "Cast_Contact_VOID", "Cast_Contact_INT", "Cast_Contact_FLOAT", "Cast_Contact_STRING",
                              "Contact2BallIdx", "Contact2Velocity", "Contact2Depth", "ReplicatorContact",
                              "VTCollider", "ColliderInterface", "Button");

template <>
struct ContactCastName<VTVoid> {
  static constexpr const char* kName = "Cast_Contact_VOID";
};
template <>
struct ContactCastName<s64> {
  static constexpr const char* kName = "Cast_Contact_INT";
};
template <>
struct ContactCastName<f32> {
  static constexpr const char* kName = "Cast_Contact_FLOAT";
};
template <>
struct ContactCastName<VTStr> {
  static constexpr const char* kName = "Cast_Contact_STRING";
};

s64 ContactBallNumber(VTEngine* engine, const Physics::Contact& contact) {
  TableServices* table = TableServices::Of(engine);
  if (!table) return -1;
  const Rv::DynamicArray<VTBall*>& balls = table->GetBalls();
  for (s32 i = 0; i < balls.count(); ++i) {
    // Balls are matched by address. A null entry is skipped but keeps its place: with entry 0
    // null, the ball in entry 1 is number 1.
    if (balls[i] && balls[i]->GetPhysicsBall() == contact.ball) return i;
  }
  return -1;
}

VT_REGISTER_TEMPLATE(Cast_Contact, ContactCastName<V>::kName) {
  r.Slot("cast", &Self::Oncast);
  VT_SIG(signal);
}

template <class V>
void Cast_Contact<V>::Oncast(const Physics::Contact& contact) {
  // The final else serves VTStr, the one remaining type among the instantiations below.
  if constexpr (std::is_same_v<V, VTVoid>) {
    Raise(signal);
  } else if constexpr (std::is_same_v<V, s64>) {
    Raise(signal, ContactBallNumber(m_engine, contact));
  } else if constexpr (std::is_same_v<V, f32>) {
    Raise(signal, contact.normalSpeed);
  } else {
    Rv::EmbeddedString<64> text;
    text.format("v: %n", Rv::ffloat(contact.normalSpeed, ".6f"));
    VTStr value;
    value.Set(text.view());
    Raise(signal, value);
  }
}

// Oncast is defined in this file, so a further V needs both an instantiation here and a
// ContactCastName specialization.
template class Cast_Contact<VTVoid>;
template class Cast_Contact<s64>;
template class Cast_Contact<f32>;
template class Cast_Contact<VTStr>;

VT_REGISTER(Contact2BallIdx, "Contact2BallIdx") {
  r.Slot("contact", &Self::Oncontact);
  VT_SIG(ballIdx);
}

VT_REGISTER(Contact2Velocity, "Contact2Velocity") {
  r.Slot("contact", &Self::Oncontact);
  VT_SIG(velocity);
}

VT_REGISTER(Contact2Depth, "Contact2Depth") {
  r.Slot("contact", &Self::Oncontact);
  VT_SIG(depth);
}

void Contact2Depth::Oncontact(const Physics::Contact& contact) {
  const f32 radius = contact.ball ? contact.ball->m_radius : 0.0f;
  // The contact holds the squared distance, hence the root: radius 0.5 and squared distance 0.16
  // give 0.5 - 0.4 = 0.1. Without a ball the radius counts as 0.
  Raise(depth, radius - std::sqrt(contact.squaredDistance));
}

VT_REGISTER(ReplicatorContact, "ReplicatorContact") {
  r.Slot("input", &Self::Oninput);
  r.Signals(Self::Signal, "Signal#", kOutputs, 1);
}

void ReplicatorContact::Oninput(const Physics::Contact& contact) {
  // The parameter is a reference, so the copy keeps the emissions equal even if a receiver changes
  // the caller's contact.
  const Physics::Contact copy = contact;
  for (s32 i = 0; i < kOutputs; ++i) Raise(Signal[i], copy);
}
