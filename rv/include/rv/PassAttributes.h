#pragma once
// The vertex attribute locations of a material pass (Rv::PassParameters_),
// as mesh renderers bind their streams to them. A pass's parameters begin
// with one 16-bit location per attribute, in this order, negative when the
// pass's program lacks the attribute.
#include "rv/Material.h"
#include "rv/Types.h"

#include <cstring>

namespace Rv {

enum PassAttribute : s32 {
  kPassPosition = 0,
  kPassNormal = 1,
  kPassColor = 2,  // "color", or "vcolor" when the program has no "color"
  kPassTex0 = 3,   // texture coordinate sets 0 to 7 follow
  kPassJointWeights = 11,
  kPassJointIndices = 12,
  kPassAttributeCount = 13,
};

// The location of an attribute in a pass's parameters; -1 without
// parameters.
inline s32 passAttributeLocation(const PassParameters_* pass, s32 attribute) {
  if (!pass || attribute < 0 || attribute >= kPassAttributeCount) return -1;
  s16 location;
  std::memcpy(&location, reinterpret_cast<const u8*>(pass) + 2 * attribute, 2);
  return location;
}

}  // namespace Rv
