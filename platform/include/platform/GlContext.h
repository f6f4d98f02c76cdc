#pragma once
// The OpenGL ES 2.0 context that the rendering layer draws with, behind one
// interface for its two back ends: a window (WindowGlContext) and a headless
// context for tests and screenshots (HeadlessGlContext).
//
// The game never draws into the window's own frame buffer: it renders into
// an OffscreenTarget of the size it chooses (usually drawableSize()), and
// present() shows that target.
#include "platform/Input.h"
#include "rv/Types.h"

namespace Rv::Platform {

class OffscreenTarget;

// A size in pixels.
struct Size {
  s32 width = 0;
  s32 height = 0;

  constexpr bool operator==(const Size&) const = default;
};

class GlContext {
 public:
  GlContext() = default;
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;
  virtual ~GlContext() = default;

  // True between a successful open and close.
  virtual bool isOpen() const = 0;

  // Makes the context current on the calling thread. False when it is not
  // open or the system refuses.
  virtual bool makeCurrent() = 0;
  // Whether this context is the calling thread's current one.
  virtual bool isCurrent() const = 0;

  // Shows a finished frame. The window draws the target's colour scaled to
  // its whole drawable and swaps buffers; the headless context only flushes.
  // The OpenGL state that the caller set (frame buffer binding, program,
  // buffers, textures, viewport, capabilities, vertex attribute 0) is the
  // same afterwards. False when the context is not open or the target has
  // no colour.
  virtual bool present(const OffscreenTarget& frame) = 0;

  // The size in pixels of what present() fills: the window's drawable, or
  // the size a headless context was opened with.
  virtual Size drawableSize() const = 0;

  // Pixels per window point (2 on a typical high-density screen). The
  // window's size in points is drawableSize() divided by it.
  virtual f32 contentScale() const = 0;

  // Where the window's touches, accelerometer readings and resizes go
  // (nothing when null). Not owned.
  void setInputListener(InputListener* listener) { m_inputListener = listener; }
  InputListener* inputListener() const { return m_inputListener; }
  // The emulated accelerometer that feeds the listener.
  AccelerometerEmulator& accelerometer() { return m_accelerometer; }

 private:
  InputListener* m_inputListener = nullptr;
  AccelerometerEmulator m_accelerometer;
};

// The address of an OpenGL ES function, extension functions included; null
// when the system has none by that name. The system may answer with a stub
// for a function that no extension of the current context provides, so
// check the extension string as well.
void* glProcAddress(const char* name);

// Remembers which context (with its surfaces) is current on the calling
// thread and makes it current again on destruction, so that code can switch
// to its own context for a while.
class CurrentGlContextScope {
 public:
  CurrentGlContextScope();
  ~CurrentGlContextScope();
  CurrentGlContextScope(const CurrentGlContextScope&) = delete;
  CurrentGlContextScope& operator=(const CurrentGlContextScope&) = delete;

 private:
  void* m_display;
  void* m_context;
  void* m_draw;
  void* m_read;
};

}  // namespace Rv::Platform
