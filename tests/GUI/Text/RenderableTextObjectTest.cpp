// Renderable text objects on a headless context: placement and snapping,
// material parameters, the size search of scaled texts, shortened player
// names, and the rotation of the mesh's buffer sets.
#include "GUI/RenderableTextObject.h"

#include "GUI/GUILog.h"
#include "GUI/Text/TextFontDouble.h"
#include "platform/HeadlessGlContext.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "support/GlCallRecorder.h"
#include "support/GuiParamHolderDouble.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

class RenderableTextObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.open()) << m_Window.error();
    m_Context = std::make_unique<Rv::GraphicsContext>(m_Display, m_Window, m_Recorder.functions());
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

  Rv::Platform::HeadlessGlContext m_Window;
  rvtest::GlCallRecorder m_Recorder;
  Rv::Display m_Display{Rv::DisplayConfig{64, 64}};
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

}  // namespace
