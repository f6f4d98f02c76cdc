#pragma once
// Rv::PostEffect_Glow: the glow post effect. The scene is drawn into a
// full-size image; calculate() shrinks it to 1/glowDownScale of the size by
// repeated bilinear halving, keeps what is brighter than glowThreshold and
// blurs that with a separable 15-tap Gaussian; apply() draws the image
// plus the glow onto the bound target.
//
// Buffer slots: 0 holds the full-size source when the effect owns it
// (OwnSource 1) and is empty otherwise; 1 and 2 are the two glow buffers at
// the reduced size; the halving chain (width / 2, width / 4, ... while
// below the downscale) follows from m_firstChainBuffer.
//
// Types: 0 adds the glow to the image (with the amounts), 1 halves the
// threshold and doubles both amounts, 2 and 3 composite with depth edges:
// where the linear depth bends by more than zThreshold (type 2 either way,
// type 3 only into a hollow, towards the far side) the image darkens, and
// the result is graded (contrast, tint, brightness, saturation, gamma).
// apply() samples the depth with edge clamping; without a depth texture
// (and always for "DofTextureSampler", which nothing else feeds) it binds
// a 1x1 (0, 0, 0, 0) texture that initialize() makes for these types, so
// the depth is constant (no edges) and the image is not blended. A
// composite the context does not compile is logged and gives type 0.
//
// The configuration section "pe" tunes the effect (setConfig); a change of
// "type" or "glowDownScale" rebuilds buffers and filters. The downscale is
// kept within 1 to 16.
//
// Main thread only, with the context current.
#include "rv/graphics/PlaneTexture.h"
#include "rv/graphics/RenderTargetFilters.h"
#include "rv/Types.h"

namespace Rv {

class Config;
class FrameBuffer;
class Graphics;
class GraphicsContext;
class Texture;

namespace Fp {
class RenderCamera;
}

class PostEffect_Glow {
 public:
  enum Type : s32 { kGlow = 0, kGlowDoubled = 1, kDepthEdgeGlow = 2, kDepthEdgeGlowSigned = 3 };
  enum OwnSource : s32 { kExternalSource = 0, kOwnSource = 1 };

  static constexpr s32 kMaxFrameBuffers = 10;
  static constexpr s32 kMaxUserTextures = 8;
  static constexpr s32 kMinDownScale = 1;
  static constexpr s32 kMaxDownScale = 16;
  // Colour and depth format codes of the buffers.
  static constexpr int kColourFormat = 31;
  static constexpr int kDepthFormat = 87;

  PostEffect_Glow();
  ~PostEffect_Glow() { destroy(); }
  PostEffect_Glow(const PostEffect_Glow&) = delete;
  PostEffect_Glow& operator=(const PostEffect_Glow&) = delete;

  // Builds buffers and filters for a width x height frame. The downscale is
  // clamped to 1..16. An effect that is initialized already is destroyed
  // first. The context's recorded target is bound again afterwards.
  void initialize(GraphicsContext& context, int width, int height, int downScale, Type type, OwnSource own);
  // Reads the keys of a "pe" section; a change of type or downscale on an
  // initialized effect rebuilds it at the stored size, keeping slot 0's
  // ownership.
  void setConfig(const Config& config);
  // Renders the glow of `source` into the glow buffer, which stays bound;
  // the helper's viewport is restored. The camera (may be null) gives the
  // near and far distances of types 2 and 3. The last argument is not read.
  void calculate(Graphics& graphics, const Fp::RenderCamera* camera, PlaneTexture& source, PlaneTexture* unused);
  // Composites `source` and the glow into the target the caller bound, over
  // (0, 0, width, height). Types outside 0 to 3 draw nothing.
  void apply(Graphics& graphics, PlaneTexture& source, PlaneTexture* depth, int width, int height);
  // Destroys the filters and removes every buffer from the context; the
  // effect can be initialized again.
  void destroy();

  // A texture bound as "userTexture<k>" by apply (null: none).
  void setUserTexture(s32 k, Texture* texture);

  bool isInitialized() const { return m_context != nullptr; }
  s32 frameBufferCount() const { return m_frameBufferCount; }
  // Null for an empty slot or an index outside the buffers.
  FrameBuffer* frameBuffer(s32 i) const;
  RenderTargetFilters& filters() { return m_filters; }
  // Whether slot 0 holds the effect's own source buffer.
  bool ownsSource() const { return m_frameBufferCount > 0 && m_frameBuffers[0]; }

  RenderTargetFilters m_filters;
  int m_width = 0;
  int m_height = 0;
  int glowDownScale = 4;
  GraphicsContext* m_context = nullptr;
  FrameBuffer* m_frameBuffers[kMaxFrameBuffers] = {};
  s32 m_frameBufferCount = 0;
  // Buffer indices; m_glowSource 0 means the threshold reads the source
  // texture itself.
  s32 m_glowSource = -1;
  s32 m_glowTarget = -1;
  s32 m_blurTemp = -1;
  s32 m_glowResult = -1;
  s32 m_firstChainBuffer = -1;
  s32 type = kGlow;
  float glowThreshold = 0.25f;
  float glowBlurRadius = 1.0f;
  float originalAmount = 1.0f;
  float glowAmount = 1.0f;
  float gamma = 1.0f;
  float saturation = 1.0f;
  float brightness = 0.0f;
  float contrast = 1.0f;
  float tintRed = 1.0f;
  float tintGreen = 1.0f;
  float tintBlue = 1.0f;
  float zThreshold = 0.0001f;
  Texture* m_userTextures[kMaxUserTextures] = {};
  float m_near = 0.0f;
  float m_far = 0.0f;
  // The 1x1 (0, 0, 0, 0) texture of types 2 and 3; registered (m_index 0 or
  // above) while the effect is initialized with one of them.
  PlaneTexture m_blank;

 private:
  // Makes and releases m_blank on the context.
  void createBlank();
  void destroyBlank();
  // A buffer of the configuration in the next slot.
  void addFrameBuffer(int width, int height, int depthFormat);
  // Binds the buffer, sets the viewport to its size and draws the filter
  // over it with `input` as "TextureSampler".
  void pass(Graphics& graphics, FrameBuffer& target, RenderTargetFilter& filter, const Texture& input);
};

}  // namespace Rv
