#pragma once
// An OpenGL ES 2.0 context without a window, on Mesa's EGL: a surfaceless
// display (EGL_MESA_platform_surfaceless) where the system offers one,
// otherwise a 1x1 pbuffer on the default display. Used by tests and for
// screenshots; everything is drawn into OffscreenTargets.
#include "platform/GlContext.h"

namespace Rv::Platform {

struct HeadlessGlConfig {
  // The size drawableSize() reports: the virtual screen the game lays out for.
  s32 width = 64;
  s32 height = 64;
  // Pixels per point of the virtual screen (contentScale()).
  f32 scale = 1.0f;
  // Asks Mesa for its software renderer (LIBGL_ALWAYS_SOFTWARE, unless the
  // environment already sets it), so that results do not depend on a GPU.
  // Set before the first display is opened in the process.
  bool forceSoftware = true;
  // False goes straight to the pbuffer on the default display.
  bool preferSurfaceless = true;
};

class HeadlessGlContext final : public GlContext {
 public:
  HeadlessGlContext() = default;
  ~HeadlessGlContext() override;

  // Creates the context and makes it current. False, with error() telling
  // why, when no ES 2.0 context could be made; the object stays closed.
  bool open(const HeadlessGlConfig& config = HeadlessGlConfig());
  // Frees the context (leaving no context current if it was current).
  void close();

  bool isOpen() const override { return m_context != nullptr; }
  bool makeCurrent() override;
  bool isCurrent() const override;
  bool present(const OffscreenTarget& frame) override;
  Size drawableSize() const override { return m_size; }
  f32 contentScale() const override { return m_scale; }

  // Changes what drawableSize() reports, as a window resize would.
  void setDrawableSize(Size size) { m_size = size; }
  // Changes what contentScale() reports; values that are not positive are
  // ignored.
  void setContentScale(f32 scale) {
    if (scale > 0) m_scale = scale;
  }

  // True on a surfaceless display, false on the pbuffer fallback.
  bool isSurfaceless() const { return m_surface == nullptr && m_context != nullptr; }

  // Why the last open failed; empty after a successful one.
  const char* error() const { return m_error; }

 private:
  bool openSurfaceless();
  bool openPbuffer();
  bool createContext(void* display, bool withPbuffer);
  void fail(const char* what);

  void* m_display = nullptr;  // EGLDisplay
  void* m_context = nullptr;  // EGLContext
  void* m_surface = nullptr;  // EGLSurface: the pbuffer, none when surfaceless
  Size m_size;
  f32 m_scale = 1.0f;
  char m_error[160] = {};
};

}  // namespace Rv::Platform
