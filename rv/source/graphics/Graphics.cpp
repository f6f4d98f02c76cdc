/*
 * Holds drawing state such as viewport, matrices, culling and texture, and passes it on to GL
 * through the context; it also lays out vertices for the streamer. lock() makes the context
 * current and has to come before the other GL calls when another Graphics was active. Camera and
 * model changes both rebuild the model-view matrix and set bit 0 of m_changed.
 */
#include "rv/graphics/Graphics.h"

#include "rv/graphics/Display.h"
#include "rv/graphics/FrameBuffer.h"
#include "rv/graphics/Frustum.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/RenderNode.h"
#include "rv/graphics/Texture.h"

namespace Rv {

Graphics* Graphics::m_activeGraphics = nullptr;

// --- Streamer.

void SimpleGraphicsStreamer::begin(bool flag, u32 format) {
  m_flag = flag;
  m_format = format;
  m_position = m_normal = m_texCoord0 = nullptr;
  m_color = nullptr;
  // Chosen fields are packed in a fixed order and the others stay null. Position, colour and
  // texture coordinates land at offsets 0, 12 and 16, with a stride of 24.
  s32 offset = 0;
  if (format & kPosition) {
    m_position = reinterpret_cast<float*>(m_staging + offset);
    offset += 12;
  }
  if (format & kNormal) {
    m_normal = reinterpret_cast<float*>(m_staging + offset);
    offset += 12;
  }
  if (format & kColor) {
    m_color = reinterpret_cast<ColorRgba4u8*>(m_staging + offset);
    offset += 4;
  }
  if (format & kTexCoord0) {
    m_texCoord0 = reinterpret_cast<float*>(m_staging + offset);
    offset += 8;
  }
  m_stride = offset;
  m_count = 0;
  m_indices.removeAll();
}

// --- Graphics.

FaceCulling mirroredFaceCulling(FaceCulling culling, const Matrix_float& mv) {
  // Rows of the 3x3 part (the determinant is that of the transpose too).
  auto e = [&](int r, int c) { return mv.get(r, c); };
  const float d = e(2, 0) * (e(0, 1) * e(1, 2) - e(0, 2) * e(1, 1)) +
                  e(2, 1) * (e(0, 2) * e(1, 0) - e(0, 0) * e(1, 2)) +
                  e(2, 2) * (e(0, 0) * e(1, 1) - e(0, 1) * e(1, 0));
  // A negative determinant means the matrix mirrors and so reverses triangle winding. Written this
  // way, a NaN also leaves the culling unchanged.
  if (!(d < 0.0f)) return culling;
  const u32 c = static_cast<u32>(culling);
  // Swaps the two low bits: 1 and 2 trade places, while 0 and 3 stay as they are.
  return static_cast<FaceCulling>(((c << 1) | (c >> 1)) & 3);
}

Graphics::Graphics(GraphicsContext& context) : m_context(&context) {
  m_viewportWidth = context.display().width;
  m_viewportHeight = context.display().height;
}

void Graphics::lock() {
  if (m_activeGraphics != this) {
    m_context->makeCurrent();
    m_activeGraphics = this;
    // The defaults are set once per object, not on each switch back to it.
    if (!m_defaultsSet) {
      const GlFunctions& gl = m_context->gl();
      gl.disable(GL_CULL_FACE);
      gl.disable(GL_BLEND);
      gl.depthFunc(GL_LEQUAL);
      m_shaderMode = 1;
      gl.blendFunc(GL_SRC_ALPHA, GL_ZERO);
      m_defaultsSet = true;
    }
  }
  applyViewport();
}

void Graphics::applyViewport() {
  const FrameBuffer* target = m_context->currentFrameBuffer();
  const int height = target ? target->m_height : m_context->display().height;
  // GL measures y from the bottom edge, while m_viewportY counts from the top. On a target 480
  // high, y = 10 and height 100 give 370.
  m_context->gl().viewport(m_viewportX, height - m_viewportY - m_viewportHeight, m_viewportWidth, m_viewportHeight);
}

void Graphics::setViewport(int x, int y, int width, int height) {
  m_viewportX = x;
  m_viewportY = y;
  m_viewportWidth = width;
  m_viewportHeight = height;
  applyViewport();
}

void Graphics::setCamera(const Fp::RenderCamera& camera) {
  m_cameraWorld = camera.renderWorldMatrix();
  m_view = camera.renderInverseWorldMatrix();
  // Only a pointer is kept, so the frustum must outlive its use here.
  m_frustum = &camera.frustum();
  m_frustum->load_openGl(m_projection);
  multiply(m_modelView, m_view, m_model);
  m_changed |= 1;
}

void Graphics::setModelMatrix(const Matrix_float& model) {
  m_model = model;
  multiply(m_modelView, m_view, m_model);
  m_changed |= 1;
  // Mirroring depends on the model-view matrix, so the GL culling is worked out again whenever the
  // model changes.
  applyFaceCulling();
}

void Graphics::setFaceCulling(FaceCulling culling) {
  if (culling == m_faceCulling) return;
  m_faceCulling = culling;
  applyFaceCulling();
}

void Graphics::applyFaceCulling() { m_context->setFaceCulling_(mirroredFaceCulling(m_faceCulling, m_modelView)); }

void Graphics::setTexture(const Texture* texture) {
  if (texture == m_texture) return;
  m_texture = texture;
  // Null is only recorded; the previous GL binding stays in place.
  if (!texture) return;
  const u32 name = texture->m_index >= 0 ? m_context->bitmapManager().node(texture->m_index).m_glTexture : 0;
  m_context->gl().bindTexture(GL_TEXTURE_2D, name);
}

void Graphics::clear(u32 mask) {
  GLbitfield bits = 0;
  if (mask & 1) bits |= GL_COLOR_BUFFER_BIT;
  if (mask & 2) bits |= GL_DEPTH_BUFFER_BIT;
  if (mask & 4) bits |= GL_STENCIL_BUFFER_BIT;
  const GlFunctions& gl = m_context->gl();
  bool restoreDepthMask = false;
  if (mask & 2) {
    // GL skips the depth clear while depth writes are off, so they are switched on for the clear
    // and then restored.
    GLboolean writes = GL_TRUE;
    gl.getBooleanv(GL_DEPTH_WRITEMASK, &writes);
    if (!writes) {
      gl.depthMask(GL_TRUE);
      restoreDepthMask = true;
    }
  }
  gl.clear(bits);
  if (restoreDepthMask) gl.depthMask(GL_FALSE);
}

void Graphics::setClearColor(ColorRgba4u8 color) {
  constexpr float k = 1.0f / 255.0f;
  m_context->gl().clearColor(color.red * k, color.green * k, color.blue * k, color.alpha * k);
}

}  // namespace Rv
