#pragma once
// Rv::FileSystem: the interface through which every data file is opened by
// name. The general file system and the in-memory file system implement
// it, and the package archives open their archive files through it.
// Rv::fileSystem points to the file system in use.
//
// Names follow the library's e-convention: open and size pass a failure to
// the file system's error handler, which does not return; eopen returns
// null instead, and eexists tells "does not exist" (1) from "cannot tell"
// (2). Streams obtained from a file system are given back with its close.
#include "rv/DynamicArray.h"
#include "rv/ErrorHandler.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace Rv {

class InputStream;

// What getInformation tells about a file.
struct FileSystemEntryInformation {
  s32 exists = 0;  // 1 or 0
  s64 size = 0;
};

class FileSystem {
 public:
  // A file's bytes as stored: for a package member still packed when its
  // method is not 0.
  struct FileContent {
    String data;
    s32 unpackedSize = 0;
    s32 methodFlags = 0;  // the archive entry's flags byte; 0 for plain files
  };

  FileSystem();
  virtual ~FileSystem();
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  // The whole stored content; false (content emptied) when the file cannot
  // be read. The base class supports no content reads.
  virtual bool readFileContent(const PureString& name, FileContent& content);
  // Sizes the pools of open streams.
  virtual void setNMaxOpenedFiles(s32 count) = 0;
  // Fills list with the names under path, depth levels deep; 0 or an
  // error code.
  virtual s32 getFileList(const PureString& path, DynamicArray<String>& list, s32 depth) = 0;
  // The size from getInformation; a file that does not exist goes to the
  // error handler.
  virtual s64 size(const PureString& name);
  virtual void getInformation(const PureString& name, FileSystemEntryInformation& information) = 0;
  virtual bool exists(const PureString& name) = 0;
  // 0 the file exists, 1 it does not, 2 it cannot be determined.
  virtual s32 eexists(const PureString& name) = 0;
  // A stream at the start of the file; failure goes to the error handler.
  virtual InputStream* open(const PureString& name) = 0;
  // The same, null on failure.
  virtual InputStream* eopen(const PureString& name) = 0;
  // Gives back a stream from open or eopen.
  virtual void close(InputStream* stream) = 0;
  // Releases pools and caches.
  virtual void destroy() = 0;
  // Closes the cached package archives.
  virtual void closeCached() = 0;

  InputStreamErrorHandler* errorHandler() const { return m_errorHandler; }
  // A null handler puts back the current default.
  void setErrorHandler(InputStreamErrorHandler* handler) {
    m_errorHandler = handler ? handler : defaultInputStreamErrorHandler;
  }

 protected:
  InputStreamErrorHandler* m_errorHandler;
};

// The file system in use: the general file system's global instance,
// Rv::fileSystem_default (rv/FileSystem_General.h).
extern FileSystem* fileSystem;

}  // namespace Rv
