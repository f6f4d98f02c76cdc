// A soft shadow: what is drawn before it darkened by the texture's alpha.
// The ball's "shadow" node, which the ball keeps flat on the playfield
// under itself.
//
// Material parameters:
//   shadowMap  texture (kind 8): the shadow's shape in its alpha
//   strength   float (kind 0): how dark its middle is, 0 to 1
//
// Vertex streams: pos, tex0. Matrices act on row vectors.
varying mediump vec2 v_uv;

// RVBEGIN vs_shadow
attribute vec3 pos;
attribute vec2 tex0;
uniform mat4 worldViewProjection;
void main() {
  v_uv = tex0;
  gl_Position = vec4(pos, 1.0) * worldViewProjection;
}
// RVEND

// RVBEGIN fs_shadow
precision mediump float;
uniform sampler2D shadowMap;
uniform float strength;
void main() {
  gl_FragColor = vec4(0.0, 0.0, 0.0, texture2D(shadowMap, v_uv).a * strength);
}
// RVEND

technique shadow {
  pass main {
    VertexShader = compile glsl vs_shadow();
    PixelShader = compile glsl fs_shadow();
    RvBlend = blend;
    RvDepthTestEnable = true;
    RvDepthWriteEnable = false;
    RvCullFaceEnable = false;
  }
}
