#pragma once
// The OpenGL ES 2.0 context that the rendering layer draws with, behind one
// interface for its two back ends: a window (WindowGlContext) and a headless
// context for tests and screenshots (HeadlessGlContext).
//
// The game never draws into the window's own frame buffer: it renders into
// an OffscreenTarget of the size it chooses (usually drawableSize()), and
// present() shows that target.
#include "rv/Types.h"

namespace Rv::Platform {

class OffscreenTarget;

// A size in pixels.
struct Size {
  s32 width = 0;
  s32 height = 0;

  constexpr bool operator==(const Size&) const = default;
};

class GlContext {
 public:
  GlContext() = default;
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;
  virtual ~GlContext() = default;

  // True between a successful open and close.
  virtual bool isOpen() const = 0;

  // Makes the context current on the calling thread. False when it is not
  // open or the system refuses.
  virtual bool makeCurrent() = 0;

  // Shows a finished frame. The window draws the target's colour scaled to
  // its whole drawable and swaps buffers; the headless context only flushes.
  // The OpenGL state that the caller set (frame buffer binding, program,
  // buffers, textures, viewport, capabilities, vertex attribute 0) is the
  // same afterwards. False when the context is not open or the target has
  // no colour.
  virtual bool present(const OffscreenTarget& frame) = 0;

  // The size in pixels of what present() fills: the window's drawable, or
  // the size a headless context was opened with.
  virtual Size drawableSize() const = 0;
};

}  // namespace Rv::Platform
