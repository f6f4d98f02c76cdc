/*
 * Defines the game's log channel, attached to the root at notice level.
 */
#include "Game/GameLog.h"

namespace Game {
Rv::Log log_game(Rv::log, "game", Rv::logNotice);
}
