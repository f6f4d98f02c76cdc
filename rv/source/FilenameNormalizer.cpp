/*
 * Builds a zero-terminated path from a base, a path and a suffix. The base is the program's
 * directory, as last stored by setProgramPath, unless the path starts with '/'; an empty path
 * counts as relative.
 */
#include "rv/FilenameNormalizer.h"

#include "rv/String.h"

#include <cstring>

namespace Rv {

namespace {

// The program's directory, with its trailing '/'.
String& programDirectoryText() {
  static String text;
  return text;
}

void append(char* to, s32& at, const PureString& text) {
  if (text.length() <= 0) return;
  std::memcpy(to + at, text.data(), static_cast<std::size_t>(text.length()));
  at += text.length();
}

}  // namespace

void FilenameNormalizer::setProgramPath(const PureString& argument0) {
  const s32 slash = argument0.lastIndexOf('/');
  if (slash < 0) {
    programDirectoryText().free();
  } else {
    // Keeping the slash lets the constructor join directory and path without adding one.
    programDirectoryText().set(argument0.data(), slash + 1);
  }
}

PureString FilenameNormalizer::programDirectory() {
  const String& text = programDirectoryText();
  return text.isNull() ? PureString("", 0) : PureString(text);
}

FilenameNormalizer::FilenameNormalizer(const PureString& path, const PureString& suffix) {
  const bool relative = path.isEmpty() || path[0] != '/';
  const PureString base = relative ? programDirectory() : PureString("", 0);
  const s64 total = s64(base.length()) + (path.length() > 0 ? path.length() : 0) +
                    (suffix.length() > 0 ? suffix.length() : 0);
  // One byte of the inline buffer is reserved for the terminator; longer results go to the heap,
  // which the destructor frees.
  if (total > kInline - 1) m_text = new char[static_cast<std::size_t>(total) + 1];
  s32 at = 0;
  append(m_text, at, base);
  append(m_text, at, path);
  append(m_text, at, suffix);
  m_text[at] = '\0';
  m_length = at;
  // A zero byte inside the text would end it early for C functions, so such a path is marked
  // invalid.
  m_valid = std::memchr(m_text, '\0', static_cast<std::size_t>(at)) == nullptr;
}

FilenameNormalizer::~FilenameNormalizer() {
  if (m_text != m_inline) delete[] m_text;
}

}  // namespace Rv
