/*
 * Builds GL frame buffers with an optional colour texture and an optional depth renderbuffer, and
 * lets the graphics context bind, create and delete them. A format of -1 marks an attachment as
 * absent. Both attachments are bitmaps entered in the repository, and their GL names live in the
 * context's bitmap manager nodes. Initialising records the context, which resizing and destruction
 * rely on later.
 */
#include "rv/graphics/FrameBuffer.h"

#include "rv/graphics/BitmapManager.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/Log.h"

namespace Rv {

FrameBuffer::FrameBuffer() {
  // By-value members: this reference keeps the registry's release from
  // ever deleting them.
  m_colour.addReference();
  m_depth.addReference();
  bitmapRepository.add(m_colour, true);
  bitmapRepository.add(m_depth, true);
}

FrameBuffer::~FrameBuffer() {
  // No context means initialize() never ran and there is nothing in GL to free. Otherwise the
  // context has to be current first, because GL deletes act on the current context.
  if (m_context) {
    m_context->makeCurrent();
    releaseObjects();
  }
  bitmapRepository.remove(m_colour);
  bitmapRepository.remove(m_depth);
}

u32 FrameBuffer::colourTexture() const {
  return m_context && m_colourFormat != -1 ? m_context->bitmapManager().node(m_colour.m_index).m_glTexture : 0;
}

u32 FrameBuffer::depthRenderbuffer() const {
  return m_context && m_depthFormat != -1 ? m_context->bitmapManager().node(m_depth.m_index).m_glTexture : 0;
}

bool FrameBuffer::initialize(GraphicsContext& context, const FrameBufferConfig& config) {
  const GlFunctions& gl = context.gl();
  m_context = &context;
  m_width = config.width;
  m_height = config.height;
  m_colourFormat = config.colourFormat;
  m_depthFormat = config.depthFormat;
  GLuint frameBuffer = 0;
  gl.genFramebuffers(1, &frameBuffer);
  m_frameBuffer = frameBuffer;
  // The attachment calls below act on whichever frame buffer is bound, so this must precede them.
  gl.bindFramebuffer(GL_FRAMEBUFFER, frameBuffer);

  if (config.colourFormat != -1) {
    m_colour.m_width = config.width;
    m_colour.m_height = config.height;
    m_colour.m_nMipmaps = 1;
    m_colour.m_format = PixelFormat::R8G8B8A8;
    m_colour.createOn(context);
    // Only valid after createOn(), since the name is read back from the bitmap's node.
    const GLuint texture = colourTexture();
    gl.bindTexture(GL_TEXTURE_2D, texture);
    // GL's default minifying filter expects mipmaps, which this one-level texture does not have.
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  }
  if (config.depthFormat != -1) {
    m_depth.m_width = config.width;
    m_depth.m_height = config.height;
    m_depth.m_nMipmaps = 1;
    m_depth.m_format = pixelFormat(config.depthFormat);
    GLuint depth = 0;
    gl.genRenderbuffers(1, &depth);
    gl.bindRenderbuffer(GL_RENDERBUFFER, depth);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, config.width, config.height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    // The renderbuffer name goes into the field that textures use, where depthRenderbuffer() and
    // releaseObjects() look for it.
    context.bitmapManager().node(m_depth.m_index).m_glTexture = depth;
  }
  m_status = gl.checkFramebufferStatus(GL_FRAMEBUFFER);
  // With neither attachment GL reports the buffer as incomplete as well; that case returns false
  // without a log entry.
  if (!isComplete() && (config.colourFormat != -1 || config.depthFormat != -1)) {
    log_rv.write(logWarning, "frame buffer %nx%n (colour %n, depth %n) is incomplete: status %n", config.width,
                 config.height, config.colourFormat, config.depthFormat, s32(m_status));
  }
  return isComplete();
}

// Needs m_context set and current. The depth buffer was made with direct GL calls, so it is
// deleted the same way, while the colour bitmap removes itself. Names are zeroed so that a second
// release does not delete them again.
void FrameBuffer::releaseObjects() {
  const GlFunctions& gl = m_context->gl();
  GLuint frameBuffer = m_frameBuffer;
  if (frameBuffer) gl.deleteFramebuffers(1, &frameBuffer);
  m_frameBuffer = 0;
  if (m_colourFormat != -1) m_colour.removeFrom(*m_context);
  if (m_depthFormat != -1) {
    BitmapManager::Node& node = m_context->bitmapManager().node(m_depth.m_index);
    GLuint depth = node.m_glTexture;
    if (depth) gl.deleteRenderbuffers(1, &depth);
    node.m_glTexture = 0;
  }
}

// Recreates everything at the new size with the stored formats, which releaseObjects() leaves
// untouched. Returns false if the buffer was never initialised.
bool FrameBuffer::resize(int width, int height) {
  if (!m_context) return false;
  releaseObjects();
  FrameBufferConfig config;
  config.width = width;
  config.height = height;
  config.colourFormat = m_colourFormat;
  config.depthFormat = m_depthFormat;
  return initialize(*m_context, config);
}

void GraphicsContext::setFrameBuffer(FrameBuffer& frameBuffer) {
  m_currentFrameBuffer = &frameBuffer;
  m_gl->bindFramebuffer(GL_FRAMEBUFFER, frameBuffer.m_frameBuffer);
}

// The object is returned even when it is incomplete. It stays allocated until removeFrameBuffer()
// deletes it.
FrameBuffer* GraphicsContext::addFrameBuffer(const FrameBufferConfig& config) {
  makeCurrent();
  FrameBuffer* frameBuffer = new FrameBuffer;
  frameBuffer->initialize(*this, config);
  return frameBuffer;
}

void GraphicsContext::removeFrameBuffer(FrameBuffer& frameBuffer) {
  // With the pointer cleared, applyViewport() falls back to the display height instead of reading
  // a deleted object.
  if (m_currentFrameBuffer == &frameBuffer) m_currentFrameBuffer = nullptr;
  delete &frameBuffer;
}

}  // namespace Rv
