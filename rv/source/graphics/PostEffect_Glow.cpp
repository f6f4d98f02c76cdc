/*
 * Draws a glow around the bright parts of an image: the source is reduced, thresholded and blurred
 * in small buffers, then combined with the original. initialize builds the buffers and a filter
 * list of fixed order, and the drawing methods pick filters by number, so the two must change
 * together. Per frame, calculate fills the glow buffer and records the depth range, and apply then
 * composites into the frame buffer that is bound at that time. setConfig rebuilds everything when
 * the type or the downscale changes; other settings take effect at the next draw.
 */
#include "rv/graphics/PostEffect_Glow.h"

#include "RenderTargetFilterTexts.h"
#include "rv/Config.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/FrameBuffer.h"
#include "rv/graphics/Frustum.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/Log.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/graphics/RenderNode.h"

namespace Rv {

static Log log_postEffect(log_rv, "posteffect", logNotice);

namespace {

// N counts the terminating zero, so "abc" gives 3. It accepts character arrays only; a pointer
// would not match.
template <s32 N>
constexpr s32 textSize(const char (&)[N]) {
  return N - 1;
}

// initialize and setConfig both clamp, so setConfig compares like with like; an unclamped setting
// outside the limits would look like a change at every call and force a rebuild.
s32 clampDownScale(s32 downScale) {
  if (downScale < PostEffect_Glow::kMinDownScale) return PostEffect_Glow::kMinDownScale;
  if (downScale > PostEffect_Glow::kMaxDownScale) return PostEffect_Glow::kMaxDownScale;
  return downScale;
}

// Linear sampling lets a halving pass average neighbouring texels, and clamping keeps the opposite
// border from bleeding in.
void clampLinear(RenderTargetFilter& filter) {
  filter.program().setLinearFilterw("TextureSampler");
  filter.program().setClampWrapw("TextureSampler");
}

}  // namespace

PostEffect_Glow::PostEffect_Glow() {
  // A by-value member: this reference keeps the registry's release from
  // ever deleting it.
  m_blank.addReference();
}

// A 1x1 transparent black texture fills samplers that have no real input. A non-negative m_index
// marks it as already registered, so a second call does nothing.
void PostEffect_Glow::createBlank() {
  if (m_blank.m_index >= 0) return;
  bitmapRepository.add(m_blank, true);
  m_blank.m_width = 1;
  m_blank.m_height = 1;
  m_blank.m_nMipmaps = 1;
  m_blank.m_format = PixelFormat::R8G8B8A8;
  m_blank.createOn(*m_context);
  static const u8 kTransparentBlack[4] = {0, 0, 0, 0};
  m_blank.setMipmap(*m_context, 0, kTransparentBlack);
}

// Needs m_context to release the device texture, so destroy calls it before clearing that pointer.
void PostEffect_Glow::destroyBlank() {
  if (m_blank.m_index < 0) return;
  if (m_context) m_blank.removeFrom(*m_context);
  bitmapRepository.remove(m_blank);
}

// Null is returned for an index out of range and also for slot 0 when the source is external.
FrameBuffer* PostEffect_Glow::frameBuffer(s32 i) const {
  return i >= 0 && i < m_frameBufferCount ? m_frameBuffers[i] : nullptr;
}

// A null texture empties the slot, which apply then skips; a slot number out of range is ignored.
void PostEffect_Glow::setUserTexture(s32 k, Texture* texture) {
  if (k >= 0 && k < kMaxUserTextures) m_userTextures[k] = texture;
}

// Needs m_context to be set and a free slot in m_frameBuffers; the count is not checked here.
void PostEffect_Glow::addFrameBuffer(int width, int height, int depthFormat) {
  m_frameBuffers[m_frameBufferCount++] =
      m_context->addFrameBuffer(FrameBufferConfig{width, height, 0, kColourFormat, depthFormat});
}

void PostEffect_Glow::initialize(GraphicsContext& context, int width, int height, int downScale, Type newType,
                                 OwnSource own) {
  if (m_context) destroy();
  downScale = clampDownScale(downScale);
  type = newType;
  m_context = &context;
  m_width = width;
  m_height = height;
  glowDownScale = downScale;
  // Remembered because creating buffers changes the binding; it is put back at the end.
  FrameBuffer* const previousTarget = context.currentFrameBuffer();

  // Slot 0: the source, when the effect owns it.
  if (own == kOwnSource) {
    addFrameBuffer(width, height, kDepthFormat);
  } else {
    // The null entry keeps slot 0 occupied, so the later buffers have the same numbers whoever
    // owns the source.
    m_frameBuffers[m_frameBufferCount++] = nullptr;
  }

  m_glowSource = m_glowTarget = m_blurTemp = m_glowResult = m_firstChainBuffer = -1;
  const int dw = width / downScale;
  const int dh = height / downScale;

  m_filters.initialize(context);
  // Slot 0 is always taken by now, so f is 1: buffer 1 receives the reduction and later the
  // horizontal blur, buffer 2 holds the glow, and a reduction chain starts at 3. Buffer 1 can be
  // reused because the threshold has read it before the blur writes it.
  const s32 f = m_frameBufferCount;
  // Without a reduction the threshold reads the source directly, which calculate recognises by the
  // index 0.
  m_glowSource = downScale < 2 ? 0 : f;
  m_glowTarget = m_glowResult = f + 1;
  m_blurTemp = f;
  addFrameBuffer(dw, dh, -1);
  addFrameBuffer(dw, dh, -1);

  // Filter 0: the reduction. Above 2 a chain of bilinear halvings (one
  // buffer per halving below the downscale) ends in buffer f.
  if (downScale > 2) {
    clampLinear(addNone(m_filters));
    m_firstChainBuffer = m_frameBufferCount;
    // A downscale of 8 adds two buffers, at 1/2 and 1/4 of the size; the last halving to 1/8 goes
    // into buffer f.
    for (int s = 2; s < downScale; s *= 2) addFrameBuffer(width / s, height / s, -1);
  } else if (downScale == 2) {
    clampLinear(addNone(m_filters));
  } else {
    // The placeholder keeps the threshold at index 1 and the blur at 2 and 3.
    addEmpty(m_filters);
  }

  // Filter 1: the threshold; filters 2 and 3: the blur.
  m_filters.add(filterTexts::kPreGlow, textSize(filterTexts::kPreGlow), "pre_glow")
      .program()
      .setClampWrapw("TextureSampler");
  RenderTargetFilter& horizontal = addGaussianBlur_sep15x15(m_filters);
  RenderTargetFilter& vertical = m_filters[m_filters.count() - 1];
  // The step is one texel of the reduced buffer: width 1280 with downscale 4 gives 4/1280 = 1/320.
  setBlurHorizontalDeltas_s15tap(horizontal, float(downScale) / float(width));
  setBlurVerticalDeltas_s15tap(vertical, float(downScale) / float(height));
  horizontal.program().setClampWrapw("TextureSampler");
  vertical.program().setClampWrapw("TextureSampler");
  // The blur inputs are bound once here, and calculate does not set them again. Horizontal reads
  // the glow target and vertical the temporary buffer, so neither pass samples the buffer it draws
  // into.
  horizontal.program().setParameterw("TextureSampler", m_frameBuffers[m_glowTarget]->m_colour);
  vertical.program().setParameterw("TextureSampler", m_frameBuffers[m_blurTemp]->m_colour);

  // Filters 4 and 5: the composites of the type.
  if (type == kDepthEdgeGlow || type == kDepthEdgeGlowSigned) {
    const bool isSigned = type == kDepthEdgeGlowSigned;
    RenderTargetFilter& composite =
        isSigned ? m_filters.add(filterTexts::kDofGlow3, textSize(filterTexts::kDofGlow3), "dof_glow3")
                 : m_filters.add(filterTexts::kDofGlow2, textSize(filterTexts::kDofGlow2), "dof_glow2");
    if (composite.hasProgram()) {
      // Fills index 5, so that the list has six filters for every type.
      addEmpty(m_filters);
      createBlank();
    } else {
      log_postEffect.write(logWarning, "Glow type %n cannot be built on this system; type 0 is used", type);
      // The failed filter has to go, or the replacement composites below would land at 5 and 6
      // instead of 4 and 5.
      m_filters.removeLast();
      type = kGlow;
    }
  }
  if (type != kDepthEdgeGlow && type != kDepthEdgeGlowSigned) {
    m_filters.add(filterTexts::kGlow1, textSize(filterTexts::kGlow1), "glow1");
    m_filters.add(filterTexts::kGlow1_000, textSize(filterTexts::kGlow1_000), "glow1_000");
  }

  // Building the buffers left the last one bound.
  if (previousTarget) {
    context.setFrameBuffer(*previousTarget);
  } else {
    context.setBackFrameBuffer();
  }
}

// Filters, blank texture and buffers go while m_context is still set. The type, size and downscale
// are kept, and setConfig uses the size to build the effect again.
void PostEffect_Glow::destroy() {
  m_filters.destroy();
  destroyBlank();
  if (m_context) {
    for (s32 i = 0; i < m_frameBufferCount; ++i)
      if (m_frameBuffers[i]) m_context->removeFrameBuffer(*m_frameBuffers[i]);
  }
  for (FrameBuffer*& buffer : m_frameBuffers) buffer = nullptr;
  m_frameBufferCount = 0;
  m_context = nullptr;
  m_glowSource = m_glowTarget = m_blurTemp = m_glowResult = m_firstChainBuffer = -1;
}

void PostEffect_Glow::setConfig(const Config& config) {
  config.getl("originalAmount", originalAmount);
  config.getl("gamma", gamma);
  config.getl("brightness", brightness);
  config.getl("contrast", contrast);
  config.getl("tintRed", tintRed);
  config.getl("tintGreen", tintGreen);
  config.getl("tintBlue", tintBlue);
  config.getl("saturation", saturation);
  config.getl("glowBlurRadius", glowBlurRadius);
  config.getl("glowThreshold", glowThreshold);
  config.getl("glowAmount", glowAmount);
  config.getl("zThreshold", zThreshold);
  // Read into locals first, so that the new values can be compared with those the current buffers
  // were built for.
  s32 newType = type;
  s32 newDownScale = glowDownScale;
  config.getl("type", newType);
  config.getl("glowDownScale", newDownScale);
  newDownScale = clampDownScale(newDownScale);

  if (m_context && (newType != type || newDownScale != glowDownScale)) {
    // Ownership and context are saved first, because destroy clears the state they come from.
    const OwnSource own = ownsSource() ? kOwnSource : kExternalSource;
    GraphicsContext& context = *m_context;
    destroy();
    // initialize stores the type it could build.
    initialize(context, m_width, m_height, newDownScale, Type(newType), own);
    return;
  }
  type = newType;
  glowDownScale = newDownScale;
}

// Draws input over the whole of target. Both the binding and the viewport stay changed afterwards.
void PostEffect_Glow::pass(Graphics& graphics, FrameBuffer& target, RenderTargetFilter& filter,
                           const Texture& input) {
  m_context->setFrameBuffer(target);
  graphics.setViewport(0, 0, target.m_width, target.m_height);
  filter.program().setParameterw("TextureSampler", input);
  filter.filter(graphics, 0, 0, 1, 1);
}

// Renders the glow into its buffer. The viewport is restored at the end but the frame buffer is
// not, so the caller must bind its own target before apply.
void PostEffect_Glow::calculate(Graphics& graphics, const Fp::RenderCamera* camera, PlaneTexture& source,
                                PlaneTexture*) {
  if (!m_context) return;
  // The depth range is kept for apply; without a camera the previous values stay in force.
  if (camera) camera->frustum().getDepthInterval(m_near, m_far);
  const int viewportX = graphics.m_viewportX;
  const int viewportY = graphics.m_viewportY;
  const int viewportWidth = graphics.m_viewportWidth;
  const int viewportHeight = graphics.m_viewportHeight;
  const s32 f = m_glowTarget - 1;

  // Reduction into buffer f.
  RenderTargetFilter& reduce = m_filters[0];
  // With a downscale of 8 the source goes to the 1/2 buffer, then to the 1/4 buffer, and the pass
  // after the loop writes the 1/8 image to buffer f.
  if (glowDownScale > 2) {
    const Texture* input = &source;
    s32 chain = m_firstChainBuffer;
    for (int s = 2; s < glowDownScale; s *= 2, ++chain) {
      pass(graphics, *m_frameBuffers[chain], reduce, *input);
      input = &m_frameBuffers[chain]->m_colour;
    }
    pass(graphics, *m_frameBuffers[f], reduce, *input);
  } else {
    pass(graphics, *m_frameBuffers[f], reduce, source);
  }

  // Threshold into the glow target, at the size of its input.
  const PlaneTexture& input = m_glowSource == 0 ? source : m_frameBuffers[m_glowSource]->m_colour;
  RenderTargetFilter& threshold = m_filters[1];
  threshold.program().setParameterw("TextureSampler", input);
  // For kGlowDoubled the halved threshold goes with the doubled amounts in apply: 0.8 is tested as
  // 0.4.
  threshold.program().setParameterw("threshold", type == kGlowDoubled ? glowThreshold * 0.5f : glowThreshold);
  m_context->setFrameBuffer(*m_frameBuffers[m_glowTarget]);
  // This viewport also serves both blur passes, whose buffers have the same size.
  graphics.setViewport(0, 0, input.m_width, input.m_height);
  threshold.filter(graphics, 0, 0, 1, 1);

  // The blur: horizontal into the temporary buffer, vertical back.
  RenderTargetFilter& horizontal = m_filters[2];
  m_context->setFrameBuffer(*m_frameBuffers[m_blurTemp]);
  // Set at each call, so a new glowBlurRadius needs no rebuild.
  setGaussianBlurSigma_s15tap(horizontal, glowBlurRadius, 1.0f);
  horizontal.filter(graphics, 0, 0, 1, 1);
  RenderTargetFilter& vertical = m_filters[3];
  m_context->setFrameBuffer(*m_frameBuffers[m_glowTarget]);
  setGaussianBlurSigma_s15tap(vertical, glowBlurRadius, 1.0f);
  vertical.filter(graphics, 0, 0, 1, 1);

  graphics.setViewport(viewportX, viewportY, viewportWidth, viewportHeight);
}

// Expects calculate to have run for this image, and draws into the frame buffer that is bound now.
// The viewport set here is not restored.
void PostEffect_Glow::apply(Graphics& graphics, PlaneTexture& source, PlaneTexture* depth, int width, int height) {
  if (!m_context) return;
  graphics.setViewport(0, 0, width, height);

  RenderTargetFilter* composite = nullptr;
  // gamma must not be zero, as the division is unguarded.
  const float inverseGamma = 1.0f / gamma;
  switch (type) {
    case kDepthEdgeGlow:
    case kDepthEdgeGlowSigned: {
      composite = &m_filters[4];
      ShaderProgram& p = composite->program();
      p.setParameterw("parameters0", glowAmount, originalAmount, inverseGamma, saturation);
      // Near and far must differ, or the divisor is zero. With near 1 and far 101 the first two
      // values are -1.01 and -0.01.
      p.setParameterw("parameters1", m_far / (m_near - m_far), m_near / (m_near - m_far), zThreshold);
      p.setParameterw("parameters2", contrast * tintRed, contrast * tintGreen, contrast * tintBlue, brightness);
      // Two offsets packed into one vector: one pixel across in the first pair, one pixel along
      // the height in the second.
      p.setParameterw("parameters3", 1.0f / float(width), 0, 0, 1.0f / float(height));
      // Repeat wrapping would mark false edges along the borders.
      p.setParameterw("DepthTextureSampler", depth ? static_cast<const Texture&>(*depth) : m_blank);
      p.setClampWrapw("DepthTextureSampler");
      p.setParameterw("DofTextureSampler", m_blank);
      break;
    }
    case kGlowDoubled:
      composite = &m_filters[4];
      composite->program().setParameterw("parameters", 2 * glowAmount, 2 * originalAmount, inverseGamma,
                                         saturation);
      break;
    case kGlow:
      // With these three settings at exactly 1 the simpler program is enough, and it needs only
      // the glow amount.
      if (originalAmount == 1.0f && gamma == 1.0f && saturation == 1.0f) {
        composite = &m_filters[5];
        composite->program().setParameterw("parameter", glowAmount);
      } else {
        composite = &m_filters[4];
        composite->program().setParameterw("parameters", glowAmount, originalAmount, inverseGamma, saturation);
      }
      break;
    // setConfig casts a plain number to Type, so a value without a case can arrive here; nothing
    // is drawn then.
    default:
      return;
  }

  ShaderProgram& p = composite->program();
  p.setParameterw("OrigTextureSampler", source);
  p.setClampWrapw("OrigTextureSampler");
  p.setParameterw("GlowTextureSampler", m_frameBuffers[m_glowResult]->m_colour);
  // The glow buffer may be much smaller than the output, and linear sampling smooths its
  // enlargement.
  p.setLinearFilterw("GlowTextureSampler");
  p.setClampWrapw("GlowTextureSampler");
  char name[] = "userTexture0";
  for (s32 k = 0; k < kMaxUserTextures; ++k) {
    if (!m_userTextures[k]) continue;
    // The array has 13 bytes with the terminating zero, so 13 - 2 = 11 is the position of the
    // digit. One digit allows for ten slots at most.
    name[sizeof name - 2] = char('0' + k);
    p.setParameterw(name, *m_userTextures[k]);
  }
  composite->filter(graphics, 0, 0, 1, 1);
}

}  // namespace Rv
