#pragma once
// Deferred calls: a value arriving on the slot "call" is not passed on at
// once but queued, and raised on the signal "delayedCall" when the table
// runs its deferred calls, once per frame after its processing queues and
// the display. Table rules use them to break a chain of signals out of
// another object's handler, and to collapse several calls of one frame into
// one emission.
//
//   DelayedCallBase    "DelayedCallBase"   maxOncePerFrame (false), maxOncePerTime (true)
//   DelayedCall<V>     "DelayedCallVOID"   slot call, signal delayedCall (void)
//                      "DelayedCallINT"    Data (Rv::s64, 0), call, delayedCall
//                      "DelayedCallFLOAT"  Data (float, 0), call, delayedCall
//
// Both properties and Data are saved. An object holds one Data, not one per
// queued entry: every accepted call overwrites it and every emission raises
// its value at that moment.
//
// A call (HandleCall):
//   - maxOncePerFrame: a call while the object is blocked is ignored (the
//     value is not stored); the first one blocks it until the walk after
//     its emission has reset it;
//   - the value is stored;
//   - maxOncePerTime: while the object waits in the queue a call only
//     replaces the value; otherwise it marks the object as waiting;
//   - the object is appended to the one queue of all engines.
//
// The walk of one engine (ProcessDelayedCalls) goes through the queue in
// call order: entries of other engines are stepped over and stay; each
// entry of this engine leaves the queue and raises its object's signal.
// Calls made by the emissions are appended and come out later in the same
// walk, up to kWalkAllowance of them beyond the entries the walk found (a
// call that queues itself again from its own emission would otherwise never
// let the frame end): the rest stay queued in order for the next walk. After
// the walk every object of the engine whose entry came out while it was
// blocked or waiting is reset, so that it accepts calls again; an object
// whose entry is still queued stays as it is.
//
// The queue and the three flags are neither properties nor saved: the
// table's reset, a restore of a stored state and the table's shutdown call
// ResetDelayedCalls, which drops the engine's entries and clears the flags.
//
// The queue is used from the thread that runs the tables' frames only.
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

#include <type_traits>

class VTEngine;

class DelayedCallBase : public VTTarget {
  VT_TARGET(DelayedCallBase, VTTarget)
  VT_FIELD(bool, maxOncePerFrame, false)
  VT_FIELD(bool, maxOncePerTime, true)

 public:
  // The entries a walk emits beyond those it found when it started.
  static constexpr s32 kWalkAllowance = 4096;

  // Leaves the queue (UnregisterDelayedCall), so that no entry outlives
  // the object.
  ~DelayedCallBase() override;

  // Data := 0 (SetVData(null)), the called and queued flags cleared.
  void Initialize() override;
  // The three flags cleared; Data is kept.
  void Reset() override;

  // Stores the value at value into Data, 0 for null; the base and the void
  // form store nothing.
  virtual void SetVData(const void* value);
  // Raises delayedCall with Data. A bare DelayedCallBase (the class can be
  // named in a skeleton) has no signal and raises nothing.
  virtual void Emit();

  // What every "call" slot does with its value (null for the void form).
  void HandleCall(const void* value);

  // The engine's walk of the queue and its reset pass (see above).
  // Walks do not nest: a walk started from an emission does nothing. Both
  // operations do nothing for a null engine.
  static void ProcessDelayedCalls(VTEngine* engine);
  // Resets every deferred call of the engine, then removes the entries of
  // its objects from the queue, the others keeping their order.
  static void ResetDelayedCalls(VTEngine* engine);
  // Removes every entry of the object, the others keeping their order.
  static void UnregisterDelayedCall(DelayedCallBase* call);
  // Frees the queue's storage and leaves it empty (registered with
  // VTGlobalMemoryHolderManager at program start).
  static void CleanupGlobalMemory();
  // The queue of all engines, in call order.
  static const Rv::DynamicArray<DelayedCallBase*>& GetDelayedCalls() { return Queue(); }

  bool IsCalled() const { return m_called; }
  bool IsQueued() const { return m_queued; }
  bool IsResetNeeded() const { return m_resetNeeded; }

 private:
  static Rv::DynamicArray<DelayedCallBase*>& Queue();
  // Removes entry i; a walk in progress keeps its place.
  static void RemoveEntry(s32 i);
  // Removes the entries for which remove(entry) holds, in one pass.
  template <class F>
  static void RemoveEntries(F remove);

  // Set by an accepted call while maxOncePerFrame is set.
  bool m_called = false;
  // Set while the object waits in the queue with maxOncePerTime set.
  bool m_queued = false;
  // Set when an entry came out while the object was blocked or waiting:
  // the walk resets the object afterwards.
  bool m_resetNeeded = false;
};

// DelayedCallVOID, DelayedCallINT and DelayedCallFLOAT: V is VTVoid, s64
// or f32.
template <class V>
class DelayedCall final : public DelayedCallBase {
  VT_TARGET(DelayedCall, DelayedCallBase)
  // Not registered in the void form, which carries no value.
  VT_FIELD(V, Data)
  VT_SIGNAL(V, delayedCall)

 public:
  static constexpr bool kCarriesValue = !std::is_same_v<V, VTVoid>;

  void Oncall(const V* value) { HandleCall(kCarriesValue ? value : nullptr); }

  void SetVData(const void* value) override {
    if constexpr (kCarriesValue) m_Data = value ? *static_cast<const V*>(value) : V();
  }

  void Emit() override {
    if constexpr (kCarriesValue) {
      Raise(delayedCall, m_Data);
    } else {
      Raise(delayedCall);
    }
  }
};

using DelayedCallVOID = DelayedCall<VTVoid>;
using DelayedCallINT = DelayedCall<s64>;
using DelayedCallFLOAT = DelayedCall<f32>;
