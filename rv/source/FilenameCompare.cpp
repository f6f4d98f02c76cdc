/*
 * Orders paths by directory, then extension, then name, so the files of one directory group by
 * type. The first part that differs decides; a null path sorts before a non-null one, and two
 * nulls are equal.
 */
#include "rv/FilenameCompare.h"

namespace Rv {

namespace {

struct FilenameParts {
  PureString directory;
  PureString extension;
  PureString name;
};

// The last separator stays with the rest: /a/b.txt gives directory /a, extension .txt and name /b.
// Without a dot the whole rest is the extension and the name is empty.
FilenameParts split(const PureString& path) {
  s32 separator = -1;
  for (s32 i = path.length() - 1; i >= 0; --i) {
    if (path[i] == '/' || path[i] == '\\') {
      separator = i;
      break;
    }
  }
  FilenameParts parts;
  const s32 restStart = separator < 0 ? 0 : separator;
  parts.directory = path.sub(0, restStart);
  const PureString rest = path.sub(restStart);
  const s32 dot = rest.lastIndexOf('.');
  if (dot < 0) {
    parts.extension = rest;
    parts.name = rest.sub(0, 0);
  } else {
    parts.extension = rest.sub(dot);
    parts.name = rest.sub(0, dot);
  }
  return parts;
}

}  // namespace

s32 directoryExtensionFilenameCompare(const PureString& a, const PureString& b) {
  if (a.isNull() || b.isNull()) {
    if (a.isNull() && b.isNull()) return 0;
    return a.isNull() ? -1 : 1;
  }
  const FilenameParts pa = split(a);
  const FilenameParts pb = split(b);
  if (const s32 c = pa.directory.compare(pb.directory)) return c;
  if (const s32 c = pa.extension.compare(pb.extension)) return c;
  return pa.name.compare(pb.name);
}

}  // namespace Rv
