/*
 * Copies text into a fixed-capacity buffer, cutting what does not fit and returning false then.
 */
#include "rv/StaticString.h"

#include <cstring>

namespace Rv {

bool StaticString::set(const PureString& view) {
  const s32 n = view.length() < m_capacity ? view.length() : m_capacity;
  if (n > 0) std::memmove(data(), view.data(), static_cast<std::size_t>(n));
  m_length = n;
  return n == view.length();
}

}  // namespace Rv
