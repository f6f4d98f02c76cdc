/*
 * Ties the camera classes to the property system, supplies the label of each disableChange value,
 * and hands a camera's display-name key to the host during Initialize.
 */
#include "Camera/VTCamera.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTInterface.h"

VTStr VTCameraDisableModeList::GetLabel(unsigned int i) {
  static const VTStr labels[N] = {VTStr::Ref("True"), VTStr::Ref("False"),
                                  VTStr::Ref("tobrikPinball_platformDefault")};
  // The value itself is the index, so 1 gives "False"; 3 and above give an empty string instead of
  // reading past the array.
  return i < N ? labels[i] : VTStr();
}

VT_REGISTER(VTCamera, "Camera") {
  VT_PROP(cameraName, kVTNotSaved);
  VT_PROP_AS(centerDummy, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP_AS(bottomLimitDummy, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP_AS(topLimitDummy, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP_AS(bottomCamera, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP_AS(topCamera, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP(MultiballCamera, kVTNotSaved);
  VT_PROP(index, kVTNotSaved);
  r.Slot("activate", &Self::Onactivate);
}

VT_REGISTER(CameraInterface, "CameraInterface") {
  VT_PROP_AS(disableChange, VTCameraDisableModePVP, kVTSaved);
  VT_SIG(activated);
  VT_SIG(notAllowed);
  VT_SIG(deactivated);
}

void VTCamera::Initialize() {
  // With no host instance the key is simply not announced.
  if (VTInterface* host = VTInterface::m_Instance) host->RegisterString(m_cameraName);
}
