// The archive manager: slots, the header cache and the cached archives.
#include "rv/FileSystem.h"
#include "rv/InputStream.h"
#include "rv/Log.h"
#include "rv/Rvp.h"

namespace Rv {

// Rv::rvpManager is defined with the general file system
// (FileSystem_General.cpp), so that it outlives it.

// Holds the manager's mutex for one operation. Leaving the outermost
// operation hands the streams of closed slots back to their file systems
// after the mutex is released, so that no file system lock is taken while
// the manager's is held (the order is file system, then manager).
class RvpManager::Lock {
 public:
  explicit Lock(RvpManager& manager) : m_manager(manager) {
    manager.m_mutex.lock();
    ++manager.m_depth;
  }
  ~Lock() { m_manager.leave(); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  RvpManager& m_manager;
};

void RvpManager::leave() {
  while (m_depth == 1 && m_returnCount > 0) {
    const Return r = m_returns[--m_returnCount];
    --m_depth;
    m_mutex.unlock();
    r.fileSystem->close(r.stream);
    m_mutex.lock();
    ++m_depth;
  }
  --m_depth;
  m_mutex.unlock();
}

RvpManager::~RvpManager() {
  // File systems may be gone by now: nothing is handed back. The arrays
  // free the headers and the slots' buffers.
}

void RvpManager::closeSlot(Rvp& slot, bool deferReturn) {
  InputStream* const stream = slot.m_archive;
  FileSystem* const fileSystem = slot.m_fileSystem;
  if (slot.m_header) --slot.m_header->m_usageCount;
  slot.m_rvz.ldestroy();
  slot.m_rvz.setErrorHandler(nullptr);
  slot.m_header = nullptr;
  slot.m_archive = nullptr;
  slot.m_companion = nullptr;
  slot.m_inUse = false;
  slot.m_fileSystem = nullptr;
  slot.m_errorHandler = nullptr;
  if (!stream || !fileSystem) return;
  // Inside a nested call the thread already holds the file system's lock.
  if (deferReturn && m_depth == 1 && m_returnCount < m_returns.count()) {
    m_returns[m_returnCount++] = {fileSystem, stream};
  } else {
    fileSystem->close(stream);
  }
}

void RvpManager::freeUncountedHeaders() {
  for (RvpHeader& header : m_headers)
    if (!header.isEmpty() && header.m_usageCount <= 0) {
      header.clear();
      header.m_usageCount = 0;
      header.m_fileSystem = nullptr;
    }
}

s32 RvpManager::eopen(const PureString& archivePath, Rvp*& slot, FileSystem* fileSystem) {
  Lock lock(*this);
  log_rvp.write(logInfo, "open %n", archivePath);
  slot = nullptr;
  if (!fileSystem || archivePath.isNull()) return 2;

  // A cached slot of the same archive becomes in use again.
  for (Rvp& s : m_slots) {
    if (s.isCached() && s.m_fileSystem == fileSystem && s.m_header && s.m_header->path() == archivePath) {
      s.m_archive->setWholeArea();
      s.m_archive->clearLastError();
      s.m_errorHandler = fileSystem->errorHandler();
      s.m_rvz.setErrorHandler(s.m_errorHandler);
      s.m_companion = nullptr;
      s.m_inUse = true;
      slot = &s;
      return 0;
    }
  }

  // A free slot, or else the first cached one, closed first.
  Rvp* chosen = nullptr;
  for (Rvp& s : m_slots)
    if (!s.m_inUse && !s.m_archive) {
      chosen = &s;
      break;
    }
  if (!chosen) {
    for (Rvp& s : m_slots)
      if (!s.m_inUse) {
        chosen = &s;
        break;
      }
    if (!chosen) {
      log_rvp.write(logWarning, "no free slot for %n", archivePath);
      return 2;
    }
    closeSlot(*chosen, true);
  }

  // Reserved while the file system opens the file: a nested call (the file
  // system closing cached archives to make room) neither takes nor closes
  // it.
  chosen->m_inUse = true;
  InputStream* const stream = fileSystem->eopen(archivePath);
  if (!stream) {
    chosen->m_inUse = false;
    return 2;
  }

  RvpHeader* header = nullptr;
  for (RvpHeader& h : m_headers)
    if (!h.isEmpty() && h.m_fileSystem == fileSystem && h.path() == archivePath) {
      header = &h;
      break;
    }
  if (!header) {
    for (RvpHeader& h : m_headers)
      if (h.isEmpty()) {
        header = &h;
        break;
      }
    if (!header)
      for (RvpHeader& h : m_headers)
        if (h.m_usageCount <= 0) {
          header = &h;
          break;
        }
    bool ok = header != nullptr;
    if (ok) {
      header->clear();
      header->m_usageCount = 0;
      ok = header->read(*stream);
      if (ok) {
        header->setPath(archivePath);
        header->m_fileSystem = fileSystem;
      } else {
        header->clear();
        header->m_fileSystem = nullptr;
      }
    }
    if (!ok) {
      log_rvp.write(logWarning, "invalid archive header: %n", archivePath);
      chosen->m_inUse = false;
      fileSystem->close(stream);
      return 2;
    }
  }

  ++header->m_usageCount;
  chosen->m_header = header;
  chosen->m_archive = stream;
  chosen->m_fileSystem = fileSystem;
  chosen->m_errorHandler = fileSystem->errorHandler();
  chosen->m_rvz.setErrorHandler(chosen->m_errorHandler);
  chosen->m_companion = nullptr;
  slot = chosen;
  return 0;
}

void RvpManager::close(Rvp* slot) {
  if (!slot) return;
  Lock lock(*this);
  log_rvp.write(logInfo, "close %n, slot: %n", slot->m_header ? PureString(slot->m_header->path()) : PureString(),
                slot->m_index);
  slot->m_inUse = false;
  slot->m_companion = nullptr;
  slot->m_rvz.setCompanion(nullptr);
}

s32 RvpManager::closeCached(s32 n) {
  Lock lock(*this);
  s32 closed = 0;
  for (Rvp& s : m_slots) {
    if (closed >= n) break;
    if (s.isCached()) {
      closeSlot(s, true);
      ++closed;
    }
  }
  freeUncountedHeaders();
  return closed;
}

void RvpManager::closeCachedByStreamArray(const void* memory, s64 length) {
  Lock lock(*this);
  const char* const begin = static_cast<const char*>(memory);
  for (Rvp& s : m_slots) {
    if (!s.isCached()) continue;
    const char* const at = reinterpret_cast<const char*>(s.m_archive);
    if (at >= begin && at < begin + length) closeSlot(s, true);
  }
  freeUncountedHeaders();
}

Rvp* RvpManager::findByStream(const InputStream* stream) {
  if (!stream) return nullptr;
  Lock lock(*this);
  for (Rvp& s : m_slots)
    if (s.m_inUse && (s.m_archive == stream || &s.m_rvz == stream)) return &s;
  return nullptr;
}

void RvpManager::setSize(s32 n) {
  Lock lock(*this);
  for (Rvp& s : m_slots)
    if (s.m_archive) closeSlot(s, false);
  m_headers.allocate(n > 0 ? n : 0);
  m_slots.allocate(n > 0 ? n : 0);
  m_returns.allocate(n > 0 ? n : 0);
  m_returnCount = 0;
  for (s32 i = 0; i < m_slots.count(); ++i) m_slots[i].m_index = i;
}

void RvpManager::destroy() {
  Lock lock(*this);
  for (Rvp& s : m_slots)
    if (s.m_archive) closeSlot(s, false);
  m_headers.free();
  m_slots.free();
  m_returns.free();
  m_returnCount = 0;
}

}  // namespace Rv
