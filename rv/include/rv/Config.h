#pragma once
// Configuration files (.cfg): a text of statements parsed into a tree of
// named values.
//
//   # a comment
//   width = 640                  # a word; all values are text
//   title = "Main \"menu\"\n"    # quoted, with the escapes \" \\ \n \xHH
//   sizes = [1 2 3]              # an array (no commas)
//   camera = { fov = 45 near = 0.1 }
//   camera.far = 100             # a member of a struct
//   lamps[2] = on                # an element of an array
//
// Operators: "=" updates (a struct value merges into an existing struct,
// anything else replaces), ":=" replaces, "+=" appends to an array and
// "-=" removes the first equal element (or clears an equal value). A later
// statement, or a later file loaded into the same tree, changes what the
// earlier ones set. An empty struct "{ }" is the none value.
//
// Configuration texts are outside data: every error is reported to the
// Rv::TextFileMessages as "file:line: message" and fails the load, which
// then leaves an empty tree. Nesting (structs, arrays and dotted names
// together) is limited to Rv::Config::kMaxDepth levels, array indices to
// Rv::Config::kMaxIndex, and the elements that indexed statements of one
// load add to about a million.
#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/TextFileMessages.h"
#include "rv/Types.h"

namespace Rv {

class Config;
class ConfigReader;
class FileSystem;

class ConfigValue {
 public:
  enum Kind : s32 { kNone = 0, kString = 1, kStruct = 2, kArray = 3 };

  // The none value.
  ConfigValue() = default;
  // A string value holding a copy of the bytes.
  explicit ConfigValue(const PureString& text);
  ConfigValue(const ConfigValue& other);
  ConfigValue(ConfigValue&& other) noexcept;
  ~ConfigValue() { destroy(); }

  // Deep copy.
  ConfigValue& operator=(const ConfigValue& other);
  ConfigValue& operator=(ConfigValue&& other) noexcept;

  s32 kind() const { return m_kind; }
  bool isNone() const { return m_kind == kNone; }
  bool isString() const { return m_kind == kString; }
  bool isStruct() const { return m_kind == kStruct; }
  bool isArray() const { return m_kind == kArray; }

  // The bytes of a string value; the null string for other kinds.
  PureString string() const { return m_kind == kString ? PureString(m_bytes, m_count) : PureString(); }
  // The members of a struct value; null for other kinds.
  Config* structure() { return m_kind == kStruct ? m_struct : nullptr; }
  const Config* structure() const { return m_kind == kStruct ? m_struct : nullptr; }

  // The elements operator[] serves: the element count of an array, 0 for
  // none and 1 for a string or a struct (its own value).
  s32 count() const;

  // Element i of an array; index 0 of a value that is not an array is the
  // value itself. The modifying form makes a non-array with i > 0 an array
  // first and extends an array with none elements up to i. The read-only
  // form gives a none value for indices it does not hold.
  ConfigValue& operator[](s32 i);
  const ConfigValue& operator[](s32 i) const;

  // None becomes an empty array; a string or a struct becomes an array of
  // the former value; an array stays.
  void convertToArray();

  // Makes this value the none value (everything below it is freed).
  void destroy();
  // Makes this value an empty struct and returns it.
  Config& makeStruct();
  // Makes this value a string holding a copy of the bytes.
  void setString(const PureString& text);

  // Same kind and equal contents: strings byte by byte, structs member by
  // member in order (names and values), arrays element by element.
  friend bool operator==(const ConfigValue& a, const ConfigValue& b);

  // The operators over a value text, which the cursor is advanced over;
  // messages.line() is advanced for every line feed consumed. False (with
  // a message) when the text does not hold a valid value; the value is then
  // none (set, update, add) or unchanged (remove).
  // ":=": replaces the value.
  bool set(ConstString& text, TextFileMessages& messages);
  // "=": a struct text merges into a struct value; anything else as set.
  bool update(ConstString& text, TextFileMessages& messages);
  // "+=": none takes the value; otherwise the value becomes an array and
  // takes every element of an array text, or the single value.
  bool add(ConstString& text, TextFileMessages& messages);
  // "-=": an array loses its first element equal to the value; a string or
  // a struct equal to the value (or to the only element of a one-element
  // array value) becomes none.
  void remove(const ConfigValue& value);

 private:
  friend class ConfigReader;

  // Array storage for at least n elements; slots past the count are none.
  void reserveElements(s32 n);
  void appendElement(ConfigValue&& value);

  s32 m_kind = kNone;
  s32 m_count = 0;  // string length or element count
  union {
    char* m_bytes = nullptr;
    Config* m_struct;
    ConfigValue* m_elements;
  };
  s32 m_capacity = 0;  // allocated elements of an array
};

struct ConfigNode {
  String name;
  ConfigValue value;

  friend bool operator==(const ConfigNode& a, const ConfigNode& b) {
    return a.name == b.name && a.value == b.value;
  }
};

// The members of a configuration, in the order in which their names first
// appeared.
class Config : public DynamicArray<ConfigNode> {
  using Base = DynamicArray<ConfigNode>;

 public:
  static constexpr s32 kMaxDepth = 64;
  static constexpr s32 kMaxIndex = 65535;
  // The largest configuration file loadFromFile reads.
  static constexpr s64 kMaxFileSize = 16 << 20;

  Config() = default;
  Config(const Config&) = default;
  Config(Config&&) noexcept = default;
  Config& operator=(const Config&) = default;
  Config& operator=(Config&&) noexcept = default;

  using Base::operator[];

  // Parses the text into this tree (trailing white space ignored, lines
  // counted from 1). On any error the messages receive it and the whole
  // tree is cleared; false.
  bool load(const PureString& text, TextFileMessages& messages);
  // Reads the file through the file system (the global one when null) and
  // loads it, with the path as the messages' file name. A file that cannot
  // be opened or read goes to the file system's or the stream's error
  // handler, which does not return.
  bool loadFromFile(const PureString& path, TextFileMessages& messages, FileSystem* fileSystem = nullptr);
  // The same with file errors reported as messages without a line ("cannot
  // get size of file", "cannot open file", "cannot read file", "file too
  // large") and false.
  bool eloadFromFile(const PureString& path, TextFileMessages& messages, FileSystem* fileSystem = nullptr);

  // The member of that exact name, appended with a none value when missing.
  ConfigValue& operator[](const PureString& name);
  ConfigValue& operator[](const char* name) { return (*this)[PureString(name)]; }
  // The member's value, or null when there is none.
  const ConfigValue* operator[](const PureString& name) const { return find(name); }
  const ConfigValue* operator[](const char* name) const { return find(PureString(name)); }

  // The value at a path: "name", or "struct.name" where the part before
  // the first '.' is a struct member and the rest one name inside it. Null
  // when a part is missing.
  const ConfigValue* findConfigValue(const PureString& path) const;

  // A top-level string member converted with asFloat / asS32 into value;
  // value stays unchanged when there is no such member or it is no string.
  void getl(const PureString& name, f32& value) const;
  void getl(const PureString& name, s32& value) const;

  // The struct of the top-level member of that name. A missing member is
  // appended with an empty struct, and a member of another kind becomes one.
  Config& subConfig(const PureString& name);

  // The member of that exact name, or null.
  const ConfigValue* find(const PureString& name) const;
  ConfigValue* find(const PureString& name);
};

}  // namespace Rv
