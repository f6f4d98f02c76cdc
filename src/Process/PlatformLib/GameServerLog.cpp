/*
 * Defines the game-server log object, created with Rv::log and the notice level.
 */
#include "Process/PlatformLib/GameServerLog.h"

namespace PlatformLib {

Rv::Log log_game_server(Rv::log, "gameserver", Rv::logNotice);

}  // namespace PlatformLib
