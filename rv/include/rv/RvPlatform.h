#pragma once
// Rv::RvPlatform: the code of a target platform, used where a file holds
// platform-specific data.

namespace Rv {

using RvPlatform = int;

// The byte order of a platform's data: big-endian for the codes 1, 2 and 9,
// little-endian for every other code.
constexpr bool isLittleEndian(RvPlatform platform) { return platform != 1 && platform != 2 && platform != 9; }

}  // namespace Rv
