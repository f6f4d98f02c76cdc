#pragma once
// Rv::ShaderParameter: a parameter record of an exported GLSL program (a
// name and six words whose meaning belongs to the exporting tool; this
// platform stores, compares, hashes and writes them), and the upload of an
// effect parameter's value by its kind.
#include "rv/Hash.h"
#include "rv/IString.h"
#include "rv/Types.h"

namespace Rv {

struct GlFunctions;

struct ShaderParameter {
  IString name;
  u32 words[6] = {};

  // Same name, and equal words 1, 2, 5 and 6 (counted from 1).
  bool equals(const ShaderParameter& other) const {
    return name == other.name && words[0] == other.words[0] && words[1] == other.words[1] &&
           words[4] == other.words[4] && words[5] == other.words[5];
  }
};

// Adds the name's bytes, then the six words.
void add(JenkinsHasher& hasher, const ShaderParameter& parameter);

// Uploads the value words of an effect parameter of the given kind to a
// uniform of the current program: kinds 2 (four floats) with glUniform4fv,
// 13 and 14 (two and three floats) with glUniform2fv and glUniform3fv,
// 3 and 4 (twelve floats, three rows of four) with glUniform4fv of three
// vectors, 5 and 6 (sixteen floats, a 4x4 matrix as stored) with
// glUniformMatrix4fv; the scalar kinds (0, 1, 7 and any kind above 14) with
// glUniform1f of the first word. Textures (8) and scene-node kinds (9 to
// 12) are bound or computed by the material and are not handled here
// (false); true otherwise.
bool uploadEffectParameterValue(const GlFunctions& gl, s32 location, u32 kind, const float* value);

}  // namespace Rv
