/*
 * Examines single paths and walks folders on top of the POSIX calls. A File asks the system once
 * per path and keeps the answer until setPath() resets it. A Directory always stands on one entry
 * or at the end; getEntry() joins its path and the entry's name into a File, which the caller then
 * examines with stat().
 */
#include "rv/File.h"

#include "rv/Directory.h"
#include "rv/FilenameNormalizer.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace Rv {

// --- File

void File::setPath(const PureString& path) {
  m_path = path;
  m_kind = kNotExamined;
  m_size = 0;
  m_modificationTime = 0;
  m_lastError.clear();
}

bool File::stat() {
  // The first result is kept, an error included; only setPath() makes the next call look again.
  if (m_kind != kNotExamined) return m_kind != kError;
  const FilenameNormalizer name(m_path);
  struct stat info;
  if (!name.isValid()) {
    m_kind = kMissing;
    return true;
  }
  if (::stat(name.c_str(), &info) != 0) {
    // A missing file, or a path that leads through something other than a folder, is an answer and
    // not a failure, so the call still succeeds.
    if (errno == ENOENT || errno == ENOTDIR) {
      m_kind = kMissing;
      return true;
    }
    m_lastError.setFromErrno();
    m_kind = kError;
    return false;
  }
  m_kind = S_ISREG(info.st_mode) ? kRegular : S_ISDIR(info.st_mode) ? kDirectory : kOther;
  m_size = s64(info.st_size);
  // Whole seconds, moved up so that the low 24 bits are zero.
  m_modificationTime = s64(info.st_mtime) << 24;
  return true;
}

// --- Directory

Directory::~Directory() { close(); }

void Directory::close() {
  if (m_handle) ::closedir(static_cast<DIR*>(m_handle));
  m_handle = nullptr;
  m_entry = nullptr;
}

bool Directory::open(const PureString& path, bool skipDots) {
  close();
  m_lastError.clear();
  m_path = path;
  m_skipDots = skipDots;
  const FilenameNormalizer name(path);
  if (!name.isValid()) {
    m_lastError.set(SysError::NotFound, ENOENT);
    return false;
  }
  DIR* handle = ::opendir(name.c_str());
  if (!handle) {
    m_lastError.setFromErrno();
    return false;
  }
  m_handle = handle;
  return readEntry();
}

bool Directory::findNext() {
  // Having no handle, as after the last entry, is no error: the call succeeds and there is still
  // no entry.
  if (!m_handle) return true;
  return readEntry();
}

bool Directory::readEntry() {
  for (;;) {
    // readdir() returns null both at the end and on failure; only errno tells them apart, so it is
    // cleared first and saved before close() can change it.
    errno = 0;
    const dirent* entry = ::readdir(static_cast<DIR*>(m_handle));
    if (!entry) {
      const int error = errno;
      close();
      if (error != 0) {
        m_lastError.setFromErrno(error);
        return false;
      }
      return true;
    }
    const char* name = entry->d_name;
    if (m_skipDots && name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    // The name lies in the dirent's own storage, so it holds only until the next readdir() or
    // closedir().
    m_entry = name;
    return true;
  }
}

PureString Directory::entryName() const { return m_entry ? PureString(m_entry) : PureString(); }

void Directory::getEntry(File& file) const {
  const PureString name = entryName();
  // The root already ends in its separator: "/" and "a" give "/a", while "/b" and "a" give "/b/a".
  const bool root = m_path.length() == 1 && m_path[0] == '/';
  String path;
  path.allocate(m_path.length() + (root ? 0 : 1) + name.length());
  char* out = path.writableData();
  s32 at = 0;
  if (m_path.length() > 0) std::memcpy(out, m_path.data(), std::size_t(m_path.length()));
  at += m_path.length();
  if (!root) out[at++] = '/';
  if (name.length() > 0) std::memcpy(out + at, name.data(), std::size_t(name.length()));
  file.setPath(path);
}

}  // namespace Rv
