/*
 * Gathers play requests and later plays one per group. Onplay enters the object itself into its
 * group's slot, and HandleGroups plays what the slots hold and empties them; both reach the slots
 * through one map keyed by engine. Initialize must come before Onplay, because only a counted
 * object withdraws its pointer from the slots when it is destroyed.
 */
#include "Sound/GrouppedSampleInterface.h"

#include "Sound/Sample.h"

#include "Engine/VTGlobalMemoryHolderManager.h"

VT_REGISTER(GrouppedSampleInterface, "GrouppedSampleInterface") {
  // The groups' map is set up with the class, after the sound players.
  RegisterCleanup();
  VT_PROP_AS(sample, VTObjectPVPSampleBase, kVTNotSaved);
  VT_PROP(soundGroup, kVTNotSaved);
  VT_PROP(priority, kVTNotSaved);
  r.Slot("play", &Self::Onplay);
  r.Slot("playCheck", &Self::OnplayCheck);
  VT_SIG(notPlay);
  VT_SIG(playCheckResult);
}

// --- The map.

GrouppedSampleInterface::GroupMap& GrouppedSampleInterface::Map() {
  static GroupMap map;
  return map;
}

void GrouppedSampleInterface::RegisterCleanup() {
  [[maybe_unused]] static const bool registered = VTGlobalMemoryHolderManager::Get().Register(&CleanupGlobalMemory);
}

void GrouppedSampleInterface::CleanupGlobalMemory() { Map().Release(); }

GrouppedSampleInterface::EngineGroups* GrouppedSampleInterface::Find(VTEngine* engine) {
  GroupMap& map = Map();
  const s32 i = map.Find(engine);
  return i >= 0 ? &map.GetValue(i) : nullptr;
}

GrouppedSampleInterface::EngineGroups& GrouppedSampleInterface::FindOrAdd(VTEngine* engine) {
  if (EngineGroups* groups = Find(engine)) return *groups;
  Map().Add(engine, EngineGroups{});
  // The entry is looked up again because Add was given a temporary, while the caller needs a
  // reference to the element inside the map.
  return *Find(engine);
}

GrouppedSampleInterface::Slots* GrouppedSampleInterface::GroupsOf(VTEngine* engine) {
  EngineGroups* groups = Find(engine);
  return groups ? &groups->slots : nullptr;
}

// --- Objects.

GrouppedSampleInterface::~GrouppedSampleInterface() {
  if (!m_counted) return;
  EngineGroups* groups = Find(m_engine);
  if (!groups) return;
  // A request of this object waiting for the frame goes with it.
  for (s32 i = 0; i < groups->slots.count(); ++i) {
    if (groups->slots[i] == this) groups->slots[i] = nullptr;
  }
  // The last object of an engine frees its slots; the entry stays, empty,
  // and serves an engine made at the same place later.
  if (--groups->objects == 0) groups->slots = Slots();
}

void GrouppedSampleInterface::Initialize() {
  // The flag makes a repeated call harmless: an object adds one to the engine's count, and its
  // destructor takes exactly one off.
  if (!m_engine || m_counted) return;
  ++FindOrAdd(m_engine).objects;
  m_counted = true;
}

// The cast gives null both for an unset sample and for an object that is no sound, so callers need
// a single test.
SampleBase* GrouppedSampleInterface::Sound() const { return dynamic_cast<SampleBase*>(m_sample); }

void GrouppedSampleInterface::Onplay() {
  SampleBase* sound = Sound();
  if (!m_engine || !sound || m_soundGroup < 0 || m_soundGroup >= kGroupCount || !sound->CheckPlayability()) {
    Raise(notPlay);
    return;
  }
  Slots& slots = FindOrAdd(m_engine).slots;
  // The range test above makes this cast lossless and bounds the growth below: group 5 on an empty
  // array adds slots 0 to 5.
  const s32 group = static_cast<s32>(m_soundGroup);
  while (slots.count() <= group) slots.add(nullptr);
  GrouppedSampleInterface*& held = slots[group];
  // If a request of priority 3 holds the slot, another 3 is dropped and a 4 takes its place.
  if (!held || held->m_priority < m_priority) held = this;
}

void GrouppedSampleInterface::OnplayCheck() {
  SampleBase* sound = Sound();
  Raise(playCheckResult, sound && sound->CheckPlayability());
}

void GrouppedSampleInterface::HandleGroups(VTEngine* engine) {
  EngineGroups* groups = Find(engine);
  if (!groups) return;
  Slots& slots = groups->slots;
  for (s32 i = 0; i < slots.count(); ++i) {
    GrouppedSampleInterface* winner = slots[i];
    if (!winner) continue;
    // Play applies the sample's own tests once more, so a winner can still stay silent; the
    // requests it displaced are gone and none is tried instead.
    if (SampleBase* sound = winner->Sound()) sound->Play();
  }
  slots.removeAll();
}
