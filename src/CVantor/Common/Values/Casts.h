#pragma once
// Type adapters and casts: bridges between signals of different value
// types, and the score text.
//
//   VOID2BOOL          slots "true", "false" (void); signal "out" (bool)
//   BOOL2VOID          slot "boolean" (bool); signals "true", "false" (void)
//   FLOAT2INT          slot "input" (float); signals "trunc", then "round"
//                      (Rv::s64): toward zero and half away from zero, both
//                      saturated to the 32-bit range, NaN gives 0
//   Cast_VOID_<T>      property "data" (not saved; saved for STRING); slot
//                      "cast" (void); signal "signal" (T) with "data" (the
//                      host's text for the id "data" for STRING)
//   Cast_<T>_VOID      slot "cast" (T); signal "signal" (void)
//   Cast_FLOAT_INT     half away from zero, saturated (Round)
//   Cast_INT_FLOAT     the nearest float
//   Cast_INT_STRING    property "formating" (VTUcs2, "%3d", saved): the host's
//                      text for it, with its first "%[0-]<width><letter>"
//                      replaced by the low 32 bits of the value
//   Cast_FLOAT_STRING  property "formating" (FloatFormatList, saved): the
//                      host's text for it, with its first
//                      "%[-+ 0#]*<width>(.<precision>)?[efg]" (11 characters
//                      at most) replaced by the value as printf writes it in
//                      the "C" locale; a text whose first directive has
//                      another form is emitted unchanged
//   Point2String       "Point2Str": properties "convertMillion" (true),
//                      "upperCase" (false), saved; slot "point" (Rv::s64);
//                      signal "str" (VTUcs2): Point2Str's score text
//
// The text casts hand their text to the host's RegisterStringU16 at
// Initialize. A directive is the first '%' followed by something other
// than '%'; a "%%" is skipped one character at a time.
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTSignal.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/PureUcs2.h"
#include "rv/Types.h"

#include <type_traits>

class VTEngine;

// The host's text for the id: in the current language when the engine's
// localisation switch is on and the host enables localisation, in English
// otherwise; the id itself when no table holds it.
VTUcs2 CastLookUpText(VTEngine* engine, const VTUcs2& id);
// The format with its first integer directive replaced by the low 32 bits
// of value; the whole text fits 2048 units.
VTUcs2 CastFormatInteger(const Rv::PureUcs2& format, s64 value);
// The format with its first float directive replaced by value; the format
// unchanged when that directive is not a plain e, f or g conversion of at
// most 11 characters.
VTUcs2 CastFormatFloat(const Rv::PureUcs2& format, f32 value);
// x toward zero, saturated to the 32-bit range, NaN 0.
s32 CastTruncate(f32 x);

class VOID2BOOL : public VTTarget {
  VT_TARGET(VOID2BOOL, VTTarget)
  VT_SIGNAL(bool, out)

  void Ontrue() { Raise(out, true); }
  void Onfalse() { Raise(out, false); }
};

class BOOL2VOID : public VTTarget {
  VT_TARGET(BOOL2VOID, VTTarget)
  VT_SIGNAL(VTVoid, trueSignal)   // "true"
  VT_SIGNAL(VTVoid, falseSignal)  // "false"

  void Onboolean(const bool& value) { Raise(value ? trueSignal : falseSignal); }
};

class FLOAT2INT : public VTTarget {
  VT_TARGET(FLOAT2INT, VTTarget)
  VT_SIGNAL(s64, trunc)
  VT_SIGNAL(s64, round)

  void Oninput(const f32& x);
};

// A cast from In to Out (VTVoid: the value is dropped); Derived converts
// with Convert(const In&).
template <class Derived, class In, class Out>
class ValueCast : public VTTarget {
 public:
  VT_SIGNAL(Out, signal)

  void Oncast(const In& value) {
    if constexpr (std::is_same_v<Out, VTVoid>) {
      Raise(signal);
    } else {
      Raise(signal, static_cast<Derived*>(this)->Convert(value));
    }
  }

  template <class Self>
  static void RegisterCast(VTRegistrar<Self>& r) {
    r.Slot("cast", &Self::Oncast);
    VT_SIG(signal);
  }
};

// A void signal turned into one carrying "data".
template <class Out>
class VoidCast : public VTTarget {
 public:
  VT_FIELD(Out, data)
  VT_SIGNAL(Out, signal)

  void Oncast() {
    if constexpr (std::is_same_v<Out, VTUcs2>) {
      Raise(signal, CastLookUpText(GetEngine(), m_data));
    } else {
      Raise(signal, m_data);
    }
  }

  template <class Self>
  static void RegisterCast(VTRegistrar<Self>& r, s32 flags) {
    VT_PROP(data, flags);
    r.Slot("cast", &Self::Oncast);
    VT_SIG(signal);
  }
};

class Cast_VOID_BOOL : public VoidCast<bool> {
  VT_TARGET(Cast_VOID_BOOL, VTTarget)
};
class Cast_VOID_INT : public VoidCast<s64> {
  VT_TARGET(Cast_VOID_INT, VTTarget)
};
class Cast_VOID_FLOAT : public VoidCast<f32> {
  VT_TARGET(Cast_VOID_FLOAT, VTTarget)
};
class Cast_VOID_STRING : public VoidCast<VTUcs2> {
  VT_TARGET(Cast_VOID_STRING, VTTarget)
  void Initialize() override;
};

class Cast_BOOL_VOID : public ValueCast<Cast_BOOL_VOID, bool, VTVoid> {
  VT_TARGET(Cast_BOOL_VOID, VTTarget)
};
class Cast_INT_VOID : public ValueCast<Cast_INT_VOID, s64, VTVoid> {
  VT_TARGET(Cast_INT_VOID, VTTarget)
};
class Cast_FLOAT_VOID : public ValueCast<Cast_FLOAT_VOID, f32, VTVoid> {
  VT_TARGET(Cast_FLOAT_VOID, VTTarget)
};
class Cast_STRING_VOID : public ValueCast<Cast_STRING_VOID, VTUcs2, VTVoid> {
  VT_TARGET(Cast_STRING_VOID, VTTarget)
};

class Cast_FLOAT_INT : public ValueCast<Cast_FLOAT_INT, f32, s64> {
  VT_TARGET(Cast_FLOAT_INT, VTTarget)
  s64 Convert(const f32& x) const;
};
class Cast_INT_FLOAT : public ValueCast<Cast_INT_FLOAT, s64, f32> {
  VT_TARGET(Cast_INT_FLOAT, VTTarget)
  f32 Convert(const s64& n) const { return static_cast<f32>(n); }
};
class Cast_INT_STRING : public ValueCast<Cast_INT_STRING, s64, VTUcs2> {
  VT_TARGET(Cast_INT_STRING, VTTarget)
  VT_FIELD(VTUcs2, formating, "%3d")
  VTUcs2 Convert(const s64& n) { return CastFormatInteger(CastLookUpText(GetEngine(), m_formating), n); }
  void Initialize() override;
};
class Cast_FLOAT_STRING : public ValueCast<Cast_FLOAT_STRING, f32, VTUcs2> {
  VT_TARGET(Cast_FLOAT_STRING, VTTarget)
  VT_FIELD(VTUcs2, formating, "%0.2f")
  VTUcs2 Convert(const f32& x) { return CastFormatFloat(CastLookUpText(GetEngine(), m_formating), x); }
  void Initialize() override;
};

class Point2String : public VTTarget {
  VT_TARGET(Point2String, VTTarget)
  VT_FIELD(bool, convertMillion, true)
  VT_FIELD(bool, upperCase, false)
  VT_SIGNAL(VTUcs2, str)

  void Onpoint(const s64& points);
};
