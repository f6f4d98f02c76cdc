#pragma once
// Rv::String: an owned 8-bit string. The heap block holds exactly length
// bytes (no terminator, no spare capacity); the null string owns nothing,
// the empty string owns a block of 0 bytes. Usable wherever a
// Rv::PureString is expected.
#include "rv/Format.h"
#include "rv/PureString.h"
#include "rv/Types.h"

namespace Rv {

class String : public PureString {
 public:
  String() = default;
  String(const char* text) { set(PureString(text)); }  // NOLINT: implicit by design
  String(const char* text, s32 length) { set(text, length); }
  String(const PureString& view) { set(view); }  // NOLINT: implicit by design
  String(const String& other) : PureString() { set(other); }
  String(String&& other) noexcept : PureString(other.m_data, other.m_length) {
    other.m_data = nullptr;
    other.m_length = 0;
  }
  ~String() { free(); }

  String& operator=(const String& other) {
    set(other);
    return *this;
  }
  String& operator=(const PureString& view) {
    set(view);
    return *this;
  }
  String& operator=(const char* text) {
    set(PureString(text));
    return *this;
  }
  String& operator=(String&& other) noexcept;

  // Replaces the content by a copy of the bytes (which may lie inside this
  // string); a null source gives the null string.
  void set(const char* text, s32 length);
  void set(const char* text) { set(PureString(text)); }
  void set(const PureString& view) { set(view.data(), view.length()); }

  // Replaces the content by length uninitialised bytes.
  void allocate(s32 length);

  // Appends by allocating one block of the summed length; appending an
  // empty or null view changes nothing.
  String& operator+=(const PureString& view);

  char* writableData() { return const_cast<char*>(m_data); }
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

  // Frees the block: the null string.
  void free();

  // Hands the block over to the caller (who frees it with delete[]) and
  // leaves the null string.
  char* release();
};

}  // namespace Rv
