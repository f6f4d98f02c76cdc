// Unlit textured surfaces: the texture's colour times a tint.
//
// Material parameters:
//   diffuseMap  texture (kind 8)
//   tint        float4  (kind 2), 1 1 1 1 for the texture as it is
//
// Vertex streams: pos, tex0. Matrices act on row vectors.
varying mediump vec2 v_uv;

// RVBEGIN vs_unlit
attribute vec3 pos;
attribute vec2 tex0;
uniform mat4 worldViewProjection;
void main() {
  v_uv = tex0;
  gl_Position = vec4(pos, 1.0) * worldViewProjection;
}
// RVEND

// RVBEGIN fs_unlit
precision mediump float;
uniform sampler2D diffuseMap;
uniform vec4 tint;
void main() {
  gl_FragColor = texture2D(diffuseMap, v_uv) * tint;
}
// RVEND

technique unlit {
  pass main {
    VertexShader = compile glsl vs_unlit();
    PixelShader = compile glsl fs_unlit();
    RvBlend = none;
    RvDepthTestEnable = true;
    RvDepthWriteEnable = true;
    RvCullFaceEnable = true;
  }
}
