/*
 * Owns an SDL window with an OpenGL ES 2 context, shows offscreen frames in it and turns SDL
 * events into touches, tilt, text and controller calls. open() starts the parts in order and
 * close() takes them down in reverse, going by the handles and flags that are set, so open() can
 * call it after a failure at any stage. pollEvents() passes queued events to handleInput(), which
 * offers them to an active modal layer first. Visibility and focus are kept between polls, while
 * the other event flags start afresh with each one.
 */
#include "platform/WindowGlContext.h"
#include "platform/Pointer.h"

#include "GlState.h"
#include "platform/OffscreenTarget.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <GLES2/gl2.h>

#include <cstdio>

namespace Rv::Platform {

// handleInput() passes SDL's button and axis numbers on with a plain cast, so these enums must
// have the same values. A mismatch in the names tested here stops the build.
static_assert(int(kPadA) == int(SDL_CONTROLLER_BUTTON_A) && int(kPadRight) == int(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) &&
              int(kPadStart) == int(SDL_CONTROLLER_BUTTON_START) &&
              int(kPadLeftShoulder) == int(SDL_CONTROLLER_BUTTON_LEFTSHOULDER));
static_assert(int(kAxisLeftX) == int(SDL_CONTROLLER_AXIS_LEFTX) && int(kAxisRightY) == int(SDL_CONTROLLER_AXIS_RIGHTY) &&
              int(kAxisTriggerRight) == int(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));

WindowGlContext::~WindowGlContext() { close(); }

// Call this before close(): SDL keeps only its latest error, and the calls made while closing
// could replace it.
void WindowGlContext::fail(const char* what) {
  std::snprintf(m_error, sizeof m_error, "%s: %s", what, SDL_GetError());
}

bool WindowGlContext::open(const WindowConfig& config) {
  // An open window is taken down first, so calling open() again neither leaks it nor leaves SDL's
  // subsystem counts too high.
  close();
  m_error[0] = 0;
  if (config.width <= 0 || config.height <= 0) {
    std::snprintf(m_error, sizeof m_error, "invalid window size %dx%d", config.width, config.height);
    return false;
  }
  // Null clears an earlier choice; SDL_VIDEODRIVER in the environment wins.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, config.videoDriver);
  // OpenGL ES through EGL on X11 as well, as on Wayland.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    fail("cannot start SDL video");
    return false;
  }
  // SDL counts subsystem starts. The flag is set only after a success, so that close() makes
  // exactly one matching quit.
  m_videoStarted = true;
  for (int i = 0; i < 4; ++i) m_tiltKeys[i] = config.tiltKeys[i];
  m_stickTilts = config.stickTilts;
  m_mouseDown = false;
  m_visible = !config.hidden;
  m_focused = true;
  // Without gamepad support (no device access) the window works all the
  // same.
  if (config.gamepads) m_gamepadsStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // The game draws into its own frame buffer with its own depth buffer.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  // With high DPI allowed, the drawable can have more pixels than the window has units. Mouse
  // positions are in window units, drawing is in pixels, and contentScale() gives the ratio.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= config.resizable ? SDL_WINDOW_RESIZABLE : 0;
  flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  SDL_Window* window = SDL_CreateWindow(config.title ? config.title : "", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
  if (!window) {
    fail("cannot open the window");
    close();
    return false;
  }
  m_window = window;
  // SDL starts text input with the video subsystem; typed text is taken
  // only where a screen asks for it.
  SDL_StopTextInput();
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    fail("cannot create an OpenGL ES 2.0 context");
    close();
    return false;
  }
  m_context = context;
  // The version check, the swap interval and the blitter's shader below all work on the current
  // context.
  if (SDL_GL_MakeCurrent(window, context) != 0) {
    fail("cannot make the OpenGL ES context current");
    close();
    return false;
  }
  if (!detail::isEs2OrLater()) {
    std::snprintf(m_error, sizeof m_error, "the context is not OpenGL ES 2.0 or later");
    close();
    return false;
  }
  // Without vsync where the system refuses it.
  SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
  if (!m_blitter.create()) {
    std::snprintf(m_error, sizeof m_error, "cannot build the presentation shader");
    close();
    return false;
  }
  return true;
}

void WindowGlContext::close() {
  // Comes first because stopping calls back into the consumer and into SDL, whose video part must
  // still be running.
  if (m_textEntry.active()) m_textEntry.stop();
  SDL_Window* window = static_cast<SDL_Window*>(m_window);
  if (m_context) {
    // The blitter's GL objects belong to this context, and another one may be current. It is then
    // released before it is deleted.
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(m_context));
    m_blitter.destroy();
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    m_context = nullptr;
  }
  if (window) {
    SDL_DestroyWindow(window);
    m_window = nullptr;
  }
  // Controllers are closed while their subsystem still runs; after the quit the stored pointers
  // would no longer be valid.
  closeGamepads();
  if (m_gamepadsStarted) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    m_gamepadsStarted = false;
  }
  if (m_videoStarted) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_videoStarted = false;
  }
}

// Asks SDL for the interval in effect, since the request in open() can be refused. The answer is
// for the context that is current, and a negative (adaptive) interval counts as active.
bool WindowGlContext::vsyncActive() const { return m_context && SDL_GL_GetSwapInterval() != 0; }

f64 WindowGlContext::refreshRate() const {
  // 0 means the rate is not known, which is also what SDL gives for a display that does not state
  // one. Callers must not divide by it unchecked.
  if (!m_window) return 0;
  const int display = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(m_window));
  SDL_DisplayMode mode;
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate > 0 ? f64(mode.refresh_rate) : 0;
}

bool WindowGlContext::makeCurrent() {
  if (!m_context) return false;
  return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), static_cast<SDL_GLContext>(m_context)) == 0;
}

bool WindowGlContext::isCurrent() const {
  return m_context && SDL_GL_GetCurrentContext() == static_cast<SDL_GLContext>(m_context);
}

f32 WindowGlContext::contentScale() const {
  if (!m_window) return 1.0f;
  int width = 0, height = 0;
  SDL_GetWindowSize(static_cast<SDL_Window*>(m_window), &width, &height);
  const Size drawable = drawableSize();
  // A window 800 units wide with a drawable of 1600 pixels gives 2. A zero width gives 1, so the
  // result is never zero.
  return width > 0 && drawable.width > 0 ? f32(drawable.width) / f32(width) : 1.0f;
}

Size WindowGlContext::drawableSize() const {
  if (!m_window) return Size();
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(m_window), &width, &height);
  return Size{width, height};
}

bool WindowGlContext::present(const OffscreenTarget& frame) {
  if (!m_context || !frame.isCreated()) return false;
  const Size size = drawableSize();
  bool drawn = false;
  {
    GLint oldFrameBuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFrameBuffer);
    // Frame buffer 0 is the window's own surface. The caller may still have its offscreen target
    // bound, so that binding is put back after the swap.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    drawn = m_blitter.draw(frame, 0, 0, size.width, size.height);
    // Drawn after the frame and before the swap, so the modal layer lies on top in the same
    // picture. It does not become part of `frame`, so reading that target back does not show it.
    if (m_modal && m_modal->takesInput()) m_modal->drawOver(size.width, size.height);
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_window));
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(oldFrameBuffer));
  }
  return drawn;
}

void WindowGlContext::rumble(u16 low, u16 high) {
  // The longest duration SDL takes: the motors run until the next call.
  constexpr Uint32 kUntilNextCall = 0xFFFFFFFFu;
  // All open controllers get the same strengths, and rumble(0, 0) stops the motors.
  for (void* pad : m_gamepads) {
    if (pad) SDL_GameControllerRumble(static_cast<SDL_GameController*>(pad), low, high, kUntilNextCall);
  }
}

void WindowGlContext::closeGamepads() {
  for (void*& pad : m_gamepads) {
    if (pad) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    pad = nullptr;
  }
}

WindowEvents WindowGlContext::pollEvents() {
  WindowEvents events;
  // Filled in before the early return, so that the caller gets the last known state even when
  // video is not running.
  events.visible = m_visible;
  events.focused = m_focused;
  if (!m_videoStarted) return events;
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleInput(&event, events);
  // Read again because the events just handled may have changed both.
  events.visible = m_visible;
  events.focused = m_focused;
  InputListener* listener = inputListener();
  // One resize can bring both a RESIZED and a SIZE_CHANGED event, so the listener is told once,
  // after the queue is empty.
  if (listener && events.resized) listener->onResize();
  // Ticks divided by ticks per second give seconds. The update runs on each poll while video is
  // started, even when no event came.
  const f64 now = f64(SDL_GetPerformanceCounter()) / f64(SDL_GetPerformanceFrequency());
  accelerometer().update(now, listener);
  return events;
}

void WindowGlContext::handleInput(const void* eventPointer, WindowEvents& events) {
  const SDL_Event& event = *static_cast<const SDL_Event*>(eventPointer);
  InputListener* listener = inputListener();
  SDL_Window* window = static_cast<SDL_Window*>(m_window);
  // An event the modal layer takes goes no further, window events included. The size is in window
  // units, like the mouse positions in the event.
  if (m_modal && m_modal->takesInput()) {
    int width = 0, height = 0;
    if (window) SDL_GetWindowSize(window, &width, &height);
    if (m_modal->onInputEvent(eventPointer, width, height)) return;
  }
  const auto touch = [listener](u64 handle, TouchPhase phase, f32 x, f32 y) {
    if (listener) listener->onTouch(Touch{handle, phase, x, y});
  };
  switch (event.type) {
    case SDL_QUIT:
      events.quit = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          events.quit = true;
          break;
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          events.resized = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // The release may go to another window, so a held mouse touch is ended here. Clearing
          // m_mouseDown makes a late release count for nothing.
          if (m_mouseDown) {
            m_mouseDown = false;
            touch(kMouseTouchHandle, TouchPhase::Cancelled, 0, 0);
          }
          events.focusLost = true;
          m_focused = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          events.focusGained = true;
          m_focused = true;
          break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
          events.hidden = true;
          m_visible = false;
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          events.shown = true;
          m_visible = true;
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL can also make mouse events out of finger touches. Taking those would report a finger
      // twice, as the finger cases below handle it already.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        // A second press without a release in between (the release went to
        // another window) starts a new touch.
        if (m_mouseDown) touch(kMouseTouchHandle, TouchPhase::Cancelled, f32(event.button.x), f32(event.button.y));
        m_mouseDown = true;
        touch(kMouseTouchHandle, TouchPhase::Began, f32(event.button.x), f32(event.button.y));
      } else if (m_mouseDown) {
        // Reached only for a press that was seen and not cancelled, so each Ended has its Began.
        m_mouseDown = false;
        touch(kMouseTouchHandle, TouchPhase::Ended, f32(event.button.x), f32(event.button.y));
      }
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      if (!m_mouseDown) {
        // The pointer moving with no button down: no touch, a hover.
        int width = 0, height = 0;
        if (window) SDL_GetWindowSize(window, &width, &height);
        // Hover positions are fractions of the window: x 400 in a width of 800 gives 0.5. The test
        // avoids a division by zero.
        if (width > 0 && height > 0) pointerHovered(f32(event.motion.x) / f32(width), f32(event.motion.y) / f32(height));
        break;
      }
      touch(kMouseTouchHandle, TouchPhase::Moved, f32(event.motion.x), f32(event.motion.y));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives finger positions as fractions of the window.
      int width = 0, height = 0;
      // Window units again, not drawable pixels, so that fingers and mouse share one coordinate
      // system: 0.25 of a width of 800 is 200.
      if (window) SDL_GetWindowSize(window, &width, &height);
      const TouchPhase phase = event.type == SDL_FINGERDOWN   ? TouchPhase::Began
                               : event.type == SDL_FINGERUP ? TouchPhase::Ended
                                                            : TouchPhase::Moved;
      // Touch device and finger together name the touch.
      const u64 handle = (u64(event.tfinger.touchId) * 0x9E3779B97F4A7C15ull) ^ u64(event.tfinger.fingerId);
      // A finger whose handle happens to equal the mouse's is moved by one, so the two cannot be
      // confused. The multiplication above keeps device 1 with finger 2 apart from device 2 with
      // finger 1; a plain XOR would make both 3.
      touch(handle == kMouseTouchHandle ? handle - 1 : handle, phase, event.tfinger.x * f32(width),
            event.tfinger.y * f32(height));
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      for (int i = 0; i < 4; ++i) {
        // A negative entry is a direction without a key. The loop does not stop at a match, so one
        // key may serve several directions, and the control listener below hears of tilt keys too.
        if (m_tiltKeys[i] >= 0 && event.key.keysym.scancode == m_tiltKeys[i]) {
          accelerometer().setKey(static_cast<TiltKey>(i), event.type == SDL_KEYDOWN);
        }
      }
      if (m_controlListener) {
        m_controlListener->onKey(s32(event.key.keysym.scancode), event.type == SDL_KEYDOWN, event.key.repeat != 0);
      }
      break;
    case SDL_TEXTINPUT:
      // The array's full size is passed as the upper bound; the text ends earlier at its
      // terminator.
      m_textEntry.onTextEvent(event.text.text, s32(sizeof event.text.text));
      break;
    case SDL_TEXTEDITING:
      m_textEntry.onEditingEvent(event.edit.text, s32(sizeof event.edit.text), s32(event.edit.start));
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (m_controlListener) {
        m_controlListener->onControllerButton(s32(event.cbutton.which), s32(event.cbutton.button),
                                              event.type == SDL_CONTROLLERBUTTONDOWN);
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
      for (void*& pad : m_gamepads) {
        if (!pad) {
          // `which` is a device index in this event but an instance id in the removal event, so
          // the removal below compares joystick ids. The first empty slot is used; when all are
          // taken, the controller is not opened.
          pad = SDL_GameControllerOpen(event.cdevice.which);
          break;
        }
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (void*& pad : m_gamepads) {
        SDL_GameController* controller = static_cast<SDL_GameController*>(pad);
        if (controller && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == event.cdevice.which) {
          SDL_GameControllerClose(controller);
          pad = nullptr;
        }
      }
      // Sent whether or not the controller had a slot.
      if (m_controlListener) m_controlListener->onControllerRemoved(s32(event.cdevice.which));
      break;
    case SDL_CONTROLLERAXISMOTION: {
      f64 value = event.caxis.value / 32767.0;
      // The axis runs from -32768 to 32767, so its lowest value gives about -1.00003 and is cut to
      // -1.
      if (value < -1) value = -1;
      // An event carries one axis, but setStick() takes both, so the other's last value is kept.
      // All controllers share this pair, and the latest movement on an axis wins.
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) m_stick[0] = value;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) m_stick[1] = value;
      if (m_stickTilts) accelerometer().setStick(m_stick[0], m_stick[1]);
      if (m_controlListener) {
        m_controlListener->onControllerAxis(s32(event.caxis.which), s32(event.caxis.axis), f32(value));
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace Rv::Platform
