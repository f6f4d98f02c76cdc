#pragma once
// cConfigSerializer: builds objects of the reflective classes from GUI
// configuration files (or a parsed tree), or fills one existing root object.
//
// Top level, in file order: a string entry defines a named constant (a
// later one of the same name replaces it); "Templates" holds named object
// templates; "Includes" names files read at that point as if their top
// level stood there (the folder of the main file put in front of each name
// that does not begin with it); any other struct entry defines a top-level
// object named by the entry. An object's struct names its class with
// "Class" (literal), "Type" (through the constants) or "Template" (the
// template's class; the template's entries are applied first). Every
// entry goes to the class's property of that name, else to its
// SerializeCustom; once an object's entries are read, its class's
// PostSerialize runs (before references are resolved). In an object made
// from a template, "Child:Prop" sets a property of the template's inline
// child "Child". Objects are known by
// their path (owner path, ":", name); references name paths, absolute or
// with leading ":"s each climbing one level from the owner, and are
// resolved once every object of the run exists, in read order.
//
// Outside data: a failure (unknown class, too long a name or path, an
// include that cannot be read or that includes itself again, a reference
// that names nothing) is logged once on the "gui" channel, naming the
// file and the entry, and the run goes on with the next entry.
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/Config.h"
#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/FileSystem.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

class cReferencedRTIProperty;

// Opens and releases configuration files.
class cGUIConfigLoader {
 public:
  virtual ~cGUIConfigLoader() = default;
  // The parsed file, or null (the reason logged).
  virtual Rv::Config* LoadConfig(const Rv::PureString& path, Rv::FileSystem* fs);
  // 0 with out set; 1 (out null) when the file does not exist or does not
  // parse; 2 (out null) when the parser reported messages. A null fs is the
  // global file system.
  virtual s32 TryLoadConfig(const Rv::PureString& path, Rv::Config*& out, Rv::FileSystem* fs) = 0;
  virtual void ReleaseConfig(Rv::Config& config) = 0;
  // Why the last TryLoadConfig failed (parser messages), when it can tell.
  virtual Rv::PureString LastMessages() const { return Rv::PureString("", 0); }
};

class cGUIDefaultConfigLoader : public cGUIConfigLoader {
 public:
  // Logs the parser's messages of a file that fails (codes 1 and 2).
  s32 TryLoadConfig(const Rv::PureString& path, Rv::Config*& out, Rv::FileSystem* fs) override;
  void ReleaseConfig(Rv::Config& config) override { delete &config; }
  Rv::PureString LastMessages() const override { return m_LastMessages; }

 private:
  Rv::String m_LastMessages;
};

// The loader that serializers use when set (else their own default one).
extern cGUIConfigLoader* gGUIConfigLoader;

class cConfigSerializer {
 public:
  static constexpr s32 kNameCapacity = 64;
  static constexpr s32 kPathCapacity = 256;
  using Name = Rv::EmbeddedString<kNameCapacity>;
  using Path = Rv::EmbeddedString<kPathCapacity>;

  cConfigSerializer();
  ~cConfigSerializer();
  cConfigSerializer(const cConfigSerializer&) = delete;
  cConfigSerializer& operator=(const cConfigSerializer&) = delete;

  // Reads the file through the loader and creates its objects.
  void Create(const Rv::PureString& path);
  // Creates the objects of a parsed tree (file: the name messages give).
  void Create(Rv::Config& config, const Rv::PureString& file = Rv::PureString("configuration"));
  // Fills root from the first object definition (its "Template" is used,
  // its "Class" and "Type" not); entries after it are not read.
  void SerializeRoot(Rv::Config& config, cObjectPtr root,
                     const Rv::PureString& file = Rv::PureString("configuration"));

  // The top-level objects of the last run, in creation order; they belong
  // to the caller.
  s32 GetCreatedCount() const { return m_Created.count(); }
  cObjectPtr GetCreatedObject(s32 i) const { return m_Created[i]; }
  // Every object of the last run, in creation order, with its path (the
  // null pair for one that was discarded).
  s32 GetObjectCount() const { return m_Objects.count(); }
  Rv::PureString GetObjectPath(s32 i) const { return PoolText(m_Objects[i].path); }
  cObjectPtr GetObjectAt(s32 i) const { return m_Objects[i].object; }
  // The first object of the last run with that path, or the null pair.
  cObjectPtr GetObject(const Rv::PureString& path) const;

  // Creates, registers and fills one object named under the current path.
  cObjectPtr CreateObject(const Rv::ConfigNode& node) { return CreateObject(node.name, node.value); }
  // defaultClass: the class of a definition that names none (an object
  // array's element class), when it makes objects. requiredClass: a
  // definition of a class that is none of it is refused with a message
  // before anything is made (so no half-read object and its inline objects
  // are left to discard).
  cObjectPtr CreateObject(const Rv::PureString& name, const Rv::ConfigValue& value,
                          cClassRTIBase* defaultClass = nullptr, const cClassRTIBase* requiredClass = nullptr);
  // Fills a given object instead.
  void CreateObject(const Rv::ConfigNode& node, cObjectPtr object);

  // A string value that is no number and names a constant: the constant's
  // value (one level); else the value itself.
  const Rv::ConfigValue& GetValue(const Rv::ConfigValue& value) const;
  Rv::PureString GetValueText(const Rv::ConfigValue& value) const { return GetValue(value).string(); }
  // Records a reference of owner's property (element index, -1 for a
  // single pointer) to a path, made absolute from the current path.
  void AddReference(cObjectPtr owner, cReferencedRTIProperty* property, const Rv::PureString& path,
                    s32 index = -1);

  // Forgets an object of this run that no property takes (and the objects
  // under its path) and destroys it.
  void Discard(cObjectPtr object);

  // The current object path ("" at the top level).
  Rv::PureString GetCurrentPath() const { return m_Path; }
  // Logs "file: path:entry: what" once.
  void Error(const Rv::PureString& entry, const Rv::PureString& what) const;
  // Messages logged by the last run.
  s32 GetErrorCount() const { return m_Errors; }

  void SetFileSystem(Rv::FileSystem* fs) { m_FileSystem = fs; }
  // The file system files are read from (null: the global one).
  Rv::FileSystem* GetFileSystem() const { return m_FileSystem; }
  void SetDefaultPath(const Rv::PureString& path);

  // The property loop over a struct's entries (tChildRTIClass uses it).
  void ApplyEntries(cObjectPtr object, const Rv::Config& entries, bool childEntries);

 private:
  struct sStackEntry {
    cObjectPtr object;
    s32 pathLength;  // of m_Path before the object was pushed
  };
  // A text of the run's path pool.
  struct sPoolText {
    s32 offset;
    s32 length;
  };
  struct sObjectEntry {
    sPoolText path;
    cObjectPtr object;
  };
  struct sNamedValue {
    Name name;
    const Rv::ConfigValue* value;
  };
  struct sReference {
    cObjectPtr owner;
    cReferencedRTIProperty* property;
    s32 index;
    s32 file;
    sPoolText path;
    sPoolText entry;  // the owner's path and entry, for the message
  };

  void Reset();
  void CreateFrom(Rv::Config& config);
  void CreateTemplatesFrom(const Rv::Config& templates);
  void IncludeFilesFrom(const Rv::Config& includes);
  void CreateConstant(const Rv::ConfigNode& node);
  const Rv::ConfigValue* FindTemplate(const Rv::PureString& name) const;
  cClassRTIBase* ClassOf(const Rv::PureString& entry, const Rv::Config& definition, cClassRTIBase* defaultClass);
  // Pushes the object and registers it under its path; false (logged) when
  // the path does not fit.
  bool PushObject(cObjectPtr object, const Rv::PureString& name);
  void PopObject();
  void FillObject(cObjectPtr object, const Rv::PureString& name, const Rv::Config& definition);
  void ResolveReferences();
  void ReleaseFiles();
  s32 FindObjectIndex(const Rv::PureString& path) const;
  void IndexObject(s32 index);
  cGUIConfigLoader& Loader() { return gGUIConfigLoader ? *gGUIConfigLoader : m_DefaultLoader; }

  sPoolText Pool(const Rv::PureString& text);
  Rv::PureString PoolText(sPoolText text) const { return Rv::PureString(m_PathPool.items() + text.offset, text.length); }

  Rv::DynamicArray<sStackEntry> m_Stack;
  // The paths of the run's objects and references, one after another.
  Rv::DynamicArray<char> m_PathPool;
  Rv::DynamicArray<sObjectEntry> m_Objects;
  Rv::DynamicArray<s32> m_ObjectIndex;  // open hash of m_Objects by path; -1 empty
  Rv::DynamicArray<sNamedValue> m_Constants;
  Rv::DynamicArray<sNamedValue> m_Templates;
  Rv::DynamicArray<sReference> m_References;
  Path m_Path;
  Rv::FileSystem* m_FileSystem = nullptr;
  Rv::EmbeddedString<kNameCapacity> m_DefaultPath;
  Rv::DynamicArray<cObjectPtr> m_Created;
  Rv::DynamicArray<Rv::Config*> m_Included;
  // The files read in this run (messages name them) and those being read.
  Rv::DynamicArray<Rv::String> m_Files;
  Rv::DynamicArray<s32> m_FileStack;
  cGUIDefaultConfigLoader m_DefaultLoader;
  // SerializeRoot: the object the first definition fills, and whether it
  // has been filled.
  cObjectPtr m_Root;
  bool m_RootMode = false;
  bool m_RootDone = false;
  mutable s32 m_Errors = 0;
};
