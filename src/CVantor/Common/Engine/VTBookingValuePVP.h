#pragma once
// VTBookingValuePVP: the provider of bookkeeping values (BookingValue.h).
//
//   definition, signature  "BookingValue"
//   default value  the float 0.0; invalid value  the float -3.4028235e38
//   text form      the value's AsStr text as UTF-8, for every value (no
//                  "None"). Parsing: "None" gives the invalid value; any
//                  other text a text value, one unit per byte (sign-
//                  extended)
//   stream form    none (the invalid value)
//   saved form     one kind byte (0 integer, 1 float, 2 text), then the
//                  s64, the float's 4 raw bytes, or the text as a UCS-2
//                  string (u8 unit count, units little-endian)
//   comparison     1 when Less(a, b), -1 when Less(b, a), else 0
// Loading sets the kind and its field; the other fields keep their values.
// A kind byte other than 0, 1 or 2 leaves the value unchanged and marks the
// handler malformed (the payload that follows cannot be read).
#include "Engine/BookingValue.h"
#include "Engine/VTPropertyValueProvider.h"

#include "rv/Types.h"

class VTBookingValuePVP : public VTPropertyValueProvider<BookingValue> {
 public:
  VT_PVP_OPERATIONS(BookingValue)
  VTBookingValuePVP();

  VTStr GetDefinition(int) override { return VTStr::Ref("BookingValue"); }
  VTStr GetSignature() override { return VTStr::Ref("BookingValue"); }
  VTStr ToString(VTEngine* engine, const BookingValue& value) override;
  // The same text; the form array providers of bookkeeping values call.
  virtual VTStr ToString(VTEngine* engine, BookingValue& value);
  BookingValue ParseValueInternal(VTEngine* engine, const Rv::PureString& text) override;
  void SaveValue(DataBufferIOHandler& out, const BookingValue& value, u32 version) override;
  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, BookingValue& value, u32 version) override;
  s32 Compare(const BookingValue& a, const BookingValue& b) override;
};
