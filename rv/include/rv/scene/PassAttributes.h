#pragma once
// The vertex attribute locations of a material pass (Rv::PassParameters),
// as mesh renderers bind their streams to them.
#include "rv/graphics/EffectMaterial.h"
#include "rv/Types.h"

namespace Rv {

enum PassAttribute : s32 {
  kPassPosition = PassParameters::kPos,
  kPassNormal = PassParameters::kNormal,
  kPassColor = PassParameters::kColor,  // "color", or "vcolor" when the program has no "color"
  kPassTex0 = PassParameters::kTex0,    // texture coordinate sets 0 to 7 follow
  kPassJointWeights = PassParameters::kJointWeights,
  kPassJointIndices = PassParameters::kJointIndices,
  kPassAttributeCount = PassParameters::kAttributeCount,
};

// The location of an attribute in a pass's parameters; negative when the
// pass's program lacks it, -1 without parameters.
inline s32 passAttributeLocation(const PassParameters_* pass, s32 attribute) {
  if (!pass || attribute < 0 || attribute >= kPassAttributeCount) return -1;
  return pass->attributes[attribute];
}

}  // namespace Rv
