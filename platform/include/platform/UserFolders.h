#pragma once
// The folders of the player's files, after the XDG base-directory rules:
// data (documents and the library) under $XDG_DATA_HOME/pinball, caches
// under $XDG_CACHE_HOME/pinball, each falling back to the usual folder under
// $HOME when the variable is unset, empty or not an absolute path.
#include "rv/String.h"

namespace Rv::Platform {

// $XDG_DATA_HOME/pinball, else $HOME/.local/share/pinball.
Rv::String userDataFolder();
// $XDG_CACHE_HOME/pinball, else $HOME/.cache/pinball.
Rv::String userCacheFolder();
// Makes the folder with its missing parents (new ones with mode 0700).
// True when it exists as a folder afterwards.
bool makeUserFolder(const Rv::PureString& path);

}  // namespace Rv::Platform
