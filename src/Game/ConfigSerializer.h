#pragma once
// cConfigSerializer: builds objects of the reflective classes from a
// configuration tree, or fills one existing object.
//
// Top level, in order: a string entry defines a named constant (a number,
// bool or text property whose text is not a number and names a constant
// takes the constant's value); a struct entry defines an object of the
// class named by its "Class" entry (or by "Type", resolved through the
// constants) and named after the entry. Every entry of an object's struct
// that names one of the class's properties is read by that property;
// others are ignored. A text element of an object-list property is a
// reference to an object by path (a top-level object's path is its name, an
// inline one's its owner's path, ":" and its own name; leading ":"s climb
// from the owner's path); references are resolved once every object of the
// run exists. Templates and includes are the GUI framework's: here they
// are reported and skipped.
//
// cGUIDefaultConfigLoader opens and parses files through a file system.
#include "Game/GuiClassRegistry.h"

#include "rv/Config.h"
#include "rv/DynamicArray.h"
#include "rv/FileSystem.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

class cConfigSerializer {
 public:
  cConfigSerializer() = default;
  cConfigSerializer(const cConfigSerializer&) = delete;
  cConfigSerializer& operator=(const cConfigSerializer&) = delete;

  // Fills root from the first object definition of the configuration (its
  // class entries are not used); later entries are not read.
  void SerializeRoot(Rv::Config& config, void* object, cClassRTIBase* rti);
  // Creates every object the configuration defines; they are in
  // GetCreatedObjects, in creation order, and belong to the caller.
  void Create(Rv::Config& config);
  s32 GetCreatedCount() const { return m_Created.count(); }
  cObjectPtr GetCreatedObject(s32 i) const;

  // The value's text, a constant's value in place of its name; the null
  // string for a value that is no text.
  Rv::PureString GetValue(const Rv::ConfigValue& value) const;
  // Fills an object named name (under the current path) from a struct.
  void FillObject(const Rv::PureString& name, const Rv::Config& entries, cObjectPtr object);
  // Records a reference of the owner's property to the path.
  void AddReference(void* owner, const cRTIProperty* property, const Rv::PureString& path);
  // The first object of the run with that path, or the null pair.
  cObjectPtr GetObject(const Rv::PureString& path) const;

 private:
  struct Named {
    Rv::String path;
    void* object;
    cClassRTIBase* rti;
  };
  struct Constant {
    Rv::String name;
    Rv::String value;
  };
  struct Reference {
    void* owner;
    const cRTIProperty* property;
    Rv::String path;
  };

  void Reset();
  // False (logged) for a top-level entry that is no object definition.
  bool TopLevelEntry(const Rv::ConfigNode& node);
  void ApplyEntries(const Rv::Config& entries, cObjectPtr object);
  void ResolveReferences();

  Rv::DynamicArray<Named> m_Objects;
  Rv::DynamicArray<Constant> m_Constants;
  Rv::DynamicArray<Reference> m_References;
  Rv::DynamicArray<Named> m_Created;
  Rv::String m_Path;
};

class cGUIDefaultConfigLoader {
 public:
  // 0 with out set when the file was read and parsed cleanly; 1 (out null)
  // when it does not exist or does not parse; 2 (out null) when the parser
  // reported messages. A null fs is the global file system.
  static s32 TryLoadConfig(const Rv::PureString& path, Rv::Config*& out, Rv::FileSystem* fs);
  static void ReleaseConfig(Rv::Config* config) { delete config; }
};
