// Block encoding in the luma/chroma working space.
#include "rv/graphics/Dxt.h"

#include <cmath>

namespace Rv::Dxt {

namespace {

// These must expand exactly as the decoder in Dxt.cpp does, because the encoder judges end points
// by the colours they decode to.
constexpr s32 expand5(s32 v) { return (v << 3) | (v >> 2); }
constexpr s32 expand6(s32 v) { return (v << 2) | (v >> 4); }

// The distance has no weights of its own. The chroma weight comes from the factor x in toYCbCr,
// which enters here squared.
inline float distance2(const YCbCr& a, const YCbCr& b) {
  const float dy = a.y - b.y;
  const float db = a.cb - b.cb;
  const float dr = a.cr - b.cr;
  return dy * dy + db * db + dr * dr;
}

inline YCbCr fromBytes(s32 r, s32 g, s32 b, float x) {
  return toYCbCr(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, x);
}

// lrint follows the current rounding mode, by default to nearest with ties to even, so 2.5 gives 2
// and 3.5 gives 4.
inline s32 roundToInt(float v) { return s32(std::lrint(v)); }

inline s32 clampByte(s32 v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

void toWorkingSpace(const u8 rgb[48], float x, YCbCr texels[16]) {
  for (int i = 0; i < 16; ++i) texels[i] = fromBytes(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], x);
}

// Keeps the packed value, the expanded bytes and the working-space point of one end point in
// agreement. The point comes from the expanded bytes, so errors measured against it include the
// loss from 565 quantization.
EndPoint endPointFrom565(u16 value, float x) {
  EndPoint e;
  e.rgb565 = value;
  e.rgb[0] = u8(expand5((value >> 11) & 31));
  e.rgb[1] = u8(expand6((value >> 5) & 63));
  e.rgb[2] = u8(expand5(value & 31));
  e.p = fromBytes(e.rgb[0], e.rgb[1], e.rgb[2], x);
  return e;
}

void put16(u8* out, u32 v) {
  out[0] = u8(v);
  out[1] = u8(v >> 8);
}

void put32(u8* out, u32 v) {
  out[0] = u8(v);
  out[1] = u8(v >> 8);
  out[2] = u8(v >> 16);
  out[3] = u8(v >> 24);
}

// The working-space palette the decoder forms from two written end points.
void decoderPalette(u16 first, u16 second, float x, YCbCr palette[4]) {
  const EndPoint a = endPointFrom565(first, x);
  const EndPoint b = endPointFrom565(second, x);
  palette[0] = a.p;
  palette[1] = b.p;
  // Uses the same order test and the same truncating division as decodeColour, unlike
  // calculate4Colors_YCbCr, which rounds.
  if (first > second) {
    palette[2] = fromBytes((2 * a.rgb[0] + b.rgb[0]) / 3, (2 * a.rgb[1] + b.rgb[1]) / 3, (2 * a.rgb[2] + b.rgb[2]) / 3, x);
    palette[3] = fromBytes((a.rgb[0] + 2 * b.rgb[0]) / 3, (a.rgb[1] + 2 * b.rgb[1]) / 3, (a.rgb[2] + 2 * b.rgb[2]) / 3, x);
  } else {
    palette[2] = fromBytes((a.rgb[0] + b.rgb[0]) >> 1, (a.rgb[1] + b.rgb[1]) >> 1, (a.rgb[2] + b.rgb[2]) >> 1, x);
    palette[3] = fromBytes(0, 0, 0, x);
  }
}

// The shared frame of the four- and three-colour encoders.
template <int Colors>
float compressColors(const u8 rgb[48], const float w[16], u8 block[8], float x) {
  // n is the position of the first end point on the fitted line, equal to the largest value in the
  // position map: 3 for four colours, 2 for three.
  constexpr s32 n = Colors - 1;
  const s32* positionMap = Colors == 4 ? color4PositionMap : color3PositionMap;
  const IndexFunction indexFunction = Colors == 4 ? color4Index : color3Index;
  auto calculate = [x](const EndPoint* e, YCbCr* palette) {
    if constexpr (Colors == 4) {
      calculate4Colors_YCbCr(x, e, palette);
    } else {
      calculate3Colors_YCbCr(x, e, palette);
    }
  };
  auto error = [](const YCbCr* texels, const float* weights, const YCbCr* palette) {
    return Colors == 4 ? color4Error(texels, weights, palette) : color3Error(texels, weights, palette);
  };

  YCbCr texels[16];
  toWorkingSpace(rgb, x, texels);
  YCbCr pca[2];
  // The search starts from the two texels farthest apart along the main colour axis, snapped to
  // 565, and is then refined by repeated line fits.
  calculatePcaEndPoints(texels, w, pca);
  EndPoint e[2] = {snapToRgb565(pca[0], x), snapToRgb565(pca[1], x)};
  YCbCr palette[4];
  calculate(e, palette);
  float err = error(texels, w, palette);

  for (int round = 0; round < 4; ++round) {
    const EndPoint saved[2] = {e[0], e[1]};
    YCbCr savedPalette[4];
    for (int i = 0; i < Colors; ++i) savedPalette[i] = palette[i];
    optimizeEndPoints_YCbCr(x, texels, w, n, positionMap, indexFunction, e);
    calculate(e, palette);
    const float next = error(texels, w, palette);
    // A round is kept only if the error strictly falls. Otherwise the end points and the palette
    // go back together, since the three-colour branch below still picks its indices from this
    // palette. The negated test also stops the loop if the error is not a number.
    if (!(next < err)) {
      e[0] = saved[0];
      e[1] = saved[1];
      for (int i = 0; i < Colors; ++i) palette[i] = savedPalette[i];
      break;
    }
    err = next;
  }

  u32 indices = 0;
  if constexpr (Colors == 4) {
    // The larger word goes first so that the decoder uses its four-colour mode. The indices are
    // chosen afresh against the palette of the written order, so none need remapping. If both
    // words are equal, decoderPalette follows the decoder into three-colour mode.
    const u16 first = e[0].rgb565 >= e[1].rgb565 ? e[0].rgb565 : e[1].rgb565;
    const u16 second = e[0].rgb565 >= e[1].rgb565 ? e[1].rgb565 : e[0].rgb565;
    YCbCr written[4];
    decoderPalette(first, second, x, written);
    for (int i = 0; i < 16; ++i) indices |= u32(color4Index(texels[i], written)) << (2 * i);
    put16(block, first);
    put16(block + 2, second);
  } else {
    // Here the smaller word goes first, which selects the three-colour mode. When that exchanges
    // the end points, indices 0 and 1 trade places and the midpoint, 2, stays. With equal end
    // points the indices remain 0, which already shows the one colour.
    const bool inOrder = e[0].rgb565 <= e[1].rgb565;
    if (e[0].rgb565 != e[1].rgb565) {
      static constexpr u32 swapped[3] = {1, 0, 2};
      for (int i = 0; i < 16; ++i) {
        const s32 index = color3Index(texels[i], palette);
        indices |= (inOrder ? u32(index) : swapped[index]) << (2 * i);
      }
    }
    put16(block, inOrder ? e[0].rgb565 : e[1].rgb565);
    put16(block + 2, inOrder ? e[1].rgb565 : e[0].rgb565);
  }
  put32(block + 4, indices);
  // This error was measured on the search palette with rounded mixes, before the words were put in
  // their written order.
  return err;
}

template <int Colors>
s32 nearestIndex(const YCbCr& texel, const YCbCr* palette) {
  s32 best = 0;
  float bestDistance = distance2(texel, palette[0]);
  for (s32 i = 1; i < Colors; ++i) {
    const float d = distance2(texel, palette[i]);
    // The strict comparison keeps the lowest index when two entries are equally near.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

template <int Colors>
float paletteError(const YCbCr texels[16], const float w[16], const YCbCr* palette) {
  float sum = 0;
  for (int i = 0; i < 16; ++i) {
    float best = distance2(texels[i], palette[0]);
    for (int k = 1; k < Colors; ++k) {
      const float d = distance2(texels[i], palette[k]);
      if (d < best) best = d;
    }
    // A weight scales the whole squared distance, so a texel of weight 0.2 counts a fifth as much
    // as one of weight 1.
    sum += w[i] * best;
  }
  return sum;
}

// Packs sixteen 3-bit indices, texel 0 lowest, into bytes 2 to 7. Bytes 0 and 1 hold the end
// points and are left to the caller.
void writeAlphaIndices(u8 block[8], const u8 indices[16]) {
  u64 bits = 0;
  for (int i = 0; i < 16; ++i) bits |= u64(indices[i] & 7) << (3 * i);
  for (int k = 0; k < 6; ++k) block[2 + k] = u8(bits >> (8 * k));
}

// Sum of squared differences to the nearest of the eight entries; the
// indices when asked for (ties: the lowest index).
s32 alphaPaletteError(const u8 alpha[16], const s32 palette[8], u8* indices) {
  // The sum cannot overflow: sixteen texels at the largest difference give 16 * 255 * 255 =
  // 1040400.
  s32 sum = 0;
  for (int i = 0; i < 16; ++i) {
    s32 best = 0x7FFFFFFF;
    u8 bestIndex = 0;
    for (int k = 0; k < 8; ++k) {
      const s32 d = (alpha[i] - palette[k]) * (alpha[i] - palette[k]);
      if (d < best) {
        best = d;
        bestIndex = u8(k);
      }
    }
    sum += best;
    if (indices) indices[i] = bestIndex;
  }
  return sum;
}

// Mirrors the decoder's branch for a first byte not above the second, so lo must not exceed hi.
// For 10 and 60 the inner entries are 20, 30, 40 and 50.
void sixValuePalette(s32 lo, s32 hi, s32 palette[8]) {
  palette[0] = lo;
  palette[1] = hi;
  for (int i = 1; i < 5; ++i) palette[1 + i] = ((5 - i) * lo + i * hi) / 5;
  palette[6] = 0;
  palette[7] = 255;
}

}  // namespace

// Takes components from 0 to 1. Chroma is moved up by 0.5 and then scaled by x, so white becomes y
// = 1 with both chroma values at about 0.5 * x.
YCbCr toYCbCr(float r, float g, float b, float x) {
  return {0.299f * r + 0.587f * g + 0.114f * b, x * (-0.1687f * r - 0.3313f * g + 0.5f * b + 0.5f),
          x * (0.5f * r - 0.4187f * g - 0.0813f * b + 0.5f)};
}

// Undoes toYCbCr, so x must be the same factor and not zero. The result can lie outside 0 to 1,
// which snapToRgb565 clamps.
void fromYCbCr(const YCbCr& c, float x, float rgb[3]) {
  const float cb = c.cb / x - 0.5f;
  const float cr = c.cr / x - 0.5f;
  rgb[0] = c.y + 1.402f * cr;
  rgb[1] = c.y - 0.34414f * cb - 0.71414f * cr;
  rgb[2] = c.y + 1.772f * cb;
}

EndPoint snapToRgb565(const YCbCr& c, float x) {
  float rgb[3];
  fromYCbCr(c, x, rgb);
  // Clamping comes before packing because a component beyond its 5 or 6 bits would spill into its
  // neighbour. A red of 0.5 scales to 15.5, rounds to 16 and expands to 132.
  for (float& v : rgb) v = v < 0 ? 0 : (v > 1 ? 1 : v);
  const u32 r = u32(roundToInt(rgb[0] * 31));
  const u32 g = u32(roundToInt(rgb[1] * 63));
  const u32 b = u32(roundToInt(rgb[2] * 31));
  return endPointFrom565(u16((r << 11) | (g << 5) | b), x);
}

// Encodes the block as one colour: the mean of each channel looks up an end point pair whose mix
// at one third comes close to it, which reaches shades that a single 565 value cannot.
float compressSingleColor_YCbCr(const u8 rgb[48], const float w[16], u8 block[8], float x) {
  // The lookup tables are built on first use; the acquire load pairs with the release store in
  // initialize().
  if (!initialized.load(std::memory_order_acquire)) initialize();
  s32 mean[3];
  for (int c = 0; c < 3; ++c) {
    float sum = 0;
    for (int i = 0; i < 16; ++i) sum += w[i] * float(rgb[3 * i + c]);
    mean[c] = clampByte(roundToInt(sum / 16));
  }
  const EndPointPair& r = scTable31[mean[0]];
  const EndPointPair& g = scTable63[mean[1]];
  const EndPointPair& b = scTable31[mean[2]];
  const u16 e0 = u16((r.a << 11) | (g.a << 5) | b.a);
  const u16 e1 = u16((r.b << 11) | (g.b << 5) | b.b);
  // The wanted colour is two thirds of e0 and one third of e1. With e0 first that is index 2,
  // repeated as 0xAAAAAAAA. If e0 is smaller, the words are exchanged to stay in four-colour mode
  // and the same mix becomes index 3, or 0xFFFFFFFF. Equal words select three-colour mode, where
  // index 2 is the midpoint of two equal colours and so still right.
  if (e0 < e1) {
    put16(block, e1);
    put16(block + 2, e0);
    put32(block + 4, 0xFFFFFFFFu);
  } else {
    put16(block, e0);
    put16(block + 2, e1);
    put32(block + 4, 0xAAAAAAAAu);
  }
  const s32 a8[3] = {expand5(r.a), expand6(g.a), expand5(b.a)};
  const s32 b8[3] = {expand5(r.b), expand6(g.b), expand5(b.b)};
  s32 shown[3];
  for (int c = 0; c < 3; ++c) shown[c] = roundToInt(float(2 * a8[c] + b8[c]) / 3.0f);
  const YCbCr target = fromBytes(shown[0], shown[1], shown[2], x);
  YCbCr texels[16];
  toWorkingSpace(rgb, x, texels);
  float err = 0;
  for (const YCbCr& t : texels) err += distance2(t, target);
  return err;
}

float compress4Colors_YCbCr(const u8 rgb[48], const float w[16], u8 block[8], float x) {
  return compressColors<4>(rgb, w, block, x);
}

float compress3Colors_YCbCr(const u8 rgb[48], const float w[16], u8 block[8], float x) {
  return compressColors<3>(rgb, w, block, x);
}

// Finds the main axis of the colours and returns the two texels with the lowest and highest
// projection on it. The results are actual texels, not points computed on the axis.
void calculatePcaEndPoints(const YCbCr texels[16], const float w[16], YCbCr endPoints[2]) {
  float mean[3] = {0, 0, 0};
  float lo[3] = {1e20f, 1e20f, 1e20f};
  float hi[3] = {-1e20f, -1e20f, -1e20f};
  for (int i = 0; i < 16; ++i) {
    const float p[3] = {texels[i].y, texels[i].cb, texels[i].cr};
    for (int c = 0; c < 3; ++c) {
      mean[c] += w[i] * p[c];
      if (p[c] < lo[c]) lo[c] = p[c];
      if (p[c] > hi[c]) hi[c] = p[c];
    }
  }
  for (float& m : mean) m /= 16;
  float cov[3][3] = {};
  for (int i = 0; i < 16; ++i) {
    const float q[3] = {w[i] * texels[i].y - mean[0], w[i] * texels[i].cb - mean[1], w[i] * texels[i].cr - mean[2]};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) cov[r][c] += q[r] * q[c];
    }
  }
  // Power iteration: multiplying repeatedly by the covariance matrix turns the bounding box
  // diagonal towards the direction of greatest spread.
  float axis[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  for (int round = 0; round < 8; ++round) {
    float next[3];
    for (int r = 0; r < 3; ++r) next[r] = cov[r][0] * axis[0] + cov[r][1] * axis[1] + cov[r][2] * axis[2];
    const float length = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2]);
    // A vanishing vector is not divided by its length. In a block of one colour the axis becomes
    // zero, every projection ties, and both end points are the same texel.
    const float scale = length > 1e-10f ? 1.0f / length : length;
    for (int c = 0; c < 3; ++c) axis[c] = next[c] * scale;
  }
  float minProjection = 1e20f;
  float maxProjection = -1e20f;
  // This result stands if every weight is zero, because the loop below then skips all texels.
  endPoints[0] = endPoints[1] = texels[0];
  for (int i = 0; i < 16; ++i) {
    if (w[i] == 0) continue;
    const float d = texels[i].y * axis[0] + texels[i].cb * axis[1] + texels[i].cr * axis[2];
    if (d < minProjection) {
      minProjection = d;
      endPoints[0] = texels[i];
    }
    if (d > maxProjection) {
      maxProjection = d;
      endPoints[1] = texels[i];
    }
  }
}

// Fits a straight line through the texels by least squares, with t as the position of the palette
// entry each one currently uses, and reads new end points off its ends. n, positionMap and
// indexFunction must belong to the same colour count.
void optimizeEndPoints_YCbCr(float x, const YCbCr texels[16], const float w[16], s32 n, const s32* positionMap,
                             IndexFunction indexFunction, EndPoint endPoints[2]) {
  YCbCr palette[4];
  if (n == 3) {
    calculate4Colors_YCbCr(x, endPoints, palette);
  } else {
    calculate3Colors_YCbCr(x, endPoints, palette);
  }
  float count = 0, st = 0, stt = 0;
  float sp[3] = {0, 0, 0};
  float spt[3] = {0, 0, 0};
  for (int i = 0; i < 16; ++i) {
    // Weights matter here only as zero or not zero; their size does not influence the fit.
    if (w[i] == 0) continue;
    const float t = float(positionMap[indexFunction(texels[i], palette)]);
    const float p[3] = {texels[i].y, texels[i].cb, texels[i].cr};
    count += 1;
    st += t;
    stt += t * t;
    for (int c = 0; c < 3; ++c) {
      sp[c] += p[c];
      spt[c] += p[c] * t;
    }
  }
  const float det = count * stt - st * st;
  // If the counted texels share one position, no slope can be found: sixteen at t = 3 give 16 *
  // 144 - 48 * 48 = 0. The end points then stay as they were, and compressColors stops for lack of
  // improvement.
  if (count == 0 || det == 0) return;
  float e0[3], e1[3];
  for (int c = 0; c < 3; ++c) {
    // Two texels with y = 0.2 at t = 0 and y = 0.8 at t = 3 give slope 0.2 and offset 0.2. The
    // first end point, at t = n = 3, is then 0.8 and the second, at t = 0, is 0.2.
    const float slope = (count * spt[c] - st * sp[c]) / det;
    const float offset = (sp[c] - slope * st) / count;
    e0[c] = offset + slope * float(n);
    e1[c] = offset;
  }
  endPoints[0] = snapToRgb565({e0[0], e0[1], e0[2]}, x);
  endPoints[1] = snapToRgb565({e1[0], e1[1], e1[2]}, x);
}

// Mixes the expanded bytes and converts afterwards, keeping the decoder's entry order. The thirds
// are rounded: 100 and 50 give 83 and 67, where the decoder truncates the latter to 66.
void calculate4Colors_YCbCr(float x, const EndPoint endPoints[2], YCbCr palette[4]) {
  const u8* a = endPoints[0].rgb;
  const u8* b = endPoints[1].rgb;
  palette[0] = endPoints[0].p;
  palette[1] = endPoints[1].p;
  s32 inner[2][3];
  for (int c = 0; c < 3; ++c) {
    inner[0][c] = roundToInt(float(2 * a[c] + b[c]) / 3.0f);
    inner[1][c] = roundToInt(float(a[c] + 2 * b[c]) / 3.0f);
  }
  palette[2] = fromBytes(inner[0][0], inner[0][1], inner[0][2], x);
  palette[3] = fromBytes(inner[1][0], inner[1][1], inner[1][2], x);
}

// Fills three entries and leaves out the decoder's black fourth, so the three-colour encoder never
// selects index 3.
void calculate3Colors_YCbCr(float x, const EndPoint endPoints[2], YCbCr palette[3]) {
  const u8* a = endPoints[0].rgb;
  const u8* b = endPoints[1].rgb;
  palette[0] = endPoints[0].p;
  palette[1] = endPoints[1].p;
  s32 mid[3];
  for (int c = 0; c < 3; ++c) mid[c] = roundToInt(float(a[c] + b[c]) * 0.5f);
  palette[2] = fromBytes(mid[0], mid[1], mid[2], x);
}

s32 color4Index(const YCbCr& texel, const YCbCr* palette) { return nearestIndex<4>(texel, palette); }
s32 color3Index(const YCbCr& texel, const YCbCr* palette) { return nearestIndex<3>(texel, palette); }

float color4Error(const YCbCr texels[16], const float w[16], const YCbCr palette[4]) {
  return paletteError<4>(texels, w, palette);
}
float color3Error(const YCbCr texels[16], const float w[16], const YCbCr palette[3]) {
  return paletteError<3>(texels, w, palette);
}

// Tries the three encoders with equal weights, which keeps their errors comparable, and copies the
// best block. On a tie the four-colour block comes first, then the single colour.
float compressDxt1_YCbCr(const u8 rgb[48], u8 block[8], float x) {
  u8 three[8], four[8], solid[8];
  const float e3 = compress3Colors_YCbCr(rgb, oneWeights, three, x);
  const float e4 = compress4Colors_YCbCr(rgb, oneWeights, four, x);
  const float e1 = compressSingleColor_YCbCr(rgb, oneWeights, solid, x);
  const u8* kept;
  float err;
  if (e4 <= e3 && e4 <= e1) {
    kept = four;
    err = e4;
  } else if (e1 <= e3 && e1 <= e4) {
    kept = solid;
    err = e1;
  } else {
    kept = three;
    err = e3;
  }
  for (int i = 0; i < 8; ++i) block[i] = kept[i];
  return err;
}

float compressDxt5_YCbCr(const u8 rgb[48], const u8 alpha[16], u8 block[16], float x) {
  float w[16];
  // The colour weight rises from 0.2 at alpha 0 to about 1 at alpha 255, so errors in nearly
  // transparent texels count less.
  for (int i = 0; i < 16; ++i) w[i] = float(alpha[i]) * 0.003137255f + 0.2f;
  compressDxt5Alpha(alpha, block);
  u8 four[8], solid[8];
  const float e4 = compress4Colors_YCbCr(rgb, w, four, x);
  const float e1 = compressSingleColor_YCbCr(rgb, w, solid, x);
  const u8* kept = e4 < e1 ? four : solid;
  // The alpha half occupies bytes 0 to 7 and the colour half bytes 8 to 15. The returned error
  // covers the colour half alone.
  for (int i = 0; i < 8; ++i) block[8 + i] = kept[i];
  return e4 < e1 ? e4 : e1;
}

s32 compressDxt5Alpha(const u8 alpha[16], u8 block[8]) {
  u8 eight[8], six[8];
  const s32 e8 = compressDxt5Alpha_m1(alpha, eight);
  const s32 e6 = compressDxt5Alpha_m2(alpha, six);
  // Both modes are encoded in full and the smaller error wins; a tie goes to the six-value block.
  const u8* kept = e8 < e6 ? eight : six;
  for (int i = 0; i < 8; ++i) block[i] = kept[i];
  return e8 < e6 ? e8 : e6;
}

// Uses the largest alpha as first byte and the smallest as second, which makes the decoder
// interpolate all six inner entries.
s32 compressDxt5Alpha_m1(const u8 alpha[16], u8 block[8]) {
  s32 a0 = alpha[0];
  s32 a1 = alpha[0];
  for (int i = 1; i < 16; ++i) {
    if (alpha[i] > a0) a0 = alpha[i];
    if (alpha[i] < a1) a1 = alpha[i];
  }
  block[0] = u8(a0);
  block[1] = u8(a1);
  u8 indices[16] = {};
  // Equal bytes would select the decoder's other mode, but index 0 still means a0 there, so zero
  // indices reproduce the block exactly.
  if (a0 == a1) {
    writeAlphaIndices(block, indices);
    return 0;
  }
  s32 palette[8] = {a0, a1};
  // Truncates just as decompressDxt5Alpha does, so the error is the one the decoded block will
  // have.
  for (int i = 1; i < 7; ++i) palette[1 + i] = ((7 - i) * a0 + i * a1) / 7;
  const s32 err = alphaPaletteError(alpha, palette, indices);
  writeAlphaIndices(block, indices);
  return err;
}

// Tries every ordered pair of the values present as end points, at most 136 for sixteen distinct
// ones. This pays off when 0 or 255 occur beside other values: with 0, 100 and 255 it is exact,
// while the eight-value mode shows 100 as 109.
s32 compressDxt5Alpha_m2(const u8 alpha[16], u8 block[8]) {
  // The distinct values other than 0 and 255, ascending.
  bool present[256] = {};
  for (int i = 0; i < 16; ++i) present[alpha[i]] = true;
  s32 values[16];
  s32 count = 0;
  for (s32 v = 1; v < 255; ++v) {
    if (present[v]) values[count++] = v;
  }
  // These defaults serve a block made up of just 0 and 255, which the explicit entries 6 and 7
  // represent without error.
  s32 lo = 0, hi = 255, err = 0;
  if (count > 0) {
    err = 0x7FFFFFFF;
    for (s32 i = 0; i < count; ++i) {
      // Starting j at i allows a single value to serve as both ends and keeps lo no larger than
      // hi, as the six-value mode requires.
      for (s32 j = i; j < count; ++j) {
        s32 palette[8];
        sixValuePalette(values[i], values[j], palette);
        const s32 e = alphaPaletteError(alpha, palette, nullptr);
        if (e < err) {
          err = e;
          lo = values[i];
          hi = values[j];
        }
      }
    }
  }
  s32 palette[8];
  sixValuePalette(lo, hi, palette);
  u8 indices[16];
  alphaPaletteError(alpha, palette, indices);
  // 0 and 255 always take their explicit entries, so that a block of only
  // those two values uses them too.
  for (int i = 0; i < 16; ++i) {
    if (alpha[i] == 0) indices[i] = 6;
    if (alpha[i] == 255) indices[i] = 7;
  }
  block[0] = u8(lo);
  block[1] = u8(hi);
  writeAlphaIndices(block, indices);
  return err;
}

}  // namespace Rv::Dxt
