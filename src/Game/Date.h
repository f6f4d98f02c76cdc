#pragma once
// cDate: a calendar day read from a GUI configuration file ("Year",
// "Month", "Day"). It is compared with a date as its (year, month, day)
// triple, the time of day being ignored; no calendar check is made, so
// 2013-02-29 is simply the day after 2013-02-28 and before 2013-03-01.
//
// todayUtc() is today's UTC date, read through a replaceable clock so that
// tests can name the day.
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/Time.h"
#include "rv/Types.h"

class cDate {
  GUI_ROOT_CLASS(cDate)

 public:
  virtual ~cDate() = default;

  GUI_MEMBER(u16, Year, 0)
  GUI_MEMBER(u8, Month, 0)
  GUI_MEMBER(u8, Day, 0)

  // year * 65536 + month * 256 + day: the order of the triple.
  u32 Key() const { return (u32(m_Year) << 16) | (u32(m_Month) << 8) | u32(m_Day); }
  static u32 Key(const Rv::DateTime& date) {
    return (u32(date.year() & 0xFFFF) << 16) | (u32(date.month()) << 8) | u32(date.day());
  }
};

inline bool operator>=(const cDate& a, const Rv::DateTime& b) { return a.Key() >= cDate::Key(b); }
inline bool operator<=(const cDate& a, const Rv::DateTime& b) { return a.Key() <= cDate::Key(b); }

// A clock of UTC time (Rv::BigTime::utcTime by default).
using UtcClock = Rv::BigTime (*)();
// Replaces the clock; null puts back the system's.
void setUtcClock(UtcClock clock);
// Today's date by that clock.
Rv::DateTime todayUtc();
