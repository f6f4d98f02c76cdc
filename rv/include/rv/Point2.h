#pragma once
// Rv::Point2_float: a point of two floats.
namespace Rv {

struct Point2_float {
  float x = 0.0f;
  float y = 0.0f;
};

}  // namespace Rv
