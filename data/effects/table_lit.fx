// Lit textured surfaces with a highlight: the texture's colour under an
// ambient term and one directional key light (Lambert, per vertex), and
// the light's highlight (Blinn-Phong of exponent 16, per pixel). The
// playfield's material: a flat or gently curved surface, finely enough
// divided that its half vectors, normalised per vertex, interpolate well
// (the pixel stage then needs no square root and no power, which a CPU
// rasteriser would pay for on every pixel of the playfield).
//
// Material parameters:
//   diffuseMap      texture (kind 8)
//   lightDirection  the key light's world Z axis (kind 9), pointing
//                   towards the light
//   lightColor      the key light's colour times its intensity (kind 10)
//   ambient         float3 (kind 14)
//   specular        float3 (kind 14): the highlight's colour
//
// Vertex streams: pos, normal, tex0. Matrices act on row vectors; normals
// are carried by the world matrix (rotations and uniform scales).
varying mediump vec2 v_uv;
varying mediump vec3 v_light;
varying mediump vec3 v_specular;
varying mediump vec3 v_normal;
varying mediump vec3 v_half;

// RVBEGIN vs_lit
attribute vec3 pos;
attribute vec3 normal;
attribute vec2 tex0;
uniform mat4 world;
uniform mat4 worldViewProjection;
uniform vec3 worldCameraPosition;
uniform vec3 lightDirection;
uniform vec3 lightColor;
uniform vec3 ambient;
uniform vec3 specular;
void main() {
  vec3 n = normalize((vec4(normal, 0.0) * world).xyz);
  vec3 p = (vec4(pos, 1.0) * world).xyz;
  vec3 l = normalize(lightDirection);
  v_uv = tex0;
  v_light = ambient + lightColor * max(dot(n, l), 0.0);
  v_specular = specular * lightColor;
  v_normal = n;
  v_half = normalize(l + normalize(worldCameraPosition - p));
  gl_Position = vec4(pos, 1.0) * worldViewProjection;
}
// RVEND

// RVBEGIN fs_lit
precision mediump float;
uniform sampler2D diffuseMap;
void main() {
  vec4 base = texture2D(diffuseMap, v_uv);
  float highlight = max(dot(v_normal, v_half), 0.0);
  highlight *= highlight;
  highlight *= highlight;
  highlight *= highlight;
  highlight *= highlight;
  gl_FragColor = vec4(base.rgb * v_light + v_specular * highlight, base.a);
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
