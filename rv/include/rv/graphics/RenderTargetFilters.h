#pragma once
// Render-target filters: one-pass image filters drawn as a quad over the
// bound target (copy, 2x2 and 4x4 box averages, a 15-tap Gaussian blur,
// and the passes of the glow post effect). A chain shares one vertex
// program built from the filter vertex text; each filter links it (or a
// vertex text of its own) with its fragment text, and its Rv::ShaderProgram
// keeps the uniforms and sampler bindings that filter() uploads.
//
// A text the context does not compile leaves its filter without a program:
// the compiler's message is logged, the filter keeps its place in the chain
// and draws nothing.
//
// Main thread only, with the context current.
#include "rv/graphics/ShaderProgram.h"
#include "rv/Types.h"

namespace Rv {

class Graphics;
class GraphicsContext;
class RenderTargetFilters;

class RenderTargetFilter {
 public:
  RenderTargetFilter() = default;
  // Deletes nothing: the chain's destroy() releases the programs.
  ~RenderTargetFilter() = default;
  RenderTargetFilter(const RenderTargetFilter&) = delete;
  RenderTargetFilter& operator=(const RenderTargetFilter&) = delete;

  // Draws one pass over the part (x, y, width, height) of the bound target
  // in units of the target (0 to 1 from its bottom-left corner); texture
  // coordinates cover the same part of the sampled textures. Depth test and
  // blending go off and culling to none through the context's cache; the
  // attribute arrays are disabled again, texture unit 0 is made active and
  // the drawing helper forgets its bound texture. Without a program
  // nothing happens.
  void filter(Graphics& graphics, float x, float y, float width, float height);

  bool hasProgram() const { return m_program.program() != 0; }
  ShaderProgram& program() { return m_program; }
  const ShaderProgram& program() const { return m_program; }

  // Deletes the programs; the filter is then empty.
  void destroy();

  GraphicsContext* m_context = nullptr;
  // The chain the filter belongs to; null for an empty filter.
  RenderTargetFilters* m_filters = nullptr;
  VertexShaderProgram m_vertex;
  FragmentShaderProgram m_fragment;
  ShaderProgram m_program;
};

class RenderTargetFilters {
 public:
  static constexpr s32 kMaxFilters = 16;

  RenderTargetFilters() = default;
  ~RenderTargetFilters() { destroy(); }
  RenderTargetFilters(const RenderTargetFilters&) = delete;
  RenderTargetFilters& operator=(const RenderTargetFilters&) = delete;

  // Remembers the context and builds the shared vertex program.
  void initialize(GraphicsContext& context);

  // Appends a filter linking the shared vertex program with the fragment
  // text (`size` bytes); `name` names the text in messages. Appending a
  // 17th filter stops the program (no chain needs that many).
  RenderTargetFilter& add(const char* fragmentText, s32 size, const char* name);
  // Appends a filter with a vertex text of its own.
  RenderTargetFilter& add(const char* vertexText, s32 vertexSize, const char* fragmentText, s32 fragmentSize,
                          const char* name);
  // Appends a filter with no programs.
  RenderTargetFilter& addEmpty();

  // Takes back the filter appended last (to put another in its place).
  void removeLast();

  // Destroys every filter in order and the shared vertex program and
  // empties the chain; the context is kept for initialize to be called
  // again.
  void destroy();

  s32 count() const { return m_count; }
  RenderTargetFilter& operator[](s32 i) { return m_filters[i]; }
  const RenderTargetFilter& operator[](s32 i) const { return m_filters[i]; }
  GraphicsContext* context() const { return m_context; }
  const VertexShaderProgram& sharedVertex() const { return m_vertex; }

 private:
  RenderTargetFilter& append();

  GraphicsContext* m_context = nullptr;
  VertexShaderProgram m_vertex;
  RenderTargetFilter m_filters[kMaxFilters];
  s32 m_count = 0;
};

// Appenders of one filter each (two for the blur). They return the new
// filter (the horizontal one for the blur).
RenderTargetFilter& addNone(RenderTargetFilters& filters);
RenderTargetFilter& addEmpty(RenderTargetFilters& filters);
// The mean of 4 taps: "delta0" = (-dx, -dy, dx, -dy), "delta1" = (-dx, dy,
// dx, dy). With linear filtering and steps of one source texel from the
// centre of an output pixel a quarter of the source's size, each tap falls
// on a texel corner and the output is the mean of a 4x4 block.
RenderTargetFilter& addBoxFilter_2x2(RenderTargetFilters& filters, float dx, float dy);
// 16 taps at x offsets -3dx, -dx, dx, 3dx and y offsets -3dy, -dy, dy, 3dy,
// averaged; with linear filtering each tap already averages a 2x2 block.
RenderTargetFilter& addBoxFilter_4x4(RenderTargetFilters& filters, float dx, float dy);
RenderTargetFilter& addGaussianBlur_sep15x15(RenderTargetFilters& filters);

// Offsets 1 to 8 steps along x (or y) for the 15-tap filter.
void setBlurHorizontalDeltas_s15tap(RenderTargetFilter& filter, float step);
void setBlurVerticalDeltas_s15tap(RenderTargetFilter& filter, float step);
// Gaussian weights over the 15 taps, summing to `amount`.
void setGaussianBlurSigma_s15tap(RenderTargetFilter& filter, float sigma, float amount);
// The same weights as values: centre, then taps 1 to 7 ("weights0" then
// "weights1").
void gaussianWeights_s15tap(float sigma, float amount, float weights[8]);

}  // namespace Rv
