#pragma once
// Package archives (.rvp, rv/RvpFormat.h): one file holding an entry table
// and the members' bytes, each member stored plainly or as a compressed
// chunk stream (rv/RvzInputStream.h). A file system addresses a member as
// the archive's path, '|', and the member's path.
//
// Rv::rvpManager opens archives on demand into a fixed number of slots. A
// slot hands out one member stream at a time; when it is closed it keeps its
// archive file open and its parsed header counted (a cached slot), so that
// reopening a member of a recently used archive costs neither a file open
// nor a header parse.
//
// Locking: every manager operation locks the manager's recursive mutex. The
// manager opens archive files through the file system it is given while it
// holds its mutex, so file systems call it with their own lock held (file
// system first, then the manager). Streams that closing a slot gives back
// to their file systems are handed over once the manager's mutex is
// released, unless the manager was entered again from within a file system.
#include "rv/Array.h"
#include "rv/FileSystem.h"
#include "rv/Mutex.h"
#include "rv/PureString.h"
#include "rv/RvpFormat.h"
#include "rv/RvzInputStream.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace Rv {

class InputStream;
class InputStreamErrorHandler;

// One entry of an archive's table, as parsed from the header's table bytes.
struct RvpEntry {
  s32 offset = 0;      // of the member's stored bytes, from the start of the file
  s32 size = 0;        // once unpacked
  s32 flags = 0;       // the flags byte
  s32 storedSize = 0;  // the packed size, or size for a stored member
  PureString name;     // inside the header's table

  s32 method() const { return flags & RvpFormat::kMethodMask; }
  bool needsCompanion() const { return (flags & 0x40) != 0; }
};

// The parsed header of one archive: its path and its entry table.
class RvpHeader {
 public:
  RvpHeader() = default;
  RvpHeader(const RvpHeader&) = delete;
  RvpHeader& operator=(const RvpHeader&) = delete;

  // Parses and validates a header and reads the table from the stream's
  // current position (the start of the archive file). Every entry is
  // checked: it lies inside the table, its name is a relative path without
  // ".." components, and its stored bytes lie inside the file (when the
  // stream's area tells the file's size). True on success; on failure the
  // table is released.
  bool read(InputStream& stream);

  // The first entry named name byte for byte; false when there is none.
  bool findEntry_(const PureString& name, RvpEntry& entry) const;
  // Walks the table: start cursor at 0; false after the last entry.
  bool nextEntry(s32& cursor, RvpEntry& entry) const;

  // Releases the table and the path: an empty header.
  void clear();
  bool isEmpty() const { return m_path.isNull(); }

  const String& path() const { return m_path; }
  void setPath(const PureString& path) { m_path = path; }
  s32 tableSize() const { return m_table.count(); }
  const u8* table() const { return m_table.data(); }
  s32 variant() const { return m_variant; }
  s32 reservedWord() const { return m_reserved; }
  s32 entryCount() const { return m_entryCount; }
  // Slots that hold this header.
  s32 usageCount() const { return m_usageCount; }

 private:
  friend class RvpManager;
  bool parseEntry(s32 cursor, s64 fileSize, RvpEntry& entry, s32& next) const;

  String m_path;
  Array<u8> m_table;
  s32 m_reserved = 0;
  s32 m_usageCount = 0;
  s32 m_variant = 0;
  s32 m_entryCount = 0;
  FileSystem* m_fileSystem = nullptr;  // whose file this header describes
};

// One archive slot: an open archive file, its header and the stream of the
// member being read.
class Rvp {
 public:
  Rvp() = default;
  Rvp(const Rvp&) = delete;
  Rvp& operator=(const Rvp&) = delete;

  // The member's stream at its first byte, or null when there is no such
  // member (or the archive file cannot be positioned). A stored member is
  // read through the archive stream itself, limited to the member; a packed
  // member through the slot's decompressing stream. companionFlag receives
  // bit 6 of the entry's flags.
  InputStream* eopen(const PureString& member, bool& companionFlag);
  // The same; a missing member goes to the slot's error handler.
  InputStream* open(const PureString& member, bool& companionFlag);
  // The member's stored bytes (still packed for a compressed member) with
  // its unpacked size and flags byte; false (content emptied) when the
  // member is missing or its bytes cannot be read.
  bool readFileContent(const PureString& member, bool& companionFlag, FileSystem::FileContent& content);

  // The entry of a member of this slot's archive.
  bool findEntry(const PureString& member, RvpEntry& entry) const {
    return m_header && m_header->findEntry_(member, entry);
  }

  // The companion stream of the member being read (null: none). The
  // decompressing stream takes it as its companion.
  void setCompanion(InputStream* companion);
  InputStream* companion() const { return m_companion; }

  RvpHeader* header() const { return m_header; }
  InputStream* archiveStream() const { return m_archive; }
  RvzInputStream& decompressingStream() { return m_rvz; }
  FileSystem* fileSystem() const { return m_fileSystem; }
  InputStreamErrorHandler* errorHandler() const { return m_errorHandler; }
  bool isInUse() const { return m_inUse; }
  // Not in use, archive still open.
  bool isCached() const { return !m_inUse && m_archive != nullptr; }
  s32 index() const { return m_index; }

 private:
  friend class RvpManager;
  InputStream* positionAt(const RvpEntry& entry);

  RvpHeader* m_header = nullptr;
  InputStream* m_archive = nullptr;
  RvzInputStream m_rvz;
  InputStream* m_companion = nullptr;
  bool m_inUse = false;
  FileSystem* m_fileSystem = nullptr;
  InputStreamErrorHandler* m_errorHandler = nullptr;
  s32 m_index = 0;
};

class RvpManager {
 public:
  RvpManager() = default;
  ~RvpManager();
  RvpManager(const RvpManager&) = delete;
  RvpManager& operator=(const RvpManager&) = delete;

  // Returns 0 and sets slot to an in-use slot for the archive, or 2 when
  // the archive cannot be opened, its header is invalid, or every slot is
  // in use.
  s32 eopen(const PureString& archivePath, Rvp*& slot, FileSystem* fileSystem);
  // Marks the slot not in use; the archive stays open in the cache.
  void close(Rvp* slot);
  // Closes up to n cached slots in slot order, then frees every header no
  // slot counts; returns how many slots it closed.
  s32 closeCached(s32 n);
  // Closes the cached slots whose archive stream object lies inside
  // [memory, memory + length), then frees the headers no slot counts.
  void closeCachedByStreamArray(const void* memory, s64 length);
  // The in-use slot whose archive stream or decompressing stream is the
  // given stream, or null.
  Rvp* findByStream(const InputStream* stream);
  // n headers and n slots (after closing every slot).
  void setSize(s32 n);
  // Closes all slots and frees all headers and slots.
  void destroy();

  s32 size() const { return m_slots.count(); }
  Rvp& slot(s32 i) { return m_slots[i]; }
  RvpHeader& header(s32 i) { return m_headers[i]; }

 private:
  class Lock;
  struct Return {
    FileSystem* fileSystem;
    InputStream* stream;
  };

  void closeSlot(Rvp& slot, bool deferReturn);
  void freeUncountedHeaders();
  void leave();

  Array<RvpHeader> m_headers;
  Array<Rvp> m_slots;
  Mutex m_mutex;
  s32 m_depth = 0;  // nesting of operations on the thread holding the mutex
  Array<Return> m_returns;
  s32 m_returnCount = 0;
};

// The one archive manager. The system's start-up gives it 16 slots.
extern RvpManager rvpManager;

}  // namespace Rv
