/*
 * Resolves a u16 code to a new or an earlier string.
 */
#include "Engine/Dictionary.h"

VTStr Dictionary::Read(VTStreamReader& reader) {
  const u16 code = reader.ReadU16();
  if (reader.HasFailed()) {
    m_failed = true;
    return VTStr();
  }
  if (code == kNewString) {
    VTStr text = reader.ReadStr(m_allocator);
    if (reader.HasFailed()) {
      m_failed = true;
      return VTStr();
    }
    // Added only after a complete read, so a failed one takes no index.
    m_strings.add(text);
    return text;
  }
  if (code >= m_strings.count()) {
    m_failed = true;
    return VTStr();
  }
  return m_strings[code];
}
