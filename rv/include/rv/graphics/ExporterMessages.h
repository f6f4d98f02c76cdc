#pragma once
// Rv::ExporterMessages: the export tool's message sink, a text to which the
// conversion steps append lines.
#include "rv/DynamicArray.h"
#include "rv/Format.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace Rv {

class ExporterMessages {
 public:
  void add(const PureString& text);
  // Appends a %n-formatted text.
  template <class P1, class... P>
  void add(const PureString& pattern, const P1& p1, const P&... p) {
    String text;
    text.format(pattern, p1, p...);
    add(text);
  }
  // Replaces everything collected so far.
  void replace(const PureString& text);
  void clear() { m_text.removeAll(); }

  PureString text() const { return PureString(m_text.items() ? m_text.items() : "", m_text.count()); }
  bool isEmpty() const { return m_text.isEmpty(); }

 private:
  DynamicArray<char> m_text;
};

}  // namespace Rv
