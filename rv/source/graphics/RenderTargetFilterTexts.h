#pragma once
// The shader texts of the render-target filters and the glow post effect,
// all GLSL ES 1.00.
//
// Attribute "pos" is bound to location 0 and "tex" to location 2 by
// Rv::ShaderProgram.

namespace Rv::filterTexts {

// The vertex text every filter shares unless it brings its own.
inline constexpr char kVertex[] =
    "attribute highp vec2 pos;\n"
    "attribute mediump vec2 tex;\n"
    "varying mediump vec2 o_tex;\n"
    "void main() {\n"
    "  o_tex = tex;\n"
    "  gl_Position = vec4(pos, 0.0, 1.0);\n"
    "}\n";

// "none": a copy.
inline constexpr char kNone[] =
    "precision mediump float;\n"
    "uniform sampler2D TextureSampler;\n"
    "varying mediump vec2 o_tex;\n"
    "void main() { gl_FragColor = texture2D(TextureSampler, o_tex); }\n";

// "pre_glow": what lies above the threshold, stretched back to 0..1.
inline constexpr char kPreGlow[] =
    "precision mediump float;\n"
    "uniform sampler2D TextureSampler;\n"
    "uniform lowp float threshold;\n"
    "varying mediump vec2 o_tex;\n"
    "void main() {\n"
    "  gl_FragColor = (texture2D(TextureSampler, o_tex) - threshold) / (1.0 - threshold);\n"
    "}\n";

// "s15tap": 15 taps along the offsets, symmetric about the centre.
inline constexpr char kS15tap[] =
    "precision mediump float;\n"
    "uniform sampler2D TextureSampler;\n"
    "uniform mediump vec4 delta0;\n"
    "uniform mediump vec4 delta1;\n"
    "uniform mediump vec4 delta2;\n"
    "uniform mediump vec4 delta3;\n"
    "uniform mediump vec4 weights0;\n"
    "uniform mediump vec4 weights1;\n"
    "varying mediump vec2 o_tex;\n"
    "vec4 pair(vec2 d) {\n"
    "  return texture2D(TextureSampler, o_tex + d) + texture2D(TextureSampler, o_tex - d);\n"
    "}\n"
    "void main() {\n"
    "  vec4 c = texture2D(TextureSampler, o_tex) * weights0.x;\n"
    "  c += pair(delta0.xy) * weights0.y;\n"
    "  c += pair(delta0.zw) * weights0.z;\n"
    "  c += pair(delta1.xy) * weights0.w;\n"
    "  c += pair(delta1.zw) * weights1.x;\n"
    "  c += pair(delta2.xy) * weights1.y;\n"
    "  c += pair(delta2.zw) * weights1.z;\n"
    "  c += pair(delta3.xy) * weights1.w;\n"
    "  gl_FragColor = c;\n"
    "}\n";

// "uni16_2": the 4x4 box; the vertex text makes the 16 coordinates.
inline constexpr char kUni16Vertex[] =
    "attribute highp vec2 pos;\n"
    "attribute mediump vec2 tex;\n"
    "uniform vec4 delta0;\n"
    "uniform vec4 delta1;\n"
    "uniform vec4 delta2;\n"
    "uniform vec4 delta3;\n"
    "uniform vec4 delta4;\n"
    "uniform vec4 delta5;\n"
    "uniform vec4 delta6;\n"
    "uniform vec4 delta7;\n"
    "varying mediump vec4 o_tex0;\n"
    "varying mediump vec4 o_tex1;\n"
    "varying mediump vec4 o_tex2;\n"
    "varying mediump vec4 o_tex3;\n"
    "varying mediump vec4 o_tex4;\n"
    "varying mediump vec4 o_tex5;\n"
    "varying mediump vec4 o_tex6;\n"
    "varying mediump vec4 o_tex7;\n"
    "void main() {\n"
    "  o_tex0 = tex.xyxy + delta0;\n"
    "  o_tex1 = tex.xyxy + delta1;\n"
    "  o_tex2 = tex.xyxy + delta2;\n"
    "  o_tex3 = tex.xyxy + delta3;\n"
    "  o_tex4 = tex.xyxy + delta4;\n"
    "  o_tex5 = tex.xyxy + delta5;\n"
    "  o_tex6 = tex.xyxy + delta6;\n"
    "  o_tex7 = tex.xyxy + delta7;\n"
    "  gl_Position = vec4(pos, 0.0, 1.0);\n"
    "}\n";
inline constexpr char kUni16Fragment[] =
    "precision mediump float;\n"
    "uniform sampler2D TextureSampler;\n"
    "varying mediump vec4 o_tex0;\n"
    "varying mediump vec4 o_tex1;\n"
    "varying mediump vec4 o_tex2;\n"
    "varying mediump vec4 o_tex3;\n"
    "varying mediump vec4 o_tex4;\n"
    "varying mediump vec4 o_tex5;\n"
    "varying mediump vec4 o_tex6;\n"
    "varying mediump vec4 o_tex7;\n"
    "vec4 two(vec4 t) { return texture2D(TextureSampler, t.xy) + texture2D(TextureSampler, t.zw); }\n"
    "void main() {\n"
    "  gl_FragColor = 0.0625 * (two(o_tex0) + two(o_tex1) + two(o_tex2) + two(o_tex3) +\n"
    "                           two(o_tex4) + two(o_tex5) + two(o_tex6) + two(o_tex7));\n"
    "}\n";

// "uni4": the 2x2 box. With linear filtering and taps on texel corners
// each tap already averages a 2x2 block.
inline constexpr char kUni4[] =
    "precision mediump float;\n"
    "uniform sampler2D TextureSampler;\n"
    "uniform mediump vec4 delta0;\n"
    "uniform mediump vec4 delta1;\n"
    "varying mediump vec2 o_tex;\n"
    "vec4 at(vec2 d) { return texture2D(TextureSampler, o_tex + d); }\n"
    "void main() {\n"
    "  gl_FragColor = 0.25 * (at(delta0.xy) + at(delta0.zw) + at(delta1.xy) + at(delta1.zw));\n"
    "}\n";

// "glow1": glow and source, each with its multiplier.
inline constexpr char kGlow1[] =
    "precision mediump float;\n"
    "uniform sampler2D OrigTextureSampler;\n"
    "uniform sampler2D GlowTextureSampler;\n"
    "uniform mediump vec4 parameters;\n"
    "varying mediump vec2 o_tex;\n"
    "void main() {\n"
    "  vec3 glow = texture2D(GlowTextureSampler, o_tex).rgb;\n"
    "  vec3 source = texture2D(OrigTextureSampler, o_tex).rgb;\n"
    "  gl_FragColor = vec4(glow * parameters.x + source * parameters.y, 1.0);\n"
    "}\n";

// "glow1_000": the source plus the glow with its multiplier.
inline constexpr char kGlow1_000[] =
    "precision mediump float;\n"
    "uniform sampler2D OrigTextureSampler;\n"
    "uniform sampler2D GlowTextureSampler;\n"
    "uniform lowp float parameter;\n"
    "varying mediump vec2 o_tex;\n"
    "void main() {\n"
    "  vec3 glow = texture2D(GlowTextureSampler, o_tex).rgb;\n"
    "  vec3 source = texture2D(OrigTextureSampler, o_tex).rgb;\n"
    "  gl_FragColor = vec4(glow * parameter + source, 1.0);\n"
    "}\n";

// The depth-edge composites, differing in the edge test. Depth and edge
// arithmetic is highp where the fragment stage has it (a 0.0001 threshold
// on the linear depth is lost in mediump); colours are mediump.
//   parameters0: glow multiplier, source multiplier, exponent, saturation
//   parameters1: two depth-linearising constants, edge threshold
//   parameters2: colour multiplier rgb, added brightness
//   parameters3: one target pixel along x (xy) and along y (zw)
// The base of pow is kept at 0 or above (pow of a negative base is
// undefined).
#define RV_DOF_GLOW_TEXT(edgeTest)                                                                         \
  "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"                                                                     \
  "#define DEPTH_P highp\n"                                                                                 \
  "#else\n"                                                                                                 \
  "#define DEPTH_P mediump\n"                                                                               \
  "#endif\n"                                                                                                \
  "precision mediump float;\n"                                                                              \
  "uniform sampler2D OrigTextureSampler;\n"                                                                 \
  "uniform sampler2D DofTextureSampler;\n"                                                                  \
  "uniform sampler2D GlowTextureSampler;\n"                                                                 \
  "uniform DEPTH_P sampler2D DepthTextureSampler;\n"                                                        \
  "uniform mediump vec4 parameters0;\n"                                                                     \
  "uniform DEPTH_P vec3 parameters1;\n"                                                                     \
  "uniform mediump vec4 parameters2;\n"                                                                     \
  "uniform DEPTH_P vec4 parameters3;\n"                                                                     \
  "varying mediump vec2 o_tex;\n"                                                                           \
  "DEPTH_P float linearZ(DEPTH_P vec2 q) {\n"                                                               \
  "  return parameters1.y / (texture2D(DepthTextureSampler, q).x + parameters1.x);\n"                       \
  "}\n"                                                                                                     \
  "float edge(DEPTH_P vec2 q) {\n"                                                                          \
  "  DEPTH_P float d = linearZ(q + parameters3.xy) + linearZ(q - parameters3.xy) +\n"                       \
  "                    linearZ(q + parameters3.zw) + linearZ(q - parameters3.zw) - 4.0 * linearZ(q);\n"     \
  "  return (" edgeTest ") ? 1.0 : 0.0;\n"                                                                  \
  "}\n"                                                                                                     \
  "void main() {\n"                                                                                         \
  "  DEPTH_P vec2 t = o_tex;\n"                                                                             \
  "  float e = (4.0 * edge(t) + edge(t + parameters3.xy) + edge(t - parameters3.xy) +\n"                    \
  "             edge(t + parameters3.zw) + edge(t - parameters3.zw)) / 8.0;\n"                              \
  "  vec4 dof = texture2D(DofTextureSampler, o_tex);\n"                                                     \
  "  vec3 source = mix(texture2D(OrigTextureSampler, o_tex).rgb, dof.rgb, dof.a);\n"                        \
  "  vec3 glow = texture2D(GlowTextureSampler, o_tex).rgb;\n"                                               \
  "  vec3 result = (glow * parameters0.x + source * parameters0.y * (1.0 - e)) * parameters2.rgb +\n"       \
  "                parameters2.w;\n"                                                                        \
  "  result = mix(vec3(dot(result, vec3(0.299, 0.587, 0.114))), result, parameters0.w);\n"                  \
  "  gl_FragColor = vec4(pow(max(result, 0.0), parameters0.zzz), 1.0);\n"                                   \
  "}\n"

inline constexpr char kDofGlow2[] = RV_DOF_GLOW_TEXT("abs(d) > parameters1.z");
inline constexpr char kDofGlow3[] = RV_DOF_GLOW_TEXT("d > parameters1.z");

#undef RV_DOF_GLOW_TEXT

}  // namespace Rv::filterTexts
