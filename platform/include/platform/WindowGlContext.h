#pragma once
// An SDL2 window with an OpenGL ES 2.0 context (through EGL). present()
// draws an OffscreenTarget over the whole drawable and swaps buffers.
#include "platform/FrameBlitter.h"
#include "platform/GlContext.h"

namespace Rv::Platform {

struct WindowConfig {
  const char* title = "";
  s32 width = 1024;   // window size in screen units
  s32 height = 768;
  bool resizable = true;
  bool hidden = false;
  bool vsync = true;  // swap on the display's refresh when the system allows it
  // SDL video driver to use ("x11", "wayland", "offscreen", ...); null lets
  // SDL choose.
  const char* videoDriver = nullptr;
};

// What one pollEvents() saw.
struct WindowEvents {
  bool quit = false;     // the window was closed or the program asked to quit
  bool resized = false;  // the drawable size may have changed
};

class WindowGlContext final : public GlContext {
 public:
  WindowGlContext() = default;
  ~WindowGlContext() override;

  // Opens the window and its context and makes the context current. False,
  // with error() telling why, when either cannot be made.
  bool open(const WindowConfig& config);
  void close();

  bool isOpen() const override { return m_context != nullptr; }
  bool makeCurrent() override;
  bool present(const OffscreenTarget& frame) override;
  Size drawableSize() const override;

  // Takes every pending window-system event and reports quit and resize;
  // other events are dropped for now.
  WindowEvents pollEvents();

  const char* error() const { return m_error; }

 private:
  void fail(const char* what);

  void* m_window = nullptr;   // SDL_Window
  void* m_context = nullptr;  // SDL_GLContext
  bool m_videoStarted = false;
  FrameBlitter m_blitter;
  char m_error[200] = {};
};

}  // namespace Rv::Platform
