#pragma once
// Time in units of 2^-24 seconds: the uptime, the UTC time and calendar
// dates, sleeping and the frame-delta calculator.
#include "rv/Types.h"

#include <compare>
#include <ctime>

namespace Rv {

// A signed 64-bit fixed-point time in seconds with 24 fraction bits. It holds
// either an uptime (time since initializeUptimeCounter) or a UTC time counted
// from 0001-01-01 00:00:00 of the proleptic Gregorian calendar.
class BigTime {
public:
  static constexpr s64 unitsPerSecond = s64(1) << 24;

  constexpr BigTime() = default;
  constexpr explicit BigTime(s64 units) : m_units(units) {}

  static constexpr BigTime fromSeconds(double seconds) { return BigTime(s64(seconds * double(unitsPerSecond))); }

  constexpr s64 units() const { return m_units; }
  constexpr double seconds() const { return double(m_units) / double(unitsPerSecond); }

  // Stores the current wall-clock time as the uptime origin. The library's
  // start-up calls this once, on the main thread, before any time is read.
  static void initializeUptimeCounter();

  // Sets the value to the time since the uptime origin.
  void setToUptime();
  // Sets the value to the current UTC time since 0001-01-01.
  void setToUtcTime();

  static BigTime uptime() {
    BigTime t;
    t.setToUptime();
    return t;
  }
  static BigTime utcTime() {
    BigTime t;
    t.setToUtcTime();
    return t;
  }

  // The uptime between an origin and a wall-clock reading, both given as
  // seconds and microseconds (the microsecond difference may be negative).
  static constexpr BigTime fromWallClockDifference(s64 seconds, s64 microseconds, s64 originSeconds,
                                                   s64 originMicroseconds) {
    return BigTime(((seconds - originSeconds) << 24) + (((microseconds - originMicroseconds) * 17592186) >> 20));
  }

  constexpr BigTime operator+(BigTime other) const { return BigTime(m_units + other.m_units); }
  constexpr BigTime operator-(BigTime other) const { return BigTime(m_units - other.m_units); }
  constexpr BigTime& operator+=(BigTime other) {
    m_units += other.m_units;
    return *this;
  }
  constexpr BigTime& operator-=(BigTime other) {
    m_units -= other.m_units;
    return *this;
  }
  constexpr auto operator<=>(const BigTime&) const = default;

private:
  s64 m_units = 0;
};

// A signed 32-bit time in the units of BigTime, used for time budgets; a
// negative value means no limit.
class SmallTime {
public:
  constexpr SmallTime() = default;
  constexpr explicit SmallTime(s32 units) : m_units(units) {}

  static constexpr SmallTime unlimited() { return SmallTime(-1); }

  constexpr s32 units() const { return m_units; }
  constexpr bool isUnlimited() const { return m_units < 0; }
  constexpr BigTime toBigTime() const { return BigTime(m_units); }

  constexpr auto operator<=>(const SmallTime&) const = default;

private:
  s32 m_units = 0;
};

// Days from 0001-01-01 (day 0) to the given date of the proleptic Gregorian
// calendar. The month must be 1 to 12.
int daysSinceEpoch(int year, int month, int day);
// The inverse of daysSinceEpoch; the day of the month starts at 1.
void toDateFromDaysSinceEpoch(int days, int& year, int& month, int& day);

bool isLeapYear(int year);

// A calendar date and time packed into two words:
//   word 0: bits 0-23 fraction of the second (2^-24 s), bits 24-31 second;
//   word 1: bits 0-5 minute, 6-10 hour, 11-15 day, 16-19 month, 20-31 year.
class DateTime {
public:
  constexpr DateTime() = default;

  // Fills the fields from a UTC time.
  void set(BigTime utc);

  constexpr u32 word(int index) const { return m_words[index & 1]; }

  constexpr u32 fraction() const { return m_words[0] & 0xFFFFFF; }
  constexpr int second() const { return int(m_words[0] >> 24); }
  constexpr int minute() const { return int(m_words[1] & 0x3F); }
  constexpr int hour() const { return int((m_words[1] >> 6) & 0x1F); }
  constexpr int day() const { return int((m_words[1] >> 11) & 0x1F); }
  constexpr int month() const { return int((m_words[1] >> 16) & 0xF); }
  constexpr int year() const { return int(m_words[1] >> 20); }

private:
  u32 m_words[2] = {0, 0};
};

// The nanosleep request for a duration: whole seconds and the fraction in
// nanoseconds, truncated.
constexpr timespec sleepRequest(BigTime duration) {
  timespec request{};
  request.tv_sec = time_t(duration.units() >> 24);
  request.tv_nsec = long(((duration.units() & 0xFFFFFF) * 1000000000) >> 24);
  return request;
}

// Blocks the calling thread for the duration (zero or more); a sleep that a
// signal interrupts resumes with the time left.
void sleep(BigTime duration);

// Measures the time between successive calls, for the frame loop. Both
// bounds are public: the owner may change them before each call.
class DeltaTimeCalculator {
public:
  float m_minimum = 1.0f / 60.0f;
  float m_maximum = 0.05f;

  // The uptime since the previous call (the first call measures from the
  // uptime origin), in seconds, raised to at least the minimum and then
  // lowered to at most the maximum.
  float calculate();

private:
  BigTime m_last;
};

}  // namespace Rv
