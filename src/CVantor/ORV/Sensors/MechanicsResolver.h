#pragma once
// The route resolver: abstract positions for toys whose clips connect them
// (clips from position 0 to 1, from 1 to 2 and from 2 back to 0, say).
//
//   SemiAbstractResolver_  "SemiAbstractResolver_"  sizes 2, 4, 8, 16, 24,
//                              32, 64, 128: the number n of clip slots used
//   AbstractResolver_      "AbstractResolver_"  the same resolver under
//                              another name
//
// Clip slot i is declared as an edge from "possibility_<i>_START_state" to
// "possibility_<i>_END_state"; the slots in use are those from slot 0 on
// before the first one without a start state (E of them), and the states
// are 0 .. V - 1, V one more than the largest state named (at most
// kMaxStates states; higher ones make no edge). Mechanism state i is clip
// slot i, so the resolver's state is the end state of the slot the
// mechanism last entered ("no state", -1, when that slot is no edge).
//
// Asked for a goal ("enterState"), the resolver takes the first clip of
// the quickest route from the route object ("specialSolution"; a
// "<name>_Solution" weighted by the clip times is created when the skeleton
// gives none) and asks for it with "goState" (a mechanism controller's
// "enterState"); each arrival that the controller reports back into
// "_stateReached" asks for the next clip, until the goal is reached
// ("stateReached", then "stateReady"). A goal given while a clip plays
// waits for that clip to end. "playClip" travels to the slot's start
// state and then asks for the slot itself with "rewindState" (the
// controller's "rewind"), reporting "clipPlayed" when it has played;
// "instant_playClip_withBlend" asks for the slot at once, blended
// ("rewindState_withBlend"). Without a route, and for goals or slots that
// are no state or edge of the graph, it reports "noWay".
//
// The resolver reads the mechanism ("mechanics") for its state and whether
// its player plays, and acts only through its signals. Its processing flag
// (queue 2, where it does nothing) is granted while "Owner" runs (else
// "PauserOwner"); nothing depends on it. "PauserOwner"'s continue asks for
// the next clip again. "Goal" and "Clip" are saved, so that a loaded route
// goes on with the next arrival; in hot-seat play the resolver follows its
// mechanism's "skipHotseat".
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResource.h"
#include "Engine/VTResourceInterface.h"
#include "Engine/VTResourceOwner.h"
#include "Engine/VTVoid.h"
#include "Sensors/Mechanics.h"
#include "Sensors/MechanicsRoutes.h"
#include "Values/StateHolder.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class SemiAbstractResolver_ : public StateHolder, public VTResourceInterfaceBase, public VTResource {
  VT_TARGET(SemiAbstractResolver_, StateHolder)
  static constexpr s32 kSlots = 150;
  // States are numbered 0 .. kMaxStates - 1.
  static constexpr s32 kMaxStates = RouteFinder::kMaxStates;
  static constexpr s64 kUnset = MechanicsBase::kUnset;
  // The edge record of a slot that is no edge.
  static constexpr u32 kNoEdge = 0xFFFFFFFFu;

  VT_PROCESSABLE_FIELDS
  VT_FIELD(VTResourceOwnerBase*, Owner)
  VT_FIELD(s32, Goal, 0)
  VT_FIELD(s32, Clip, 0)
  VT_FIELD(bool, AutoOn, false)
  VT_FIELD(bool, AutoOff, false)
  VT_FIELD(VTResourceOwnerBase*, PauserOwner)
  VT_FIELD(MechanicsBaseBase*, mechanics)
  VT_FIELD(Solution*, specialSolution)
  VT_FIELDS(s64, possibility_START_state, kSlots, kUnset)
  VT_FIELDS(s64, possibility_END_state, kSlots, kUnset)
  VT_SIGNAL(s64, stateReady)
  VT_SIGNAL(s64, stateReached)
  VT_SIGNAL(s64, goState)
  VT_SIGNAL(s64, rewindState)
  VT_SIGNAL(s64, rewindState_withBlend)
  VT_SIGNAL(s64, clipPlayed)
  VT_SIGNAL(VTVoid, noWay)

  ~SemiAbstractResolver_() override;

  // --- State holder: the resolver's state.
  s32 GetState() override { return State(); }
  f32 GetStateF() override { return static_cast<f32>(State()); }

  // --- Processable and resource interface.
  VTEngine* GetEngine() const override { return m_engine; }
  virtual void Oninstant_playClip_withBlend(const s64& k);
  VTTarget* GetVTTarget() override { return this; }
  // PauserOwner's continue: on with the route.
  void Continue() override { Check(); }
  bool IsExclusive() override { return false; }
  // Granted while "Owner" (else "PauserOwner") runs.
  void EnableProcess() override;
  void Process(f32) override {}

  // --- What the resolver reads.
  // The mechanism's player plays.
  virtual bool IsPlaying();
  // The end state of the edge of the mechanism's state; -1 when that is
  // no edge (or there is no mechanism).
  virtual s32 State();
  // The mechanism's state; -1 without a mechanism.
  virtual s32 MechanicsState();
  // The mechanism's clip time of slot i; 0 without a mechanism.
  virtual f32 ClipLength(s32 i);

  // --- The route object's side.
  // The start and end states of slot i as the skeleton gives them.
  s64 SlotStart(s32 i) const { return i >= 0 && i < kSlots ? m_possibility_START_state[i] : kUnset; }
  s64 SlotEnd(s32 i) const { return i >= 0 && i < kSlots ? m_possibility_END_state[i] : kUnset; }
  // E records (at most kSlots) that are no edge yet.
  void ClearEdges(s32 e);
  // Slot i is the edge from start to end (the route object passes the
  // weight too; the resolver does not keep it).
  void AddEdge(s32 slot, s32 start, s32 end, f32 weight);
  // The edge's states; -1 when slot i is no edge.
  s32 Start(s64 i) const;
  s32 End(s64 i) const;
  s32 GetEdgeCount() const { return m_edges.count(); }
  // The mechanism, when "mechanics" is one.
  MechanicsBase* Mechanism() const;

  // --- Life cycle.
  void Initialize() override;
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  void Reset() override;

  // --- Slots.
  void OnenterState(const s64& g);
  void On_stateReached();
  void OnplayClip(const s64& k);

 private:
  // Asks for the next clip toward the goal (or the requested slot).
  void Check();

  // One record per slot below E: start state in the low 16 bits, end state
  // in the high 16 bits; kNoEdge for a slot that is no edge.
  Rv::DynamicArray<u32> m_edges;
};

class AbstractResolver_ : public SemiAbstractResolver_ {
  VT_TARGET(AbstractResolver_, SemiAbstractResolver_)
};
