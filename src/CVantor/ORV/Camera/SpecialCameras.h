#pragma once
// The table logic's special cameras and the picture-in-picture view. None
// of them moves the camera itself: each names table-model nodes to the
// table's camera modes (CameraTableServices), and the host shows them.
//
// - SixaxisCamera ("SixaxisCamera"): "activate" puts the table camera into
//   its device-tilt mode on the five nodes "centerDummy",
//   "bottomLimitDummy", "topLimitDummy", "bottomCamera", "topCamera" (all
//   saved). "cameraName" is kept for the tools; nothing reads it. It is no
//   camera of the camera manager.
// - DebugCamera ("DebugCamera"): "activate" shows the fixed camera node
//   "Camera" ("immediately" jumps to it); nothing when "Camera" is empty.
// - BallCameraInterface ("BallCameraInterface"): "activate" shows "Camera"
//   (in side-by-side play "SplitScreenCamera", which Initialize fills with
//   "Camera" when empty) while the camera manager is in its single-ball
//   mode, and nothing in multiball mode; it is no camera request. After a
//   load it lets the manager show its own camera again.
// - SimpleFixedCameraInterface ("SimpleFixedCameraInterface"): a camera
//   request showing "Camera" (or "SplitScreenCamera"). "activate" is
//   refused ("notAllowed") in multiball mode unless a return to single-ball
//   mode is pending; accepted, the request comes into force, the change
//   timer is cancelled and the manager goes to single-ball mode. "restore"
//   gives the camera back ("True": camera changes enabled first). A
//   platform-default "disableChange" is settled at Initialize: "True" on
//   platforms 1, 2 and 10, and on 6 unless the table engine's version is 3;
//   "False" elsewhere.
// - PIP_Camera ("PIP_Camera"): "Activate" turns picture-in-picture on with
//   the camera node "Camera", "PIPOff" turns it off.
// - PIPConfig ("PIPConfig"): "getConf" answers the player's
//   picture-in-picture setting: "pipMode" with it (0 to 3), then "pip_Off",
//   "pip_GuideOnly", "pip_GuideAndFx" or "pip_Permanent".
//
// Safe form: in a table without a camera manager BallCameraInterface and
// SimpleFixedCameraInterface ignore their slots.
#include "Camera/VTCamera.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

class CameraManager;
class VTEngine;

// The table's camera manager (its "CameraManager" or "CameraManagerNG");
// null when it has none.
CameraManager* FindCameraManager(VTEngine* engine);

class SixaxisCamera : public VTTarget {
  VT_TARGET(SixaxisCamera, VTTarget)
  VT_FIELD(VTStr, cameraName, VTStr::Ref("camera"))
  VT_FIELD(VTStr, centerDummy)
  VT_FIELD(VTStr, bottomLimitDummy)
  VT_FIELD(VTStr, topLimitDummy)
  VT_FIELD(VTStr, bottomCamera)
  VT_FIELD(VTStr, topCamera)

  void Onactivate();
};

class DebugCamera : public VTTarget {
  VT_TARGET(DebugCamera, VTTarget)
  VT_FIELD(bool, immediately, false)
  VT_FIELD(VTStr, Camera)

  void Onactivate();
};

class BallCameraInterface : public VTTarget {
  VT_TARGET(BallCameraInterface, VTTarget)
  VT_FIELD(bool, immediately, false)
  VT_FIELD(VTStr, Camera)
  VT_FIELD(VTStr, SplitScreenCamera)

  void Onactivate();
  void Initialize() override;
  bool PostLoad() override;
};

class SimpleFixedCameraInterface : public CameraInterface {
  VT_TARGET(SimpleFixedCameraInterface, CameraInterface)
  VT_FIELD(VTStr, Camera)
  VT_FIELD(VTStr, SplitScreenCamera)
  VT_FIELD(bool, immediately, false)

  // The platform-default "disableChange" on that platform and table engine
  // version.
  static s32 PlatformDisableMode(s32 platform, s32 version) {
    const bool forbids = platform == 1 || platform == 2 || platform == 10 || (platform == 6 && version != 3);
    return forbids ? kCameraDisableTrue : kCameraDisableFalse;
  }

  void Onactivate();
  void Onrestore();
  void Initialize() override;
  void Activate(bool immediately) override;
};

class PIP_Camera : public VTTarget {
  VT_TARGET(PIP_Camera, VTTarget)
  VT_FIELD(VTStr, Camera)

  void OnPIPOff();
  void OnActivate();
  void Initialize() override {}
};

class PIPConfig : public VTTarget {
  VT_TARGET(PIPConfig, VTTarget)
  VT_SIGNAL(s64, pipMode)
  VT_SIGNAL(VTVoid, pip_Off)
  VT_SIGNAL(VTVoid, pip_GuideOnly)
  VT_SIGNAL(VTVoid, pip_GuideAndFx)
  VT_SIGNAL(VTVoid, pip_Permanent)

  void OngetConf();
};
