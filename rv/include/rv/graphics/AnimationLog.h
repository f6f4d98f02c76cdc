#pragma once
// The log channel of the animation code ("animation", under "scene"), and
// the flags that let a fault met every frame be logged once only.
#include "rv/Log.h"

#include <atomic>

namespace Rv {

extern Log log_animation;

namespace detail {

// True the first time it is asked for a flag (until the flag is cleared).
inline bool firstTime(std::atomic<bool>& logged) { return !logged.exchange(true, std::memory_order_relaxed); }

}  // namespace detail

}  // namespace Rv
