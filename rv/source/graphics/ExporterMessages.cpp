/*
 * Gathers message text in one character array; empty text appends nothing, and replacing clears
 * before it appends.
 */
#include "rv/graphics/ExporterMessages.h"

#include "rv/StaticArray.h"

namespace Rv {

void ExporterMessages::add(const PureString& text) {
  if (text.length() > 0) m_text.addArray(StaticArray<const char>(text.data(), text.length()));
}

void ExporterMessages::replace(const PureString& text) {
  m_text.removeAll();
  add(text);
}

}  // namespace Rv
