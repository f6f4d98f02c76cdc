#pragma once
// Rv::Fp::Light: a light scene node, by what effect materials read of it:
// its colour (red, green, blue) and its intensity. The light kinds and
// their model-file records build on it.
#include "rv/Transformable.h"

namespace Rv::Fp {

class Light : public Transformable {
 public:
  Light() = default;

  // Red, green and blue, each times the intensity.
  void getColorTimesIntensity(float out[3]) const {
    for (int i = 0; i < 3; ++i) out[i] = color[i] * intensity;
  }

  float color[3] = {1.0f, 1.0f, 1.0f};
  float intensity = 1.0f;
};

}  // namespace Rv::Fp
