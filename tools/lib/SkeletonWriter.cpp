/*
 * Converts a text listing of objects, their properties and their signal connections into a compact
 * binary stream. convertTextSkeleton parses the text into records, asking the schema which classes
 * and properties exist, and replays them into SkeletonBinaryWriter once the input has been read
 * through. The writer moves through objects, properties and connections in that order and never
 * back, and one string dictionary serves all three sections. RegistrySchema answers the schema
 * questions from the engine's type registry.
 */
#include "lib/SkeletonWriter.h"

#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTargetDesc.h"
#include "Engine/VTTextInputStream.h"
#include "Engine/VTTokenizer.h"
#include "Engine/VTTypeRegistry.h"
#include "Engine/VTUtil.h"

#include "rv/MemoryInputStream.h"
#include "rv/PureString.h"

#include <charconv>
#include <unordered_map>

namespace RvTools {

namespace {

// The result borrows the bytes of s, so it holds only while s lives unchanged. Null data and a
// negative length both give an empty view.
std::string_view view(const Rv::PureString& s) {
  return std::string_view(s.data() ? s.data() : "", static_cast<std::size_t>(s.length() > 0 ? s.length() : 0));
}

Rv::PureString pure(std::string_view s) { return Rv::PureString(s.data(), static_cast<s32>(s.size())); }

}  // namespace

// --- SkeletonBinaryWriter.

SkeletonBinaryWriter::SkeletonBinaryWriter(std::string_view id) { str8(id); }

// Low byte first, so 0x1234 becomes 34 12; bits above the low 16 are dropped.
void SkeletonBinaryWriter::u16le(u32 value) {
  m_bytes.push_back(static_cast<u8>(value & 0xFF));
  m_bytes.push_back(static_cast<u8>((value >> 8) & 0xFF));
}

// One length byte, then the text. A text over 255 bytes is cut so that the length byte still
// matches what follows, and the first such error is kept for finish to report.
void SkeletonBinaryWriter::str8(std::string_view text) {
  if (text.size() > 255) {
    if (m_error.empty()) m_error = "text longer than 255 bytes: " + std::string(text.substr(0, 40)) + "...";
    text = text.substr(0, 255);
  }
  m_bytes.push_back(static_cast<u8>(text.size()));
  m_bytes.insert(m_bytes.end(), text.begin(), text.end());
}

// A string seen before is written as its 16-bit code, a new one as 0xFFFF followed by the text
// itself. If "a" is the first string, it gives FF FF 01 61, and its next use gives 00 00.
void SkeletonBinaryWriter::dstr(std::string_view text) {
  const auto found = m_dictionary.find(text);
  if (found != m_dictionary.end()) {
    u16le(found->second);
    return;
  }
  u16le(0xFFFF);
  str8(text);
  // Codes run to 0xFFFE; later strings are written anew every time.
  if (m_dictionary.size() < 0xFFFF) {
    const u16 index = static_cast<u16>(m_dictionary.size());
    m_dictionary.emplace(std::string(text), index);
  }
}

// Steps forward one section at a time and writes the end mark of each one it leaves, so skipped
// sections still come out as empty ones. With objects only, finish writes "END", then 0xFFFF for
// properties and 0xFFFF for connections. Asking for the current or an earlier section does
// nothing.
void SkeletonBinaryWriter::enter(Section section) {
  while (m_section < section) {
    switch (m_section) {
      case Section::Objects:
        dstr("END");
        m_section = Section::Properties;
        break;
      case Section::Properties:
        if (m_blockOpen) dstr("END");
        m_blockOpen = false;
        // Stands where the next block's object number would be, so no object may have the number
        // 0xFFFF.
        u16le(0xFFFF);
        m_section = Section::Connections;
        break;
      case Section::Connections:
        u16le(0xFFFF);
        m_section = Section::Done;
        break;
      case Section::Done:
        return;
    }
  }
}

// Does not call enter, so all objects must be written before the first property block or
// connection. The class name goes through the dictionary, the object name is always spelled out.
void SkeletonBinaryWriter::object(std::string_view className, std::string_view name) {
  dstr(className);
  str8(name);
}

// Ends the previous object's block if one is open; the property calls that follow belong to
// objectNumber until the next block or section.
void SkeletonBinaryWriter::beginProperties(u16 objectNumber) {
  enter(Section::Properties);
  if (m_blockOpen) dstr("END");
  u16le(objectNumber);
  m_blockOpen = true;
}

void SkeletonBinaryWriter::textProperty(std::string_view name, std::string_view text) {
  dstr(name);
  dstr(text);
}

void SkeletonBinaryWriter::objectProperty(std::string_view name, u16 objectNumber) {
  dstr(name);
  u16le(objectNumber);
}

void SkeletonBinaryWriter::connection(u16 source, std::string_view signal, u16 target, std::string_view slot) {
  enter(Section::Connections);
  u16le(source);
  dstr(signal);
  u16le(target);
  dstr(slot);
}

// Closes the remaining sections. out receives the bytes even when the result is false; a second
// call adds nothing, as the writer is already at Done.
bool SkeletonBinaryWriter::finish(std::vector<u8>& out, std::string& error) {
  enter(Section::Done);
  out = m_bytes;
  error = m_error;
  return m_error.empty();
}

// --- RegistrySchema.

RegistrySchema::RegistrySchema() { VTTypeInitializer::Get().InitializeTypes(); }

// A registered type without a factory counts as not found, so hasClass rejects it too.
VTTargetDesc* RegistrySchema::find(std::string_view className) {
  VTTargetDesc* desc = nullptr;
  s32 size = 0;
  if (!VTTarget::FindType(pure(className), desc, size) || !desc->factory) return nullptr;
  return desc;
}

bool RegistrySchema::hasClass(std::string_view className) { return find(className) != nullptr; }

SkeletonSchema::Property RegistrySchema::property(std::string_view className, std::string_view propertyName) {
  const VTTargetDesc* desc = find(className);
  if (!desc) return Property::Unknown;
  const s32 i = desc->FindProperty(pure(propertyName));
  if (i < 0 || !desc->properties[i].provider) return Property::Unknown;
  return desc->properties[i].provider->IsObject() ? Property::Object : Property::Text;
}

// --- The converter.

namespace {

struct ObjectRecord {
  std::string className;
  std::string name;
};

// isObject selects which of text and objectNumber is written; 0xFFFF means no object.
struct PropertyRecord {
  std::string name;
  bool isObject = false;
  std::string text;
  u16 objectNumber = 0xFFFF;
};

struct ConnectionRecord {
  u16 source;
  std::string signal;
  u16 target;
  std::string slot;
};

}  // namespace

bool convertTextSkeleton(std::string_view text, SkeletonSchema& schema, std::vector<u8>& out, std::string& error,
                         SkeletonStats* stats) {
  Rv::MemoryInputStream stream(text.data(), static_cast<s32>(text.size()));
  VTTextInputStream reader(stream);
  VTTokenizer tokens;
  std::string id;
  std::vector<std::string> typeTable;
  std::vector<ObjectRecord> objects;
  std::unordered_map<std::string, u16> shortIds;
  std::vector<std::vector<PropertyRecord>> properties;
  // Object numbers in the order of their first kept property. Properties on objects 2, 0, 2 give
  // block 2 with both of its properties, then block 0.
  std::vector<s32> blockOrder;
  std::vector<ConnectionRecord> connections;
  s32 lineNumber = 0;
  s32 propertyCount = 0;

  const auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  const auto lookUp = [&](std::string_view shortId, u16& number) {
    const auto found = shortIds.find(std::string(shortId));
    if (found == shortIds.end()) return false;
    number = found->second;
    return true;
  };

  Rv::PureString line;
  for (;;) {
    if (!reader.ReadLine(line)) break;
    ++lineNumber;
    tokens.Parse(line);
    const s32 n = tokens.GetCount();
    if (n == 0) continue;
    const std::string_view t0 = view(tokens[0]);
    if (t0 == "#" || t0 == "def" || t0 == "return") continue;
    if (t0 == "setupTypeTable") {
      bool closed = false;
      while (reader.ReadLine(line)) {
        ++lineNumber;
        tokens.Parse(line);
        if (tokens.GetCount() >= 2 && view(tokens[0]) == "]" && view(tokens[1]) == ")") {
          closed = true;
          break;
        }
        // Blank lines take no index: index 0 is the first non-empty line of the table.
        if (tokens.GetCount() >= 1) typeTable.emplace_back(view(tokens[0]));
      }
      if (!closed) return fail(reader.HasOverflowed() ? "line too long" : "the type table is not closed");
      continue;
    }
    if (t0 == "bd") {
      if (n < 3) return fail("the id is missing");
      id = view(tokens[2]);
      continue;
    }
    if (n < 2) continue;
    const std::string_view t1 = view(tokens[1]);
    if (t1 == "=") {
      if (n < 7 || !IsNumeric(tokens[4])) return fail("an object line needs a type-table index and a name");
      const s32 type = tokens[4].asS32();
      if (type < 0 || type >= static_cast<s32>(typeTable.size())) return fail("type-table index out of range");
      if (!schema.hasClass(typeTable[type])) return fail("unknown class " + typeTable[type]);
      // Keeps object numbers within 0 to 65533, clear of the 0xFFFF used as end mark and as "no
      // object".
      if (objects.size() >= 65534) return fail("more than 65534 objects");
      const u16 number = static_cast<u16>(objects.size());
      objects.push_back(ObjectRecord{typeTable[type], std::string(view(tokens[6]))});
      properties.emplace_back();
      // emplace leaves an existing entry alone, so a repeated short id keeps naming the first
      // object.
      shortIds.emplace(std::string(t0), number);
    } else if (t1 == ".") {
      u16 source = 0;
      if (n >= 3 && view(tokens[2]) == "connect") {
        if (n < 9) return fail("a connection needs a signal, a target and a slot");
        u16 target = 0;
        if (!lookUp(t0, source) || !lookUp(view(tokens[6]), target)) return fail("unknown short id");
        connections.push_back(ConnectionRecord{source, std::string(view(tokens[4])), target, std::string(view(tokens[8]))});
      } else {
        if (n < 5) return fail("a property line needs a value");
        if (!lookUp(t0, source)) return fail("unknown short id " + std::string(t0));
        const SkeletonSchema::Property kind = schema.property(objects[source].className, view(tokens[2]));
        // A property the schema does not know is dropped without an error and not counted, whereas
        // an unknown class stops the conversion.
        if (kind == SkeletonSchema::Property::Unknown) continue;
        PropertyRecord record;
        record.name = view(tokens[2]);
        if (kind == SkeletonSchema::Property::Object) {
          record.isObject = true;
          u16 referenced = 0xFFFF;
          // "None" and ids not defined on an earlier line both leave 0xFFFF, while a connection
          // with an unknown id fails.
          if (view(tokens[4]) != "None" && lookUp(view(tokens[4]), referenced)) record.objectNumber = referenced;
        } else {
          record.text = view(tokens[4]);
        }
        // Must come before the push_back, since an empty list is what marks the object's first
        // property.
        if (properties[source].empty()) blockOrder.push_back(source);
        properties[source].push_back(std::move(record));
        ++propertyCount;
      }
    }
  }
  // ReadLine also returns false on an overlong line or a read error, so these checks tell them
  // from the normal end of the text.
  if (reader.HasOverflowed()) return fail("line too long");
  if (reader.HasFailed()) return fail("read error");

  // Writing starts only here because one object's properties may be scattered over the text but
  // need a single block. A parse error therefore leaves out untouched.
  SkeletonBinaryWriter writer(id);
  for (const ObjectRecord& object : objects) writer.object(object.className, object.name);
  for (const s32 number : blockOrder) {
    writer.beginProperties(static_cast<u16>(number));
    for (const PropertyRecord& p : properties[number]) {
      if (p.isObject) {
        writer.objectProperty(p.name, p.objectNumber);
      } else {
        writer.textProperty(p.name, p.text);
      }
    }
  }
  for (const ConnectionRecord& c : connections) writer.connection(c.source, c.signal, c.target, c.slot);
  if (stats) {
    stats->objects = static_cast<s32>(objects.size());
    stats->properties = propertyCount;
    stats->connections = static_cast<s32>(connections.size());
    stats->dictionaryStrings = writer.dictionarySize();
  }
  return writer.finish(out, error);
}

}  // namespace RvTools
