/*
 * Reads the scene's lights from a model stream, copies and animates them, and gives their colour
 * to rendering. Creators build a light straight from the stream; the base light supplies neutral
 * defaults, which the directional light replaces with its own colour and intensity. Fields must be
 * read in the order the constructors use, since nothing in the stream marks them.
 */
#include "rv/scene/Light.h"

#include "rv/graphics/Graphics.h"
#include "rv/InputStream.h"
#include "rv/scene/Scene.h"
#include "rv/SysError.h"

namespace Rv::ForceLink {
bool lights = (Fp::DirectionalLight::staticTypeInfo(), Fp::AmbientLight::staticTypeInfo(), true);
}  // namespace Rv::ForceLink

namespace Rv::Fp {

// --- Creators.

Space* Light_creator::create(InputStream& stream, ModelMeta&) {
  stream.setLastError(SysError(SysError::CorruptData, 0));
  // Nothing is returned after this call, so it has to leave by throwing, with the error already
  // set.
  stream.failRead("light kind that is not stored in files");
}

Space* DirectionalLight_creator::create(InputStream& stream, ModelMeta& meta) {
  return new DirectionalLight(stream, meta);
}

Space* AmbientLight_creator::create(InputStream& stream, ModelMeta& meta) { return new AmbientLight(stream, meta); }

// --- Light.

Light::~Light() = default;

void Light::addTo(Scene& scene) { scene.add(*this); }

void Light::removeFrom(Scene& scene) { scene.remove(*this); }

void Light::setOn(int&, Graphics&) {}

void Light::getColorTimesIntensity(float out[3]) const {
  out[0] = 1.0f;
  out[1] = 1.0f;
  out[2] = 1.0f;
}

// --- Directional light.

DirectionalLight::DirectionalLight(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {
  for (u32& w : words) w = stream.fread_le_u32();
  colour1.read_le(stream);
  colour2.read_le(stream);
  value = stream.fread_le_float();
}

Space* DirectionalLight::clone(unsigned flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new DirectionalLight;
  // The lines after copyTo_ carry over this class's own fields one by one, so a field added to the
  // constructor needs a line here too.
  copyTo_(*copy, flags);
  copy->enabled = 1;
  for (int i = 0; i < 4; ++i) copy->words[i] = words[i];
  copy->colour1 = colour1;
  copy->colour2 = colour2;
  copy->value = value;
  return copy;
}

void DirectionalLight::animatableSet(int parameter, float v) {
  if (parameter == kValueParameter) {
    value = v;
    return;
  }
  Light::animatableSet(parameter, v);
}

void DirectionalLight::animatableSet(int parameter, const Point3_float& v) {
  if (parameter == kColourParameter) {
    // Both colours take the animated value; just red, green and blue are written, so any other
    // component keeps its value.
    for (ColorRgba4f* colour : {&colour1, &colour2}) {
      colour->red = v.x;
      colour->green = v.y;
      colour->blue = v.z;
    }
    return;
  }
  Light::animatableSet(parameter, v);
}

void DirectionalLight::setOn(int& lightIndex, Graphics& graphics) {
  graphics.setModelMatrix(getWorldMatrix());
  ++lightIndex;
}

void DirectionalLight::getColorTimesIntensity(float out[3]) const {
  // Scales the first colour alone: red 0.5 with value 2 gives 1.0, and nothing is clamped.
  out[0] = colour1.red * value;
  out[1] = colour1.green * value;
  out[2] = colour1.blue * value;
}

// --- Ambient light.

AmbientLight::AmbientLight(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {
  word = stream.fread_le_u32();
}

void AmbientLight::setOn(int&, Graphics&) {}

}  // namespace Rv::Fp
