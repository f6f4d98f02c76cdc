/*
 * Opens an OpenGL ES 2 context through EGL without a window. open first tries Mesa's surfaceless
 * platform if the configuration prefers it, then a tiny pbuffer on the default display; both
 * routes end in createContext, which leaves the context current on the calling thread. The
 * configured size is only recorded, as no surface of that size is made. Failures leave their
 * reason in m_error, and close gives back the context and surface but not the display.
 */
#include "platform/HeadlessGlContext.h"

#include "GlState.h"
#include "platform/OffscreenTarget.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Rv::Platform {

namespace {

// Whether a space-separated extension list names the extension.
bool hasExtension(const char* list, const char* name) {
  // eglQueryString returns null on failure, which counts as having no extensions.
  if (!list) return false;
  const size_t length = std::strlen(name);
  for (const char* p = list; *p;) {
    while (*p == ' ') ++p;
    const char* end = p;
    while (*end && *end != ' ') ++end;
    // Whole words are compared, so a name that merely begins a longer one does not match: looking
    // for "ab" in "abc ab" passes over the first word and finds the second.
    if (size_t(end - p) == length && std::strncmp(p, name, length) == 0) return true;
    p = end;
  }
  return false;
}

}  // namespace

HeadlessGlContext::~HeadlessGlContext() { close(); }

void HeadlessGlContext::fail(const char* what) {
  // eglGetError reports the latest EGL call and resets the error, so fail must run before any
  // further EGL call.
  std::snprintf(m_error, sizeof m_error, "%s (EGL error 0x%04X)", what, unsigned(eglGetError()));
}

bool HeadlessGlContext::open(const HeadlessGlConfig& config) {
  close();
  m_error[0] = 0;
  if (config.width <= 0 || config.height <= 0) {
    std::snprintf(m_error, sizeof m_error, "invalid drawable size %dx%d", config.width, config.height);
    return false;
  }
  // Mesa reads these when it loads its driver; an explicit setting in the
  // environment wins.
  if (config.forceSoftware) setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);

  // When surfaceless is not preferred, this is false at once with m_error still empty, and the
  // pbuffer is the only attempt.
  bool ok = config.preferSurfaceless && openSurfaceless();
  if (!ok) {
    // openPbuffer may overwrite m_error, so the first reason is set aside.
    char firstError[sizeof m_error];
    std::memcpy(firstError, m_error, sizeof m_error);
    ok = openPbuffer();
    if (!ok && config.preferSurfaceless) {
      char both[sizeof m_error];
      // Each reason is cut to 70 characters so that a long first one does not crowd out the
      // second. The text is built in a separate array because m_error is also an input, and
      // snprintf must not read from its own output.
      std::snprintf(both, sizeof both, "%.70s; %.70s", firstError, m_error);
      std::memcpy(m_error, both, sizeof m_error);
    }
  }
  if (!ok) return false;
  m_size = Size{config.width, config.height};
  m_scale = config.scale > 0 ? config.scale : 1.0f;
  // Drops the reason left by a failed surfaceless attempt when the pbuffer then worked.
  m_error[0] = 0;
  return true;
}

bool HeadlessGlContext::openSurfaceless() {
  // Asking without a display gives the client extensions, which must be known before a platform
  // display can be requested.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!hasExtension(clientExtensions, "EGL_EXT_platform_base") ||
      !hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    std::snprintf(m_error, sizeof m_error, "no surfaceless EGL platform");
    return false;
  }
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    std::snprintf(m_error, sizeof m_error, "no eglGetPlatformDisplayEXT");
    return false;
  }
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) {
    fail("no surfaceless EGL display");
    return false;
  }
  return createContext(display, false);
}

bool HeadlessGlContext::openPbuffer() {
  // Without a window system to talk to, Mesa's default display can still
  // be the surfaceless one.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("EGL_PLATFORM", "surfaceless", 0);
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY) {
    fail("no default EGL display");
    return false;
  }
  return createContext(display, true);
}

bool HeadlessGlContext::createContext(void* displayHandle, bool withPbuffer) {
  EGLDisplay display = static_cast<EGLDisplay>(displayHandle);
  // Displays stay initialised for the rest of the process: every context
  // on a display shares it, and terminating it would make Mesa unload its
  // driver only to load it again for the next context.
  if (!eglInitialize(display, nullptr, nullptr)) {
    fail("eglInitialize failed");
    return false;
  }
  EGLSurface surface = EGL_NO_SURFACE;
  EGLContext context = EGL_NO_CONTEXT;
  // Ends each failure after eglInitialize. It calls fail first because the clean-up calls would
  // replace the EGL error. Capturing by reference lets it see how far creation got, so it destroys
  // just what exists. The context is released before it is destroyed, since EGL keeps a current
  // context alive until then.
  auto undo = [&](const char* what) {
    fail(what);
    if (context != EGL_NO_CONTEXT) {
      if (eglGetCurrentContext() == context) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display, context);
    }
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    return false;
  };

  if (!withPbuffer && !hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
    return undo("EGL display cannot make a context current without a surface");
  // The bound API is a per-thread setting that decides which kind of context eglCreateContext
  // makes, so this comes first.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) return undo("EGL has no OpenGL ES");

  // Without a pbuffer the surface type is 0, which demands nothing. Leaving the attribute out
  // would ask for window support, EGL's default.
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_ES2_BIT,
                                     EGL_SURFACE_TYPE,
                                     withPbuffer ? EGL_PBUFFER_BIT : 0,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  // eglChooseConfig can succeed with no match, hence the check of the count.
  if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1)
    return undo("no EGL configuration for OpenGL ES 2.0");

  if (withPbuffer) {
    // One pixel is enough: the surface is there to make the context current.
    const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
    if (surface == EGL_NO_SURFACE) return undo("eglCreatePbufferSurface failed");
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) return undo("eglCreateContext failed for OpenGL ES 2.0");
  if (!eglMakeCurrent(display, surface, surface, context)) return undo("eglMakeCurrent failed");
  // The version is read from the current context, so this can only follow eglMakeCurrent.
  if (!detail::isEs2OrLater()) return undo("the context is not OpenGL ES 2.0 or later");

  // The members are set only once every step has succeeded, so after a failure close and
  // makeCurrent still see no context.
  m_display = display;
  m_surface = surface == EGL_NO_SURFACE ? nullptr : surface;
  m_context = context;
  return true;
}

void HeadlessGlContext::close() {
  if (!m_context) return;
  EGLDisplay display = static_cast<EGLDisplay>(m_display);
  EGLContext context = static_cast<EGLContext>(m_context);
  // This sees only the calling thread's current context; one that is current on another thread is
  // not released here.
  if (eglGetCurrentContext() == context) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, context);
  if (m_surface) eglDestroySurface(display, static_cast<EGLSurface>(m_surface));
  m_display = m_context = m_surface = nullptr;
  m_size = Size();
}

bool HeadlessGlContext::makeCurrent() {
  if (!m_context) return false;
  EGLSurface surface = m_surface ? static_cast<EGLSurface>(m_surface) : EGL_NO_SURFACE;
  return eglMakeCurrent(static_cast<EGLDisplay>(m_display), surface, surface, static_cast<EGLContext>(m_context)) ==
         EGL_TRUE;
}

bool HeadlessGlContext::isCurrent() const {
  return m_context && eglGetCurrentContext() == static_cast<EGLContext>(m_context);
}

bool HeadlessGlContext::present(const OffscreenTarget& frame) {
  if (!m_context || !frame.isCreated()) return false;
  // There is no window to swap, so presenting just sends the queued commands on their way.
  glFlush();
  return true;
}

}  // namespace Rv::Platform
