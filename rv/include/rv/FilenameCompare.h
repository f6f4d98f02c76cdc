#pragma once
// The order in which the load repository and the texture registry sort file
// names: by directory, then by extension, then by name.
#include "rv/PureString.h"
#include "rv/Types.h"

namespace Rv {

// Three-way comparison (Rv::PureString::compare at each step, returning at
// the first difference) of, in turn:
// - the directory part: the bytes before the last '/' or '\' (empty when
//   there is none);
// - the extension: the remainder (which starts with that separator) from
//   its last '.' on; a remainder without '.' is all extension;
// - the name part: the remainder before that '.'.
// So a/b orders after a/c.png ('/' is above '.'). Null names order first.
s32 directoryExtensionFilenameCompare(const PureString& a, const PureString& b);

}  // namespace Rv
