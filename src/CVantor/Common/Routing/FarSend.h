#pragma once
// Far senders and far receivers: a broadcast channel without connections.
// Receivers name their sender in "Sender" and join its list when they are
// initialized; every value that reaches the sender's "Send" then leaves on
// each joined receiver's "Receive", receiver after receiver.
//
//   FarSendBase ("FarSendBase")          the receiver list; no member
//   FarSend<V>  "FarSendVOID", "FarSendBOOL", "FarSendINT", "FarSendFLOAT",
//               "FarSendSTRING": slot "Send" (V)
//   FarReceiverBase ("FarReceiverBase")  joins at Initialize; no member
//   FarReceiver<V>  "FarReceiverVOID" ... "FarReceiverSTRING": property
//               "Sender" (a reference to a FarSend<V>, type string
//               "FarSendVOID" ... "FarSendSTRING"; saved in
//               FarReceiverFLOAT only), signal "Receive" (V)
//
// Joining (at Initialize, once per receiver): the receiver reads its
// "Sender" and appends itself to that sender's list. So the receivers of one sender stand in
// the engine's object order. There is no leaving: setting "Sender" later
// (through the property, or by loading a FarReceiverFLOAT's saved state)
// changes the property only. The list is not a property: neither saved,
// loaded nor reset; it only grows and is freed with the sender.
//
// A receiver joins nothing, and logs one line, when it has no sender (an
// empty "Sender": never set, "None", an unknown id or an object of another
// class, which the reference reads as empty; or a bare FarReceiverBase,
// which has no "Sender"). A receiver's "Sender" names a sender of its own
// value type only, so the list of a FarSend<V> holds FarReceiver<V>s alone
// and the sender raises their "Receive" typed.
//
// Broadcasting (FarSend<V>::OnSend): the value is copied once
// (VTHeldValue: a text is copied, VOID is a 32-bit zero); then for each
// position while it is below the list's length, read afresh at every step,
// the receiver there raises the copy on its "Receive", and the whole chain
// behind it runs to its end before the next receiver is served. A listener
// that changes the sent text does not change what later receivers get; a
// listener that sends again on the same sender runs that broadcast to its
// end first. "Send" allocates nothing.
#include "Routing/FamilyObjectPVP.h"

#include "Engine/VTHeldValue.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

#include <type_traits>

class FarReceiverBase;
template <class V>
class FarReceiver;

class FarSendBase : public VTTarget {
  VT_TARGET(FarSendBase, VTTarget)

  s32 GetReceiverCount() const { return m_receivers.count(); }
  // Receiver i, in the order of joining (i below the count).
  FarReceiverBase* GetReceiver(s32 i) const { return m_receivers[i]; }

 protected:
  // Appends the receiver to the list (no check for repeats); FarSend<V>
  // takes receivers of its own value type only.
  void AddReceiver(FarReceiverBase* receiver) { m_receivers.add(receiver); }

 private:
  Rv::DynamicArray<FarReceiverBase*> m_receivers;
};

template <class V>
class FarSend : public FarSendBase {
  VT_TARGET(FarSend, FarSendBase)

  static constexpr const char* kFamilyPrefix = "FarSend";
  using ValueType = V;

  void Join(FarReceiver<V>* receiver) { AddReceiver(receiver); }

  void OnSend(const V& value);
};

class FarReceiverBase : public VTTarget {
  VT_TARGET(FarReceiverBase, VTTarget)

  // A bare receiver has no "Sender": it joins nothing and says so.
  void Initialize() override { ReportNoSender(); }

  // The sender joined, or null.
  FarSendBase* GetJoinedSender() const { return m_joined; }

 protected:
  void ReportNoSender() const;
  void SetJoined(FarSendBase* sender) { m_joined = sender; }

 private:
  FarSendBase* m_joined = nullptr;
};

// The provider of a receiver's "Sender".
template <class V>
using VTObjectPVPFarSend = VTFamilyObjectPVP<FarSend<V>>;

template <class V>
class FarReceiver : public FarReceiverBase {
  VT_TARGET(FarReceiver, FarReceiverBase)
  VT_FIELD(FarSend<V>*, Sender)
  VT_SIGNAL(V, Receive)

  // Only the float receiver saves its sender (as the sender's object
  // index); loading it does not move the receiver.
  static constexpr s32 kSenderFlags = std::is_same_v<V, f32> ? kVTSaved : kVTNotSaved;

  // Joins the sender named by "Sender".
  void Initialize() override {
    if (!m_Sender) {
      ReportNoSender();
      return;
    }
    SetJoined(m_Sender);
    m_Sender->Join(this);
  }

  // Raises the sender's copy on "Receive".
  void Deliver(const VTHeldValue<V>& copy) { VTRaiseHeld(*this, Receive, copy); }
};

template <class V>
void FarSend<V>::OnSend(const V& value) {
  const VTHeldValue<V> copy(value);
  // Only FarReceiver<V>s join a FarSend<V> (Join).
  for (s32 i = 0; i < GetReceiverCount(); ++i) static_cast<FarReceiver<V>*>(GetReceiver(i))->Deliver(copy);
}

using FarSendVOID = FarSend<VTVoid>;
using FarSendBOOL = FarSend<bool>;
using FarSendINT = FarSend<s64>;
using FarSendFLOAT = FarSend<f32>;
using FarSendSTRING = FarSend<VTUcs2>;

using FarReceiverVOID = FarReceiver<VTVoid>;
using FarReceiverBOOL = FarReceiver<bool>;
using FarReceiverINT = FarReceiver<s64>;
using FarReceiverFLOAT = FarReceiver<f32>;
using FarReceiverSTRING = FarReceiver<VTUcs2>;
