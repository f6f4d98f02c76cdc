/*
 * Produces a float from a repeatable noise curve instead of from keys. Loading reads the
 * parameters and works out the octave weights once; value() then scales time into a noise
 * coordinate, shifts it by a seed-dependent amount, and takes either one noise sample or a
 * weighted sum of six. Strength and offset are applied last in both cases. No position is
 * remembered between calls, so times may be asked for in any order.
 */
#include "rv/scene/AnimationChannel_float_MaxNoise_float.h"

#include "rv/graphics/Animatable.h"

#include <cmath>
#include <memory>

namespace Rv {

// Looked up in two ways: noise() uses it to scatter lattice cells over the gradient table, and
// value() uses it to turn the seed into a shift. Changing or reordering entries changes every
// curve.
const u8 maxNoisePermutation[256] = {
    0, 158, 82, 22, 127, 183, 105, 71, 170, 62, 203, 150, 171, 152, 37, 195,
    166, 27, 19, 109, 145, 1, 120, 84, 12, 174, 125, 79, 9, 74, 126, 49,
    144, 188, 143, 41, 247, 220, 42, 248, 81, 139, 6, 32, 189, 205, 191, 31,
    25, 89, 23, 161, 146, 204, 213, 110, 116, 98, 242, 88, 104, 112, 226, 151,
    10, 208, 182, 20, 167, 95, 218, 201, 93, 65, 8, 75, 57, 48, 186, 24,
    80, 5, 43, 214, 149, 148, 97, 99, 51, 47, 21, 34, 227, 245, 83, 250,
    100, 249, 36, 58, 200, 90, 61, 179, 129, 141, 45, 103, 134, 233, 180, 210,
    38, 78, 117, 163, 236, 147, 2, 132, 69, 102, 162, 33, 156, 181, 128, 136,
    115, 133, 221, 138, 17, 4, 18, 240, 190, 135, 228, 113, 229, 50, 46, 73,
    40, 246, 254, 153, 241, 196, 26, 154, 215, 119, 142, 44, 7, 193, 140, 251,
    55, 130, 244, 54, 16, 122, 199, 197, 198, 223, 86, 172, 235, 192, 230, 67,
    92, 155, 28, 77, 194, 124, 157, 72, 212, 3, 121, 56, 137, 35, 238, 63,
    118, 11, 29, 107, 185, 64, 187, 217, 96, 87, 106, 30, 52, 14, 184, 165,
    206, 173, 68, 101, 13, 66, 178, 243, 255, 76, 209, 70, 207, 219, 232, 239,
    15, 224, 60, 91, 169, 123, 231, 108, 164, 176, 175, 159, 252, 202, 59, 94,
    222, 211, 216, 253, 85, 131, 177, 114, 225, 237, 160, 53, 111, 168, 234, 39,
};

// Slopes of the noise curve at the lattice points, reached only through the permutation above.
// Both tables need 256 entries because their indices run from 0 to 255.
const f32 maxNoise1d[256] = {
    -0.851563f, -0.324219f, -0.539063f, 0.707031f, -0.902344f, 0.554688f, -0.769531f, -0.753906f,
    0.398438f, -0.695313f, -0.718750f, 0.332031f, -0.378906f, 0.351563f, -0.746094f, -0.394531f,
    0.464844f, -0.925781f, 0.667969f, -0.128906f, 0.257813f, -0.195313f, 0.886719f, 0.847656f,
    -0.613281f, 0.437500f, -0.949219f, 0.406250f, -0.355469f, 0.843750f, 0.429688f, -0.113281f,
    -0.464844f, -0.402344f, -0.875000f, -0.066406f, -0.750000f, -0.550781f, -0.417969f, 0.371094f,
    0.355469f, 0.621094f, 0.109375f, -0.375000f, 0.660156f, 0.859375f, 0.507813f, 0.253906f,
    0.421875f, 0.054688f, 0.558594f, 0.382813f, 0.484375f, -0.117188f, -0.390625f, -0.593750f,
    0.257813f, 0.964844f, 0.796875f, 0.507813f, 0.500000f, 0.468750f, -0.992188f, 0.351563f,
    -0.726563f, -0.460938f, 0.195313f, -0.574219f, 0.648438f, -0.425781f, -0.378906f, -0.792969f,
    -0.546875f, -0.285156f, 0.519531f, 0.921875f, 0.933594f, 0.761719f, 0.050781f, 0.457031f,
    0.437500f, -0.167969f, 0.191406f, -0.992188f, 0.285156f, -0.417969f, -0.921875f, 0.941406f,
    -0.570313f, 0.203125f, 0.464844f, 0.324219f, 0.585938f, -0.730469f, 0.984375f, -0.386719f,
    -0.671875f, 0.304688f, -0.406250f, 0.863281f, 0.675781f, 0.972656f, 0.429688f, 0.605469f,
    0.074219f, 0.058594f, -0.121094f, -0.035156f, 0.742188f, -0.156250f, 0.750000f, 0.867188f,
    0.957031f, 0.527344f, -0.753906f, 0.359375f, -0.726563f, 0.917969f, 0.507813f, -0.218750f,
    0.714844f, -0.976563f, -0.531250f, -0.039063f, -0.480469f, 0.941406f, -0.960938f, -0.796875f,
    -0.132813f, -0.625000f, -0.664063f, -0.253906f, -0.113281f, 0.402344f, -0.140625f, -0.089844f,
    0.285156f, -0.726563f, 0.957031f, -0.640625f, 0.019531f, 0.957031f, 0.179688f, 0.199219f,
    -0.902344f, -0.871094f, -0.664063f, -0.835938f, 0.730469f, 0.179688f, -0.820313f, -0.882813f,
    0.105469f, -0.441406f, -0.363281f, 0.628906f, -0.117188f, 0.718750f, 0.429688f, -0.859375f,
    -0.414063f, 0.574219f, -0.984375f, -1.000000f, -0.363281f, 0.878906f, -0.386719f, 0.613281f,
    -0.875000f, -0.570313f, -0.828125f, 0.730469f, 0.035156f, -0.167969f, 0.632813f, -0.789063f,
    0.250000f, -0.066406f, 0.175781f, -0.054688f, -0.273438f, -0.898438f, 0.308594f, 0.472656f,
    -0.503906f, -0.398438f, 0.875000f, -0.898438f, -0.953125f, -0.437500f, -0.230469f, 0.769531f,
    -0.292969f, 0.660156f, 0.488281f, 0.316406f, -0.503906f, -0.304688f, 0.593750f, 0.539063f,
    -0.105469f, -0.062500f, 0.546875f, -0.277344f, -0.578125f, 0.531250f, -0.933594f, 0.457031f,
    0.042969f, 0.429688f, 0.351563f, -0.398438f, 0.792969f, -1.000000f, -0.121094f, 0.218750f,
    -0.347656f, -0.113281f, -0.011719f, 0.843750f, -0.671875f, -0.417969f, -0.996094f, -0.253906f,
    0.992188f, 0.359375f, -0.824219f, -0.398438f, -0.726563f, -0.269531f, -0.707031f, 0.078125f,
    -0.812500f, 0.226563f, -0.449219f, 0.144531f, -0.535156f, -0.398438f, -0.414063f, 0.199219f,
    -0.359375f, 0.714844f, -0.484375f, -0.074219f, -0.507813f, 0.664063f, 0.425781f, 0.882813f,
    -0.339844f, -1.000000f, -0.367188f, 0.527344f, 0.585938f, 0.523438f, 0.457031f, -0.722656f,
};

AnimationChannel* AnimationChannel_float_MaxNoise_float_creator::create(InputStream& stream) {
  auto channel = std::make_unique<AnimationChannel_float_MaxNoise_float>();
  channel->load_(stream);
  return channel.release();
}

void AnimationChannel_float_MaxNoise_float::load_(InputStream& stream) {
  m_seed = stream.fread_le_u32();
  m_frequency = stream.fread_le_float();
  m_strength = stream.fread_le_float();
  m_offset = stream.fread_le_float();
  m_roughness = stream.fread_le_float();
  // These words lie between the roughness and the fractal flag, so they have to be consumed for
  // the flag to be read from its own byte.
  for (u32& word : m_unused) word = stream.fread_le_u32();
  m_fractal = stream.fread_u8() != 0;
  // Octave i runs at 2^i times the base frequency and gets the weight (2^i)^(roughness - 1).
  // Roughness 1 makes all six weights 1, while roughness 0 gives 1, 1/2, 1/4, 1/8, 1/16 and 1/32.
  // The weights are stored so that value() needs no powers, and they must be computed again if
  // m_roughness changes.
  const float e = m_roughness - 1.0f;
  m_weights[0] = 1.0f;
  m_weights[1] = std::exp2(e);
  m_weights[2] = std::pow(4.0f, e);
  m_weights[3] = std::pow(8.0f, e);
  m_weights[4] = std::pow(16.0f, e);
  m_weights[5] = std::pow(32.0f, e);
}

AnimationChannel* AnimationChannel_float_MaxNoise_float::clone() const {
  // The derived weights are copied with the parameters, so the copy can be sampled without
  // loading. The caller owns it.
  return new AnimationChannel_float_MaxNoise_float(*this);
}

// One-dimensional gradient noise: each lattice point has a slope, and the lines through the two
// nearest points are blended. The curve is 0 at every whole x, where f and s are both 0. For x =
// 2.5, f = 0.5 and s = 0.5, so the result is 0.5 * g0 + 0.5 * (-0.5 * g1 - 0.5 * g0) = 0.25 * (g0
// - g1).
float AnimationChannel_float_MaxNoise_float::noise(float x) {
  const float whole = std::trunc(x);
  const float f = x - whole;
  // The whole part's lattice cell, taken modulo 256 first (exact for every
  // finite float), so that no time is too large to convert.
  const float cell = std::fmod(whole, 256.0f);
  // Converting a NaN to int is undefined, and fmod gives NaN for an infinite argument, so such
  // input takes cell 0. The result is still NaN, because f is NaN too.
  const int i = std::isfinite(cell) ? static_cast<int>(cell) : 0;
  // fmod keeps the sign, so i lies between -255 and 255. The mask brings it into the table: -1
  // becomes 255, and the neighbour of 255 becomes 0.
  const float g0 = maxNoise1d[maxNoisePermutation[i & 255]];
  const float g1 = maxNoise1d[maxNoisePermutation[(i + 1) & 255]];
  // This weight rises from 0 to 1 with zero slope at both ends, which joins neighbouring cells
  // without a kink.
  const float s = f * f * (3.0f - 2.0f * f);
  return f * g0 + s * ((f - 1.0f) * g1 - f * g0);
}

float AnimationChannel_float_MaxNoise_float::value(float t) const {
  // Only the low eight bits of the seed count, so seeds 1 and 257 give the same curve. The shift
  // is a whole number of cells: with frequency 0.5 and t = 2, x is 24 plus a whole number, the
  // noise is 0 and the value is just m_offset.
  const float x = t * m_frequency * 24.0f + static_cast<float>(maxNoisePermutation[m_seed & 255]);
  if (!m_fractal) return noise(x) * m_strength + m_offset;
  // The sum is not divided by the total weight, so a higher roughness also raises the overall
  // swing.
  const float sum = m_weights[0] * noise(x) + m_weights[1] * noise(2.0f * x) + m_weights[2] * noise(4.0f * x) +
                    m_weights[3] * noise(8.0f * x) + m_weights[4] * noise(16.0f * x) + m_weights[5] * noise(32.0f * x);
  return sum * m_strength + m_offset;
}

void AnimationChannel_float_MaxNoise_float::getState(float t, Pointer& state) const { state.write<f32>(value(t)); }

void AnimationChannel_float_MaxNoise_float::interpolateState(Pointer& dest, float f, ConstPointer& a,
                                                             ConstPointer& b) const {
  // The two sampled numbers are mixed, which is not the same as sampling the noise at a time
  // between them.
  interpolateFloatState(dest, f, a, b);
}

void AnimationChannel_float_MaxNoise_float::applyState(ConstPointer& state, Animatable& target,
                                                       int parameter) const {
  target.animatableSet(parameter, state.read<f32>());
}

}  // namespace Rv
