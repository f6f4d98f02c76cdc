// Lit surfaces computed per vertex: the texture's colour times a tint
// under an ambient term and one directional key light (Lambert), and the
// light's highlight (Blinn-Phong). For the table's parts: wood, plastics,
// rubbers and steel.
//
// Material parameters:
//   diffuseMap      texture (kind 8)
//   tint            float4 (kind 2)
//   lightDirection  the key light's world Z axis (kind 9), pointing
//                   towards the light
//   lightColor      the key light's colour times its intensity (kind 10)
//   ambient         float3 (kind 14)
//   specular        float4 (kind 2): the highlight's colour, and in w the
//                   shininess
//   emissive        float3 (kind 14): light of the surface's own, added
//
// Vertex streams: pos, normal, tex0. Matrices act on row vectors; normals
// are carried by the world matrix (rotations and uniform scales).
varying mediump vec2 v_uv;
varying lowp vec4 v_diffuse;
varying lowp vec3 v_specular;

// RVBEGIN vs_vertex_lit
attribute vec3 pos;
attribute vec3 normal;
attribute vec2 tex0;
uniform mat4 world;
uniform mat4 worldViewProjection;
uniform vec3 worldCameraPosition;
uniform vec4 tint;
uniform vec3 lightDirection;
uniform vec3 lightColor;
uniform vec3 ambient;
uniform vec4 specular;
uniform vec3 emissive;
void main() {
  vec3 n = normalize((vec4(normal, 0.0) * world).xyz);
  vec3 p = (vec4(pos, 1.0) * world).xyz;
  vec3 l = normalize(lightDirection);
  vec3 h = normalize(l + normalize(worldCameraPosition - p));
  v_uv = tex0;
  v_diffuse = vec4(tint.rgb * (ambient + lightColor * max(dot(n, l), 0.0)) + emissive, tint.a);
  v_specular = specular.rgb * lightColor * pow(max(dot(n, h), 0.0), specular.w);
  gl_Position = vec4(pos, 1.0) * worldViewProjection;
}
// RVEND

// RVBEGIN fs_vertex_lit
precision mediump float;
uniform sampler2D diffuseMap;
void main() {
  vec4 base = texture2D(diffuseMap, v_uv) * v_diffuse;
  gl_FragColor = vec4(base.rgb + v_specular, base.a);
}
// RVEND

technique lit {
  pass main {
    VertexShader = compile glsl vs_vertex_lit();
    PixelShader = compile glsl fs_vertex_lit();
    RvBlend = none;
    RvDepthTestEnable = true;
    RvDepthWriteEnable = true;
    RvCullFaceEnable = true;
  }
}
