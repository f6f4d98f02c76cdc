#pragma once
// The shader texts of the render-target filters and the glow post effect.
// Most are GLSL ES; the 2x2 box and the two depth-edge composites are
// written in the Cg dialect (float4, tex2D, entry points with semantics),
// which the GLSL ES compiler refuses.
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

// "uni4": the 2x2 box (Cg dialect).
inline constexpr char kUni4[] =
    "sampler2D TextureSampler;\n"
    "float4 delta0;\n"
    "float4 delta1;\n"
    "float4 main_uni4(float2 pos : TEXCOORD0) : COLOR\n"
    "{\n"
    "  return 0.25 * (tex2D(TextureSampler, pos + delta0.xy) + tex2D(TextureSampler, pos + delta0.zw) +\n"
    "                 tex2D(TextureSampler, pos + delta1.xy) + tex2D(TextureSampler, pos + delta1.zw));\n"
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

// The depth-edge composites (Cg dialect), differing in the edge test.
#define RV_DOF_GLOW_TEXT(name, edgeTest)                                                                    \
  "sampler2D OrigTextureSampler;\n"                                                                         \
  "sampler2D DofTextureSampler;\n"                                                                          \
  "sampler2D GlowTextureSampler;\n"                                                                         \
  "sampler2D DepthTextureSampler;\n"                                                                        \
  "float4 parameters0;\n" /* glow multiplier, source multiplier, exponent, saturation */                   \
  "float4 parameters1;\n" /* two depth-linearising constants, edge threshold */                            \
  "float4 parameters2;\n" /* colour multiplier rgb, added brightness */                                    \
  "float4 parameters3;\n" /* two offset vectors of one target pixel */                                     \
  "float linearZ(float2 uv)\n"                                                                              \
  "{\n"                                                                                                     \
  "  return parameters1.y / (tex2D(DepthTextureSampler, uv).x + parameters1.x);\n"                         \
  "}\n"                                                                                                     \
  "float edge(float2 uv)\n"                                                                                 \
  "{\n"                                                                                                     \
  "  float d = linearZ(uv + parameters3.xy) + linearZ(uv - parameters3.xy) +\n"                             \
  "            linearZ(uv + parameters3.zw) + linearZ(uv - parameters3.zw) - 4.0 * linearZ(uv);\n"          \
  "  return (" edgeTest ") ? 1.0 : 0.0;\n"                                                                  \
  "}\n"                                                                                                     \
  "float4 main_" name "(float2 uv : TEXCOORD0) : COLOR\n"                                                   \
  "{\n"                                                                                                     \
  "  float e = (4.0 * edge(uv) + edge(uv + parameters3.xy) + edge(uv - parameters3.xy) +\n"                 \
  "             edge(uv + parameters3.zw) + edge(uv - parameters3.zw)) / 8.0;\n"                            \
  "  float4 source = tex2D(OrigTextureSampler, uv);\n"                                                      \
  "  float4 dof = tex2D(DofTextureSampler, uv);\n"                                                          \
  "  source.rgb = lerp(source.rgb, dof.rgb, dof.a);\n"                                                      \
  "  float3 glow = tex2D(GlowTextureSampler, uv).rgb;\n"                                                    \
  "  float3 result = (glow * parameters0.x + source.rgb * parameters0.y * (1.0 - e)) * parameters2.rgb +\n" \
  "                  parameters2.w;\n"                                                                      \
  "  float luminance = dot(result, float3(0.299, 0.587, 0.114));\n"                                         \
  "  result = lerp(float3(luminance, luminance, luminance), result, parameters0.w);\n"                      \
  "  return float4(pow(result, parameters0.zzz), 1.0);\n"                                                   \
  "}\n"

inline constexpr char kDofGlow2[] = RV_DOF_GLOW_TEXT("dof_glow2", "abs(d) > parameters1.z");
inline constexpr char kDofGlow3[] = RV_DOF_GLOW_TEXT("dof_glow3", "d > parameters1.z");

#undef RV_DOF_GLOW_TEXT

}  // namespace Rv::filterTexts
