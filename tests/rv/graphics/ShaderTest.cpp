// The fixed-function shader kinds: their records, what setOn sets on the
// drawing helper, equality by mode, the animation setters, clones and the
// needed vertex components.
#include "rv/graphics/Shader.h"

#include "platform/HeadlessGlContext.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EAGLView.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/MemoryInputStream.h"
#include "rv/graphics/ModelMeta.h"
#include "rv/graphics/PlaneTexture.h"
#include "support/LoadErrors.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>

using Rv::ColorRgba4u8;
using Rv::Fp::SimpleShader;
using Rv::Fp::SolidShader;
using Rv::Fp::TextureShader;

namespace {

// Low byte first: 0x04030201 becomes the bytes 01 02 03 04.
void putU32(std::string& out, u32 v) {
  for (int i = 0; i < 4; ++i) out += char(v >> (8 * i));
}

// A simple shader record after the given type id.
std::string shaderRecord(u32 type, u32 mode, u32 culling, u32 color1) {
  // Nine words, 36 bytes in all. A colour's bytes are red, green, blue and alpha in that order, so
  // 0x04030201 loads as {1, 2, 3, 4}. The caller appends a texture shader's name and last word.
  std::string out;
  putU32(out, type);
  putU32(out, mode);
  putU32(out, 9);  // options
  putU32(out, culling);
  putU32(out, 0x04030201);
  putU32(out, color1);
  putU32(out, 0x0C0B0A09);
  putU32(out, 0x100F0E0D);
  putU32(out, std::bit_cast<u32>(0.75f));
  return out;
}

std::unique_ptr<Rv::Shader> load(const std::string& bytes, Rv::ModelMeta& meta) {
  Rv::TypeInfo::update();
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  return std::unique_ptr<Rv::Shader>(Rv::Shader::tiCreate(stream, meta));
}

}  // namespace

TEST(Shader, RecordsAndNeededComponents) {
  Rv::ModelMeta meta{Rv::PureString("models/")};
  // The color1 word 0x800000FF is stored as FF 00 00 80 and so reads as red 255 and alpha 128;
  // culling 1 gives FaceCulling::Back.
  std::unique_ptr<Rv::Shader> solid = load(shaderRecord(0x6002, 2, 1, 0x800000FF), meta);
  auto* s = dynamic_cast<SolidShader*>(solid.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mode, 2u);
  EXPECT_EQ(s->options, 9u);
  EXPECT_EQ(s->faceCulling, Rv::FaceCulling::Back);
  EXPECT_EQ(s->color0, (ColorRgba4u8{1, 2, 3, 4}));
  EXPECT_EQ(s->color1, (ColorRgba4u8{255, 0, 0, 128}));
  EXPECT_EQ(s->color3, (ColorRgba4u8{13, 14, 15, 16}));
  EXPECT_EQ(s->factor, 0.75f);
  EXPECT_EQ(s->neededComponents(), 1u);

  // After the 36 common bytes come a length byte, the 7 characters of the name and one more word,
  // 48 bytes together.
  std::string textured = shaderRecord(0x6003, 1, 0, 0);
  textured += char(7);
  textured += "env.rvt";
  putU32(textured, 0xDEAD);
  std::unique_ptr<Rv::Shader> shader = load(textured, meta);
  auto* t = dynamic_cast<TextureShader*>(shader.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::string(t->textureName.data(), 7), "env.rvt");
  EXPECT_EQ(t->neededComponents(), 6u);
  // The name is registered with the texture registry under the model's
  // folder, once per name.
  ASSERT_GE(t->textureIndex, 1);
  EXPECT_EQ(Rv::bitmapRepository.findTexture("models/env.rvt"), t->textureIndex);
  // The second shader is created and destroyed within this statement; the registry must keep the
  // same index for the name afterwards.
  EXPECT_EQ(load(textured, meta)->neededComponents(), 6u);
  EXPECT_EQ(Rv::bitmapRepository.findTexture("models/env.rvt"), t->textureIndex);

  // The cuts fall inside the options word, right after the common fields, and one byte before the
  // end.
  for (size_t cut : {size_t(10), size_t(36), textured.size() - 1}) {
    Rv::MemoryInputStream shorter(textured.data(), s32(cut));
    EXPECT_EQ(rvtest::loadErrorOf(shorter, [&] { delete Rv::Shader::tiCreate(shorter, meta); }).code(),
              Rv::SysError::EndOfData);
  }
  // The record is complete, so CorruptData comes from the id 0x6001 itself: it names no kind that
  // can be created.
  const std::string abstract = shaderRecord(0x6001, 0, 0, 0);
  Rv::MemoryInputStream root(abstract.data(), s32(abstract.size()));
  EXPECT_EQ(rvtest::loadErrorOf(root, [&] { delete Rv::Shader::tiCreate(root, meta); }).code(),
            Rv::SysError::CorruptData);
  // A record that ends before its last word registers nothing.
  std::string cut = shaderRecord(0x6003, 1, 0, 0);
  // The name is complete and just the word after it is absent, so registration has to wait until
  // the whole record has been read.
  cut += char(7);
  cut += "cut.rvt";
  Rv::MemoryInputStream cutStream(cut.data(), s32(cut.size()));
  EXPECT_EQ(rvtest::loadErrorOf(cutStream, [&] { delete Rv::Shader::tiCreate(cutStream, meta); }).code(),
            Rv::SysError::EndOfData);
  EXPECT_EQ(Rv::bitmapRepository.findTexture("models/cut.rvt"), -1);
}

TEST(Shader, EqualityByMode) {
  SolidShader a, b;
  a.mode = b.mode = 2;
  // The differences pile up on b as the test goes on. Mode 2 ignores color2, which mode 3
  // compares; mode 0 ignores it again but compares color1; mode 1 ignores both and the factor but
  // compares options.
  b.color2 = {9, 9, 9, 9};
  EXPECT_TRUE(a.equals_(b));
  a.mode = b.mode = 3;
  EXPECT_FALSE(a.equals_(b));
  a.mode = b.mode = 0;
  EXPECT_TRUE(a.equals_(b));
  b.color1.red = 1;
  EXPECT_FALSE(a.equals_(b));
  a.mode = b.mode = 1;
  b.factor = 3;
  EXPECT_TRUE(a.equals_(b));
  b.options = 1;
  EXPECT_FALSE(a.equals_(b));
  TextureShader t;
  t.mode = 1;
  // Another class is unequal even in the same mode.
  EXPECT_FALSE(a.equals_(t));
}

TEST(Shader, AnimationSetters) {
  SolidShader s;
  // 1.7 is clamped to 1 and gives 255 in the four alphas. Below, 0.5 * 255 = 127.5 rounds up to
  // 128, and -1 and 2 are clamped to 0 and 255.
  s.animatableSet(0, 1.7f);
  for (const ColorRgba4u8* c : {&s.color0, &s.color1, &s.color2, &s.color3}) EXPECT_EQ(c->alpha, 255);
  s.animatableSet(3, 0.5f);
  EXPECT_EQ(s.color2.alpha, 128);
  s.animatableSet(5, Rv::Point3_float(0.5f, -1, 2));
  EXPECT_EQ(s.color3, (ColorRgba4u8{128, 0, 255, 128}));
  s.animatableSet(1, Rv::Point3_float(0.2f, 0.4f, 1));
  EXPECT_EQ(s.color1, (ColorRgba4u8{51, 102, 255, 128}));

  TextureShader t;
  // A texture shader ignores ids 0 and 127, although 0 sets the alphas of a solid one.
  t.animatableSet(0, 1.0f);
  t.animatableSet(127, 1.0f);
  EXPECT_EQ(t.color0.alpha, 0);
  t.animatableSet(TextureShader::kAlphaParameter, 1.0f);
  EXPECT_EQ(t.color0.alpha, 255);
  EXPECT_EQ(t.color3.alpha, 255);
}

TEST(Shader, SetOnTheDrawingHelper) {
  Rv::Platform::HeadlessGlContext window;
  ASSERT_TRUE(window.open()) << window.error();
  Rv::Display display{Rv::DisplayConfig{64, 64}};
  Rv::GraphicsContext context(display, window, Rv::glFunctions());
  Rv::Graphics graphics(context);

  SolidShader solid;
  solid.mode = 0;
  // color1 is the drawing colour in mode 0, and with an alpha of 128 it needs blending.
  solid.color1 = {255, 0, 0, 128};
  solid.faceCulling = Rv::FaceCulling::Front;
  solid.setOn(graphics);
  EXPECT_EQ(graphics.m_shaderMode, 0u);
  EXPECT_EQ(graphics.m_color, (ColorRgba4u8{255, 0, 0, 128}));
  EXPECT_TRUE(context.blendEnabled());
  EXPECT_EQ(graphics.m_faceCulling, Rv::FaceCulling::Front);
  EXPECT_EQ(context.cullFaceMode(), GLenum(GL_FRONT));
  EXPECT_EQ(graphics.m_texture, nullptr);

  // Mode 2 leaves the colour alone; a texture shader binds its texture.
  auto* texture = new Rv::PlaneTexture();
  TextureShader textured;
  textured.mode = 2;
  textured.color1 = {1, 2, 3, 4};
  // add gives the index and resolveReferences turns it into the pointer. The two references are
  // then the repository's and the shader's.
  textured.textureIndex = Rv::bitmapRepository.add(*texture, true);
  textured.resolveReferences();
  ASSERT_EQ(textured.texture.get(), texture);
  EXPECT_EQ(texture->referenceCount(), 2);
  textured.setOn(graphics);
  EXPECT_EQ(graphics.m_shaderMode, 2u);
  EXPECT_EQ(graphics.m_color, (ColorRgba4u8{255, 0, 0, 128}));
  EXPECT_EQ(graphics.m_texture, texture);

  // A clone shares the texture with one more reference.
  std::unique_ptr<Rv::Shader> copy(textured.clone());
  // Repository, shader and clone make three, so the drawing helper holds the texture without
  // counting a reference.
  EXPECT_EQ(texture->referenceCount(), 3);
  EXPECT_TRUE(copy->equals_(textured));
  copy.reset();
  EXPECT_EQ(texture->referenceCount(), 2);
  // The helper's pointer is not counted, so it is cleared while the texture still exists:
  // textured, declared later, is destroyed before graphics and drops its reference then.
  graphics.setTexture(nullptr);
  Rv::bitmapRepository.remove(*texture);
  // This static outlives the local helper; it is reset so that a later test does not find it
  // there.
  Rv::Graphics::m_activeGraphics = nullptr;
}
