#pragma once
// Rv::Directory: the entries of a folder, one at a time.
//
//   Rv::Directory d;
//   if (d.open("data", true))
//     while (d.hasEntry()) { ...d.entryName()...; if (!d.findNext()) break; }
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/SysError.h"
#include "rv/Types.h"

namespace Rv {

class File;

class Directory {
 public:
  Directory() = default;
  ~Directory();
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  // Opens the folder (the path normalised, rv/FilenameNormalizer.h), keeps
  // the path and reads the first entry; skipDots skips "." and "..". False,
  // with the error kept, when the system reports one.
  bool open(const PureString& path, bool skipDots);
  // Reads the next entry. At the end there is no entry and the folder is
  // closed (true); false, with the error kept, when the system reports an
  // error.
  bool findNext();
  void close();

  bool hasEntry() const { return m_entry != nullptr; }
  // The current entry's name (no entry: the null string).
  PureString entryName() const;
  // Sets file to the folder's path, a '/' (none when the path is exactly
  // "/"), and the entry's name.
  void getEntry(File& file) const;

  const String& path() const { return m_path; }
  const SysError& lastError() const { return m_lastError; }

 private:
  bool readEntry();

  String m_path;
  SysError m_lastError;
  void* m_handle = nullptr;       // DIR*
  const char* m_entry = nullptr;  // the current entry's name, inside the handle's record
  bool m_skipDots = false;
};

}  // namespace Rv
