/*
 * Owns the display, graphics context and drawing object, and the frame buffers made on that
 * context, and forwards the GUI skin calls to the GUI service. The context is built on the display
 * and the drawing object on the context, so they are made in that order and freed in reverse, with
 * the buffers going first. The glow and view-buffer switches are remembered apart from the buffers
 * themselves, so activating makes whatever is wanted by then. In a frame with glow on, the scene
 * goes into the glow source and calculatePostEffect() then draws it to the back buffer.
 */
#include "Game/DisplayManager.h"

#include "Game/Services.h"
#include "GUI/GraphicsLib.h"

#include "rv/graphics/Display.h"
#include "rv/graphics/FrameBuffer.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/String.h"

DisplayManager displayManager;

DisplayManager::DisplayManager() = default;

// The application deactivates the manager while its window is open; this
// is for programs that did not.
DisplayManager::~DisplayManager() { deactivate(); }

bool DisplayManager::initialize(int width, int height) { return initialize(width, height, Rv::glFunctions()); }

// Tears down any earlier context before its display is replaced. The function table is kept by
// address, so it must outlive the manager's use of it.
bool DisplayManager::initialize(int width, int height, const Rv::GlFunctions& gl) {
  deactivate();
  m_width = width;
  m_height = height;
  m_gl = &gl;
  Rv::DisplayConfig config;
  config.width = width;
  config.height = height;
  m_display = std::make_unique<Rv::Display>(config);
  return activate();
}

bool DisplayManager::activate() {
  m_stereo = false;
  if (!m_display || !Rv::gWindow) return false;
  m_context = std::make_unique<Rv::GraphicsContext>(*m_display, *Rv::gWindow, m_gl ? *m_gl : Rv::glFunctions());
  m_graphics = std::make_unique<Rv::Graphics>(*m_context);
  m_graphics->setClearColor(Rv::ColorRgba4u8{kClearColour[0], kClearColour[1], kClearColour[2], kClearColour[3]});
  upload();
  uploadViewBuffers();
  return m_context->view() != nullptr;
}

// Buffers are removed through the context, so they go while it still exists. The active-graphics
// pointer is cleared only if it is ours, before the object it names is freed. The display and the
// wanted flags stay, which lets activate() build everything again.
void DisplayManager::deactivate() {
  if (m_context) {
    removeFrom();
    removeViewBuffers();
    if (Rv::Graphics::m_activeGraphics == m_graphics.get()) Rv::Graphics::m_activeGraphics = nullptr;
    m_graphics.reset();
    m_context.reset();
  }
}

void DisplayManager::upload() {
  // Glow alone decides here: half resolution by itself makes no buffer.
  if (!m_context || !m_context->view() || !m_glow) return;
  Rv::FrameBufferConfig config;
  config.width = m_width;
  config.height = m_height;
  config.colourFormat = Rv::PostEffect_Glow::kColourFormat;
  config.depthFormat = Rv::PostEffect_Glow::kDepthFormat;
  m_glowSource = m_context->addFrameBuffer(config);
  m_glowEffect.initialize(*m_context, m_width, m_height, kGlowDownScale, Rv::PostEffect_Glow::kGlow,
                          Rv::PostEffect_Glow::kExternalSource);
  m_context->setBackFrameBuffer();
}

void DisplayManager::removeFrom() {
  if (!m_context) return;
  if (m_glowEffect.isInitialized()) m_glowEffect.destroy();
  if (m_glowSource) {
    m_context->removeFrameBuffer(*m_glowSource);
    // Cleared so that a second call does nothing and setMainFrameBuffer() falls back to the back
    // buffer.
    m_glowSource = nullptr;
  }
}

// The early return keeps repeated calls with the same flags from rebuilding buffers; a change in
// half resolution alone still remakes the glow buffers.
void DisplayManager::setUseEnhancements(bool glow, bool halfResolution) {
  if (glow == m_glow && halfResolution == m_halfResolution) return;
  removeFrom();
  m_glow = glow;
  m_halfResolution = halfResolution;
  upload();
}

void DisplayManager::setMainFrameBuffer() {
  if (!m_context) return;
  if (m_glow && m_glowSource) {
    m_context->setFrameBuffer(*m_glowSource);
    if (m_graphics) m_graphics->setViewport(0, 0, m_width, m_height);
    return;
  }
  m_context->setBackFrameBuffer();
}

void DisplayManager::clearMainFrameBuffer() {
  if (!m_context || !m_graphics) return;
  // Binding comes first so that the clear lands in the glow source when glow is on.
  setMainFrameBuffer();
  m_graphics->setClearColor(Rv::ColorRgba4u8{kClearColour[0], kClearColour[1], kClearColour[2], kClearColour[3]});
  m_graphics->clear(7);
  m_context->syncCachedStates();
}

int DisplayManager::calculatePostEffect() {
  if (!m_glow || !m_glowSource || !m_graphics || !m_glowEffect.isInitialized()) return 0;
  // The glow is computed from the scene's colour before the back buffer is bound; the viewport is
  // then set to the full display for the final draw.
  m_glowEffect.calculate(*m_graphics, nullptr, m_glowSource->m_colour, nullptr);
  m_context->setBackFrameBuffer();
  m_graphics->setViewport(0, 0, m_width, m_height);
  m_glowEffect.apply(*m_graphics, m_glowSource->m_colour, nullptr, m_width, m_height);
  m_context->syncCachedStates();
  ++m_postEffectCounter;
  return 1;
}

void DisplayManager::release() {
  if (m_context && m_context->view()) m_context->unbind();
}

// The listener is called last, so it already sees the new size and the rebuilt buffers.
void DisplayManager::onDisplayResized(int width, int height) {
  m_width = width;
  m_height = height;
  if (m_display) {
    m_display->width = width;
    m_display->height = height;
  }
  if (m_glow || m_halfResolution) {
    removeFrom();
    upload();
  }
  resizeViewBuffers();
  if (m_resizeListener) m_resizeListener();
}

// The comparison is strict: 1600 pixels still gives 256, 1601 gives 512.
int DisplayManager::tableGuiScale() const { return m_width > 1600 || m_height > 1600 ? 512 : 256; }

namespace {

// The picture-in-picture window's size at the table-GUI scale 256.
constexpr int kPipWidth = 320;
constexpr int kPipHeight = 190;

Rv::FrameBuffer* addViewBuffer(Rv::GraphicsContext& context, int width, int height) {
  Rv::FrameBufferConfig config;
  config.width = width;
  config.height = height;
  config.colourFormat = Rv::PostEffect_Glow::kColourFormat;
  config.depthFormat = Rv::PostEffect_Glow::kDepthFormat;
  Rv::FrameBuffer* buffer = context.addFrameBuffer(config);
  // An incomplete buffer is handed back to the context and reported as null, so callers need only
  // a null test.
  if (buffer && !buffer->isComplete()) {
    context.removeFrameBuffer(*buffer);
    buffer = nullptr;
  }
  return buffer;
}

}  // namespace

// Uses the same threshold as tableGuiScale(), so the window doubles along with the GUI: a 1920 x
// 1080 display gives 640 x 380.
void DisplayManager::offscreenSize(int width, int height, int& outWidth, int& outHeight) {
  const int scale = width > 1600 || height > 1600 ? 2 : 1;
  outWidth = kPipWidth * scale;
  outHeight = kPipHeight * scale;
}

// Without a context only the flags change, and activate() acts on them later. With one, a change
// in either flag frees and remakes both buffers.
void DisplayManager::setViewBuffers(bool offscreen, bool reflections) {
  if (offscreen == m_offscreenWanted && reflections == m_reflectionsWanted) return;
  removeViewBuffers();
  m_offscreenWanted = offscreen;
  m_reflectionsWanted = reflections;
  uploadViewBuffers();
}

// Makes only the buffers that are wanted and absent, so it can be called repeatedly; the back
// buffer is bound again at the end.
void DisplayManager::uploadViewBuffers() {
  if (!m_context || !m_context->view() || m_width <= 0 || m_height <= 0) return;
  if (m_offscreenWanted && !m_offscreen) {
    int width = 0, height = 0;
    offscreenSize(m_width, m_height, width, height);
    m_offscreen = addViewBuffer(*m_context, width, height);
  }
  if (m_reflectionsWanted && !m_reflection) m_reflection = addViewBuffer(*m_context, m_width, m_height);
  m_context->setBackFrameBuffer();
}

void DisplayManager::removeViewBuffers() {
  if (!m_context) return;
  if (m_offscreen) m_context->removeFrameBuffer(*m_offscreen);
  if (m_reflection) m_context->removeFrameBuffer(*m_reflection);
  m_offscreen = m_reflection = nullptr;
}

void DisplayManager::resizeViewBuffers() {
  if (!m_context || !m_context->view() || m_width <= 0 || m_height <= 0) return;
  // Rebuilt in place: the materials that sample them keep their textures.
  if (m_offscreen) {
    int width = 0, height = 0;
    offscreenSize(m_width, m_height, width, height);
    // The size changes only when the display crosses the 1600 threshold: going from 1280 x 720 to
    // 1400 x 900 leaves it at 320 x 190.
    if (width != m_offscreen->m_width || height != m_offscreen->m_height) m_offscreen->resize(width, height);
  }
  if (m_reflection && (m_reflection->m_width != m_width || m_reflection->m_height != m_height)) {
    m_reflection->resize(m_width, m_height);
  }
  // Makes any wanted buffer that is still absent, such as one that came out incomplete at the
  // previous size.
  uploadViewBuffers();
}

void guiSkinInitialize() {
  // From now on new GUI model copies take the skin's materials.
  cGraphicsLib::SetSkinMaterialsHook(&guiSkinUpdateMaterials);
  // The file name is appended without a separator, so the configuration path has to end in one.
  Rv::String path = Game::services.gui->configPath();
  path += Rv::PureString("skin_handlers.cfg");
  Game::services.gui->skinInitialize(path);
  Game::services.gui->skinUpdateMaterials(true);
}

void guiSkinUpdateMaterials() { Game::services.gui->skinUpdateMaterials(true); }

void guiSkinProcess(float dt) { Game::services.gui->skinProcess(dt); }

bool isGuiSkinChangePrepared() { return Game::services.gui->skinChangePrepared(); }

void ActivateGUISkin(int skin) { Game::services.gui->setSkin(skin); }

void ActivateGUISkinByIndex(int index) {
  // -1 is handled before the catalogue lookup, so the default skin can be chosen without a table
  // entry.
  if (index == -1) {
    Game::services.gui->setSkin(-1);
    return;
  }
  int contextId = 0;
  // When the shell finds no context id for the index, the current skin stays.
  if (Game::services.shell->tableContextId(index, contextId)) Game::services.gui->setSkin(contextId);
}

void RefreshGUISkin(int skin) { Game::services.gui->refreshSkin(skin); }
