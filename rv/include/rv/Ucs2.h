#pragma once
// Rv::Ucs2: an owned UCS-2 string (Rv::OwnedText: exactly length units on
// the heap; the null string owns nothing).
#include "rv/Format.h"
#include "rv/OwnedText.h"
#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

namespace Rv {

class Ucs2 : public OwnedText<u16, PureUcs2> {
 public:
  Ucs2() = default;
  // Decodes UTF-8 (checked); text that does not decode gives the null
  // string.
  explicit Ucs2(const char* utf8);
  explicit Ucs2(const PureUcs2& view) { set(view); }
  Ucs2(const u16* units, s32 count) { set(units, count); }

  Ucs2& operator=(const PureUcs2& view) {
    set(view);
    return *this;
  }

  // set(units, count), set(view), allocate(count), writableData() and
  // free() come from Rv::OwnedText.
  using OwnedText::set;

  // Decodes UTF-8 with the checked decoder. When any sequence is invalid or
  // decodes above 0xFFFF the call returns false and the string keeps its
  // content; otherwise the content becomes exactly the decoded units. A
  // null source gives the null string (true).
  bool set(const char* utf8, s32 length);
  bool set(const PureString& utf8) { return set(utf8.data(), utf8.length()); }

  PureStaticUcs2 writable() { return PureStaticUcs2(writableData(), m_length); }

  // Replaces the content by the %n-formatted text, in a block of exactly its
  // length. A UCS-2 pattern, or an 8-bit pattern decoded as UTF-8 first
  // (malformed sequences and code points above 0xFFFF become U+FFFD).
  template <class P1, class... P>
    requires(!detail::isParameterArray<P> && ...)
  void format(const PureUcs2& pattern, const P1& p1, const P&... p) {
    const FormatParameter_Ucs2 parameters[] = {FormatParameter_Ucs2(p1), FormatParameter_Ucs2(p)...};
    formatArray(pattern, static_cast<s32>(1 + sizeof...(P)), parameters);
  }
  template <class P1, class... P>
    requires(!detail::isParameterArray<P> && ...)
  void format(const PureString& pattern8, const P1& p1, const P&... p) {
    const FormatParameter_Ucs2 parameters[] = {FormatParameter_Ucs2(p1), FormatParameter_Ucs2(p)...};
    formatArray(pattern8, static_cast<s32>(1 + sizeof...(P)), parameters);
  }
  void formatArray(const PureUcs2& pattern, s32 count, const FormatParameter_Ucs2* parameters);
  void formatArray(const PureString& pattern8, s32 count, const FormatParameter_Ucs2* parameters);
};

}  // namespace Rv
