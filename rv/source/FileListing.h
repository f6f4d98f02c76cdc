#pragma once
// Listing names below a prefix, shared by the file systems' archive and
// in-memory listings.
#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace Rv::detail {

// The prefix of a listing: a trailing '/' ignored.
inline PureString listingPrefix(const PureString& prefix) {
  if (prefix.length() > 0 && prefix[prefix.length() - 1] == '/') return prefix.sub(0, prefix.length() - 1);
  return prefix;
}

// Adds name to list when it lies below prefix (every name when the prefix
// is empty) at most depth levels deep, relative to the prefix, and the
// names of its folders down to that depth, each folder once (directories
// keeps the folders added so far).
inline void addListed(const PureString& name, const PureString& prefix, s32 depth, DynamicArray<String>& list,
                      DynamicArray<String>& directories) {
  PureString rest = name;
  if (prefix.length() > 0) {
    if (name.length() <= prefix.length() + 1 || !name.startsWith(prefix) || name[prefix.length()] != '/') return;
    rest = name.sub(prefix.length() + 1);
  }
  s32 level = 1;
  for (s32 i = 0; i < rest.length(); ++i) {
    if (rest[i] != '/') continue;
    if (level > depth) return;
    const PureString folder = rest.sub(0, i);
    bool known = false;
    for (const String& d : directories)
      if (d == folder) {
        known = true;
        break;
      }
    if (!known) {
      directories.add(String(folder));
      list.add(String(folder));
    }
    ++level;
  }
  if (level <= depth) list.add(String(rest));
}

}  // namespace Rv::detail
