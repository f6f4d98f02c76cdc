/*
 * Reads a file through a descriptor, seen through an optional window that starts at m_baseOffset
 * and is m_windowLength bytes long. Positions count from the start of the window, and lread() adds
 * the base offset itself, so seeking moves nothing in the system. Sources that are not regular
 * files have no known end and are read in sequence instead. open() reports failure by its result,
 * fopen() through the error handler.
 */
#include "rv/FileInputStream.h"

#include "rv/ErrorHandler.h"
#include "rv/FilenameNormalizer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Rv {

FileInputStream::~FileInputStream() { close(); }

bool FileInputStream::open(const PureString& path) {
  // This also resets the base offset and the window, so a reopened stream starts with the whole
  // file in view.
  close();
  clearLastError();
  const FilenameNormalizer name(path);
  if (!name.isValid()) {
    m_lastError.set(SysError::NotFound, ENOENT);
    return false;
  }
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    m_lastError.setFromErrno();
    return false;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    m_lastError.setFromErrno();
    ::close(fd);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    m_lastError.set(SysError::Error, EISDIR);
    ::close(fd);
    return false;
  }
  m_descriptor = fd;
  // kNoAreaEnd doubles as the mark of a source without positions: lread() then uses read() instead
  // of pread().
  m_fileSize = S_ISREG(info.st_mode) ? s64(info.st_size) : kNoAreaEnd;
  dropWindow();
  m_sourcePosition = 0;
  lsetWholeArea();
  return true;
}

void FileInputStream::fopen(const PureString& path) {
  if (open(path)) return;
  char what[160];
  static const char kPrefix[] = "cannot open file: ";
  s32 n = static_cast<s32>(sizeof kPrefix) - 1;
  std::memcpy(what, kPrefix, static_cast<std::size_t>(n));
  // A long path is cut to what the buffer has left after the prefix.
  const s32 take = path.length() < s32(sizeof what) - n ? path.length() : s32(sizeof what) - n;
  if (take > 0) {
    std::memcpy(what + n, path.data(), static_cast<std::size_t>(take));
    n += take;
  }
  failRead(PureString(what, n));
}

void FileInputStream::close() {
  if (m_descriptor >= 0) ::close(m_descriptor);
  m_descriptor = -1;
  m_fileSize = 0;
  m_baseOffset = 0;
  // A negative length means no limit; 0 would be an empty window.
  m_windowLength = -1;
  dropWindow();
  m_sourcePosition = 0;
  m_areaStart = 0;
  m_areaEnd = kNoAreaEnd;
}

bool FileInputStream::getSize(s64& size) {
  struct stat info;
  if (m_descriptor < 0) {
    m_lastError.set(SysError::Error, EBADF);
    return false;
  }
  if (::fstat(m_descriptor, &info) != 0) {
    m_lastError.setFromErrno();
    return false;
  }
  // The size is asked for anew, so it can differ from m_fileSize if the file has changed since
  // open(). With 1000 bytes, a base offset of 200 and a window of 500, 800 bytes remain and 500
  // are reported.
  size = s64(info.st_size) - m_baseOffset;
  if (size < 0) size = 0;
  if (m_windowLength >= 0 && size > m_windowLength) size = m_windowLength;
  return true;
}

void FileInputStream::setWindow(s64 offset, s64 length) {
  m_baseOffset = offset > 0 ? offset : 0;
  m_windowLength = length;
  // Buffered bytes belong to the old window and must not be served at positions of the new one.
  dropWindow();
  m_sourcePosition = 0;
  lsetWholeArea();
}

s32 FileInputStream::lread(void* memory, s32 count, SysError& error) {
  if (m_descriptor < 0) {
    error.set(SysError::Error, EBADF);
    return 0;
  }
  if (m_windowLength >= 0) {
    // The rest of the window limits the request: at position 450 of a 500 byte window, a request
    // for 100 bytes becomes 50. Without this the read would run into whatever follows the window
    // in the file.
    const s64 left = m_windowLength - m_sourcePosition;
    if (left <= 0) {
      error.set(SysError::EndOfData, 0);
      return 0;
    }
    if (count > left) count = static_cast<s32>(left);
  }
  for (;;) {
    // Pipes and terminals cannot be read at a position: they are read on.
    const ssize_t got = m_fileSize == kNoAreaEnd
                            ? ::read(m_descriptor, memory, static_cast<std::size_t>(count))
                            : ::pread(m_descriptor, memory, static_cast<std::size_t>(count),
                                      static_cast<off_t>(m_baseOffset + m_sourcePosition));
    if (got > 0) return static_cast<s32>(got);
    // Zero bytes mean the end of the data, reported as an error code of its own; a read
    // interrupted by a signal is simply repeated.
    if (got == 0) {
      error.set(SysError::EndOfData, 0);
      return 0;
    }
    if (errno != EINTR) {
      error.setFromErrno();
      return 0;
    }
  }
}

bool FileInputStream::lseekSet(s64 position, SysError& error) {
  if (m_descriptor < 0) {
    error.set(SysError::Error, EBADF);
    return false;
  }
  if (position < 0) {
    error.set(SysError::Error, EINVAL);
    return false;
  }
  // Reads take their position from the stream: nothing to move.
  return true;
}

void FileInputStream::lsetWholeArea() {
  m_areaStart = 0;
  if (m_descriptor < 0 || m_fileSize == kNoAreaEnd) {
    m_areaEnd = kNoAreaEnd;
  } else {
    // A base offset at or past the end of the file gives an empty area, not a negative one.
    m_areaEnd = m_fileSize > m_baseOffset ? m_fileSize - m_baseOffset : 0;
    if (m_windowLength >= 0 && m_areaEnd > m_windowLength) m_areaEnd = m_windowLength;
  }
}

}  // namespace Rv
