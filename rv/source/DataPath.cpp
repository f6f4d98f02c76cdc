/*
 * Accepts a relative path only when it is non-empty, does not begin with a separator and has no
 * component that is exactly "..".
 */
#include "rv/DataPath.h"

namespace Rv {

bool isSafeDataPath(const PureString& path) {
  if (path.isEmpty()) return false;
  if (path[0] == '/' || path[0] == '\\') return false;
  s32 start = 0;
  // Runs one step past the end so that the last component, which no separator follows, is tested
  // too: "a/.." is refused, "a/..b" is not.
  for (s32 i = 0; i <= path.length(); ++i) {
    if (i == path.length() || path[i] == '/' || path[i] == '\\') {
      if (i - start == 2 && path[start] == '.' && path[start + 1] == '.') return false;
      start = i + 1;
    }
  }
  return true;
}

}  // namespace Rv
