#pragma once
// Checks on file names that come from data (archive member names, paths
// named by tables and their files) before they are used as paths.
#include "rv/PureString.h"

namespace Rv {

// True for a relative path without ".." components: not empty, not
// starting with '/' or '\', and no component (between '/' or '\'
// separators) equal to "..".
bool isSafeDataPath(const PureString& path);

}  // namespace Rv
