/*
 * Collects named members in memory and lays them out as one archive. The add calls differ in how
 * the stored bytes come about, as given, plain or packed by RvzWriter, and each lets check refuse
 * the member before anything is kept, so m_members and m_names stay in step. build then sorts
 * pointers to the members, writes a table of them and appends their bytes in the same order; it
 * changes no member and can be called again after more adds.
 */
#include "lib/RvpWriter.h"

#include "lib/RvzWriter.h"
#include "rv/Crc32.h"
#include "rv/RvpFormat.h"
#include "rv/RvzFormat.h"

#include <algorithm>
#include <fstream>

namespace RvTools {

namespace {

void put32(std::vector<u8>& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(u8(v >> (8 * i)));
}

void set32(std::vector<u8>& out, std::size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = u8(v >> (8 * i));
}

}  // namespace

// Splits at both slashes and refuses a component that is exactly two dots, so a/../b fails while
// a..b passes. The loop runs one step past the end so that the last component is tested as well.
bool isValidMemberName(const std::string& name) {
  if (name.empty() || name.size() > 255) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/' || name[i] == '\\') {
      if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') return false;
      start = i + 1;
    }
  }
  return true;
}

// Any variant other than 1 is taken as 2.
RvpWriter::RvpWriter(s32 variant, u32 reserved) : m_variant(variant == 1 ? 1 : 2), m_reserved(reserved) {}

bool RvpWriter::check(const std::string& name, u64 storedSize, u64 size) {
  if (!isValidMemberName(name)) {
    m_error = "invalid member name: " + name;
    return false;
  }
  if (m_names.count(name)) {
    m_error = "member added twice: " + name;
    return false;
  }
  if (storedSize > 0x7FFFFFFFu || size > 0x7FFFFFFFu) {
    m_error = "member too large: " + name;
    return false;
  }
  return true;
}

bool RvpWriter::addRaw(const RvpMember& member) {
  if (!check(member.name, member.stored.size(), member.size)) return false;
  m_members.push_back(member);
  m_names.insert(member.name);
  return true;
}

bool RvpWriter::addStored(const std::string& name, const std::vector<u8>& data) {
  RvpMember m;
  m.name = name;
  m.stored = data;
  m.size = u32(data.size());
  if (!check(name, data.size(), data.size())) return false;
  m_names.insert(name);
  m_members.push_back(std::move(m));
  return true;
}

// check runs twice: first to refuse a bad name or size before the work of packing, then with the
// packed size. The companion flag is cleared since no companion is given, and the flags kept are
// those the writer reports.
bool RvpWriter::addPacked(const std::string& name, const std::vector<u8>& data, s32 flags) {
  if ((flags & Rv::Rvz::kMethodMask) == 0) return addStored(name, data);
  if (!check(name, 0, data.size())) return false;
  RvzWriter writer(flags & ~Rv::Rvz::kCompanionFlag);
  writer.pack(data.data(), s64(data.size()));
  RvpMember m;
  m.name = name;
  m.stored = writer.bytes();
  m.size = u32(data.size());
  m.flags = u8(writer.flags());
  if (!check(name, m.stored.size(), m.size)) return false;
  m_names.insert(name);
  m_members.push_back(std::move(m));
  return true;
}

bool RvpWriter::addPackedAgainst(const std::string& name, const std::vector<u8>& data,
                                 const std::vector<u8>& companion, s32 flags) {
  if ((flags & Rv::Rvz::kMethodMask) == 0) return addStored(name, data);
  if (!check(name, 0, data.size())) return false;
  RvzWriter writer(flags | Rv::Rvz::kCompanionFlag);
  writer.packAgainst(data.data(), s64(data.size()), companion.data(), s64(companion.size()));
  RvpMember m;
  m.name = name;
  m.stored = writer.bytes();
  m.size = u32(data.size());
  m.flags = u8(writer.flags());
  if (!check(name, m.stored.size(), m.size)) return false;
  m_names.insert(name);
  m_members.push_back(std::move(m));
  return true;
}

bool RvpWriter::build(std::vector<u8>& out) {
  std::vector<const RvpMember*> order;
  for (const RvpMember& m : m_members) order.push_back(&m);
  std::sort(order.begin(), order.end(), [](const RvpMember* a, const RvpMember* b) { return a->name < b->name; });

  // The table, with the offsets filled in once its size is known.
  std::vector<u8> table;
  std::vector<std::size_t> offsetFields;
  // An entry is offset, unpacked size, flags, name length and name, padded to a multiple of four,
  // then the stored size if the member is packed. A packed member with a five-byte name takes 10 +
  // 5 + 1 + 4 = 20 bytes.
  for (const RvpMember* m : order) {
    offsetFields.push_back(table.size());
    put32(table, 0);
    put32(table, m->size);
    table.push_back(m->flags);
    table.push_back(u8(m->name.size()));
    table.insert(table.end(), m->name.begin(), m->name.end());
    while (table.size() % 4 != 0) table.push_back(0);
    if ((m->flags & Rv::RvpFormat::kMethodMask) != 0) put32(table, u32(m->stored.size()));
  }
  // Offsets count from the start of the archive, so this size has to equal the header bytes
  // written below: five words, or ten with the guards and checksums of variant 2.
  const u64 headerSize = m_variant == 2 ? Rv::RvpFormat::kHeaderSize2 : Rv::RvpFormat::kHeaderSize1;
  u64 at = headerSize + table.size();
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (at > 0x7FFFFFFFu) {
      m_error = "archive too large";
      return false;
    }
    set32(table, offsetFields[i], u32(at));
    at += order[i]->stored.size();
  }
  if (table.size() > 0x7FFFFFFFu) {
    m_error = "table too large";
    return false;
  }

  const u32 t = u32(table.size());
  out.clear();
  put32(out, Rv::RvpFormat::kMagic);
  put32(out, Rv::RvpFormat::kVersion);
  put32(out, u32(m_variant));
  put32(out, m_reserved);
  put32(out, t);
  if (m_variant == 2) {
    put32(out, t ^ Rv::RvpFormat::kGuard1);
    put32(out, t ^ Rv::RvpFormat::kGuard2);
    put32(out, t ^ Rv::RvpFormat::kGuard3);
    // Covers the eight words written so far; the argument is computed before put32 appends to out.
    put32(out, Rv::crc32(out.data(), int(out.size())));
    put32(out, Rv::crc32(table.data(), int(table.size())));
  }
  out.insert(out.end(), table.begin(), table.end());
  for (const RvpMember* m : order) out.insert(out.end(), m->stored.begin(), m->stored.end());
  return true;
}

bool RvpWriter::writeFile(const std::string& path) {
  std::vector<u8> bytes;
  if (!build(bytes)) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing first makes a failed flush show up in the test below, which also catches a file that
  // could not be opened.
  file.close();
  if (!file) {
    m_error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace RvTools
