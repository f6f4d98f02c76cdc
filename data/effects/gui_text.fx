// GUI text: glyph quads cut from a font's atlas (white, coverage in alpha),
// tinted by "color" and weighted by "alpha", faded out at the borders of
// the text's rectangle, blended over what is behind without depth test.
//
// Material parameters:
//   textureSampler  texture (kind 8): the font's atlas
//   alpha           float   (kind 0)
//   color           float4  (kind 2): the tint, rgb
//   fadeHorizontal  float4  (kind 2): the left and right ramps over local x
//   fadeVertical    float4  (kind 2): the two ramps over local y
//
// A ramp pair (a, b, c, d) shows a point at p with
// clamp(1 - a + b p) * clamp(1 - d + c p): each factor climbs from 0 to 1
// across one border's fade and stays 1 inside.
//
// Vertex streams: pos, tex0, in the text's own frame. Matrices act on row
// vectors.
varying mediump vec2 v_uv;
varying mediump vec2 v_local;

// RVBEGIN vs_text
attribute vec3 pos;
attribute vec2 tex0;
uniform mat4 worldViewProjection;
void main() {
  v_uv = tex0;
  v_local = pos.xy;
  gl_Position = vec4(pos, 1.0) * worldViewProjection;
}
// RVEND

// RVBEGIN fs_text
precision mediump float;
uniform sampler2D textureSampler;
uniform float alpha;
uniform vec4 color;
uniform vec4 fadeHorizontal;
uniform vec4 fadeVertical;
float ramps(vec4 f, float p) {
  return clamp(1.0 - f.x + f.y * p, 0.0, 1.0) * clamp(1.0 - f.w + f.z * p, 0.0, 1.0);
}
void main() {
  vec4 t = texture2D(textureSampler, v_uv);
  float fade = ramps(fadeHorizontal, v_local.x) * ramps(fadeVertical, v_local.y);
  gl_FragColor = vec4(color.rgb * t.rgb, t.a * alpha * fade);
}
// RVEND

technique text {
  pass main {
    VertexShader = compile glsl vs_text();
    PixelShader = compile glsl fs_text();
    RvBlend = blend;
    RvDepthTestEnable = false;
    RvDepthWriteEnable = false;
    RvCullFaceEnable = false;
  }
}
