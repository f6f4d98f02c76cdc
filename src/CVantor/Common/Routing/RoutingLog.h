#pragma once
// The log channel of the routing objects ("routing"): an object that
// cannot do what its table asks of it says so here, once.
#include "rv/Log.h"

extern Rv::Log log_routing;
