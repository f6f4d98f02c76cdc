#pragma once
// The online layer's log channel ("online", under the root). It names
// states, versions and counts, never a key.
#include "rv/Log.h"

extern Rv::Log log_online;
