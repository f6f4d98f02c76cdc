#pragma once
// The log channel of the table sounds ("sound"): a sound object whose table
// leaves it without what it plays at says so once, when the table is built.
#include "rv/Log.h"

extern Rv::Log log_sound;
