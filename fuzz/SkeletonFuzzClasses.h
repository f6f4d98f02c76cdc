/*
 * Defines two node types, registers them with the engine, and offers checkAndExercise as the one
 * call that judges a finished engine. It first proves that connectors, objects and signal tables
 * refer to each other consistently, and only then runs the passes that depend on them. Each failed
 * check aborts the process, which a fuzzer records as a crash.
 */
#pragma once
// Engine classes for the skeleton fuzz targets: a property of every
// provider kind, numbered members with variant sizes, signals and slots
// whose handlers only store what they get (no handler raises a signal, so
// raising every signal of a fuzzed graph ends). Included by one source file
// of each target.
#include "VTArrayPVP.h"
#include "VTBasicPVP.h"
#include "VTEngine.h"
#include "VTEnumPVP.h"
#include "VTObjectPVP.h"
#include "VTRegistration.h"
#include "VTTarget.h"

#include <cstdlib>

namespace fuzzskel {

// Calls abort directly instead of using assert, so the checks still hold in builds that define
// NDEBUG.
inline void check(bool ok) {
  if (!ok) std::abort();
}

class FuzzNode;
VT_OBJECT_PVP(FuzzNodePVP, FuzzNode, "FuzzNode");
using FuzzTargetsPVP = VTArrayPVP<VTTarget*, VTObjectPVPVTTarget>;
using FuzzNumbersPVP = VTArrayPVP<s64, VTInt64PVP>;
using FuzzModePVP = VTEnumPVP<VTQueueTypeList, int>;

class FuzzNode : public VTTarget {
  VT_TARGET(FuzzNode, VTTarget)
  f32* GetSpeed() { return &m_speed; }
  void SetSpeed(const f32& v) { m_speed = v; }
  s32* GetCount() { return &m_count; }
  void SetCount(const s32& v) { m_count = v; }
  bool* GetOn() { return &m_on; }
  void SetOn(const bool& v) { m_on = v; }
  VTStr* GetLabel() { return &m_label; }
  void SetLabel(const VTStr& v) { m_label = v; }
  VTUcs2* GetText() { return &m_text; }
  void SetText(const VTUcs2& v) { m_text = v; }
  VTTarget** GetLink() { return &m_link; }
  void SetLink(VTTarget* v) { m_link = v; }
  FuzzNode** GetPeer() { return &m_peer; }
  void SetPeer(FuzzNode* v) { m_peer = v; }
  int* GetMode() { return &m_mode; }
  void SetMode(const int& v) { m_mode = v; }
  Rv::DynamicArray<VTTarget*>* GetTargets() { return &m_targets; }
  void SetTargets(const Rv::DynamicArray<VTTarget*>& v) { m_targets = v; }
  Rv::DynamicArray<s64>* GetNumbers() { return &m_numbers; }
  void SetNumbers(const Rv::DynamicArray<s64>& v) { m_numbers = v; }
  // The index is not checked here: i must be 0 to 3.
  f32* GetGain(int i) { return &m_gain[i]; }
  void SetGain(int i, const f32& v) { m_gain[i] = v; }
  void OnIn(const s64& v) { m_received += v; }
  // i must be 0 to 2, the range of m_sets.
  void OnSet(int i, const bool& on) { m_sets[i] = on; }

  f32 m_speed = 0;
  s32 m_count = 0;
  bool m_on = false;
  VTStr m_label;
  VTUcs2 m_text;
  // Link, Peer and Targets hold plain pointers that this class never deletes.
  VTTarget* m_link = nullptr;
  FuzzNode* m_peer = nullptr;
  int m_mode = 0;
  Rv::DynamicArray<VTTarget*> m_targets;
  Rv::DynamicArray<s64> m_numbers;
  f32 m_gain[4] = {};
  s64 m_received = 0;
  bool m_sets[3] = {};
};

// A second type with the same slot and signal names, so that a graph can hold targets that are not
// FuzzNode and the peer check has something to tell apart.
class FuzzOther : public VTTarget {
  VT_TARGET(FuzzOther, VTTarget)
  void OnIn(const s64&) {}
};

// The counts 4 for Gain and 3 for Set must match the sizes of m_gain and m_sets, because the
// accessors index those arrays unchecked.
VT_REGISTER(FuzzNode, "FuzzNode") {
  VT_PROPERTY(Speed, VTFloatPVP, 2, 1.0f);
  VT_PROPERTY(Count, VTIntPVP, 2);
  VT_PROPERTY(On, VTBoolPVP, 2);
  VT_PROPERTY(Label, VTStringPVP, 0);
  VT_PROPERTY(Text, VTUcs2PVP, 2);
  VT_PROPERTY(Link, VTObjectPVPVTTarget, 2);
  VT_PROPERTY(Peer, FuzzNodePVP, 2);
  VT_PROPERTY(Mode, FuzzModePVP, 2);
  VT_PROPERTY(Targets, FuzzTargetsPVP, 2);
  VT_PROPERTY(Numbers, FuzzNumbersPVP, 2);
  VT_PROPERTIES(Gain, 4, VTFloatPVP, 2);
  r.Signal("out", "Rv::s64");
  r.Signals("outs", 2, "bool");
  r.Slot("In", &Self::OnIn, "Rv::s64");
  r.Slots("Set", 3, &Self::OnSet, "bool");
  r.SetMultiSizes(2, 4);
}

VT_REGISTER(FuzzOther, "FuzzOther") {
  r.Slot("In", &Self::OnIn, "Rv::s64");
  r.Signal("out", "Rv::s64");
}

// What every engine built from a skeleton must satisfy, whatever the file
// held; then the passes, a raise of every signal and the text form of every
// object.
inline void checkAndExercise(VTEngine& engine) {
  check(engine.GetObjectCount() <= VTEngine::kMaxObjects);
  check(engine.GetConnectorCount() <= VTEngine::kMaxConnectors);
  for (s32 i = 0; i < engine.GetConnectorCount(); ++i) {
    const VTConnector& c = engine.GetConnector(static_cast<u32>(i));
    // A round trip: the target's own index must lead back to the same pointer, which a target
    // outside this engine's object table would fail.
    check(c.target && engine.GetObject(c.target->GetObjectIndex()) == c.target);
    check(c.slot < c.target->GetDesc()->slots.count());
  }
  for (s32 i = 0; i < engine.GetObjectCount(); ++i) {
    VTTarget* t = engine.GetObject(static_cast<u32>(i));
    check(t->GetObjectIndex() == i);
    for (s32 s = 0; s < t->GetSignalCount(); ++s) {
      // 0xFFFF is accepted as no connector. Any other entry must index an existing one: with 3
      // connectors, 0 to 2 pass and 3 aborts.
      const u16 c = t->GetConnectors()[s];
      check(c == 0xFFFF || c < engine.GetConnectorCount());
    }
    if (t->GetDesc() == FuzzNode::GetDescStatic()) {
      const FuzzNode* node = static_cast<FuzzNode*>(t);
      // m_peer is typed FuzzNode*, so a FuzzOther stored there would be accessed as the wrong
      // class. Null is fine.
      check(!node->m_peer || node->m_peer->GetDesc() == FuzzNode::GetDescStatic());
    }
  }
  // Runs after the checks, so an inconsistent graph stops there and not somewhere inside a pass.
  engine.PreInitialize();
  engine.InitializeGeometry();
  engine.Initialize();
  engine.PostInitialize();
  engine.Reset();
  const s64 value = 1;
  for (s32 i = 0; i < engine.GetObjectCount(); ++i) {
    VTTarget* t = engine.GetObject(static_cast<u32>(i));
    // The <= is deliberate: it also raises one index past the last signal, which must be harmless.
    // The s64 is at least as wide as either argument type, s64 or bool.
    for (s32 s = 0; s <= t->GetSignalCount(); ++s) t->RaiseSignal(static_cast<u32>(s), &value);
    const Rv::String text = t->ToString();
    check(text.length() > 0);
  }
}

}  // namespace fuzzskel
