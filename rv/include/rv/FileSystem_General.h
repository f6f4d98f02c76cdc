#pragma once
// Rv::FileSystem_General: the file system of the game. It serves plain
// files, files held in memory and members of package archives
// ("archive.rvp|member/path", rv/Rvp.h; an archive stored in another is
// named through it, "outer.rvp|inner.rvp|member/path"), and hands out input streams from
// fixed pools, so that opening a file allocates no stream object.
//
// Names are resolved before use (patchName): against the root directory
// (unless the name starts with '/'), without a leading "./", and through
// the longest path-prefix remap whose from-text starts the name. A remapped
// name keeps a companion name, the unpatched location of the same file:
// archive members stored as differences are unpacked against it.
//
// Every public operation holds the file system's recursive mutex; archive
// operations call the archive manager while holding it (file system first,
// then manager), and the manager calls back to open archive files.
#include "rv/Array.h"
#include "rv/DynamicArray.h"
#include "rv/FileInputStream.h"
#include "rv/FileSystem.h"
#include "rv/MemoryInputStream.h"
#include "rv/Mutex.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace Rv {

class Rvp;

inline constexpr PureString pathSeparatorString("/", 1);

class FileSystem_General : public FileSystem {
 public:
  static constexpr s32 kStreamBufferSize = 16384;

  FileSystem_General();
  // Closes the cached archives whose files lie in the pools.
  ~FileSystem_General() override;

  // --- Rv::FileSystem
  // The stored bytes: a plain or in-memory file's bytes (flags 0), or an
  // archive member's bytes as stored with its unpacked size and flags (its
  // companion is not opened).
  bool readFileContent(const PureString& name, FileContent& content) override;
  // Reallocates both stream pools to n streams (after closing the cached
  // archives that use them); streams handed out before are gone.
  void setNMaxOpenedFiles(s32 n) override;
  // Plain folders: every entry, folders entered while the level (the top is
  // 1) is below depth and otherwise added like files, each with its path
  // relative to the listed folder. Archives ("archive|prefix"): the entry
  // names below the prefix at most depth levels deep, relative to it, and
  // their folders, each once. Returns 0, or 2 (list emptied) on failure.
  s32 getFileList(const PureString& path, DynamicArray<String>& list, s32 depth) override;
  // For an archive member the size is its unpacked size.
  void getInformation(const PureString& name, FileSystemEntryInformation& information) override;
  bool exists(const PureString& name) override;
  // 0 exists, 1 does not exist (also a path under a regular file), 2 cannot
  // tell (or the archive cannot be opened).
  s32 eexists(const PureString& name) override;
  // A failure goes to an error handler: the file system's when an archive
  // (or a companion) cannot be opened or no stream is free, the file
  // stream's when a plain file cannot be opened, the archive slot's when a
  // member is missing.
  InputStream* open(const PureString& name) override;
  InputStream* eopen(const PureString& name) override;
  // Gives back a stream from open or eopen.
  void close(InputStream* stream) override;
  // Frees the pools, the in-memory file list, the remaps and the root.
  void destroy() override;
  // Closes every cached package archive.
  void closeCached() override;

  // --- Configuration
  // The root directory, prefixed to every name that does not start with
  // '/' (null: none). It is used as given: end it with '/'.
  void setRootDirectory(const PureString& root);
  const String& rootDirectory() const { return m_root; }
  // Names starting with from are looked for under to instead.
  void addRemap(const PureString& from, const PureString& to);
  void clearRemaps();
  // A file held in memory (not copied), served under the name it is
  // matched with: the resolved name (root and remaps applied). A second
  // file of the same name replaces the first.
  void addMemoryFile(const PureString& name, const void* data, s32 size);
  bool removeMemoryFile(const PureString& name);
  // With plain files off only in-memory files and archives are served.
  void setPlainFilesOff(bool off);

  // --- Name resolution (see above). rootLength: the bytes of the root
  // prefix at the start of resolved. companion is null without a remap.
  void patchName(const PureString& name, String& resolved, String& companion, s32& rootLength);

  // Pool streams in use, for tests and statistics.
  s32 openFileStreams();
  s32 openMemoryStreams();

 private:
  struct MemoryFile {
    String name;
    const void* data = nullptr;
    s32 size = 0;
  };
  struct Remap {
    String from;
    String to;
  };
  enum class OnFailure { ReturnNull, CallHandler };

  // archive: the archive manager opens the file of an archive.
  InputStream* eopen_(const PureString& name, bool resolved, OnFailure onFailure, bool archive = false);
  // An archive stored (not packed) inside another ("outer.rvp|inner.rvp",
  // to any depth): the outermost file and the inner archive's offset in it.
  bool locateStored(const PureString& archive, String& file, s64& offset);
  InputStream* openNestedArchive(const PureString& resolved, OnFailure onFailure);
  InputStream* openMember(const PureString& resolved, s32 bar, const String& companion, OnFailure onFailure);
  InputStream* openPlain(const PureString& resolved, OnFailure onFailure);
  // Opens the archive part of a resolved "archive|member" name.
  s32 openArchive(const PureString& resolvedArchive, Rvp*& slot);
  const MemoryFile* findMemoryFile(const PureString& resolved) const;
  s32 memoryStreamIndex(const InputStream* stream) const;
  s32 fileStreamIndex(const InputStream* stream) const;
  s32 listDirectory(const String& folder, s32 prefixLength, s32 level, s32 depth, DynamicArray<String>& list);
  void closePoolArchives();
  [[noreturn]] void failOpen(const SysError& error, const char* what, const PureString& name);

  Array<FileInputStream> m_fileStreams;
  Array<MemoryInputStream> m_memoryStreams;
  Array<u8> m_memoryInUse;
  DynamicArray<MemoryFile> m_memoryFiles;
  String m_root;
  s32 m_bufferSize = kStreamBufferSize;
  DynamicArray<Remap> m_remaps;
  bool m_plainFilesOff = false;
  Mutex m_mutex;
  // Set while this file system has the archive manager open an archive by
  // its resolved path: the manager's call back into eopen takes the name
  // as resolved. Only the thread holding the mutex sees it set.
  bool m_nextNameResolved = false;
  bool m_nextNameArchive = false;
};

// The game's file system; Rv::fileSystem points to it.
extern FileSystem_General fileSystem_default;

}  // namespace Rv
