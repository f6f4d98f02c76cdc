/*
 * Implements the base of the engine's objects: a registry of class descriptors, creation by class
 * name, staged initialization, a text form, and signal-to-slot connections. Creation parses the
 * type name, looks up a descriptor and calls its factory; InitTarget then binds the object to its
 * engine and descriptor before running the stages. Objects read their properties, signals and
 * slots through the shared descriptor, while each holds its own table of connector indices into
 * the engine. The registry and the table of connectable value types are process-wide.
 */
#include "Engine/VTTarget.h"

#include "Engine/VTEngine.h"
#include "Engine/VTPoolThreadCheck.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTTypeRegistry.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/Log.h"
#include "rv/Unreachable.h"

Rv::Log log_connections(Rv::log, "connections", Rv::logNotice);

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal digits as a number, saturated at 2^31 - 1.
s32 digitsValue(const Rv::PureString& digits) {
  // The value is checked after each digit, so the 64-bit accumulator cannot overflow however long
  // the digit run is.
  s64 value = 0;
  for (s32 i = 0; i < digits.length(); ++i) {
    value = value * 10 + (digits[i] - '0');
    if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
  }
  return static_cast<s32>(value);
}

void append(Rv::DynamicArray<char>& out, const Rv::PureString& text) {
  for (s32 i = 0; i < text.length(); ++i) out.add(text[i]);
}

}  // namespace

VTBlockAllocator* VTTarget::m_Allocator = nullptr;

VTTarget::VTTarget() = default;

VTTarget::~VTTarget() {
  // The connector table came from the engine's allocator, so the pointer is dropped here and not
  // freed.
  m_connectors = nullptr;
  m_signalCount = 0;
  m_name.Clear();
}

// The implicit conversion to the base class needs the complete VTEngine type, which is included
// here.
VTBlockAllocator* VTTarget::EngineAllocator(VTEngine* engine) { return engine; }

// Setup has to come first, because the stages may rely on the engine, descriptor and default
// values it sets. Geometry initialization is not among the stages run here; it has its own check.
VTTarget* VTTarget::InitTarget(VTEngine* engine, VTTarget* object, VTTargetDesc* desc, s32 variantSize,
                               const VTStr& name, bool initialize) {
  object->Setup(engine, desc, variantSize, name);
  if (initialize) {
    object->CheckPreInitialized();
    object->CheckInitialized();
    object->CheckPostInitialized();
  }
  return object;
}

void VTTarget::Setup(VTEngine* engine, VTTargetDesc* desc, s32 variantSize, const VTStr& name) {
  m_engine = engine;
  m_desc = desc;
  m_name = name;
  // Clamping to the class maximum comes before the narrowing to 16 bits.
  if (variantSize > desc->maxVariantSize) variantSize = desc->maxVariantSize;
  m_variantSize = static_cast<u16>(variantSize);
  m_signalCount = desc->signals.count();
  m_connectors = nullptr;
  // Without an engine the signal count is still set but the table stays null, so users of the
  // table test both.
  if (m_signalCount > 0 && engine) {
    m_connectors = static_cast<u16*>(engine->AllocateMemory(2 * static_cast<u32>(m_signalCount)));
    // 0xFFFF marks a signal with no connection; GetConnection turns it into the null connector.
    for (s32 i = 0; i < m_signalCount; ++i) m_connectors[i] = 0xFFFF;
  }
  for (s32 i = 0; i < desc->properties.count(); ++i) {
    const VTPropertyDesc& p = desc->properties[i];
    // Defaults go through the property setters, after the engine, name and connector table are in
    // place, so a setter can already use them.
    if (p.provider && !s_SetupKeepsConstructedValues) p.setter._Call(this, p.provider->GetDefaultValue());
  }
}

// The flag makes repeated calls harmless. It is set after the hook returns, so during the hook the
// stage still counts as not done; the other stages work the same way.
void VTTarget::CheckPreInitialized() {
  if (m_initFlags & kPreInitialized) return;
  PreInitialize();
  m_initFlags |= kPreInitialized;
}

void VTTarget::CheckGeometryInitialized() {
  if (m_initFlags & kGeometryInitialized) return;
  InitializeGeometry();
  m_initFlags |= kGeometryInitialized;
}

void VTTarget::CheckInitialized() {
  if (m_initFlags & kInitialized) return;
  Initialize();
  m_initFlags |= kInitialized;
}

void VTTarget::CheckPostInitialized() {
  if (m_initFlags & kPostInitialized) return;
  PostInitialize();
  m_initFlags |= kPostInitialized;
}

// Runs the destroy hook only if geometry was initialized, then clears the flag so that geometry
// can be initialized again later.
void VTTarget::CheckGeometryDestroyed() {
  if (!(m_initFlags & kGeometryInitialized)) return;
  DestroyGeometry();
  m_initFlags = static_cast<u8>(m_initFlags & ~kGeometryInitialized);
}

s32 VTTarget::RemoveRef() {
  // The count is kept in a local because the member no longer exists once the object has deleted
  // itself. The caller must not touch the object after a result of 0.
  const s32 count = --m_refCount;
  if (count == 0) delete this;
  return count;
}

void* VTTarget::GetPropertyPointer(u32 i) {
  // The index is unsigned, so a -1 from FindProperty becomes a huge value and gives null here.
  if (!m_desc || i >= static_cast<u32>(m_desc->properties.count())) return nullptr;
  return m_desc->properties[static_cast<s32>(i)].getter._Call(this);
}

s32 VTTarget::FindProperty(const Rv::PureString& name, bool) const { return m_desc ? m_desc->FindProperty(name) : -1; }

s32 VTTarget::FindSignal(const Rv::PureString& name, bool) const { return m_desc ? m_desc->FindSignal(name) : -1; }

s32 VTTarget::FindSlot(const Rv::PureString& name, bool) const { return m_desc ? m_desc->FindSlot(name) : -1; }

void VTTarget::SetPropertiesToDefault(bool onlySaved) {
  if (!m_desc) return;
  for (s32 i = 0; i < m_desc->properties.count(); ++i) {
    const VTPropertyDesc& p = m_desc->properties[i];
    if (!p.provider) continue;
    // With onlySaved set, properties that are not serializable keep their current values.
    if (onlySaved && !IsPropertySerializable(p)) continue;
    p.setter._Call(this, p.provider->GetDefaultValue());
  }
}

// --- Class registry.

VTTargetDesc* VTTarget::GetDescStatic() {
  // A function-local static is constructed on first use, so static initializers elsewhere can ask
  // for the root descriptor in any order.
  static VTTargetDesc root;
  return &root;
}

void VTTarget::RegisterTarget(VTTargetDesc* desc) {
  VTPoolThreadCheck::Check();
  s32 saved = 0;
  for (s32 i = 0; i < desc->properties.count(); ++i) saved += desc->properties[i].IsSaved() ? 1 : 0;
  if (saved > kMaxSavedProperties) Rv::unreachable("an engine class with more than 1024 saved properties");
  // The clash check precedes the changes to the descriptor and the registry. Finding the same
  // descriptor under its name is not a clash; a different one stops the program with both class
  // names in the message.
  const VTTargetDesc* existing = FindDesc(desc->name);
  if (existing && existing != desc) {
    Rv::EmbeddedString<512> message;
    message.format("engine class name \"%n\" registered by both %n and %n", desc->name,
                   Rv::PureString(existing->className), Rv::PureString(desc->className));
    // The message is copied out to add the terminating zero; the extra byte beyond 512 is for it.
    char text[513];
    const s32 n = message.length();
    for (s32 i = 0; i < n; ++i) text[i] = message.view()[i];
    text[n] = 0;
    Rv::unreachable(text);
  }
  if (desc->registeredFlag) *desc->registeredFlag = true;
  desc->SortProperties();
  desc->ListSavedProperties();
  // The class joins its own ancestry, which is why IsInstanceOf also accepts the object's exact
  // class.
  desc->ancestry.add(desc);
  GetRegistry().Add(desc->name, desc);
  GetRegistry().Changed();
}

VTTypeMap& VTTarget::GetRegistry() {
  // Never destroyed, like the descriptors it lists.
  static VTTypeMap* registry = new VTTypeMap();
  return *registry;
}

VTTargetDesc* VTTarget::FindDesc(const Rv::PureString& name) {
  // Ref builds the lookup key over the caller's text, so a search takes no pool cell.
  return GetRegistry().FindValue(VTStr::Ref(name), nullptr);
}

s32 VTTarget::FindTypeIndex(const Rv::PureString& name) {
  const VTTargetDesc* desc = FindDesc(name);
  return desc ? desc->index : -1;
}

bool VTTarget::IsInstanceOf(const VTTargetDesc* desc, const Rv::PureString& name) {
  if (!desc) return false;
  for (s32 i = 0; i < desc->ancestry.count(); ++i) {
    if (desc->ancestry[i]->name == name) return true;
  }
  return false;
}

VTTargetDesc* VTTarget::GetTypeByOldIndex(s32 i) {
  VTTypeMap& registry = GetRegistry();
  // A linear scan; if several classes share an old index, the first in registry order wins.
  for (s32 k = 0; k < registry.GetCount(); ++k) {
    if (registry.GetValue(k)->oldIndex == i) return registry.GetValue(k);
  }
  return nullptr;
}

// --- Creation by class name.

void VTTarget::ParseTypeName(const Rv::PureString& typeName, VTStr& baseName, VTStr& genericName,
                             s32& variantSize) {
  // Splits a type name at its last 'X'. "GridX12" gives base "Grid", generic "GridX" and size 12;
  // "GridX12Row" gives "GridRow", "GridRowX" and 12. An 'X' at position 0 does not count as a
  // separator, so "X12" falls through to the trailing-digit case.
  const s32 n = typeName.length();
  const s32 x = typeName.lastIndexOf('X');
  if (x >= 1) {
    s32 end = x + 1;
    while (end < n && isDigit(typeName[end])) ++end;
    const s32 digits = end - x - 1;
    // An 'X' without digits after it is part of the name: "GridX" stays whole in both outputs,
    // with size 0.
    if (digits == 0) {
      baseName.Set(typeName);
      genericName.Set(typeName);
      variantSize = 0;
      return;
    }
    variantSize = digitsValue(typeName.sub(x + 1, digits));
    const Rv::PureString stem = typeName.sub(0, x);
    if (end == n) {
      baseName.Set(stem);
      genericName.Set(typeName.sub(0, x + 1));
      return;
    }
    // stem + suffix, and stem + suffix + "X".
    const Rv::PureString suffix = typeName.sub(end);
    const u32 length = static_cast<u32>(stem.length() + suffix.length());
    VTStr generic;
    // One byte more than stem and suffix, for the closing 'X'.
    generic.Set(nullptr, length + 1);
    // The handle's own new text.
    char* bytes = const_cast<char*>(generic.GetText());
    for (s32 i = 0; i < stem.length(); ++i) bytes[i] = stem[i];
    for (s32 i = 0; i < suffix.length(); ++i) bytes[stem.length() + i] = suffix[i];
    bytes[length] = 'X';
    // The base name is the same text without the 'X'. It is copied out before generic is moved
    // from, while bytes still belongs to it.
    baseName.Set(bytes, length);
    genericName = static_cast<VTStr&&>(generic);
    return;
  }
  s32 start = n;
  while (start > 0 && isDigit(typeName[start - 1])) --start;
  // Without a usable 'X', trailing digits are the size: "Slot12" gives "Slot" and 12, and "Slot"
  // gives size 0. Base and generic names are then equal.
  variantSize = start < n ? digitsValue(typeName.sub(start)) : 0;
  baseName.Set(typeName.sub(0, start));
  genericName.Set(baseName);
}

bool VTTarget::FindType(const Rv::PureString& typeName, VTTargetDesc*& desc, s32& variantSize) {
  VTStr baseName;
  VTStr genericName;
  s32 size = 0;
  ParseTypeName(typeName, baseName, genericName, size);
  // The most specific name wins: the full name, then the generic form, then the base. A class
  // registered as "Slot12" is found directly, yet the size parsed from its name is still 12.
  VTTargetDesc* found = FindDesc(typeName);
  if (!found) found = FindDesc(genericName);
  if (!found) found = FindDesc(baseName);
  // Variant sizes are stored in 16 bits, so larger ones are refused. Oversized digit runs were
  // saturated and not wrapped, so they fail here too. The outputs are left untouched on failure.
  if (!found || size > 0xFFFF) return false;
  // A size of 0 means none was given, so "GridX0" also gets the class default.
  if (size == 0) size = found->GetDefaultSize();
  desc = found;
  variantSize = size;
  return true;
}

VTTarget* VTTarget::Create(VTEngine* engine, const Rv::PureString& typeName, const VTStr& objectName,
                           bool initialize) {
  VTTargetDesc* desc = nullptr;
  s32 variantSize = 0;
  // A class without a factory can be found by name but not created, and gives null.
  if (!FindType(typeName, desc, variantSize) || !desc->factory) return nullptr;
  return desc->factory(engine, desc, variantSize, objectName, initialize);
}

// --- Text form.

Rv::String VTTarget::ToString() {
  Rv::DynamicArray<char> text;
  text.reserve(256);
  append(text, "[");
  if (m_desc) append(text, m_desc->name);
  append(text, "]");
  append(text, m_name);
  append(text, " = \n{\n");
  if (m_desc) {
    for (s32 i = 0; i < m_desc->properties.count(); ++i) {
      const VTPropertyDesc& p = m_desc->properties[i];
      // A property is left out when its group is not in use, when it has no provider, or when its
      // getter returns null.
      if (!IsMemberInUse(p.groupIndex) || !p.provider) continue;
      const void* value = p.getter._Call(this);
      if (!value) continue;
      append(text, p.name);
      append(text, " = ");
      // Owned text, released at once (nothing is left in the engine's blocks).
      append(text, p.provider->ToString(nullptr, value));
      append(text, "\n");
    }
  }
  append(text, "}\n");
  return Rv::String(text.items(), text.count());
}

VTTarget* VTTarget::Parse(VTEngine* engine, const Rv::PureString& text) {
  const s32 b = text.firstIndexOf(']');
  const s32 e = text.firstIndexOf('=');
  // Expects the header that ToString writes, "[Class]name = ". The bound on e leaves room for a
  // name of length 0 and the character before '='.
  if (!engine || b < 1 || text[0] != '[' || e < b + 2) return nullptr;
  const VTStr className = engine->Allocate(text.sub(1, b - 1));
  // For "[Timer]t1 = ", b is 6 and e is 10, so the name starts at 7 with length 2; the extra 1 in
  // the subtraction drops the space before '='. The property lines after the header are not read.
  const VTStr objectName = engine->Allocate(text.sub(b + 1, e - b - 2));
  return Create(engine, className, objectName, true);
}

// --- Signals, slots and connections.

const VTConnector& VTTarget::GetConnection(u32 signal) const {
  if (signal >= static_cast<u32>(m_signalCount) || !m_connectors || !m_engine) return VTConnector::GetNullConnector();
  const u16 index = m_connectors[signal];
  if (index == 0xFFFF) return VTConnector::GetNullConnector();
  return m_engine->GetConnector(index);
}

VTSignalDesc VTTarget::GetSignal(u32 i) const {
  // An index out of range gives a descriptor with index -1, which ConnectChecked rejects, so
  // callers need no range check of their own.
  if (!m_desc || i >= static_cast<u32>(m_desc->signals.count())) {
    VTSignalDesc none;
    none.index = -1;
    none.groupIndex = -1;
    return none;
  }
  return m_desc->signals[static_cast<s32>(i)];
}

VTSlotDesc VTTarget::GetSlot(u32 i) {
  if (!m_desc || i >= static_cast<u32>(m_desc->slots.count())) {
    VTSlotDesc none;
    none.index = -1;
    none.groupIndex = -1;
    return none;
  }
  // The descriptor is copied before its setter is bound to this object; binding the shared one
  // would redirect the slot for other objects of the class.
  VTSlotDesc slot = m_desc->slots[static_cast<s32>(i)];
  slot.setter.object = this;
  return slot;
}

namespace {

// The value-type pairs allowed beside equal types (AllowConnection).
struct ConnectionPairs {
  // Entry i of both arrays forms one pair, and only entries below count are valid.
  const char* signalType[VTTarget::kMaxConnectionPairs] = {};
  const char* slotType[VTTarget::kMaxConnectionPairs] = {};
  s32 count = 0;
};

ConnectionPairs& AllowedPairs() {
  static ConnectionPairs pairs;
  return pairs;
}

}  // namespace

void VTTarget::AllowConnection(const char* signalType, const char* slotType) {
  ConnectionPairs& pairs = AllowedPairs();
  const Rv::PureString signal(signalType);
  const Rv::PureString slot(slotType);
  // A pair already listed returns before the capacity check, so repeating it is harmless even when
  // the table is full.
  for (s32 i = 0; i < pairs.count; ++i) {
    if (signal == Rv::PureString(pairs.signalType[i]) && slot == Rv::PureString(pairs.slotType[i])) return;
  }
  if (pairs.count >= kMaxConnectionPairs) Rv::unreachable("too many value-type pairs allowed to connect");
  // The pointers are stored, not the text, so the strings must outlive the table; literals do.
  pairs.signalType[pairs.count] = signalType;
  pairs.slotType[pairs.count] = slotType;
  ++pairs.count;
}

bool VTTarget::AreConnectable(const Rv::PureString& signalType, const Rv::PureString& slotType) {
  // A void slot accepts a signal of any type. The reverse does not hold: a void signal needs a
  // void slot or a listed pair. Pairs also work in one direction, from signal to slot.
  if (slotType == Rv::PureString(VTValueType<VTVoid>::kName) || signalType == slotType) return true;
  const ConnectionPairs& pairs = AllowedPairs();
  for (s32 i = 0; i < pairs.count; ++i) {
    if (signalType == Rv::PureString(pairs.signalType[i]) && slotType == Rv::PureString(pairs.slotType[i])) return true;
  }
  return false;
}

VTTarget::ConnectResult VTTarget::ConnectChecked(VTTarget* source, const VTSignalDesc& signal, VTTarget* target,
                                                 const VTSlotDesc& slot, u32) {
  if (!source || !target || signal.index < 0 || slot.index < 0) return ConnectResult::kFailed;
  if (signal.index >= source->m_signalCount || !source->m_connectors || !source->m_engine) return ConnectResult::kFailed;
  if (!target->m_desc || slot.index >= target->m_desc->slots.count()) return ConnectResult::kFailed;
  const bool typesMatch = AreConnectable(signal.valueType, slot.valueType);
  VTConnector connector;
  // On a type mismatch the connector is still added, with a null target, so a refused connection
  // also takes an entry in the engine.
  connector.target = typesMatch ? target : nullptr;
  connector.signal = static_cast<u16>(signal.index);
  connector.slot = static_cast<u16>(slot.index);
  const s32 at = source->m_engine->AddConnector(connector);
  if (at < 0) return ConnectResult::kFailed;
  if (!typesMatch) {
    log_connections.write(Rv::logError, "Connection refused: %n.%n (%n) to %n.%n (%n)", source->m_name, signal.name,
                          signal.valueType, target->m_name, slot.name, slot.valueType);
    return ConnectResult::kRefused;
  }
  // Reached only on success, so a refused or failed attempt leaves the signal's earlier connection
  // in place. A signal holds one index, and a new connection replaces the old one.
  source->m_connectors[signal.index] = static_cast<u16>(at);
  return ConnectResult::kConnected;
}

bool VTTarget::Connect(VTTarget* source, const VTSignalDesc& signal, VTTarget* target, const VTSlotDesc& slot,
                       u32 connectorIndex) {
  return ConnectChecked(source, signal, target, slot, connectorIndex) == ConnectResult::kConnected;
}

bool VTTarget::Connect(VTTarget* source, const Rv::PureString& signal, VTTarget* target, const Rv::PureString& slot,
                       u32 connectorIndex) {
  if (!source || !target) return false;
  // Names are resolved to indices through each object's own descriptor; an unknown signal or slot
  // name gives false before anything is added to the engine.
  const s32 si = source->FindSignal(signal);
  const s32 sl = target->FindSlot(slot);
  if (si < 0 || sl < 0) return false;
  return Connect(source, source->GetSignal(static_cast<u32>(si)), target, target->GetSlot(static_cast<u32>(sl)),
                 connectorIndex);
}

bool VTTarget::Connect(VTTarget* source, u32 signal, VTTarget* target, u32 slot, u32 connectorIndex) {
  return ConnectChecked(source, signal, target, slot, connectorIndex) == ConnectResult::kConnected;
}

VTTarget::ConnectResult VTTarget::ConnectChecked(VTTarget* source, u32 signal, VTTarget* target, u32 slot,
                                                 u32 connectorIndex) {
  if (!source || !target) return ConnectResult::kFailed;
  // Out-of-range indices become descriptors with index -1 and end as kFailed in the descriptor
  // overload.
  return ConnectChecked(source, source->GetSignal(signal), target, target->GetSlot(slot), connectorIndex);
}
