/*
 * Opens names as memory files, members of archives or plain files, tried in that order once
 * patchName() has applied the root and the remaps. Streams come from two fixed pools and go back
 * through close(), which must be given each stream opened here. In a name, '|' separates an
 * archive from its member; the archive is opened through rvpManager, which calls back into eopen()
 * for the archive's own file. Methods therefore re-enter each other while holding m_mutex, which
 * has to allow repeated locking by one thread.
 */
#include "rv/FileSystem_General.h"

#include "FileListing.h"
#include "rv/Directory.h"
#include "rv/ErrorHandler.h"
#include "rv/File.h"
#include "rv/Rvp.h"

#include <cstring>

namespace Rv {

// The archive manager is defined here, before the file system, so that it
// outlives the file system at exit: the file system's destructor closes the
// cached archives whose files lie in its pools.
RvpManager rvpManager;
FileSystem_General fileSystem_default;

namespace {

// a + b + c in one block.
void concat(String& out, const PureString& a, const PureString& b, const PureString& c = PureString("", 0)) {
  // The parts must not refer to the text of out, as allocate() may replace it before they are
  // copied.
  out.allocate(a.length() + b.length() + c.length());
  char* p = out.writableData();
  for (const PureString* part : {&a, &b, &c}) {
    // An empty part may have a null pointer, which memcpy() must not be given.
    if (part->length() > 0) std::memcpy(p, part->data(), static_cast<std::size_t>(part->length()));
    p += part->length() > 0 ? part->length() : 0;
  }
}

}  // namespace

FileSystem_General::FileSystem_General() = default;

FileSystem_General::~FileSystem_General() {
  // The cached archives go first because their streams lie in the pools, which are destroyed along
  // with the members after this body.
  MutexLock lock(m_mutex);
  closePoolArchives();
}

void FileSystem_General::failOpen(const SysError& error, const char* what, const PureString& name) {
  char text[200];
  // Only the name is cut to fit; what is copied whole and has to be shorter than the buffer.
  s32 n = static_cast<s32>(std::strlen(what));
  std::memcpy(text, what, static_cast<std::size_t>(n));
  const s32 take = name.length() < s32(sizeof text) - n ? name.length() : s32(sizeof text) - n;
  if (take > 0) {
    std::memcpy(text + n, name.data(), static_cast<std::size_t>(take));
    n += take;
  }
  m_errorHandler->fail(error, PureString(text, n));
}

// --- Configuration

void FileSystem_General::setRootDirectory(const PureString& root) {
  MutexLock lock(m_mutex);
  // The root is put in front of names as it is, without adding a separator, so a folder has to be
  // given with its trailing '/'.
  m_root = root;
}

void FileSystem_General::addRemap(const PureString& from, const PureString& to) {
  MutexLock lock(m_mutex);
  // Null strings are stored as empty ones. An empty target simply removes the matched prefix.
  Remap& remap = m_remaps.add();
  remap.from = from.isNull() ? PureString("", 0) : from;
  remap.to = to.isNull() ? PureString("", 0) : to;
}

void FileSystem_General::clearRemaps() {
  MutexLock lock(m_mutex);
  m_remaps.removeAll();
}

void FileSystem_General::addMemoryFile(const PureString& name, const void* data, s32 size) {
  MutexLock lock(m_mutex);
  // A name registered again takes over the existing entry. Only the pointer is stored, so the
  // caller's memory has to stay valid while the file is registered or being read. Lookups compare
  // with the resolved name: with the root "data/", opening "a" finds the entry "data/a".
  for (MemoryFile& file : m_memoryFiles)
    if (file.name == name) {
      file.data = data;
      file.size = size > 0 ? size : 0;
      return;
    }
  MemoryFile& file = m_memoryFiles.add();
  file.name = name;
  file.data = data;
  file.size = size > 0 ? size : 0;
}

bool FileSystem_General::removeMemoryFile(const PureString& name) {
  MutexLock lock(m_mutex);
  for (s32 i = 0; i < m_memoryFiles.count(); ++i)
    if (m_memoryFiles[i].name == name) {
      m_memoryFiles.removeAt(i);
      return true;
    }
  return false;
}

void FileSystem_General::setPlainFilesOff(bool off) {
  MutexLock lock(m_mutex);
  m_plainFilesOff = off;
}

// --- Names

void FileSystem_General::patchName(const PureString& name, String& resolved, String& companion, s32& rootLength) {
  MutexLock lock(m_mutex);
  // An absolute name gets no root, but the remaps still apply to it.
  const bool absolute = name.length() > 0 && name[0] == '/';
  const PureString root = absolute || m_root.isNull() ? PureString("", 0) : PureString(m_root);
  PureString rest = name.isNull() ? PureString("", 0) : name;
  // One leading "./" is dropped so that remaps match with or without it; a name that is only "./"
  // stays as it is.
  if (rest.length() > 2 && rest[0] == '.' && (rest[1] == '/' || rest[1] == '\\')) rest = rest.sub(2);

  s32 best = -1;
  // The longest matching prefix wins, and among equally long ones the one added first.
  for (s32 i = 0; i < m_remaps.count(); ++i)
    if (rest.startsWith(m_remaps[i].from) && (best < 0 || m_remaps[i].from.length() > m_remaps[best].from.length()))
      best = i;

  rootLength = root.length();
  if (best >= 0) {
    const Remap& remap = m_remaps[best];
    // With the root "data/" and a remap from "gfx/" to "hd/", the name "./gfx/a" resolves to
    // "data/hd/a", and its companion is "data/gfx/a", the place it would have had without the
    // remap.
    concat(resolved, root, remap.to, rest.sub(remap.from.length()));
    concat(companion, root, rest);
  } else {
    concat(resolved, root, rest);
    // Without a remap there is no second location, and openMember() refuses members that need a
    // companion.
    companion.free();
  }
}

const FileSystem_General::MemoryFile* FileSystem_General::findMemoryFile(const PureString& resolved) const {
  for (const MemoryFile& file : m_memoryFiles)
    if (file.name == resolved) return &file;
  return nullptr;
}

s32 FileSystem_General::memoryStreamIndex(const InputStream* stream) const {
  // Only addresses are compared, so a stream of either kind can be asked about; -1 means that it
  // is not in this pool.
  const MemoryInputStream* begin = m_memoryStreams.data();
  for (s32 i = 0; i < m_memoryStreams.count(); ++i)
    if (begin + i == stream) return i;
  return -1;
}

s32 FileSystem_General::fileStreamIndex(const InputStream* stream) const {
  const FileInputStream* begin = m_fileStreams.data();
  for (s32 i = 0; i < m_fileStreams.count(); ++i)
    if (begin + i == stream) return i;
  return -1;
}

// --- Opening

s32 FileSystem_General::openArchive(const PureString& resolvedArchive, Rvp*& slot) {
  // The manager opens the file through eopen, which takes this name as it
  // is: resolved once, the remaps are not applied again (a companion's
  // archive stays at its unpatched location).
  m_nextNameResolved = true;
  m_nextNameArchive = true;
  const s32 result = rvpManager.eopen(resolvedArchive, slot, this);
  // eopen() clears the flags when it takes them. If the manager answers without calling it, they
  // would otherwise apply to the next name opened.
  m_nextNameResolved = false;
  m_nextNameArchive = false;
  return result;
}

bool FileSystem_General::locateStored(const PureString& archive, String& file, s64& offset) {
  // Works from the outermost file inwards. For "a|b|c" the recursion ends at "a" with offset 0; if
  // b starts at 100 in a, and c at 40 in b, the result is file "a" and offset 140.
  const s32 bar = archive.lastIndexOf('|');
  if (bar < 0) {
    file = archive;
    offset = 0;
    return true;
  }
  if (!locateStored(archive.sub(0, bar), file, offset)) return false;
  Rvp* slot = nullptr;
  if (openArchive(archive.sub(0, bar), slot) != 0) return false;
  RvpEntry entry;
  const bool found = slot->findEntry(archive.sub(bar + 1), entry);
  // Closed before the entry is judged, so that each way out leaves the slot released.
  rvpManager.close(slot);
  // A packed member cannot be read in place.
  if (!found || entry.method() != 0 || entry.needsCompanion()) return false;
  offset += entry.offset;
  // The sum is formed in 64 bits and limited here because openNestedArchive() narrows it to s32.
  return offset <= 0x7FFFFFFF;
}

InputStream* FileSystem_General::openNestedArchive(const PureString& resolved, OnFailure onFailure) {
  String file;
  s64 offset = 0;
  // A nested archive is read from a plain file on disk, so it is refused as well when plain files
  // are off.
  if (m_plainFilesOff || !locateStored(resolved, file, offset)) {
    if (onFailure == OnFailure::CallHandler)
      failOpen(SysError(SysError::NotFound, 0), "no archive stored whole at: ", resolved);
    return nullptr;
  }
  InputStream* const stream = openPlain(file, onFailure);
  // The cast holds because openPlain() returns only elements of m_fileStreams. From here on
  // position 0 is the start of the inner archive.
  if (stream) static_cast<FileInputStream*>(stream)->setBaseOffset(static_cast<s32>(offset));
  return stream;
}

InputStream* FileSystem_General::openPlain(const PureString& resolved, OnFailure onFailure) {
  for (;;) {
    for (FileInputStream& stream : m_fileStreams) {
      if (stream.isOpen()) continue;
      if (onFailure == OnFailure::CallHandler) {
        // fopen() reports a failure through the handler, which does not return, so the lines below
        // see an open stream.
        stream.fopen(resolved);
      } else if (!stream.open(resolved)) {
        // The failure concerns the file and not the stream, so trying another stream would not
        // help.
        return nullptr;
      }
      stream.allocateBuffer_(m_bufferSize);
      stream.clearLastError();
      return &stream;
    }
    // Every stream is open: make room by closing a cached archive.
    if (rvpManager.closeCached(1) == 0) break;
  }
  if (onFailure == OnFailure::CallHandler) failOpen(SysError(SysError::Error, 0), "no free file stream for: ", resolved);
  return nullptr;
}

InputStream* FileSystem_General::openMember(const PureString& resolved, s32 bar, const String& companion,
                                            OnFailure onFailure) {
  const PureString archivePath = resolved.sub(0, bar);
  const PureString member = resolved.sub(bar + 1);
  Rvp* slot = nullptr;
  if (openArchive(archivePath, slot) != 0) {
    if (onFailure == OnFailure::CallHandler)
      failOpen(SysError(SysError::Error, 0), "cannot open archive: ", archivePath);
    return nullptr;
  }
  bool needsCompanion = false;
  InputStream* const stream = slot->eopen(member, needsCompanion);
  if (!stream) {
    // The handler is fetched while the slot is still held, and the slot is released before
    // failing, since fail() does not return and would leave it open.
    InputStreamErrorHandler* const handler = slot->errorHandler();
    rvpManager.close(slot);
    if (onFailure == OnFailure::CallHandler) {
      char text[200];
      static const char kWhat[] = "no such archive member: ";
      s32 n = static_cast<s32>(sizeof kWhat) - 1;
      std::memcpy(text, kWhat, static_cast<std::size_t>(n));
      const s32 take = resolved.length() < s32(sizeof text) - n ? resolved.length() : s32(sizeof text) - n;
      std::memcpy(text + n, resolved.data(), static_cast<std::size_t>(take));
      (handler ? handler : m_errorHandler)->fail(SysError(SysError::NotFound, 0), PureString(text, n + take));
    }
    return nullptr;
  }
  // A packed member stored as differences is unpacked against its
  // companion; a stored member has nothing to unpack.
  if (needsCompanion && stream != slot->archiveStream()) {
    // The companion's name is already resolved; remapping it again would lead back to the replaced
    // file. Its failure is returned as null so that the slot can be closed before the handler is
    // called.
    InputStream* const companionStream =
        companion.isNull() ? nullptr : eopen_(companion, true, OnFailure::ReturnNull);
    if (!companionStream) {
      rvpManager.close(slot);
      if (onFailure == OnFailure::CallHandler)
        failOpen(SysError(SysError::NotFound, 0), "cannot open the companion of: ", resolved);
      return nullptr;
    }
    // The slot keeps the companion until close() takes it out and closes it together with the
    // member.
    slot->setCompanion(companionStream);
  }
  return stream;
}

InputStream* FileSystem_General::eopen_(const PureString& name, bool resolvedAlready, OnFailure onFailure,
                                        bool archive) {
  String resolved;
  String companion;
  s32 rootLength = 0;
  if (resolvedAlready) {
    resolved = name;
  } else {
    patchName(name, resolved, companion, rootLength);
  }

  // Checked first and against the whole resolved name, so a memory file can stand in for a plain
  // file or even for a name containing '|'.
  if (const MemoryFile* file = findMemoryFile(resolved)) {
    for (s32 i = 0; i < m_memoryStreams.count(); ++i) {
      if (m_memoryInUse[i]) continue;
      m_memoryInUse[i] = 1;
      MemoryInputStream& stream = m_memoryStreams[i];
      stream.set(file->data ? file->data : "", file->size);
      stream.clearLastError();
      return &stream;
    }
    if (onFailure == OnFailure::CallHandler)
      failOpen(SysError(SysError::Error, 0), "no free memory stream for: ", resolved);
    return nullptr;
  }

  // Splitting at the last bar makes "a|b|c" the member "c" of the archive "a|b", whose own name is
  // resolved in the same way when the manager opens it.
  const s32 bar = resolved.lastIndexOf('|');
  // An archive inside another is read in place, through a stream of its
  // own on the outermost file.
  if (bar >= 0 && archive) return openNestedArchive(resolved, onFailure);
  if (bar >= 0) return openMember(resolved, bar, companion, onFailure);

  if (m_plainFilesOff) {
    if (onFailure == OnFailure::CallHandler) failOpen(SysError(SysError::NotFound, 0), "no such file: ", resolved);
    return nullptr;
  }
  return openPlain(resolved, onFailure);
}

InputStream* FileSystem_General::eopen(const PureString& name) {
  MutexLock lock(m_mutex);
  // The flags are taken and cleared before anything is opened, so that names opened on the way do
  // not inherit them.
  const bool resolved = m_nextNameResolved;
  const bool archive = m_nextNameArchive;
  m_nextNameResolved = m_nextNameArchive = false;
  return eopen_(name, resolved, OnFailure::ReturnNull, archive);
}

InputStream* FileSystem_General::open(const PureString& name) {
  MutexLock lock(m_mutex);
  const bool resolved = m_nextNameResolved;
  const bool archive = m_nextNameArchive;
  m_nextNameResolved = m_nextNameArchive = false;
  return eopen_(name, resolved, OnFailure::CallHandler, archive);
}

void FileSystem_General::close(InputStream* stream) {
  if (!stream) return;
  MutexLock lock(m_mutex);
  // A member stream first: a stored member is read through its archive's
  // stream, which may be a pool stream of either kind.
  if (Rvp* slot = rvpManager.findByStream(stream)) {
    // Detached before the slot is released, because afterwards the slot may serve another archive.
    // The companion can itself be a member or a pool stream, so it goes through this same method.
    InputStream* const companion = slot->companion();
    slot->setCompanion(nullptr);
    stream->clearLastError();
    // A handler the reader installed does not stay with the slot's streams.
    stream->setErrorHandler(stream == slot->archiveStream() ? nullptr : slot->errorHandler());
    rvpManager.close(slot);
    if (companion) close(companion);
    return;
  }
  const s32 memory = memoryStreamIndex(stream);
  if (memory >= 0) {
    MemoryInputStream& s = m_memoryStreams[memory];
    s.clear();
    s.clearLastError();
    s.setErrorHandler(nullptr);
    // Marks the stream as free; until then eopen_() passes over it.
    m_memoryInUse[memory] = 0;
    return;
  }
  // A stream that belongs to neither pool nor to an archive is left untouched.
  const s32 file = fileStreamIndex(stream);
  if (file >= 0) {
    FileInputStream& s = m_fileStreams[file];
    s.close();
    s.setBaseOffset(0);
    s.freeBuffer_();
    s.clearLastError();
    s.setErrorHandler(nullptr);
  }
}

// --- Existence and contents

void FileSystem_General::getInformation(const PureString& name, FileSystemEntryInformation& information) {
  MutexLock lock(m_mutex);
  // Set first, so that each early return below, such as for an archive that cannot be opened,
  // reports a missing entry.
  information.exists = 0;
  information.size = 0;
  String resolved, companion;
  s32 rootLength;
  patchName(name, resolved, companion, rootLength);
  if (const MemoryFile* file = findMemoryFile(resolved)) {
    information.exists = 1;
    information.size = file->size;
    return;
  }
  const s32 bar = resolved.lastIndexOf('|');
  if (bar >= 0) {
    Rvp* slot = nullptr;
    if (openArchive(resolved.sub(0, bar), slot) != 0) return;
    RvpEntry entry;
    if (slot->findEntry(resolved.sub(bar + 1), entry)) {
      information.exists = 1;
      information.size = entry.size;
    }
    rvpManager.close(slot);
    return;
  }
  if (m_plainFilesOff) return;
  File file(resolved);
  if (file.stat() && file.exists()) {
    information.exists = 1;
    information.size = file.size();
  }
}

s32 FileSystem_General::eexists(const PureString& name) {
  MutexLock lock(m_mutex);
  String resolved, companion;
  s32 rootLength;
  patchName(name, resolved, companion, rootLength);
  if (findMemoryFile(resolved)) return 0;
  const s32 bar = resolved.lastIndexOf('|');
  if (bar >= 0) {
    Rvp* slot = nullptr;
    // Returns 0 when the name exists and 1 when it does not. An archive that fails to open passes
    // on the manager's own code, and a plain file whose state cannot be read gives 2.
    const s32 result = openArchive(resolved.sub(0, bar), slot);
    if (result != 0) return result;
    RvpEntry entry;
    const bool found = slot->findEntry(resolved.sub(bar + 1), entry);
    rvpManager.close(slot);
    return found ? 0 : 1;
  }
  if (m_plainFilesOff) return 1;
  File file(resolved);
  if (!file.stat()) return 2;
  return file.exists() ? 0 : 1;
}

bool FileSystem_General::exists(const PureString& name) { return eexists(name) == 0; }

bool FileSystem_General::readFileContent(const PureString& name, FileContent& content) {
  MutexLock lock(m_mutex);
  content.unpackedSize = 0;
  content.methodFlags = 0;
  String resolved, companion;
  s32 rootLength;
  patchName(name, resolved, companion, rootLength);
  if (const MemoryFile* file = findMemoryFile(resolved)) {
    content.data.set(file->data ? static_cast<const char*>(file->data) : "", file->size);
    content.unpackedSize = file->size;
    return true;
  }
  const s32 bar = resolved.lastIndexOf('|');
  if (bar >= 0) {
    Rvp* slot = nullptr;
    if (openArchive(resolved.sub(0, bar), slot) != 0) {
      content.data.free();
      return false;
    }
    bool needsCompanion = false;
    const bool ok = slot->readFileContent(resolved.sub(bar + 1), needsCompanion, content);
    rvpManager.close(slot);
    return ok;
  }
  if (!m_plainFilesOff) {
    if (InputStream* stream = openPlain(resolved, OnFailure::ReturnNull)) {
      s64 size = 0;
      // The stream reads at most an s32 count at once, so larger files are refused before any
      // memory is allocated.
      bool ok = static_cast<FileInputStream*>(stream)->getSize(size) && size <= 0x7FFFFFFF;
      if (ok) {
        const s32 n = static_cast<s32>(size);
        content.data.allocate(n);
        // A short read, as when the file shrinks meanwhile, counts as failure and the partial data
        // is dropped below.
        ok = stream->read(content.data.writableData(), n) == n;
        content.unpackedSize = n;
      }
      // Takes m_mutex a second time on this thread.
      close(stream);
      if (ok) return true;
    }
  }
  // Failed plain reads and switched-off plain files end here with empty content.
  content.data.free();
  content.unpackedSize = 0;
  return false;
}

// --- Listing

s32 FileSystem_General::listDirectory(const String& folder, s32 prefixLength, s32 level, s32 depth,
                                      DynamicArray<String>& list) {
  Directory directory;
  if (!directory.open(folder, true)) return 2;
  while (directory.hasEntry()) {
    File file;
    directory.getEntry(file);
    if (!file.stat()) return 2;
    // Folders above the depth limit are entered and not listed themselves; at the limit they are
    // listed like files. With a file "a/x", depth 1 gives "a" and depth 2 gives "a/x".
    if (file.isDirectory() && level < depth) {
      if (listDirectory(file.path(), prefixLength, level + 1, depth, list) != 0) return 2;
    } else {
      list.add(String(file.path().sub(prefixLength)));
    }
    if (!directory.findNext()) return 2;
  }
  return 0;
}

s32 FileSystem_General::getFileList(const PureString& path, DynamicArray<String>& list, s32 depth) {
  MutexLock lock(m_mutex);
  list.removeAll();
  String resolved, companion;
  s32 rootLength;
  patchName(path, resolved, companion, rootLength);
  const s32 bar = resolved.lastIndexOf('|');
  if (bar >= 0) {
    Rvp* slot = nullptr;
    const s32 result = openArchive(resolved.sub(0, bar), slot);
    if (result != 0) return result;
    const PureString prefix = detail::listingPrefix(resolved.sub(bar + 1));
    // Archives store whole member names, so folders are derived from them; this list, new for each
    // call, keeps a folder with many members from being added repeatedly.
    DynamicArray<String> directories;
    s32 cursor = 0;
    RvpEntry entry;
    while (slot->header()->nextEntry(cursor, entry)) detail::addListed(entry.name, prefix, depth, list, directories);
    rvpManager.close(slot);
    return 0;
  }
  if (m_plainFilesOff) return 2;
  const bool root = resolved.length() == 1 && resolved[0] == '/';
  // The extra 1 skips the separator that getEntry() adds: for "/data" 6 characters are cut, so
  // "/data/a/x" becomes "a/x". The root already ends in one, so only 1 is cut.
  const s32 result = listDirectory(resolved, resolved.length() + (root ? 0 : 1), 1, depth, list);
  // A walk that fails halfway leaves no partial list behind.
  if (result != 0) list.removeAll();
  return result;
}

// --- Pools

void FileSystem_General::closePoolArchives() {
  // Cached archives hold streams inside these arrays, and the manager finds them by address range.
  // This has to happen before the arrays are freed or replaced, or the cache would keep dangling
  // pointers.
  rvpManager.closeCachedByStreamArray(m_fileStreams.data(), s64(sizeof(FileInputStream)) * m_fileStreams.count());
  rvpManager.closeCachedByStreamArray(m_memoryStreams.data(),
                                      s64(sizeof(MemoryInputStream)) * m_memoryStreams.count());
}

void FileSystem_General::setNMaxOpenedFiles(s32 n) {
  MutexLock lock(m_mutex);
  if (n < 0) n = 0;
  // Only cached archives are closed here. Streams handed to callers also point into the pools, so
  // they have to be closed before the size is changed.
  closePoolArchives();
  // There are n streams of each kind, not n in all; with 0 neither memory files nor plain files
  // can be opened.
  m_fileStreams.allocate(n);
  m_memoryStreams.allocate(n);
  m_memoryInUse.allocate(n);
  for (u8& inUse : m_memoryInUse) inUse = 0;
}

void FileSystem_General::destroy() {
  MutexLock lock(m_mutex);
  // Must come before the pools are freed. Afterwards opening fails for lack of streams until
  // setNMaxOpenedFiles() is called again, while m_plainFilesOff keeps its value.
  closePoolArchives();
  m_fileStreams.free();
  m_memoryStreams.free();
  m_memoryInUse.free();
  m_memoryFiles = DynamicArray<MemoryFile>();
  m_remaps = DynamicArray<Remap>();
  m_root.free();
}

void FileSystem_General::closeCached() {
  MutexLock lock(m_mutex);
  rvpManager.closeCached(0x7FFFFFFF);
}

s32 FileSystem_General::openFileStreams() {
  MutexLock lock(m_mutex);
  s32 n = 0;
  // Streams held by cached archives count too, so the number may stay above 0 after callers have
  // closed theirs; closeCached() releases those.
  for (const FileInputStream& s : m_fileStreams) n += s.isOpen() ? 1 : 0;
  return n;
}

s32 FileSystem_General::openMemoryStreams() {
  MutexLock lock(m_mutex);
  s32 n = 0;
  // The flags are 0 or 1, so their sum is the number of streams in use.
  for (u8 inUse : m_memoryInUse) n += inUse;
  return n;
}

}  // namespace Rv
