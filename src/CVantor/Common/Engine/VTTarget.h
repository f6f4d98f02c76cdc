#pragma once
// VTTarget: the base of every engine object. An object knows its engine,
// its class descriptor, its name and its variant size, carries life-cycle
// flags that make each initialization step run once, and owns a table that
// maps each of its signals to the connector serving it.
//
// Objects are carved from their engine's blocks (or, for pooled classes,
// from their class pool) by the class factory, and are never freed one by
// one: VTTarget's operator delete does nothing, so the deleting destructor
// only destroys. Classes declare and register themselves as VTRegistration.h
// shows.
//
// This header also holds the registry side of the classes (root
// descriptor, registration, lookups by name and index).
//
// Class names may carry a variant size (see ParseTypeName): "PauserX4"
// creates an object of class "PauserX" with variant size 4. Numbered
// members whose group index is at least the object's variant size are not
// in use: they are not saved, hashed or printed.
//
// Signals: each object maps its signals to connectors of its engine
// (VTConnector.h). Raising signal s with value v:
//
//   Raise(handle, v);   // typed (VTRegistration.h)
//
// Another object's signal is raised through a typed reference resolved at
// load (VTSignalRef.h). The raise by index and untyped value, RaiseSignal,
// is the engine's own: the typed raises and references stand on it.
#include "Engine/Interface.h"
#include "Engine/VTConnector.h"
#include "Engine/ObjectPool.h"
#include "Engine/VTBlockAllocator.h"
#include "Engine/VTStr.h"
#include "Engine/VTSignal.h"
#include "Engine/VTTargetDesc.h"
#include "Engine/VTTypeWords.h"

#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

#include <cstddef>
#include <new>
#include <type_traits>

class DataBufferIOHandler;
namespace Rv {
class Log;
}
class VTEngine;
class VTMemStat;
class VTTypeMap;

// Refused connections are reported here.
extern Rv::Log log_connections;

class VTTarget {
  friend class VTSignalRefBase;
  // The engine tests' raise by index (tests/support).
  friend struct VTTargetTestAccess;

 public:
  // initFlags bits.
  static constexpr u8 kPreInitialized = 1;
  static constexpr u8 kGeometryInitialized = 2;
  static constexpr u8 kInitialized = 4;
  static constexpr u8 kPostInitialized = 8;

  VTTarget();
  virtual ~VTTarget();
  VTTarget(const VTTarget&) = delete;
  VTTarget& operator=(const VTTarget&) = delete;

  // The memory belongs to the engine's blocks or to a class pool (pooled
  // classes bring their pool's operator delete in, see ObjectPool.h).
  static void operator delete(void*) {}

  // --- Life cycle; the defaults do nothing.
  virtual void AddToLoadRepository() {}
  virtual void PreInitialize() {}
  virtual void InitializeGeometry() {}
  virtual void DestroyGeometry() {}
  virtual void Initialize() {}
  virtual void PostInitialize() {}
  virtual void PreSave() {}
  virtual void PostSave() {}
  virtual void PreLoad() {}
  // Saved state (VTTargetState.cpp). The record of an object for save
  // version v: a bitmask of ceil(N / 8) bytes, N the number of properties
  // saved in v (bit b, value 1 << (b % 8) of byte b / 8, for the b-th of
  // them in property order), then the value of each property whose bit is
  // set, in its provider's saved form. A bit is set when the value differs
  // from the provider's default. Classes may append data of their own
  // (calling the base first).
  virtual void Save(DataBufferIOHandler& out, u32 version);
  // Reads a record: a set bit loads the value into the property's storage,
  // a clear one sets the property to its default, so every saved property
  // is restored. Mask bytes missing at the end of the buffer count as clear
  // bits. Nothing is read in a version outside the class's range.
  virtual void Load(DataBufferIOHandler& in, u32 version);
  // Save-size statistics: the child of stat named after the class counts
  // the object and its mask bytes; below it, a child per property counts
  // the bytes of each value that differs from its default. Nodes missing
  // from the tree are added.
  virtual void GetMemStats(VTMemStat& stat, u32 version);
  // True when the object wants a post-post-load call.
  virtual bool PostLoad() { return false; }
  virtual void PostPostLoad() {}
  // By default: the saved bit (value 2) of the property's flags.
  virtual bool IsPropertySerializable(const VTPropertyDesc& property) { return property.IsSaved(); }
  virtual void Reset() {}
  virtual void Dump() {}

  // --- Creation.
  // The block allocator the next object is carved from; every factory sets
  // it to its engine first.
  static VTBlockAllocator* m_Allocator;
  static void* AllocateMemory(u32 size) { return m_Allocator->AllocateMemory(size); }
  static VTBlockAllocator* EngineAllocator(VTEngine* engine);

  // The factory of class T (VT_REGISTER makes T::Create from it): memory
  // from the engine's blocks, or from T's pool for pooled classes, then
  // InitTarget. Null for classes that cannot be instantiated.
  template <class T>
  static VTTarget* CreateObject(VTEngine* engine, VTTargetDesc* desc, s32 variantSize, const VTStr& name,
                                bool initialize) {
    if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) {
      return nullptr;
    } else {
      static_assert(alignof(T) <= 16, "over-aligned engine class");
      void* memory;
      if constexpr (std::is_base_of_v<PooledObject<T>, T>) {
        memory = PooledObject<T>::GetObjectPool().Alloc(static_cast<int>(sizeof(T)));
      } else {
        m_Allocator = EngineAllocator(engine);
        memory = m_Allocator->AllocateAligned(static_cast<u32>(sizeof(T)), alignof(T) < 4 ? 4u : alignof(T));
      }
      // Value-initialized: the fields that are no property (copies kept for
      // a reset) start at zero, texts empty, counted pointers null.
      T* object = ::new (memory) T();
      return InitTarget(engine, object, desc, variantSize, name, initialize);
    }
  }

  // Setup, then with initialize the pre-initialization, initialization and
  // post-initialization steps. Returns the object.
  static VTTarget* InitTarget(VTEngine* engine, VTTarget* object, VTTargetDesc* desc, s32 variantSize,
                              const VTStr& name, bool initialize);
  // Stores engine, descriptor, a copy of the name and the variant size (cut
  // down to the class's maxVariantSize),
  // carves the connector table (every signal unconnected) and sets every
  // property to its provider's default, in property order.
  void Setup(VTEngine* engine, VTTargetDesc* desc, s32 variantSize, const VTStr& name);
  // While set (on the one thread that creates objects), Setup leaves the
  // properties as the constructor left them instead of applying the
  // registered defaults: for the check that the two agree.
  static inline bool s_SetupKeepsConstructedValues = false;

  // The object of the class named typeName (a registered name, possibly
  // with a variant size, see FindType), set up with the name and, with
  // initialize, taken through its initialization steps. Null when no
  // instantiable class has that name.
  static VTTarget* Create(VTEngine* engine, const Rv::PureString& typeName, const VTStr& objectName,
                          bool initialize);
  // The class for a name and the variant size it gives: the registered
  // class named typeName itself, else its generic name, else its base name
  // (ParseTypeName); a size of 0 becomes the class's default size. False
  // when no class has any of the names, or the size does not fit 16 bits.
  static bool FindType(const Rv::PureString& typeName, VTTargetDesc*& desc, s32& variantSize);
  // Splits a class name around its variant size. With x the position of the
  // last 'X' (not counting one at position 0) and digits after it:
  //   "PauserX4"        base "Pauser",  generic "PauserX",  size 4
  //   "StateX8Data"     base "StateData", generic "StateDataX", size 8
  //   "DiverterX"       base = generic = the name, size 0 (no digits)
  // Without such an 'X', trailing digits are the size: "Lamp8" gives base
  // = generic = "Lamp", size 8. Sizes above 2^31 - 1 saturate.
  static void ParseTypeName(const Rv::PureString& typeName, VTStr& baseName, VTStr& genericName, s32& variantSize);

  // Each runs its step only once.
  void CheckPreInitialized();
  void CheckGeometryInitialized();
  void CheckInitialized();
  void CheckPostInitialized();
  // Runs DestroyGeometry only after InitializeGeometry, and clears the bit.
  void CheckGeometryDestroyed();

  // Holders (VTPtr) count themselves; the last one destroys the object.
  // The count is a byte: code that hands out holders for data it reads
  // keeps them below kMaxHolders (what is left is for temporaries).
  static constexpr s32 kMaxHolders = 120;
  void AddRef() { ++m_refCount; }
  s32 RemoveRef();

  // --- Properties.
  // Property i (i must be valid).
  const VTPropertyDesc& GetProperty(u32 i) const { return m_desc->properties[static_cast<s32>(i)]; }
  // The storage of property i through its getter, or null when i is out of
  // range.
  void* GetPropertyPointer(u32 i);
  // Positions by full name, or -1; the flag has no effect.
  s32 FindProperty(const Rv::PureString& name, bool flag = false) const;
  s32 FindSignal(const Rv::PureString& name, bool flag = false) const;
  s32 FindSlot(const Rv::PureString& name, bool flag = false) const;
  // Every property (or each for which IsPropertySerializable holds) to its
  // provider's default.
  void SetPropertiesToDefault(bool onlySaved);
  // True when a member of that group index is in use at the object's
  // variant size (single members, index -1, always are).
  bool IsMemberInUse(s32 groupIndex) const { return groupIndex < static_cast<s32>(m_variantSize); }

  // --- Saved properties.
  // At most this many properties of a class are saved (the mask of a
  // record is at most 128 bytes); registration stops the program beyond.
  static constexpr s32 kMaxSavedProperties = 1024;
  // Saved in version v: IsPropertySerializable(p), the property in use at
  // the object's variant size, the saved bit set, and v within the class's
  // and the property's version ranges.
  bool IsPropertySerializable(const VTPropertyDesc& p, u32 version);
  // Without an object: the saved bit and both version ranges.
  static bool IsPropertySerializableStatic(const VTTargetDesc* desc, const VTPropertyDesc& p, u32 version);
  // The number of properties saved in v.
  s32 GetSerializableProprtyNum(u32 version);
  // Their positions in property order (at most kMaxSavedProperties);
  // returns their number.
  s32 CollectSerializable(u32 version, u16* positions);

  // --- Text form.
  // "[Class]Name = \n{\n", a "Property = value\n" line for every property
  // in use, then "}\n".
  Rv::String ToString();
  // The object named by the head of a text form: "[Class]Name =" (one
  // blank before '='), created with initialization; the property lines are
  // not read. Null when the head is not of that shape or the class is
  // unknown.
  static VTTarget* Parse(VTEngine* engine, const Rv::PureString& text);

  // --- Signals, slots and connections.
  // The connector serving the signal; the shared null connector when the
  // signal is out of range or not connected. Never null.
  const VTConnector& GetConnection(u32 signal) const;
  // A copy of signal descriptor i; out of range: an empty one with index
  // and group index -1.
  VTSignalDesc GetSignal(u32 i) const;
  // A copy of slot descriptor i bound to this object; out of range: an
  // empty one with index and group index -1 and a null handler.
  VTSlotDesc GetSlot(u32 i);
  // Raises a signal declared with VT_SIGNAL / VT_SIGNALS (VTRegistration.h):
  // the value is always of the signal's registered type.
  template <class T>
  void Raise(const VTSignal<T>& signal, const std::type_identity_t<T>& value) {
    RaiseSignal(signal.index, &value);
  }
  // A signal without a value delivers the address of a 32-bit zero.
  void Raise(const VTSignal<VTVoid>& signal) {
    static constexpr u32 kNone = 0;
    RaiseSignal(signal.index, &kNone);
  }

  // What a connection attempt did.
  enum class ConnectResult {
    // The signal now delivers to the slot.
    kConnected,
    // The value types differ (and the slot takes a value): a connector that
    // delivers nothing keeps the connection's number, the signal stays as
    // it was, and one log line names both ends.
    kRefused,
    // Nothing was added: an index out of range, a missing object or
    // engine, or an engine that holds kMaxConnectors.
    kFailed
  };
  // True when a signal of type signalType may deliver to a slot of type
  // slotType: equal types, a slot that takes no value ("void"), or a pair
  // allowed with AllowConnection.
  static bool AreConnectable(const Rv::PureString& signalType, const Rv::PureString& slotType);
  // Lets signals of one value type reach slots of another whose values
  // share its representation (a pointer to an interface kind and to the
  // kind derived from it, each held in a record of its own name). The
  // library that declares both types allows the pair while its classes
  // register; both texts live as long as the program. A pair allowed twice
  // counts once; at most kMaxConnectionPairs pairs.
  static constexpr s32 kMaxConnectionPairs = 16;
  static void AllowConnection(const char* signalType, const char* slotType);
  // Connects the source's signal to the target's slot: a new connector in
  // the source's engine, which from now on serves that signal alone (an
  // earlier connection of the signal stays in the engine's list, unused).
  // The connector is entered at its actual position in the engine's list;
  // connectorIndex, the position the caller expects, is not needed for it.
  // Every way of connecting (both skeleton forms, by descriptor, name or
  // index) goes through this one.
  static ConnectResult ConnectChecked(VTTarget* source, const VTSignalDesc& signal, VTTarget* target,
                                      const VTSlotDesc& slot, u32 connectorIndex);
  // True only for kConnected.
  static bool Connect(VTTarget* source, const VTSignalDesc& signal, VTTarget* target, const VTSlotDesc& slot,
                      u32 connectorIndex);
  // By member names (unknown names connect nothing) and by indices.
  static bool Connect(VTTarget* source, const Rv::PureString& signal, VTTarget* target, const Rv::PureString& slot,
                      u32 connectorIndex);
  static bool Connect(VTTarget* source, u32 signal, VTTarget* target, u32 slot, u32 connectorIndex);
  static ConnectResult ConnectChecked(VTTarget* source, u32 signal, VTTarget* target, u32 slot, u32 connectorIndex);

  // --- Run-time interfaces: null when the class does not implement I.
  template <class I>
  I* GetInterface() {
    if (!m_desc) return nullptr;
    InterfaceBase* p = m_desc->interfaceCasts[Interface<I>::StaticGetInterfaceID()](this);
    return static_cast<I*>(p);
  }

  // --- Fields.
  VTEngine* GetEngine() const { return m_engine; }
  VTTargetDesc* GetDesc() const { return m_desc; }
  const VTStr& GetName() const { return m_name; }
  u8 GetInitFlags() const { return m_initFlags; }
  s8 GetRefCount() const { return m_refCount; }
  u8 GetPostLoadPriority() const { return m_postLoadPriority; }
  u8 GetResetPriority() const { return m_resetPriority; }
  u16 GetVariantSize() const { return m_variantSize; }
  u16 GetObjectIndex() const { return m_objectIndex; }
  void SetObjectIndex(u16 index) { m_objectIndex = index; }
  u16* GetConnectors() const { return m_connectors; }
  s32 GetSignalCount() const { return m_signalCount; }

  // --- Class registry.
  // The root descriptor: empty name, no members, never registered.
  static VTTargetDesc* GetDescStatic();
  // Sets the class's flag, sorts its properties, appends the descriptor to
  // its own ancestry and adds it to the registry. A second class under a
  // registered name is a programming error: the program stops, naming both.
  static void RegisterTarget(VTTargetDesc* desc);
  static VTTypeMap& GetRegistry();
  // The registered class of that exact name, or null.
  static VTTargetDesc* FindDesc(const Rv::PureString& name);
  // Its type index, or -1.
  static s32 FindTypeIndex(const Rv::PureString& name);
  // True when a descriptor of the ancestry has that name.
  static bool IsInstanceOf(const VTTargetDesc* desc, const Rv::PureString& name);
  // The descriptor whose oldIndex is i, or null.
  static VTTargetDesc* GetTypeByOldIndex(s32 i);

 private:
  // Raises signal s with the value at `value`, which must be of s's value
  // type: what the typed raises above and the signal references stand on.
  void RaiseSignal(u32 signal, const void* value) { GetConnection(signal)._Call(this, value); }

 protected:
  VTEngine* m_engine = nullptr;
  VTTargetDesc* m_desc = nullptr;
  u8 m_initFlags = 0;
  s8 m_refCount = 0;
  u8 m_postLoadPriority = 0;
  u8 m_resetPriority = 128;
  u16 m_variantSize = 0;
  u16 m_objectIndex = 0xFFFF;
  VTStr m_name;
  // One entry per signal: the connector's index in the engine, 0xFFFF when
  // the signal is not connected.
  u16* m_connectors = nullptr;
  s32 m_signalCount = 0;
};
