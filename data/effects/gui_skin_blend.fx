// GUI surfaces that take the table's skin: three textures blended by their
// weights (the skin texture changer cross-fades them), tinted by the
// table's first skin colour.
//
// Material parameters, in this order (the texture changer's defaults):
//   alpha       float     0
//   tint        float     1 (not used by the shader)
//   tex2        texture   2  second slot
//   tex3        texture   3  third slot
//   tex1        texture   4  the surface's own texture
//   tw1         float     5  weights of tex1, tex2, tex3
//   tw2         float     6
//   tw3         float     7
//   skinColor1  float4    8  red, green, blue (the fourth is not used)
//
// Vertex streams: pos, tex0. Matrices act on row vectors.
varying mediump vec2 v_uv;

// RVBEGIN vs_gui
attribute vec3 pos;
attribute vec2 tex0;
uniform mat4 worldViewProjection;
void main() {
  v_uv = tex0;
  gl_Position = vec4(pos, 1.0) * worldViewProjection;
}
// RVEND

// RVBEGIN fs_gui
precision mediump float;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform sampler2D tex3;
uniform float tw1;
uniform float tw2;
uniform float tw3;
uniform vec4 skinColor1;
void main() {
  vec3 c = texture2D(tex1, v_uv).rgb * tw1 + texture2D(tex2, v_uv).rgb * tw2 + texture2D(tex3, v_uv).rgb * tw3;
  gl_FragColor = vec4(c * skinColor1.rgb, 1.0);
}
// RVEND

technique gui {
  pass main {
    VertexShader = compile glsl vs_gui();
    PixelShader = compile glsl fs_gui();
    RvBlend = none;
    RvDepthTestEnable = false;
    RvDepthWriteEnable = false;
    RvCullFaceEnable = false;
  }
}
