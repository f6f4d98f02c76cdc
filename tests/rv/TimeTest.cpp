#include "rv/Time.h"

#include "rv/SystemClock.h"
#include "support/Command.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <vector>

namespace {

struct Date {
  int year, month, day;
};

TEST(Calendar, ReferenceDates) {
  struct Case {
    Date date;
    int days;
  };
  const Case cases[] = {
      {{1, 1, 1}, 0},          {{1970, 1, 1}, 719162},  {{1900, 2, 28}, 693653},
      {{1900, 3, 1}, 693654},  {{2000, 2, 29}, 730178}, {{2000, 3, 1}, 730179},
      {{2100, 12, 31}, 767008}, {{400, 12, 31}, 146096}, {{401, 1, 1}, 146097},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.date.year << "-" << c.date.month << "-" << c.date.day);
    EXPECT_EQ(Rv::daysSinceEpoch(c.date.year, c.date.month, c.date.day), c.days);
    Date back{};
    Rv::toDateFromDaysSinceEpoch(c.days, back.year, back.month, back.day);
    EXPECT_EQ(back.year, c.date.year);
    EXPECT_EQ(back.month, c.date.month);
    EXPECT_EQ(back.day, c.date.day);
  }
  EXPECT_FALSE(Rv::isLeapYear(1900));
  EXPECT_TRUE(Rv::isLeapYear(2000));
  EXPECT_FALSE(Rv::isLeapYear(2100));
  EXPECT_TRUE(Rv::isLeapYear(2024));
}

// Both directions against Python's proleptic Gregorian ordinals (ordinal 1 is
// 0001-01-01, so days = ordinal - 1): every day of a thousand years, and
// every 37th day of the whole range 0001..9999.
TEST(Calendar, MatchesPythonOrdinals) {
  std::string table = rvtest::runPython(R"(
from datetime import date
import sys
out = []
first = date(1600, 1, 1).toordinal()
last = date(2599, 12, 31).toordinal()
for o in list(range(first, last + 1)) + list(range(1, date(9999, 12, 31).toordinal() + 1, 37)):
    d = date.fromordinal(o)
    out.append("%d %d %d %d" % (o, d.year, d.month, d.day))
sys.stdout.write("\n".join(out) + "\n")
)");
  std::istringstream in(table);
  int ordinal, year, month, day;
  int lines = 0, mismatches = 0;
  while (in >> ordinal >> year >> month >> day) {
    ++lines;
    int days = Rv::daysSinceEpoch(year, month, day);
    Date back{};
    Rv::toDateFromDaysSinceEpoch(ordinal - 1, back.year, back.month, back.day);
    if (days != ordinal - 1 || back.year != year || back.month != month || back.day != day) {
      if (++mismatches <= 5)
        ADD_FAILURE() << year << "-" << month << "-" << day << ": days " << days << ", expected " << ordinal - 1
                      << "; back " << back.year << "-" << back.month << "-" << back.day;
    }
  }
  EXPECT_EQ(lines, 365243 + 98705);
  EXPECT_EQ(mismatches, 0);
}

TEST(DateTime, SetFillsPackedFields) {
  struct Case {
    Rv::BigTime utc;
    u32 fraction;
    int second, minute, hour, day, month, year;
  };
  const s64 epoch1970 = s64(719162) * 86400;
  const s64 leapDayEnd = s64(730178) * 86400 + 23 * 3600 + 59 * 60 + 59;
  const Case cases[] = {
      {Rv::BigTime((epoch1970 << 24) + (1 << 23)), 1u << 23, 0, 0, 0, 1, 1, 1970},
      {Rv::BigTime((leapDayEnd << 24) + 0xFFFFFF), 0xFFFFFF, 59, 59, 23, 29, 2, 2000},
      {Rv::BigTime(0), 0, 0, 0, 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utc.units());
    Rv::DateTime t;
    t.set(c.utc);
    EXPECT_EQ(t.fraction(), c.fraction);
    EXPECT_EQ(t.second(), c.second);
    EXPECT_EQ(t.minute(), c.minute);
    EXPECT_EQ(t.hour(), c.hour);
    EXPECT_EQ(t.day(), c.day);
    EXPECT_EQ(t.month(), c.month);
    EXPECT_EQ(t.year(), c.year);
  }
  // The packed layout itself.
  Rv::DateTime t;
  t.set(cases[0].utc);
  EXPECT_EQ(t.word(0), 0x00800000u);
  EXPECT_EQ(t.word(1), (1970u << 20) | (1u << 16) | (1u << 11));
}

TEST(BigTime, UptimeArithmetic) {
  using Rv::BigTime;
  EXPECT_EQ(BigTime::fromWallClockDifference(1, 0, 0, 0).units(), 1 << 24);
  // Microseconds scale by 17,592,186 / 2^20, a little under 2^24 / 10^6.
  EXPECT_EQ(BigTime::fromWallClockDifference(100, 500000, 100, 0).units(), (1 << 23) - 1);
  // A negative microsecond difference: 1 s - 999,999 us is one microsecond.
  EXPECT_EQ(BigTime::fromWallClockDifference(1, 0, 0, 999999).units(), 16);
  EXPECT_EQ(BigTime::fromWallClockDifference(5, 250000, 7, 750000).units(), -(s64(5) << 23));

  // The uptime counts from the origin on the clock it reads.
  rvtest::ManualClock clock;
  BigTime::initializeUptimeCounter();
  EXPECT_EQ(BigTime::uptime().units(), 0);
  clock.advance(1.5);
  EXPECT_NEAR(BigTime::uptime().seconds(), 1.5, 1e-6);
}

TEST(BigTime, UtcTimeAgreesWithSystemClock) {
  // The fine real-time clock: time() may read a coarse one that lags it by
  // a tick, so that a second's boundary falls between them.
  auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec;
  };
  time_t before = now();
  Rv::BigTime utc = Rv::BigTime::utcTime();
  time_t after = now();
  s64 unixSeconds = (utc.units() >> 24) - s64(719162) * 86400;
  EXPECT_GE(unixSeconds, s64(before));
  EXPECT_LE(unixSeconds, s64(after));
}

TEST(Sleep, RequestArithmetic) {
  struct Case {
    s64 units;
    time_t seconds;
    long nanoseconds;
  };
  const Case cases[] = {
      {0x6000, 0, 1464843},
      {0, 0, 0},
      {(s64(3) << 24) + (1 << 23), 3, 500000000},
      {0xFFFFFF, 0, 999999940},
      {s64(1) << 24, 1, 0},
  };
  for (const Case& c : cases) {
    timespec request = Rv::sleepRequest(Rv::BigTime(c.units));
    EXPECT_EQ(request.tv_sec, c.seconds) << c.units;
    EXPECT_EQ(request.tv_nsec, c.nanoseconds) << c.units;
  }
}

// A signal during the sleep interrupts the system's sleep (EINTR, with the
// time left); the rest of the duration is still slept, and nothing more.
std::vector<timespec> g_sleeps;

int sleepInterruptedOnce(const timespec* request, timespec* remaining) {
  const timespec asked = *request;  // remaining may be request
  g_sleeps.push_back(asked);
  if (g_sleeps.size() > 1) return 0;
  // Interrupted 5 ms in.
  *remaining = asked;
  remaining->tv_nsec -= 5000000;
  if (remaining->tv_nsec < 0) {
    remaining->tv_nsec += 1000000000;
    remaining->tv_sec -= 1;
  }
  errno = EINTR;
  return -1;
}

TEST(Sleep, ResumesAfterInterruption) {
  g_sleeps.clear();
  Rv::setSleepFunction(&sleepInterruptedOnce);
  Rv::sleep(Rv::BigTime::fromSeconds(0.04));
  Rv::setSleepFunction(nullptr);
  const timespec whole = Rv::sleepRequest(Rv::BigTime::fromSeconds(0.04));
  ASSERT_EQ(g_sleeps.size(), 2u);
  EXPECT_EQ(g_sleeps[0].tv_sec, whole.tv_sec);
  EXPECT_EQ(g_sleeps[0].tv_nsec, whole.tv_nsec);
  EXPECT_EQ(g_sleeps[1].tv_sec, whole.tv_sec);
  EXPECT_EQ(g_sleeps[1].tv_nsec, whole.tv_nsec - 5000000) << "the time left, not the whole duration again";
}

TEST(DeltaTimeCalculator, ClampsToBounds) {
  rvtest::ManualClock clock;
  Rv::BigTime::initializeUptimeCounter();
  Rv::DeltaTimeCalculator calculator;
  EXPECT_EQ(calculator.m_minimum, 0.016666668f);
  EXPECT_EQ(calculator.m_maximum, 0.05f);

  // Two quick calls: the measured time is far below the minimum.
  calculator.m_minimum = 0.25f;
  calculator.m_maximum = 0.5f;
  calculator.calculate();
  EXPECT_EQ(calculator.calculate(), 0.25f);

  // A pause longer than the maximum.
  calculator.m_minimum = 0.0f;
  calculator.m_maximum = 0.02f;
  calculator.calculate();
  clock.advance(0.03);
  EXPECT_EQ(calculator.calculate(), 0.02f);

  // Inside the bounds the measured time comes through.
  calculator.m_maximum = 10.0f;
  calculator.calculate();
  clock.advance(0.01);
  float dt = calculator.calculate();
  EXPECT_GE(dt, 0.0099f);
  EXPECT_LT(dt, 10.0f);
  EXPECT_NEAR(dt, 0.01f, 1e-6f);
}

}  // namespace
