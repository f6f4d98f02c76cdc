#pragma once
// Rv::ColorRgba4u8: a colour as four bytes in memory order red, green, blue,
// alpha. Rv::ColorRgba4f: the same as four floats. Rv::ColorRgb3f: red,
// green and blue as three floats, without alpha.
#include "rv/FloatRead.h"
#include "rv/Types.h"

namespace Rv {

struct ColorRgba4u8 {
  u8 red = 0;
  u8 green = 0;
  u8 blue = 0;
  u8 alpha = 0;

  friend constexpr bool operator==(const ColorRgba4u8&, const ColorRgba4u8&) = default;
};

struct ColorRgba4f {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float alpha = 0.0f;

  friend constexpr bool operator==(const ColorRgba4f&, const ColorRgba4f&) = default;

  // File form: four little-endian floats in the order above.
  template <class Stream>
  void read_le(Stream& stream) {
    float v[4];
    readFloats_le(stream, v);
    red = v[0];
    green = v[1];
    blue = v[2];
    alpha = v[3];
  }
};

struct ColorRgb3f {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;

  friend constexpr bool operator==(const ColorRgb3f&, const ColorRgb3f&) = default;
};

}  // namespace Rv
