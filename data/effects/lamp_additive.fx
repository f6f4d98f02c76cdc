// Additive lamps: the texture's colour times a colour, added to what is
// behind, weighted by the texture's alpha, the colour's alpha and "alpha".
// An "alpha" below 0.001 switches the lamp off (the material draws
// nothing); animations fade it through that parameter.
//
// Material parameters:
//   diffuseMap  texture (kind 8)
//   color       float4  (kind 2)
//   alpha       float   (kind 0)
//
// Vertex streams: pos, tex0. Matrices act on row vectors. Lamps are drawn
// after the opaque surfaces: their material records carry the transparent
// flag (2).
varying mediump vec2 v_uv;

// RVBEGIN vs_lamp
attribute vec3 pos;
attribute vec2 tex0;
uniform mat4 worldViewProjection;
void main() {
  v_uv = tex0;
  gl_Position = vec4(pos, 1.0) * worldViewProjection;
}
// RVEND

// RVBEGIN fs_lamp
precision mediump float;
uniform sampler2D diffuseMap;
uniform vec4 color;
uniform float alpha;
void main() {
  vec4 t = texture2D(diffuseMap, v_uv);
  gl_FragColor = vec4(t.rgb * color.rgb, t.a * color.a * alpha);
}
// RVEND

technique lamp {
  pass glow {
    VertexShader = compile glsl vs_lamp();
    PixelShader = compile glsl fs_lamp();
    RvBlend = add;
    RvDepthTestEnable = true;
    RvDepthWriteEnable = false;
    RvCullFaceEnable = false;
  }
}
