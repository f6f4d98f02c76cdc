#pragma once
// The render flags of the menu objects' passes: one bit set handed to
// every pass and to every layer that draws through the flagged interface.
#include "rv/Types.h"

namespace QOMRenderFlags {
inline constexpr s32 kPrimary = 0x0001;             // draw the primary display
inline constexpr s32 kSecondary = 0x0002;           // draw the secondary display
inline constexpr s32 kScenePrimary = 0x0004;        // the menu scene on the primary display
inline constexpr s32 kSceneSecondary = 0x0008;      // the menu scene on the secondary display
inline constexpr s32 kPrimaryOnly = 0x0010;         // the secondary pass is skipped
inline constexpr s32 kPassPrimary = 0x0080;         // current pass: primary display
inline constexpr s32 kPassSecondary = 0x0100;       // current pass: secondary display
inline constexpr s32 kKeepFrameBuffer = 0x0200;     // no frame-buffer set-up, no post effect
inline constexpr s32 kPassAfterPost = 0x0800;       // current pass: after the post effect
inline constexpr s32 kClearPrimary = 0x1000;        // clear when preparing the primary display
inline constexpr s32 kClearBeforeAfterPost = 0x2000;  // clear before the after-post pass (glow on)
// The clear mask of the passes.
inline constexpr u32 kClearMask = 2;
}  // namespace QOMRenderFlags
