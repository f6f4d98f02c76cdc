#pragma once
// VTEngine: owns one set of engine objects. It allocates them, names and
// indexes them, keeps their connectors, runs the life-cycle passes over them
// in creation order, resets them in priority order and reads the skeleton
// that creates them (VTSkeleton.cpp).
//
// The engine is a block allocator with 65536-byte blocks and the terminator
// flag on: every object of the engine, each object's connector table and
// every load-time name is carved from the engine itself and released with
// it.
//
// Life of an engine: construction (classes registered) -> skeleton read
// (objects created without initialization, properties set, connections
// made) -> AddToLoadRepository -> resources loaded -> PreInitialize ->
// InitializeGeometry -> Initialize -> PostInitialize (reset order built) ->
// frames, resets, saves and loads -> destruction (DestroyGeometry, then
// every object destroyed in creation order, then all blocks released).
//
// An engine is used by one thread at a time and takes no locks.
#include "Engine/VTBlockAllocator.h"
#include "Engine/EngineServices.h"
#include "Engine/VTConnector.h"
#include "Engine/VTHash.h"
#include "Engine/VTMap.h"
#include "Engine/VTMultiMap.h"
#include "Engine/VTStr.h"

#include "rv/Delegate.h"
#include "rv/DynamicArray.h"
#include "rv/InputStream.h"
#include "rv/PureString.h"
#include "rv/Random.h"
#include "rv/Types.h"

class DataBufferIOHandler;
class ProcessableQueue;
class VTMemStat;
class VTProcessableBase;
class VTTarget;
class VTTextInputStream;
class VTResourceOwner;

// Type index -> objects of that class and of its subclasses (an object is
// entered once per class of its ancestry), in the order they were added.
class VTTypeManager : public VTMultiMap<s32, VTTarget*> {
 public:
  using Iterator = VTMultiMapIterator<VTTypeManager>;

  // The class name, or "<Unknown type>" for an index without a class.
  VTStr KeyToString(const s32& key) override;
  // The object's name.
  VTStr ValueToString(VTTarget* const& value) override;

  // One entry per class of the object's ancestry, keyed by its type index.
  void Register(VTTarget* object);
  // The objects of that class and its subclasses in the order they were
  // added; an unknown name yields nothing.
  Iterator GetIterator(const Rv::PureString& typeName);
  // The first of them, or null. With listOthers, the others are counted
  // (a diagnostic for classes expected once).
  VTTarget* GetSingleton(const Rv::PureString& typeName, bool listOthers = false);
};

// Interface name -> objects whose class implements it, in the order added.
class VTInterfaceMap : public VTMultiMap<VTStr, VTTarget*> {
 public:
  using Iterator = VTMultiMapIterator<VTInterfaceMap>;

  VTStr KeyToString(const VTStr& key) override { return key; }
  VTStr ValueToString(VTTarget* const& value) override;
};

// The name for objects that have none: n in base 52, least significant
// digit first, digits 'a'-'z' then 'A'-'Z' (0 "a", 51 "Z", 52 "ab"). The
// text lives in one static buffer that the next call overwrites.
Rv::PureString GenName(int n);

class VTEngine : public VTBlockAllocator {
 public:
  using PostLoadCallback = Rv::Delegate<void()>;

  static constexpr u32 kBlockSize = 65536;
  // Object indices and connector numbers are 16-bit, 0xFFFF meaning none;
  // the engine refuses objects and connectors beyond these counts.
  static constexpr s32 kMaxObjects = 65534;
  static constexpr s32 kMaxConnectors = 65534;
  // The skeleton readers reserve this many objects and short ids.
  static constexpr s32 kSkeletonReserve = 8192;

  // reserve: the expected number of objects (the table passes 10000);
  // objects, short ids and connectors are reserved for that many, the owner
  // table for a hundredth, the post-load callbacks for a tenth. hostValue is
  // kept for the derived class. Registers every engine class not registered
  // yet and randomizes the engine's generator.
  explicit VTEngine(s32 reserve = 10000, s32 hostValue = 0);
  // DestroyGeometry, then every object destroyed in creation order, then
  // the lists, the identifier and all blocks released.
  ~VTEngine() override;

  // --- Virtual operations; the table derives its frame from them.
  virtual VTStr GetID() const { return m_id; }
  // Time and total time to 0, then every object's Reset in reset order.
  virtual void Reset();
  // Each pass calls the object operation over all objects in creation
  // order (objects added during a pass are included).
  virtual void AddToLoadRepository(const Rv::PureString& path, const Rv::PureString& alternativePath);
  virtual void PreInitialize();
  virtual void InitializeGeometry();
  virtual void DestroyGeometry();
  virtual void Initialize();
  // The pass, then CreateResetList.
  virtual void PostInitialize();
  // Each object's Dump (the objects whose class overrides it), then the
  // engine's.
  virtual void DumpState();
  virtual void PreProcess(f32) {}
  virtual void Process(f32) {}
  virtual void PostProcess(f32) {}
  virtual bool CheckUserFlag(const VTStr&) { return false; }
  virtual void Dump() {}

  // --- Objects.
  // Gives the object the next index and enters it under the short id, in
  // the type index (unless its class sets noTypeIndex), in the interface
  // index and in the lists of the hooks its class overrides. False, and nothing entered, for a null object or an engine that
  // already holds kMaxObjects.
  bool AddObject(VTTarget* object, const VTStr& shortId);
  // VTTarget::Create, then the form above. Null when the class is unknown
  // or the engine is full (the object is then destroyed again).
  VTTarget* AddObject(const Rv::PureString& typeName, const VTStr& shortId, const VTStr& objectName,
                      bool initialize);
  // Null for "None" and for ids not entered; with two objects under one id,
  // either may be found.
  VTTarget* FindObjectByShortID(const Rv::PureString& id);
  // The first object with that name (linear search), or null.
  VTTarget* FindObjectByID(const Rv::PureString& name) const;
  // Null when i is not below the object count.
  VTTarget* GetObject(u32 i) const { return i < static_cast<u32>(m_objects.count()) ? m_objects[static_cast<s32>(i)] : nullptr; }
  s32 GetObjectCount() const { return m_objects.count(); }

  // --- Connectors, in the order the connections were made.
  // Appends the connector and returns its position; -1 when the engine
  // already holds kMaxConnectors.
  s32 AddConnector(const VTConnector& connector);
  // The null connector for a position not in the list.
  const VTConnector& GetConnector(u32 i) const {
    return i < static_cast<u32>(m_connectors.count()) ? m_connectors[static_cast<s32>(i)] : VTConnector::GetNullConnector();
  }
  s32 GetConnectorCount() const { return m_connectors.count(); }

  // --- Skeletons (VTSkeleton.cpp). Both read into an engine without
  // objects and connectors and create the objects without initializing
  // them. They return false on a malformed, inconsistent or truncated file
  // (what was read so far stays in the engine); the flag is not used.
  bool ParseBin(Rv::InputStream& stream, bool flag = true);
  bool ParseTxt(Rv::InputStream& stream, bool flag = true);
  // The type table of the text form: the first token of each line appended
  // until a line that starts with "]" and ")". False when the input ends
  // first or a line is too long.
  bool ParseTypes(VTTextInputStream& reader, Rv::DynamicArray<VTStr>& typeTable);

  // --- Processing queues (ProcessableQueue.h), one per queue type 0 to 8,
  // made on first use.
  ProcessableQueue& GetProcessableQueue(s32 type);
  // Adds p to the queue of its type (unless it is enabled or listed).
  void EnableProcessable(VTProcessableBase* p);
  // One pass of the queue of that type.
  void ProcessQueue(s32 type, f32 dt);
  // Every queue emptied: the listed processables are marked as not listed;
  // their enabled flags are kept.
  void EmptyProcessableQueues();
  // A processable of that queue type is being destroyed: it leaves its
  // queue and the post-load callbacks.
  void RemoveProcessable(VTProcessableBase* p, s32 type);

  // --- Saved state (VTEngineState.cpp). The buffer, little-endian:
  //   0   32 bytes  the instance hash (32 zero bytes when saved without)
  //   32  f32       the engine's time
  //   36  ...       every object's record (VTTarget::Save) in creation
  //                 order, for the engine's save version
  // Objects and connections are not saved; they come from the skeleton.
  //
  // A new save stamp, PreSave on every object, the hash and time, every
  // object's record, PostSave on every object. False when something did not
  // fit in the buffer (the save is incomplete).
  bool Save(DataBufferIOHandler& out, bool withHash);
  // A new save stamp, the processing queues emptied, PreLoad on every
  // object; the stored hash read and, with checkHash, compared with the
  // instance hash: a mismatch refuses the load (false) before any object is
  // read. Then the time (kept only with restoreTime), every object's
  // record, the post-load callbacks (also those added while they run), and
  // PostPostLoad on the objects whose PostLoad asked for it, ordered by
  // postLoadPriority (see VTSortedArray for the order of equal ones).
  // A buffer that ends early or holds inconsistent data is refused as
  // well (false), as soon as the object record it damages was read: the
  // objects read so far keep what was read, the queues stay empty, and the
  // caller must not use the state (it resets the table).
  bool Load(DataBufferIOHandler& in, bool checkHash, bool restoreTime);

  // SHA-256 over the registered classes in name order: for each its name,
  // then every property's name and signature, every slot's name and value
  // type, every signal's name and value type (the bytes of the strings
  // only). Changes with any class, member, member order or value type.
  VTHash GetEngineHash() const;
  // The engine hash's stream continued with, for each object in creation
  // order, its name and the low 16 bits of its type index (little-endian).
  // Kept until an object is added or the classes change.
  VTHash GetInstanceHash() const;
  // What decides the layout of a save of version v: old indices set for v
  // (VTTypeInitializer::SetOldIndices), then for every registered class and
  // every property saved in v its name and signature, then for every
  // object whose class is saved in v its name and its class name (v above
  // 5) or the low 16 bits of its class's old index (little-endian).
  VTHash GetSaveGameHash(u32 version) const;

  // Save-size statistics of every object (VTTarget::GetMemStats), in a
  // pass of their own (a new save stamp, as for a save).
  void GetMemStats(VTMemStat& stat, u32 version);

  // The passes of saves and loads call a hook only where the class
  // overrides it (VTTargetHook); the others' hooks do nothing. Each list
  // holds those objects in creation order.
  //
  // --- Reset order: a stable counting sort of the indices of the objects
  // whose class overrides Reset, by resetPriority (0 first), built by
  // PostInitialize.
  void CreateResetList();
  const Rv::DynamicArray<u16>& GetResetList() const { return m_resetList; }

  // --- Random numbers.
  // Stores the seed and seeds the engine's generator with it.
  void SetRandomSeed(s32 seed);
  s32 GetRandomSeed() const { return m_randomSeed; }
  Rv::GoodRandom& GetRandom() { return m_random; }
  // A fresh save stamp: one draw of the process-wide generator
  // (Rv::goodRandom), made at every save and load.
  u64 NewSaveStamp();
  u64 GetSaveStamp() const { return m_saveStamp; }
  // The number of the current save or load pass: every NewSaveStamp of any
  // engine gives a new one, counted process-wide, so that two passes never
  // share one (stamps are random and may repeat). Providers that keep data
  // for one pass (VTDynObjectPVP) tell passes apart by it.
  u64 GetPassNumber() const { return m_passNumber; }

  // --- Fields.
  void SetID(const VTStr& id) { m_id = id; }

  // The interfaces the engine's host offers its objects (EngineServices.h);
  // set while the engine is made, read by the objects without a cast.
  EngineServices& Services() { return m_services; }
  const EngineServices& Services() const { return m_services; }

  s32 GetHostValue() const { return m_hostValue; }
  s32 GetReserve() const { return m_reserve; }
  u32 GetSaveVersion() const { return m_saveVersion; }
  void SetSaveVersion(u32 version) { m_saveVersion = version; }
  f32 GetTime() const { return m_time; }
  void SetTime(f32 t) { m_time = t; }
  f32 GetTotalTime() const { return m_totalTime; }
  void SetTotalTime(f32 t) { m_totalTime = t; }
  bool GetLocalize() const { return m_localize; }
  void SetLocalize(bool on) { m_localize = on; }
  VTTypeManager& GetTypeManager() { return m_typeIndex; }
  VTInterfaceMap& GetInterfaceIndex() { return m_interfaceIndex; }
  // The objects whose class implements the interface, in the order added.
  VTInterfaceMap::Iterator GetInterfaceIterator(const Rv::PureString& interfaceName) {
    return VTInterfaceMap::Iterator(m_interfaceIndex, VTStr::Ref(interfaceName));
  }
  // Indexed by owner priority, null where no owner has it; the resource
  // owners maintain it.
  Rv::DynamicArray<VTResourceOwner*>& GetResourceOwners() { return m_resourceOwners; }
  void AddPostLoadCallback(const PostLoadCallback& callback) { m_postLoadCallbacks.add(callback); }
  // Removes the callbacks bound to that object (while the callbacks run,
  // they are emptied instead and dropped after the run).
  void RemovePostLoadCallbacks(const void* object);
  const Rv::DynamicArray<PostLoadCallback>& GetPostLoadCallbacks() const { return m_postLoadCallbacks; }
  // Whether the post-load callbacks of a load are running (the objects'
  // fields hold the loaded state).
  bool IsRunningPostLoad() const { return m_runningPostLoad; }

 private:
  void ReserveForSkeleton();
  void RunPostLoadCallbacks();

  EngineServices m_services;
  VTStr m_id;
  s32 m_hostValue;
  s32 m_reserve;
  u32 m_saveVersion = 0xFFFFFFFF;
  VTTypeManager m_typeIndex;
  Rv::DynamicArray<VTTarget*> m_objects;
  // The objects whose class overrides the hook, in creation order.
  struct HookedObjects {
    Rv::DynamicArray<VTTarget*> preSave;
    Rv::DynamicArray<VTTarget*> postSave;
    Rv::DynamicArray<VTTarget*> preLoad;
    Rv::DynamicArray<VTTarget*> postLoad;
    Rv::DynamicArray<VTTarget*> dump;
  };
  HookedObjects m_hooked;
  Rv::DynamicArray<u16> m_resetList;
  VTMap<VTStr, VTTarget*> m_shortIds;
  Rv::DynamicArray<VTConnector> m_connectors;
  VTInterfaceMap m_interfaceIndex;
  Rv::DynamicArray<VTResourceOwner*> m_resourceOwners;
  Rv::DynamicArray<PostLoadCallback> m_postLoadCallbacks;
  bool m_runningPostLoad = false;
  // A callback was emptied while they ran: the list is swept afterwards.
  bool m_postLoadEmptied = false;
  // Indexed by queue type; null until first used.
  Rv::DynamicArray<ProcessableQueue*> m_queues;
  // Set while the destructor destroys the objects.
  bool m_destroying = false;
  f32 m_time = 0.0f;
  f32 m_totalTime = 0.0f;
  u64 m_saveStamp = 0;
  // The instance hash and what it was computed for.
  mutable VTHash m_instanceHash;
  mutable s32 m_instanceHashObjects = -1;
  mutable u64 m_instanceHashGeneration = 0;
  // The save-game hash last computed and what it was computed for (a
  // table's saves and restores ask for it again and again).
  mutable VTHash m_saveGameHash;
  mutable u32 m_saveGameHashVersion = 0;
  mutable s32 m_saveGameHashObjects = -1;
  mutable u64 m_saveGameHashGeneration = 0;
  u64 m_passNumber = 0;
  bool m_localize = true;
  Rv::GoodRandom m_random;
  s32 m_randomSeed = 0;
};
