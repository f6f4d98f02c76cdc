#pragma once
// A wall clock for rv/Time.h that stands still until the test advances it:
// installed for the object's life (rv/SystemClock.h), it is what the uptime
// and the UTC time read on every thread. It starts at the system's time of
// its making, so that an uptime origin taken while it stands in stays
// near the system's clock after it is gone.
//
//   rvtest::ManualClock clock;
//   Rv::BigTime::initializeUptimeCounter();
//   clock.advance(0.25);
//   EXPECT_NEAR(Rv::BigTime::uptime().seconds(), 0.25, 1e-6);
#include "rv/SystemClock.h"
#include "rv/Types.h"

#include <atomic>
#include <cmath>
#include <sys/time.h>

namespace rvtest {

class ManualClock {
 public:
  ManualClock() {
    timeval now{};
    gettimeofday(&now, nullptr);
    s_microseconds.store(s64(now.tv_sec) * 1000000 + s64(now.tv_usec));
    s_installed.store(true);
    Rv::setWallClockSource(&read);
  }
  ~ManualClock() {
    Rv::setWallClockSource(nullptr);
    s_installed.store(false);
  }
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  void advance(double seconds) { advanceMicroseconds(std::llround(seconds * 1e6)); }
  static void advanceMicroseconds(s64 microseconds) { s_microseconds.fetch_add(microseconds); }
  // Whether a manual clock is what the uptime reads now.
  static bool installed() { return s_installed.load(); }

 private:
  static void read(s64& seconds, s64& microseconds) {
    const s64 now = s_microseconds.load();
    seconds = now / 1000000;
    microseconds = now % 1000000;
  }

  static inline std::atomic<s64> s_microseconds{0};
  static inline std::atomic<bool> s_installed{false};
};

}  // namespace rvtest
