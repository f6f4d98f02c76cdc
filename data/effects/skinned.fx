// Skinned surfaces: every vertex blended from up to four joints, lit as
// lit_textured.fx is (the texture's colour under an ambient term and one
// directional light).
//
// Material parameters:
//   diffuseMap      texture (kind 8)
//   lightDirection  the light node's world Z axis (kind 9), pointing
//                   towards the light
//   lightColor      the light node's colour times its intensity (kind 10)
//   ambient         float3 (kind 14)
//
// Vertex streams: pos, normal, tex0, jointWeights (four floats) and
// jointIndices (four unsigned bytes, in the order of the weights). The
// skinned mesh sends "jointMatrices" per draw: three rows per joint, the
// first three columns of the joint's skinning matrix, so that a skinned
// component is the dot product of (pos, 1) with its row. Skinned vertices
// are in world space: the world matrix is the identity.
varying mediump vec2 v_uv;
varying mediump vec3 v_normal;

// RVBEGIN vs_skinned
attribute vec3 pos;
attribute vec3 normal;
attribute vec2 tex0;
attribute vec4 jointWeights;
attribute vec4 jointIndices;
uniform vec4 jointMatrices[231];
uniform mat4 worldViewProjection;
vec3 skinPoint(vec4 p, int j) {
  return vec3(dot(p, jointMatrices[3 * j]), dot(p, jointMatrices[3 * j + 1]), dot(p, jointMatrices[3 * j + 2]));
}
vec3 skinVector(vec3 v, int j) {
  return vec3(dot(v, jointMatrices[3 * j].xyz), dot(v, jointMatrices[3 * j + 1].xyz),
              dot(v, jointMatrices[3 * j + 2].xyz));
}
void main() {
  vec4 p = vec4(pos, 1.0);
  vec3 skinned = vec3(0.0);
  vec3 n = vec3(0.0);
  for (int k = 0; k < 4; ++k) {
    int j = int(jointIndices[k] + 0.5);
    skinned += jointWeights[k] * skinPoint(p, j);
    n += jointWeights[k] * skinVector(normal, j);
  }
  v_uv = tex0;
  v_normal = n;
  gl_Position = vec4(skinned, 1.0) * worldViewProjection;
}
// RVEND

// RVBEGIN fs_skinned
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

technique skinned {
  pass main {
    VertexShader = compile glsl vs_skinned();
    PixelShader = compile glsl fs_skinned();
    RvBlend = none;
    RvDepthTestEnable = true;
    RvDepthWriteEnable = true;
    RvCullFaceEnable = true;
  }
}
