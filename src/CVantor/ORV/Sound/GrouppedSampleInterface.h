#pragma once
// GrouppedSampleInterface ("GrouppedSampleInterface"): enters play requests
// into numbered sound groups, of which one request per group and table, the
// one of the highest priority, plays in the frame.
// - "play": a request whose sample is not playable now (CheckPlayability)
//   emits "notPlay" and takes no part. Otherwise it takes the slot of its
//   group when that is empty or held by a strictly lower priority (on equal
//   priorities the earlier request keeps it); a displaced or refused
//   request is dropped silently.
// - HandleGroups, once a frame after the delayed calls: every winner plays
//   through its sample's own Play (its maxRepeat, a voice-over's queue), in
//   ascending group order, and the slots are emptied (their storage kept).
// The slots live in one process-wide map from engine to slots, so the two
// tables of side-by-side play keep separate groups; an engine's entry is
// made by the first Initialize of one of its objects, and the map is freed
// with the process-wide memory (VTGlobalMemoryHolderManager).
//
// Groups are numbered 0 to kGroupCount - 1. A request for any other group
// (the registered default is the smallest s64), and one whose "sample"
// names no sound object, emits "notPlay" and touches no slot; "playCheck"
// then answers false.
#include "Engine/VTEngine.h"
#include "Engine/VTMap.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

#include <limits>

class SampleBase;

class GrouppedSampleInterface : public VTTarget {
  VT_TARGET(GrouppedSampleInterface, VTTarget)
  VT_FIELD(VTTarget*, sample)  // a sound object (VTObjectPVPSampleBase)
  VT_FIELD(s64, soundGroup, std::numeric_limits<s64>::min())
  VT_FIELD(s64, priority, std::numeric_limits<s64>::min())
  VT_SIGNAL(VTVoid, notPlay)
  VT_SIGNAL(bool, playCheckResult)

  static constexpr s64 kGroupCount = 1024;
  // An engine's slots, indexed by group; null is an empty group.
  using Slots = Rv::DynamicArray<GrouppedSampleInterface*>;

  ~GrouppedSampleInterface() override;

  // Makes the engine's entry in the map.
  void Initialize() override;
  void Onplay();
  void OnplayCheck();

  // Plays the engine's winners and empties its slots.
  static void HandleGroups(VTEngine* engine);
  // The engine's slots; null while it has no entry.
  static Slots* GroupsOf(VTEngine* engine);
  // Frees the map (every engine's entry).
  static void CleanupGlobalMemory();
  // Makes the map's clean-up known (once; the registration does it).
  static void RegisterCleanup();

 private:
  struct EngineGroups {
    Slots slots;
    s32 objects = 0;  // the engine's initialized objects
  };
  using GroupMap = VTMap<VTEngine*, EngineGroups>;
  static GroupMap& Map();
  static EngineGroups* Find(VTEngine* engine);
  static EngineGroups& FindOrAdd(VTEngine* engine);

  SampleBase* Sound() const;

  bool m_counted = false;
};
