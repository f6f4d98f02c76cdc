// The display manager: the table GUI scale, resizes, the enhancements'
// buffers and OpenGL calls, the clear colour without a flow object, and the
// skin glue.
#include "Game/DisplayManager.h"

#include "GameFixture.h"
#include "rv/graphics/EAGLView.h"
#include "rv/graphics/FrameBuffer.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "support/GlCallRecorder.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <vector>

using gametest::GameFixture;

namespace {

class DisplayTest : public GameFixture {
 protected:
  const Rv::GlFunctions& functions() override { return m_recorder.functions(); }
  rvtest::GlCallRecorder m_recorder;
};

TEST(DisplayManager, TableGuiScaleFollowsTheLargerSide) {
  const struct {
    int width, height, scale;
  } cases[] = {{2048, 1536, 512}, {1536, 2048, 512}, {1600, 1200, 256}, {1024, 768, 256}, {1136, 640, 256}, {1601, 10, 512}};
  for (const auto& c : cases) {
    DisplayManager manager;
    // Without a window there is no context, but the size is kept.
    Rv::Platform::GlContext* window = Rv::gWindow;
    Rv::gWindow = nullptr;
    EXPECT_FALSE(manager.initialize(c.width, c.height));
    Rv::gWindow = window;
    EXPECT_EQ(manager.tableGuiScale(), c.scale) << c.width << "x" << c.height;
  }
}

TEST_F(DisplayTest, AResizeReachesTheFlowObjectEvenAtTheSameSize) {
  makeCurrent(new rvtest::RecordingFlowObject(m_journal, "A"));
  m_journal.clear();
  displayManager.onDisplayResized(kWidth, kHeight);
  displayManager.onDisplayResized(kHeight, kWidth);
  EXPECT_EQ(m_journal.entries, (std::vector<std::string>{"resolution A", "resolution A"}));
  EXPECT_EQ(displayManager.width(), kHeight);
  EXPECT_EQ(displayManager.display()->width, kHeight);
  EXPECT_EQ(displayManager.display()->height, kWidth);
  EXPECT_EQ(gameFlow.manager().graphicsContexts().count(), 1);
}

TEST_F(DisplayTest, SwitchingEnhancementsOffWhenOffMakesNoCall) {
  m_recorder.clear();
  displayManager.setUseEnhancements(false, false);
  EXPECT_EQ(m_recorder.calls().size(), 0u) << ::testing::PrintToString(m_recorder.lines());
  // Half resolution alone is only a switch.
  displayManager.setUseEnhancements(false, true);
  EXPECT_TRUE(displayManager.halfResolutionEnabled());
  EXPECT_EQ(displayManager.glowSource(), nullptr);
  EXPECT_EQ(m_recorder.count("genFramebuffers"), 0u);
}

TEST_F(DisplayTest, GlowOnMakesItsBuffersAndOffFreesThem) {
  m_recorder.clear();
  displayManager.setUseEnhancements(true, false);
  ASSERT_NE(displayManager.glowSource(), nullptr);
  EXPECT_TRUE(displayManager.glowSource()->isComplete());
  EXPECT_TRUE(displayManager.glowEffect().isInitialized());
  const std::size_t made = m_recorder.count("genFramebuffers");
  EXPECT_GE(made, 2u);  // the source and the glow's own
  // The main frame buffer is the glow's source while glow is on, and the
  // post effect draws it into the back buffer.
  displayManager.setMainFrameBuffer();
  EXPECT_EQ(displayManager.context()->currentFrameBuffer(), displayManager.glowSource());
  displayManager.graphics()->lock();
  EXPECT_EQ(displayManager.calculatePostEffect(), 1);
  m_recorder.clear();
  displayManager.setUseEnhancements(false, false);
  EXPECT_EQ(displayManager.glowSource(), nullptr);
  EXPECT_FALSE(displayManager.glowEffect().isInitialized());
  EXPECT_EQ(m_recorder.count("deleteFramebuffers"), made);
  EXPECT_EQ(displayManager.calculatePostEffect(), 0);
}

// The view buffers come with the context: the picture-in-picture buffer at
// the window's size (doubled above 1600 pixels) and the reflection buffer at
// the display's. A resize rebuilds them in place (the materials that sample
// them keep their textures); switching them off frees them.
TEST_F(DisplayTest, TheViewBuffersFollowTheDisplayAndCanBeSwitchedOff) {
  Rv::FrameBuffer* pip = displayManager.offscreenBuffer();
  Rv::FrameBuffer* reflection = displayManager.reflectionBuffer();
  ASSERT_NE(pip, nullptr);
  ASSERT_NE(reflection, nullptr);
  EXPECT_TRUE(pip->isComplete());
  EXPECT_TRUE(reflection->isComplete());
  EXPECT_TRUE(displayManager.reflections());
  EXPECT_EQ(pip->m_width, 320);
  EXPECT_EQ(pip->m_height, 190);
  EXPECT_EQ(reflection->m_width, kWidth);
  EXPECT_EQ(reflection->m_height, kHeight);
  int w = 0, h = 0;
  DisplayManager::offscreenSize(2048, 1536, w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 380);
  // Enhancements come and go without touching them.
  displayManager.setUseEnhancements(true, false);
  displayManager.setUseEnhancements(false, false);
  EXPECT_EQ(displayManager.offscreenBuffer(), pip);
  EXPECT_EQ(displayManager.reflectionBuffer(), reflection);

  displayManager.onDisplayResized(kHeight, kWidth);
  EXPECT_EQ(displayManager.offscreenBuffer(), pip);
  ASSERT_EQ(displayManager.reflectionBuffer(), reflection);
  EXPECT_EQ(reflection->m_width, kHeight);
  EXPECT_EQ(reflection->m_height, kWidth);
  EXPECT_TRUE(reflection->isComplete());

  m_recorder.clear();
  displayManager.setViewBuffers(false, false);
  EXPECT_EQ(displayManager.offscreenBuffer(), nullptr);
  EXPECT_EQ(displayManager.reflectionBuffer(), nullptr);
  EXPECT_FALSE(displayManager.reflections());
  EXPECT_EQ(m_recorder.count("deleteFramebuffers"), 2u);
  displayManager.setViewBuffers(true, false);
  EXPECT_NE(displayManager.offscreenBuffer(), nullptr);
  EXPECT_EQ(displayManager.reflectionBuffer(), nullptr);
  displayManager.setViewBuffers(true, true);
}

TEST_F(DisplayTest, WithoutAFlowObjectTheFrameIsTheClearColour) {
  ASSERT_EQ(gameFlow.current(), nullptr);
  EAGLView* view = displayManager.context()->view();
  ASSERT_NE(view, nullptr);
  // Something else on the screen first.
  view->setBackFrameBuffer();
  glClearColor(1, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  displayManager.graphics()->lock();
  gameFlow.render();
  std::vector<u8> rgba(std::size_t(kWidth) * kHeight * 4);
  ASSERT_TRUE(view->surface().readPixels(Rv::StaticArray<u8>(rgba.data(), s32(rgba.size()))));
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    ASSERT_EQ(rgba[i], kClearColour[0]);
    ASSERT_EQ(rgba[i + 1], kClearColour[1]);
    ASSERT_EQ(rgba[i + 2], kClearColour[2]);
    ASSERT_EQ(rgba[i + 3], kClearColour[3]);
  }
  // Pausing without a flow object does nothing.
  gameFlow.onPauseRequest();
}

TEST_F(DisplayTest, SkinGlueReachesTheSkinHandler) {
  guiSkinInitialize();
  ActivateGUISkinByIndex(-1);
  ActivateGUISkinByIndex(3);  // no catalogue entry: nothing
  ActivateGUISkin(5);
  EXPECT_EQ(m_journal.entries,
            (std::vector<std::string>{"skin list gui/skin_handlers.cfg", "set skin -1", "set skin 5"}));
}

}  // namespace
