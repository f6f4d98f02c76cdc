// The menu objects' render passes through a recording OpenGL table: frame
// buffer set-up, viewport, clears and post effect by flag, and the layers
// drawn in the root's order.
#include "QOM_GUI/Components/QOMMenuObject.h"

#include "GUI/GUI.h"
#include "QomGuiTestSupport.h"

#include "rv/graphics/Graphics.h"
#include "support/GlCallRecorder.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qomtest {
namespace {

const char kMenu[] =
    "A = { Class = cTestQomMenuLayer Priority = 2 }\n"
    "B = { Class = cTestQomLayer Priority = 1 }\n"
    "C = { Class = cTestQomMenuLayer Priority = 0 }\n"
    "D = { Class = cTestQomMenuLayer Priority = 4 Active = false }\n";

class RenderPasses : public QomGuiFixture {
 protected:
  void SetUp() override {
    QomGuiFixture::SetUp();
    remakeDisplay(&m_Gl.functions());
    setPackage({{"menu.cfg", kMenu}});
    startGui();
    loadMenu(m_Menu, "menu.cfg");
    journal().clear();
    m_Gl.clear();
  }
  void TearDown() override {
    m_Menu.destroy();
    displayManager.setUseEnhancements(false, false);
    QomGuiFixture::TearDown();
    remakeDisplay();
  }
  // The menu's frame: every primary pass with the flags; the set-up's
  // calls are kept apart.
  void frame(s32 flags) {
    displayManager.graphics()->lock();
    m_Gl.clear();
    m_Menu.PreparePrimaryRender(flags);
    m_Prepare = m_Gl.calls();
    m_Menu.RenderSceneToPrimary();
    m_Menu.RenderFlaggedRenderables(flags);
    m_Menu.FinishPrimaryRender(flags);
    m_Menu.RenderGUIToPrimaryAfterPost(flags);
    displayManager.graphics()->unlock();
  }
  size_t depthClears() const { return m_Gl.count("clear", {double(GL_DEPTH_BUFFER_BIT)}); }

  size_t prepared(const std::string& name, const std::vector<double>& args = {}) const {
    size_t n = 0;
    for (const rvtest::GlCall& call : m_Prepare) {
      if (call.name != name || call.args.size() < args.size()) continue;
      if (std::equal(args.begin(), args.end(), call.args.begin())) ++n;
    }
    return n;
  }

  rvtest::GlCallRecorder m_Gl;
  std::vector<rvtest::GlCall> m_Prepare;
  cTestQomMenu m_Menu;
};

TEST_F(RenderPasses, FlagsChooseSetUpClearsAndPostEffect) {
  struct Case {
    s32 flags;
    bool glow;
    bool setUp;    // the set-up binds the main frame buffer and sets the full viewport
    size_t clears;  // depth clears of the frame
    int postEffects;
  };
  const std::vector<Case> cases = {
      {0x3085, false, true, 1, 0},   // the main menu: set-up, clear; no after-post clear without glow
      {0x3285, false, false, 1, 0},  // keep the frame buffer: no set-up, no post effect
      {0x0085, false, true, 0, 0},   // no clear asked for
      {0x3085, true, true, 2, 1},    // glow: the post effect, and the clear before the after-post pass
      {0x1085, true, true, 1, 1},    // glow without 0x2000: no clear after the post effect
      {0x3285, true, false, 2, 0},
  };
  for (const Case& c : cases) {
    displayManager.setUseEnhancements(c.glow, false);
    displayManager.resetPostEffectCounter();
    frame(c.flags);
    const std::string what = "flags " + std::to_string(c.flags) + (c.glow ? " glow" : "");
    EXPECT_EQ(prepared("bindFramebuffer") > 0, c.setUp) << what;
    EXPECT_EQ(prepared("viewport", {0, 0, double(kWidth), double(kHeight)}) > 0, c.setUp) << what;
    EXPECT_EQ(prepared("clear", {double(GL_DEPTH_BUFFER_BIT)}) > 0, (c.flags & 0x1000) != 0) << what;
    EXPECT_EQ(depthClears(), c.clears) << what;
    EXPECT_EQ(displayManager.postEffectCounter(), c.postEffects) << what;
    // Stereo output is never on: no viewport of a stereo half.
    EXPECT_EQ(m_Gl.count("viewport", {0, 0, 1280, 720}), 0u) << what;
  }
}

TEST_F(RenderPasses, TheSetUpBindsTheMainFrameBufferBeforeTheClear) {
  m_Gl.clear();
  displayManager.graphics()->lock();
  m_Menu.PreparePrimaryRender(0x3085);
  displayManager.graphics()->unlock();
  const std::vector<std::string> lines = m_Gl.lines();
  size_t bind = lines.size(), clear = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (bind == lines.size() && lines[i].rfind("bindFramebuffer(", 0) == 0) bind = i;
    if (lines[i] == "clear(" + std::to_string(GL_DEPTH_BUFFER_BIT) + ")") clear = i;
  }
  ASSERT_LT(bind, lines.size());
  ASSERT_LT(clear, lines.size());
  EXPECT_LT(bind, clear);
}

TEST_F(RenderPasses, LayersAreDrawnInTheRootsOrderWithTheFlags) {
  frame(0x3085);
  // C (priority 0), then A (2); B has no flagged interface and D is not
  // active. The after-post pass adds 0x0800.
  const std::vector<std::string> expected = {"C:Render:0x3085", "A:Render:0x3085", "C:Render:0x3885",
                                             "A:Render:0x3885"};
  EXPECT_EQ(journal().calls, expected);
}

}  // namespace
}  // namespace qomtest
