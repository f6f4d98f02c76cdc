#pragma once
// The GUI text material written by the tests and benchmarks: the text
// effect (data/effects/gui_text.fx) with the five parameters a text object
// sets, at neutral values (opaque white, no fade; the font's atlas is set
// when a text is drawn), as a description or as the lines of a model's
// text (support/ModelFiles.h).
#include "lib/EffectMaterialWriter.h"

#include <string>

namespace rvtest {

// The description read from the effect's source text, named "text";
// false with the message in `error` when the source is refused.
inline bool textMaterialDesc(const std::string& effectSource, RvTools::EffectMaterialDesc& desc, std::string& error) {
  if (!RvTools::effectMaterialFromText(effectSource, desc, error)) return false;
  desc.name = "text";
  desc.parameters = {RvTools::EffectParameterDesc::floats("alpha", {1}),
                     RvTools::EffectParameterDesc::floats("color", {1, 1, 1, 1}),
                     RvTools::EffectParameterDesc::floats("fadeHorizontal", {0, 0, 0, 0}),
                     RvTools::EffectParameterDesc::floats("fadeVertical", {0, 0, 0, 0}),
                     RvTools::EffectParameterDesc::texture("textureSampler", "")};
  return true;
}

// The model-text lines of that material, "text" at priority 5, its sampler
// on the texture file of that name.
inline std::string textMaterialLines(const std::string& texture = "white.rvt") {
  return "material text effect gui_text.fx priority 5\nparam alpha float 1\nparam color float4 1 1 1 1\n"
         "param fadeHorizontal float4 0 0 0 0\nparam fadeVertical float4 0 0 0 0\n"
         "param textureSampler texture " +
         texture + "\n";
}

}  // namespace rvtest
