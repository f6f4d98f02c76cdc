#pragma once
// Writer of package archives (rv/RvpFormat.h), for the archive tool and the
// tests. Members are written in name order (bytes compared as unsigned), the
// table right after the header and the members' bytes after the table in
// the same order, so the same members always give the same file.
#include "rv/Types.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace RvTools {

// A name the writer accepts: 1 to 255 bytes, a relative path without ".."
// components (the reader refuses anything else).
bool isValidMemberName(const std::string& name);

struct RvpMember {
  std::string name;
  std::vector<u8> stored;  // the bytes as stored: plain, or the chunk stream
  u32 size = 0;            // unpacked
  u8 flags = 0;            // method in bits 0-2, bit 6 companion, bit 7 checked
};

class RvpWriter {
 public:
  // variant 1 or 2; reserved: the header's reserved word.
  explicit RvpWriter(s32 variant = 2, u32 reserved = 0);

  // Each returns false, with error() set, for an invalid or repeated name
  // or a member too large for the format.
  bool addStored(const std::string& name, const std::vector<u8>& data);
  // Packs data with the method and flags given (method 0 stores it).
  bool addPacked(const std::string& name, const std::vector<u8>& data, s32 flags);
  // Packs data as differences against the companion file's bytes (sets the
  // companion flag); method 0 stores it.
  bool addPackedAgainst(const std::string& name, const std::vector<u8>& data, const std::vector<u8>& companion,
                        s32 flags);
  // A member given as it is stored (tests build odd members this way).
  bool addRaw(const RvpMember& member);

  // The whole archive; false, with error() set, when it does not fit the
  // format (offsets from 2^31 on).
  bool build(std::vector<u8>& out);
  // build, then writes the file.
  bool writeFile(const std::string& path);

  const std::vector<RvpMember>& members() const { return m_members; }
  const std::string& error() const { return m_error; }
  s32 variant() const { return m_variant; }

 private:
  bool check(const std::string& name, u64 storedSize, u64 size);

  s32 m_variant;
  u32 m_reserved;
  std::vector<RvpMember> m_members;
  std::unordered_set<std::string> m_names;
  std::string m_error;
};

}  // namespace RvTools
