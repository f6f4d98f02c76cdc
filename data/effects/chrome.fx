// Polished steel: the surroundings mirrored from an environment picture
// and the key light's highlight, per pixel. The ball's material.
//
// Material parameters:
//   environmentMap  texture (kind 8): the surroundings seen from the ball,
//                   by direction: longitude across (0 along world +x,
//                   going round through +z), latitude down (the top row
//                   straight up, the bottom row straight down)
//   lightDirection  the key light's world Z axis (kind 9), pointing
//                   towards the light
//   lightColor      the key light's colour times its intensity (kind 10)
//   tint            float4 (kind 2): the steel's colour, times the mirror
//
// Vertex streams: pos, normal. Matrices act on row vectors; normals are
// carried by the world matrix (rotations and uniform scales).
varying mediump vec3 v_normal;
varying mediump vec3 v_toCamera;
varying mediump vec3 v_light;
varying lowp vec3 v_lightColor;

// RVBEGIN vs_chrome
attribute vec3 pos;
attribute vec3 normal;
uniform mat4 world;
uniform mat4 worldViewProjection;
uniform vec3 worldCameraPosition;
uniform vec3 lightDirection;
uniform vec3 lightColor;
void main() {
  v_normal = (vec4(normal, 0.0) * world).xyz;
  v_toCamera = worldCameraPosition - (vec4(pos, 1.0) * world).xyz;
  v_light = normalize(lightDirection);
  v_lightColor = lightColor;
  gl_Position = vec4(pos, 1.0) * worldViewProjection;
}
// RVEND

// RVBEGIN fs_chrome
precision mediump float;
uniform sampler2D environmentMap;
uniform vec4 tint;
void main() {
  vec3 n = normalize(v_normal);
  vec3 r = reflect(-normalize(v_toCamera), n);
  vec2 uv = vec2(atan(r.z, r.x) * 0.15915494 + 0.5, acos(clamp(r.y, -1.0, 1.0)) * 0.31830989);
  vec3 mirror = texture2D(environmentMap, uv).rgb * tint.rgb;
  float highlight = pow(max(dot(r, v_light), 0.0), 48.0);
  gl_FragColor = vec4(mirror + v_lightColor * highlight, 1.0);
}
// RVEND

technique chrome {
  pass main {
    VertexShader = compile glsl vs_chrome();
    PixelShader = compile glsl fs_chrome();
    RvBlend = none;
    RvDepthTestEnable = true;
    RvDepthWriteEnable = true;
    RvCullFaceEnable = true;
  }
}
