/*
 * Writes files through a descriptor, either straight to the path or by replacement. create()
 * empties the target at once; createReplacing() writes to a temporary beside it, which finish()
 * flushes and renames over the target, and which discard() deletes. The first error stays in
 * m_lastError and decides in finish() whether the rename takes place. The same class also serves
 * standard output and standard error, whose descriptors it does not close.
 */
#include "rv/FileOutputStream.h"

#include "rv/Directory.h"
#include "rv/DynamicArray.h"
#include "rv/Format.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Rv {

FileOutputStream ostr;
FileOutputStream estr;

namespace {

// A NUL-terminated copy of a path, or null when it holds a NUL byte.
class CPath {
 public:
  explicit CPath(const PureString& path) {
    // Returning early leaves m_text unset, so c_str() is null. Passing such a path on would cut it
    // at the NUL and name a different file.
    for (s32 i = 0; i < path.length(); ++i)
      if (path[i] == '\0') return;
    m_text.allocate(path.length() + 1);
    for (s32 i = 0; i < path.length(); ++i) m_text.writableData()[i] = path[i];
    m_text.writableData()[path.length()] = '\0';
  }
  const char* c_str() const { return m_text.data(); }

 private:
  String m_text;
};

int openFile(const char* path, int flags) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Shared by all streams of the process, so that two of them replacing the same target get
// different temporary names.
std::atomic<u32> temporaryCounter{0};

}  // namespace

FileOutputStream::~FileOutputStream() {
  // An unfinished replacement is dropped, not completed: without finish() or close() the target
  // keeps its old content.
  if (isReplacing()) {
    discard();
  } else {
    closeDescriptor();
  }
}

void FileOutputStream::recordErrno() {
  // Keeps the first error, as later ones are often only its consequence. The second test makes
  // sure that some error is recorded even when errno gave none.
  if (!m_lastError.isError()) m_lastError.setFromErrno();
  if (!m_lastError.isError()) m_lastError.set(SysError::Error, 0);
}

void FileOutputStream::closeDescriptor() {
  // Descriptors 0 to 2 are only let go, since the rest of the process still uses them. A failing
  // close() counts as a write error, because delayed errors can surface there.
  if (m_descriptor > 2 && ::close(m_descriptor) != 0) recordErrno();
  m_descriptor = -1;
}

bool FileOutputStream::create(const PureString& path) {
  if (isReplacing()) discard();
  closeDescriptor();
  m_lastError.clear();
  const CPath name(path);
  if (!name.c_str()) {
    m_lastError.set(SysError::NotFound, ENOENT);
    return false;
  }
  m_descriptor = openFile(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  if (m_descriptor < 0) {
    recordErrno();
    return false;
  }
  return true;
}

bool FileOutputStream::createReplacing(const PureString& path) {
  if (isReplacing()) discard();
  closeDescriptor();
  m_lastError.clear();
  // Without a file name at the end there is nothing that a rename could replace.
  if (path.isEmpty() || path[path.length() - 1] == '/') {
    m_lastError.set(SysError::Error, EISDIR);
    return false;
  }
  // "<path>.<pid>-<n>.tmp", created exclusively.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Placing the temporary in the target's own folder keeps the rename within one file system.
    // For "a.dat", process 123 and counter 7 the name is "a.dat.123-7.tmp". The mask keeps the
    // counter to 31 bits.
    m_temporary.format("%n.%n-%n.tmp", path, s32(::getpid()), temporaryCounter.fetch_add(1) & 0x7FFFFFFFu);
    const CPath name(m_temporary);
    if (!name.c_str()) {
      m_lastError.set(SysError::NotFound, ENOENT);
      break;
    }
    // O_EXCL makes an existing file fail with EEXIST instead of being overwritten; only that error
    // leads to another attempt, with the next counter value.
    m_descriptor = openFile(name.c_str(), O_WRONLY | O_CREAT | O_EXCL);
    if (m_descriptor >= 0) {
      m_target = path;
      return true;
    }
    if (errno != EEXIST) {
      recordErrno();
      break;
    }
  }
  // Reached without an error only when all 100 names were taken.
  if (!m_lastError.isError()) m_lastError.set(SysError::Error, EEXIST);
  m_temporary.free();
  return false;
}

bool FileOutputStream::finish() {
  if (!isReplacing()) {
    closeDescriptor();
    return !hasFailed();
  }
  // The data must be on disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (m_descriptor >= 0 && !hasFailed() && ::fsync(m_descriptor) != 0) recordErrno();
  closeDescriptor();
  const CPath temporary(m_temporary);
  const CPath target(m_target);
  // Taken after the close, so that an error reported there also prevents the rename.
  bool ok = !hasFailed();
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    recordErrno();
    ok = false;
  }
  if (ok) {
    // Make the rename itself durable: flush the folder.
    const s32 slash = m_target.lastIndexOf('/');
    // "a/b.dat" gives "a", "/b.dat" gives "/" and "b.dat" gives ".".
    const String folder = slash < 0 ? String(".") : String(m_target.data(), slash == 0 ? 1 : slash);
    const CPath folderName(folder);
    // By now the target has been replaced, so a folder that cannot be opened or flushed does not
    // change the result.
    if (folderName.c_str()) {
      const int fd = openFile(folderName.c_str(), O_RDONLY | O_DIRECTORY);
      if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
      }
    }
  } else {
    ::unlink(temporary.c_str());
  }
  m_target.free();
  m_temporary.free();
  return ok;
}

void FileOutputStream::discard() {
  closeDescriptor();
  if (isReplacing()) {
    const CPath temporary(m_temporary);
    if (temporary.c_str()) ::unlink(temporary.c_str());
  }
  m_target.free();
  m_temporary.free();
}

namespace {

// "<digits>-<digits>": the process id and the counter of a temporary name.
bool isTemporaryTag(const PureString& tag, s64& pid) {
  const s32 dash = tag.firstIndexOf('-');
  if (dash <= 0 || dash == tag.length() - 1) return false;
  // The dash found first is the only one allowed: "123-7" passes, "12-3-4" does not, nor does a
  // tag that starts or ends with a dash.
  for (s32 i = 0; i < tag.length(); ++i)
    if (i != dash && (tag[i] < '0' || tag[i] > '9')) return false;
  pid = tag.sub(0, dash).asS64();
  return true;
}

}  // namespace

s32 FileOutputStream::removeStaleTemporaries(const PureString& path) {
  const s32 slash = path.lastIndexOf('/');
  const String folder = slash < 0 ? String(".") : String(path.data(), slash == 0 ? 1 : slash);
  String prefix(slash < 0 ? path : path.sub(slash + 1));
  prefix += PureString(".");
  const PureString suffix(".tmp");
  // Names are gathered first and deleted after the walk, so the folder does not change while it is
  // being read.
  DynamicArray<String> stale;
  Directory directory;
  if (!directory.open(folder, true)) return 0;
  while (directory.hasEntry()) {
    const PureString name = directory.entryName();
    s64 pid = 0;
    // The length test keeps prefix and suffix from overlapping and leaves at least one character
    // for the tag. In "a.dat.123-7.tmp" the tag is "123-7". Files with this process's own id are
    // passed over, as one of its streams may still be writing them.
    if (name.startsWith(prefix) && name.endsWith(suffix) && name.length() > prefix.length() + suffix.length() &&
        isTemporaryTag(name.sub(prefix.length(), name.length() - prefix.length() - suffix.length()), pid) &&
        pid != s64(::getpid())) {
      String file(folder);
      // The folder "/" already ends in a separator.
      if (slash != 0) file += PureString("/");
      file += name;
      stale.add(file);
    }
    if (!directory.findNext()) break;
  }
  s32 removed = 0;
  for (const String& file : stale) {
    const CPath name(file);
    if (name.c_str() && ::unlink(name.c_str()) == 0) ++removed;
  }
  return removed;
}

void FileOutputStream::connectToStandardOutput() {
  if (isReplacing()) discard();
  closeDescriptor();
  m_lastError.clear();
  m_descriptor = 1;
}

void FileOutputStream::connectToStandardError() {
  if (isReplacing()) discard();
  closeDescriptor();
  m_lastError.clear();
  m_descriptor = 2;
}

void FileOutputStream::close() {
  // Closing completes a replacement. Its result is lost here, so a caller who needs to know
  // whether the target was replaced calls finish().
  if (isReplacing()) {
    finish();
  } else {
    closeDescriptor();
  }
}

s32 FileOutputStream::writeRaw(const void* data, s32 count) {
  if (count <= 0) return 0;
  if (m_descriptor < 0) {
    // An earlier error says more than the missing descriptor and is kept.
    if (!hasFailed()) m_lastError.set(SysError::Error, EBADF);
    return 0;
  }
  // After a failed write a file would get a gap: later writes are dropped
  // (the standard streams go on).
  if (hasFailed() && m_descriptor > 2) return 0;
  ssize_t n;
  do {
    n = ::write(m_descriptor, data, static_cast<std::size_t>(count));
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    recordErrno();
    return 0;
  }
  return static_cast<s32>(n);
}

void FileOutputStream::writeSafe(const void* data, s32 count) {
  const char* p = static_cast<const char*>(data);
  // write() may take fewer bytes than asked, so for files the rest is offered again until all is
  // written or an error is recorded.
  while (count > 0) {
    const s32 n = writeRaw(p, count);
    if (n <= 0) {
      // A write that takes nothing without an error would never end.
      if (!hasFailed()) m_lastError.set(SysError::Error, ENOSPC);
      return;
    }
    if (m_descriptor == 1 || m_descriptor == 2) return;
    p += n;
    count -= n;
  }
}

s32 FileOutputStream::position() {
  if (m_descriptor < 0) return 0;
  const off_t at = ::lseek(m_descriptor, 0, SEEK_CUR);
  // Pipes and terminals have no position and report 0; positions beyond the s32 range are reported
  // as the largest s32.
  if (at < 0) return 0;
  return at > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<s32>(at);
}

bool FileOutputStream::seekSet(s32 position) {
  return m_descriptor >= 0 && position >= 0 && ::lseek(m_descriptor, position, SEEK_SET) >= 0;
}

bool FileOutputStream::seekCurrent(s32 offset) {
  return m_descriptor >= 0 && ::lseek(m_descriptor, offset, SEEK_CUR) >= 0;
}

}  // namespace Rv
