// Saving and loading the engine's state, and the three state hashes.
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTEngine.h"
#include "Engine/VTSortedArray.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTypeRegistry.h"

namespace {

// The post-post-load order: ascending postLoadPriority.
struct PostLoadOrder {
  // The casts make the subtraction signed: priorities 1 and 3 give -2, so the object with priority
  // 1 comes first.
  static s32 Compare(VTTarget* const& a, VTTarget* const& b) {
    return static_cast<s32>(a->GetPostLoadPriority()) - static_cast<s32>(b->GetPostLoadPriority());
  }
};

// Sorts the registry before walking it, so the hash does not depend on the order in which classes
// were registered. Both the engine hash and the instance hash start with this stream.
void AddClassStream(VTHash& hash) {
  VTTypeMap& registry = VTTarget::GetRegistry();
  registry.Sort();
  for (s32 i = 0; i < registry.GetCount(); ++i) {
    const VTTargetDesc* desc = registry.GetValue(i);
    hash.Add(desc->name);
    for (s32 k = 0; k < desc->properties.count(); ++k) {
      hash.Add(desc->properties[k].name);
      hash.Add(desc->properties[k].signature);
    }
    for (s32 k = 0; k < desc->slots.count(); ++k) {
      hash.Add(desc->slots[k].name);
      hash.Add(desc->slots[k].valueType);
    }
    for (s32 k = 0; k < desc->signals.count(); ++k) {
      hash.Add(desc->signals[k].name);
      hash.Add(desc->signals[k].valueType);
    }
  }
}

}  // namespace

bool VTEngine::Save(DataBufferIOHandler& out, bool withHash) {
  NewSaveStamp();
  for (s32 i = 0; i < m_hooked.preSave.count(); ++i) m_hooked.preSave[i]->PreSave();
  // Without a hash a default one is still written, which keeps the time at offset 32 in both
  // cases.
  const VTHash hash = withHash ? GetInstanceHash() : VTHash();
  hash.Write(out);
  out.Write_float(m_time);
  for (s32 i = 0; i < m_objects.count(); ++i) m_objects[i]->Save(out, m_saveVersion);
  for (s32 i = 0; i < m_hooked.postSave.count(); ++i) m_hooked.postSave[i]->PostSave();
  // Overflow is only tested here, so PostSave has run on its objects even when the save is
  // incomplete.
  return !out.HasOverflowed();
}

// A refused load undoes nothing: the queues are already empty and PreLoad has run, while the
// callbacks, PostLoad and PostPostLoad are skipped.
bool VTEngine::Load(DataBufferIOHandler& in, bool checkHash, bool restoreTime) {
  NewSaveStamp();
  EmptyProcessableQueues();
  for (s32 i = 0; i < m_hooked.preLoad.count(); ++i) m_hooked.preLoad[i]->PreLoad();
  VTHash stored;
  // Read even when checkHash is off, because the time follows it in the buffer.
  stored.Read(in);
  if (checkHash && VTHash::Compare(stored, GetInstanceHash()) != 0) return false;
  const f32 time = in.Read_float();
  if (in.HasReadError()) return false;
  if (restoreTime) m_time = time;
  // This loop relies on the order and save version Save used; it reads nothing that would match a
  // record to its object.
  for (s32 i = 0; i < m_objects.count(); ++i) {
    m_objects[i]->Load(in, m_saveVersion);
    // Tested after each object so that the next one does not start reading from a damaged
    // position.
    if (in.HasReadError()) return false;
  }
  // Runs only once all objects are read, so a callback may look at any object's loaded fields.
  RunPostLoadCallbacks();
  VTSortedArray<VTTarget*, PostLoadOrder> postLoad;
  // Two phases: every PostLoad has returned before the first PostPostLoad starts.
  for (s32 i = 0; i < m_hooked.postLoad.count(); ++i) {
    if (m_hooked.postLoad[i]->PostLoad()) postLoad.Insert(m_hooked.postLoad[i]);
  }
  for (s32 i = 0; i < postLoad.GetCount(); ++i) postLoad[i]->PostPostLoad();
  return true;
}

// The callbacks stay registered after the run and are called again by the next load.
void VTEngine::RunPostLoadCallbacks() {
  // Re-read the count each step: callbacks may add callbacks. A copy is
  // called, as the list may grow while it runs; callbacks of objects
  // destroyed meanwhile are emptied and dropped afterwards.
  const bool nested = m_runningPostLoad;
  m_runningPostLoad = true;
  for (s32 i = 0; i < m_postLoadCallbacks.count(); ++i) {
    const PostLoadCallback callback = m_postLoadCallbacks[i];
    callback();
  }
  m_runningPostLoad = nested;
  // A nested run leaves the sweep to the outermost one, whose loop index would no longer fit if
  // entries were removed beneath it.
  if (nested || !m_postLoadEmptied) return;
  m_postLoadEmptied = false;
  // Walks backwards so that a removal does not move entries still to be tested.
  for (s32 i = m_postLoadCallbacks.count() - 1; i >= 0; --i) {
    if (!m_postLoadCallbacks[i].isBound()) m_postLoadCallbacks.removeAt(i);
  }
}

VTHash VTEngine::GetEngineHash() const {
  VTHash hash;
  AddClassStream(hash);
  return hash;
}

VTHash VTEngine::GetInstanceHash() const {
  const u64 generation = VTTarget::GetRegistry().GetGeneration();
  // The stored count starts at -1, which no real count equals, so the first call always computes.
  if (m_instanceHashObjects == m_objects.count() && m_instanceHashGeneration == generation) return m_instanceHash;
  VTHash hash;
  AddClassStream(hash);
  for (s32 i = 0; i < m_objects.count(); ++i) {
    const VTTarget* object = m_objects[i];
    hash.Add(object->GetName());
    hash.AddU16(object->GetDesc() ? static_cast<u32>(object->GetDesc()->index) : 0xFFFFu);
  }
  m_instanceHash = hash;
  m_instanceHashObjects = m_objects.count();
  m_instanceHashGeneration = generation;
  return hash;
}

VTHash VTEngine::GetSaveGameHash(u32 version) const {
  // Done before the cache test, so the old indices are set for this version even when the stored
  // hash is returned.
  VTTypeInitializer::Get().SetOldIndices(version);
  const u64 generation = VTTarget::GetRegistry().GetGeneration();
  // Only one version is remembered: asking for 5, 6 and 5 again computes three times.
  if (m_saveGameHashObjects == m_objects.count() && m_saveGameHashVersion == version &&
      m_saveGameHashGeneration == generation) {
    return m_saveGameHash;
  }
  VTHash hash;
  VTTypeMap& registry = VTTarget::GetRegistry();
  for (s32 i = 0; i < registry.GetCount(); ++i) {
    const VTTargetDesc* desc = registry.GetValue(i);
    for (s32 k = 0; k < desc->properties.count(); ++k) {
      const VTPropertyDesc& p = desc->properties[k];
      // Slots, signals and properties not saved in this version stay out, so changing them leaves
      // this hash alone.
      if (!VTTarget::IsPropertySerializableStatic(desc, p, version)) continue;
      hash.Add(p.name);
      hash.Add(p.signature);
    }
  }
  for (s32 i = 0; i < m_objects.count(); ++i) {
    const VTTarget* object = m_objects[i];
    const VTTargetDesc* desc = object->GetDesc();
    // Both bounds are inclusive: with versionFrom 3 and versionTo 7, versions 3 and 7 count, 2 and
    // 8 do not.
    if (!desc || version < desc->versionFrom || version > desc->versionTo) continue;
    hash.Add(object->GetName());
    if (version > 5) {
      hash.Add(desc->name);
    } else {
      hash.AddU16(static_cast<u32>(desc->oldIndex));
    }
  }
  m_saveGameHash = hash;
  m_saveGameHashVersion = version;
  m_saveGameHashObjects = m_objects.count();
  m_saveGameHashGeneration = generation;
  return hash;
}

// Must not be called in the middle of a save or load, as the new pass number would split that pass
// in two.
void VTEngine::GetMemStats(VTMemStat& stat, u32 version) {
  // A pass of its own, like a save, for the providers that count passes.
  NewSaveStamp();
  for (s32 i = 0; i < m_objects.count(); ++i) m_objects[i]->GetMemStats(stat, version);
}
