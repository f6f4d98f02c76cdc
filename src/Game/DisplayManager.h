#pragma once
// DisplayManager (one global `displayManager`): the display description, the
// graphics context and the drawing object through which the whole game
// renders, the display's pixel size, and the display questions of the rest
// of the game: which frame buffer to render into, the scale of the table's
// GUI, whether stereo rendering is on.
//
// Two enhancements can be switched on: glow (the scene is rendered into a
// frame buffer of the display's size, and calculatePostEffect draws it with
// the glow post effect into the back buffer) and half resolution (a switch
// only: nothing renders differently). The frame loop switches both off at
// the end of every frame.
//
// Two view buffers serve the table view and are made with the context
// (both on unless switched off): the off-screen buffer the picture-in-
// picture view renders into (the size of the picture-in-picture window, 320
// x 190 pixels at the table-GUI scale 256) and the reflection buffer (the
// display's size) the reflection pass renders into. Materials sample their
// colour textures; the buffers keep their identity across resizes (they
// are rebuilt in place), so a material never holds a freed texture while
// the manager is active.
//
// The GUI skin glue, free functions over the skin handler of the GUI
// services, is declared here as well.
//
// Main thread only.
#include "rv/graphics/AAResolver.h"
#include "rv/graphics/PostEffect_Glow.h"
#include "rv/Types.h"

#include <memory>

namespace Rv {
class Display;
class FrameBuffer;
class Graphics;
class GraphicsContext;
struct GlFunctions;
}  // namespace Rv

class DisplayManager {
 public:
  static constexpr s32 kGlowDownScale = 4;

  DisplayManager();
  // The anti-aliasing resolver, then the glow effect.
  ~DisplayManager();
  DisplayManager(const DisplayManager&) = delete;
  DisplayManager& operator=(const DisplayManager&) = delete;

  // Stores the size, makes the display of that size and activates: the
  // graphics context on the application window (Rv::gWindow) with the
  // OpenGL table (the system's functions by default), and the drawing
  // object. False when the context has no view (no window, or its frame
  // buffer could not be made).
  bool initialize(int width, int height);
  bool initialize(int width, int height, const Rv::GlFunctions& gl);
  // Clears the stereo flag, makes the graphics context and the drawing
  // object, then upload().
  bool activate();
  // Frees the enhancements' buffers, the drawing object and the context (at
  // shut-down, while the window is still open).
  void deactivate();

  // Make and free the enhancements' frame buffers (nothing while both are
  // off).
  void upload();
  void removeFrom();
  // When either flag differs: removeFrom, store both, upload.
  void setUseEnhancements(bool glow, bool halfResolution);
  bool glowEnabled() const { return m_glow; }
  bool halfResolutionEnabled() const { return m_halfResolution; }

  // Binds the frame buffer the game renders into: the back buffer, or the
  // glow's source buffer while glow is on.
  void setMainFrameBuffer();
  // setMainFrameBuffer, clears every buffer to the clear colour and
  // re-reads the cached states.
  void clearMainFrameBuffer();
  // Applies the post effect after rendering: with glow on the scene goes
  // through the glow into the back buffer (1, counted); otherwise nothing
  // (0).
  int calculatePostEffect();
  // The post effects applied since the counter was last reset (the menus
  // reset it every frame).
  int postEffectCounter() const { return m_postEffectCounter; }
  void resetPostEffectCounter() { m_postEffectCounter = 0; }
  // Leaves no program bound on the context.
  void release();
  // A new display size: stored in the manager and the display, the
  // enhancements' buffers remade at it, then the resize listener is told:
  // the game flow, which registers the context again and lets its current
  // object adapt (GameFlow::initialize makes itself the listener).
  void onDisplayResized(int width, int height);
  using ResizeListener = void (*)();
  void setResizeListener(ResizeListener listener) { m_resizeListener = listener; }

  // 512 when the width or the height exceeds 1600 pixels, else 256.
  int tableGuiScale() const;

  // The view buffers wanted: when either differs, the buffers are made or
  // freed to match (at once while the context is active, else when it is
  // made).
  void setViewBuffers(bool offscreen, bool reflections);
  // The off-screen buffer of the picture-in-picture view, null when off or
  // not made.
  Rv::FrameBuffer* offscreenBuffer() const { return m_offscreen; }
  // The reflection buffer, null when reflections are off or it was not
  // made; reflections() tells whether the table view reflects.
  Rv::FrameBuffer* reflectionBuffer() const { return m_reflection; }
  bool reflections() const { return m_reflection != nullptr; }
  // The off-screen buffer's size for a display of that size.
  static void offscreenSize(int width, int height, int& outWidth, int& outHeight);
  // Does nothing: there is no stereo output.
  void setStereo3D(bool) {}
  bool stereo() const { return m_stereo; }
  // The scale the GUI's fonts follow (1 unless set).
  float scale() const { return m_scale; }
  void setScale(float scale) { m_scale = scale; }

  int width() const { return m_width; }
  int height() const { return m_height; }
  Rv::Display* display() const { return m_display.get(); }
  Rv::GraphicsContext* context() const { return m_context.get(); }
  Rv::Graphics* graphics() const { return m_graphics.get(); }
  Rv::PostEffect_Glow& glowEffect() { return m_glowEffect; }
  // The glow's source buffer, null while glow is off.
  Rv::FrameBuffer* glowSource() const { return m_glowSource; }

 private:
  bool m_stereo = false;
  float m_scale = 1.0f;
  int m_postEffectCounter = 0;
  bool m_glow = false;
  bool m_halfResolution = false;
  int m_width = 0;
  int m_height = 0;
  const Rv::GlFunctions* m_gl = nullptr;
  std::unique_ptr<Rv::Display> m_display;
  std::unique_ptr<Rv::GraphicsContext> m_context;
  std::unique_ptr<Rv::Graphics> m_graphics;
  Rv::FrameBuffer* m_glowSource = nullptr;
  ResizeListener m_resizeListener = nullptr;
  void uploadViewBuffers();
  void removeViewBuffers();
  void resizeViewBuffers();
  bool m_offscreenWanted = true;
  bool m_reflectionsWanted = true;
  Rv::FrameBuffer* m_offscreen = nullptr;
  Rv::FrameBuffer* m_reflection = nullptr;
  Rv::PostEffect_Glow m_glowEffect;
  Rv::AAResolver m_aaResolver;
};

extern DisplayManager displayManager;

// The clear colour of every frame buffer the game clears: opaque black.
inline constexpr u8 kClearColour[4] = {0, 0, 0, 255};

// GUI skin glue.
void guiSkinInitialize();
void guiSkinUpdateMaterials();
void guiSkinProcess(float dt);
bool isGuiSkinChangePrepared();
void ActivateGUISkin(int skin);
// -1 selects the default skin; another index selects the skin numbered by
// the context id of that catalogue entry (the catalogue is not built yet:
// nothing happens then).
void ActivateGUISkinByIndex(int index);
void RefreshGUISkin(int skin);
