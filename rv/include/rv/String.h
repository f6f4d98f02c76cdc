#pragma once
// Rv::String: an owned 8-bit string (Rv::OwnedText: exactly length bytes on
// the heap; the null string owns nothing). Usable wherever a
// Rv::PureString is expected.
#include "rv/Format.h"
#include "rv/OwnedText.h"
#include "rv/PureString.h"
#include "rv/Types.h"

namespace Rv {

class String : public OwnedText<char, PureString> {
 public:
  String() = default;
  String(const char* text) { set(PureString(text)); }  // NOLINT: implicit by design
  String(const char* text, s32 length) { set(text, length); }
  String(const PureString& view) { set(view); }  // NOLINT: implicit by design

  String& operator=(const PureString& view) {
    set(view);
    return *this;
  }
  String& operator=(const char* text) {
    set(PureString(text));
    return *this;
  }

  // set(text, length), set(view), allocate(length), writableData(), free()
  // and release() come from Rv::OwnedText.
  using OwnedText::set;
  void set(const char* text) { set(PureString(text)); }

  // Appends by allocating one block of the summed length; appending an
  // empty or null view changes nothing.
  String& operator+=(const PureString& view);

  PureStaticString writable() { return PureStaticString(writableData(), m_length); }

  // Replaces the content by the %n-formatted text (see rv/Format.h), in a
  // block of exactly its length. The parameters may refer to this string.
  template <class P1, class... P>
    requires(!detail::isParameterArray<P> && ...)
  void format(const PureString& pattern, const P1& p1, const P&... p) {
    const FormatParameter parameters[] = {FormatParameter(p1), FormatParameter(p)...};
    formatArray(pattern, static_cast<s32>(1 + sizeof...(P)), parameters);
  }
  void formatArray(const PureString& pattern, s32 count, const FormatParameter* parameters);
};

}  // namespace Rv
