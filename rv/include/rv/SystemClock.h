#pragma once
// The system calls behind rv/Time.h: the wall clock that the uptime and the
// UTC time are read from (gettimeofday) and the sleep that Rv::sleep makes
// (nanosleep). A test puts its own in their place (a clock that it
// advances itself, a sleep that records what it was asked), so that no
// test waits for real time to pass:
//
//   Rv::setWallClockSource(&testClock);  // every thread reads it from now on
//   ...
//   Rv::setWallClockSource(nullptr);     // the system's clock again
#include "rv/Types.h"

#include <ctime>

namespace Rv {

// Seconds and microseconds since 1970-01-01 00:00:00 UTC.
using WallClockSource = void (*)(s64& seconds, s64& microseconds);
// As nanosleep: 0 when the whole request was slept, else -1 with errno set
// and, for EINTR, the time left in remaining (which may be request).
using SleepFunction = int (*)(const timespec* request, timespec* remaining);

// nullptr restores the system's.
void setWallClockSource(WallClockSource source);
void setSleepFunction(SleepFunction function);

}  // namespace Rv
