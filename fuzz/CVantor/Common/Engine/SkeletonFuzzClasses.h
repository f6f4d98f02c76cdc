#pragma once
// Engine classes for the skeleton fuzz targets: a property of every
// provider kind, numbered members with variant sizes, signals and slots of
// every value type whose handlers only store what they get (no handler
// raises a signal, so raising every signal of a fuzzed graph ends).
// Included by one source file of each target (and by the saved-bytes test,
// whose fixtures record what these classes register).
#include "Engine/VTArrayPVP.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTEnumPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTypeWords.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/PureString.h"

#include "support/VTTargetTestAccess.h"

#include <cstdlib>

namespace fuzzskel {

inline void check(bool ok) {
  if (!ok) std::abort();
}

class FuzzNode;
VT_OBJECT_PVP(FuzzNodePVP, FuzzNode, "FuzzNode");
using FuzzModePVP = VTEnumPVP<VTQueueTypeList, int>;

class FuzzNode : public VTTarget {
  VT_TARGET(FuzzNode, VTTarget)
  VT_FIELD(f32, Speed, 1.0f)
  VT_FIELD(s32, Count)
  VT_FIELD(bool, On)
  VT_FIELD(VTStr, Label)
  VT_FIELD(VTUcs2, Text)
  VT_FIELD(VTTarget*, Link, nullptr)
  VT_FIELD(FuzzNode*, Peer, nullptr)
  VT_FIELD(int, Mode)
  VT_FIELD(Rv::DynamicArray<VTTarget*>, Targets)
  VT_FIELD(Rv::DynamicArray<s64>, Numbers)
  VT_FIELDS(f32, Gain, 4)
  VT_SIGNAL(s64, out)
  VT_SIGNALS(bool, outs)

  void OnIn(const s64& v) { m_received += v; }
  void OnSet(int i, const bool& on) { m_sets[i] = on; }

  s64 m_received = 0;
  bool m_sets[3] = {};
};

class FuzzOther : public VTTarget {
  VT_TARGET(FuzzOther, VTTarget)
  VT_SIGNAL(s64, out)
  void OnIn(const s64& v) { m_received = v; }
  s64 m_received = 0;
};

VT_REGISTER(FuzzNode, "FuzzNode") {
  VT_PROP(Speed, kVTSaved);
  VT_PROP(Count, kVTSaved);
  VT_PROP(On, kVTSaved);
  VT_PROP(Label, kVTNotSaved);
  VT_PROP(Text, kVTSaved);
  VT_PROP(Link, kVTSaved);
  VT_PROP(Peer, kVTSaved);
  VT_PROP_AS(Mode, FuzzModePVP, kVTSaved);
  VT_PROP(Targets, kVTSaved);
  VT_PROP(Numbers, kVTSaved);
  VT_PROPS(Gain, kVTSaved);
  VT_SIG(out);
  VT_SIGS(outs, 2);
  r.Slot("In", &Self::OnIn);
  r.Slots("Set", 3, &Self::OnSet);
  r.SetMultiSizes(2, 4);
}

VT_REGISTER(FuzzOther, "FuzzOther") {
  r.Slot("In", &Self::OnIn);
  VT_SIG(out);
}

// "FuzzTyped": a signal and a slot of each value type and a slot that takes
// no value, so that fuzzed files wire every pair of value types (a pair of
// different types is a refused connection, which keeps its number and
// delivers nothing). No properties: the fixtures of the saved-bytes test
// keep their saved-state hashes.
//   signals: pulse (void), flag (bool), number (s64), amount (float),
//            words (VTUcs2)
//   slots:   Pulse, Flag, Number, Amount, Words (the same types), Any (no
//            value)
class FuzzTyped : public VTTarget {
  VT_TARGET(FuzzTyped, VTTarget)
  VT_SIGNAL(VTVoid, pulse)
  VT_SIGNAL(bool, flag)
  VT_SIGNAL(s64, number)
  VT_SIGNAL(f32, amount)
  VT_SIGNAL(VTUcs2, words)

  void OnPulse(const VTVoid&) { ++m_pulses; }
  void OnFlag(const bool& v) { m_flag = v; }
  void OnNumber(const s64& v) { m_number = v; }
  void OnAmount(const f32& v) { m_amount = v; }
  void OnWords(const VTUcs2& v) { m_words = v; }
  void OnAny() { ++m_any; }

  s32 m_pulses = 0;
  bool m_flag = false;
  s64 m_number = 0;
  f32 m_amount = 0;
  VTUcs2 m_words;
  s32 m_any = 0;
};

VT_REGISTER(FuzzTyped, "FuzzTyped") {
  r.Slot("Pulse", &Self::OnPulse);
  r.Slot("Flag", &Self::OnFlag);
  r.Slot("Number", &Self::OnNumber);
  r.Slot("Amount", &Self::OnAmount);
  r.Slot("Words", &Self::OnWords);
  r.Slot("Any", &Self::OnAny);
  VT_SIG(pulse);
  VT_SIG(flag);
  VT_SIG(number);
  VT_SIG(amount);
  VT_SIG(words);
}

// Raises signal s of t once with a value of the signal's registered type.
// A signal of another value type (a contact record or a sample reference
// of a class from the linked product libraries) is left alone: no value of
// it can be made here.
inline void raiseTyped(VTTarget* t, s32 s) {
  const VTSignalDesc signal = t->GetSignal(static_cast<u32>(s));
  const Rv::PureString type = signal.valueType;
  const u32 index = static_cast<u32>(s);
  if (type == Rv::PureString(VTValueType<VTVoid>::kName)) {
    const VTVoid value;
    VTTargetTestAccess::Raise(*t, index, &value);
  } else if (type == Rv::PureString(VTValueType<bool>::kName)) {
    const bool value = true;
    VTTargetTestAccess::Raise(*t, index, &value);
  } else if (type == Rv::PureString(VTValueType<s64>::kName)) {
    const s64 value = 1;
    VTTargetTestAccess::Raise(*t, index, &value);
  } else if (type == Rv::PureString(VTValueType<f32>::kName)) {
    const f32 value = 0.5f;
    VTTargetTestAccess::Raise(*t, index, &value);
  } else if (type == Rv::PureString(VTValueType<VTUcs2>::kName)) {
    VTUcs2 value;
    value.Set("fuzz");
    VTTargetTestAccess::Raise(*t, index, &value);
  }
}

// What every engine built from a skeleton must satisfy, whatever the file
// held (refused connections included); then the passes, one raise of every
// signal with a value of its type, and the text form of every object.
inline void checkAndExercise(VTEngine& engine) {
  check(engine.GetObjectCount() <= VTEngine::kMaxObjects);
  check(engine.GetConnectorCount() <= VTEngine::kMaxConnectors);
  // A connector without a target is a refused connection (value types that
  // differ): it keeps its number and delivers nothing.
  for (s32 i = 0; i < engine.GetConnectorCount(); ++i) {
    const VTConnector& c = engine.GetConnector(static_cast<u32>(i));
    if (!c.target) continue;
    check(engine.GetObject(c.target->GetObjectIndex()) == c.target);
    check(c.slot < c.target->GetDesc()->slots.count());
  }
  for (s32 i = 0; i < engine.GetObjectCount(); ++i) {
    VTTarget* t = engine.GetObject(static_cast<u32>(i));
    check(t->GetObjectIndex() == i);
    for (s32 s = 0; s < t->GetSignalCount(); ++s) {
      const u16 c = t->GetConnectors()[s];
      if (c == 0xFFFF) continue;
      check(c < engine.GetConnectorCount());
      // A signal serves only an accepted connection: its own, to a slot of
      // its value type or one that takes no value.
      const VTConnector& connector = engine.GetConnector(c);
      check(connector.target != nullptr);
      check(connector.signal == s);
      const VTSlotDesc& slot = connector.target->GetDesc()->slots[connector.slot];
      check(VTTarget::AreConnectable(t->GetDesc()->signals[s].valueType, slot.valueType));
    }
    if (t->GetDesc() == FuzzNode::GetDescStatic()) {
      const FuzzNode* peer = *static_cast<FuzzNode*>(t)->GetPeer();
      check(!peer || peer->GetDesc() == FuzzNode::GetDescStatic());
    }
  }
  engine.PreInitialize();
  engine.InitializeGeometry();
  engine.Initialize();
  engine.PostInitialize();
  engine.Reset();
  // Every signal once, with a value of its type; one past the last raises
  // nothing.
  for (s32 i = 0; i < engine.GetObjectCount(); ++i) {
    VTTarget* t = engine.GetObject(static_cast<u32>(i));
    for (s32 s = 0; s < t->GetSignalCount(); ++s) raiseTyped(t, s);
    const s64 none = 0;
    VTTargetTestAccess::Raise(*t, static_cast<u32>(t->GetSignalCount()), &none);
    const Rv::String text = t->ToString();
    check(text.length() > 0);
  }
}

}  // namespace fuzzskel
