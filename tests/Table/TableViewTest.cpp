// The table view's passes, as OpenGL sees them: the picture-in-picture view
// into the off-screen buffer, the reflection into its target, then the main
// pass into the table's part of the screen.
#include "Table/PlayTable.h"
#include "Table/TableView.h"

#include "TableFixtures.h"

#include "platform/HeadlessGlContext.h"
#include "rv/SharedPointer.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/FrameBuffer.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/PostEffect_Glow.h"
#include "rv/scene/Renderable.h"
#include "support/GlCallRecorder.h"
#include "support/TableHostDoubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The 64 x 36 window has the 16:9 shape that passes() hands to the view. Half of it is exactly 32
// columns, so the viewports of the left and right halves come out as whole numbers.
constexpr int kWidth = 64;
constexpr int kHeight = 36;

// The two cameras differ in place and field of view, so a camera test can tell which node a value
// came from. The main camera is not turned and stands at height 1, which makes its mirror image
// easy to work out by hand.
const char* kViewModel = R"(node root {
  node main {
    camera perspective 0.9 1.7777778 0.1 50
    translate 0 1 2
  }
  node pip {
    camera perspective 0.6 1.7777778 0.1 50
    translate 4 3 2
  }
}
)";

// These nodes have no meshes: the tests read only where the view puts them and whether it shows
// them. The camera's 0.5625 aspect and its planes are starting values that the view replaces for
// the screen it draws to.
const char* kGuiModel = R"(node tablegui {
  node camera {
    camera perspective 1.0 0.5625 0.1 100
  }
  node dotMatrix {
  }
  node dmx_back {
  }
  node PiP {
  }
  node icon_pause {
  }
  node multi_bg_line {
  }
}
)";

// Holds a table and its view on a real headless context whose OpenGL calls go through a recorder.
// Tests set the layout, the table or the global game type, render, and then read the recorded
// calls, the cameras or the nodes. The recorder and window are declared before the context that
// uses them, and m_info and m_env before the table built from them, because members are
// constructed in that order.
class TableViewPasses : public ::testing::Test {
 protected:
  void SetUp() override {
    Rv::Platform::HeadlessGlConfig config;
    config.width = kWidth;
    config.height = kHeight;
    ASSERT_TRUE(m_window.open(config)) << m_window.error();
    // The context gets the recorder's functions, so its later binds, viewports and clears can be
    // read back in order.
    m_context = std::make_unique<Rv::GraphicsContext>(m_display, m_window, m_recorder.functions());
    ASSERT_NE(m_context->view(), nullptr);
    m_graphics = std::make_unique<Rv::Graphics>(*m_context);
    m_graphics->lock();
    // Both buffers differ in size from each other and from the window, so a viewport alone shows
    // which pass set it.
    m_pip = addBuffer(256, 144);
    m_reflection = addBuffer(128, 64);
    ASSERT_TRUE(rvtest::loadModel(m_table.playfield(), rvtest::modelBytes(kViewModel)));
    ASSERT_TRUE(rvtest::loadModel(m_table.guiModel(), rvtest::modelBytes(kGuiModel)));
    ASSERT_TRUE(m_table.setFixedCameraMode(Rv::PureString("main"), true));
    ASSERT_TRUE(m_table.setPipCamera(Rv::PureString("pip")));
    // Attaching comes after the models are loaded, because the view looks up what it needs in them
    // at this point.
    m_view.attach(m_table);
  }

  // googletest runs this even when an ASSERT in SetUp has failed, hence the null checks. The view
  // lets go of the table first, the buffers leave while the context still exists, and the graphics
  // object goes before the context it was built on. The game type and the active graphics pointer
  // are globals and would otherwise carry over into the next test.
  void TearDown() override {
    m_view.detach();
    Table::gameType = 0;
    if (m_context) {
      if (m_pip) m_context->removeFrameBuffer(*m_pip);
      if (m_reflection) m_context->removeFrameBuffer(*m_reflection);
    }
    m_graphics.reset();
    Rv::Graphics::m_activeGraphics = nullptr;
    m_context.reset();
  }

  Rv::FrameBuffer* addBuffer(int width, int height) {
    Rv::FrameBufferConfig config;
    config.width = width;
    config.height = height;
    config.colourFormat = Rv::PostEffect_Glow::kColourFormat;
    config.depthFormat = Rv::PostEffect_Glow::kDepthFormat;
    return m_context->addFrameBuffer(config);
  }

  // The frame's buffer bindings ("pip", "reflection", "back"), viewports and
  // clears, in order.
  std::vector<std::string> passes(s32 target, bool fullScreen, bool withReflection = true) {
    // Drops the calls of the set-up and of earlier frames, so the result describes this frame
    // alone.
    m_recorder.clear();
    Table::ViewBuffers buffers;
    buffers.pip = m_pip;
    buffers.reflection = withReflection ? m_reflection : nullptr;
    m_view.render(*m_graphics, target, 16.0f / 9.0f, fullScreen, kWidth, kHeight, buffers);
    std::vector<std::string> out;
    for (const rvtest::GlCall& call : m_recorder.calls()) {
      if (call.name == "bindFramebuffer") {
        // The arguments of glBindFramebuffer are the target and then the buffer's name, so the
        // name is at index 1. A name that is neither of the two added buffers is reported as
        // "back".
        const u32 name = u32(call.args.at(1));
        out.push_back(name == m_pip->m_frameBuffer ? "pip" : name == m_reflection->m_frameBuffer ? "reflection" : "back");
      } else if (call.name == "viewport") {
        std::string v = "viewport";
        for (double a : call.args) v += " " + std::to_string(int(a));
        out.push_back(v);
      } else if (call.name == "clear") {
        out.push_back("clear");
      }
    }
    return out;
  }

  rvtest::GlCallRecorder m_recorder;
  Rv::Platform::HeadlessGlContext m_window;
  Rv::Display m_display{Rv::DisplayConfig{kWidth, kHeight}};
  std::unique_ptr<Rv::GraphicsContext> m_context;
  std::unique_ptr<Rv::Graphics> m_graphics;
  Rv::FrameBuffer* m_pip = nullptr;
  Rv::FrameBuffer* m_reflection = nullptr;
  rvtest::RecordingTableEnvironment m_env;
  TableInfo m_info;
  Table::PlayTable m_table{&m_info, m_env};
  Table::TableView m_view;
};

using Strings = std::vector<std::string>;

TEST_F(TableViewPasses, PictureInPictureThenReflectionThenTheTablesPartOfTheScreen) {
  m_env.setHudLayout(2u << 12);  // a picture-in-picture window
  struct Case {
    s32 target;
    bool fullScreen;
    Strings expected;
  };
  // The negative 336 is 144 - 480: with OpenGL's origin at the bottom, a 480-row viewport whose
  // top edge meets the top of a 144-row buffer starts 336 rows below it. The halves are 64 / 2 =
  // 32 columns wide, starting at 0 and at 32. The right half shares its buffer with the left one,
  // so a clear there would wipe what the left half drew.
  const Case cases[] = {
      {0, false,
       {"pip", "viewport 0 0 256 144", "clear", "reflection", "viewport 0 0 128 64", "clear", "back",
        "viewport 0 0 64 36", "clear"}},
      // The second display kind's picture in picture is 854 x 480 (placed
      // from the top of the 144 rows of this buffer).
      {3, false,
       {"pip", "viewport 0 -336 854 480", "clear", "reflection", "viewport 0 0 128 64", "clear", "back",
        "viewport 0 0 64 36", "clear"}},
      // Halves reflect nothing; the right half is not cleared.
      {1, false, {"pip", "viewport 0 0 256 144", "clear", "back", "viewport 0 0 32 36", "clear"}},
      {2, false, {"pip", "viewport 0 0 256 144", "clear", "back", "viewport 32 0 32 36"}},
      // The pause menu's full-screen view has neither.
      {0, true, {"viewport 0 0 64 36", "clear"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(passes(c.target, c.fullScreen), c.expected) << c.target << " " << c.fullScreen;
  }
  // Without a reflection target, nothing is bound again for the main pass
  // when no other pass ran.
  m_table.setPipOff();
  // The picture-in-picture buffer is still handed over here, but with that view off it is not
  // bound, so the frame has no bind at all.
  EXPECT_EQ(passes(0, false, false), (Strings{"viewport 0 0 64 36", "clear"}));
}

TEST_F(TableViewPasses, PictureInPictureNeedsTheLayoutTheViewAndAGameTypeThatShowsIt) {
  struct Case {
    u32 layoutPip;
    bool on;
    s32 gameType;
    bool stereo;
    bool renders;
  };
  // Each false row breaks one condition of the first row: no window in the layout, the view
  // switched off, game type 1 or -1, or stereo. Game types 0 and 2 show the picture.
  const Case cases[] = {{1, true, 0, false, true},  {3, true, 2, false, true},  {0, true, 0, false, false},
                        {1, false, 0, false, false}, {1, true, 1, false, false}, {1, true, -1, false, false},
                        {1, true, 0, true, false}};
  for (const Case& c : cases) {
    // The window field starts at bit 12. The extra 0x1f fills the low five bits, so pipMode()
    // gives the expected number only if it masks them out.
    m_env.setHudLayout(c.layoutPip << 12 | 0x1fu);  // other fields do not count
    m_table.setPipMode(c.on ? 1 : 0);
    Table::gameType = c.gameType;
    // pipMode() reports the layout's field and not the switch set above: in the row with layout 1
    // and the view off it is still 1.
    EXPECT_EQ(m_table.pipMode(), s32(c.layoutPip));
    EXPECT_EQ(m_table.wouldRenderPip(c.stereo, true), c.renders) << c.layoutPip << c.on << c.gameType << c.stereo;
    // With the second argument false the answer is no, even for the rows that otherwise render.
    EXPECT_FALSE(m_table.wouldRenderPip(c.stereo, false));
  }
}

TEST_F(TableViewPasses, TheCamerasOfThePictureInPictureAndOfTheReflection) {
  m_env.setHudLayout(1u << 12);
  // The returned list is not needed; the frame is rendered because that is what sets the view's
  // cameras.
  passes(0, false);
  // The PiP camera: its node's place and field of view, the table camera's
  // planes, the display's aspect ratio.
  Rv::Fp::PerspectiveCamera& pip = m_view.pipCamera();
  const Rv::Point3_float p = pip.getWorldMatrix().getTranslation();
  EXPECT_FLOAT_EQ(p.x, 4.0f);
  EXPECT_FLOAT_EQ(p.y, 3.0f);
  EXPECT_FLOAT_EQ(pip.frustum().fov(), 0.6f);
  EXPECT_FLOAT_EQ(pip.frustum().aspect(), float(kWidth) / float(kHeight));
  EXPECT_FLOAT_EQ(pip.frustum().nearDistance(), m_table.camera().current().nearPlane);
  EXPECT_FLOAT_EQ(pip.frustum().farDistance(), m_table.camera().current().farPlane);
  // The reflection: the table camera mirrored in the playfield's plane.
  const Rv::Matrix_float& mirrored = m_view.reflectionCamera().getWorldMatrix();
  const Rv::Point3_float r = mirrored.getTranslation();
  EXPECT_FLOAT_EQ(r.x, 0.0f);
  EXPECT_FLOAT_EQ(r.y, -1.0f);
  EXPECT_FLOAT_EQ(r.z, 2.0f);
  const Rv::Matrix_float& camera = m_view.camera().getWorldMatrix();
  // Columns 0 to 2 are the camera's axes. Mirroring in the plane y = 0 negates only their y parts,
  // which also turns the right-handed set into a left-handed one.
  for (int col = 0; col < 3; ++col) {
    const Rv::Vector3_float a = camera.getColumn(col);
    const Rv::Vector3_float b = mirrored.getColumn(col);
    EXPECT_NEAR(b.x, a.x, 1e-6f);
    EXPECT_NEAR(b.y, -a.y, 1e-6f);
    EXPECT_NEAR(b.z, a.z, 1e-6f);
  }
}

TEST_F(TableViewPasses, TheTableGuiPlacesItsNodesForTheScreenAndDrawsWhenShown) {
  Table::TableGuiFrame frame;
  frame.screenWidth = 640;
  frame.screenHeight = 1136;
  frame.layout.set(1 | 2 << 3);  // the display top centre, twice its size
  m_env.setHudLayout(1 | 2 << 3);
  m_table.setLargeDmdAllowed(true);
  auto node = [&](const char* name) { return m_table.guiModel().findSpaceByName(Rv::PureString(name)); };
  m_recorder.clear();
  const Table::TableGuiPlan plan = m_view.renderTableGui(*m_graphics, 0, false, frame);
  const std::vector<rvtest::GlCall> viewports = m_recorder.callsNamed("viewport");
  ASSERT_EQ(viewports.size(), 1u);
  EXPECT_EQ(viewports[0].args[2], 640.0);
  EXPECT_EQ(viewports[0].args[3], 1136.0);
  // The camera spans 640 pixels at 100 a unit.
  Rv::Fp::PerspectiveCamera* camera = m_view.guiCamera();
  ASSERT_NE(camera, nullptr);
  // Half the screen is 320 pixels, or 3.2 units, and the model's field of view of 1.0 gives a half
  // angle of 0.5. The distance is 3.2 / tan(0.5), about 5.86, at which the plane z = 0 fills the
  // screen's width exactly. The near plane at 0.99 of that lies just in front of the elements.
  const float distance = 640.0f / (200.0f * std::tan(0.5f));
  EXPECT_NEAR(camera->getWorldMatrix().getTranslation().z, distance, 1e-4f);
  EXPECT_NEAR(camera->frustum().nearDistance(), 0.99f * distance, 1e-4f);
  EXPECT_NEAR(camera->frustum().aspect(), 640.0f / 1136.0f, 1e-6f);
  // The panel at its centre (320, 35), scaled by its size; the back and
  // the multi-table overlays hidden in single play.
  EXPECT_EQ(plan.dmdDisplay, 2);
  const Rv::Matrix_float& dmd = node("dotMatrix")->getWorldMatrix();
  EXPECT_NEAR(dmd.getTranslation().x, 0.0f, 1e-5f);
  // Layout rows count down from the top while world y points up from the middle of the screen. Row
  // 35 is 568 - 35 = 533 pixels above the middle, or 5.33 units; column 320 is the middle itself,
  // so x is 0.
  EXPECT_NEAR(dmd.getTranslation().y, (568.0f - 35.0f) / 100.0f, 1e-5f);
  EXPECT_NEAR(dmd.getColumn(0).length(), 2.0f, 1e-5f);
  EXPECT_TRUE(node("dotMatrix")->isVisible());
  EXPECT_FALSE(node("dmx_back")->isVisible());
  EXPECT_FALSE(node("multi_bg_line")->isVisible());
  // Bits 12 and up of this layout are zero, so there is no picture-in-picture window to show.
  EXPECT_FALSE(node("PiP")->isVisible());
  EXPECT_TRUE(node("icon_pause")->isVisible());
  // Not drawn with the flag, nor while the host hides its GUI.
  m_recorder.clear();
  // The flag is tried before HideTableGUI, because the hidden state stays on the table and would
  // then suppress the drawing by itself. One count at the end covers both calls.
  m_view.renderTableGui(*m_graphics, 0, true, frame);
  m_table.HideTableGUI();
  m_view.renderTableGui(*m_graphics, 0, false, frame);
  EXPECT_EQ(m_recorder.count("viewport"), 0u);
}

TEST(TableViewGui, TheLayoutPlacesTheElementsOfATarget) {
  TableHudLayout layout;
  // The position is in the low three bits, the size starts at bit 3 and the window at bit 12, so
  // the value is 1 + 16 + 4096 = 4113. The inputs keep a pointer to this object, which has to
  // outlive the planning calls.
  layout.set(1 | 2 << 3 | 1 << 12);  // top centre, size 2, a PiP window
  Table::TableGuiInputs in;
  in.screenWidth = 640;
  in.screenHeight = 1136;
  in.dmdSize = 2;
  in.dmdPosition = 1;
  in.layout = &layout;
  in.pip = true;
  struct Case {
    s32 gameType, target;
    bool pip, multi;
  };
  // The picture is requested in every row, so game type and target alone decide. With game type -1
  // the screen is split: the multi-table overlays show in both halves, but the window only in the
  // right one, target 2.
  const Case cases[] = {{0, 0, true, false}, {-1, 1, false, true}, {-1, 2, true, true}, {1, 0, true, false}};
  for (const Case& c : cases) {
    in.gameType = c.gameType;
    in.target = c.target;
    const Table::TableGuiPlan plan = Table::planTableGui(in);
    EXPECT_EQ(plan.pip.shown, c.pip) << c.gameType << " " << c.target;
    EXPECT_EQ(plan.multiTableShown, c.multi) << c.gameType << " " << c.target;
    EXPECT_TRUE(plan.dmd.shown);
    EXPECT_FLOAT_EQ(plan.dmd.width, 262.0f);
    EXPECT_FLOAT_EQ(plan.dmd.height, 70.0f);
    EXPECT_FLOAT_EQ(plan.pauseIcon.width, 74.0f);
  }
  // The whole screen: the panel centred at the top, the pause icon in the
  // top right corner, the PiP window below the icons' row at the right.
  in.gameType = 0;
  in.target = 0;
  const Table::TableGuiPlan plan = Table::planTableGui(in);
  EXPECT_FLOAT_EQ(plan.dmd.x, 320.0f);
  // Positions are centres: a panel 70 high at 35 touches the top edge. The pause icon, 74 wide,
  // has its centre 37 from the right edge, at 640 - 37 = 603.
  EXPECT_FLOAT_EQ(plan.dmd.y, 35.0f);
  EXPECT_FLOAT_EQ(plan.pauseIcon.x, 603.0f);
  EXPECT_FLOAT_EQ(plan.pauseIcon.y, 37.0f);
  EXPECT_FLOAT_EQ(plan.pip.x, 470.0f);
  // No display: no panel.
  in.dmdSize = 0;
  // The layout still holds size 2 here, so it is the size given in the inputs that removes the
  // panel.
  const Table::TableGuiPlan none = Table::planTableGui(in);
  EXPECT_EQ(none.dmdDisplay, 0);
  EXPECT_FALSE(none.dmd.shown);
}

// A negative score reads as zero. A score of nineteen digits loses its leading one: the largest
// s64 keeps its last eighteen digits, which with five commas make 23 glyphs, so the buffer must
// hold at least that many.
TEST(TableViewScores, ScoresBecomeTextsWithCommasBetweenThousands) {
  const struct {
    s64 score;
    const char* text;
  } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-5, "0"},
               {9223372036854775807LL, "223,372,036,854,775,807"}};
  for (const auto& c : cases) {
    char text[Table::kMaxScoreGlyphs];
    const s32 n = Table::scoreText(c.score, text);
    // The text is taken by the returned count, so the check does not depend on a terminating zero.
    EXPECT_EQ(std::string(text, size_t(n)), c.text) << c.score;
  }
}

TEST(TableViewScores, GlyphsFaceTheCameraAlongItsAxisRisingAndScaledWithAge) {
  // Digits 1 wide, the comma 0.5, a gap of 0.25; "1,000" spans 5.5.
  float widths[11];
  for (float& w : widths) w = 1.0f;
  // Indices 0 to 9 are the digits and 10 is the comma. The span is four digits, half a unit and
  // four gaps: 4 + 0.5 + 1 = 5.5.
  widths[10] = 0.5f;
  // A camera turned a quarter about Y: its X axis is world -Z.
  Rv::Matrix_float rot;
  rot.rotateY_float(1.5707963f);
  const Rv::Vector3_float x = rot.getColumn(0);
  const Rv::Vector3_float y = rot.getColumn(1);
  const Rv::Point3_float at(1.0f, 2.0f, 3.0f);
  struct Case {
    float age;
    bool fast;
    float scale, rise;
  };
  // The rise is 0.125 per unit of age, or 0.2 when fast: at age 0.9, fast, it is 0.18. The scale
  // has dropped to 0.6 by then and reaches 0 at age 1 in the slow case. The scale of the last row
  // is not compared.
  const Case cases[] = {{0.0f, false, 1.0f, 0.0f},   {0.5f, false, 1.0f, 0.0625f}, {0.5f, true, 1.0f, 0.1f},
                        {0.9f, true, 0.6f, 0.18f},   {1.0f, false, 0.0f, 0.125f},  {0.0625f, true, 0.0f, 0.0125f}};
  for (const Case& c : cases) {
    s32 glyphs[Table::kMaxScoreGlyphs];
    Rv::Matrix_float placed[Table::kMaxScoreGlyphs];
    const s32 n =
        Table::placeScoreGlyphs(Rv::PureString("1,000"), c.age, c.fast, at, rot, widths, 0.25f, glyphs, placed);
    ASSERT_EQ(n, 5);
    EXPECT_EQ(std::vector<s32>(glyphs, glyphs + n), (std::vector<s32>{1, 10, 0, 0, 0}));
    // The placement is checked against the scale popupShape() really gives, so the glyphs of the
    // last row are checked too.
    const float k = Table::popupShape(c.age, c.fast).scale;
    if (c.age != 0.0625f) EXPECT_NEAR(k, c.scale, 1e-4f) << c.age;
    // The centres along the line (times k).
    const float along[5] = {-2.25f, -1.25f, -0.25f, 1.0f, 2.25f};
    for (s32 i = 0; i < n; ++i) {
      const Rv::Point3_float p = placed[i].getTranslation();
      // The scale draws the glyphs together along the line and shrinks their axes, but it does not
      // reduce the rise.
      const Rv::Point3_float want = at + y * c.rise + x * (along[i] * k);
      EXPECT_NEAR(p.x, want.x, 1e-4f) << c.age << " " << i;
      EXPECT_NEAR(p.y, want.y, 1e-4f) << c.age << " " << i;
      EXPECT_NEAR(p.z, want.z, 1e-4f) << c.age << " " << i;
      for (int col = 0; col < 3; ++col) {
        const Rv::Vector3_float axis = placed[i].getColumn(col);
        const Rv::Vector3_float want = rot.getColumn(col) * k;
        EXPECT_NEAR(axis.x, want.x, 1e-5f);
        EXPECT_NEAR(axis.y, want.y, 1e-5f);
        EXPECT_NEAR(axis.z, want.z, 1e-5f);
      }
    }
  }
}

TEST(TableViewScores, TheViewTakesTheScoreModelsGlyphsAndTheirWidths) {
  // Two-digit names win over the short ones; a glyph without a mesh is
  // not drawn.
  const char* kScore = R"(material glyph raw 0x5FF0 data 03000000
node score {
  node Text01 {
    mesh wide.obj
  }
  node Text1 {
    mesh narrow.obj
  }
  node Text10 {
    mesh narrow.obj
  }
  node Text11 {
    mesh narrow.obj
  }
  node Text2 {
  }
}
)";
  // The widths follow from the x range: -1 to 1 gives 2, and -0.25 to 0.25 gives 0.5. A width of 2
  // for glyph 1 therefore proves that Text01 was taken and not Text1.
  const char* kWide = "v -1 0 0\nv 1 0 0\nv 0 0 0\nusemtl glyph\nf 1 2 3\n";
  const char* kNarrow = "v -0.25 0 0\nv 0.25 0 0\nv 0 0 0\nusemtl glyph\nf 1 2 3\n";
  rvtest::RecordingTableEnvironment env;
  TableInfo info;
  Table::PlayTable table(&info, env);
  ASSERT_TRUE(rvtest::loadModel(table.scoreModel(),
                                rvtest::modelBytes(kScore, {{"wide.obj", kWide}, {"narrow.obj", kNarrow}})));
  Table::TableView view;
  view.attach(table);
  EXPECT_NEAR(view.glyphWidth(1), 2.0f, 0.05f);
  EXPECT_EQ(view.glyphNode(1), table.scoreModel().findSpaceByName(Rv::PureString("Text01")));
  EXPECT_NEAR(view.glyphWidth(10), 0.5f, 0.02f);
  EXPECT_NEAR(view.glyphGap(), 0.5f, 0.02f);
  EXPECT_EQ(view.glyphNode(2), nullptr);
  // The model has no node for the digit 0 at all, while Text2 exists without a mesh; both end up
  // as null.
  EXPECT_EQ(view.glyphNode(0), nullptr);
  EXPECT_FLOAT_EQ(view.glyphWidth(2), 0.0f);
  // The glyph nodes belong to the table's model, so detaching must drop the pointers to them.
  view.detach();
  EXPECT_EQ(view.glyphNode(1), nullptr);
}

TEST(TableViewReflection, ThePlayfieldsReflectingMaterialsTakeTheReflectionsSize) {
  const char* kModel = R"(material plain raw 0x5FF0 data 03000000
node root {
  node a {
    mesh tri.obj
  }
  node b {
    mesh tri.obj
  }
  node c {
    mesh other.obj
  }
}
)";
  const char* kTri = "v 0 0 0\nv 1 0 0\nv 0 0 1\nusemtl plain\nf 1 2 3\n";
  rvtest::RecordingTableEnvironment env;
  TableInfo info;
  Table::PlayTable table(&info, env);
  // Both object files hold the same triangle. Node c uses a file of its own, so its surface is
  // separate from the mesh that a and b name.
  ASSERT_TRUE(rvtest::loadModel(table.playfield(), rvtest::modelBytes(kModel, {{"tri.obj", kTri}, {"other.obj", kTri}})));
  // One material with a "NoReflection" technique and "reflSize" on both
  // nodes a and b; on c one with "reflSize" whose techniques have other
  // names (it is left alone).
  Rv::SharedPointer<Rv::EffectMaterial> reflecting{new Rv::EffectMaterial};
  Rv::SharedPointer<Rv::EffectMaterial> unmarked{new Rv::EffectMaterial};
  Rv::EffectMaterial::Parameter other;
  other.name = Rv::IString("amount");
  Rv::EffectMaterial::Parameter size;
  size.name = Rv::IString("reflSize");
  Rv::EffectMaterial::Technique main;
  main.name = Rv::IString("main");
  Rv::EffectMaterial::Technique noReflection;
  noReflection.name = Rv::IString("NoReflection");
  // The marking technique and the size parameter are both placed second, behind entries with other
  // names. The view therefore has to search by name, and the "amount" at index 0 shows whether it
  // wrote to the wrong place.
  reflecting->techniques.add(main);
  reflecting->techniques.add(noReflection);
  reflecting->parameters.add(other);
  reflecting->parameters.add(size);
  unmarked->techniques.add(main);
  unmarked->parameters.add(size);
  for (const char* name : {"a", "b"}) {
    table.playfield().findSpaceByName(Rv::PureString(name))->renderable()->surface(0)->setMaterial(*reflecting);
  }
  table.playfield().findSpaceByName(Rv::PureString("c"))->renderable()->surface(0)->setMaterial(*unmarked);
  Table::TableView view;
  // The materials have to be on the surfaces before this call, because attaching is what collects
  // them.
  view.attach(table);
  // Two nodes carry the material, but it is counted once.
  EXPECT_EQ(view.reflectionMaterialCount(), 1);
  view.setReflectionSize(0, 1280, 720);
  EXPECT_FLOAT_EQ(reflecting->parameters[1].value[0], 1280.0f);
  EXPECT_FLOAT_EQ(reflecting->parameters[1].value[1], 720.0f);
  EXPECT_FLOAT_EQ(reflecting->parameters[0].value[0], 0.0f);
  // Target 3 ignores the size passed in and writes its fixed 854 x 480, the same size as its
  // picture-in-picture viewport.
  view.setReflectionSize(3, 1280, 720);
  EXPECT_FLOAT_EQ(reflecting->parameters[1].value[0], 854.0f);
  EXPECT_FLOAT_EQ(reflecting->parameters[1].value[1], 480.0f);
  EXPECT_FLOAT_EQ(unmarked->parameters[0].value[0], 0.0f);
  view.detach();
  EXPECT_EQ(view.reflectionMaterialCount(), 0);
}

}  // namespace
