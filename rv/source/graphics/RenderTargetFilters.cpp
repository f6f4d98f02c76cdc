/*
 * Runs image filters as a chain of shader passes, each drawn as one textured rectangle. An
 * appender takes the next slot, compiles and links the program for it, and stores tap offsets as
 * program parameters; filter() later begins that program, which sends the stored values, and
 * draws. Passes with only a fragment text share one vertex shader owned by the chain, so
 * initialize() has to run before they are added. A pass whose texts are refused keeps its slot but
 * has no program, so setting parameters on it returns false and drawing it does nothing.
 */
#include "rv/graphics/RenderTargetFilters.h"

#include "RenderTargetFilterTexts.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/Log.h"
#include "rv/Unreachable.h"

#include <cmath>

namespace Rv {

static Log log_filter(log_rv, "filter", logNotice);

namespace {

// N counts the terminating zero of the literal, which is not part of the shader text, so the array
// "ab" has N = 3 and gives 2.
template <s32 N>
constexpr s32 textSize(const char (&)[N]) {
  return N - 1;
}

// Builds the filter's program; on a refusal the filter stays empty.
void build(RenderTargetFilter& filter, const VertexShaderProgram* shared, const char* vertexText, s32 vertexSize,
           const char* fragmentText, s32 fragmentSize, const char* name) {
  GraphicsContext& context = *filter.m_context;
  bool ok = filter.m_fragment.create(context, fragmentText, fragmentSize, name);
  if (ok && shared) {
    // The program takes over the fragment shader only; the shared vertex shader stays with the
    // chain, and the filter's own m_vertex stays empty.
    ok = filter.m_program.createWithSharedVertex(*shared, filter.m_fragment);
  } else if (ok) {
    // On success both shaders move into the program, which leaves m_vertex and m_fragment empty.
    ok = filter.m_vertex.create(context, vertexText, vertexSize, name) &&
         filter.m_program.create(filter.m_vertex, filter.m_fragment);
  }
  // A failed link does not take the shaders over, so whatever did compile is still held by the
  // filter and is released here.
  if (!ok) {
    filter.m_vertex.destroy();
    filter.m_fragment.destroy();
    log_filter.write(logWarning, "Render-target filter %n refused: it draws nothing", name ? name : "");
  }
}

}  // namespace

// --- One filter.

void RenderTargetFilter::destroy() {
  m_program.destroy();
  m_vertex.destroy();
  m_fragment.destroy();
}

void RenderTargetFilter::filter(Graphics& graphics, float x, float y, float width, float height) {
  if (!hasProgram()) return;
  GraphicsContext& context = *graphics.m_context;
  const GlFunctions& gl = context.gl();
  m_program.begin();

  // The rectangle comes in as fractions of the target and is mapped from 0..1 to clip space -1..1.
  // With x = 0.25 and width = 0.5, x0 is -0.5 and x1 is 0.5.
  const float x0 = 2.0f * x - 1.0f;
  const float y0 = 2.0f * y - 1.0f;
  const float x1 = x0 + 2.0f * width;
  const float y1 = y0 + 2.0f * height;
  float vertices[16];
  const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
  for (s32 i = 0; i < 4; ++i) {
    vertices[i * 4 + 0] = corners[i][0];
    vertices[i * 4 + 1] = corners[i][1];
    // The texture coordinate is the clip position mapped back to 0..1, so a partial rectangle
    // reads the same part of the source that it covers in the target: -0.5 gives 0.25.
    vertices[i * 4 + 2] = corners[i][0] * 0.5f + 0.5f;
    vertices[i * 4 + 3] = corners[i][1] * 0.5f + 0.5f;
  }

  context.setDepthTestEnabled(false);
  context.setBlendEnabled(false);
  context.setFaceCulling_(FaceCulling::None);

  // Client memory: no array buffer may be bound.
  gl.bindBuffer(GL_ARRAY_BUFFER, 0);
  // Four floats per vertex make the stride of 16 bytes, position first and texture coordinate
  // after it. GL reads this array during the draw call, so it has to stay alive until then.
  gl.vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, vertices);
  gl.vertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 16, vertices + 2);
  // Bits 0 and 2 stand for the two attribute locations set up above.
  graphics.setVertexAttribArrayEnable(0x5);
  gl.drawArrays(GL_TRIANGLE_STRIP, 0, 4);
  graphics.setVertexAttribArrayEnable(0);
  m_program.end();

  // The program bound its textures on units 0 and up; other drawing binds
  // through the helper on unit 0.
  if (m_program.textureParameterCount() > 1) gl.activeTexture(GL_TEXTURE0);
  graphics.setTexture(nullptr);
}

// --- The chain.

void RenderTargetFilters::initialize(GraphicsContext& context) {
  m_context = &context;
  if (!m_vertex.create(context, filterTexts::kVertex, textSize(filterTexts::kVertex), "filter vertex"))
    log_filter.write(logError, "The filter vertex text does not compile: every filter is refused");
}

RenderTargetFilter& RenderTargetFilters::append() {
  if (m_count == kMaxFilters) unreachable("render-target filter chain is full");
  RenderTargetFilter& filter = m_filters[m_count++];
  // The slot may have been used before, so anything it still holds is released before it is handed
  // out.
  filter.destroy();
  filter.m_context = m_context;
  filter.m_filters = this;
  return filter;
}

RenderTargetFilter& RenderTargetFilters::add(const char* fragmentText, s32 size, const char* name) {
  RenderTargetFilter& filter = append();
  // The slot is taken even when nothing can be built, so the positions of later filters do not
  // depend on whether this one succeeded.
  if (m_context && m_vertex.m_shader) build(filter, &m_vertex, nullptr, 0, fragmentText, size, name);
  return filter;
}

RenderTargetFilter& RenderTargetFilters::add(const char* vertexText, s32 vertexSize, const char* fragmentText,
                                             s32 fragmentSize, const char* name) {
  RenderTargetFilter& filter = append();
  if (m_context) build(filter, nullptr, vertexText, vertexSize, fragmentText, fragmentSize, name);
  return filter;
}

RenderTargetFilter& RenderTargetFilters::addEmpty() {
  RenderTargetFilter& filter = append();
  filter.m_filters = nullptr;
  return filter;
}

void RenderTargetFilters::removeLast() {
  if (m_count == 0) return;
  RenderTargetFilter& filter = m_filters[--m_count];
  filter.destroy();
  filter.m_filters = nullptr;
}

void RenderTargetFilters::destroy() {
  // Slots from m_count up need no work, since removeLast() has already emptied those it gave back.
  for (s32 i = 0; i < m_count; ++i) {
    m_filters[i].destroy();
    m_filters[i].m_filters = nullptr;
  }
  m_count = 0;
  m_vertex.destroy();
}

// --- Appenders.

RenderTargetFilter& addNone(RenderTargetFilters& filters) {
  return filters.add(filterTexts::kNone, textSize(filterTexts::kNone), "none");
}

RenderTargetFilter& addEmpty(RenderTargetFilters& filters) { return filters.addEmpty(); }

RenderTargetFilter& addBoxFilter_2x2(RenderTargetFilters& filters, float dx, float dy) {
  RenderTargetFilter& filter = filters.add(filterTexts::kUni4, textSize(filterTexts::kUni4), "uni4");
  // The four taps are (±dx, ±dy), packed two to a vector as xy and zw.
  filter.program().setParameterw("delta0", -dx, -dy, dx, -dy);
  filter.program().setParameterw("delta1", -dx, dy, dx, dy);
  return filter;
}

RenderTargetFilter& addBoxFilter_4x4(RenderTargetFilters& filters, float dx, float dy) {
  RenderTargetFilter& filter = filters.add(filterTexts::kUni16Vertex, textSize(filterTexts::kUni16Vertex),
                                           filterTexts::kUni16Fragment, textSize(filterTexts::kUni16Fragment),
                                           "uni16_2");
  static const char* const names[8] = {"delta0", "delta1", "delta2", "delta3",
                                       "delta4", "delta5", "delta6", "delta7"};
  // Each row offset appears twice because one vector holds two of the four taps in a row: even i
  // gives -3dx and -dx, odd i gives 3dx and dx. With dx at half a texel the taps lie at -1.5,
  // -0.5, 0.5 and 1.5 texels.
  static const float rows[8] = {-3, -3, -1, -1, 1, 1, 3, 3};
  for (s32 i = 0; i < 8; ++i) {
    const float x1 = (i & 1) ? 3 * dx : -3 * dx;
    const float x2 = (i & 1) ? dx : -dx;
    const float y = rows[i] * dy;
    filter.program().setParameterw(names[i], x1, y, x2, y);
  }
  return filter;
}

RenderTargetFilter& addGaussianBlur_sep15x15(RenderTargetFilters& filters) {
  // The returned filter is the first of two; the second sits in the next slot. Neither has offsets
  // or weights yet, so the caller sets them on both.
  RenderTargetFilter& horizontal = filters.add(filterTexts::kS15tap, textSize(filterTexts::kS15tap), "s15tap");
  filters.add(filterTexts::kS15tap, textSize(filterTexts::kS15tap), "s15tap");
  return horizontal;
}

void setBlurHorizontalDeltas_s15tap(RenderTargetFilter& filter, float step) {
  ShaderProgram& p = filter.program();
  // The shader mirrors each offset about the centre, so 1 to 7 steps cover 14 taps besides the
  // centre one; the last pair only fills the vector.
  p.setParameterw("delta0", step, 0, 2 * step, 0);
  p.setParameterw("delta1", 3 * step, 0, 4 * step, 0);
  p.setParameterw("delta2", 5 * step, 0, 6 * step, 0);
  p.setParameterw("delta3", 7 * step, 0, 8 * step, 0);
}

void setBlurVerticalDeltas_s15tap(RenderTargetFilter& filter, float step) {
  ShaderProgram& p = filter.program();
  p.setParameterw("delta0", 0, step, 0, 2 * step);
  p.setParameterw("delta1", 0, 3 * step, 0, 4 * step);
  p.setParameterw("delta2", 0, 5 * step, 0, 6 * step);
  p.setParameterw("delta3", 0, 7 * step, 0, 8 * step);
}

void gaussianWeights_s15tap(float sigma, float amount, float weights[8]) {
  // These are -k*k/2 for k = 1 to 7, so dividing by sigma squared gives the Gaussian exponent at k
  // steps from the centre.
  static const float exponents[7] = {-0.5f, -2.0f, -4.5f, -8.0f, -12.5f, -18.0f, -24.5f};
  const float s2 = sigma * sigma;
  float g[7];
  float sum = 0;
  for (s32 k = 0; k < 7; ++k) {
    g[k] = std::exp(exponents[k] / s2);
    sum += g[k];
  }
  // Side weights count twice because each serves a mirrored pair, so all 15 taps add up to amount.
  // With sigma = 1 and amount = 1 the sum is about 0.753, the centre weight 0.399 and its
  // neighbours 0.242.
  const float n = amount / (1.0f + 2.0f * sum);
  weights[0] = n;
  for (s32 k = 0; k < 7; ++k) weights[k + 1] = g[k] * n;
}

void setGaussianBlurSigma_s15tap(RenderTargetFilter& filter, float sigma, float amount) {
  float w[8];
  gaussianWeights_s15tap(sigma, amount, w);
  filter.program().setParameterw("weights0", w[0], w[1], w[2], w[3]);
  filter.program().setParameterw("weights1", w[4], w[5], w[6], w[7]);
}

}  // namespace Rv
