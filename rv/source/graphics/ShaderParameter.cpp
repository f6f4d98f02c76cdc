/*
 * Hashes shader parameters by name and value words, and sends a value to GL with the uniform call
 * its kind selects.
 */
#include "rv/graphics/ShaderParameter.h"

#include "rv/graphics/GlFunctions.h"

namespace Rv {

void add(JenkinsHasher& hasher, const ShaderParameter& parameter) {
  hasher.add(parameter.name.data(), parameter.name.length());
  for (u32 word : parameter.words) hasher.add_u32(word);
}

bool uploadEffectParameterValue(const GlFunctions& gl, s32 location, u32 kind, const float* value) {
  switch (kind) {
    case 2:
      gl.uniform4fv(location, 1, value);
      return true;
    case 3:
    case 4:
      // Three vec4 rows are sent, so value must hold 12 floats.
      gl.uniform4fv(location, 3, value);
      return true;
    case 5:
    case 6:
      gl.uniformMatrix4fv(location, 1, GL_FALSE, value);
      return true;
    case 13:
      gl.uniform2fv(location, 1, value);
      return true;
    case 14:
      gl.uniform3fv(location, 1, value);
      return true;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      // Nothing is uploaded for these kinds, and false tells the caller so.
      return false;
    default:
      // Unlisted kinds, such as 0 and 1, send a single float.
      gl.uniform1f(location, value[0]);
      return true;
  }
}

}  // namespace Rv
