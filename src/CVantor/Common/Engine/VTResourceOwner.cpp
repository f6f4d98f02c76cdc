/*
 * Moves game modes between idle, running, delayed and paused, so that a lower mode lets go of a
 * shared resource before a higher one takes it. Initialize turns the claims already made by the
 * interfaces into two mirrored lists, whom an owner pauses and who pauses it. Activation,
 * deactivation, pause and continuation then change the flags first and call Allocate or Deallocate
 * after. Those two reach the lower owners through Pause(true) and ContinueIfAvailable, which read
 * the flags of the owner that called them through IsAvailable.
 */
#include "Engine/VTResourceOwner.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTGlobalMemoryHolderManager.h"
#include "Engine/VTResourceInterface.h"
#include "Engine/VTVoid.h"

#include "rv/Log.h"
#include "rv/PureString.h"

namespace {

Rv::Log log_resources(Rv::log, "resources", 1);

// The bool exists only so that the registration runs during static initialization. It passes just
// the function's address; the map itself is created by the first GetURCMap call.
[[maybe_unused]] const bool m_urcMapRegistered =
    VTGlobalMemoryHolderManager::Get().Register(&VTResourceOwner::CleanupGlobalMemory);

}  // namespace

VT_REGISTER(VTResourceTarget, "ResourceTarget") {
  r.Abstract();
  r.Implements<VTResource>("VTResource");
}

VT_REGISTER(VTResourceOwnerBase, "ResourceOwnerBase") { VT_PROP(priority, kVTNotSaved); }

VT_REGISTER(FakeResourceOwner, "FakeResourceOwner") {}

VT_REGISTER(VTResourceOwner, "ResourceOwner") {
  // The four state flags are properties; the pauser and pausing lists are not, and are built by
  // Initialize.
  VT_PROP(Paused, kVTSaved);
  VT_PROP(Activated, kVTSaved);
  VT_PROP(StartSignalEmited, kVTSaved);
  VT_PROP(Allocated, kVTSaved);
  VT_PROP(godModeSaveChance, kVTSaved);
  r.Slot("activate", &Self::Onactivate);
  r.Slot("deactivate", &Self::Ondeactivate);
  VT_SIG(started);
  VT_SIG(delayedStart);
  VT_SIG(beforeStopped);
  VT_SIG(stoped);
  VT_SIG(beforePause);
  VT_SIG(Paused);
  VT_SIG(continued);
}

VTResourceOwner::~VTResourceOwner() {
  if (m_engine && m_tableSlot >= 0) {
    Rv::DynamicArray<VTResourceOwner*>& table = m_engine->GetResourceOwners();
    // The slot is cleared only if it still points here, so that another owner's entry survives.
    if (m_tableSlot < table.count() && table[m_tableSlot] == this) table[m_tableSlot] = nullptr;
  }
}

// --- Initialization.

VTResourceOwner::InitError VTResourceOwner::CheckInitialization() {
  if (m_priority < 0) return InitError::NegativePriority;
  if (m_priority > kMaxPriority) return InitError::PriorityTooLarge;
  if (m_engine) {
    Rv::DynamicArray<VTResourceOwner*>& table = m_engine->GetResourceOwners();
    const s32 slot = static_cast<s32>(m_priority);
    // The range checks above make the cast to s32 exact. An entry that is this owner itself does
    // not count as taken.
    if (slot < table.count() && table[slot] && table[slot] != this) return InitError::PriorityTaken;
  }
  // Distinct interfaces: run once, so a plain scan over the earlier entries.
  s32 distinct = 0;
  for (s32 i = 0; i < m_resourceEntries.count(); ++i) {
    bool seen = false;
    for (s32 j = 0; j < i && !seen; ++j) seen = m_resourceEntries[j].resourceInterface == m_resourceEntries[i].resourceInterface;
    // An interface that claims three resources counts once; the 1025th distinct one causes the
    // refusal.
    if (!seen && ++distinct > kMaxInterfaces) return InitError::TooManyInterfaces;
  }
  return InitError::None;
}

void VTResourceOwner::Initialize() {
  VTResourceOwnerBase::Initialize();
  // Onactivate tests the stored result on each request. A refused owner leaves below with
  // m_tableSlot still -1 and no pause relations collected.
  m_initError = CheckInitialization();
  switch (m_initError) {
    case InitError::None:
      break;
    case InitError::NegativePriority:
    case InitError::PriorityTooLarge:
      log_resources.write(Rv::logError, "Game mode %n refused: priority %n is outside 0 to 65535", m_name, m_priority);
      return;
    case InitError::PriorityTaken:
      log_resources.write(Rv::logError, "Game mode %n refused: priority %n is held by %n", m_name, m_priority,
                          m_engine->GetResourceOwners()[static_cast<s32>(m_priority)]->GetName());
      return;
    case InitError::TooManyInterfaces:
      log_resources.write(Rv::logError, "Game mode %n refused: more than 1024 interfaces", m_name);
      return;
  }
  if (m_engine) {
    Rv::DynamicArray<VTResourceOwner*>& table = m_engine->GetResourceOwners();
    const s32 slot = static_cast<s32>(m_priority);
    while (table.count() <= slot) table.add(nullptr);
    // The table has been filled with nulls up to this index: priority 5 in an empty table adds six
    // entries, 0 to 5.
    table[slot] = this;
    m_tableSlot = slot;
  }
  CollectPausers();
}

void VTResourceOwner::CollectPausers() {
  for (s32 i = 0; i < m_resourceEntries.count(); ++i) {
    const VTResourceEntry entry = m_resourceEntries[i];
    if (!entry.resource || !entry.resourceInterface || !entry.resourceInterface->IsExclusive()) continue;
    const Rv::DynamicArray<VTResourceInterfaceBase*>& claimants = entry.resource->GetInterfaces();
    for (s32 k = 0; k < claimants.count(); ++k) {
      VTResourceOwnerBase* other = claimants[k]->GetCachedOwner();
      // Strictly lower priorities only. If this owner has priority 10 and the claimants' owners
      // have 5, 10 and 20, just the 5 is registered; the 20 registers this one in its own pass if
      // its claim is exclusive.
      if (other && other != this && other->GetPriority() < m_priority) RegisterPause(other);
    }
  }
}

void VTResourceOwner::RegisterPause(VTResourceOwnerBase* other) {
  if (!other) return;
  // Both sides are recorded: Allocate and Deallocate walk the pausing list, while IsAvailable of
  // the other owner walks its pausers.
  AddToPausing(other);
  other->AddToPausers(this);
}

void VTResourceOwner::AddToPausing(VTResourceOwnerBase* other) {
  if (!other || m_pausing.indexOf(other) >= 0) return;
  s32 at = 0;
  while (at < m_pausing.count() && m_pausing[at]->GetPriority() > other->GetPriority()) ++at;
  // Adding priority 20 to 30, 20, 10 stops at index 1, ahead of the equal entry.
  m_pausing.addAt(at, other);
}

void VTResourceOwner::AddToPausers(VTResourceOwnerBase* other) {
  if (other && m_pausers.indexOf(other) < 0) m_pausers.add(other);
}

void VTResourceOwner::Reset() {
  VTResourceOwnerBase::Reset();
  m_Paused = false;
  m_Activated = false;
  m_StartSignalEmited = false;
  m_Allocated = false;
}

// --- Run time.

bool VTResourceOwner::IsAvailable() {
  for (s32 i = 0; i < m_pausers.count(); ++i) {
    // A pauser that is itself paused or idle does not block; with no pausers the owner is
    // available.
    if (m_pausers[i]->IsRunning()) return false;
  }
  return true;
}

void VTResourceOwner::Allocate() {
  // Deallocate leaves this flag set, which lets Continue tell a mode that has held its resources
  // from one still waiting to start.
  m_Allocated = true;
  // Comes before the claims below, so that running lower modes have released their resources when
  // this one's interfaces take them.
  for (s32 i = 0; i < m_pausing.count(); ++i) m_pausing[i]->Pause(true);
  for (s32 i = 0; i < m_resourceEntries.count(); ++i) {
    const VTResourceEntry entry = m_resourceEntries[i];
    entry.resourceInterface->Allocate(entry.resource);
  }
}

void VTResourceOwner::Deallocate() {
  for (s32 i = 0; i < m_resourceEntries.count(); ++i) {
    const VTResourceEntry entry = m_resourceEntries[i];
    entry.resourceInterface->Deallocate(entry.resource);
    entry.resourceInterface->DisableProcess();
  }
  // The caller has already made this owner not running, or IsAvailable would fail for each of
  // these. Going from the highest priority down matters: if 20 pauses 10 and both wait, 20 resumes
  // first and 10 then finds it running and stays paused.
  for (s32 i = 0; i < m_pausing.count(); ++i) m_pausing[i]->ContinueIfAvailable();
}

void VTResourceOwner::Onactivate() {
  if (m_Activated || m_initError != InitError::None) return;
  // Set before Allocate: a lower mode paused there tries to continue its own lower owners, and
  // they must already see this one running.
  m_Activated = true;
  m_StartSignalEmited = false;
  if (IsAvailable()) {
    Allocate();
    Raise(started);
    m_StartSignalEmited = true;
    AutoOn();
  } else {
    // May still be set from an earlier run; cleared so that Continue takes the delayed-start path.
    m_Allocated = false;
    m_Paused = true;
    Raise(delayedStart);
  }
}

void VTResourceOwner::Ondeactivate() {
  // Handlers of "beforeStopped" run while Activated is still set, so without this guard a
  // deactivation from one of them would recurse.
  if (m_deactivationDepth != 0) return;
  m_deactivationDepth = 1;
  if (m_Activated) {
    Raise(beforeStopped);
    m_Activated = false;
    AutoOff();
    Deallocate();
    Raise(stoped);
  }
  m_deactivationDepth = 0;
}

void VTResourceOwner::Pause(bool release) {
  if (m_Paused) return;
  if (!m_Activated) {
    m_Paused = true;
    // An idle mode holds nothing to release, so the pause is only recorded, without signals.
    return;
  }
  Raise(beforePause);
  m_Paused = true;
  // A handler of "beforePause" may have stopped the mode.
  if (!m_Activated) return;
  PauseResources(release);
  // Without release the interfaces are told of the pause but keep their resources, and the lower
  // owners are not continued.
  if (release) Deallocate();
  Raise(Paused);
}

void VTResourceOwner::Continue() {
  if (!m_Paused) return;
  m_Paused = false;
  if (!m_Activated) return;
  if (!m_Allocated) {
    // A delayed start: activated anew, which tests availability again.
    m_Activated = false;
    Onactivate();
    return;
  }
  Allocate();
  if (!m_StartSignalEmited) {
    Raise(started);
    m_StartSignalEmited = true;
    AutoOn();
  }
  ContinueResources();
  Raise(continued);
}

void VTResourceOwner::ContinueIfAvailable() {
  // With two running pausers, the first to stop changes nothing here; the second lets the mode
  // continue.
  if (IsAvailable()) Continue();
}

template <class F>
void VTResourceOwner::ForEachDistinctInterface(F&& call) {
  // The interfaces called so far; an owner has at most kMaxInterfaces of
  // them (checked at initialization). Claims made later, by objects created
  // after the initialization pass, are found among the earlier entries
  // once the scratch is full.
  VTResourceInterfaceBase* called[kMaxInterfaces];
  s32 calledCount = 0;
  // Entries for interfaces A, B, A call A and then B.
  for (s32 i = 0; i < m_resourceEntries.count(); ++i) {
    VTResourceInterfaceBase* resourceInterface = m_resourceEntries[i].resourceInterface;
    bool seen = false;
    for (s32 k = 0; k < calledCount && !seen; ++k) seen = called[k] == resourceInterface;
    if (!seen && calledCount == kMaxInterfaces) {
      for (s32 j = 0; j < i && !seen; ++j) seen = m_resourceEntries[j].resourceInterface == resourceInterface;
    }
    if (seen) continue;
    if (calledCount < kMaxInterfaces) called[calledCount++] = resourceInterface;
    call(resourceInterface);
  }
}

void VTResourceOwner::PauseResources(bool release) {
  ForEachDistinctInterface([release](VTResourceInterfaceBase* i) { i->Pause(release); });
}

void VTResourceOwner::ContinueResources() {
  ForEachDistinctInterface([](VTResourceInterfaceBase* i) { i->Continue(); });
}

void VTResourceOwner::CallAutoSlots(const char* property, const char* slot) {
  // Goes by entry, not by distinct interface, so an interface with two claims is visited twice.
  for (s32 i = 0; i < m_resourceEntries.count(); ++i) {
    VTTarget* target = m_resourceEntries[i].resourceInterface->GetVTTarget();
    if (!target) continue;
    const s32 p = target->FindProperty(property);
    if (p < 0) continue;
    // Only a bool property counts; another type under that name is not read.
    if (!(target->GetProperty(static_cast<u32>(p)).signature == Rv::PureString("bool"))) continue;
    const bool* on = static_cast<const bool*>(target->GetPropertyPointer(static_cast<u32>(p)));
    if (!on || !*on) continue;
    const s32 s = target->FindSlot(slot);
    if (s < 0) continue;
    const VTVoid none;
    target->GetSlot(static_cast<u32>(s)).setter._Call(&none);
  }
}

void VTResourceOwner::AutoOn() { CallAutoSlots("AutoOn", "setOn"); }

void VTResourceOwner::AutoOff() { CallAutoSlots("AutoOff", "setOff"); }

// --- The engine flag map.

VTMap<VTEngine*, bool>& VTResourceOwner::GetURCMap() {
  // Lives as long as the program; CleanupGlobalMemory frees its storage.
  static VTMap<VTEngine*, bool>* map = new VTMap<VTEngine*, bool>();
  return *map;
}

void VTResourceOwner::CleanupGlobalMemory() { GetURCMap().Release(); }
