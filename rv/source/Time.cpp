/*
 * Measures uptime, converts between day counts and calendar dates, sleeps, and computes time steps
 * clamped to a range. Clock readings and sleeping go through replaceable atomic hooks, with
 * gettimeofday and nanosleep as defaults. Uptime is the difference from an origin that
 * initializeUptimeCounter() must take first. Times are held in units of 1/2^24 second, and days
 * are counted from 0001-01-01 as day 0.
 */
#include "rv/Time.h"

#include "rv/SystemClock.h"
#include "rv/Unreachable.h"

#include <atomic>
#include <cerrno>
#include <sys/time.h>

namespace Rv {

namespace {

s64 g_originSeconds = 0;
s64 g_originMicroseconds = 0;
std::atomic<WallClockSource> g_wallClock{nullptr};
std::atomic<SleepFunction> g_sleep{nullptr};

void readWallClock(s64& seconds, s64& microseconds) {
  if (const WallClockSource source = g_wallClock.load(std::memory_order_acquire)) {
    source(seconds, microseconds);
    return;
  }
  timeval now{};
  gettimeofday(&now, nullptr);
  seconds = s64(now.tv_sec);
  microseconds = s64(now.tv_usec);
}

constexpr int daysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int daysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A 400-year cycle holds 97 leap years: 400 * 365 + 97.
constexpr int daysPer400Years = 146097;
constexpr int daysPerCentury = 36524;  // a century whose first year is not a leap year
constexpr int daysPer4Years = 1461;    // four years whose first year is a leap year

// Division rounding towards minus infinity, so that the remainder is never
// negative.
constexpr int floorDivide(int a, int b) {
  // Built-in division truncates towards zero: -1 / 400 gives 0, which is corrected to -1 below.
  int q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

void setWallClockSource(WallClockSource source) { g_wallClock.store(source, std::memory_order_release); }

void setSleepFunction(SleepFunction function) { g_sleep.store(function, std::memory_order_release); }

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

void BigTime::initializeUptimeCounter() {
  readWallClock(g_originSeconds, g_originMicroseconds);
}

void BigTime::setToUptime() {
  s64 seconds, microseconds;
  readWallClock(seconds, microseconds);
  *this = fromWallClockDifference(seconds, microseconds, g_originSeconds, g_originMicroseconds);
}

void BigTime::setToUtcTime() {
  s64 seconds, microseconds;
  readWallClock(seconds, microseconds);
  time_t wall = time_t(seconds);
  tm calendar{};
  gmtime_r(&wall, &calendar);
  s64 days = daysSinceEpoch(calendar.tm_year + 1900, calendar.tm_mon + 1, calendar.tm_mday);
  s64 total = days * 86400 + s64(calendar.tm_hour) * 3600 + s64(calendar.tm_min) * 60 + s64(calendar.tm_sec);
  // Scales microseconds to 1/2^24 second without dividing: 1125899907 / 2^26 is about 16.777216,
  // so 500000 becomes 8388608, half a second.
  s64 fraction = (microseconds * 1125899907) >> 26;
  m_units = (total << 24) + fraction;
}

// 1970-01-01 gives 719162: 1969 whole years are 4 cycles, 3 centuries, 17 four-year blocks and 1
// year. The day is added without a range check.
int daysSinceEpoch(int year, int month, int day) {
  if (month < 1 || month > 12) unreachable("daysSinceEpoch: month out of range");
  // Whole years before this one, counted in 400-year cycles, centuries,
  // four-year blocks and single years from year 1.
  int years = year - 1;
  int days = floorDivide(years, 400) * daysPer400Years;
  years -= floorDivide(years, 400) * 400;
  days += (years / 100) * daysPerCentury;
  years %= 100;
  days += (years / 4) * daysPer4Years;
  years %= 4;
  days += years * 365;
  days += daysBeforeMonth[month - 1];
  if (month > 2 && isLeapYear(year)) days += 1;
  return days + day - 1;
}

// Reverses daysSinceEpoch(). Day 719162 passes 4 cycles, 3 centuries and 17 four-year blocks to
// reach 1968, then one leap and one common year, and ends at 1970-01-01.
void toDateFromDaysSinceEpoch(int days, int& year, int& month, int& day) {
  // Count from 0000-01-01: every 400-year cycle then starts with a leap year.
  int rest = days + 366;
  // The 366 added above is the length of year 0, a leap year, so day 0 ends up as the first day of
  // year 1. Rounding down keeps the rest non-negative for earlier dates.
  int cycles = floorDivide(rest, daysPer400Years);
  rest -= cycles * daysPer400Years;
  int y = cycles * 400;

  // The first century of a cycle has one day more (its first year is a leap
  // year); in the other centuries the first four-year block has one less.
  bool leapFirstYear = true;
  if (rest >= daysPerCentury + 1) {
    rest -= daysPerCentury + 1;
    int centuries = 1 + rest / daysPerCentury;
    rest %= daysPerCentury;
    y += centuries * 100;
    // The years 1900 to 1903, for example, have no leap year and take 4 * 365 = 1460 days.
    if (rest < daysPer4Years - 1) {
      leapFirstYear = false;
    } else {
      rest -= daysPer4Years - 1;
      y += 4 * (1 + rest / daysPer4Years);
      rest %= daysPer4Years;
    }
  } else {
    y += 4 * (rest / daysPer4Years);
    rest %= daysPer4Years;
  }

  // Years of the four-year block.
  if (leapFirstYear) {
    if (rest >= 366) {
      rest -= 366;
      y += 1 + rest / 365;
      rest %= 365;
    }
  } else {
    y += rest / 365;
    rest %= 365;
  }

  bool leap = isLeapYear(y);
  int m = 0;
  while (m < 11) {
    int length = daysInMonth[m] + (m == 1 && leap ? 1 : 0);
    if (rest < length) break;
    rest -= length;
    ++m;
  }
  year = y;
  month = m + 1;
  day = rest + 1;
}

// Packs the time into two words: the first holds the 24-bit fraction with the second above it, the
// other holds minute, hour, day, month and year from bits 0, 6, 11, 16 and 20.
void DateTime::set(BigTime utc) {
  s64 seconds = utc.units() >> 24;
  s64 days = seconds / 86400;
  int year, month, day;
  toDateFromDaysSinceEpoch(int(days), year, month, day);
  s64 rest = seconds - days * 86400;
  u32 hour = u32(rest / 3600);
  u32 minute = u32((rest % 3600) / 60);
  u32 second = u32(rest % 60);
  m_words[0] = (u32(utc.units()) & 0xFFFFFF) | (second << 24);
  m_words[1] = (minute & 0x3F) | ((hour & 0x1F) << 6) | ((u32(day) & 0x1F) << 11) | ((u32(month) & 0xF) << 16) |
               (u32(year) << 20);
}

void sleep(BigTime duration) {
  if (duration.units() <= 0) return;
  timespec request = sleepRequest(duration);
  const SleepFunction function = g_sleep.load(std::memory_order_acquire);
  // The time left is written back into request, so a sleep interrupted by a signal resumes with
  // the remainder; other errors end the loop.
  while ((function ? function(&request, &request) : nanosleep(&request, &request)) != 0 && errno == EINTR) {
  }
}

float DeltaTimeCalculator::calculate() {
  BigTime now = BigTime::uptime();
  float dt = float((now - m_last).units()) * (1.0f / float(BigTime::unitsPerSecond));
  // Stored before clamping, so time beyond m_maximum is dropped instead of being carried into the
  // next step.
  m_last = now;
  if (dt < m_minimum) dt = m_minimum;
  if (dt > m_maximum) dt = m_maximum;
  return dt;
}

}  // namespace Rv
