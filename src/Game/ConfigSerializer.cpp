/*
 * Turns a configuration tree into filled objects in two phases: entries are read in tree order,
 * then the references collected on the way are resolved. TopLevelEntry picks out constants and
 * passes object definitions on; FillObject registers an object under its path and hands its
 * entries to the matching properties. A property receives the serializer itself, so it can call
 * back for constants, nested objects and references, with m_Path naming the object being filled.
 * The loader at the end is separate and turns a file into a tree.
 */
#include "Game/ConfigSerializer.h"

#include "Game/GameLog.h"

#include "rv/TextFileMessages.h"

void cConfigSerializer::Reset() {
  // Empties the lists without destroying the objects they point to. Created objects from an
  // earlier run must be fetched before the next one starts.
  m_Objects.removeAll();
  m_Constants.removeAll();
  m_References.removeAll();
  m_Created.removeAll();
  m_Path = Rv::String();
}

cObjectPtr cConfigSerializer::GetCreatedObject(s32 i) const {
  cObjectPtr object;
  object.m_Object = m_Created[i].object;
  object.m_Class = m_Created[i].rti;
  return object;
}

Rv::PureString cConfigSerializer::GetValue(const Rv::ConfigValue& value) const {
  const Rv::PureString text = value.string();
  if (text.isNull() || text.isS64() || text.isFloat()) return text;
  // Searched from the newest entry back, so a constant defined twice yields its latest value. The
  // result is not looked up again: a constant whose text names another constant returns that name.
  for (s32 i = m_Constants.count() - 1; i >= 0; --i) {
    if (m_Constants[i].name == text) return m_Constants[i].value;
  }
  return text;
}

cObjectPtr cConfigSerializer::GetObject(const Rv::PureString& path) const {
  cObjectPtr object;
  for (const Named& named : m_Objects) {
    if (named.path == path) {
      object.m_Object = named.object;
      object.m_Class = named.rti;
      break;
    }
  }
  return object;
}

void cConfigSerializer::AddReference(void* owner, const cRTIProperty* property, const Rv::PureString& path) {
  Reference& reference = m_References.add();
  reference.owner = owner;
  // The path is made absolute here because m_Path names the owner only while it is being filled.
  // With m_Path "A:B", ":X" becomes "A:X" and "::X" becomes "X"; further colons leave the base
  // empty.
  reference.property = property;
  // Each leading ':' climbs one level from the owner's path.
  Rv::PureString rest = path;
  if (!rest.isEmpty() && rest[0] == ':') {
    Rv::PureString base = m_Path;
    while (!rest.isEmpty() && rest[0] == ':') {
      rest = rest.sub(1);
      const s32 colon = base.lastIndexOf(':');
      base = colon >= 0 ? base.sub(0, colon) : Rv::PureString("", 0);
    }
    if (base.isEmpty()) {
      reference.path = rest;
    } else {
      reference.path.format("%n:%n", base, rest);
    }
  } else {
    reference.path = path;
  }
}

void cConfigSerializer::ApplyEntries(const Rv::Config& entries, cObjectPtr object) {
  object.m_Class->Initialize();
  for (const Rv::ConfigNode& node : entries) {
    if (const cRTIProperty* property = object.m_Class->FindProperty(node.name)) {
      // Entries act in tree order, so a property named twice is serialized twice.
      property->Serialize(object.m_Object, node.value, *this);
    }
  }
}

void cConfigSerializer::FillObject(const Rv::PureString& name, const Rv::Config& entries, cObjectPtr object) {
  const Rv::String saved = m_Path;
  if (m_Path.isEmpty()) {
    m_Path = name;
  } else {
    m_Path.format("%n:%n", saved, name);
  }
  // The object is registered before its entries are applied, so a parent precedes its nested
  // objects in m_Objects, and GetObject returns the earliest of two equal paths.
  Named& named = m_Objects.add();
  named.path = m_Path;
  named.object = object.m_Object;
  named.rti = object.m_Class;
  ApplyEntries(entries, object);
  // Restores the parent's path, so that siblings read after a nested object are named under the
  // right owner.
  m_Path = saved;
}

void cConfigSerializer::ResolveReferences() {
  for (const Reference& reference : m_References) {
    const cObjectPtr target = GetObject(reference.path);
    if (target.IsNull()) {
      Game::log_game.write(Rv::logWarning, "configuration: no object %n", reference.path);
      // A missing target costs just this reference; the property is not called and the others
      // still resolve.
      continue;
    }
    reference.property->ResolveReference(reference.owner, target);
  }
  m_References.removeAll();
}

bool cConfigSerializer::TopLevelEntry(const Rv::ConfigNode& node) {
  if (node.value.isString()) {
    Constant& constant = m_Constants.add();
    constant.name = node.name;
    constant.value = node.value.string();
    return false;
  }
  if (!node.value.isStruct()) return false;
  if (node.name == Rv::PureString("Templates") || node.name == Rv::PureString("Includes")) {
    Game::log_game.write(Rv::logWarning, "configuration: %n are not read here", node.name);
    return false;
  }
  return true;
}

void cConfigSerializer::SerializeRoot(Rv::Config& config, void* object, cClassRTIBase* rti) {
  Reset();
  for (const Rv::ConfigNode& node : config) {
    if (!TopLevelEntry(node)) continue;
    cObjectPtr root;
    root.m_Object = object;
    root.m_Class = rti;
    FillObject(node.name, *node.value.structure(), root);
    Named& created = m_Created.add();
    created.path = node.name;
    created.object = object;
    created.rti = rti;
    // Stopping here also means that constants placed after the first object definition are not
    // recorded.
    break;
  }
  ResolveReferences();
}

void cConfigSerializer::Create(Rv::Config& config) {
  Reset();
  for (const Rv::ConfigNode& node : config) {
    if (!TopLevelEntry(node)) continue;
    const Rv::Config& entries = *node.value.structure();
    Rv::PureString className;
    // "Class" is taken literally, while "Type" may name a constant defined earlier in the tree. A
    // "Class" entry that is not a string falls through to "Type".
    if (const Rv::ConfigValue* value = entries.find(Rv::PureString("Class")); value && value->isString()) {
      className = value->string();
    } else if (const Rv::ConfigValue* type = entries.find(Rv::PureString("Type"))) {
      className = GetValue(*type);
    }
    cClassRTIBase* rti = className.isNull() ? nullptr : cClassRTIRegistry::GetInstance().Find(className);
    if (!rti) {
      Game::log_game.write(Rv::logWarning, "configuration: %n has no known class", node.name);
      continue;
    }
    rti->Initialize();
    cObjectPtr object = rti->CreateObject();
    if (object.IsNull()) continue;
    FillObject(node.name, entries, object);
    // m_Created takes top-level objects alone, whereas m_Objects also holds whatever nested ones
    // FillObject registers.
    Named& created = m_Created.add();
    created.path = node.name;
    created.object = object.m_Object;
    created.rti = object.m_Class;
  }
  ResolveReferences();
}

s32 cGUIDefaultConfigLoader::TryLoadConfig(const Rv::PureString& path, Rv::Config*& out, Rv::FileSystem* fs) {
  out = nullptr;
  Rv::FileSystem* system = fs ? fs : Rv::fileSystem;
  if (!system || !system->exists(path)) return 1;
  Rv::TextFileMessages messages;
  Rv::Config* config = new Rv::Config();
  if (!config->eloadFromFile(path, messages, system)) {
    delete config;
    return 1;
  }
  // Messages reject the file even though parsing succeeded, so a caller given 0 has a tree that
  // raised none. That tree is the caller's to free through ReleaseConfig.
  if (!messages.isEmpty()) {
    delete config;
    return 2;
  }
  out = config;
  return 0;
}
