#pragma once
// Audits: items of an operator-menu folder that show one bookkeeping
// counter of the table. The values live in the settings handler's groups
// (SettingsHandler.h), twice: since the last reset and all-time; the
// table-wide all-time switch (Enter on any audit flips it) selects which
// one every audit shows.
//
//   class            default        value text (Convert)
//   Booking          integer 0      the value's own text
//   BookingINT       integer 0      the value as an integer (a float + 0.5,
//                                   truncated)
//   BookingString    empty text     the value's own text
//   BookingTIME      float 0        the value as a time (Sec2Time)
//   BookingAverage   lowest float   "summa" / "count", in the summa audit's
//                                   own text
//   BookingPercent   lowest float   100 * "part" / "total" as "%05.2f%"
//
// An average or percentage shows "--" when its divisor is 0, when an input
// holds the lowest float (the mark of a value never written) or when a
// reference is "None".
//
// Sec2Time: the seconds rounded to whole seconds first (59.7 is 00:01:00),
// negative times as 0; below a day "hh:mm:ss", otherwise "<days> <text of
// "day"> hh:mm:ss".
//
// Render: the title centred on row 4, blinking; on row 16 the tag (the
// folder's tag and the entry's position in two digits) at the left and the
// value with its measurement at the right; on row 24 "LAST RESET" or
// "ALL-TIME".
#include "OperatorMenu/GUIMenu.h"
#include "OperatorMenu/SettingsHandler.h"

#include "Engine/BookingValue.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTUcs2.h"

#include "rv/Types.h"

#include <limits>

class Booking : public GUIFolderElement {
  VT_TARGET(Booking, GUIFolderElement)
  VT_FIELD(s64, statRank, std::numeric_limits<s64>::min())
  VT_FIELD(VTUcs2, measurement)

  // The missing-value mark (the default of averages and percentages).
  static constexpr f32 kMissing = -std::numeric_limits<f32>::max();

  void Initialize() override;
  VTUcs2 GetTag() override;
  bool Enter() override;
  bool Left() override { return m_parent && m_parent->Left(); }
  bool Right() override { return m_parent && m_parent->Right(); }
  void Render(GUIDisplay& display) override;

  // The pair through the handler (two zeros when unbound).
  virtual BookingValuePair Get();
  virtual VTUcs2 Convert(const BookingValue& value);
  virtual BookingValue GetDefault() { return BookingValue(s64{0}); }
  virtual VTUcs2 GetValue();

  static VTUcs2 Sec2Time(VTEngine* engine, f32 seconds);

  void Bind(SettingsHandler* handler, s32 index) {
    m_handler = handler;
    m_storageIndex = index;
  }
  SettingsHandler* GetHandler() const { return m_handler; }
  s64 Rank() const { return m_statRank; }
  const VTUcs2& Measurement() const { return m_measurement; }
  const VTStr& EntryKey() const { return m_EntryName; }
  s32 GetStorageIndex() const { return m_storageIndex; }

 protected:
  bool AllTime();

  s32 m_storageIndex = -1;
  SettingsHandler* m_handler = nullptr;  // not owned
};

class BookingINT : public Booking {
  VT_TARGET(BookingINT, Booking)
  VTUcs2 Convert(const BookingValue& value) override;
};

class BookingString : public Booking {
  VT_TARGET(BookingString, Booking)
  BookingValue GetDefault() override { return BookingValue(Rv::PureUcs2()); }
};

class BookingTIME : public Booking {
  VT_TARGET(BookingTIME, Booking)
  VTUcs2 Convert(const BookingValue& value) override;
  BookingValue GetDefault() override { return BookingValue(0.0f); }
};

VT_OBJECT_PVP(VTObjectPVPBooking, Booking, "Booking");
VT_OBJECT_PVP(VTObjectPVPBookingINT, BookingINT, "BookingINT");
VT_OBJECT_PVP(VTObjectPVPBookingString, BookingString, "BookingString");
VT_OBJECT_PVP(VTObjectPVPBookingTIME, BookingTIME, "BookingTIME");

class BookingAverage : public Booking {
  VT_TARGET(BookingAverage, Booking)
  VT_FIELD(Booking*, summa, nullptr)
  VT_FIELD(BookingINT*, count, nullptr)

  BookingValue GetDefault() override { return BookingValue(kMissing); }
  VTUcs2 GetValue() override;
};

class BookingPercent : public Booking {
  VT_TARGET(BookingPercent, Booking)
  VT_FIELD(Booking*, part, nullptr)
  VT_FIELD(BookingINT*, total, nullptr)

  VTUcs2 Convert(const BookingValue& value) override;
  BookingValue GetDefault() override { return BookingValue(kMissing); }
  VTUcs2 GetValue() override;
};
