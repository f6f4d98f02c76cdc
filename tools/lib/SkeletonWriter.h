#pragma once
// Writes table skeletons in the binary form the game reads
// (VTEngine::ParseBin, described in src/CVantor/Common/VTSkeleton.cpp), and
// converts the text form into it.
//
// SkeletonBinaryWriter writes the sections in their order: objects, then
// property blocks, then connections; each call may open the next section,
// never go back. Names and values of the dictionary kind are written once
// per file and referred back to by index afterwards.
//
// convertTextSkeleton reads the text form with the game's own line reader
// and tokenizer and keeps what the game's text reader would build:
// - objects with their class and name (the binary form has no separate
//   short ids: an object's name is its short id there);
// - property values: object references as the object's number (a short id
//   the text form does not know at that line, or "None", as no object),
//   every other value as its text; properties the class does not have are
//   left out, as the text reader ignores them;
// - connections as they are (unknown signals and slots are skipped by both
//   readers alike).
// Texts of other values are copied as they stand: an array of object
// references names its objects by short id, which the binary form reads as
// names, so such tables should give their objects short ids equal to their
// names. An empty object name reads back as the generated name of its
// position.
#include "rv/Types.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class VTTargetDesc;

namespace RvTools {

class SkeletonBinaryWriter {
 public:
  explicit SkeletonBinaryWriter(std::string_view id);

  // Section 1: objects. An empty name is allowed.
  void object(std::string_view className, std::string_view name);
  // Section 2: the property block of one object, then its values.
  void beginProperties(u16 objectNumber);
  void textProperty(std::string_view name, std::string_view text);
  // An object reference: the referenced object's number, 0xFFFF for none.
  void objectProperty(std::string_view name, u16 objectNumber);
  // Section 3: connections.
  void connection(u16 source, std::string_view signal, u16 target, std::string_view slot);
  // Closes the open sections and returns the file. False when a text was
  // longer than 255 bytes.
  bool finish(std::vector<u8>& out, std::string& error);

  s32 dictionarySize() const { return static_cast<s32>(m_dictionary.size()); }

 private:
  enum class Section { Objects, Properties, Connections, Done };
  void enter(Section section);
  void u16le(u32 value);
  void str8(std::string_view text);
  void dstr(std::string_view text);

  std::vector<u8> m_bytes;
  std::map<std::string, u16, std::less<>> m_dictionary;
  Section m_section = Section::Objects;
  bool m_blockOpen = false;
  std::string m_error;
};

// What a converter must know of the program's classes.
class SkeletonSchema {
 public:
  enum class Property { Unknown, Text, Object };
  virtual ~SkeletonSchema() = default;
  // True when the name (with a variant size, if any) makes an object.
  virtual bool hasClass(std::string_view className) = 0;
  virtual Property property(std::string_view className, std::string_view propertyName) = 0;
};

// The classes registered in this program.
class RegistrySchema : public SkeletonSchema {
 public:
  RegistrySchema();
  bool hasClass(std::string_view className) override;
  Property property(std::string_view className, std::string_view propertyName) override;

 private:
  VTTargetDesc* find(std::string_view className);
};

struct SkeletonStats {
  s32 objects = 0;
  s32 properties = 0;
  s32 connections = 0;
  s32 dictionaryStrings = 0;
};

// Text form to binary form. False, with a message naming the line, for an
// unknown class, an unknown short id, a type-table index out of range, a
// statement with missing tokens, a line too long or a truncated type table.
bool convertTextSkeleton(std::string_view text, SkeletonSchema& schema, std::vector<u8>& out, std::string& error,
                         SkeletonStats* stats = nullptr);

}  // namespace RvTools
