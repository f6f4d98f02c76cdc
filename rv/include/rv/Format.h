#pragma once
// The %n formatter. A pattern holds literal text and placeholders; each
// placeholder prints one parameter, and each parameter carries its own
// printing function, chosen from its type where the call is written:
//
//   Rv::print(out, "%n of %n", done, Rv::fs32(3, Rv::alignZeros, total));
//
// Placeholders: "%n" prints the next parameter; "%k" (decimal digits)
// prints parameter k (1-based) and continues the count after it, a '%'
// right behind the digits being their terminator; "%%" prints '%'. A
// placeholder without its parameter prints nothing, and any other use of
// '%' is printed as it stands.
//
// Parameters refer to their values (nothing is copied), so values must live
// until the call returns. Plain values print in their default form (table
// below); the formatting records fs32 ... fucs2 choose another. A type of
// one's own prints once Rv::PrintObject is specialised for it (static
// print(OutputStream&, const void* object); for UCS-2 output it may add the
// printUcs2 forms, otherwise its 8-bit form is widened).
//
//   int, short, signed char          fs32, width -1, base 10
//   unsigned, unsigned short/char    fu32, width -1, base 10
//   long, long long                  fs64, width -1, base 10
//   unsigned long (long)             fu64, width -1, base 10
//   float                            ffloat "%f"
//   char                             fchar
//   C texts and char arrays          fstring (length by terminator; within
//                                    the array for arrays), right-aligned
//   8-bit strings and views          fstring over the string
//   UCS-2 strings and views          fucs2 over the string
//   any other pointer                fpointer
#include "rv/BufferedOutputStream.h"
#include "rv/OutputStream.h"
#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"
#include "rv/Ucs2OutputStream.h"

#include <cstddef>
#include <type_traits>

namespace Rv {

class IString;
template <std::size_t N>
class EmbeddedString;
template <std::size_t N>
class EmbeddedUcs2;

// Alignments of the formatting records.
inline constexpr s32 alignLeft = 0;   // spaces after
inline constexpr s32 alignRight = 1;  // spaces before
inline constexpr s32 alignZeros = 2;  // zeros before everything (numbers only)

// Numbers. A negative width means no padding; a width never cuts a number.
// fs32, fs64 and fu64 print base 10 in decimal and any other base in
// hexadecimal; fu32 prints base 10 in decimal, 16 in hexadecimal and any
// other base in binary. Hexadecimal digits are lower case; a negative value
// prints '-' and its magnitude.
struct fs32 {
  constexpr explicit fs32(s32 v) : value(v) {}
  constexpr fs32(s32 w, s32 a, s32 v, s32 b = 10) : width(w), alignment(a), value(v), base(b) {}
  s32 width = -1;
  s32 alignment = alignLeft;
  s32 value;
  s32 base = 10;
};
struct fu32 {
  constexpr explicit fu32(u32 v) : value(v) {}
  constexpr fu32(s32 w, s32 a, u32 v, s32 b = 10) : width(w), alignment(a), value(v), base(b) {}
  s32 width = -1;
  s32 alignment = alignLeft;
  u32 value;
  s32 base = 10;
};
struct fs64 {
  constexpr explicit fs64(s64 v) : value(v) {}
  constexpr fs64(s32 w, s32 a, s64 v, s32 b = 10) : width(w), alignment(a), value(v), base(b) {}
  s32 width = -1;
  s32 alignment = alignLeft;
  s64 value;
  s32 base = 10;
};
struct fu64 {
  constexpr explicit fu64(u64 v) : value(v) {}
  constexpr fu64(s32 w, s32 a, u64 v, s32 b = 10) : width(w), alignment(a), value(v), base(b) {}
  s32 width = -1;
  s32 alignment = alignLeft;
  u64 value;
  s32 base = 10;
};

// A float, widened to double and printed by the C library's printf with a
// conversion: '%' followed by the pattern (".6f", "05.2f"; at most
// 10 characters, a longer one is cut), "%f" by default. Only float
// conversions are printed as given ([-+ #0]* width? (.precision)? l?
// [aAeEfFgG]); any other text falls back to "%f". Printing ignores the
// process locale. The float with bits 0x7F800001 prints as "specNaN".
struct ffloat {
  explicit ffloat(f32 v) : value(v) { setPattern(PureString("f")); }
  ffloat(f32 v, const char* pattern) : value(v) { setPattern(PureString(pattern)); }
  ffloat(f32 v, const PureString& pattern) : value(v) { setPattern(pattern); }
  void setPattern(const PureString& pattern);
  f32 value;
  char conversion[12];
};

struct fchar {
  constexpr explicit fchar(char c) : value(c) {}
  char value;
};

// "0x" and the address in lower-case hexadecimal, at least 8 digits.
struct fpointer {
  constexpr explicit fpointer(const void* p) : value(p) {}
  const void* value;
};

// Text with optional padding: a negative width writes the text; otherwise
// max(0, width - length) spaces go before (alignment 1) or after
// (alignment 0) it; other alignments print nothing.
struct fstring {
  fstring(const PureString& s, s32 w = -1, s32 a = alignRight) : text(s.data()), length(s.length()), width(w), alignment(a) {}
  fstring(const char* t, s32 n, s32 w, s32 a) : text(t), length(n), width(w), alignment(a) {}
  const char* text;
  s32 length;
  s32 width;
  s32 alignment;
};

// UCS-2 text. Into 8-bit output without a width, units above 127 print as
// '*'; with a width each unit prints as its low byte, padded as fstring is.
// Into UCS-2 output the units are written unchanged.
struct fucs2 {
  fucs2(const PureUcs2& s, s32 w = -1, s32 a = alignRight) : text(s.data()), length(s.length()), width(w), alignment(a) {}
  fucs2(const u16* t, s32 n, s32 w, s32 a) : text(t), length(n), width(w), alignment(a) {}
  const u16* text;
  s32 length;
  s32 width;
  s32 alignment;
};

// The printers of the formatting records: 8-bit output, and UCS-2 output
// into a plain or a buffered stream.
namespace detail {
#define RV_FORMAT_PRINTERS(Type)                             \
  void print8(OutputStream& out, const Type& value);         \
  void printUcs2(OutputStream& out, const Type& value);      \
  void printUcs2(BufferedOutputStream& out, const Type& value);
RV_FORMAT_PRINTERS(fs32)
RV_FORMAT_PRINTERS(fu32)
RV_FORMAT_PRINTERS(fs64)
RV_FORMAT_PRINTERS(fu64)
RV_FORMAT_PRINTERS(ffloat)
RV_FORMAT_PRINTERS(fchar)
RV_FORMAT_PRINTERS(fpointer)
RV_FORMAT_PRINTERS(fstring)
RV_FORMAT_PRINTERS(fucs2)
#undef RV_FORMAT_PRINTERS

// The print forms of a value type T that prints as the record Arg(value).
template <class T, class Arg>
struct PrintAs {
  static void print(OutputStream& out, const void* object) { print8(out, Arg(*static_cast<const T*>(object))); }
  static void printUcs2(OutputStream& out, const void* object) {
    detail::printUcs2(out, Arg(*static_cast<const T*>(object)));
  }
  static void printUcs2(BufferedOutputStream& out, const void* object) {
    detail::printUcs2(out, Arg(*static_cast<const T*>(object)));
  }
};

// A C text of at most n bytes (the length stops at a NUL).
fstring cText(const char* text, std::size_t n);
}  // namespace detail

// One instance of print functions per printable type.
template <class T, class Enable = void>
struct PrintObject;

template <> struct PrintObject<int> : detail::PrintAs<int, fs32> {};
template <> struct PrintObject<short> : detail::PrintAs<short, fs32> {};
template <> struct PrintObject<signed char> : detail::PrintAs<signed char, fs32> {};
template <> struct PrintObject<unsigned> : detail::PrintAs<unsigned, fu32> {};
template <> struct PrintObject<unsigned short> : detail::PrintAs<unsigned short, fu32> {};
template <> struct PrintObject<unsigned char> : detail::PrintAs<unsigned char, fu32> {};
template <> struct PrintObject<long> : detail::PrintAs<long, fs64> {};
template <> struct PrintObject<long long> : detail::PrintAs<long long, fs64> {};
template <> struct PrintObject<unsigned long> : detail::PrintAs<unsigned long, fu64> {};
template <> struct PrintObject<unsigned long long> : detail::PrintAs<unsigned long long, fu64> {};
template <> struct PrintObject<float> : detail::PrintAs<float, ffloat> {};
template <> struct PrintObject<char> : detail::PrintAs<char, fchar> {};
template <> struct PrintObject<PureString> : detail::PrintAs<PureString, fstring> {};
template <> struct PrintObject<PureUcs2> : detail::PrintAs<PureUcs2, fucs2> {};
template <> struct PrintObject<fs32> : detail::PrintAs<fs32, fs32> {};
template <> struct PrintObject<fu32> : detail::PrintAs<fu32, fu32> {};
template <> struct PrintObject<fs64> : detail::PrintAs<fs64, fs64> {};
template <> struct PrintObject<fu64> : detail::PrintAs<fu64, fu64> {};
template <> struct PrintObject<ffloat> : detail::PrintAs<ffloat, ffloat> {};
template <> struct PrintObject<fchar> : detail::PrintAs<fchar, fchar> {};
template <> struct PrintObject<fpointer> : detail::PrintAs<fpointer, fpointer> {};
template <> struct PrintObject<fstring> : detail::PrintAs<fstring, fstring> {};
template <> struct PrintObject<fucs2> : detail::PrintAs<fucs2, fucs2> {};

template <class T>
struct PrintObject<T*> {
  static fpointer record(const void* object) { return fpointer(*static_cast<T* const*>(object)); }
  static void print(OutputStream& out, const void* object) { detail::print8(out, record(object)); }
  static void printUcs2(OutputStream& out, const void* object) { detail::printUcs2(out, record(object)); }
  static void printUcs2(BufferedOutputStream& out, const void* object) { detail::printUcs2(out, record(object)); }
};

template <class C>
struct PrintCText {
  static fstring record(const void* object) {
    const char* text = *static_cast<C* const*>(object);
    return detail::cText(text, ~std::size_t(0));
  }
  static void print(OutputStream& out, const void* object) { detail::print8(out, record(object)); }
  static void printUcs2(OutputStream& out, const void* object) { detail::printUcs2(out, record(object)); }
  static void printUcs2(BufferedOutputStream& out, const void* object) { detail::printUcs2(out, record(object)); }
};
template <> struct PrintObject<char*> : PrintCText<char> {};
template <> struct PrintObject<const char*> : PrintCText<const char> {};

template <std::size_t N>
struct PrintObject<char[N]> {
  static fstring record(const void* object) { return detail::cText(static_cast<const char*>(object), N); }
  static void print(OutputStream& out, const void* object) { detail::print8(out, record(object)); }
  static void printUcs2(OutputStream& out, const void* object) { detail::printUcs2(out, record(object)); }
  static void printUcs2(BufferedOutputStream& out, const void* object) { detail::printUcs2(out, record(object)); }
};

template <>
struct PrintObject<IString> {
  static void print(OutputStream& out, const void* object);
  static void printUcs2(OutputStream& out, const void* object);
  static void printUcs2(BufferedOutputStream& out, const void* object);
};

template <std::size_t N>
struct PrintObject<EmbeddedString<N>> {
  static fstring record(const void* object) { return fstring(static_cast<const EmbeddedString<N>*>(object)->view()); }
  static void print(OutputStream& out, const void* object) { detail::print8(out, record(object)); }
  static void printUcs2(OutputStream& out, const void* object) { detail::printUcs2(out, record(object)); }
  static void printUcs2(BufferedOutputStream& out, const void* object) { detail::printUcs2(out, record(object)); }
};

template <std::size_t N>
struct PrintObject<EmbeddedUcs2<N>> {
  static fucs2 record(const void* object) { return fucs2(static_cast<const EmbeddedUcs2<N>*>(object)->view()); }
  static void print(OutputStream& out, const void* object) { detail::print8(out, record(object)); }
  static void printUcs2(OutputStream& out, const void* object) { detail::printUcs2(out, record(object)); }
  static void printUcs2(BufferedOutputStream& out, const void* object) { detail::printUcs2(out, record(object)); }
};

namespace detail {

// The type whose PrintObject prints a T: the view type for strings derived
// from a view, T itself otherwise.
template <class T>
using PrintKey = std::conditional_t<std::is_base_of_v<PureString, T>, PureString,
                                    std::conditional_t<std::is_base_of_v<PureUcs2, T>, PureUcs2, T>>;

template <class K>
void printUcs2Through8(OutputStream& out, const void* object) {
  CharToUcs2_OutputStream_OutputStreamWrapper wide(out);
  PrintObject<K>::print(wide, object);
}
template <class K>
void printUcs2Through8Buffered(BufferedOutputStream& out, const void* object) {
  CharToUcs2_BufferedOutputStream_OutputStreamWrapper wide(out);
  PrintObject<K>::print(wide, object);
}

}  // namespace detail

class FormatParameter_Ucs2;

// One parameter of an 8-bit format: the value and its printing function.
class FormatParameter {
 public:
  using PrintFunction = void (*)(OutputStream& out, const void* object);

  FormatParameter(const void* object, PrintFunction print) : m_object(object), m_print(print) {}

  template <class T, std::enable_if_t<!std::is_same_v<T, FormatParameter> && !std::is_same_v<T, FormatParameter_Ucs2>, int> = 0>
  FormatParameter(const T& value)  // NOLINT: implicit by design
      : m_object(static_cast<const void*>(static_cast<const detail::PrintKey<T>*>(&value))),
        m_print(&PrintObject<detail::PrintKey<T>>::print) {}

  void print(OutputStream& out) const { m_print(out, m_object); }
  const void* object() const { return m_object; }

 private:
  const void* m_object;
  PrintFunction m_print;
};

// One parameter of a UCS-2 format: the value and its UCS-2 printing
// functions for plain and buffered streams.
class FormatParameter_Ucs2 {
 public:
  using PrintFunction = void (*)(OutputStream& out, const void* object);
  using BufferedPrintFunction = void (*)(BufferedOutputStream& out, const void* object);

  FormatParameter_Ucs2(const void* object, PrintFunction print, BufferedPrintFunction printBuffered)
      : m_object(object), m_print(print), m_printBuffered(printBuffered) {}

  template <class T, std::enable_if_t<!std::is_same_v<T, FormatParameter> && !std::is_same_v<T, FormatParameter_Ucs2>, int> = 0>
  FormatParameter_Ucs2(const T& value)  // NOLINT: implicit by design
      : m_object(static_cast<const void*>(static_cast<const detail::PrintKey<T>*>(&value))),
        m_print(plainFunction<detail::PrintKey<T>>()),
        m_printBuffered(bufferedFunction<detail::PrintKey<T>>()) {}

  void printUcs2(OutputStream& out) const { m_print(out, m_object); }
  void printUcs2(BufferedOutputStream& out) const { m_printBuffered(out, m_object); }
  const void* object() const { return m_object; }

 private:
  template <class K>
  static PrintFunction plainFunction() {
    if constexpr (requires { static_cast<PrintFunction>(&PrintObject<K>::printUcs2); }) {
      return static_cast<PrintFunction>(&PrintObject<K>::printUcs2);
    } else {
      return &detail::printUcs2Through8<K>;
    }
  }
  template <class K>
  static BufferedPrintFunction bufferedFunction() {
    if constexpr (requires { static_cast<BufferedPrintFunction>(&PrintObject<K>::printUcs2); }) {
      return static_cast<BufferedPrintFunction>(&PrintObject<K>::printUcs2);
    } else {
      return &detail::printUcs2Through8Buffered<K>;
    }
  }

  const void* m_object;
  PrintFunction m_print;
  BufferedPrintFunction m_printBuffered;
};

namespace detail {
// Excludes parameter arrays from the convenience forms, so that a call with
// a count and an array always reaches the array form.
template <class T>
inline constexpr bool isParameterArray =
    std::is_same_v<std::decay_t<T>, FormatParameter*> || std::is_same_v<std::decay_t<T>, const FormatParameter*> ||
    std::is_same_v<std::decay_t<T>, FormatParameter_Ucs2*> || std::is_same_v<std::decay_t<T>, const FormatParameter_Ucs2*>;
}  // namespace detail

// Writes the pattern unchanged; no placeholder is interpreted.
void print(OutputStream& out, const PureString& pattern);
void print(OutputStream& out, const PureUcs2& pattern);

// Formats an 8-bit pattern with count parameters into 8-bit output.
void print(OutputStream& out, const PureString& pattern, s32 count, const FormatParameter* parameters);
// Formats a UCS-2 pattern into UCS-2 output (units in the machine's order).
void print(OutputStream& out, const PureUcs2& pattern, s32 count, const FormatParameter_Ucs2* parameters);

template <class P1, class... P>
  requires(!detail::isParameterArray<P> && ...)
void print(OutputStream& out, const PureString& pattern, const P1& p1, const P&... p) {
  const FormatParameter parameters[] = {FormatParameter(p1), FormatParameter(p)...};
  print(out, pattern, static_cast<s32>(1 + sizeof...(P)), parameters);
}

template <class P1, class... P>
  requires(!detail::isParameterArray<P> && ...)
void print(OutputStream& out, const PureUcs2& pattern, const P1& p1, const P&... p) {
  const FormatParameter_Ucs2 parameters[] = {FormatParameter_Ucs2(p1), FormatParameter_Ucs2(p)...};
  print(out, pattern, static_cast<s32>(1 + sizeof...(P)), parameters);
}

namespace detail {
// The bounded formatting behind the fixed-capacity strings: at most
// capacity bytes or units are written; fits tells whether all of it did.
// The 8-bit pattern of the UCS-2 form is widened byte by byte (signed).
s32 formatInto(char* out, s32 capacity, const PureString& pattern, s32 count, const FormatParameter* parameters, bool& fits);
s32 formatUcs2Into(u16* out, s32 capacity, const PureUcs2& pattern, s32 count, const FormatParameter_Ucs2* parameters,
                   bool& fits);
s32 formatUcs2Into(u16* out, s32 capacity, const PureString& pattern8, s32 count, const FormatParameter_Ucs2* parameters,
                   bool& fits);
}  // namespace detail

}  // namespace Rv
