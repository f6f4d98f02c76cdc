#include "Engine/VTTargetDesc.h"

#include "rv/StaticArray.h"

VTTargetDesc::VTTargetDesc() {
  for (s32 i = 0; i < kInterfaceSlots; ++i) interfaceCasts[i] = &NullInterfaceCastFunction;
}

void VTTargetDesc::CopyFrom(const VTTargetDesc& base) {
  if (&base == this) return;
  registeredFlag = base.registeredFlag;
  index = base.index;
  oldIndex = base.oldIndex;
  versionFrom = base.versionFrom;
  versionTo = base.versionTo;
  name = base.name;
  className = base.className;
  processQueue = base.processQueue;
  isAbstract = base.isAbstract;
  noTypeIndex = base.noTypeIndex;
  factory = base.factory;
  allowedSizes = base.allowedSizes;
  maxVariantSize = base.maxVariantSize;
  ancestry = base.ancestry;
  slots = base.slots;
  signals = base.signals;
  properties = base.properties;
  interfaces = base.interfaces;
  propertyGroups = base.propertyGroups;
  for (s32 i = 0; i < kInterfaceSlots; ++i) interfaceCasts[i] = base.interfaceCasts[i];
  hooks = base.hooks;
  savedProperties = base.savedProperties;
  savedInEveryVersion = base.savedInEveryVersion;
}

void VTTargetDesc::ListSavedProperties() {
  savedProperties.removeAll();
  bool plain = (hooks & kVTHookSerializable) == 0 && versionFrom == 0 && versionTo == 0xFFFFFFFF;
  for (s32 i = 0; i < properties.count(); ++i) {
    const VTPropertyDesc& p = properties[i];
    if (!p.provider || !p.IsSaved()) continue;
    savedProperties.add(static_cast<u16>(i));
    if (p.groupIndex >= 0 || p.versionFrom != 0 || p.versionTo != 0xFFFFFFFF) plain = false;
  }
  savedInEveryVersion = plain;
}

void VTTargetDesc::GroupProperties(const char* lead, const char* follower) {
  propertyGroups.add(PropertyPair{VTStr::Ref(lead), VTStr::Ref(follower)});
}

// Display, save and hash order, computed over the registration order
// (registrationIndex r: bases first, then the class's own properties).
// Every property starts with the key r x 1001. For each pair in order, the
// base B is the registration index of the lead group's first property
// x 1000 (-1 when the class has none), and the k-th member of the follower
// group (k = 0, 1, ... in registration order) gets the key
// B + k x 1000 + its own registration index. Sorting by key puts member k of
// each follower right behind member k of the lead, followers in the order of
// their registration.
//
// The keys come from the registration order rather than from the current
// order, so that a subclass, which inherits its base's already sorted list
// and groups, arrives at the same interleaving for the inherited members.
void VTTargetDesc::SortProperties() {
  if (propertyGroups.isEmpty()) return;
  const s32 n = properties.count();
  struct Key {
    s64 key;
    s32 registration;
    s32 position;
  };
  // Positions in registration order.
  Rv::DynamicArray<Key> keys;
  keys.reserve(n);
  for (s32 i = 0; i < n; ++i) keys.add(Key{0, properties[i].registrationIndex, i});
  if (n > 1) {
    keys.quickSort(0, n - 1, [](const Key& a, const Key& b) {
      return a.registration < b.registration ? -1 : (a.registration > b.registration ? 1 : 0);
    });
  }
  for (s32 i = 0; i < n; ++i) keys[i].key = static_cast<s64>(keys[i].registration) * 1001;

  for (const PropertyPair& pair : propertyGroups) {
    s64 base = -1;
    for (s32 i = 0; i < n; ++i) {
      if (properties[keys[i].position].groupName == pair.lead) {
        base = static_cast<s64>(keys[i].registration) * 1000;
        break;
      }
    }
    s64 k = 0;
    for (s32 i = 0; i < n; ++i) {
      if (properties[keys[i].position].groupName == pair.follower) {
        keys[i].key = base + k * 1000 + keys[i].registration;
        ++k;
      }
    }
  }

  // Equal keys keep registration order, so the result does not depend on
  // the sort.
  if (n > 1) {
    keys.quickSort(0, n - 1, [](const Key& a, const Key& b) {
      if (a.key != b.key) return a.key < b.key ? -1 : 1;
      return a.registration < b.registration ? -1 : (a.registration > b.registration ? 1 : 0);
    });
  }
  Rv::DynamicArray<VTPropertyDesc> sorted;
  sorted.reserve(n);
  for (s32 i = 0; i < n; ++i) {
    sorted.add(properties[keys[i].position]);
    sorted.last().index = i;
  }
  properties = static_cast<Rv::DynamicArray<VTPropertyDesc>&&>(sorted);
}

void VTTargetDesc::Deinit() {
  if (registeredFlag) *registeredFlag = false;
  allowedSizes = Rv::DynamicArray<s32>();
  ancestry = Rv::DynamicArray<VTTargetDesc*>();
  slots = Rv::DynamicArray<VTSlotDesc>();
  signals = Rv::DynamicArray<VTSignalDesc>();
  properties = Rv::DynamicArray<VTPropertyDesc>();
  interfaces = Rv::DynamicArray<VTStr>();
  propertyGroups = Rv::DynamicArray<PropertyPair>();
  savedProperties = Rv::DynamicArray<u16>();
  savedInEveryVersion = false;
  for (s32 i = 0; i < kInterfaceSlots; ++i) interfaceCasts[i] = &NullInterfaceCastFunction;
}

s32 VTTargetDesc::FindProperty(const Rv::PureString& memberName) const {
  for (s32 i = 0; i < properties.count(); ++i) {
    if (properties[i].name == memberName) return i;
  }
  return -1;
}

s32 VTTargetDesc::FindSlot(const Rv::PureString& memberName) const {
  for (s32 i = 0; i < slots.count(); ++i) {
    if (slots[i].name == memberName) return i;
  }
  return -1;
}

s32 VTTargetDesc::FindSignal(const Rv::PureString& memberName) const {
  for (s32 i = 0; i < signals.count(); ++i) {
    if (signals[i].name == memberName) return i;
  }
  return -1;
}

bool VTTargetDesc::HasInterface(const Rv::PureString& interfaceName) const {
  for (s32 i = 0; i < interfaces.count(); ++i) {
    if (interfaces[i] == interfaceName) return true;
  }
  return false;
}
