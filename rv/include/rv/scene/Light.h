#pragma once
// Lights: model nodes that enter a scene's light list (Rv::Fp::Scene) when
// their model is added to the scene, and leave it when it is removed.
//
// Kinds (type ids of the node family):
//   0x1100 "Fp::Light": the base; it is never stored in files (a record
//     naming it is corrupt data).
//   0x1101 "Fp::DirectionalLight": the transformable record, then thirteen
//     little-endian 32-bit values: four words kept as they are, colour1
//     (four floats: red, green, blue, alpha), colour2 (four floats) and
//     value (a float, the intensity).
//   0x1102 "Fp::AmbientLight": the transformable record, then one 32-bit
//     value, kept as it is.
//
// Animation: a point at parameter 1024 sets red, green and blue of both
// colours of a directional light, a float at 1040 its value; other
// parameters are the transformable's. Cloning a directional light copies
// it; an ambient light has no copy of its own and clones as a plain
// transformable.
#include "rv/ColorRgba.h"
#include "rv/scene/Transformable.h"
#include "rv/Types.h"

namespace Rv {

class Graphics;

namespace Fp {

class Light_creator : public Transformable_creator {
 public:
  // The base kind is not stored in files: corrupt data.
  Space* create(InputStream& stream, ModelMeta& meta) override;
};
class DirectionalLight_creator : public Light_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) override;
};
class AmbientLight_creator : public Light_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) override;
};

class Light : public TypeInfoableDerived<0x1100, Transformable, Light, Light_creator> {
  using Base = TypeInfoableDerived<0x1100, Transformable, Light, Light_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::Light";

  ~Light() override;

  // scene.add(*this) / scene.remove(*this).
  void addTo(Scene& scene) override;
  void removeFrom(Scene& scene) override;
  using Transformable::addTo;
  using Transformable::removeFrom;

  // Sets the light up for drawing as light number lightIndex and counts
  // the number on when it used one. The base sets up nothing.
  virtual void setOn(int& lightIndex, Graphics& graphics);
  // Red, green and blue times the intensity, as materials read a light;
  // white for kinds without a colour.
  virtual void getColorTimesIntensity(float out[3]) const;
  // getColorTimesIntensity, for rendering.
  void renderLightColor(float out[3]) const override { getColorTimesIntensity(out); }

  // 1 for every light made by a creator or a copy.
  u32 enabled = 1;

  Light() = default;

 protected:
  Light(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {}
};

class DirectionalLight : public TypeInfoableDerived<0x1101, Light, DirectionalLight, DirectionalLight_creator> {
  using Base = TypeInfoableDerived<0x1101, Light, DirectionalLight, DirectionalLight_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::DirectionalLight";
  static constexpr int kColourParameter = 1024;
  static constexpr int kValueParameter = 1040;

  DirectionalLight() = default;
  DirectionalLight(InputStream& stream, ModelMeta& meta);

  Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;
  using Light::animatableSet;
  void animatableSet(int parameter, float v) override;
  void animatableSet(int parameter, const Point3_float& v) override;
  // Brings the world matrix up to date, makes it the drawing helper's model
  // matrix and counts the light.
  void setOn(int& lightIndex, Graphics& graphics) override;
  // colour1's red, green and blue times value.
  void getColorTimesIntensity(float out[3]) const override;

  u32 words[4] = {};
  ColorRgba4f colour1;
  ColorRgba4f colour2;
  float value = 0.0f;
};

class AmbientLight : public TypeInfoableDerived<0x1102, Light, AmbientLight, AmbientLight_creator> {
  using Base = TypeInfoableDerived<0x1102, Light, AmbientLight, AmbientLight_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::AmbientLight";

  AmbientLight() = default;
  AmbientLight(InputStream& stream, ModelMeta& meta);

  // Nothing to set up.
  void setOn(int& lightIndex, Graphics& graphics) override;

  u32 word = 0;
};

}  // namespace Fp
}  // namespace Rv

namespace Rv::ForceLink {
// Set by the light module's static initialiser, which registers the light
// kinds.
extern bool lights;
}  // namespace Rv::ForceLink
