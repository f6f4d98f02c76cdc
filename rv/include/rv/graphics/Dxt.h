#pragma once
// The S3TC block codec: decoding and encoding of single 4x4 blocks of DXT1
// (BC1), DXT3 (BC2) and DXT5 (BC3). The texture operations walk the blocks
// of each mipmap level.
//
// Blocks: DXT1 = colour 0 (RGB565, little-endian), colour 1, 32 bits of
// 2-bit indices (texel 0 lowest, texels in row order). DXT5 alpha block =
// alpha 0, alpha 1, 48 bits of 3-bit indices. DXT3 = 8 bytes of 4-bit
// alphas (texel 0 in the low nibble of byte 0), then a colour block; DXT5 =
// an alpha block, then a colour block. Colour arrays hold 16 texels of R, G,
// B in row order; alpha arrays 16 bytes.
//
// The encoder works in a luma/chroma space with a chroma weight x:
//   Y = 0.299 R + 0.587 G + 0.114 B,
//   Cb = x (-0.1687 R - 0.3313 G + 0.5 B + 0.5),
//   Cr = x (0.5 R - 0.4187 G - 0.0813 B + 0.5)   (R, G, B in 0..1),
// and measures errors as squared distances there. It chooses between a
// solid block, a four-colour block and (DXT1 only) a three-colour block by
// the smallest error.
//
// Only the end-point tables need a one-time initialisation; initialize() is
// safe to call from any thread at any time.
#include "rv/Types.h"

#include <atomic>

namespace Rv::Dxt {

// A 5- or 6-bit end-point pair; its two-thirds point (2 a8 + b8) / 3 is the
// best one for the table's 8-bit target.
struct EndPointPair {
  u8 a;
  u8 b;
};

extern EndPointPair scTable31[256];
extern EndPointPair scTable63[256];
// For each 8-bit value the 4-bit q minimising (17 q - v)^2.
extern u8 alphaTable[256];
extern std::atomic<bool> initialized;
// The texel weights of DXT1 encoding.
extern const float oneWeights[16];
// The position of each palette index along the segment from end point 1
// (position 0) to end point 0 (position 3, respectively 2).
extern const s32 color4PositionMap[4];
extern const s32 color3PositionMap[3];

// Builds the tables the first time; later calls return at once.
void initialize();

// --- Decoding.
void decompressDxt1(const u8 block[8], u8 rgb[48]);
void decompressDxt3(const u8 block[16], u8 rgb[48], u8 alpha[16]);
// The colour half uses the DXT1 rule, three colours when c0 <= c1.
void decompressDxt5(const u8 block[16], u8 rgb[48], u8 alpha[16]);
void decompressDxt5Alpha(const u8 block[8], u8 alpha[16]);

// --- Encoding. Each returns its error.
float compressDxt1_YCbCr(const u8 rgb[48], u8 block[8], float x);
float compressDxt5_YCbCr(const u8 rgb[48], const u8 alpha[16], u8 block[16], float x);
// One alpha block (also each channel of DxtLA): the eight-value mode when
// its error is strictly smaller, otherwise the six-value mode.
s32 compressDxt5Alpha(const u8 alpha[16], u8 block[8]);

// --- Building blocks.
// A colour in the working space.
struct YCbCr {
  float y;
  float cb;
  float cr;
};
// An end point snapped to RGB565: the working-space colour of its 8-bit
// expansion, the packed value and the expansion.
struct EndPoint {
  YCbCr p;
  u16 rgb565;
  u8 rgb[3];
};
using IndexFunction = s32 (*)(const YCbCr& texel, const YCbCr* palette);

YCbCr toYCbCr(float r, float g, float b, float x);
void fromYCbCr(const YCbCr& c, float x, float rgb[3]);
// Converts to RGB, clamps to 0..1, rounds to 5, 6, 5 bits and converts the
// expansion back.
EndPoint snapToRgb565(const YCbCr& c, float x);

float compressSingleColor_YCbCr(const u8 rgb[48], const float w[16], u8 block[8], float x);
float compress4Colors_YCbCr(const u8 rgb[48], const float w[16], u8 block[8], float x);
float compress3Colors_YCbCr(const u8 rgb[48], const float w[16], u8 block[8], float x);

// Weighted principal axis; end point 0 is the texel with the smallest
// projection, end point 1 the one with the largest (texels of weight 0
// excluded).
void calculatePcaEndPoints(const YCbCr texels[16], const float w[16], YCbCr endPoints[2]);
// One least-squares refinement along the palette positions (n = 3 for four
// colours, 2 for three), both end points snapped again.
void optimizeEndPoints_YCbCr(float x, const YCbCr texels[16], const float w[16], s32 n, const s32* positionMap,
                             IndexFunction indexFunction, EndPoint endPoints[2]);
// Palettes: e0, e1, then the inner colours (2/3 and 1/3 toward e0; the
// midpoint for three colours).
void calculate4Colors_YCbCr(float x, const EndPoint endPoints[2], YCbCr palette[4]);
void calculate3Colors_YCbCr(float x, const EndPoint endPoints[2], YCbCr palette[3]);
// The nearest palette entry (ties: the lowest index).
s32 color4Index(const YCbCr& texel, const YCbCr* palette);
s32 color3Index(const YCbCr& texel, const YCbCr* palette);
// The sum of weight x squared distance to the nearest entry.
float color4Error(const YCbCr texels[16], const float w[16], const YCbCr palette[4]);
float color3Error(const YCbCr texels[16], const float w[16], const YCbCr palette[3]);
// Eight-value mode (a0 = maximum, a1 = minimum) and six-value mode (the
// best pair of the block's values other than 0 and 255, with explicit 0 and
// 255 entries); each returns the sum of squared differences.
s32 compressDxt5Alpha_m1(const u8 alpha[16], u8 block[8]);
s32 compressDxt5Alpha_m2(const u8 alpha[16], u8 block[8]);

}  // namespace Rv::Dxt
