/*
 * Holds the parts that file systems share: the global pointer to the current one, the initial
 * error handler, a readFileContent() that always fails, and size(), which builds on the
 * getInformation() of the derived class.
 */
#include "rv/FileSystem.h"

#include "rv/FileSystem_General.h"

#include <cstring>

namespace Rv {

// Only an address is needed, so the pointer is set before the object behind it has been
// constructed.
constinit FileSystem* fileSystem = &fileSystem_default;

FileSystem::FileSystem() : m_errorHandler(defaultInputStreamErrorHandler) {}

FileSystem::~FileSystem() = default;

// A file system that does not override this offers no contents; the result is cleared so that no
// older data remains in it.
bool FileSystem::readFileContent(const PureString&, FileContent& content) {
  content.data.free();
  content.unpackedSize = 0;
  content.methodFlags = 0;
  return false;
}

s64 FileSystem::size(const PureString& name) {
  FileSystemEntryInformation information;
  getInformation(name, information);
  if (!information.exists) {
    // "no such file: <name>", cut to the buffer.
    char what[256];
    static const char kPrefix[] = "no such file: ";
    s32 n = static_cast<s32>(sizeof kPrefix) - 1;
    std::memcpy(what, kPrefix, static_cast<std::size_t>(n));
    const s32 room = static_cast<s32>(sizeof what) - n;
    const s32 take = name.length() < room ? name.length() : room;
    if (take > 0) std::memcpy(what + n, name.data(), static_cast<std::size_t>(take));
    if (take > 0) n += take;
    // fail() does not return, so the size below is that of an existing entry.
    m_errorHandler->fail(SysError(SysError::NotFound, 0), PureString(what, n));
  }
  return information.size;
}

}  // namespace Rv
