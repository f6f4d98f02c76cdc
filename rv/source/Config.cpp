/*
 * Parses configuration texts into a tree of values and gives access to that tree. A value is none,
 * a string, an array of values or a struct, which is a nested Config. ConfigReader works by
 * recursive descent over a shared text cursor: statements calls statement, which finds or adds the
 * target member and applies set, update or add to it, and set returns to statements for '{' and to
 * elements for '['. Errors are collected in the messages. Config::load clears the whole Config
 * when a text has an error.
 */
#include "rv/Config.h"

#include "rv/FileSystem.h"
#include "rv/InputStream.h"
#include "rv/Unreachable.h"

#include <cstring>
#include <utility>

namespace Rv {

namespace {

// After this many errors a load stops collecting further ones.
constexpr s32 kMaxErrors = 16;
// The most array elements that indexed statements may add in one load.
constexpr s64 kMaxPaddingElements = 1 << 20;

bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == ':';
}

bool isWordChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr also matches the terminating zero of its string, so a zero byte has to be ruled out
  // first.
  return c != '\0' && std::strchr("-+_.:/\\|%*@", c) != nullptr;
}

s32 hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // quoted tests for a negative result to detect a character that is no hex digit.
  return -1;
}

bool startsWith(const ConstString& text, char c) { return text.length() > 0 && text[0] == c; }

bool startsWith(const ConstString& text, const char* two) {
  return text.length() >= 2 && text[0] == two[0] && text[1] == two[1];
}

// Stands in for elements that do not exist, so that the const operator[] can return a reference
// for an index out of range.
const ConfigValue kNoneValue{};

}  // namespace

// The parser of configuration texts. Every error goes to the messages with
// the current line; a parse that fails leaves its target as none.
class ConfigReader {
 public:
  explicit ConfigReader(TextFileMessages& messages) : m_messages(messages) {}

  bool failed() const { return m_errors > 0; }

  // Statements into config, up to the terminator ('}' inside a struct, 0
  // at the top level).
  bool statements(Config& config, ConstString& text, char terminator, s32 depth) {
    for (;;) {
      skipSpace(text);
      // Tested ahead of each statement, so "{}" is accepted as a struct without members.
      if (terminator && startsWith(text, terminator)) {
        text.advance(1);
        return true;
      }
      if (!statement(config, text, terminator, depth)) return false;
      // Inside a struct the loop goes on at the end of the text, and the next statement call
      // reports the missing terminator.
      if (text.isEmpty() && !terminator) return true;
    }
  }

  // ":=": the value replaces the target.
  bool set(ConfigValue& target, ConstString& text, s32 depth) {
    // The old value goes first, so nothing of it is left whether the new one parses or not.
    target.destroy();
    skipSpace(text);
    if (text.isEmpty()) return fail(target, "value expected");
    const char c = text[0];
    if (c == '[') {
      if (!enter(depth)) return fail(target);
      text.advance(1);
      target.convertToArray();
      // elements has already reported its error, so fail gets no message here and only clears the
      // target.
      if (!elements(target, text, depth + 1)) return fail(target);
      return true;
    }
    if (c == '{') {
      if (!enter(depth)) return fail(target);
      text.advance(1);
      Config& members = target.makeStruct();
      if (!statements(members, text, '}', depth + 1)) return fail(target);
      // A struct without members is stored as none: "{}" and no value at all are the same
      // afterwards.
      if (members.isEmpty()) target.destroy();
      return true;
    }
    if (c == '"') return quoted(target, text);
    // An unquoted value runs up to the first character outside the word set, such as a blank, ']'
    // or '}'. Numbers are kept as text too.
    s32 n = 0;
    while (n < text.length() && isWordChar(text[n])) ++n;
    if (n == 0) return fail(target, "value expected");
    target.setString(text.sub(0, n));
    text.advance(n);
    return true;
  }

  // "=": a struct text is parsed into a struct target; anything else as set.
  bool update(ConfigValue& target, ConstString& text, s32 depth) {
    skipSpace(text);
    // Merges instead of replacing: if a is {x=1 y=2}, then a = {y=3} keeps x and changes y.
    if (startsWith(text, '{') && target.isStruct()) {
      if (!enter(depth)) return fail(target);
      text.advance(1);
      // A failure clears the whole target, including members it had before.
      if (!statements(*target.structure(), text, '}', depth + 1)) return fail(target);
      return true;
    }
    return set(target, text, depth);
  }

  // "+=".
  bool add(ConfigValue& target, ConstString& text, s32 depth) {
    skipSpace(text);
    // The first += on a none value stores it plainly: after a += 1, a is the string "1", and a +=
    // 2 then makes it an array of "1" and "2".
    if (target.isNone()) return set(target, text, depth);
    target.convertToArray();
    // A bracketed list is appended element by element, not as one nested array: "1" += [2 3] gives
    // three elements.
    if (startsWith(text, '[')) {
      if (!enter(depth)) return fail(target);
      text.advance(1);
      if (!elements(target, text, depth + 1)) return fail(target);
      return true;
    }
    // Parsed aside and then moved in, so the array does not get a half-read element.
    ConfigValue element;
    if (!set(element, text, depth)) return fail(target);
    target.appendElement(std::move(element));
    return true;
  }

 private:
  void skipSpace(ConstString& text) { text.removeLeading_wsnlhc(m_messages.line()); }

  void error(const PureString& message) {
    ++m_errors;
    m_messages.add(message);
  }

  bool fail(ConfigValue& target, const PureString& message = PureString()) {
    // A null message means that the error was already reported further down; it must not be
    // counted twice.
    if (!message.isNull()) error(message);
    target.destroy();
    return false;
  }

  // True when one more level of nesting is allowed below depth.
  bool enter(s32 depth) {
    // depth grows with each '[', '{' and '.', so the limit bounds the recursion, and with it the
    // stack, for a deeply nested text.
    if (depth < Config::kMaxDepth) return true;
    error("nesting too deep");
    return false;
  }

  // Values up to ']' appended to an array target.
  bool elements(ConfigValue& target, ConstString& text, s32 depth) {
    for (;;) {
      skipSpace(text);
      // The end of the text has to be caught before text[0] is read.
      if (text.isEmpty()) {
        error("']' expected");
        return false;
      }
      if (text[0] == ']') {
        text.advance(1);
        return true;
      }
      ConfigValue element;
      // The target keeps the elements read so far; the callers clear it through fail.
      if (!set(element, text, depth)) return false;
      target.appendElement(std::move(element));
    }
  }

  bool quoted(ConfigValue& target, ConstString& text) {
    // The closing quote first, then the escapes.
    s32 end = 1;
    // Added to the line number only on success, so an error inside the string is reported with the
    // line where the string starts.
    s32 lineFeeds = 0;
    while (end < text.length() && text[end] != '"') {
      // Steps over the escaped character, so that \" does not end the string.
      if (text[end] == '\\') {
        if (end + 1 >= text.length()) return fail(target, "character expected after '\\'");
        ++end;
      }
      if (text[end] == '\n') ++lineFeeds;
      ++end;
    }
    if (end >= text.length()) return fail(target, "\" expected");

    String bytes;
    // Decoding does not lengthen the text (\x41 takes four characters and yields one), so the end
    // - 1 characters between the quotes are enough room.
    bytes.allocate(end - 1);
    char* out = bytes.writableData();
    s32 n = 0;
    for (s32 i = 1; i < end; ++i) {
      char c = text[i];
      if (c == '\\') {
        // ++i stays below end because the first loop stepped over each backslash together with its
        // following character.
        const char e = text[++i];
        if (e == '"' || e == '\\') {
          c = e;
        } else if (e == 'n') {
          c = '\n';
        } else if (e == 'x') {
          // Both digits must come before the closing quote; the bounds are checked before each
          // read.
          const s32 high = i + 1 < end ? hexDigit(text[i + 1]) : -1;
          const s32 low = i + 2 < end ? hexDigit(text[i + 2]) : -1;
          if (high < 0 || low < 0) return fail(target, "bad hex escape sequence");
          c = static_cast<char>(high * 16 + low);
          i += 2;
        } else {
          return fail(target, "unknown escape sequence");
        }
      }
      out[n++] = c;
    }
    // setString copies the bytes, so the local buffer may go.
    target.setString(PureString(out, n));
    m_messages.line() += lineFeeds;
    // Past the closing quote: for "ab" end is 3 and the cursor moves by 4.
    text.advance(end + 1);
    return true;
  }

  // One statement: name, optional index, then '.' and a further statement
  // or an operator and a value.
  bool statement(Config& config, ConstString& text, char terminator, s32 depth) {
    // For a.b.c = 1 this moves through the structs a and b, and the operator then applies to c.
    Config* current = &config;
    for (;;) {
      s32 n = 0;
      while (n < text.length() && isNameChar(text[n])) ++n;
      if (n == 0) {
        // Inside a struct a missing name means that neither a statement nor the terminator
        // follows.
        if (terminator) {
          String message;
          message.format("'%n' expected", terminator);
          error(message);
          return false;
        }
        // At the top level the end of the text is the normal end, as for an empty file.
        if (text.isEmpty()) return true;
        error("syntax error");
        return false;
      }
      const PureString name = text.sub(0, n);
      text.advance(n);
      // Only looked up here. The member is added once the statement needs it, so -= on an unknown
      // name creates nothing.
      ConfigValue* target = current->find(name);
      skipSpace(text);

      if (startsWith(text, '[')) {
        text.advance(1);
        skipSpace(text);
        s64 index = 0;
        while (!text.isEmpty() && text[0] >= '0' && text[0] <= '9') {
          // Stops growing once it is past the limit: further digits are consumed but cannot
          // overflow the number, and the check below still rejects it.
          if (index <= Config::kMaxIndex) index = index * 10 + (text[0] - '0');
          text.advance(1);
        }
        skipSpace(text);
        if (!startsWith(text, ']')) {
          error("syntax error");
          return false;
        }
        text.advance(1);
        if (index > Config::kMaxIndex) {
          error("index too large");
          return false;
        }
        if (!target) target = &addMember(*current, name);
        // A single value becomes element 0: a = 5 followed by a[1] = 6 gives an array of two.
        target->convertToArray();
        // Indices far apart would let a short text fill memory with none
        // elements; one load may add only so many.
        if (index >= target->count()) m_paddingElements += index + 1 - target->count();
        // a[9] on an array of 2 elements adds 9 + 1 - 2 = 8 to the sum. The test comes before the
        // access that allocates them.
        if (m_paddingElements > kMaxPaddingElements) {
          error("index too large");
          return false;
        }
        // The non-const operator[] extends the array up to this index with none values.
        target = &(*target)[static_cast<s32>(index)];
        skipSpace(text);
      }

      if (startsWith(text, '.')) {
        text.advance(1);
        if (!target) target = &addMember(*current, name);
        // Structs on the way are made as needed: a.b = 1 in an empty Config creates a. A string or
        // array is not converted but reported.
        if (target->isNone()) target->makeStruct();
        if (!target->isStruct()) {
          String message;
          message.format("%n is not a struct", name);
          error(message);
          return false;
        }
        if (!enter(depth)) return false;
        // A step by '.' counts as a level just as a brace does, so a long path cannot get round
        // the limit.
        ++depth;
        current = target->structure();
        skipSpace(text);
        continue;
      }

      if (startsWith(text, "-=")) {
        text.advance(2);
        ConfigValue value;
        if (!set(value, text, depth)) return false;
        // The value is parsed even if the member is absent, since the cursor has to move past it.
        if (target) target->remove(value);
        return true;
      }
      // The choice is kept as a member pointer so that a missing member is added in one place,
      // after a valid operator was seen.
      bool (ConfigReader::*apply)(ConfigValue&, ConstString&, s32) = nullptr;
      if (startsWith(text, ":=")) {
        apply = &ConfigReader::set;
        text.advance(2);
      } else if (startsWith(text, "+=")) {
        apply = &ConfigReader::add;
        text.advance(2);
      } else if (startsWith(text, '=')) {
        apply = &ConfigReader::update;
        text.advance(1);
      } else {
        // Reported; reading goes on with the next name so that further
        // errors are found too.
        error("'=' or ':=' or '+=' or '-=' expected");
        // The name was consumed, so each such round shortens the text. The 16th error ends the
        // reading.
        return m_errors < kMaxErrors;
      }
      if (!target) target = &addMember(*current, name);
      return (this->*apply)(*target, text, depth);
    }
  }

  // Call only after find has failed: a second member of the same name would be hidden, as find
  // returns the first.
  static ConfigValue& addMember(Config& config, const PureString& name) {
    ConfigNode& node = config.add();
    node.name = name;
    return node.value;
  }

  TextFileMessages& m_messages;
  s32 m_errors = 0;
  // Summed over the life of the reader, because many small jumps can take as much memory as one
  // large one.
  s64 m_paddingElements = 0;
};

// --- ConfigValue

ConfigValue::ConfigValue(const PureString& text) { setString(text); }

ConfigValue::ConfigValue(const ConfigValue& other) { *this = other; }

ConfigValue::ConfigValue(ConfigValue&& other) noexcept
    : m_kind(other.m_kind), m_count(other.m_count), m_capacity(other.m_capacity) {
  // The byte, struct and element pointers share storage, so this copies whichever is in use. other
  // becomes none, which keeps its destructor from freeing it.
  m_bytes = other.m_bytes;
  other.m_kind = kNone;
  other.m_count = 0;
  other.m_bytes = nullptr;
  other.m_capacity = 0;
}

ConfigValue& ConfigValue::operator=(const ConfigValue& other) {
  if (this == &other) return *this;
  // Built aside and moved in at the end: this value survives a failed allocation, and other may be
  // a part of it, as in v = v[0].
  ConfigValue copy;
  switch (other.m_kind) {
    case kString:
      copy.setString(other.string());
      break;
    case kStruct:
      copy.makeStruct() = *other.m_struct;
      break;
    case kArray:
      copy.convertToArray();
      for (s32 i = 0; i < other.m_count; ++i) copy.appendElement(ConfigValue(other.m_elements[i]));
      break;
    default:
      break;
  }
  *this = std::move(copy);
  return *this;
}

ConfigValue& ConfigValue::operator=(ConfigValue&& other) noexcept {
  if (this == &other) return *this;
  // Frees the old content before other is read, so other must not lie inside this value.
  destroy();
  m_kind = other.m_kind;
  m_count = other.m_count;
  m_bytes = other.m_bytes;
  m_capacity = other.m_capacity;
  other.m_kind = kNone;
  other.m_count = 0;
  other.m_bytes = nullptr;
  other.m_capacity = 0;
  return *this;
}

void ConfigValue::destroy() {
  switch (m_kind) {
    case kString:
      delete[] m_bytes;
      break;
    case kStruct:
      delete m_struct;
      break;
    case kArray:
      delete[] m_elements;
      break;
    default:
      break;
  }
  // Back to a complete none value, so destroying twice does nothing.
  m_kind = kNone;
  m_count = 0;
  m_bytes = nullptr;
  m_capacity = 0;
}

Config& ConfigValue::makeStruct() {
  // Allocated before the old value goes, so a throwing new leaves that value intact.
  Config* members = new Config;
  destroy();
  m_kind = kStruct;
  m_struct = members;
  return *members;
}

void ConfigValue::setString(const PureString& text) {
  // A null text stays null (it differs from the empty string).
  const s32 n = text.length() > 0 ? text.length() : 0;
  // Copied before destroy runs, so text may point into this value's own bytes. An empty text gets
  // a zero-length allocation, whose pointer is not null.
  char* bytes = text.isNull() ? nullptr : new char[static_cast<std::size_t>(n)];
  if (n > 0) std::memcpy(bytes, text.data(), static_cast<std::size_t>(n));
  destroy();
  m_kind = kString;
  m_count = n;
  m_bytes = bytes;
}

// A string or struct counts as one element, which together with operator[](0) lets callers loop
// over single values and arrays alike.
s32 ConfigValue::count() const {
  switch (m_kind) {
    case kNone:
      return 0;
    case kArray:
      return m_count;
    default:
      return 1;
  }
}

ConfigValue& ConfigValue::operator[](s32 i) {
  if (i < 0) unreachable("negative configuration index");
  if (m_kind != kArray) {
    // On a non-array index 0 is the value itself and changes nothing; a higher index converts it,
    // so "x"[2] yields an array of "x", none and none.
    if (i == 0) return *this;
    convertToArray();
  }
  // Growing moves the elements, which invalidates references returned earlier.
  if (i >= m_capacity) reserveElements(i + 1);
  // The slots past the count hold none values already.
  if (m_count <= i) m_count = i + 1;
  return m_elements[i];
}

const ConfigValue& ConfigValue::operator[](s32 i) const {
  // The const form neither converts nor grows; a missing element reads as none.
  if (m_kind != kArray) return i == 0 ? *this : kNoneValue;
  return i >= 0 && i < m_count ? m_elements[i] : kNoneValue;
}

void ConfigValue::convertToArray() {
  if (m_kind == kArray) return;
  // The move leaves this value none with no count, capacity or pointer, a clean start for the
  // array. A former none becomes an empty array rather than one with a none element.
  ConfigValue former(std::move(*this));
  m_kind = kArray;
  if (!former.isNone()) appendElement(std::move(former));
}

void ConfigValue::reserveElements(s32 n) {
  // Doubles from at least 4, so 9 elements take a capacity of 16, and repeated appending moves
  // each element only a few times on average.
  s32 capacity = m_capacity < 4 ? 4 : m_capacity;
  while (capacity < n) capacity *= 2;
  ConfigValue* elements = new ConfigValue[static_cast<std::size_t>(capacity)];
  for (s32 i = 0; i < m_count; ++i) elements[i] = std::move(m_elements[i]);
  delete[] m_elements;
  m_elements = elements;
  m_capacity = capacity;
}

void ConfigValue::appendElement(ConfigValue&& value) {
  // Growth frees the old slots, so value must not refer to an element of this array.
  if (m_count == m_capacity) reserveElements(m_count + 1);
  m_elements[m_count++] = std::move(value);
}

bool operator==(const ConfigValue& a, const ConfigValue& b) {
  // Kinds are not converted for the comparison: the string "1" differs from an array holding only
  // "1".
  if (a.m_kind != b.m_kind) return false;
  switch (a.m_kind) {
    case ConfigValue::kString:
      return a.string() == b.string();
    case ConfigValue::kStruct:
      return *a.m_struct == *b.m_struct;
    case ConfigValue::kArray:
      if (a.m_count != b.m_count) return false;
      // Order matters: the arrays [1 2] and [2 1] are unequal.
      for (s32 i = 0; i < a.m_count; ++i) {
        if (!(a.m_elements[i] == b.m_elements[i])) return false;
      }
      return true;
    default:
      return true;
  }
}

bool ConfigValue::set(ConstString& text, TextFileMessages& messages) {
  // As in update and add below, a new reader starts with no errors and depth 0. It advances text
  // past the value and leaves the remainder to the caller; the line number is not reset as load
  // does.
  ConfigReader reader(messages);
  return reader.set(*this, text, 0);
}

bool ConfigValue::update(ConstString& text, TextFileMessages& messages) {
  ConfigReader reader(messages);
  return reader.update(*this, text, 0);
}

bool ConfigValue::add(ConstString& text, TextFileMessages& messages) {
  ConfigReader reader(messages);
  return reader.add(*this, text, 0);
}

void ConfigValue::remove(const ConfigValue& value) {
  if (m_kind == kArray) {
    for (s32 i = 0; i < m_count; ++i) {
      // Only the first equal element goes: [1 2 1] without 1 is [2 1].
      if (m_elements[i] == value) {
        for (s32 j = i + 1; j < m_count; ++j) m_elements[j - 1] = std::move(m_elements[j]);
        // The vacated last slot has to be none again, because operator[] brings slots past the
        // count into use without clearing them.
        m_elements[--m_count].destroy();
        return;
      }
    }
    return;
  }
  if (m_kind == kString || m_kind == kStruct) {
    // For a string or struct, an array that holds just this value matches as well, so -= x and -=
    // [x] both clear it.
    const bool only = value.isArray() && value.m_count == 1 && *this == value.m_elements[0];
    if (only || *this == value) destroy();
  }
}

// --- Config

bool Config::load(const PureString& text, TextFileMessages& messages) {
  // Statements apply to members already present, so one load can build on another; a failed load
  // clears those earlier members too.
  s32 length = text.length();
  while (length > 0) {
    const char c = text[length - 1];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
    --length;
  }
  ConstString rest(text.data(), length);
  messages.setLine(1);
  ConfigReader reader(messages);
  const bool parsed = reader.statements(*this, rest, 0, 0);
  // statements may return true after a missing operator was reported, hence the extra look at the
  // error count.
  if (parsed && !reader.failed()) return true;
  *this = Config();
  return false;
}

namespace {

FileSystem& fileSystemOrGlobal(FileSystem* fileSystem) {
  // A file system passed in takes precedence over the global one.
  if (fileSystem) return *fileSystem;
  if (!Rv::fileSystem) unreachable("no file system");
  return *Rv::fileSystem;
}

// Gives a stream back to its file system, also when a read unwinds.
class OpenedFile {
 public:
  OpenedFile(FileSystem& fileSystem, InputStream* stream) : m_fileSystem(fileSystem), m_stream(stream) {}
  ~OpenedFile() {
    if (m_stream) m_fileSystem.close(m_stream);
  }
  // A copy would close the same stream a second time.
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  InputStream* operator->() const { return m_stream; }

 private:
  FileSystem& m_fileSystem;
  InputStream* m_stream;
};

}  // namespace

bool Config::loadFromFile(const PureString& path, TextFileMessages& messages, FileSystem* fileSystem) {
  FileSystem& files = fileSystemOrGlobal(fileSystem);
  messages.setFileName(path);
  messages.setLine(0);
  OpenedFile file(files, files.open(path));
  const s64 size = files.size(path);
  // Checked before the casts to s32 below and before memory is allocated for the text.
  if (size < 0 || size > kMaxFileSize) files.errorHandler()->fail(SysError(SysError::CorruptData, 0), "file too large");
  String text;
  text.allocate(static_cast<s32>(size));
  file->fread(text.writableData(), static_cast<s32>(size));
  return load(text, messages);
}

bool Config::eloadFromFile(const PureString& path, TextFileMessages& messages, FileSystem* fileSystem) {
  messages.setFileName(path);
  messages.setLine(0);
  // Unlike loadFromFile, a missing file system, file or byte is reported in the messages with a
  // false result. Those failures leave this Config as it was; only a failed parse clears it.
  FileSystem* files = fileSystem ? fileSystem : Rv::fileSystem;
  if (!files) {
    messages.add("cannot open file");
    return false;
  }
  FileSystemEntryInformation information;
  files->getInformation(path, information);
  if (!information.exists) {
    messages.add("cannot get size of file");
    return false;
  }
  if (information.size < 0 || information.size > kMaxFileSize) {
    messages.add("file too large");
    return false;
  }
  InputStream* stream = files->eopen(path);
  if (!stream) {
    messages.add("cannot open file");
    return false;
  }
  const s32 size = static_cast<s32>(information.size);
  String text;
  text.allocate(size);
  const s32 got = stream->read(text.writableData(), size);
  // Closed before the result is judged, so a short read does not leave the stream open.
  files->close(stream);
  if (got != size) {
    messages.add("cannot read file");
    return false;
  }
  return load(text, messages);
}

ConfigValue& Config::operator[](const PureString& name) {
  // A missing name is added with a none value, so even reading through this operator can change
  // the Config; find does not.
  if (ConfigValue* value = find(name)) return *value;
  ConfigNode& node = add();
  node.name = name;
  return node.value;
}

const ConfigValue* Config::find(const PureString& name) const {
  // A linear search by exact bytes that returns the first match, so upper and lower case differ.
  for (const ConfigNode& node : *this) {
    if (node.name.length() == name.length() &&
        (name.length() == 0 || std::memcmp(node.name.data(), name.data(), static_cast<std::size_t>(name.length())) == 0)) {
      return &node.value;
    }
  }
  return nullptr;
}

ConfigValue* Config::find(const PureString& name) {
  // Casting const away is allowed because this object is not const here.
  return const_cast<ConfigValue*>(static_cast<const Config*>(this)->find(name));
}

const ConfigValue* Config::findConfigValue(const PureString& path) const {
  // Splits at the first dot only: "video.width" looks for width in the struct video, while "a.b.c"
  // looks in a for a member named "b.c".
  const s32 dot = path.firstIndexOf('.');
  if (dot < 0) return find(path);
  const ConfigValue* outer = find(path.sub(0, dot));
  if (!outer || !outer->isStruct()) return nullptr;
  return outer->structure()->find(path.sub(dot + 1));
}

void Config::getl(const PureString& name, f32& value) const {
  const ConfigValue* member = find(name);
  // value stays as it was if the member is missing or no string, so callers can preset a default.
  if (member && member->isString()) value = member->string().asFloat();
}

void Config::getl(const PureString& name, s32& value) const {
  const ConfigValue* member = find(name);
  if (member && member->isString()) value = member->string().asS32();
}

Config& Config::subConfig(const PureString& name) {
  ConfigValue& member = (*this)[name];
  // A string or array under this name is replaced by an empty struct; an existing struct is kept.
  if (!member.isStruct()) member.makeStruct();
  return *member.structure();
}

}  // namespace Rv
