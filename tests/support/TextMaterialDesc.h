#pragma once
// The GUI text material written by the tests and benchmarks: the text
// effect (data/effects/gui_text.fx) with the five parameters a text object
// sets, at neutral values (opaque white, no fade; the font's atlas is set
// when a text is drawn).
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

}  // namespace rvtest
