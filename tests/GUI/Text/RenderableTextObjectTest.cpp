// Renderable text objects on a headless context: placement and snapping,
// material parameters, the size search of scaled texts, shortened player
// names, the rotation of the mesh's buffer sets, and a text drawn with a
// fontpack font against Pillow's rendering of it.
#include "GUI/RenderableTextObject.h"

#include "GUI/Font/GUIFontStorage.h"
#include "GUI/Font/GUIRVFont.h"
#include "rv/graphics/BitmapManager.h"
#include "rv/graphics/PlaneTexture.h"
#include "GUI/GUILog.h"
#include "GUI/Text/TextFontDouble.h"
#include "platform/HeadlessGlContext.h"
#include "rv/FileSystem_General.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "support/Command.h"
#include "support/EffectMaterialModel.h"
#include "support/GlCallRecorder.h"
#include "support/GoldenImage.h"
#include "support/GuiParamHolderDouble.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"
#include "support/TextMaterialDesc.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using GUI::cGUITextCreator;

Rv::PureUcs2 view(const std::u16string& s) { return Rv::PureUcs2(reinterpret_cast<const u16*>(s.data()), s32(s.size())); }

// A text material with the given parameters, four value words each.
std::unique_ptr<Rv::EffectMaterial> textMaterial(std::initializer_list<const char*> names) {
  auto material = std::make_unique<Rv::EffectMaterial>();
  material->name = Rv::IString(Rv::PureString("TextMat"));
  material->renderPriority = 7;
  for (const char* name : names) {
    Rv::EffectMaterial::Parameter& p = material->parameters.add();
    p.name = Rv::IString(Rv::PureString(name));
    p.type = std::string(name) == "textureSampler" ? Rv::EffectMaterial::kTexture : Rv::EffectMaterial::kFloat4;
  }
  return material;
}

// The suite shares one headless context, kWidth x kHeight.
class RenderableTextObjectTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 256;
  static constexpr int kHeight = 64;

  static void SetUpTestSuite() {
    s_Window = std::make_unique<Rv::Platform::HeadlessGlContext>();
    Rv::Platform::HeadlessGlConfig config;
    config.width = kWidth;
    config.height = kHeight;
    s_Window->open(config);
  }
  static void TearDownTestSuite() { s_Window.reset(); }

  void SetUp() override {
    ASSERT_TRUE(s_Window->isOpen()) << s_Window->error();
    m_Context = std::make_unique<Rv::GraphicsContext>(m_Display, *s_Window, m_Recorder.functions());
    m_Holder.context = m_Context.get();
    m_Creator = std::make_unique<cGUITextCreator>(m_Holder);
    m_Rectangle.width = 2.0f;
    m_Rectangle.length = 1.0f;
  }
  void TearDown() override { m_Creator.reset(); }

  std::unique_ptr<cRenderableTextObject> initialised(f32 size = 10) {
    auto text = std::make_unique<cRenderableTextObject>(*m_Creator, 3, false);
    text->Init(&m_Font, m_Rectangle, size, *m_Material, true);
    return text;
  }
  f32 value(const cRenderableTextObject& text, const char* name, s32 word) const {
    for (const auto& p : text.Material()->parameters) {
      if (p.name == Rv::PureString(name)) return p.value[word];
    }
    ADD_FAILURE() << name;
    return 0;
  }

  static inline std::unique_ptr<Rv::Platform::HeadlessGlContext> s_Window;
  rvtest::GlCallRecorder m_Recorder;
  Rv::Display m_Display{Rv::DisplayConfig{kWidth, kHeight}};
  std::unique_ptr<Rv::GraphicsContext> m_Context;
  rvtest::GuiParamHolderDouble m_Holder;
  rvtest::TextFontDouble m_Font;
  std::unique_ptr<cGUITextCreator> m_Creator;
  Rv::Fp::Transformable_MaxRectangle m_Rectangle;
  std::unique_ptr<Rv::EffectMaterial> m_Material =
      textMaterial({"alpha", "color", "fadeHorizontal", "fadeVertical", "textureSampler"});
};

TEST_F(RenderableTextObjectTest, InitPlacesTheBoxAndSetsTheMaterial) {
  auto text = initialised();
  EXPECT_TRUE(text->IsUploaded());
  EXPECT_TRUE(text->IsInstanceOf(3, false));
  EXPECT_FALSE(text->IsInstanceOf(3, true));
  EXPECT_EQ(text->BoxWidth(), 2.0f);
  EXPECT_EQ(text->BoxHeight(), 1.0f);
  EXPECT_EQ(text->OffsetX(), -1.0f);
  EXPECT_EQ(text->OffsetY(), 0.5f);
  EXPECT_GE(text->VertexCapacity(), 80);
  EXPECT_GE(text->IndexCapacity(), 120);
  ASSERT_NE(text->Material(), m_Material.get());
  EXPECT_EQ(text->Material()->renderPriority, 7u);
  EXPECT_EQ(value(*text, "alpha", 0), 0.5f);
  EXPECT_EQ(value(*text, "color", 2), 1.0f);
  // Fading over 5 % beyond each edge of a 2 x 1 rectangle.
  const f32 fadeH[] = {0, 10, -10, -20}, fadeV[] = {-20, 20, -20, 0};
  for (s32 i = 0; i < 4; ++i) {
    EXPECT_NEAR(value(*text, "fadeHorizontal", i), fadeH[i], 1e-3) << i;
    EXPECT_NEAR(value(*text, "fadeVertical", i), fadeV[i], 1e-3) << i;
  }
  EXPECT_FALSE(text->Renderable().isVisible());

  // A box from (0.25, 0.5) over half the rectangle.
  text->Init(&m_Font, m_Rectangle, {0.25f, 0.5f}, {0.5f, 0.5f}, 10, *m_Material, true);
  EXPECT_EQ(text->BoxWidth(), 1.0f);
  EXPECT_EQ(text->BoxHeight(), 0.5f);
  EXPECT_EQ(text->OffsetX(), -0.5f);
  EXPECT_EQ(text->OffsetY(), 0.0f);
}

TEST_F(RenderableTextObjectTest, SnapsTheTranslationToHundredths) {
  auto text = initialised();
  Rv::Matrix_float m;
  m[12] = 1.2345f + 1.0f;  // the box's corner is 1 left of the rectangle's centre
  m[13] = -0.5678f - 0.5f;
  text->SetWorldMatrix(m);
  EXPECT_FLOAT_EQ(text->Renderable().matrix()[12], 1.23f);
  EXPECT_FLOAT_EQ(text->Renderable().matrix()[13], -0.56f);
}

TEST_F(RenderableTextObjectTest, ScaledTextStopsAtTheFirstSizeThatFits) {
  auto text = initialised();
  // 19 glyphs of 10 pixels: 2.28 units at size 12, 1.9 at size 10.
  const std::u16string word(19, u'a');
  text->SetScaleText(view(word), cGUITextCreator::ALIGN_TOP, cGUITextCreator::ALIGN_LEFT, 20, 8, 0);
  EXPECT_FALSE(text->TextInfo().m_Split);
  EXPECT_NEAR(text->TextInfo().m_Width, 1.9f, 1e-5);
  EXPECT_NEAR(m_Creator->Scale(), 0.01f, 1e-7);
  // 30 glyphs fit at no size down to 8: the last size tried stays.
  const std::u16string longer(30, u'a');
  text->SetScaleText(view(longer), cGUITextCreator::ALIGN_TOP, cGUITextCreator::ALIGN_LEFT, 20, 8, 0);
  EXPECT_TRUE(text->TextInfo().m_Split);
  EXPECT_NEAR(m_Creator->Scale(), 0.008f, 1e-7);
  EXPECT_TRUE(text->HasText());
  EXPECT_TRUE(text->Renderable().isVisible());
}

TEST_F(RenderableTextObjectTest, PlayerNamesShrinkThenShortenKeepingTheIcon) {
  rvtest::LogCapture log(GUI::log_gui);
  m_Font.widths[u'n'] = 7;
  auto text = initialised();
  auto laidOut = [&] {
    const GUI::sTextLine& line = m_Creator->Line(0);
    return std::u16string(reinterpret_cast<const char16_t*>(line.m_Text), std::size_t(line.m_Count));
  };
  // Letters of 0.07 units, icon and ellipsis of 0.1 at size 10, in a
  // 2-unit box: 18 letters and the icon fit.
  const std::u16string name(18, u'n');
  text->SetPlayerName(view(name), cGUITextCreator::ALIGN_TOP, cGUITextCreator::ALIGN_LEFT, 10, 8, true, true, 0);
  EXPECT_EQ(laidOut(), u"\u265c" + name);
  // 29 letters and the icon (2.13) fit at no size above 8: shortened to
  // the icon, 25 letters and the ellipsis (1.95).
  const std::u16string longer(29, u'n');
  text->SetPlayerName(view(longer), cGUITextCreator::ALIGN_TOP, cGUITextCreator::ALIGN_LEFT, 10, 8, true, true, 0);
  EXPECT_EQ(laidOut(), u"\u265c" + std::u16string(25, u'n') + u"\u2026");
  EXPECT_EQ(text->TextInfo().m_LineCount, 1);
  // A hostile 300-character name is cut to the buffer, icon and ellipsis kept.
  const std::u16string hostile(300, u'n');
  text->SetPlayerName(view(hostile), cGUITextCreator::ALIGN_TOP, cGUITextCreator::ALIGN_LEFT, 10, 8, true, true, 0);
  EXPECT_EQ(laidOut(), u"\u265c" + std::u16string(25, u'n') + u"\u2026");
  EXPECT_EQ(log.messages.size(), 1u);
  // Without ellipsis the name stays too long: 28 letters on the first line.
  text->SetPlayerName(view(longer), cGUITextCreator::ALIGN_TOP, cGUITextCreator::ALIGN_LEFT, 10, 8, false, false, 0);
  EXPECT_EQ(laidOut(), longer.substr(0, 28));
  EXPECT_EQ(text->TextInfo().m_LineCount, 2);
}

TEST_F(RenderableTextObjectTest, EveryTextChangeDrawsTheSetItWrote) {
  auto text = initialised();
  const std::u16string texts[] = {u"a", u"bb", u"ccc", u"dddd", u"eeeee"};
  s32 previous = text->Renderable().current();
  for (const std::u16string& t : texts) {
    SCOPED_TRACE(std::string(t.begin(), t.end()));
    text->SetText(view(t), cGUITextCreator::ALIGN_TOP, cGUITextCreator::ALIGN_LEFT, 0);
    const Rv::SimpleDynamicRenderable& r = text->Renderable();
    EXPECT_EQ(r.current(), (previous + 1) % 3);
    EXPECT_EQ(r.drawnSet(), r.current());
    ASSERT_EQ(r.batchCount(), 1);
    EXPECT_EQ(const_cast<Rv::SimpleDynamicRenderable&>(r).batch(0).count, s32(t.size()) * 6);
    previous = r.current();
  }
  // Growing past the first room keeps drawing whole texts.
  const std::u16string big(40, u'x');
  text->SetText(view(big), cGUITextCreator::ALIGN_TOP, cGUITextCreator::ALIGN_LEFT, 0);
  EXPECT_EQ(text->VertexCapacity(), 160);
  EXPECT_EQ(text->Renderable().batch(0).count, 240);
  text->Release();
  EXPECT_FALSE(text->HasText());
  EXPECT_EQ(text->Renderable().batch(0).count, 0);
}

TEST_F(RenderableTextObjectTest, MaterialWithoutParametersIsReportedOnceAndNotWritten) {
  rvtest::LogCapture log(GUI::log_gui);
  auto bare = textMaterial({"color"});
  cRenderableTextObject text(*m_Creator, 0, true);
  text.Init(&m_Font, m_Rectangle, 10, *bare, false);
  text.Init(&m_Font, m_Rectangle, 10, *bare, false);
  text.SetAlpha(0.25f);
  text.SetColor({0.5f, 0.5f, 0.5f});
  EXPECT_EQ(text.Material()->parameters[0].value[0], 0.5f);
  EXPECT_EQ(log.messages.size(), 1u);
}

// "Flipper 123" in DejaVu Sans (fontpack at 32 pixels, a line of 38) drawn
// through a text object with the game's text effect, in an orthographic
// view of one pixel per hundredth of a unit, against Pillow drawing the
// same string. The box's corner falls on pixel (8, 6); Pillow draws at that
// point from the ascender line, the blank one third of the line wide as
// fontpack makes it. Then the colour and a fade at the right reach the
// pixels as the material's parameters say.
TEST_F(RenderableTextObjectTest, DrawnTextIsPillowsRenderingOfTheString) {
  const char* dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  constexpr int kLeft = 8, kTop = 6;
  rvtest::registerEffectMaterials();
  struct Restore {
    Rv::FileSystem* files = Rv::fileSystem;
    ~Restore() {
      Rv::fileSystem = files;
      Rv::Graphics::m_activeGraphics = nullptr;
    }
  } restore;
  Rv::fileSystem = &Rv::fileSystem_default;
  if (Rv::fileSystem_default.openFileStreams() == 0) Rv::fileSystem_default.setNMaxOpenedFiles(4);

  const std::string dir = rvtest::testTempDir();
  std::string out;
  ASSERT_EQ(rvtest::runCommand(rvtest::shellQuote(std::string(RV_TOOLS_DIR) + "/fontpack") + " " +
                                   rvtest::shellQuote(dejaVu) + " 32 " + rvtest::shellQuote(dir + "/dejavu.fnt") +
                                   " 2>&1",
                               out),
            0)
      << out;
  Rv::Graphics graphics(*m_Context);
  graphics.lock();
  m_Holder.graphics = &graphics;
  m_Holder.fontPath = dir + "/";
  GUI::cGUIFontStorage storage(m_Holder);
  storage.CreateRVFont(Rv::PureString("dejavu.fnt"));
  const s32 fontIndex = storage.ClaimFontIndex(Rv::PureString("dejavu.fnt"));
  ASSERT_GE(fontIndex, 0);
  GUI::cGUIBasicFont* font = storage.GetFont(fontIndex);
  ASSERT_EQ(font->m_Height, 38.0f);

  // The text material as a model holds it.
  RvTools::EffectMaterialDesc desc;
  std::string error;
  ASSERT_TRUE(
      rvtest::textMaterialDesc(rvtest::readFile(std::string(RV_SOURCE_DIR) + "/data/effects/gui_text.fx"), desc, error))
      << error;
  rvtest::EffectModel model;
  model.read(desc);
  model.resolve();
  struct Release {
    rvtest::EffectModel& model;
    ~Release() {
      model.meta.materials.removeAll();
      Rv::bitmapRepository.loadTextures_(nullptr, false);
      Rv::materialRepository.cleanup();
      Rv::bitmapRepository.cleanup();
    }
  } release{model};

  // A 2.5 x 0.5 rectangle at the origin: the box's corner at (-1.25, 0.25),
  // the text at the font's own size (a font pixel is 0.01).
  Rv::Fp::Transformable_MaxRectangle rectangle;
  rectangle.width = 2.5f;
  rectangle.length = 0.5f;
  cRenderableTextObject text(*m_Creator, 0, false);
  text.Init(font, rectangle, font->m_Height, model.effect(), true);
  text.SetAlpha(1.0f);
  text.SetText(view(u"Flipper 123"), cGUITextCreator::ALIGN_TOP, cGUITextCreator::ALIGN_LEFT, 0);

  Rv::Fp::OrthoCamera camera;
  Rv::Fp::OrthoFrustum frustum;
  const f32 left = -1.25f - 0.01f * kLeft, top = 0.25f + 0.01f * kTop;
  frustum.set(left, left + 0.01f * kWidth, top - 0.01f * kHeight, top, 1, 10);
  camera.set(frustum);
  Rv::Matrix_float at;
  at[14] = 5;
  camera.setMatrix(at);
  Rv::Fp::Scene scene;
  scene.setActiveCamera(&camera);
  text.AddRenderableTo(&scene);
  auto render = [&] {
    m_Context->setBackFrameBuffer();
    graphics.setViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.render(graphics, {});
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    return rvtest::readPixels(kWidth, kHeight);
  };
  // Texture upload asks every texture for an anisotropy of 2. Mesa's
  // software renderer then filters with a kernel wider than a texel even
  // where a texel falls on a pixel, which softens every glyph by about half
  // a pixel where hardware takes one bilinear sample; the comparison is of
  // the text's placement and glyphs, so the atlas is sampled plainly.
  if (m_Context->hasAnisotropicFilter()) {
    const Rv::PlaneTexture& atlas = static_cast<GUI::cGUIRVFont*>(font)->Atlas();
    glBindTexture(GL_TEXTURE_2D, m_Context->bitmapManager().node(atlas.m_index).m_glTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  const std::vector<u8> drawn = render();
  ASSERT_EQ(drawn.size(), std::size_t(kWidth * kHeight * 4));

  const std::string hex = rvtest::runSystemPython(
      "from PIL import Image, ImageDraw, ImageFont\n"
      "f = ImageFont.truetype('" + std::string(dejaVu) + "', 32, layout_engine=ImageFont.Layout.BASIC)\n"
      "a, d = f.getmetrics()\n"
      "im = Image.new('L', (" + std::to_string(kWidth) + ", " + std::to_string(kHeight) + "), 0)\n"
      "draw = ImageDraw.Draw(im)\n"
      "x, y = " + std::to_string(kLeft) + ", " + std::to_string(kTop) + "\n"
      "draw.text((x, y), 'Flipper', font=f, fill=255)\n"
      "draw.text((x + f.getlength('Flipper') + (a + d) // 3, y), '123', font=f, fill=255)\n"
      "print(im.tobytes().hex())\n");
  ASSERT_GE(hex.size(), std::size_t(kWidth * kHeight * 2)) << hex;
  std::vector<int> pillow(std::size_t(kWidth * kHeight));
  for (std::size_t i = 0; i < pillow.size(); ++i) pillow[i] = std::stoi(hex.substr(2 * i, 2), nullptr, 16);

  // Red carries the coverage (white text over black). The ink's bounding
  // boxes (coverage of a quarter and more) agree within a pixel, and every
  // pixel within 8 but the few of ink past a glyph's advance, which its
  // atlas cell (the advance wide) leaves out: the tip of the r, 3 pixels.
  struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    void add(int x, int y) {
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  } ours, theirs;
  int outside = 0, largest = 0, inked = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t p = std::size_t(y * kWidth + x);
      const int r = drawn[p * 4];
      if (r >= 64) ours.add(x, y);
      if (pillow[p] >= 64) theirs.add(x, y);
      if (pillow[p] > 0) ++inked;
      const int difference = std::abs(r - pillow[p]);
      largest = std::max(largest, difference);
      if (difference > 8) ++outside;
    }
  }
  SCOPED_TRACE("largest difference " + std::to_string(largest) + ", " + std::to_string(outside) + " of " +
               std::to_string(inked) + " inked pixels beyond 8");
  EXPECT_NEAR(ours.x0, theirs.x0, 1);
  EXPECT_NEAR(ours.y0, theirs.y0, 1);
  EXPECT_NEAR(ours.x1, theirs.x1, 1);
  EXPECT_NEAR(ours.y1, theirs.y1, 1);
  EXPECT_GT(inked, 1000);
  EXPECT_LE(outside, 4);

  // Orange, the right border moved to 0.5 units with its fade ending at
  // 0.75, the bottom one to 0.15 below the top with its fade ending at 0.2:
  // inside, pixels keep their coverage in red and half of it in green;
  // nothing shows past the fades' ends; in the fades the ink only dims.
  text.SetColor({1.0f, 0.5f, 0.0f});
  text.SetDefaultBorder(rectangle, -0.05f, 0, 0.2f, 0.3f, -0.05f, 0, 0.3f, 0.4f);
  const std::vector<u8> faded = render();
  ASSERT_EQ(faded.size(), drawn.size());
  int shownInk = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t p = std::size_t(y * kWidth + x) * 4;
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
      if (x < kLeft + 50 && y < kTop + 15) {
        ASSERT_NEAR(faded[p], drawn[p], 1);
        ASSERT_NEAR(faded[p + 1], drawn[p] / 2, 1);
        ASSERT_EQ(faded[p + 2], 0);
        shownInk += drawn[p] > 0;
      } else if (x >= kLeft + 75 || y >= kTop + 20) {
        ASSERT_EQ(faded[p], 0);
      } else {
        ASSERT_LE(faded[p], drawn[p] + 1);
      }
    }
  }
  EXPECT_GT(shownInk, 50);
  text.RemoveRenderableFrom(&scene);
}

}  // namespace
