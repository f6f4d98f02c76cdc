// The windowed back end on SDL's offscreen video driver, which gives a real
// SDL window and EGL context without a window system.
#include "platform/WindowGlContext.h"
#include "platform/OffscreenTarget.h"

#include "support/HeadlessGl.h"

#include <SDL.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

using Rv::Platform::OffscreenTarget;
using Rv::Platform::Size;
using Rv::Platform::WindowConfig;
using Rv::Platform::WindowGlContext;
using rvtest::Rgba;

namespace {

// SDL terminates its EGL display when its last window closes, which makes
// Mesa unload its driver: leaks inside the driver would then be reported
// from an unknown module, which the leak suppressions cannot name. A
// headless display (never terminated) keeps the driver loaded for the test
// process.
class KeepGlDriverLoaded : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(m_gl.open()) << m_gl.error();
    m_gl.close();
  }

 private:
  Rv::Platform::HeadlessGlContext m_gl;
};
const auto* const g_keepDriver = ::testing::AddGlobalTestEnvironment(new KeepGlDriverLoaded);

WindowConfig offscreenWindow(int width, int height) {
  WindowConfig config;
  config.title = "test";
  config.width = width;
  config.height = height;
  config.hidden = true;
  config.videoDriver = "offscreen";
  return config;
}

}  // namespace

TEST(WindowGlContext, OpensAnEs2ContextAndPresentsTheFrame) {
  WindowGlContext window;
  ASSERT_TRUE(window.open(offscreenWindow(64, 48))) << window.error();
  EXPECT_TRUE(window.isOpen());
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
  EXPECT_EQ(window.drawableSize(), (Size{64, 48}));
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_EQ(version.rfind("OpenGL ES ", 0), 0u) << version;

  OffscreenTarget frame;
  ASSERT_TRUE(frame.create(16, 12));
  frame.bind();
  rvtest::clearTo({40, 80, 120, 255});
  ASSERT_TRUE(window.present(frame));
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(GLuint(bound), frame.frameBuffer());

  // The offscreen driver's surface is a single-buffered pbuffer: what present
  // drew is still there after the swap.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  u8 pixel[4] = {};
  glReadPixels(32, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ((Rgba{pixel[0], pixel[1], pixel[2], pixel[3]}), (Rgba{40, 80, 120, 255}));

  ASSERT_TRUE(window.makeCurrent());
  frame.destroy();
  EXPECT_FALSE(window.present(frame));
  window.close();
  EXPECT_FALSE(window.isOpen());
  EXPECT_FALSE(window.makeCurrent());
  EXPECT_EQ(window.drawableSize(), Size());
}

TEST(WindowGlContext, PollReportsQuitAndResize) {
  WindowGlContext window;
  ASSERT_TRUE(window.open(offscreenWindow(32, 32))) << window.error();
  window.pollEvents();  // whatever opening the window queued
  auto events = window.pollEvents();
  EXPECT_FALSE(events.quit);
  EXPECT_FALSE(events.resized);

  SDL_Event resize = {};
  resize.type = SDL_WINDOWEVENT;
  resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  ASSERT_EQ(SDL_PushEvent(&resize), 1);
  events = window.pollEvents();
  EXPECT_TRUE(events.resized);
  EXPECT_FALSE(events.quit);

  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  events = window.pollEvents();
  EXPECT_TRUE(events.quit);
  EXPECT_FALSE(window.pollEvents().quit);  // reported once
}

TEST(WindowGlContext, ReopensAndReportsFailures) {
  WindowGlContext window;
  EXPECT_FALSE(window.open(offscreenWindow(0, 10)));
  EXPECT_NE(std::string(window.error()).find("invalid window size"), std::string::npos);
  ASSERT_TRUE(window.open(offscreenWindow(20, 10))) << window.error();
  ASSERT_TRUE(window.open(offscreenWindow(30, 40))) << window.error();  // replaces the first
  EXPECT_EQ(window.drawableSize(), (Size{30, 40}));
}
