#pragma once
// Drains: the table's hooks on the end of a ball. When a drained ball that
// the ball saver did not save ends the player's ball, the ball manager
// calls every drain of the table, highest priority first, before its own
// end-of-ball work; each drain decides whether to raise its signal, which
// the table's rules wire to what must happen when the ball is lost.
//
// - BalloutBase ("BalloutBase"): the common base; does nothing, priority -1.
// - Ballout ("Ballout"): always raises "ballout"; its priority is the low
//   32 bits of "Priority", taken as signed.
// - OwnedBallout ("OwnedBallout"): belongs to a game mode ("owner"); it
//   raises "Ballout" only while the owner is activated, and takes the low
//   32 bits of the owner's priority. A table whose OwnedBallout names no
//   owner is refused at load (Rv::LoadError naming the drain).
//
// DrainList is the ball manager's list of them: collected once when the
// table is prepared, sorted once by priority, largest first, with the base
// library's quick sort (not stable: for up to seven drains it is a
// selection pass, which may reorder drains of equal priority). Later
// changes of a priority do not change the order.
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResourceOwner.h"
#include "Engine/VTVoid.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class VTEngine;

class BalloutBase : public VTTarget {
  VT_TARGET(BalloutBase, VTTarget)

  // The ball has ended.
  virtual void TriggerBallout() {}
  virtual s32 GetBPriority() { return -1; }
};

class Ballout : public BalloutBase {
  VT_TARGET(Ballout, BalloutBase)
  VT_FIELD(s64, Priority, 0)
  VT_SIGNAL(VTVoid, ballout)

  void TriggerBallout() override { Raise(ballout); }
  s32 GetBPriority() override;
};

class OwnedBallout : public BalloutBase {
  VT_TARGET(OwnedBallout, BalloutBase)
  VT_FIELD(VTResourceOwnerBase*, owner, nullptr)
  // "Ballout".
  VT_SIGNAL(VTVoid, ownerBallout)

  // Raises "Ballout" while the owner is activated.
  void TriggerBallout() override;
  // The owner's priority (-1, the base's, without an owner).
  s32 GetBPriority() override;
  // Refuses a drain without an owner.
  void PreInitialize() override;
};

class DrainList {
 public:
  // Every "BalloutBase" object of the engine (subclasses included), in
  // registry order, then sorted by priority, largest first. Replaces what
  // the list held.
  void Collect(VTEngine& engine);
  // TriggerBallout on every drain, in list order.
  void TriggerAll();
  const Rv::DynamicArray<BalloutBase*>& Drains() const { return m_drains; }

 private:
  Rv::DynamicArray<BalloutBase*> m_drains;
};
