#pragma once
// The Adler-32 checksum of zlib streams (RFC 1950).
#include "rv/Types.h"

namespace Rv::Platform {

// Adler-32 of a block, continuing from a running value (1 starts a new
// checksum). A length of 0 or less returns the running value unchanged.
u32 adler32(const void* data, s64 length, u32 adler = 1);

}  // namespace Rv::Platform
