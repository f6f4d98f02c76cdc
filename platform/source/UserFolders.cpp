/*
 * Works out the user's data and cache folders from the environment, and creates a folder together
 * with its missing parents.
 */
#include "platform/UserFolders.h"

#include "rv/StdString.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace Rv::Platform {
namespace {

// The base from the variable when it is set and absolute, else $HOME's
// fallback ("/" when HOME is unset too, as a last resort).
Rv::String folderFrom(const char* variable, const char* homeFallback) {
  // With XDG_DATA_HOME=/srv/data/ the data folder is /srv/data/pinball. With it unset or relative
  // and HOME=/home/user, it is /home/user/.local/share/pinball.
  const char* base = std::getenv(variable);
  std::string path;
  if (base && base[0] == '/') {
    path = base;
  } else {
    const char* home = std::getenv("HOME");
    path = (home && home[0] == '/') ? home : "";
    path += homeFallback;
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // The root already ends in a slash; adding one would give "//pinball".
  if (path != "/") path += "/";
  path += "pinball";
  return Rv::String(path.c_str(), static_cast<s32>(path.size()));
}

bool isFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

Rv::String userDataFolder() { return folderFrom("XDG_DATA_HOME", "/.local/share"); }

Rv::String userCacheFolder() { return folderFrom("XDG_CACHE_HOME", "/.cache"); }

bool makeUserFolder(const Rv::PureString& folder) {
  const std::string path = Rv::toStdString(folder);
  if (path.empty()) return false;
  // Each prefix is made in turn: "/a/b" tries "/a", then "/a/b". Starting at 1 passes over the
  // leading slash, which would give an empty name.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // EEXIST also comes back when a plain file has the name, so the result has to be looked at.
  return isFolder(path);
}

}  // namespace Rv::Platform
