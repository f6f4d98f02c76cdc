#pragma once
// The frame buffer the game renders into: an OpenGL frame buffer object with
// an RGBA8 colour texture and a 16-bit depth renderbuffer. present() shows
// it; a screenshot reads it back.
//
// Every operation works on the OpenGL context that is current on the calling
// thread, which must be the one the target was created on.
#include "platform/GlContext.h"
#include "rv/DynamicArray.h"
#include "rv/StaticArray.h"
#include "rv/Types.h"

namespace Rv::Platform {

class OffscreenTarget {
 public:
  OffscreenTarget() = default;
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;
  // Frees the OpenGL objects (see destroy).
  ~OffscreenTarget();

  // Makes the frame buffer at the given size, replacing any earlier one.
  // False when the size is not positive or beyond the context's limits, or
  // the frame buffer is incomplete; the target is then empty. The bindings
  // of GL_FRAMEBUFFER, GL_RENDERBUFFER and the active unit's GL_TEXTURE_2D
  // are left as they were.
  bool create(s32 width, s32 height);
  bool resize(s32 width, s32 height) { return create(width, height); }
  // Deletes the OpenGL objects; needs the context current (without one the
  // objects go with the context).
  void destroy();

  bool isCreated() const { return m_frameBuffer != 0; }

  // Binds the frame buffer to GL_FRAMEBUFFER and sets the viewport to the
  // whole target.
  void bind() const;

  // Reads the colour as RGBA8 rows from the top row down (width * height * 4
  // bytes). The GL_FRAMEBUFFER binding and pack alignment are left as they
  // were; pending OpenGL errors are cleared. False when the target is empty,
  // the output is too small or the read fails.
  bool readPixels(StaticArray<u8> out) const;
  // The same into an array sized to fit.
  bool readPixels(DynamicArray<u8>& out) const;

  s32 width() const { return m_size.width; }
  s32 height() const { return m_size.height; }
  Size size() const { return m_size; }

  // OpenGL names, 0 when empty.
  u32 frameBuffer() const { return m_frameBuffer; }
  u32 colourTexture() const { return m_colour; }
  u32 depthRenderbuffer() const { return m_depth; }

 private:
  Size m_size;
  u32 m_frameBuffer = 0;
  u32 m_colour = 0;
  u32 m_depth = 0;
};

}  // namespace Rv::Platform
