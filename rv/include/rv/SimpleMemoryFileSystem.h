#pragma once
// Rv::SimpleMemoryFileSystem: a file system over files held in memory (a
// downloaded data package and its members). Names are used as given, byte
// for byte. "archive|member" names open the archive, which must be one of
// its files, through the archive manager and then the member.
//
// Members stored as differences against a companion file cannot be
// unpacked here: opening one fails.
#include "rv/Array.h"
#include "rv/DynamicArray.h"
#include "rv/FileSystem.h"
#include "rv/MemoryInputStream.h"
#include "rv/Mutex.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace Rv {

class Rvp;

class SimpleMemoryFileSystem : public FileSystem {
 public:
  // streams: how many files can be open at once.
  explicit SimpleMemoryFileSystem(s32 streams = 64);
  ~SimpleMemoryFileSystem() override;

  // A file (not copied); a second file of the same name replaces the first.
  void addFile(const PureString& name, const void* data, s32 size);
  bool removeFile(const PureString& name);
  s32 fileCount() const { return m_files.count(); }

  bool readFileContent(const PureString& name, FileContent& content) override;
  // Not used: the pool keeps the size given at construction.
  void setNMaxOpenedFiles(s32 count) override;
  // The files (or archive members) below path at most depth levels deep,
  // relative to it, and their folders, each once; 0, or 2.
  s32 getFileList(const PureString& path, DynamicArray<String>& list, s32 depth) override;
  void getInformation(const PureString& name, FileSystemEntryInformation& information) override;
  bool exists(const PureString& name) override;
  // 0 exists, 1 does not, or the archive manager's error (2).
  s32 eexists(const PureString& name) override;
  // A missing file goes to the file system's error handler.
  InputStream* open(const PureString& name) override;
  InputStream* eopen(const PureString& name) override;
  void close(InputStream* stream) override;
  // Closes the cached archives whose files lie in the pool, then frees the
  // list and the pool.
  void destroy() override;
  void closeCached() override;

 private:
  struct MemoryFile {
    String name;
    const void* data = nullptr;
    s32 size = 0;
  };

  const MemoryFile* find(const PureString& name) const;
  InputStream* openMember(const PureString& name, s32 bar);
  void closePoolArchives();

  DynamicArray<MemoryFile> m_files;
  Array<MemoryInputStream> m_streams;
  Array<u8> m_inUse;
  Mutex m_mutex;
};

}  // namespace Rv
