#pragma once
// The camera of the GUI tests' drawn frames: orthographic, `half` units
// either side of the centre, at z 10 looking down -z (near 1, far 20).
#include "rv/scene/Camera.h"

namespace rvtest {

inline void lookDownZ(Rv::Fp::OrthoCamera& camera, f32 half) {
  Rv::Fp::OrthoFrustum frustum;
  frustum.set(-half, half, -half, half, 1, 20);
  camera.set(frustum);
  Rv::Matrix_float at;
  at[14] = 10;
  camera.setMatrix(at);
}

}  // namespace rvtest
