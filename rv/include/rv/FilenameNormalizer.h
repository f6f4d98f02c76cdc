#pragma once
// Rv::FilenameNormalizer: a path as the operating system takes it, a
// NUL-terminated copy. A relative path (one not starting with '/') is taken
// from the program's folder: it is prefixed with the directory part (up to
// and including the last '/') of the program's first argument, which the
// library's start-up records with setProgramPath. Until then relative paths
// stay relative to the working directory.
#include "rv/PureString.h"
#include "rv/Types.h"

namespace Rv {

class FilenameNormalizer {
 public:
  // path, then suffix (may be null) appended.
  explicit FilenameNormalizer(const PureString& path, const PureString& suffix = PureString());
  ~FilenameNormalizer();
  FilenameNormalizer(const FilenameNormalizer&) = delete;
  FilenameNormalizer& operator=(const FilenameNormalizer&) = delete;

  const char* c_str() const { return m_text; }
  s32 length() const { return m_length; }
  // False when the path holds a NUL byte: the system would see another
  // name, so such a path names no file.
  bool isValid() const { return m_valid; }

  // Records the program's first argument (the executable's path). Called
  // once at start-up, before other threads run.
  static void setProgramPath(const PureString& argument0);
  // The directory part of it, or the empty string.
  static PureString programDirectory();

 private:
  static constexpr s32 kInline = 255;

  char m_inline[kInline];
  char* m_text = m_inline;
  s32 m_length = 0;
  bool m_valid = true;
};

}  // namespace Rv
