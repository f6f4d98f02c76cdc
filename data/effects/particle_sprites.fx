// Particle sprites: the texture's colour times each vertex's colour, laid
// over what is behind by the product of their alphas. Depth is tested but
// not written, so that sprites drawn in buffer order do not cut each other.
//
// Material parameters:
//   diffuseMap  texture (kind 8)
//
// Vertex streams: pos, tex0, color (four floats per vertex, as particle
// emitters write them). Matrices act on row vectors. The material record
// carries the transparent flag (2), so that sprites are drawn after the
// opaque surfaces.
varying mediump vec2 v_uv;
varying lowp vec4 v_colour;

// RVBEGIN vs_sprite
attribute vec3 pos;
attribute vec2 tex0;
attribute vec4 color;
uniform mat4 worldViewProjection;
void main() {
  v_uv = tex0;
  v_colour = color;
  gl_Position = vec4(pos, 1.0) * worldViewProjection;
}
// RVEND

// RVBEGIN fs_sprite
precision mediump float;
uniform sampler2D diffuseMap;
void main() {
  gl_FragColor = texture2D(diffuseMap, v_uv) * v_colour;
}
// RVEND

technique sprites {
  pass main {
    VertexShader = compile glsl vs_sprite();
    PixelShader = compile glsl fs_sprite();
    RvBlend = blend;
    RvDepthTestEnable = true;
    RvDepthWriteEnable = false;
    RvCullFaceEnable = false;
  }
}
