#pragma once
// Class descriptors: every engine class describes itself with one static
// VTTargetDesc (its registered name, factory, properties, slots, signals,
// run-time interfaces, variant sizes and save versions). Skeleton files
// create objects by class name and address members by name; saved state
// walks the properties in descriptor order. Descriptors are built by the
// class registrations (VTRegistration.h) and read-only afterwards.
#include "Engine/Interface.h"
#include "Engine/VTAccessor.h"
#include "Engine/VTStr.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/Types.h"

class VTEngine;
class VTTarget;
class VTPropertyValueProviderBase;

// Property flags: 0 not saved; 2 saved with the engine state and counted in
// the savegame hash; 3 saved and marked as run-time state (bit 0 is read by
// nothing).
inline constexpr s32 kVTNotSaved = 0;
inline constexpr s32 kVTSaved = 2;
inline constexpr s32 kVTSavedState = 3;

// The object hooks (VTTarget's virtual PreSave ... IsPropertySerializable)
// a class overrides, found when it registers. The engine's save, load,
// dump and reset passes visit only the objects whose class has the hook:
// the others' hooks do nothing.
enum VTTargetHook : u32 {
  kVTHookPreSave = 1u << 0,
  kVTHookPostSave = 1u << 1,
  kVTHookPreLoad = 1u << 2,
  kVTHookPostLoad = 1u << 3,
  kVTHookReset = 1u << 4,
  kVTHookDump = 1u << 5,
  kVTHookSerializable = 1u << 6,
  kVTHookAll = (1u << 7) - 1
};

struct VTPropertyDesc {
  // Position in the class's property list (renumbered by SortProperties).
  s32 index = -1;
  // The base name: the name itself for a single property, the common stem
  // of a numbered group ("Item" for Item0, Item1, ...).
  VTStr groupName;
  // Member number within the group; -1 for single properties.
  s32 groupIndex = -1;
  VTStr name;
  VTSetter setter;
  VTGetter getter;
  // Owned by the registration statement that made the property, shared by
  // the members of a numbered group and by subclasses.
  VTPropertyValueProviderBase* provider = nullptr;
  // The provider's default value (its storage stays where it is), or null
  // to ask the provider.
  const void* defaultValue = nullptr;
  s32 flags = 0;
  // The provider's signature, taken when the descriptor was built.
  VTStr signature;
  // Save versions in which the property is saved; 0..0xFFFFFFFF: always.
  u32 versionFrom = 0;
  u32 versionTo = 0xFFFFFFFF;
  // Position in the order of registration (bases first), kept by
  // SortProperties.
  s32 registrationIndex = -1;
  // Registered with a default of the class's own over its field's
  // (VT_PROP_DEFAULT), which set-up applies.
  bool ownDefault = false;

  bool IsSaved() const { return (flags & kVTSaved) != 0; }
};

// An input of a class: a handler called with a pointer to the delivered
// value.
struct VTSlotDesc {
  s32 index = -1;
  VTStr groupName;
  s32 groupIndex = -1;
  VTStr name;
  VTSetter setter;
  // "void", "bool", "Rv::s64", "float", "VTUcs2", ... (VTTypeWords.h);
  // a "void" slot takes no value and accepts every signal.
  VTStr valueType;
};

// An output of a class.
struct VTSignalDesc {
  s32 index = -1;
  VTStr groupName;
  s32 groupIndex = -1;
  VTStr name;
  VTStr valueType;
};

// Group names for SortProperties: the follower's members go behind the
// lead's members of the same number.
struct PropertyPair {
  VTStr lead;
  VTStr follower;
};

class VTTargetDesc {
 public:
  using Factory = VTTarget* (*)(VTEngine* engine, VTTargetDesc* desc, s32 variantSize, const VTStr& name,
                                bool initialize);
  using InterfaceCast = InterfaceBase* (*)(VTTarget* target);
  static constexpr s32 kInterfaceSlots = InterfaceBase::kMaxInterfaces;

  // Empty arrays, index and old index 0, versions 0..0xFFFFFFFF, abstract,
  // every cast slot null-casting.
  VTTargetDesc();

  // The class's own "registered" flag.
  bool* registeredFlag = nullptr;
  // Position in the name-sorted registry: the type index.
  s32 index = 0;
  // Index under an older save version (SetOldIndices); -1 when the class
  // did not exist then.
  s32 oldIndex = 0;
  // Save versions in which objects of the class are saved.
  u32 versionFrom = 0;
  u32 versionTo = 0xFFFFFFFF;
  // The registered class name (skeletons use it).
  VTStr name;
  // The C++ class that registered under the name (for messages).
  const char* className = "";
  // The processing queue of a processable class (VTProcessableType), -1
  // for the others.
  s32 processQueue = -1;
  // Null for classes that cannot be instantiated.
  Factory factory = nullptr;
  bool isAbstract = true;
  // Objects of the class are not entered in the engine's type index.
  bool noTypeIndex = false;
  // The variant sizes the class accepts; the first is the default.
  Rv::DynamicArray<s32> allowedSizes;
  // The largest variant size an object of the class gets: a larger size in
  // a class name is cut down to it when the object is set up (classes with
  // a fixed number of numbered slots).
  s32 maxVariantSize = 0xFFFF;
  // From the topmost registered base down to the class itself.
  Rv::DynamicArray<VTTargetDesc*> ancestry;
  Rv::DynamicArray<VTSlotDesc> slots;
  Rv::DynamicArray<VTSignalDesc> signals;
  Rv::DynamicArray<VTPropertyDesc> properties;
  // Names of the run-time interfaces the class implements.
  Rv::DynamicArray<VTStr> interfaces;
  Rv::DynamicArray<PropertyPair> propertyGroups;
  // Indexed by interface id.
  InterfaceCast interfaceCasts[kInterfaceSlots];
  // The hooks the class overrides (VTTargetHook bits); every hook for a
  // descriptor not built by a registration.
  u32 hooks = kVTHookAll;
  // Worked out once the class registered (ListSavedProperties): the
  // positions of the properties that have a provider and the saved bit, in
  // property order, and whether they are the saved ones of every save
  // version and variant size (no version range on the class or on any of
  // them, no numbered member, the class's own IsPropertySerializable not
  // overridden), so that a record's properties need no further test.
  Rv::DynamicArray<u16> savedProperties;
  bool savedInEveryVersion = false;

  static InterfaceBase* NullInterfaceCastFunction(VTTarget*) { return nullptr; }

  // Step 2 of a registration: everything from the base class's descriptor.
  void CopyFrom(const VTTargetDesc& base);

  // Replaces the allowed sizes; the first becomes the default.
  template <class... S>
  void SetMultiSizes(S... sizes) {
    allowedSizes.removeAll();
    (allowedSizes.add(static_cast<s32>(sizes)), ...);
  }
  void GroupProperties(const char* lead, const char* follower);
  // Orders the properties by the property groups (see the .cpp file) and
  // renumbers them; nothing happens without groups. A subclass's own sort
  // keeps the order of the properties it inherits.
  void SortProperties();
  // Fills savedProperties and savedInEveryVersion from the properties.
  void ListSavedProperties();
  // Unregistered state: the flag cleared, all arrays released, the cast
  // slots reset.
  void Deinit();

  // Positions by full name (linear search), or -1.
  s32 FindProperty(const Rv::PureString& memberName) const;
  s32 FindSlot(const Rv::PureString& memberName) const;
  s32 FindSignal(const Rv::PureString& memberName) const;
  // True when the class implements the interface of that name.
  bool HasInterface(const Rv::PureString& interfaceName) const;
  // The first allowed size, or 0.
  s32 GetDefaultSize() const { return allowedSizes.isEmpty() ? 0 : allowedSizes[0]; }
};
