/*
 * Loads solid and textured surface shaders from a stream and applies them to the drawing state. A
 * creator makes the object and reads the common record; for the textured kind it also reads a name
 * and registers it, which yields an index. resolveReferences() must then turn that index into a
 * texture before setOn() can bind it. The derived setOn() and equals_() run the common part first
 * and add only the texture.
 */
#include "rv/graphics/Shader.h"

#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/ModelMeta.h"

#include <cmath>
#include <memory>

namespace Rv {

namespace ForceLink {
bool shaders = (Fp::SolidShader::staticTypeInfo(), Fp::TextureShader::staticTypeInfo(), true);
}  // namespace ForceLink

namespace {

// The lowest byte comes first: 0x44332211 gives 0x11, 0x22, 0x33, 0x44.
ColorRgba4u8 colorOf(u32 word) {
  return {static_cast<u8>(word), static_cast<u8>(word >> 8), static_cast<u8>(word >> 16),
          static_cast<u8>(word >> 24)};
}

u8 toByte(float x) {
  // Halves round away from zero, so 0.5 becomes 127.5 and then 128.
  float v = std::round(x * 255.0f);
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v > 255.0f) return 255;
  return static_cast<u8>(v);
}

}  // namespace

Shader_creator::~Shader_creator() = default;

Shader* Shader_creator::create(InputStream& stream, ModelMeta&) {
  // Nothing is returned after this, so the function relies on failRead() not coming back.
  stream.setLastError(SysError(SysError::CorruptData, 0));
  stream.failRead("abstract shader type in stream");
}

Shader::~Shader() = default;

void Shader::animatableSet(int, float) {}
void Shader::animatableSet(int, const Point3_float&) {}

namespace Fp {

// --- Creators.

Shader* SolidShader_creator::create(InputStream& stream, ModelMeta&) {
  // The smart pointer frees the shader if a read throws; release() hands ownership to the caller.
  auto shader = std::make_unique<SolidShader>();
  shader->load_(stream);
  return shader.release();
}

Shader* TextureShader_creator::create(InputStream& stream, ModelMeta& meta) {
  auto shader = std::make_unique<TextureShader>();
  shader->load_(stream);
  stream.fread_1l(shader->textureName);
  stream.fread_le_u32();  // not used
  // Registered once the whole record is read, so that a short record
  // leaves no name behind.
  shader->textureIndex = bitmapRepository.addTexture(meta.fullPath(shader->textureName), false);
  return shader.release();
}

// --- Simple shader.

void SimpleShader::load_(InputStream& stream) {
  // The order of these reads is the record layout, eight values of four bytes each.
  mode = stream.fread_le_u32();
  options = stream.fread_le_u32();
  faceCulling = static_cast<FaceCulling>(stream.fread_le_s32());
  color0 = colorOf(stream.fread_le_u32());
  color1 = colorOf(stream.fread_le_u32());
  color2 = colorOf(stream.fread_le_u32());
  color3 = colorOf(stream.fread_le_u32());
  factor = stream.fread_le_float();
}

u32 SimpleShader::neededComponents() const {
  switch (mode) {
    case 1:
      return 2;
    case 2:
    case 3:
      return 1;
    default:
      return 0;
  }
}

void SimpleShader::setOn(Graphics& graphics) const {
  graphics.m_shaderMode = mode;
  // Mode 0 takes its colour from color1 alone, which is also the only colour equals_() compares
  // for it.
  if (mode == 0) graphics.setColor(color1);
  graphics.m_context->setBlendEnabled(true);
  graphics.setFaceCulling(faceCulling);
}

bool SimpleShader::equals_(const Shader& other) const {
  // Both objects must have the same type; the casts here and in TextureShader::equals_() depend on
  // this check.
  if (&other.getTypeInfo() != &getTypeInfo()) return false;
  const auto& o = static_cast<const SimpleShader&>(other);
  if (mode != o.mode || options != o.options || faceCulling != o.faceCulling) return false;
  // Colours and factor count only where listed for the mode, so two mode 2 shaders that differ
  // just in color2 are equal.
  switch (mode) {
    case 3:
      return color0 == o.color0 && color1 == o.color1 && color2 == o.color2 && color3 == o.color3 &&
             factor == o.factor;
    case 2:
      return color0 == o.color0 && color1 == o.color1 && color3 == o.color3;
    case 0:
      return color1 == o.color1;
    default:
      return true;
  }
}

void SimpleShader::animatableSet(int, float value) {
  const float clamped = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
  const u8 alpha = toByte(clamped);
  // The parameter number is ignored and all four colours get the same alpha. NaN passes the clamp
  // and ends as 0.
  color0.alpha = color1.alpha = color2.alpha = color3.alpha = alpha;
}

void SimpleShader::animatableSet(int parameter, const Point3_float& value) {
  // Any number other than 0, 1 or 2 selects color3. Alpha is left as it was.
  ColorRgba4u8& c = parameter == 0 ? color0 : parameter == 1 ? color1 : parameter == 2 ? color2 : color3;
  c.red = toByte(value.x);
  c.green = toByte(value.y);
  c.blue = toByte(value.z);
}

// --- Solid shader.

Shader* SolidShader::clone() const { return new SolidShader(*this); }

void SolidShader::setOn(Graphics& graphics) const {
  SimpleShader::setOn(graphics);
  graphics.setTexture(nullptr);
}

// --- Texture shader.

Shader* TextureShader::clone() const { return new TextureShader(*this); }

void TextureShader::upload(GraphicsContext& context, bool freeAfterUpload) const {
  if (texture.get()) texture->upload(context, freeAfterUpload);
}

void TextureShader::setOn(Graphics& graphics) const {
  SimpleShader::setOn(graphics);
  graphics.setTexture(texture.get());
}

void TextureShader::resolveReferences() {
  // A negative index leaves the current texture in place.
  if (textureIndex >= 0) texture = bitmapRepository.texture(textureIndex);
}

bool TextureShader::equals_(const Shader& other) const {
  // Textures are compared by identity, not by content.
  return SimpleShader::equals_(other) && static_cast<const TextureShader&>(other).texture.get() == texture.get();
}

void TextureShader::animatableSet(int parameter, float value) {
  // Other parameter numbers are dropped here, because the base would write alpha for any of them.
  if (parameter == kAlphaParameter) SimpleShader::animatableSet(parameter, value);
}

}  // namespace Fp
}  // namespace Rv
