// An unlit effect of one colour for headless model renders.
#pragma once

#include <string>

namespace rvtest {

// An unlit effect of one colour, the material's "tint" (float4), drawn
// opaque from both sides, its one technique named "flat". With a lamp
// parameter named (a lamp material's "amount"), the colour is
// tint × (0.25 + 0.75 × the parameter held to 0 .. 1): a dark lamp shows
// dim, a lit one in its full colour.
inline std::string flatColourEffect(const std::string& lampParameter = "") {
  const std::string colour =
      lampParameter.empty() ? "tint"
                            : "vec4(tint.rgb * (0.25 + 0.75 * clamp(" + lampParameter + ", 0.0, 1.0)), 1.0)";
  const std::string uniform = lampParameter.empty() ? "" : "uniform float " + lampParameter + ";\n";
  return "// RVBEGIN vs_flat\nattribute vec3 pos;\nuniform mat4 worldViewProjection;\n"
         "void main() {\n  gl_Position = vec4(pos, 1.0) * worldViewProjection;\n}\n// RVEND\n\n"
         "// RVBEGIN fs_flat\nprecision mediump float;\nuniform vec4 tint;\n" +
         uniform + "void main() {\n  gl_FragColor = " + colour +
         ";\n}\n// RVEND\n\n"
         "technique flat {\n  pass main {\n    VertexShader = compile glsl vs_flat();\n"
         "    PixelShader = compile glsl fs_flat();\n    RvBlend = none;\n    RvDepthTestEnable = true;\n"
         "    RvDepthWriteEnable = true;\n    RvCullFaceEnable = false;\n  }\n}\n";
}

}  // namespace rvtest
