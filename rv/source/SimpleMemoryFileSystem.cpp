/*
 * Serves named blocks of memory as files, and archive members under names of the form
 * archive|member. A plain name is looked up in m_files and gets a free stream from a pool of fixed
 * size, marked in m_inUse. A name with a bar goes through rvpManager, which is handed this file
 * system to open the archive with. The public operations take m_mutex, while find, openMember and
 * closePoolArchives count on their caller to hold it.
 */
#include "rv/SimpleMemoryFileSystem.h"

#include "FileListing.h"
#include "rv/ErrorHandler.h"
#include "rv/Rvp.h"

#include <cstring>

namespace Rv {

// The pool is sized once here, so streams is the limit on plain files open at the same time; a
// negative number counts as 0.
SimpleMemoryFileSystem::SimpleMemoryFileSystem(s32 streams) {
  m_streams.allocate(streams > 0 ? streams : 0);
  m_inUse.allocate(streams > 0 ? streams : 0);
  for (u8& inUse : m_inUse) inUse = 0;
}

SimpleMemoryFileSystem::~SimpleMemoryFileSystem() {
  MutexLock lock(m_mutex);
  // Cached archives may still read through streams of this pool, so they are closed before the
  // pool goes away.
  closePoolArchives();
}

// Keeps the pointer and not the bytes, so the memory must outlive the entry. A name already
// present gets the new data in its old place, which keeps names unique; a negative size counts as
// 0.
void SimpleMemoryFileSystem::addFile(const PureString& name, const void* data, s32 size) {
  MutexLock lock(m_mutex);
  for (MemoryFile& file : m_files)
    if (file.name == name) {
      file.data = data;
      file.size = size > 0 ? size : 0;
      return;
    }
  MemoryFile& file = m_files.add();
  file.name = name;
  file.data = data;
  file.size = size > 0 ? size : 0;
}

bool SimpleMemoryFileSystem::removeFile(const PureString& name) {
  MutexLock lock(m_mutex);
  for (s32 i = 0; i < m_files.count(); ++i)
    if (m_files[i].name == name) {
      m_files.removeAt(i);
      return true;
    }
  return false;
}

// The result points into m_files, so it is used only under the lock and before an entry is added
// or removed.
const SimpleMemoryFileSystem::MemoryFile* SimpleMemoryFileSystem::find(const PureString& name) const {
  for (const MemoryFile& file : m_files)
    if (file.name == name) return &file;
  return nullptr;
}

// Splits at the first bar: for "data|sound", bar is 4, the archive is "data" and the member
// "sound". On success the archive slot stays open, and close finds it again by the stream.
InputStream* SimpleMemoryFileSystem::openMember(const PureString& name, s32 bar) {
  Rvp* slot = nullptr;
  if (rvpManager.eopen(name.sub(0, bar), slot, this) != 0) return nullptr;
  bool needsCompanion = false;
  InputStream* const stream = slot->eopen(name.sub(bar + 1), needsCompanion);
  // No companion is supplied here, so a member that needs one is refused unless its stream is the
  // archive's own. The slot is closed again so that a failed open does not hold it.
  if (!stream || (needsCompanion && stream != slot->archiveStream())) {
    rvpManager.close(slot);
    return nullptr;
  }
  return stream;
}

InputStream* SimpleMemoryFileSystem::eopen(const PureString& name) {
  MutexLock lock(m_mutex);
  const s32 bar = name.firstIndexOf('|');
  if (bar >= 0) return openMember(name, bar);
  const MemoryFile* file = find(name);
  if (!file) return nullptr;
  for (s32 i = 0; i < m_streams.count(); ++i) {
    if (m_inUse[i]) continue;
    m_inUse[i] = 1;
    m_streams[i].set(file->data ? file->data : "", file->size);
    m_streams[i].clearLastError();
    return &m_streams[i];
  }
  // The file exists, but all streams of the pool are in use.
  return nullptr;
}

InputStream* SimpleMemoryFileSystem::open(const PureString& name) {
  // eopen has released the lock by the time it returns, so the error handler below runs without
  // it.
  InputStream* const stream = eopen(name);
  if (!stream) {
    char text[200];
    static const char kWhat[] = "cannot open: ";
    s32 n = static_cast<s32>(sizeof kWhat) - 1;
    std::memcpy(text, kWhat, static_cast<std::size_t>(n));
    // The prefix takes 13 of the 200 characters, so a name is cut after 187. No terminator is
    // needed, as PureString is given the length.
    const s32 take = name.length() < s32(sizeof text) - n ? name.length() : s32(sizeof text) - n;
    if (take > 0) std::memcpy(text + n, name.data(), static_cast<std::size_t>(take));
    m_errorHandler->fail(SysError(SysError::NotFound, 0), PureString(text, n + (take > 0 ? take : 0)));
  }
  return stream;
}

void SimpleMemoryFileSystem::close(InputStream* stream) {
  if (!stream) return;
  MutexLock lock(m_mutex);
  // Archives are looked up first, because openMember may return the archive's own stream, and that
  // can be one of m_streams. Freeing the pool entry directly would then leave the archive open
  // without its stream.
  if (Rvp* slot = rvpManager.findByStream(stream)) {
    stream->clearLastError();
    rvpManager.close(slot);
    return;
  }
  for (s32 i = 0; i < m_streams.count(); ++i)
    if (&m_streams[i] == stream) {
      m_streams[i].clear();
      m_streams[i].clearLastError();
      // The next user of this stream must not inherit the handler.
      m_streams[i].setErrorHandler(nullptr);
      m_inUse[i] = 0;
      return;
    }
}

void SimpleMemoryFileSystem::getInformation(const PureString& name, FileSystemEntryInformation& information) {
  MutexLock lock(m_mutex);
  // Cleared first, so a missing file, member or archive reads as not existing.
  information.exists = 0;
  information.size = 0;
  const s32 bar = name.firstIndexOf('|');
  if (bar < 0) {
    if (const MemoryFile* file = find(name)) {
      information.exists = 1;
      information.size = file->size;
    }
    return;
  }
  Rvp* slot = nullptr;
  if (rvpManager.eopen(name.sub(0, bar), slot, this) != 0) return;
  RvpEntry entry;
  if (slot->findEntry(name.sub(bar + 1), entry)) {
    information.exists = 1;
    information.size = entry.size;
  }
  rvpManager.close(slot);
}

// Returns 0 if found and 1 if not; when the archive cannot be opened, the manager's own non-zero
// code is passed on. exists treats these all as absent.
s32 SimpleMemoryFileSystem::eexists(const PureString& name) {
  MutexLock lock(m_mutex);
  const s32 bar = name.firstIndexOf('|');
  if (bar < 0) return find(name) ? 0 : 1;
  Rvp* slot = nullptr;
  const s32 result = rvpManager.eopen(name.sub(0, bar), slot, this);
  if (result != 0) return result;
  RvpEntry entry;
  const bool found = slot->findEntry(name.sub(bar + 1), entry);
  rvpManager.close(slot);
  return found ? 0 : 1;
}

bool SimpleMemoryFileSystem::exists(const PureString& name) { return eexists(name) == 0; }

bool SimpleMemoryFileSystem::readFileContent(const PureString& name, FileContent& content) {
  MutexLock lock(m_mutex);
  content.unpackedSize = 0;
  content.methodFlags = 0;
  const s32 bar = name.firstIndexOf('|');
  if (bar < 0) {
    if (const MemoryFile* file = find(name)) {
      content.data.set(file->data ? static_cast<const char*>(file->data) : "", file->size);
      content.unpackedSize = file->size;
      return true;
    }
    content.data.free();
    return false;
  }
  Rvp* slot = nullptr;
  if (rvpManager.eopen(name.sub(0, bar), slot, this) != 0) {
    content.data.free();
    return false;
  }
  bool needsCompanion = false;
  const bool ok = slot->readFileContent(name.sub(bar + 1), needsCompanion, content);
  rvpManager.close(slot);
  return ok;
}

// Replaces list. For an archive that cannot be opened, it returns the manager's code and leaves
// list empty.
s32 SimpleMemoryFileSystem::getFileList(const PureString& path, DynamicArray<String>& list, s32 depth) {
  MutexLock lock(m_mutex);
  list.removeAll();
  DynamicArray<String> directories;
  const s32 bar = path.firstIndexOf('|');
  if (bar < 0) {
    const PureString prefix = detail::listingPrefix(path.isNull() ? PureString("", 0) : path);
    for (const MemoryFile& file : m_files) detail::addListed(file.name, prefix, depth, list, directories);
    return 0;
  }
  Rvp* slot = nullptr;
  const s32 result = rvpManager.eopen(path.sub(0, bar), slot, this);
  if (result != 0) return result;
  const PureString prefix = detail::listingPrefix(path.sub(bar + 1));
  s32 cursor = 0;
  RvpEntry entry;
  while (slot->header()->nextEntry(cursor, entry)) detail::addListed(entry.name, prefix, depth, list, directories);
  rvpManager.close(slot);
  return 0;
}

// Has no effect, since the constructor sets the size of the pool.
void SimpleMemoryFileSystem::setNMaxOpenedFiles(s32) {}

void SimpleMemoryFileSystem::closePoolArchives() {
  // Selects archives by address: the start of the stream array and its size in bytes, computed in
  // 64 bits.
  rvpManager.closeCachedByStreamArray(m_streams.data(), s64(sizeof(MemoryInputStream)) * m_streams.count());
}

void SimpleMemoryFileSystem::destroy() {
  MutexLock lock(m_mutex);
  // Must come before the streams are freed, for the same reason as in the destructor.
  closePoolArchives();
  m_files = DynamicArray<MemoryFile>();
  m_streams.free();
  m_inUse.free();
}

void SimpleMemoryFileSystem::closeCached() {
  MutexLock lock(m_mutex);
  // Names no stream range, so unlike closePoolArchives it is not limited to archives read through
  // this pool.
  rvpManager.closeCached(0x7FFFFFFF);
}

}  // namespace Rv
