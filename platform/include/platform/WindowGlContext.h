#pragma once
// An SDL2 window with an OpenGL ES 2.0 context (through EGL). present()
// draws an OffscreenTarget over the whole drawable and swaps buffers.
#include "platform/FrameBlitter.h"
#include "platform/GlContext.h"
#include "platform/ModalInput.h"
#include "platform/TextEntry.h"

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
  // Opens game controllers as they are plugged in.
  bool gamepads = true;
  // Whether the controllers' left stick tilts the emulated accelerometer.
  bool stickTilts = true;
  // The keys that tilt the emulated accelerometer, as SDL scancodes, in the
  // order of TiltKey (left, right, up, down): the arrow keys. A negative
  // entry is no key.
  s32 tiltKeys[4] = {80, 79, 82, 81};
};

// What one pollEvents() saw. When the window changed its state more than
// once, the flags of both states can be set; `visible` and `focused` tell
// the state after the last event.
struct WindowEvents {
  bool quit = false;     // the window was closed or the program asked to quit
  bool resized = false;  // the drawable size may have changed
  bool focusLost = false;
  bool focusGained = false;
  bool hidden = false;   // minimised or hidden
  bool shown = false;    // shown, restored or exposed again after hidden
  bool visible = true;
  bool focused = true;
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
  bool isCurrent() const override;
  bool present(const OffscreenTarget& frame) override;
  Size drawableSize() const override;
  f32 contentScale() const override;

  // Takes every pending window-system event, reports quit, resize, focus
  // and visibility changes, hands keys and controller buttons and axes to
  // the control listener, and hands input to the input listener: SDL touch events as touches, the
  // left mouse button as one more touch (mouse events that SDL makes up
  // from touches are skipped), losing the focus cancels the mouse touch,
  // text events go to the text entry, tilt keys and the gamepad's left
  // stick go to the accelerometer, which
  // then delivers a reading when its interval has passed, and a size change
  // is passed on as a resize. Other events are dropped.
  WindowEvents pollEvents();

  const char* error() const { return m_error; }

  // Runs the low- and high-frequency motors of every open game controller
  // at these strengths until the next call (0, 0 stops them). Nothing
  // without a controller or one without motors.
  void rumble(u16 low, u16 high);

  // Typed text: off when the window opens; a consumer turns it on. The
  // window's text events go to it.
  TextEntry& textEntry() { return m_textEntry; }
  // A modal layer (not owned; null: none): while it takes input, input
  // events go to it first and it is drawn over every presented frame.
  void setModalInput(ModalInput* modal) { m_modal = modal; }

  // Where keys and controller input go (nothing when null). Not owned.
  void setControlListener(ControlListener* listener) { m_controlListener = listener; }
  // Whether the context swaps on the display's refresh (the system may
  // refuse the request), and that refresh rate in hertz (0 when unknown).
  bool vsyncActive() const;
  f64 refreshRate() const;

 private:
  void fail(const char* what);
  void handleInput(const void* event, WindowEvents& events);
  void closeGamepads();

  void* m_window = nullptr;   // SDL_Window
  void* m_context = nullptr;  // SDL_GLContext
  bool m_videoStarted = false;
  bool m_gamepadsStarted = false;
  bool m_mouseDown = false;
  bool m_stickTilts = true;
  bool m_visible = true;
  bool m_focused = true;
  ControlListener* m_controlListener = nullptr;
  s32 m_tiltKeys[4] = {};
  f64 m_stick[2] = {};
  void* m_gamepads[8] = {};  // SDL_GameController, opened as they come
  FrameBlitter m_blitter;
  TextEntry m_textEntry;
  ModalInput* m_modal = nullptr;
  char m_error[200] = {};
};

}  // namespace Rv::Platform
