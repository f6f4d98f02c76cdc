#pragma once
// Power-of-two box filters for building mipmap levels: the output is
// (srcWidth >> log2X) by (srcHeight >> log2Y) pixels, each the rounded
// average of a 2^log2X by 2^log2Y block of source pixels per channel. Rows
// advance by the pitches (bytes).
#include "rv/Types.h"

namespace Rv {

void scaleDown_log_rgb888(const u8* src, s32 srcWidth, s32 srcHeight, s32 srcPitch, u8* dst, s32 dstPitch, s32 log2X,
                          s32 log2Y);
void scaleDown_log_rgba8888(const u8* src, s32 srcWidth, s32 srcHeight, s32 srcPitch, u8* dst, s32 dstPitch,
                            s32 log2X, s32 log2Y);

}  // namespace Rv
