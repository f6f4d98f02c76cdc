#pragma once
// StateHolder: the base of every object whose state other objects read on
// demand (numbers, counters, delayers, tasks, many table elements). The
// two getters follow VTTarget's virtual operations in this order and have
// no side effects; a plain StateHolder (creatable from a skeleton) reports
// 0 and 0.0.
//
//   StateHolder  "StateHolder"  no members
//   StateGetter  "StateGetter"  property "stateHolder" (StateHolder
//                               reference, saved); slot "getState" (void);
//                               signal "state" (Rv::s64): the holder's
//                               GetState, sign-extended; nothing without a
//                               holder
//
// References to a holder use VTObjectPVPStateHolder ("StateHolder",
// "ObjectSelector(StateHolder,True)"), which reads an object of another
// class as none, so no state getter is ever called on one.
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

class StateHolder : public VTTarget {
  VT_TARGET(StateHolder, VTTarget)

  virtual s32 GetState() { return 0; }
  virtual f32 GetStateF() { return 0.0f; }
};

VT_OBJECT_PVP(VTObjectPVPStateHolder, StateHolder, "StateHolder");

class StateGetter : public VTTarget {
  VT_TARGET(StateGetter, VTTarget)
  VT_FIELD(StateHolder*, stateHolder, nullptr)
  VT_SIGNAL(s64, state)

  void OngetState();
};
