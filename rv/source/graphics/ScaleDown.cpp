/*
 * Shrinks 8-bit images by powers of two, making each output pixel the rounded mean of one source
 * block, channel by channel; the two entry points differ only in channel count.
 */
#include "rv/graphics/ScaleDown.h"

namespace Rv {

namespace {

template <int Channels>
void scaleDown(const u8* src, s32 srcWidth, s32 srcHeight, s32 srcPitch, u8* dst, s32 dstPitch, s32 log2X,
               s32 log2Y) {
  // Source columns and rows that do not fill a whole block are dropped: a width of 10 with log2X =
  // 2 gives 2, and the last two columns are not read.
  const s32 width = srcWidth >> log2X;
  const s32 height = srcHeight >> log2Y;
  const s32 shift = log2X + log2Y;
  // Half the block size makes the shift round to nearest: 1, 2, 2, 2 sum to 7, and (7 + 2) >> 2 is
  // 2. A 1x1 block needs none, and shifting by -1 would be undefined.
  const u64 round = shift > 0 ? u64(1) << (shift - 1) : 0;
  const s32 blockW = 1 << log2X;
  const s32 blockH = 1 << log2Y;
  for (s32 y = 0; y < height; ++y) {
    u8* out = dst + s64(y) * dstPitch;
    for (s32 x = 0; x < width; ++x) {
      u64 sum[Channels] = {};
      for (s32 j = 0; j < blockH; ++j) {
        const u8* row = src + s64(y * blockH + j) * srcPitch + s64(x) * blockW * Channels;
        for (s32 i = 0; i < blockW; ++i) {
          for (int c = 0; c < Channels; ++c) sum[c] += row[i * Channels + c];
        }
      }
      for (int c = 0; c < Channels; ++c) out[x * Channels + c] = u8((sum[c] + round) >> shift);
    }
  }
}

}  // namespace

void scaleDown_log_rgb888(const u8* src, s32 srcWidth, s32 srcHeight, s32 srcPitch, u8* dst, s32 dstPitch, s32 log2X,
                          s32 log2Y) {
  scaleDown<3>(src, srcWidth, srcHeight, srcPitch, dst, dstPitch, log2X, log2Y);
}

void scaleDown_log_rgba8888(const u8* src, s32 srcWidth, s32 srcHeight, s32 srcPitch, u8* dst, s32 dstPitch,
                            s32 log2X, s32 log2Y) {
  scaleDown<4>(src, srcWidth, srcHeight, srcPitch, dst, dstPitch, log2X, log2Y);
}

}  // namespace Rv
