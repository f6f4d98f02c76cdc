#pragma once
// The online layer's log channel. It names states, versions and counts,
// never a key.
//
// It is a channel of its own, not one under Rv::log: the game keeps the
// library's channels silent, but what the online layer does with the
// network and its data package is for the player to see. The game sends
// it to the standard error ("online: ..." lines, INFO and above); tests
// attach their own sinks.
#include "rv/Log.h"

extern Rv::Log log_online;

// Sends log_online's messages of INFO and above to the standard error.
void logOnlineToStandardError();
