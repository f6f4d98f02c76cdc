#pragma once
// Rv::File: what the operating system tells about one path (kind, size,
// modification time), examined once and cached.
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/SysError.h"
#include "rv/Types.h"

namespace Rv {

class File {
 public:
  enum Kind : s32 {
    kNotExamined = 0,
    kMissing = 1,  // no such file, or a path component that is not a directory
    kRegular = 2,
    kDirectory = 3,
    kOther = 4,
    kError = 5,
  };

  File() = default;
  explicit File(const PureString& path) : m_path(path) {}

  // A new path; the kind goes back to not examined.
  void setPath(const PureString& path);
  const String& path() const { return m_path; }

  // Examines the path (normalised, rv/FilenameNormalizer.h) on the first
  // call. True when the system could tell, missing files included; false,
  // with the error kept, otherwise (kind 5), then and on every later call.
  bool stat();

  s32 kind() const { return m_kind; }
  bool exists() const { return m_kind == kRegular || m_kind == kDirectory || m_kind == kOther; }
  bool isRegular() const { return m_kind == kRegular; }
  bool isDirectory() const { return m_kind == kDirectory; }
  s64 size() const { return m_size; }
  // Seconds since 1970-01-01 00:00:00 UTC with 24 fraction bits (always
  // 0): the system's whole seconds shifted left by 24.
  s64 modificationTime() const { return m_modificationTime; }
  const SysError& lastError() const { return m_lastError; }

 private:
  String m_path;
  SysError m_lastError;
  s32 m_kind = kNotExamined;
  s64 m_size = 0;
  s64 m_modificationTime = 0;
};

}  // namespace Rv
