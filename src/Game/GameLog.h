#pragma once
// The application shell's log channel ("game", under the root).
#include "rv/Log.h"

namespace Game {
extern Rv::Log log_game;
}
