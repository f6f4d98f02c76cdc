// The screen layer in the menu's passes on a headless context: which pass
// flags draw a layer (one table), the layer's interface, one draw per frame
// with glow on and off, and a translucent plane blended once.
#include "QOM_GUI/Components/QOMScreenLayer.h"

#include "GUI/GUI.h"
#include "Game/DisplayManager.h"
#include "QomGuiTestSupport.h"

#include "rv/graphics/Graphics.h"
#include "support/Command.h"
#include "support/GlCallRecorder.h"
#include "support/GoldenImage.h"
#include "support/ScreenLayerDoubles.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qomtest {
namespace {

constexpr u32 kHalfRed = 0xff000080;  // red, alpha 128

std::string menuText() {
  const std::string handler = "  Handler = { Class = cTestRecordingScreenLayerHandler }\n";
  return "Primary = { Class = cQOMScreenLayer Priority = 1 RenderToPrimary = 1 PauseMenu = 1\n"
         "  BackgroundMovie = \"bg.cfg\"\n" +
         handler + "  main = { Movie = \"screen.cfg\" Plane = " + std::to_string(kHalfRed) + " } }\n" +
         "Secondary = { Class = cQOMScreenLayer Priority = 2 RenderToSecondary = 1 BackgroundMovie = \"bg.cfg\"\n" +
         handler + "  main = { Movie = \"screen.cfg\" } }\n" +
         "Neither = { Class = cQOMScreenLayer Priority = 3 BackgroundMovie = \"bg.cfg\"\n" + handler +
         "  main = { Movie = \"screen.cfg\" } }\n";
}

class ScreenLayerPasses : public QomGuiFixture {
 protected:
  void SetUp() override {
    QomGuiFixture::SetUp();
    displayManager.deactivate();
    ASSERT_TRUE(displayManager.initialize(kWidth, kHeight, m_Gl.functions()));
    gameFlow.initialize();
    const char* movie = "Root = { Class = cGUIRVGroupNode }\n";
    setPackage({{"menu.cfg", menuText()}, {"bg.cfg", movie}, {"screen.cfg", movie}});
    startGui();
    // Made once the holder exists: the menu's scene is the holder's.
    m_MenuObject = std::make_unique<cTestQomMenu>();
    ASSERT_TRUE(menu().GetScene());
    loadMenu(menu(), "menu.cfg");
    for (const char* name : {"Primary", "Secondary", "Neither"}) {
      cQOMScreenLayer* l = layer(name);
      ASSERT_TRUE(l) << name;
      l->Activate(Rv::PureString("main"), 0);
    }
    for (int i = 0; i < 3; ++i) menu().process(1.0f / 60.0f);
    ASSERT_EQ(layer("Primary")->GetCurrentScreen()->GetPhase(), GUI::cGUIScreen::kRunning);
  }
  void TearDown() override {
    if (m_MenuObject) m_MenuObject->destroy();
    displayManager.setUseEnhancements(false, false);
    QomGuiFixture::TearDown();
    displayManager.deactivate();
    ASSERT_TRUE(displayManager.initialize(kWidth, kHeight));
    gameFlow.initialize();
  }
  cQOMScreenLayer* layer(const char* name) {
    for (const Rv::SharedPointer<GUI::cGUILayer>& l : menu().GetLayers()) {
      if (l->GetLayerName() == Rv::PureString(name)) return dynamic_cast<cQOMScreenLayer*>(l.get());
    }
    return nullptr;
  }
  s32& renders(const char* name) { return rvtest::screenHandler(*layer(name), "main")->renders; }

  cTestQomMenu& menu() { return *m_MenuObject; }

  rvtest::GlCallRecorder m_Gl;
  std::unique_ptr<cTestQomMenu> m_MenuObject;

};

TEST_F(ScreenLayerPasses, ThePassFlagsAndGlowChooseWhetherALayerDraws) {
  struct Case {
    s32 flags;
    bool glow;
    const char* layer;
    int draws;
  };
  const std::vector<Case> cases = {
      {0x3085, false, "Primary", 1},    // the primary pass with the menu scene, no glow
      {0x3885, false, "Primary", 0},    // its after-post pass: already drawn
      {0x3885, true, "Primary", 1},     // with glow the layer draws after the post effect
      {0x3085, true, "Primary", 0},     // ... and not into the glow's source
      {0x3881, true, "Primary", 0},     // no menu scene on the primary display
      {0x3081, false, "Primary", 0},
      {0x0104 | 0x0008, false, "Primary", 0},  // the secondary pass
      {0x0108, false, "Secondary", 1},
      {0x0100, false, "Secondary", 0},  // no scene on the secondary display
      {0x3085, false, "Secondary", 0},
      {0x3085, false, "Neither", 0},
      {0x0108, false, "Neither", 0},
  };
  for (const Case& c : cases) {
    displayManager.setUseEnhancements(c.glow, false);
    renders(c.layer) = 0;
    auto* flagged = QOMLayerInterface<cQOMGUIFlaggedRenderableLayerInterface>(layer(c.layer));
    ASSERT_TRUE(flagged);
    displayManager.graphics()->lock();
    flagged->Render(c.flags);
    displayManager.graphics()->unlock();
    std::ostringstream what;
    what << c.layer << " flags 0x" << std::hex << c.flags << (c.glow ? " glow" : "");
    EXPECT_EQ(renders(c.layer), c.draws) << what.str();
  }
}

TEST_F(ScreenLayerPasses, TheInterfaceTellsAMainScreenLayerAndThePauseMenu) {
  cQOMScreenLayer& primary = *layer("Primary");
  auto* view = QOMLayerInterface<cQOMScreenLayerInterface>(&primary);
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->IsMainScreenLayer());
  EXPECT_EQ(view->Get3DCameraSpace(), nullptr);  // a movie without a model
  EXPECT_TRUE(primary.IsPauseMenu());
  EXPECT_FALSE(layer("Secondary")->IsPauseMenu());
  // The menu object found the layer through its base interface.
  EXPECT_EQ(primary.GetScene(), menu().GetScene());
  cQOMScreenLayerInterface plain;
  EXPECT_FALSE(plain.IsMainScreenLayer());
  EXPECT_EQ(plain.Get3DCameraSpace(), nullptr);
}

TEST_F(ScreenLayerPasses, ALayerDrawsOncePerFrameAndItsTranslucentPlaneIsBlendedOnce) {
  for (bool glow : {false, true}) {
    displayManager.setUseEnhancements(glow, false);
    renders("Primary") = 0;
    m_Gl.clear();
    menuFrame(menu(), 0x3085);
    EXPECT_EQ(renders("Primary"), 1) << (glow ? "glow" : "no glow");
    // The plane's two triangles (the post effect draws its own quads).
    EXPECT_EQ(m_Gl.count("drawArrays", {double(GL_TRIANGLES), 0, 6}), 1u) << (glow ? "glow" : "no glow");
  }

  // Without glow the frame is drawn straight into the back buffer: the
  // plane's pixels are red at alpha 128 over what the clear left.
  displayManager.setUseEnhancements(false, false);
  menuFrame(menu(), 0x3085);
  displayManager.graphics()->lock();
  const std::vector<u8> pixels = rvtest::readPixels(kWidth, kHeight);
  displayManager.graphics()->unlock();
  ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight * 4));
  const u8* under = &pixels[0];  // a corner, outside the plane
  const std::string expected = rvtest::runPython(
      "a = 0x80 / 255\n"
      "under = (" + std::to_string(under[0]) + ", " + std::to_string(under[1]) + ", " + std::to_string(under[2]) +
      ")\n"
      "plane = (255, 0, 0)\n"
      "print(*[round(p * a + u * (1 - a)) for p, u in zip(plane, under)])\n");
  int want[3] = {-1, -1, -1};
  std::istringstream(expected) >> want[0] >> want[1] >> want[2];
  ASSERT_GE(want[0], 0) << expected;
  const u8* middle = &pixels[size_t(((kHeight / 2) * kWidth + kWidth / 2) * 4)];
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(middle[c], want[c], 1) << "channel " << c;
}

}  // namespace
}  // namespace qomtest
