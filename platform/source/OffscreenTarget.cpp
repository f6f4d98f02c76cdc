/*
 * Keeps a picture in a colour texture with a 16-bit depth buffer beside it, and copies it back to
 * memory as RGBA rows from the top down. create() builds the three GL objects, bind() makes them
 * the drawing target and readPixels() fetches the result. The context that was current in create()
 * must be current for the later calls too, the destructor included, because the stored names mean
 * nothing elsewhere. create() and readPixels() put back the bindings they change, while bind()
 * leaves its own in place.
 */
#include "platform/OffscreenTarget.h"

#include <GLES2/gl2.h>

namespace Rv::Platform {

OffscreenTarget::~OffscreenTarget() { destroy(); }

bool OffscreenTarget::create(s32 width, s32 height) {
  destroy();
  // The product is taken in 64 bits because valid sides can overflow s32: 32768 x 16384 x 4 is
  // 2^31, one more than the limit, and is refused.
  if (width <= 0 || height <= 0 || s64(width) * s64(height) * 4 > 0x7FFFFFFF) return false;
  GLint maxRenderbuffer = 0;
  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  // Without a current context both limits read as 0.
  const GLint limit = maxRenderbuffer < maxTexture ? maxRenderbuffer : maxTexture;
  if (width > limit || height > limit) return false;

  // Saved before the first bind below, so that a caller in the middle of drawing finds its own
  // objects bound again.
  GLint oldFrameBuffer = 0, oldRenderbuffer = 0, oldTexture = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFrameBuffer);
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderbuffer);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);

  GLuint colour = 0, depth = 0, frameBuffer = 0;
  glGenTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, colour);
  // No mipmaps and edge clamping: required for sizes that are not powers of
  // two, and what a frame needs anyway.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);

  glGenFramebuffers(1, &frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  // The check looks at the bound frame buffer, so it has to come before the old bindings return.
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(oldFrameBuffer));
  glBindRenderbuffer(GL_RENDERBUFFER, GLuint(oldRenderbuffer));
  glBindTexture(GL_TEXTURE_2D, GLuint(oldTexture));

  // The names are stored even when the frame buffer is incomplete, so that destroy() can free
  // whatever was made.
  m_frameBuffer = frameBuffer;
  m_colour = colour;
  m_depth = depth;
  m_size = Size{width, height};
  if (!complete || frameBuffer == 0) {
    destroy();
    return false;
  }
  return true;
}

void OffscreenTarget::destroy() {
  // A zero name means there is nothing to delete. Repeated calls, and calls on a target that was
  // never created, therefore make no GL calls.
  if (m_frameBuffer) {
    GLuint name = m_frameBuffer;
    glDeleteFramebuffers(1, &name);
  }
  if (m_depth) {
    GLuint name = m_depth;
    glDeleteRenderbuffers(1, &name);
  }
  if (m_colour) {
    GLuint name = m_colour;
    glDeleteTextures(1, &name);
  }
  m_frameBuffer = m_colour = m_depth = 0;
  m_size = Size();
}

void OffscreenTarget::bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
  // The viewport is not put back later; whoever draws to another target next sets its own.
  glViewport(0, 0, m_size.width, m_size.height);
}

bool OffscreenTarget::readPixels(StaticArray<u8> out) const {
  if (!isCreated()) return false;
  const s64 rowBytes = s64(m_size.width) * 4;
  const s64 bytes = rowBytes * m_size.height;
  if (s64(out.count()) < bytes || !out.items()) return false;

  GLint oldFrameBuffer = 0, oldAlignment = 4;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFrameBuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &oldAlignment);
  glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
  // Rows of width * 4 bytes need no padding at this alignment. With 8, a width of 3 would pad each
  // 12-byte row to 16 and write past the size checked above.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // Errors left by earlier GL calls are dropped, so that the check after the read speaks for this
  // read alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  glReadPixels(0, 0, m_size.width, m_size.height, GL_RGBA, GL_UNSIGNED_BYTE, out.items());
  const bool ok = glGetError() == GL_NO_ERROR;
  glPixelStorei(GL_PACK_ALIGNMENT, oldAlignment);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(oldFrameBuffer));
  if (!ok) return false;

  // OpenGL's first row is the bottom one.
  u8* top = out.items();
  // Rows are swapped from both ends towards the middle. With 3 rows of 8 bytes, bottom starts at
  // 16; after one swap both pointers are at 8 and the middle row stays.
  u8* bottom = out.items() + bytes - rowBytes;
  for (; top < bottom; top += rowBytes, bottom -= rowBytes) {
    for (s64 i = 0; i < rowBytes; ++i) {
      const u8 t = top[i];
      top[i] = bottom[i];
      bottom[i] = t;
    }
  }
  return true;
}

bool OffscreenTarget::readPixels(DynamicArray<u8>& out) const {
  if (!isCreated()) {
    out.removeAll();
    return false;
  }
  // The product fits s32 because create() refuses larger sizes. A failed read empties the array
  // again, so no half-filled picture is left.
  out.resize(m_size.width * m_size.height * 4);
  if (readPixels(StaticArray<u8>(out))) return true;
  out.removeAll();
  return false;
}

}  // namespace Rv::Platform
