/*
 * Turns a parsed configuration into objects: top-level strings become named constants, and
 * top-level structs become templates, includes or objects. An object is made or handed in, pushed
 * on the path and indexed, filled from its template and then from its own entries, post-serialised
 * and popped. m_Path holds the colon-separated path of the object being filled, and error texts,
 * child entries and relative references are built from it. References are collected while reading
 * and resolved at the end, so they may name objects that come later. Constants and templates point
 * into the loaded configurations, which must stay loaded until then.
 */
#include "GUI/RTISystem/ConfigSerializer.h"

#include "GUI/GUILog.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/TextFileMessages.h"

cGUIConfigLoader* gGUIConfigLoader = nullptr;

namespace {

// Templates and Includes are reserved for structs at the top level of a configuration. Template,
// Class and Type are looked up inside an object definition.
const Rv::PureString kTemplates("Templates");
const Rv::PureString kIncludes("Includes");
const Rv::PureString kTemplate("Template");
const Rv::PureString kClass("Class");
const Rv::PureString kType("Type");

// Appends ":" (unless the path is empty) and the name; false when the
// result would not fit.
template <class P>
bool appendComponent(P& path, const Rv::PureString& name) {
  // The length is worked out before a byte is written, so a refused name leaves the path as it
  // was. "A" plus "B" needs 1 + 1 + 1 = 3 bytes and gives "A:B"; an empty path takes the name
  // without a colon.
  const s32 start = path.count();
  const s32 length = start + (start > 0 ? 1 : 0) + name.length();
  if (length > P::kCapacity) return false;
  char* bytes = path.writableData();
  s32 at = start;
  if (start > 0) bytes[at++] = ':';
  for (s32 i = 0; i < name.length(); ++i) bytes[at++] = name[i];
  path.setCount(length);
  return true;
}

u32 hashOf(const Rv::PureString& text) {
  u32 hash = 2166136261u;
  // The cast to u8 keeps bytes above 127 from being sign-extended into the upper bits of the hash.
  for (s32 i = 0; i < text.length(); ++i) hash = (hash ^ u8(text[i])) * 16777619u;
  return hash;
}

// The messages without their last line feed.
Rv::PureString trimmed(const Rv::String& text) {
  s32 n = text.length();
  while (n > 0 && text[n - 1] == '\n') --n;
  return text.sub(0, n);
}

}  // namespace

// Loaders

Rv::Config* cGUIConfigLoader::LoadConfig(const Rv::PureString& path, Rv::FileSystem* fs) {
  // The result code is dropped here. A caller that must tell an unreadable file from one with
  // parser messages calls TryLoadConfig itself.
  Rv::Config* config = nullptr;
  TryLoadConfig(path, config, fs);
  return config;
}

// Returns 0 with a new configuration in out, 1 when there is no file system, no such file or the
// load fails, and 2 when the load succeeds but leaves messages. On 1 and 2 out stays null and
// m_LastMessages holds the reason, which the serializer puts into its own error text.
s32 cGUIDefaultConfigLoader::TryLoadConfig(const Rv::PureString& path, Rv::Config*& out, Rv::FileSystem* fs) {
  out = nullptr;
  m_LastMessages = Rv::String();
  Rv::FileSystem* system = fs ? fs : Rv::fileSystem;
  if (!system || !system->exists(path)) {
    m_LastMessages = Rv::PureString("no such file");
    return 1;
  }
  Rv::TextFileMessages messages(path);
  auto* config = new Rv::Config();
  if (!config->eloadFromFile(path, messages, system)) {
    m_LastMessages = trimmed(messages.text());
    delete config;
    return 1;
  }
  if (!messages.isEmpty()) {
    m_LastMessages = trimmed(messages.text());
    delete config;
    return 2;
  }
  out = config;
  return 0;
}

// cConfigSerializer

cConfigSerializer::cConfigSerializer() = default;

cConfigSerializer::~cConfigSerializer() { ReleaseFiles(); }

// Forgets the previous run but does not destroy the objects it created: m_Created and m_Objects
// hold plain pairs of pointers. The default path is kept, so a folder set before Create still
// applies to it.
void cConfigSerializer::Reset() {
  m_Stack.removeAll();
  m_Objects.removeAll();
  m_ObjectIndex.removeAll();
  m_PathPool.removeAll();
  m_Constants.removeAll();
  m_Templates.removeAll();
  m_References.removeAll();
  m_Created.removeAll();
  m_Path.setCount(0);
  ReleaseFiles();
  m_Files.removeAll();
  m_FileStack.removeAll();
  m_Root = cObjectPtr();
  m_RootMode = false;
  m_RootDone = false;
  m_Errors = 0;
}

// Gives the included configurations back to the loader. Constants and templates read from them
// point into their values, so this may run only when no more lookups follow.
void cConfigSerializer::ReleaseFiles() {
  for (Rv::Config* config : m_Included) Loader().ReleaseConfig(*config);
  m_Included.removeAll();
}

// A folder that does not fit is dropped as a whole instead of being cut, since a cut folder would
// lead includes to wrong files.
void cConfigSerializer::SetDefaultPath(const Rv::PureString& path) {
  if (!m_DefaultPath.set(path)) {
    GUI::log_gui.write(Rv::logWarning, "%n: the folder is longer than %n bytes; includes are read as named", path,
                       kNameCapacity);
    m_DefaultPath.setCount(0);
  }
}

// Counts the error and reports it without stopping the read. The file named is the innermost one
// being read, the top of m_FileStack. With the path "Window:Panel" and the entry "Width" the text
// reads "file: Window:Panel:Width: what".
void cConfigSerializer::Error(const Rv::PureString& entry, const Rv::PureString& what) const {
  ++m_Errors;
  const Rv::PureString file =
      m_FileStack.count() > 0 ? Rv::PureString(m_Files[m_FileStack[m_FileStack.count() - 1]]) : Rv::PureString("configuration");
  if (entry.isEmpty()) {
    GUI::log_gui.write(Rv::logWarning, "%n: %n", file, what);
  } else if (m_Path.count() == 0) {
    GUI::log_gui.write(Rv::logWarning, "%n: %n: %n", file, entry, what);
  } else {
    GUI::log_gui.write(Rv::logWarning, "%n: %n:%n: %n", file, m_Path.view(), entry, what);
  }
}

void cConfigSerializer::Create(const Rv::PureString& path) {
  Reset();
  m_Files.add(Rv::String(path));
  m_FileStack.add(0);
  // Without a folder set by the caller, includes are looked up beside this file. The cut falls
  // after the last '|', '/' or '\\': "data/gui/main.cfg" has its last '/' at 8, so the folder is
  // "data/gui/". A path with none of them leaves the folder empty.
  const bool setDefault = m_DefaultPath.count() == 0;
  if (setDefault) {
    s32 cut = path.lastIndexOf('|');
    if (path.lastIndexOf('/') > cut) cut = path.lastIndexOf('/');
    if (path.lastIndexOf('\\') > cut) cut = path.lastIndexOf('\\');
    if (cut >= 0) SetDefaultPath(path.sub(0, cut + 1));
  }
  Rv::Config* config = nullptr;
  if (path.length() > kPathCapacity) {
    Error(Rv::PureString(), Rv::PureString("the path is longer than 256 bytes"));
  } else {
    cGUIConfigLoader& loader = Loader();
    const s32 code = loader.TryLoadConfig(path, config, m_FileSystem);
    if (code != 0 || !config) {
      config = nullptr;
      Rv::String what;
      what.format(code == 2 ? "the parser reported messages: %n" : "cannot be read: %n", loader.LastMessages());
      Error(Rv::PureString(), what);
    }
  }
  if (config) {
    CreateFrom(*config);
    ResolveReferences();
  }
  // A folder derived from the path holds for this call only; one the caller had set stays in
  // place.
  if (setDefault) m_DefaultPath.setCount(0);
  ReleaseFiles();
  if (config) Loader().ReleaseConfig(*config);
  m_FileStack.removeAll();
}

// Reads a configuration the caller already holds and keeps; only the files it includes are
// released here. The file name serves the error texts and the include cycle check, and no include
// folder is derived from it.
void cConfigSerializer::Create(Rv::Config& config, const Rv::PureString& file) {
  Reset();
  m_Files.add(Rv::String(file));
  m_FileStack.add(0);
  CreateFrom(config);
  ResolveReferences();
  ReleaseFiles();
  m_FileStack.removeAll();
}

void cConfigSerializer::SerializeRoot(Rv::Config& config, cObjectPtr root, const Rv::PureString& file) {
  Reset();
  m_Files.add(Rv::String(file));
  m_FileStack.add(0);
  // The root comes with its descriptor and so does not pass through ClassOf, which would otherwise
  // initialise the registry. Without this its properties might not be registered yet.
  if (!cClassRTIRegistry::GetInstance().IsInitialized()) cClassRTIRegistry::GetInstance().Initialize();
  // Set after Reset, which clears both the root and the mode.
  m_Root = root;
  m_RootMode = true;
  CreateFrom(config);
  ResolveReferences();
  ReleaseFiles();
  m_FileStack.removeAll();
  m_RootMode = false;
}

// Reads one top level in file order, so a constant, template or include must stand before the
// objects that use it. In root mode the first struct that is neither Templates nor Includes fills
// the root and ends the read, also when it stands in an included file: m_RootDone then stops the
// including files as well.
void cConfigSerializer::CreateFrom(Rv::Config& config) {
  for (Rv::ConfigNode& node : config) {
    if (m_RootDone) return;
    if (node.value.isString()) {
      CreateConstant(node);
    } else if (const Rv::Config* entries = node.value.structure()) {
      if (node.name == kTemplates) {
        CreateTemplatesFrom(*entries);
      } else if (node.name == kIncludes) {
        IncludeFilesFrom(*entries);
      } else if (m_RootMode) {
        FillObject(m_Root, node.name, *entries);
        m_Created.add(m_Root);
        m_RootDone = true;
      } else {
        const cObjectPtr object = CreateObject(node.name, node.value);
        if (!object.IsNull()) m_Created.add(object);
      }
    }
  }
}

void cConfigSerializer::CreateConstant(const Rv::ConfigNode& node) {
  if (node.name.length() > kNameCapacity) {
    Error(node.name, Rv::PureString("the constant's name is longer than 64 bytes"));
    return;
  }
  sNamedValue& constant = m_Constants.add();
  constant.name.set(node.name);
  // Keeps the address of the value, not a copy, so the configuration must outlive the lookups.
  constant.value = &node.value;
}

void cConfigSerializer::CreateTemplatesFrom(const Rv::Config& templates) {
  for (const Rv::ConfigNode& node : templates) {
    // Only structs are taken as templates. CreateObject and FillObject rely on this when they
    // dereference structure() of a found template without a check.
    if (!node.value.isStruct()) continue;
    if (node.name.length() > kNameCapacity) {
      Error(node.name, Rv::PureString("the template's name is longer than 64 bytes"));
      continue;
    }
    sNamedValue& entry = m_Templates.add();
    entry.name.set(node.name);
    entry.value = &node.value;
  }
}

// The first template of a name wins, whereas GetValue takes the last constant of a name.
const Rv::ConfigValue* cConfigSerializer::FindTemplate(const Rv::PureString& name) const {
  for (const sNamedValue& entry : m_Templates) {
    if (entry.name.view() == name) return entry.value;
  }
  return nullptr;
}

void cConfigSerializer::IncludeFilesFrom(const Rv::Config& includes) {
  for (const Rv::ConfigNode& node : includes) {
    const Rv::PureString name = node.value.string();
    if (name.isNull()) continue;
    Path path;
    // With the folder "gui/", "common.cfg" becomes "gui/common.cfg", while "gui/common.cfg"
    // already starts with the folder and is taken as it stands.
    const bool prefixed = m_DefaultPath.count() > 0 && !name.startsWith(m_DefaultPath.view());
    if (!(prefixed ? path.format("%n%n", m_DefaultPath.view(), name) : path.set(name))) {
      Error(node.name, Rv::PureString("the include's path is longer than 256 bytes"));
      continue;
    }
    // Only files still being read count as a cycle. The same file may be included again once its
    // first read has ended, because its index has left m_FileStack by then.
    bool cycle = false;
    for (s32 file : m_FileStack) cycle = cycle || m_Files[file] == path.view();
    if (cycle) {
      Rv::String what;
      what.format("refused: \"%n\" is already being read (an include cycle)", path.view());
      Error(node.name, what);
      continue;
    }
    cGUIConfigLoader& loader = Loader();
    Rv::Config* config = nullptr;
    const s32 code = loader.TryLoadConfig(path.view(), config, m_FileSystem);
    if (code != 0 || !config) {
      Rv::String what;
      what.format(code == 2 ? "the include \"%n\" reported messages: %n" : "the include \"%n\" cannot be read: %n",
                  path.view(), loader.LastMessages());
      Error(node.name, what);
      continue;
    }
    // Kept in m_Included instead of being released after the read, because constants and templates
    // from this file are used by whatever follows the include.
    m_Included.add(config);
    // The stack holds indexes into m_Files, which only grows during a run. A reference can
    // therefore still name its file after that file has left the stack.
    m_FileStack.add(m_Files.count());
    m_Files.add(Rv::String(path.view()));
    // The include's top level stands here, outside any object.
    const Path saved = m_Path;
    m_Path.setCount(0);
    CreateFrom(*config);
    m_Path = saved;
    m_FileStack.removeAt(m_FileStack.count() - 1);
  }
}

// Replaces a text that names a constant by the constant's value. Numbers are returned as they are,
// so a constant named "10" cannot change the number 10. The search runs backwards, which lets a
// later constant override an earlier one, and it goes one step only: a constant whose text names
// another constant is not followed further.
const Rv::ConfigValue& cConfigSerializer::GetValue(const Rv::ConfigValue& value) const {
  const Rv::PureString text = value.string();
  if (text.isNull() || text.isS64() || text.isFloat()) return value;
  for (s32 i = m_Constants.count() - 1; i >= 0; --i) {
    if (m_Constants[i].name.view() == text) return *m_Constants[i].value;
  }
  return value;
}

// Picks the class of a definition: a Class string first, then Type, whose text goes through
// GetValueText, and last the default class if it can make objects. Every failure is reported here,
// so callers just pass the null on.
cClassRTIBase* cConfigSerializer::ClassOf(const Rv::PureString& entry, const Rv::Config& definition,
                                          cClassRTIBase* defaultClass) {
  Rv::PureString name;
  if (const Rv::ConfigValue* value = definition.find(kClass); value && value->isString()) {
    name = value->string();
  } else if (const Rv::ConfigValue* type = definition.find(kType)) {
    name = GetValueText(*type);
  }
  if (name.isNull() && defaultClass) {
    if (!cClassRTIRegistry::GetInstance().IsInitialized()) cClassRTIRegistry::GetInstance().Initialize();
    if (defaultClass->IsCreatable()) return defaultClass;
  }
  if (name.isNull()) {
    Error(entry, Rv::PureString("names no class"));
    return nullptr;
  }
  cClassRTIRegistry& registry = cClassRTIRegistry::GetInstance();
  // Interfaces and ancestors must know their own ancestors too.
  if (!registry.IsInitialized()) registry.Initialize();
  cClassRTIBase* rti = registry.GetClass(name);
  if (!rti) {
    Rv::String what;
    what.format("unknown class \"%n\"", name);
    Error(entry, what);
    return nullptr;
  }
  if (!rti->IsCreatable()) {
    Rv::String what;
    what.format("the class \"%n\" makes no objects", name);
    Error(entry, what);
    return nullptr;
  }
  return rti;
}

// Makes, registers and fills one object; on failure it reports the error and returns the null
// pair. With a template the class comes from the template alone, and a Class entry beside the
// Template entry does not choose it. An unknown template stops the creation here, while FillObject
// reports it and goes on with the object's own entries.
cObjectPtr cConfigSerializer::CreateObject(const Rv::PureString& name, const Rv::ConfigValue& value,
                                           cClassRTIBase* defaultClass, const cClassRTIBase* requiredClass) {
  const Rv::Config* definition = value.structure();
  if (!definition) {
    Error(name, Rv::PureString("is no object definition"));
    return cObjectPtr();
  }
  if (name.length() > kNameCapacity) {
    Error(name, Rv::PureString("the name is longer than 64 bytes"));
    return cObjectPtr();
  }
  const Rv::ConfigValue* templateValue = nullptr;
  if (const Rv::ConfigValue* templateName = definition->find(kTemplate); templateName && templateName->isString()) {
    templateValue = FindTemplate(templateName->string());
    if (!templateValue) {
      Rv::String what;
      what.format("names no template \"%n\"", templateName->string());
      Error(name, what);
      return cObjectPtr();
    }
  }
  cClassRTIBase* rti = ClassOf(name, templateValue ? *templateValue->structure() : *definition, defaultClass);
  if (!rti) return cObjectPtr();
  // Checked before the object is made, so a refusal leaves nothing to destroy.
  if (requiredClass && !rti->IsInstanceOf(requiredClass)) {
    Error(name, Rv::PureString("holds an object of a class it cannot take"));
    return cObjectPtr();
  }
  cObjectPtr object = rti->CreateObject();
  if (object.IsNull()) return object;
  // The object must be on the path and in the index before its entries are read: child objects
  // build their paths below it, and child entries are looked up by path.
  if (!PushObject(object, name)) {
    object.Delete();
    return cObjectPtr();
  }
  rti->OnCreated(object, name, this);
  // The template goes first so that the object's own entries override it. Only the second pass
  // takes child entries, because the children they address are those the template has just made.
  if (templateValue) {
    rti->SerializeFrom(object, *templateValue, false, this);
    rti->SerializeFrom(object, value, true, this);
  } else {
    rti->SerializeFrom(object, value, false, this);
  }
  rti->PostSerialize(object, this);
  PopObject();
  return object;
}

void cConfigSerializer::CreateObject(const Rv::ConfigNode& node, cObjectPtr object) {
  if (const Rv::Config* definition = node.value.structure()) FillObject(object, node.name, *definition);
}

// Fills an object that already exists, in the same order as CreateObject. The entries go straight
// to ApplyEntries, not through the descriptor's SerializeFrom.
void cConfigSerializer::FillObject(cObjectPtr object, const Rv::PureString& name, const Rv::Config& definition) {
  if (object.IsNull() || !object.m_Class) return;
  if (name.length() > kNameCapacity) {
    Error(name, Rv::PureString("the name is longer than 64 bytes"));
    return;
  }
  const Rv::ConfigValue* templateValue = nullptr;
  if (const Rv::ConfigValue* templateName = definition.find(kTemplate); templateName && templateName->isString()) {
    templateValue = FindTemplate(templateName->string());
    if (!templateValue) {
      Rv::String what;
      what.format("names no template \"%n\"", templateName->string());
      Error(name, what);
    }
  }
  if (!PushObject(object, name)) return;
  object.m_Class->OnCreated(object, name, this);
  if (templateValue) ApplyEntries(object, *templateValue->structure(), false);
  ApplyEntries(object, definition, templateValue != nullptr);
  object.m_Class->PostSerialize(object, this);
  PopObject();
}

// Each successful call must be matched by PopObject. The stack keeps the path's length from before
// the name was added, which is all that is needed to restore it. The entry in m_Objects outlives
// the pop, so finished objects can still be found.
bool cConfigSerializer::PushObject(cObjectPtr object, const Rv::PureString& name) {
  const s32 length = m_Path.count();
  if (!appendComponent(m_Path, name)) {
    Error(name, Rv::PureString("the object's path is longer than 256 bytes"));
    return false;
  }
  m_Stack.add(sStackEntry{object, length});
  const sPoolText path = Pool(m_Path);
  sObjectEntry& entry = m_Objects.add();
  entry.path = path;
  entry.object = object;
  IndexObject(m_Objects.count() - 1);
  return true;
}

void cConfigSerializer::PopObject() {
  const s32 last = m_Stack.count() - 1;
  m_Path.setCount(m_Stack[last].pathLength);
  m_Stack.removeAt(last);
}

// Hands each entry to the property of its name, or to SerializeCustom when the class has none.
// With childEntries, "Icon:Label:Text" read in "Panel" is split at its last colon: the object
// "Panel:Icon:Label" gets the property "Text". If no such child exists, the whole name is tried on
// the object itself.
void cConfigSerializer::ApplyEntries(cObjectPtr object, const Rv::Config& entries, bool childEntries) {
  for (const Rv::ConfigNode& node : entries) {
    if (childEntries) {
      const s32 colon = node.name.lastIndexOf(':');
      if (colon > 0) {
        const s32 length = m_Path.count();
        // m_Path names the child while its property is read, so errors and relative references
        // start from the child. Both ways out restore the length.
        if (appendComponent(m_Path, node.name.sub(0, colon))) {
          const cObjectPtr child = GetObject(m_Path);
          if (!child.IsNull()) {
            const Rv::PureString name = node.name.sub(colon + 1);
            if (cRTIProperty* property = child.m_Class->GetProperty(name)) {
              property->SerializeFrom(child, name, node.value, this);
            } else {
              child.m_Class->SerializeCustom(child, node, this);
            }
            m_Path.setCount(length);
            continue;
          }
        }
        m_Path.setCount(length);
      }
    }
    if (cRTIProperty* property = object.m_Class->GetProperty(node.name)) {
      property->SerializeFrom(object, node.name, node.value, this);
    } else {
      object.m_Class->SerializeCustom(object, node, this);
    }
  }
}

// Stores a reference for ResolveReferences. It must be called while m_Path is the owner's path.
// With the owner "Window:Panel:Button", ":Label" means "Window:Panel:Label", "::Label" means
// "Window:Label", and ":::Label" or more colons mean "Label".
void cConfigSerializer::AddReference(cObjectPtr owner, cReferencedRTIProperty* property, const Rv::PureString& path,
                                     s32 index) {
  sReference reference;
  reference.owner = owner;
  reference.property = property;
  reference.index = index;
  reference.file = m_FileStack.count() > 0 ? m_FileStack[m_FileStack.count() - 1] : -1;
  Path target;
  Rv::PureString rest = path;
  bool fits = true;
  if (!rest.isEmpty() && rest[0] == ':') {
    // Each leading ':' takes one component off the owner's path; climbing
    // above the top level leaves the rest as an absolute path.
    Rv::PureString base = m_Path;
    while (!rest.isEmpty() && rest[0] == ':') {
      rest = rest.sub(1);
      const s32 colon = base.lastIndexOf(':');
      base = colon >= 0 ? base.sub(0, colon) : Rv::PureString("", 0);
    }
    fits = target.set(base) && appendComponent(target, rest);
  } else {
    fits = target.set(path);
  }
  if (!fits) {
    Error(property->GetName(), Rv::PureString("the reference's path is longer than 256 bytes"));
    return;
  }
  // Room for a full path, a colon and a full name, so that the entry named in a later message is
  // not lost to a long path.
  Rv::EmbeddedString<kPathCapacity + kNameCapacity + 1> entry;
  entry.set(m_Path);
  appendComponent(entry, property->GetName());
  reference.path = Pool(target);
  reference.entry = Pool(entry);
  m_References.add(reference);
}

// Runs once all objects exist. The property decides whether it takes the target, a null one
// included; a refusal is reported with the file and entry stored by AddReference, since the read
// has moved on from there.
void cConfigSerializer::ResolveReferences() {
  for (const sReference& reference : m_References) {
    const cObjectPtr target = GetObject(PoolText(reference.path));
    const bool taken = reference.property->ResolveReference(reference.owner, target, reference.index);
    if (!taken) {
      const Rv::PureString file =
          reference.file >= 0 ? Rv::PureString(m_Files[reference.file]) : Rv::PureString("configuration");
      ++m_Errors;
      GUI::log_gui.write(Rv::logWarning,
                         target.IsNull() ? Rv::PureString("%n: %n: the reference \"%n\" names no object")
                                         : Rv::PureString("%n: %n: the reference \"%n\" names an object of another class"),
                         file, PoolText(reference.entry), PoolText(reference.path));
    }
  }
  m_References.removeAll();
}

// Looks a path up by open addressing: start at the hash and step on until the path or a free slot
// (-1) turns up. The mask needs a power-of-two capacity, and the loop ends because IndexObject
// keeps free slots in the table.
s32 cConfigSerializer::FindObjectIndex(const Rv::PureString& path) const {
  const s32 capacity = m_ObjectIndex.count();
  if (capacity == 0) return -1;
  const u32 mask = u32(capacity - 1);
  for (u32 slot = hashOf(path) & mask;; slot = (slot + 1) & mask) {
    const s32 i = m_ObjectIndex[s32(slot)];
    if (i < 0) return -1;
    if (PoolText(m_Objects[i].path) == path) return i;
  }
}

void cConfigSerializer::IndexObject(s32 index) {
  // Keeps the table at most half full. The 64th object gives (64 + 1) * 2 = 130 > 128, so the
  // table grows to 256. The nested calls then see 130 <= 256 and do not grow it again. Refilling
  // in order of creation keeps the first object of a path the one that is found.
  if ((m_Objects.count() + 1) * 2 > m_ObjectIndex.count()) {
    const s32 capacity = m_ObjectIndex.count() < 64 ? 128 : m_ObjectIndex.count() * 2;
    m_ObjectIndex.removeAll();
    m_ObjectIndex.reserve(capacity);
    for (s32 i = 0; i < capacity; ++i) m_ObjectIndex.add(-1);
    for (s32 i = 0; i < m_Objects.count(); ++i) {
      if (i != index) IndexObject(i);
    }
  }
  const u32 mask = u32(m_ObjectIndex.count() - 1);
  const Rv::PureString path = PoolText(m_Objects[index].path);
  for (u32 slot = hashOf(path) & mask;; slot = (slot + 1) & mask) {
    s32& i = m_ObjectIndex[s32(slot)];
    if (i < 0) {
      i = index;
      return;
    }
    // Two objects of one path: the first one created is the one found.
    if (PoolText(m_Objects[i].path) == path) return;
  }
}

// Returns an offset and a length rather than a pointer, because the pool may move its bytes when
// it grows.
cConfigSerializer::sPoolText cConfigSerializer::Pool(const Rv::PureString& text) {
  const sPoolText stored{m_PathPool.count(), text.length()};
  m_PathPool.addArray(Rv::StaticArray<const char>(text.data(), text.length()));
  return stored;
}

cObjectPtr cConfigSerializer::GetObject(const Rv::PureString& path) const {
  const s32 i = FindObjectIndex(path);
  return i >= 0 ? m_Objects[i].object : cObjectPtr();
}

// Destroys an object and makes it and all objects below its path unfindable. The entries are
// nulled, not removed, since m_ObjectIndex refers to them by position.
void cConfigSerializer::Discard(cObjectPtr object) {
  for (s32 i = m_Objects.count() - 1; i >= 0; --i) {
    if (m_Objects[i].object.m_Object != object.m_Object) continue;
    const Rv::PureString path = PoolText(m_Objects[i].path);
    for (sObjectEntry& entry : m_Objects) {
      const Rv::PureString p = PoolText(entry.path);
      // The colon check keeps siblings apart: for "A:B" it matches "A:B" and "A:B:C" but not
      // "A:Bar".
      if (p.startsWith(path) && (p.length() == path.length() || p[path.length()] == ':')) {
        entry.object = cObjectPtr();
      }
    }
    break;
  }
  // References held by the discarded object go with it.
  for (s32 i = m_References.count() - 1; i >= 0; --i) {
    if (m_References[i].owner.m_Object == object.m_Object) m_References.removeAt(i);
  }
  object.Delete();
}
