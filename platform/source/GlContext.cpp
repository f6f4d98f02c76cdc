// What both OpenGL ES back ends share: both reach the system through EGL
// (SDL is told to use it on X11 as well).
#include "platform/GlContext.h"

#include <EGL/egl.h>

namespace Rv::Platform {

void* glProcAddress(const char* name) {
  return name ? reinterpret_cast<void*>(eglGetProcAddress(name)) : nullptr;
}

CurrentGlContextScope::CurrentGlContextScope()
    : m_display(eglGetCurrentDisplay()),
      m_context(eglGetCurrentContext()),
      m_draw(eglGetCurrentSurface(EGL_DRAW)),
      m_read(eglGetCurrentSurface(EGL_READ)) {}

CurrentGlContextScope::~CurrentGlContextScope() {
  if (eglGetCurrentContext() == static_cast<EGLContext>(m_context)) return;
  if (m_context == EGL_NO_CONTEXT || m_display == EGL_NO_DISPLAY) {
    EGLDisplay display = eglGetCurrentDisplay();
    if (display != EGL_NO_DISPLAY) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return;
  }
  eglMakeCurrent(static_cast<EGLDisplay>(m_display), static_cast<EGLSurface>(m_draw),
                 static_cast<EGLSurface>(m_read), static_cast<EGLContext>(m_context));
}

}  // namespace Rv::Platform
