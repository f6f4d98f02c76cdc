#pragma once
// Rv::AnimationChannel_float_MaxNoise_float (0x3008): a float of gradient
// noise, one octave or six (fractal).
//
// Record after the type id: u32 seed (its low byte is used), f32 frequency,
// strength, offset and roughness, four u32 words kept but not used, and one
// byte, non-zero for fractal noise. With x = t frequency 24 + P[seed], the
// value is n(x) strength + offset, or with fractal noise
// (w0 n(x) + w1 n(2x) + ... + w5 n(32x)) strength + offset, the octave
// weights w_k = (2^k)^(roughness - 1). State: one f32 (not read back by
// valueState); no cache; no blending.
#include "rv/scene/AnimationChannel_Keyed.h"

namespace Rv {

// The noise tables: a permutation of 0 to 255 and 256 gradients of the form
// k / 256 (written with six decimals).
extern const u8 maxNoisePermutation[256];
extern const f32 maxNoise1d[256];

class AnimationChannel_float_MaxNoise_float;
using AnimationChannel_float_MaxNoise_float_creator =
    AnimationChannelLoader<AnimationChannel_float_MaxNoise_float, AnimationChannel_float_float_creator>;

class AnimationChannel_float_MaxNoise_float
    : public TypeInfoableDerived<0x3008,
                                 AnimationChannel_ValuedBase<AnimationChannel_float_float, float, AnimationOps::kState>,
                                 AnimationChannel_float_MaxNoise_float, AnimationChannel_float_MaxNoise_float_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_MaxNoise_float";

  AnimationChannel_float_MaxNoise_float() = default;
  AnimationChannel_float_MaxNoise_float(const AnimationChannel_float_MaxNoise_float&) = default;

  // Reads the record and computes the octave weights.
  void load_(InputStream& stream);

  int cacheSize() const override { return 0; }
  AnimationChannel* clone() const override { return new AnimationChannel_float_MaxNoise_float(*this); }

  float value(float t) const override;
  // Adds d to the offset; multiplies strength and offset by m.
  void addToValues(float d) override { m_offset += d; }
  void multiplyValues(float m) override {
    m_strength *= m;
    m_offset *= m;
  }

  // One octave of the noise at x.
  static float noise(float x);

  u32 seed() const { return m_seed; }
  float frequency() const { return m_frequency; }
  float strength() const { return m_strength; }
  float offset() const { return m_offset; }
  float roughness() const { return m_roughness; }
  bool fractal() const { return m_fractal; }
  const f32* weights() const { return m_weights; }

 private:
  u32 m_seed = 0;
  f32 m_frequency = 0.0f;
  f32 m_strength = 0.0f;
  f32 m_offset = 0.0f;
  f32 m_roughness = 0.0f;
  u32 m_unused[4] = {};
  bool m_fractal = false;
  f32 m_weights[6] = {1, 1, 1, 1, 1, 1};
};

}  // namespace Rv
