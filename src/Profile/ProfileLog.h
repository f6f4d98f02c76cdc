#pragma once
// The profile's log channel: refused files, failed saves, bad node indices.
#include "rv/Log.h"

extern Rv::Log log_profile;
