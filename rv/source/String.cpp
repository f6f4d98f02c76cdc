/*
 * Appends to and formats heap strings, finishing the result in separate memory before the string
 * takes it over.
 */
#include "rv/String.h"

#include "rv/ArrayOutputStream.h"
#include "rv/CompoundArray.h"

#include <cstring>

namespace Rv {

String& String::operator+=(const PureString& view) {
  if (view.length() <= 0) return *this;
  const s32 total = m_length + view.length();
  char* block = newBlock(total);
  if (m_length > 0) std::memcpy(block, m_data, static_cast<std::size_t>(m_length));
  std::memcpy(block + m_length, view.data(), static_cast<std::size_t>(view.length()));
  // Adopted only after both copies, so a view into this string's own text can still be read while
  // it is appended.
  adopt(block, total);
  return *this;
}

void String::formatArray(const PureString& pattern, s32 count, const FormatParameter* parameters) {
  CompoundArray<> text;
  ArrayOutputStream<CompoundArray<>> out(text);
  print(out, pattern, count, parameters);
  allocate(text.position());
  text.copyTo(writableData());
}

}  // namespace Rv
