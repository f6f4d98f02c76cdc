// Unlit textured surfaces blended over what is drawn before them: the
// texture's colour times a tint, its alpha the coverage. The ball's soft
// shadow (a black texture whose alpha is the shadow's shape, its tint's
// alpha how dark the middle is) and the floor round the cabinet (opaque:
// its alpha is 1 everywhere) share the one program.
//
// Material parameters:
//   diffuseMap  texture (kind 8)
//   tint        float4  (kind 2)
//
// Vertex streams: pos, tex0. Matrices act on row vectors.
varying mediump vec2 v_uv;

// RVBEGIN vs_blended
attribute vec3 pos;
attribute vec2 tex0;
uniform mat4 worldViewProjection;
void main() {
  v_uv = tex0;
  gl_Position = vec4(pos, 1.0) * worldViewProjection;
}
// RVEND

// RVBEGIN fs_blended
precision mediump float;
uniform sampler2D diffuseMap;
uniform vec4 tint;
void main() {
  gl_FragColor = texture2D(diffuseMap, v_uv) * tint;
}
// RVEND

// Depth is tested, not written: the shadow lies on the playfield, and
// nothing is drawn behind the floor.
technique blended {
  pass main {
    VertexShader = compile glsl vs_blended();
    PixelShader = compile glsl fs_blended();
    RvBlend = blend;
    RvDepthTestEnable = true;
    RvDepthWriteEnable = false;
    RvCullFaceEnable = false;
  }
}
