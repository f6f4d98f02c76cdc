#pragma once
// Rv::ColorRgba4u8: a colour as four bytes in memory order red, green, blue,
// alpha.
#include "rv/Types.h"

namespace Rv {

struct ColorRgba4u8 {
  u8 red = 0;
  u8 green = 0;
  u8 blue = 0;
  u8 alpha = 0;

  friend constexpr bool operator==(const ColorRgba4u8&, const ColorRgba4u8&) = default;
};

}  // namespace Rv
