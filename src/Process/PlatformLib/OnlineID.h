#pragma once
// OnlineID: a player's number on the platform game service, -1 for none.
// The service names a player by "G:" and the number's decimal digits.
//
//   PlatformLib::OnlineIDFromIdentifier("G:4321") == 4321
//   PlatformLib::IdentifierFromOnlineID(4321) == "G:4321"
#include "rv/PureString.h"
#include "rv/String.h"

namespace PlatformLib {

using OnlineID = long long;

inline constexpr OnlineID kNoOnlineID = -1;

// "G:" and a decimal number (a '-' first for a negative one, leading zeros
// allowed, nothing else, within 64 bits); -1 for anything else ("G:0x1F",
// "G:", "G:12a", "G:+5").
OnlineID OnlineIDFromIdentifier(const Rv::PureString& identifier);

// "G:%lld".
Rv::String IdentifierFromOnlineID(OnlineID id);

}  // namespace PlatformLib
