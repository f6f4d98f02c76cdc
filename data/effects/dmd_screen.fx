// The dot-matrix display's screen: the display texture over what is
// behind, blended by the texture's alpha (the dots and the dark ring round
// them are translucent, the frame opaque, the rest of the texture clear).
//
// Material parameters:
//   textureSampler  texture (kind 8); the display binds its current
//                   texture here every rendered frame
//
// Vertex streams: pos, tex0. Matrices act on row vectors. The texture holds
// the picture in its top-left corner: 128 s + 6 by 32 s + 6 texels of 512 x
// 128 at dot size s, so the screen's texture coordinates run up to
// (128 s + 6) / 512 and (32 s + 6) / 128. The texture is sampled nearest.
varying mediump vec2 v_uv;

// RVBEGIN vs_dmd
attribute vec3 pos;
attribute vec2 tex0;
uniform mat4 worldViewProjection;
void main() {
  v_uv = tex0;
  gl_Position = vec4(pos, 1.0) * worldViewProjection;
}
// RVEND

// RVBEGIN fs_dmd
precision mediump float;
uniform sampler2D textureSampler;
void main() {
  gl_FragColor = texture2D(textureSampler, v_uv);
}
// RVEND

technique screen {
  pass main {
    VertexShader = compile glsl vs_dmd();
    PixelShader = compile glsl fs_dmd();
    RvBlend = blend;
    RvDepthTestEnable = true;
    RvDepthWriteEnable = false;
    RvCullFaceEnable = false;
  }
}
