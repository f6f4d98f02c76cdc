/*
 * Copies a scene camera into one of its own cameras and refits it to the display's aspect ratio,
 * keeping either the horizontal or the vertical extent. The result points to a member, so the next
 * Setup that uses the same kind of camera overwrites it.
 */
#include "QOM_GUI/Components/QOMRenderCamera.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"

#include "rv/Matrix.h"

namespace {

// These ids guard the unchecked static_casts of the frustum in Setup, so each has to match its
// camera class.
constexpr u32 kOrthoCameraType = 4609;
constexpr u32 kPerspectiveCameraType = 4610;

f32 displayAspect() {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // A missing holder or an empty display gives a square aspect and avoids dividing by zero.
  if (!holder || holder->GetDisplayHeight() <= 0 || holder->GetDisplayWidth() <= 0) return 1.0f;
  return f32(holder->GetDisplayWidth()) / f32(holder->GetDisplayHeight());
}

bool isLandscape(s32 orientation) { return orientation == 0 || orientation == 2; }

}  // namespace

Rv::Fp::Camera* cQOMRenderCamera::Setup(const Rv::Fp::Camera& source, bool /*supportsOrientationChange*/,
                                         bool newCameraSettings, s32 orientation) {
  return Setup(source, newCameraSettings, orientation, displayAspect());
}

Rv::Fp::Camera* cQOMRenderCamera::Setup(const Rv::Fp::Camera& source, bool newCameraSettings, s32 orientation,
                                         f32 aspect) {
  const bool landscape = isLandscape(orientation);
  Rv::Fp::Camera* camera = nullptr;
  if (source.getTypeInfo().typeId() == kPerspectiveCameraType) {
    const auto& frustum = static_cast<const Rv::Fp::PerspectiveFrustum&>(source.frustum());
    m_PerspectiveCamera.set(frustum);
    // The new settings compare shapes: a display of 1.33 under a frustum of 1.78 keeps the
    // horizontal extent, one of 2.33 keeps the vertical. The old settings go by orientation alone.
    const bool keepHorizontal = newCameraSettings ? aspect < frustum.aspect() : landscape;
    if (keepHorizontal) {
      m_PerspectiveCamera.setAspectRatio_keepHorizontal(aspect);
    } else {
      m_PerspectiveCamera.setAspectRatio_keepVertical(aspect);
    }
    camera = &m_PerspectiveCamera;
  } else if (source.getTypeInfo().typeId() == kOrthoCameraType) {
    m_OrthoCamera.set(static_cast<const Rv::Fp::OrthoFrustum&>(source.frustum()));
    // Here the new settings go by orientation, and the old ones choose exactly the opposite.
    const bool keepHorizontal = newCameraSettings ? landscape : !landscape;
    if (keepHorizontal) {
      m_OrthoCamera.setAspectRatio_keepHorizontal(aspect);
    } else {
      m_OrthoCamera.setAspectRatio_keepVertical(aspect);
    }
    camera = &m_OrthoCamera;
  } else {
    // Logged once per render camera, since Setup may be called repeatedly.
    if (!m_Refused) {
      GUI::log_gui.write(Rv::logError, "render camera: a camera of type %n is neither orthographic nor perspective; "
                         "a default orthographic camera is used", source.getTypeInfo().typeId());
      m_Refused = true;
    }
    Rv::Fp::OrthoFrustum frustum;
    // An aspect of 1.78 spans -1.78 to 1.78 across and -1 to 1 upwards. The early return keeps the
    // identity matrix instead of the source's.
    frustum.set(-aspect, aspect, -1.0f, 1.0f, 0.1f, 1000.0f);
    m_OrthoCamera.set(frustum);
    m_OrthoCamera.setMatrix(Rv::Matrix_float::identity);
    return &m_OrthoCamera;
  }
  camera->setMatrix(source.getWorldMatrix());
  return camera;
}
