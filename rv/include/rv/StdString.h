#pragma once
// Conversions between Rv text views and std::string, for the code that
// talks to the standard library.
//
//   Rv::toStdString(Rv::PureString("abc")) == "abc"
//   Rv::toStdString(Rv::PureString()) == ""          (the null string)
//   Rv::toPureString(std::string("abc"))             views "abc"
#include "rv/PureString.h"

#include <cstddef>
#include <string>

namespace Rv {

// The bytes of the view; "" for the null string or a negative length.
inline std::string toStdString(const PureString& text) {
  if (!text.data() || text.length() <= 0) return std::string();
  return std::string(text.data(), static_cast<std::size_t>(text.length()));
}

// A view of the string's bytes, valid while the string lives unchanged; a
// string longer than a view can hold is seen only up to that length.
inline PureString toPureString(const std::string& text) {
  constexpr std::size_t kMaxView = 0x7FFFFFFF;
  return PureString(text.data(), static_cast<s32>(text.size() < kMaxView ? text.size() : kMaxView));
}

}  // namespace Rv
