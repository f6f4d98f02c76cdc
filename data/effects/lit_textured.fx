// Lit textured surfaces: the texture's colour under an ambient term and one
// directional light (Lambert).
//
// Material parameters:
//   diffuseMap      texture (kind 8)
//   lightDirection  the light node's world Z axis (kind 9), pointing
//                   towards the light
//   lightColor      the light node's colour times its intensity (kind 10)
//   ambient         float3 (kind 14)
//
// Vertex streams: pos, normal, tex0. Matrices act on row vectors; normals
// are carried by the world matrix (rotations and uniform scales).
varying mediump vec2 v_uv;
varying mediump vec3 v_normal;

// RVBEGIN vs_lit
attribute vec3 pos;
attribute vec3 normal;
attribute vec2 tex0;
uniform mat4 world;
uniform mat4 worldViewProjection;
void main() {
  v_uv = tex0;
  v_normal = (vec4(normal, 0.0) * world).xyz;
  gl_Position = vec4(pos, 1.0) * worldViewProjection;
}
// RVEND

// RVBEGIN fs_lit
precision mediump float;
uniform sampler2D diffuseMap;
uniform vec3 lightDirection;
uniform vec3 lightColor;
uniform vec3 ambient;
void main() {
  vec3 n = normalize(v_normal);
  float diffuse = max(dot(n, normalize(lightDirection)), 0.0);
  vec4 base = texture2D(diffuseMap, v_uv);
  gl_FragColor = vec4(base.rgb * (ambient + lightColor * diffuse), base.a);
}
// RVEND

technique lit {
  pass main {
    VertexShader = compile glsl vs_lit();
    PixelShader = compile glsl fs_lit();
    RvBlend = none;
    RvDepthTestEnable = true;
    RvDepthWriteEnable = true;
    RvCullFaceEnable = true;
  }
}
