#pragma once
// Rv::Point2_float: a point of two floats; Rv::Vector2_float: a vector.
namespace Rv {

struct Point2_float {
  float x = 0.0f;
  float y = 0.0f;
};

}  // namespace Rv

namespace Rv {

struct Vector2_float {
  float x = 0.0f;
  float y = 0.0f;
};

}  // namespace Rv
