#pragma once
// The log channel of the game-server link ("gameserver"). It names states
// and counts, never a key and never the bytes of a packet.
#include "rv/Log.h"

namespace PlatformLib {

extern Rv::Log log_game_server;

}  // namespace PlatformLib
