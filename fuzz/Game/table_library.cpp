// The game's table library over an arbitrary archive: the input is a
// package file in a library folder, scanned as the game lists its tables
// (a table archive, or a package of packages whose "package" folder holds
// tables and further packages). The scan either lists tables whose paths
// lie inside the archive with what their descriptions gave, or skips it;
// it never leaves the file system's streams or archive slots taken.
#include "Game/StringTable.h"
#include "Game/TableInfo.h"

#include "support/GameDoubles.h"

#include "rv/FileSystem.h"
#include "rv/FileSystem_General.h"
#include "rv/Rvp.h"
#include "rv/graphics/BitmapRepository.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// A folder of this process's own, made once.
const std::string& libraryFolder() {
  static const std::string folder = [] {
    char name[] = "/tmp/fuzz_table_library.XXXXXX";
    check(mkdtemp(name) != nullptr);
    return std::string(name);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
  if (Rv::fileSystem_default.openFileStreams() == 0) Rv::fileSystem_default.setNMaxOpenedFiles(16);
  static rvtest::ScopedGameServices services;
  const std::string path = libraryFolder() + "/table.rvp";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  check(file != nullptr);
  check(size == 0 || std::fwrite(data, 1, size, file) == size);
  check(std::fclose(file) == 0);
  StringTable::destroyInstance();
  StringTable::sInstance = new StringTable();
  clearTableInfo();
  processDir(Rv::PureString(libraryFolder().c_str()));
  enumerateTables(false);
  const Rv::PureString prefix(path.c_str());
  for (const TableInfo& info : tableInfo) {
    check(info.basePath.startsWith(prefix));
    check(info.icon != nullptr);
  }
  Rv::fileSystem->closeCached();
  clearTableInfo();
  StringTable::destroyInstance();
  Rv::bitmapRepository.cleanup();
  return 0;
}
