// Table GUI surfaces that fade: the texture weighted by its alpha and by
// "alpha", blended over the table without depth test (the resume
// countdown's numbers).
//
// Material parameters:
//   textureSampler  texture (kind 8)
//   alpha           float   (kind 0)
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
uniform sampler2D textureSampler;
uniform float alpha;
void main() {
  vec4 t = texture2D(textureSampler, v_uv);
  gl_FragColor = vec4(t.rgb, t.a * alpha);
}
// RVEND

technique gui {
  pass main {
    VertexShader = compile glsl vs_gui();
    PixelShader = compile glsl fs_gui();
    RvBlend = blend;
    RvDepthTestEnable = false;
    RvDepthWriteEnable = false;
    RvCullFaceEnable = false;
  }
}
