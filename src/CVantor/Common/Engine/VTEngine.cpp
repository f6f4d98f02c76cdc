/*
 * Owns a table's objects and drives them through their life. AddObject gives each object its
 * position in m_objects and files it in the short id, type, interface and hook lists. The
 * preparation passes and the geometry teardown walk m_objects in creation order, while Reset
 * follows the list that PostInitialize has sorted by priority. Processing queues are made on first
 * use, and RemoveProcessable takes an entry out of its queue and out of the pending post-load
 * callbacks.
 */
#include "Engine/VTEngine.h"

#include "Engine/ProcessableQueue.h"
#include "Engine/VTProcessable.h"
#include "Engine/VTTarget.h"

#include "rv/Unreachable.h"
#include "Engine/VTTypeRegistry.h"

// --- VTTypeManager and VTInterfaceMap.

VTStr VTTypeManager::KeyToString(const s32& key) {
  VTTypeMap& registry = VTTarget::GetRegistry();
  if (key < 0 || key >= registry.GetCount()) return VTStr::Ref("<Unknown type>");
  return registry.GetValue(key)->name;
}

VTStr VTTypeManager::ValueToString(VTTarget* const& value) { return value ? value->GetName() : VTStr(); }

// The object is filed once under each class in its ancestry, so GetIterator or GetSingleton with
// the name of a base class also reaches objects of derived classes.
void VTTypeManager::Register(VTTarget* object) {
  const VTTargetDesc* desc = object->GetDesc();
  if (!desc) return;
  for (s32 i = 0; i < desc->ancestry.count(); ++i) AddEntry(desc->ancestry[i]->index, object);
}

VTTypeManager::Iterator VTTypeManager::GetIterator(const Rv::PureString& typeName) {
  return Iterator(*this, VTTarget::FindTypeIndex(typeName));
}

VTTarget* VTTypeManager::GetSingleton(const Rv::PureString& typeName, bool listOthers) {
  s32 others = 0;
  return VTMultiMap::GetSingleton(VTTarget::FindTypeIndex(typeName), listOthers, &others);
}

VTStr VTInterfaceMap::ValueToString(VTTarget* const& value) { return value ? value->GetName() : VTStr(); }

// Writes n in base 52, lowest digit first: 0 gives "a", 51 gives "Z" and 52 gives "ab". Six digits
// cover every 32-bit value, so the 8 bytes suffice with the closing zero. The result points into a
// static buffer that the next call overwrites, so it must be copied before then.
Rv::PureString GenName(int n) {
  static char buffer[8];
  u32 value = static_cast<u32>(n);
  s32 length = 0;
  do {
    const u32 digit = value % 52;
    buffer[length++] = static_cast<char>(digit < 26 ? 'a' + digit : 'A' + (digit - 26));
    value /= 52;
  } while (value > 0);
  buffer[length] = 0;
  return Rv::PureString(buffer, length);
}

// --- VTEngine.

VTEngine::VTEngine(s32 reserve, s32 hostValue)
    : VTBlockAllocator(kBlockSize, true), m_hostValue(hostValue), m_reserve(reserve) {
  const s32 n = reserve > 0 ? reserve : 0;
  m_typeIndex.Reserve(1024);
  m_objects.reserve(n);
  m_shortIds.Reserve(n);
  m_connectors.reserve(n);
  m_interfaceIndex.Reserve(128);
  m_resourceOwners.reserve(n / 100);
  m_postLoadCallbacks.reserve(n / 10);
  m_random.randomize();
  VTTypeInitializer::Get().InitializeTypes();
}

// Geometry goes first, while all objects still exist. The objects are deleted before Shutdown
// because it frees the blocks they live in.
VTEngine::~VTEngine() {
  VTEngine::DestroyGeometry();
  // Set before the deletes, so that a RemoveProcessable call made during them returns at once and
  // does not touch the queues or callbacks.
  m_destroying = true;
  for (s32 i = 0; i < m_objects.count(); ++i) delete m_objects[i];
  for (s32 i = 0; i < m_queues.count(); ++i) delete m_queues[i];
  m_queues = Rv::DynamicArray<ProcessableQueue*>();
  m_objects = Rv::DynamicArray<VTTarget*>();
  m_hooked = HookedObjects();
  m_resetList = Rv::DynamicArray<u16>();
  m_shortIds.Release();
  m_connectors = Rv::DynamicArray<VTConnector>();
  m_typeIndex.RemoveAll();
  m_interfaceIndex.RemoveAll();
  m_resourceOwners = Rv::DynamicArray<VTResourceOwner*>();
  m_postLoadCallbacks = Rv::DynamicArray<PostLoadCallback>();
  m_id.Clear();
  Shutdown();
}

// False is returned before anything is changed, and the object then still belongs to the caller.
// On success the engine owns it and deletes it in its destructor.
bool VTEngine::AddObject(VTTarget* object, const VTStr& shortId) {
  if (!object || m_objects.count() >= kMaxObjects) return false;
  object->SetObjectIndex(static_cast<u16>(m_objects.count()));
  m_objects.add(object);
  m_shortIds.Add(shortId, object);
  const VTTargetDesc* desc = object->GetDesc();
  // Without a class description it is unknown which hooks the object overrides, so it joins all
  // the hook lists. It enters neither the type index nor the interface index.
  const u32 hooks = desc ? desc->hooks : kVTHookAll;
  if (hooks & kVTHookPreSave) m_hooked.preSave.add(object);
  if (hooks & kVTHookPostSave) m_hooked.postSave.add(object);
  if (hooks & kVTHookPreLoad) m_hooked.preLoad.add(object);
  if (hooks & kVTHookPostLoad) m_hooked.postLoad.add(object);
  if (hooks & kVTHookDump) m_hooked.dump.add(object);
  if (!desc) return true;
  if (!desc->noTypeIndex) m_typeIndex.Register(object);
  for (s32 i = 0; i < desc->interfaces.count(); ++i) m_interfaceIndex.AddEntry(desc->interfaces[i], object);
  return true;
}

VTTarget* VTEngine::AddObject(const Rv::PureString& typeName, const VTStr& shortId, const VTStr& objectName,
                              bool initialize) {
  // Tested before Create, so that a full engine does not build an object only to delete it.
  if (m_objects.count() >= kMaxObjects) return nullptr;
  VTTarget* object = VTTarget::Create(this, typeName, objectName, initialize);
  if (!object) return nullptr;
  if (!AddObject(object, shortId)) {
    delete object;
    return nullptr;
  }
  return object;
}

// "None" stands for no object, so an object filed under that short id cannot be found here.
VTTarget* VTEngine::FindObjectByShortID(const Rv::PureString& id) {
  if (id == Rv::PureString("None")) return nullptr;
  return m_shortIds.FindValue(VTStr::Ref(id), nullptr);
}

// A linear search in creation order: when several objects share a name, the first one added is
// returned.
VTTarget* VTEngine::FindObjectByID(const Rv::PureString& name) const {
  for (s32 i = 0; i < m_objects.count(); ++i) {
    if (m_objects[i]->GetName() == name) return m_objects[i];
  }
  return nullptr;
}

// The result is the connector's position in the list, which objects keep in their connector
// tables, or -1 when the list is full.
s32 VTEngine::AddConnector(const VTConnector& connector) {
  if (m_connectors.count() >= kMaxConnectors) return -1;
  m_connectors.add(connector);
  return m_connectors.count() - 1;
}

void VTEngine::Reset() {
  m_time = 0.0f;
  m_totalTime = 0.0f;
  for (s32 i = 0; i < m_resetList.count(); ++i) {
    VTTarget* object = GetObject(m_resetList[i]);
    if (object) object->Reset();
  }
}

void VTEngine::AddToLoadRepository(const Rv::PureString&, const Rv::PureString&) {
  for (s32 i = 0; i < m_objects.count(); ++i) m_objects[i]->AddToLoadRepository();
}

// The count is read again on each round, so an object added by one of these calls is still visited
// in the same pass. The passes below work the same way.
void VTEngine::PreInitialize() {
  for (s32 i = 0; i < m_objects.count(); ++i) m_objects[i]->CheckPreInitialized();
}

void VTEngine::InitializeGeometry() {
  for (s32 i = 0; i < m_objects.count(); ++i) m_objects[i]->CheckGeometryInitialized();
}

void VTEngine::DestroyGeometry() {
  for (s32 i = 0; i < m_objects.count(); ++i) m_objects[i]->CheckGeometryDestroyed();
}

void VTEngine::Initialize() {
  for (s32 i = 0; i < m_objects.count(); ++i) m_objects[i]->CheckInitialized();
}

void VTEngine::PostInitialize() {
  for (s32 i = 0; i < m_objects.count(); ++i) m_objects[i]->CheckPostInitialized();
  // Comes after the loop, so that objects added during it and priorities changed by it are taken
  // into account.
  CreateResetList();
}

void VTEngine::DumpState() {
  for (s32 i = 0; i < m_hooked.dump.count(); ++i) m_hooked.dump[i]->Dump();
  Dump();
}

void VTEngine::CreateResetList() {
  // Counting sort: count per priority, start positions, then the indices in
  // creation order, which keeps equal priorities stable.
  // An object whose class does not override Reset has nothing to reset.
  const auto resets = [](const VTTarget* object) {
    return !object->GetDesc() || (object->GetDesc()->hooks & kVTHookReset) != 0;
  };
  // One entry per priority from 0 to 255, plus one because counts are stored a place higher.
  // Priorities 2, 0, 2 for objects 0, 1, 2 give starts[1] = 1 and starts[3] = 2; summed up,
  // priority 0 starts at 0 and priority 2 at 1, so the list becomes 1, 0, 2.
  s32 starts[257] = {};
  const s32 n = m_objects.count();
  s32 listed = 0;
  for (s32 i = 0; i < n; ++i) {
    if (!resets(m_objects[i])) continue;
    ++starts[m_objects[i]->GetResetPriority() + 1];
    ++listed;
  }
  for (s32 p = 1; p < 257; ++p) starts[p] += starts[p - 1];
  // Built once; a second PostInitialize builds it anew rather than adding
  // every object a second time.
  m_resetList.removeAll();
  m_resetList.reserve(listed);
  // Reserving adds no elements, and the loop below writes by position, so the entries must exist
  // first.
  for (s32 i = 0; i < listed; ++i) m_resetList.add(0);
  for (s32 i = 0; i < n; ++i) {
    if (resets(m_objects[i])) m_resetList[starts[m_objects[i]->GetResetPriority()]++] = static_cast<u16>(i);
  }
}

void VTEngine::SetRandomSeed(s32 seed) {
  m_randomSeed = seed;
  m_random.setSeed(static_cast<u32>(seed));
}

// The counter is shared by all engines and starts at 1, so no two passes have the same number.
// VTDynObjectPVP empties its maps when the number changes; a pass begun without this call would
// find the objects of the previous one. The returned stamp is random and separate from that
// number.
u64 VTEngine::NewSaveStamp() {
  static u64 passes = 0;
  m_passNumber = ++passes;
  m_saveStamp = Rv::goodRandom.getU32();
  return m_saveStamp;
}

void VTEngine::ReserveForSkeleton() {
  m_objects.reserve(kSkeletonReserve);
  m_shortIds.Reserve(kSkeletonReserve);
}

// --- Processing queues.

ProcessableQueue& VTEngine::GetProcessableQueue(s32 type) {
  if (type < 0 || type >= kVTProcessableTypeCount) Rv::unreachable("processing queue types are 0 to 8");
  while (m_queues.count() <= type) m_queues.add(nullptr);
  // The list is filled with nulls up to the type, so asking first for type 3 gives four entries
  // with one queue. Code that walks m_queues must therefore expect null entries.
  if (!m_queues[type]) m_queues[type] = new ProcessableQueue(m_objects.count() / 100);
  return *m_queues[type];
}

void VTEngine::EnableProcessable(VTProcessableBase* p) { GetProcessableQueue(p->GetProcessableType()).Add(p); }

void VTEngine::ProcessQueue(s32 type, f32 dt) { GetProcessableQueue(type).Process(dt); }

void VTEngine::EmptyProcessableQueues() {
  for (s32 i = 0; i < m_queues.count(); ++i) {
    if (m_queues[i]) m_queues[i]->Clear();
  }
}

void VTEngine::RemoveProcessable(VTProcessableBase* p, s32 type) {
  // The whole engine goes: nothing is left to keep consistent.
  if (m_destroying) return;
  // Looks at the list directly, because GetProcessableQueue would create a queue just to remove
  // from it.
  if (type >= 0 && type < m_queues.count() && m_queues[type]) m_queues[type]->Remove(p);
  RemovePostLoadCallbacks(p);
}

void VTEngine::RemovePostLoadCallbacks(const void* object) {
  // Runs backwards, so that removeAt shifts only entries that have already been checked.
  for (s32 i = m_postLoadCallbacks.count() - 1; i >= 0; --i) {
    if (m_postLoadCallbacks[i].object() != object) continue;
    // While the callbacks are running, a removal would shift the entries still to come, so the
    // entry is emptied in place and m_postLoadEmptied records it.
    if (m_runningPostLoad) {
      m_postLoadCallbacks[i] = PostLoadCallback();
      m_postLoadEmptied = true;
    } else {
      m_postLoadCallbacks.removeAt(i);
    }
  }
}
