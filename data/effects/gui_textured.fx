// Table GUI surfaces that show a texture as it is: the picture-in-picture
// frame (the view binds the off-screen buffer's texture here). Drawn over
// the table without depth test, so the table's depth never hides them.
//
// Material parameters:
//   textureSampler  texture (kind 8)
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
void main() {
  gl_FragColor = texture2D(textureSampler, v_uv);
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
