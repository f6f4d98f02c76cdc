// A menu drawn: one layer filling a square through the menu's passes, with
// the display manager's glow off and on, against golden images; the same
// menu in an SDL window on the offscreen driver, and a resize of that
// window reaching the render camera.
#include "QOM_GUI/Components/QOMMenuObject.h"
#include "QOM_GUI/Components/QOMRenderCamera.h"

#include "GUI/GUI.h"
#include "GUI/GUIParamHolder.h"
#include "QomGuiTestSupport.h"

#include "platform/WindowGlContext.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/Graphics.h"
#include "support/GoldenImage.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace qomtest {
namespace {

const char kMenu[] = "P = { Class = cTestQomMenuLayer Color = 0xFF8020FF }\n";
constexpr s32 kMainMenuFlags = 0x3085;

using MenuFrame = QomGuiFixture;

TEST_F(MenuFrame, TheMenuPassesMatchTheGoldensWithGlowOffAndOn) {
  setPackage({{"menu.cfg", kMenu}});
  startGui();
  cTestQomMenu menu;
  loadMenu(menu, "menu.cfg");
  for (bool glow : {false, true}) {
    displayManager.setUseEnhancements(glow, false);
    menuFrame(menu, kMainMenuFlags);
    EXPECT_TRUE(rvtest::matchesGolden(glow ? "gui_menu_passes_glow" : "gui_menu_passes_noglow",
                                      rvtest::readPixels(kWidth, kHeight), kWidth, kHeight, 2));
  }
  displayManager.setUseEnhancements(false, false);
  menu.destroy();
}

// The window's own context in place of the suite's headless one.
class MenuWindow : public QomGuiFixture {
 protected:
  void SetUp() override {
    QomGuiFixture::SetUp();
    Rv::Platform::WindowConfig config;
    config.title = "menu";
    config.width = kWidth;
    config.height = kHeight;
    config.hidden = true;
    config.videoDriver = "offscreen";
    config.vsync = false;
    ASSERT_TRUE(m_Window.open(config)) << m_Window.error();
    displayManager.deactivate();
    Rv::gWindow = &m_Window;
    ASSERT_TRUE(displayManager.initialize(kWidth, kHeight));
    gameFlow.initialize();
  }
  void TearDown() override {
    QomGuiFixture::TearDown();
    displayManager.deactivate();
    m_Window.close();
    s_Gl->makeCurrent();
    Rv::gWindow = s_Gl.get();
    ASSERT_TRUE(displayManager.initialize(kWidth, kHeight));
    gameFlow.initialize();
  }
  Rv::Platform::WindowGlContext m_Window;
};

TEST_F(MenuWindow, TheWindowShowsTheHeadlessPicture) {
  setPackage({{"menu.cfg", kMenu}});
  startGui();
  cTestQomMenu menu;
  loadMenu(menu, "menu.cfg");
  menuFrame(menu, kMainMenuFlags);
  EXPECT_TRUE(rvtest::matchesPngFile(rvtest::goldenPath("gui_menu_passes_noglow"),
                                     rvtest::readPixels(kWidth, kHeight), kWidth, kHeight, 2, "window"));
  menu.destroy();
}

TEST_F(MenuWindow, AResizeReachesTheRenderCamera) {
  setPackage({{"menu.cfg", kMenu}});
  startGui();
  Rv::Fp::PerspectiveCamera source;
  source.frustum().set(1.0f, 4.0f / 3.0f, 0.1f, 100.0f);
  cQOMRenderCamera render;
  auto aspectNow = [&] {
    Rv::Fp::Camera* camera = render.Setup(source, true, false, GUI::gGUI.GetParamHolder()->GetOrientation());
    return static_cast<const Rv::Fp::PerspectiveFrustum&>(camera->frustum()).aspect();
  };
  EXPECT_FLOAT_EQ(aspectNow(), float(kWidth) / float(kHeight));
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 96, 32);
  // What the application does with the window's events each frame.
  for (int i = 0; i < 20 && displayManager.width() != 96; ++i) {
    if (m_Window.pollEvents().resized) {
      const Rv::Platform::Size size = m_Window.drawableSize();
      displayManager.onDisplayResized(size.width, size.height);
    }
  }
  ASSERT_EQ(displayManager.width(), 96);
  EXPECT_FLOAT_EQ(aspectNow(), 3.0f);
}

}  // namespace
}  // namespace qomtest
