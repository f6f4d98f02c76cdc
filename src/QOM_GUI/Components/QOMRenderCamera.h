#pragma once
// cQOMRenderCamera: the camera a GUI layer renders with, made from a camera
// of its movie ("Cam_GUI") and fitted to the display's aspect ratio (width
// / height of the GUI's display) and orientation (0 and 2 landscape, 1 and
// 3 portrait):
//
//   perspective   old settings: keep the horizontal field of view in
//                 landscape, the vertical one in portrait; new settings:
//                 keep the horizontal one when the display is narrower
//                 than the camera's own aspect ratio, else the vertical one
//   orthographic  old settings: keep the vertical extent in landscape, the
//                 horizontal one in portrait; new settings: the other way
//
// The source's world matrix is copied. A source of any other kind is
// refused (logged once per render camera): the layer then renders with a
// default orthographic camera (two units high, centred on the origin,
// looking down -Z, the display's aspect ratio).
#include "rv/scene/Camera.h"
#include "rv/Types.h"

class cQOMRenderCamera {
 public:
  // The camera to render with: the orthographic or the perspective member.
  Rv::Fp::Camera* Setup(const Rv::Fp::Camera& source, bool supportsOrientationChange, bool newCameraSettings,
                        s32 orientation);
  // The same for a display of the given aspect ratio.
  Rv::Fp::Camera* Setup(const Rv::Fp::Camera& source, bool newCameraSettings, s32 orientation, f32 aspect);

  Rv::Fp::OrthoCamera& GetOrthoCamera() { return m_OrthoCamera; }
  Rv::Fp::PerspectiveCamera& GetPerspectiveCamera() { return m_PerspectiveCamera; }

 private:
  Rv::Fp::OrthoCamera m_OrthoCamera;
  Rv::Fp::PerspectiveCamera m_PerspectiveCamera;
  bool m_Refused = false;
};
