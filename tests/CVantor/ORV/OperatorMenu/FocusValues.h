#pragma once
// Focus values for the operator menu's tests: a value naming a node (any
// address stands for one: the values are never read through it), and its
// text in the signal recorder's log, "(<node>,<reserved>)".
#include "OperatorMenu/Focus.h"

#include "support/SignalRecorder.h"

#include <cstdio>
#include <string>

namespace rvtest {

inline std::string focusText(const void* value) {
  const Focus& f = *static_cast<const Focus*>(value);
  char text[64];
  std::snprintf(text, sizeof text, "%p,%d", static_cast<const void*>(f.m_parent), f.m_reserved);
  return text;
}

// The recorder logs focus values from now on.
inline void logFocusValues() { SignalRecorder::AddValuePrinter("Focus", &focusText); }

inline Focus focusOf(const void* node, s32 reserved = 0) {
  Focus f;
  f.m_parent = static_cast<GUIParent*>(const_cast<void*>(node));
  f.m_reserved = reserved;
  return f;
}

}  // namespace rvtest
