#include "platform/WindowGlContext.h"

#include "GlState.h"
#include "platform/OffscreenTarget.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <GLES2/gl2.h>

#include <cstdio>

namespace Rv::Platform {

WindowGlContext::~WindowGlContext() { close(); }

void WindowGlContext::fail(const char* what) {
  std::snprintf(m_error, sizeof m_error, "%s: %s", what, SDL_GetError());
}

bool WindowGlContext::open(const WindowConfig& config) {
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
  m_videoStarted = true;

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
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    fail("cannot create an OpenGL ES 2.0 context");
    close();
    return false;
  }
  m_context = context;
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
  SDL_Window* window = static_cast<SDL_Window*>(m_window);
  if (m_context) {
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
  if (m_videoStarted) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_videoStarted = false;
  }
}

bool WindowGlContext::makeCurrent() {
  if (!m_context) return false;
  return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), static_cast<SDL_GLContext>(m_context)) == 0;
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
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    drawn = m_blitter.draw(frame, 0, 0, size.width, size.height);
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_window));
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(oldFrameBuffer));
  }
  return drawn;
}

WindowEvents WindowGlContext::pollEvents() {
  WindowEvents events;
  if (!m_videoStarted) return events;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) {
      events.quit = true;
    } else if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          events.quit = true;
          break;
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          events.resized = true;
          break;
        default:
          break;
      }
    }
  }
  return events;
}

}  // namespace Rv::Platform
