#pragma once
// Fixed-function shader descriptions of a model (type-id family 0x6000):
// Rv::Fp::SimpleShader (abstract) with Rv::Fp::SolidShader and
// Rv::Fp::TextureShader. A shader sets the drawing helper's mode, flat
// colour, blending, culling and texture (setOn). Animations set its colours'
// alpha and colour components by parameter index.
//
// Record after the type id, little-endian: mode, options, face culling,
// the four colours (each one u32 whose bytes are red, green, blue, alpha in
// memory order) and the factor (float), eight u32 in all; a texture shader
// goes on with its texture file name (u8 length and bytes) and one u32 that
// is not used.
#include "rv/ColorRgba.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/InputStream.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/graphics/Texture.h"
#include "rv/TypeInfo.h"
#include "rv/Vector3.h"

namespace Rv {

class Graphics;
class ModelMeta;
class Shader;

class Shader_creator {
 public:
  virtual ~Shader_creator();
  // Abstract kinds: corrupt data, to the stream's error handler.
  virtual Shader* create(InputStream& stream, ModelMeta& meta);
};

class Shader : public TypeInfoableRoot<0x6000, Shader, Shader_creator> {
 public:
  static constexpr char kTypeName[] = "Shader";

  virtual ~Shader();

  // A new copy, owned by the caller.
  virtual Shader* clone() const = 0;
  // The vertex components a mesh must supply.
  virtual u32 neededComponents() const = 0;
  virtual void upload(GraphicsContext& context, bool freeAfterUpload) const = 0;
  virtual void setOn(Graphics& graphics) const = 0;
  virtual void resolveReferences() {}
  // Same kind and the same settings.
  virtual bool equals_(const Shader& other) const = 0;

  // Animation setters; the defaults change nothing.
  virtual void animatableSet(int parameter, float value);
  virtual void animatableSet(int parameter, const Point3_float& value);

 protected:
  Shader() = default;
  Shader(const Shader&) = default;
  Shader& operator=(const Shader&) = default;
};

namespace Fp {

class SimpleShader_creator : public Shader_creator {};
class SolidShader_creator : public SimpleShader_creator {
 public:
  Shader* create(InputStream& stream, ModelMeta& meta) override;
};
class TextureShader_creator : public SimpleShader_creator {
 public:
  Shader* create(InputStream& stream, ModelMeta& meta) override;
};

class SimpleShader : public TypeInfoableDerived<0x6001, Shader, SimpleShader, SimpleShader_creator> {
 public:
  static constexpr char kTypeName[] = "Fp::SimpleShader";

  // 1 for modes 2 and 3, 2 for mode 1, 0 for mode 0.
  u32 neededComponents() const override;
  // Mode into the helper's m_shaderMode; in mode 0 also color1 as its
  // colour; blending on through the context's cache; the culling through
  // the helper.
  void setOn(Graphics& graphics) const override;
  // Mode, options and culling, then by mode: 3 all colours and the factor,
  // 2 color0, color1 and color3, 0 color1, 1 nothing more.
  bool equals_(const Shader& other) const override;
  // The alpha of all four colours = round(clamp(value, 0, 1) * 255).
  void animatableSet(int parameter, float value) override;
  // Red, green and blue of colour `parameter` (0 to 2; any other index
  // color3) = the components times 255, rounded and clamped.
  void animatableSet(int parameter, const Point3_float& value) override;

  // Reads the eight words of the record.
  void load_(InputStream& stream);

  u32 mode = 0;
  u32 options = 0;
  FaceCulling faceCulling = FaceCulling::None;
  ColorRgba4u8 color0, color1, color2, color3;
  float factor = 0.0f;

 protected:
  SimpleShader() = default;
  SimpleShader(const SimpleShader&) = default;
  SimpleShader& operator=(const SimpleShader&) = default;
};

class SolidShader : public TypeInfoableDerived<0x6002, SimpleShader, SolidShader, SolidShader_creator> {
 public:
  static constexpr char kTypeName[] = "Fp::SolidShader";

  Shader* clone() const override;
  void upload(GraphicsContext&, bool) const override {}
  // As the simple shader, then no texture.
  void setOn(Graphics& graphics) const override;
};

class TextureShader : public TypeInfoableDerived<0x6003, SimpleShader, TextureShader, TextureShader_creator> {
 public:
  static constexpr char kTypeName[] = "Fp::TextureShader";
  // The one float parameter a texture shader animates.
  static constexpr int kAlphaParameter = 128;

  Shader* clone() const override;
  u32 neededComponents() const override { return SimpleShader::neededComponents() + 4; }
  // Uploads the texture.
  void upload(GraphicsContext& context, bool freeAfterUpload) const override;
  // As the simple shader, then its texture.
  void setOn(Graphics& graphics) const override;
  // The registry index becomes the registry's texture (with a reference).
  void resolveReferences() override;
  bool equals_(const Shader& other) const override;
  void animatableSet(int parameter, float value) override;
  using SimpleShader::animatableSet;

  // The texture file name of the record; a shader read from a record
  // registers it, completed by the model's folder, with the texture
  // registry (textureIndex; -1 for a shader made in code).
  String textureName;
  s32 textureIndex = -1;
  SharedPointer<Texture> texture;
};

}  // namespace Fp

namespace ForceLink {
// Set by the shader module's static initialiser, which registers the
// shader family.
extern bool shaders;
}  // namespace ForceLink

}  // namespace Rv
