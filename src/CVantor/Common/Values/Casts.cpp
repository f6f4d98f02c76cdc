/*
 * Registers the cast classes and does the text and rounding work behind them. A formatting cast
 * gets its format from CastLookUpText; CastFormatInteger or CastFormatFloat then splits it into
 * prefix, directive and suffix and puts the value in the directive's place. The finished text
 * leaves on the cast's signal. The numeric casts saturate instead of overflowing, and the score
 * text takes a path of its own through Point2Str.
 */
#include "Values/Casts.h"

#include "Values/FloatFormatList.h"

#include "Engine/VTEngine.h"
#include "Engine/VTInterface.h"
#include "Engine/VTUtil.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/Format.h"
#include "rv/PureString.h"

#include <cmath>

VT_REGISTER(VOID2BOOL, "VOID2BOOL") {
  r.Slot("true", &Self::Ontrue);
  r.Slot("false", &Self::Onfalse);
  VT_SIG(out);
}

VT_REGISTER(BOOL2VOID, "BOOL2VOID") {
  r.Slot("boolean", &Self::Onboolean);
  r.Signal(Self::trueSignal, "true");
  r.Signal(Self::falseSignal, "false");
}

VT_REGISTER(FLOAT2INT, "FLOAT2INT") {
  r.Slot("input", &Self::Oninput);
  VT_SIG(trunc);
  VT_SIG(round);
}

VT_REGISTER(Cast_VOID_BOOL, "Cast_VOID_BOOL") { RegisterCast(r, kVTNotSaved); }
VT_REGISTER(Cast_VOID_INT, "Cast_VOID_INT") { RegisterCast(r, kVTNotSaved); }
VT_REGISTER(Cast_VOID_FLOAT, "Cast_VOID_FLOAT") { RegisterCast(r, kVTNotSaved); }
VT_REGISTER(Cast_VOID_STRING, "Cast_VOID_STRING") { RegisterCast(r, kVTSaved); }
VT_REGISTER(Cast_BOOL_VOID, "Cast_BOOL_VOID") { RegisterCast(r); }
VT_REGISTER(Cast_INT_VOID, "Cast_INT_VOID") { RegisterCast(r); }
VT_REGISTER(Cast_FLOAT_VOID, "Cast_FLOAT_VOID") { RegisterCast(r); }
VT_REGISTER(Cast_STRING_VOID, "Cast_STRING_VOID") { RegisterCast(r); }
VT_REGISTER(Cast_FLOAT_INT, "Cast_FLOAT_INT") { RegisterCast(r); }
VT_REGISTER(Cast_INT_FLOAT, "Cast_INT_FLOAT") { RegisterCast(r); }

VT_REGISTER(Cast_INT_STRING, "Cast_INT_STRING") {
  VT_PROP(formating, kVTSaved);
  RegisterCast(r);
}

VT_REGISTER(Cast_FLOAT_STRING, "Cast_FLOAT_STRING") {
  // The provider's default is the list's first format.
  r.Property("formating", &Self::Getformating, &Self::Setformating, VT_PROVIDER(FloatFormatPVP), kVTSaved);
  RegisterCast(r);
}

VT_REGISTER(Point2String, "Point2Str") {
  VT_PROP(convertMillion, kVTSaved);
  VT_PROP(upperCase, kVTSaved);
  r.Slot("point", &Self::Onpoint);
  VT_SIG(str);
}

namespace {

// The whole text of a cast holds at most this many units.
constexpr s32 kTextCapacity = 2048;
using CastText = Rv::EmbeddedUcs2<kTextCapacity>;

// The position of the first directive: a '%' followed by anything but '%';
// -1 when there is none.
s32 FirstDirective(const Rv::PureUcs2& format) {
  const s32 n = format.length();
  // Stopping one unit early means a '%' at the very end is no directive, and callers may read the
  // unit after the returned position without a check. In "%%d" the first '%' is passed over and
  // the second, followed by 'd', gives position 1.
  for (s32 i = 0; i + 1 < n; ++i) {
    if (format[i] == '%' && format[i + 1] != '%') return i;
  }
  return -1;
}

bool IsDigit(u16 unit) { return unit >= '0' && unit <= '9'; }

VTUcs2 Copy(const Rv::PureUcs2& text) {
  VTUcs2 out;
  out.Set(text);
  return out;
}

VTUcs2 Copy(const CastText& text) {
  VTUcs2 out;
  out.Set(text.data(), static_cast<u32>(text.length()));
  return out;
}

void RegisterWithHost(const VTUcs2& text) {
  if (VTInterface* host = VTInterface::m_Instance) host->RegisterStringU16(text);
}

}  // namespace

VTUcs2 CastLookUpText(VTEngine* engine, const VTUcs2& id) {
  VTInterface* host = VTInterface::m_Instance;
  if (!host) return Copy(id);
  // A missing engine counts as localisation switched off, so the English text is requested.
  const bool englishOnly = !(engine && engine->GetLocalize() && host->IsLocalizationEnabled());
  return host->GetStringU16(id, englishOnly);
}

// Splits the format around its first directive and joins the parts again with the number between
// them. "Score %05d!" with 42 has the prefix "Score ", zero padding to width 5 and the suffix "!",
// which gives "Score 00042!".
VTUcs2 CastFormatInteger(const Rv::PureUcs2& format, s64 value) {
  const s32 start = FirstDirective(format);
  if (start < 0) return Copy(format);
  const s32 n = format.length();
  s32 i = start + 1;
  s32 alignment = Rv::alignRight;
  if (format[i] == '0') {
    alignment = Rv::alignZeros;
    ++i;
  } else if (format[i] == '-') {
    alignment = Rv::alignLeft;
    ++i;
  }
  s32 width = 0;
  for (; i < n && IsDigit(format[i]); ++i) {
    // Once the width exceeds the capacity, further digits are consumed but no longer added, so it
    // stays at 20489 or below and cannot overflow.
    if (width <= kTextCapacity) width = width * 10 + (format[i] - '0');
  }
  // Exactly one unit is taken as the letter. A format that ends after the width, such as "%5", has
  // none and leaves an empty suffix.
  if (i < n) ++i;  // the conversion letter, whatever it is
  const Rv::PureUcs2 prefix(format.data(), start);
  const Rv::PureUcs2 suffix(format.data() + i, n - i);
  // The padding never pushes the text past its capacity.
  const s32 room = kTextCapacity - prefix.length() - suffix.length();
  // Room is negative when prefix and suffix alone exceed the capacity; the width then becomes 0,
  // meaning no padding.
  if (width > room) width = room > 0 ? room : 0;
  // The upper half is discarded and the rest read as signed: 4294967301 becomes 5 and 4294967295
  // becomes -1.
  const s32 number = static_cast<s32>(static_cast<u32>(value));
  CastText text;
  if (alignment == Rv::alignZeros && number < 0) {
    // The sign leads the zeros, as printf writes it ("-007").
    const u32 magnitude = 0u - static_cast<u32>(number);
    // The sign uses one place of the width, so -7 in width 4 is '-' followed by 7 padded to three
    // digits. Negating as unsigned also covers the lowest value, whose magnitude 2147483648 does
    // not fit a signed 32-bit integer.
    text.format("%n-%n%n", prefix, Rv::fu32(width > 0 ? width - 1 : 0, Rv::alignZeros, magnitude), suffix);
  } else {
    text.format("%n%n%n", prefix, Rv::fs32(width, alignment, number), suffix);
  }
  return Copy(text);
}

VTUcs2 CastFormatFloat(const Rv::PureUcs2& format, f32 value) {
  // Percent sign, flags, width, precision and conversion letter.
  constexpr s32 kMaxDirective = 11;
  const s32 start = FirstDirective(format);
  if (start < 0) return Copy(format);
  const s32 n = format.length();
  s32 i = start + 1;
  auto isFlag = [](u16 c) { return c == '-' || c == '+' || c == ' ' || c == '0' || c == '#'; };
  while (i < n && isFlag(format[i])) ++i;
  while (i < n && IsDigit(format[i])) ++i;
  if (i < n && format[i] == '.') {
    ++i;
    while (i < n && IsDigit(format[i])) ++i;
  }
  // Nothing is replaced unless the whole directive has a supported form, so an integer directive
  // such as "%d" leaves the text as it was.
  if (i >= n || (format[i] != 'e' && format[i] != 'f' && format[i] != 'g')) return Copy(format);
  ++i;
  // The length counts the '%', which is not copied, so at most 10 characters reach the pattern.
  // "%0.2f" counts as 5 and yields the pattern "0.2f".
  if (i - start > kMaxDirective) return Copy(format);
  char pattern[kMaxDirective];
  s32 length = 0;
  // Narrowing to char loses nothing, since the scan above accepted only ASCII characters.
  for (s32 k = start + 1; k < i; ++k) pattern[length++] = static_cast<char>(format[k]);
  const Rv::PureUcs2 prefix(format.data(), start);
  const Rv::PureUcs2 suffix(format.data() + i, n - i);
  CastText text;
  text.format("%n%n%n", prefix, Rv::ffloat(value, Rv::PureString(pattern, length)), suffix);
  return Copy(text);
}

s32 CastTruncate(f32 x) {
  if (std::isnan(x)) return 0;
  // A double holds both 32-bit limits exactly, while a float cannot represent 2147483647. The
  // limits are tested before the cast because converting an out-of-range value is undefined.
  const double wide = x;
  if (wide >= 2147483647.0) return 2147483647;
  if (wide <= -2147483648.0) return -2147483647 - 1;
  return static_cast<s32>(wide);
}

void FLOAT2INT::Oninput(const f32& x) {
  // The order is fixed: receivers of "trunc" are served before those of "round". An input of 2.5
  // raises 2, then 3.
  Raise(trunc, static_cast<s64>(CastTruncate(x)));
  // Half away from zero, as Cast_FLOAT_INT rounds.
  Raise(round, static_cast<s64>(Round(x)));
}

s64 Cast_FLOAT_INT::Convert(const f32& x) const { return static_cast<s64>(Round(x)); }

void Cast_VOID_STRING::Initialize() { RegisterWithHost(m_data); }
void Cast_INT_STRING::Initialize() { RegisterWithHost(m_formating); }
void Cast_FLOAT_STRING::Initialize() { RegisterWithHost(m_formating); }

void Point2String::Onpoint(const s64& points) {
  VTUcs2 text = Point2Str(GetEngine(), static_cast<u64>(points), m_convertMillion);
  // An empty text skips the conversion and is raised as it is by the last line.
  if (m_upperCase && text.length() > 0) {
    // A copy of the handle's own, whatever Point2Str gave.
    VTUcs2 own;
    own.Set(text.GetText(), text.GetLength());
    // The conversion writes into the buffer through the const_cast, so it has to work on the
    // handle made here and finish before the text is raised.
    Rv::PureStaticUcs2(const_cast<u16*>(own.GetText()), own.length()).toUpperCase();
    Raise(str, own);
    return;
  }
  Raise(str, text);
}
