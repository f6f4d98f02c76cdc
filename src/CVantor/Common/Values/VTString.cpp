/*
 * Holds a text and reports on it through signals. Appending goes through Onset and so raises the
 * same signals as a set, and both character slots send their code units through RaiseChar.
 */
#include "Values/VTString.h"

#include <vector>

VT_REGISTER(VTStringBase, "StringBase") {
  VT_PROP(Value, kVTSaved);
  r.Slot("get", &Self::Onget);
  VT_SIG(String);
}

VT_REGISTER(VTString, "String") {
  r.Slot("add", &Self::Onadd);
  r.Slot("set", &Self::Onset);
  r.Slot("getChar", &Self::OngetChar);
  r.Slot("getAllChars", &Self::OngetAllChars);
  r.Slot("getLength", &Self::OngetLength);
  VT_SIG(setted);
  VT_SIG(changed);
  VT_SIG(length);
  r.Signal(Self::charSignal, "char");
  VT_SIG(outOfRange);
}

void VTString::Onset(const VTUcs2& text) {
  // The old text is copied before the store because the last line compares against it.
  const VTUcs2 previous(m_Value);
  if (&text != &m_Value) m_Value.Set(text);
  Raise(setted, m_Value);
  if (m_Value != previous) Raise(changed, m_Value);
}

void VTString::Onadd(const VTUcs2& text) {
  // Joined in a separate buffer, so text may be m_Value itself: "ab" added to itself gives "abab".
  std::vector<u16> units(m_Value.begin(), m_Value.end());
  units.insert(units.end(), text.begin(), text.end());
  VTUcs2 joined;
  joined.Set(units.data(), static_cast<u32>(units.size()));
  Onset(joined);
}

void VTString::RaiseChar(u16 unit) {
  VTUcs2 one;
  one.Set(&unit, 1);
  Raise(charSignal, one);
}

void VTString::OngetChar(const s64& index) {
  // Tested in 64 bits before the index is narrowed, so 4294967296 is out of range and does not
  // wrap to 0.
  if (index >= 0 && index < static_cast<s64>(m_Value.length())) {
    RaiseChar(m_Value[static_cast<s32>(index)]);
  } else {
    Raise(outOfRange);
  }
}

void VTString::OngetAllChars() {
  for (s32 i = 0; i < m_Value.length(); ++i) RaiseChar(m_Value[i]);
}
