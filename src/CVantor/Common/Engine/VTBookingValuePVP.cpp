/*
 * Converts bookkeeping values to and from text and saved bytes, and orders them. SaveValue writes
 * the kind first and LoadValue picks the matching read by it, so the two switches must stay in
 * step. Text takes a separate path that drops the kind: ToString writes any value as text, and
 * ParseValueInternal returns a text value.
 */
#include "Engine/VTBookingValuePVP.h"

#include "Engine/DataBufferIOHandler.h"

#include <bit>

VTBookingValuePVP::VTBookingValuePVP()
    : VTPropertyValueProvider<BookingValue>(BookingValue(0.0f), BookingValue(std::bit_cast<f32>(0xFF7FFFFFu))) {}

VTStr VTBookingValuePVP::ToString(VTEngine* engine, const BookingValue& value) {
  VTStr utf8;
  utf8.Set(Rv::PureUcs2(value.AsStr()));
  return MakeText(engine, utf8);
}

VTStr VTBookingValuePVP::ToString(VTEngine* engine, BookingValue& value) {
  return ToString(engine, static_cast<const BookingValue&>(value));
}

BookingValue VTBookingValuePVP::ParseValueInternal(VTEngine*, const Rv::PureString& text) {
  VTUcs2 units;
  // A negative length counts as 0; cast directly, it would turn into a huge unsigned count.
  units.Set(text.data(), text.length() > 0 ? static_cast<u32>(text.length()) : 0u);
  return BookingValue(units);
}

void VTBookingValuePVP::SaveValue(DataBufferIOHandler& out, const BookingValue& value, u32) {
  out.Write_u8(static_cast<u8>(value.GetKind()));
  switch (value.GetKind()) {
    case BookingValue::kFloat:
      out.Write_float(value.GetFloat());
      break;
    case BookingValue::kText:
      out.Write_ucs2(value.AsStr());
      break;
    default:
      out.se_write<long long>(value.GetInteger());
      break;
  }
}

void VTBookingValuePVP::LoadValue(VTEngine*, DataBufferIOHandler& in, BookingValue& value, u32) {
  const u8 kind = in.Read_u8();
  switch (kind) {
    case BookingValue::kInteger:
      value.SetInteger(in.se_read<long long>());
      break;
    case BookingValue::kFloat:
      value.SetFloat(in.Read_float());
      break;
    case BookingValue::kText: {
      const Rv::Ucs2 text = in.Read_ucs2();
      value.SetText(text);
      break;
    }
    default:
      // Nothing after the kind byte is consumed here, since the payload's size depends on the
      // kind.
      in.MarkMalformed();
      break;
  }
}

// The sign is the reverse of VTDefaultCompare: the value that Less puts first gives 1. Values that
// are not less either way compare as 0.
s32 VTBookingValuePVP::Compare(const BookingValue& a, const BookingValue& b) {
  if (BookingValue::Less(a, b)) return 1;
  if (BookingValue::Less(b, a)) return -1;
  return 0;
}
