#pragma once
// The table's cameras and camera requests.
//
// VTCamera ("Camera") is one selectable camera of a table. It holds no view
// of its own: it names the nodes of the table model from which the table
// host builds the camera that follows a ball (centre, the followed range's
// lower and upper limits, the placements at those limits), the string key
// of its display name, and its place ("index") in the camera manager's
// list. Subclasses make it selectable: their "activate" hands the index to
// the manager's Select.
//
//   cameraName        VTStr  "camera"  display name key (announced to the
//                                      host at Initialize)
//   centerDummy, bottomLimitDummy, topLimitDummy, bottomCamera, topCamera
//                     node names of the table model (empty)
//   MultiballCamera   bool   false     meant for multiball play
//   index             s64    0         place in the manager's list
//   slot "activate" (void) -> Onactivate
// None of them is saved with the game state.
//
// CameraInterface ("CameraInterface") is the base of camera requests:
// objects through which the table's logic takes the camera over for a
// while. Its "disableChange" (saved) says whether the player may still
// change cameras meanwhile: only "False" lets changes through, "True" and
// the platform default forbid them. The manager raises "activated" and
// "deactivated" on the request's behalf when it comes into and goes out of
// force; subclasses raise "notAllowed" when they refuse to take over.
#include "Engine/VTEnumPVP.h"
#include "Engine/VTGeometryPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

class CameraManager;

// What a camera request's "disableChange" holds.
enum VTCameraDisableMode : s32 {
  kCameraDisableTrue = 0,             // the player may not change cameras
  kCameraDisableFalse = 1,            // the player may change cameras
  kCameraDisablePlatformDefault = 2,  // the platform decides; acts as "True"
};

// The labels of VTCameraDisableMode, in value order.
class VTCameraDisableModeList {
 public:
  static constexpr u32 N = 3;
  static constexpr const char* kSignature = "VTCameraDisableMode";
  // The label of value i (0 to 2).
  static VTStr GetLabel(unsigned int i);
  static s32 GetValue(unsigned int i) { return static_cast<s32>(i); }
};
using VTCameraDisableModePVP = VTEnumPVP<VTCameraDisableModeList, s32>;

class VTCamera : public VTTarget {
  VT_TARGET(VTCamera, VTTarget)
  VT_FIELD(VTStr, cameraName, VTStr::Ref("camera"))
  VT_FIELD(VTStr, centerDummy)
  VT_FIELD(VTStr, bottomLimitDummy)
  VT_FIELD(VTStr, topLimitDummy)
  VT_FIELD(VTStr, bottomCamera)
  VT_FIELD(VTStr, topCamera)
  VT_FIELD(bool, MultiballCamera, false)
  VT_FIELD(s64, index, 0)

  // Announces the display-name key to the host interface.
  void Initialize() override;
  // The slot "activate"; nothing here.
  virtual void Onactivate() {}
  // Whether the camera takes part in the manager's re-initialization of
  // its multiball cameras; false here.
  virtual bool IsMultiBallAsked() { return false; }

  // Set when a manager lists the camera.
  CameraManager* GetManager() const { return m_manager; }
  void SetManager(CameraManager* manager) { m_manager = manager; }

 protected:
  CameraManager* m_manager = nullptr;
};

class CameraInterface : public VTTarget {
  VT_TARGET(CameraInterface, VTTarget)
  VT_FIELD(s32, disableChange, kCameraDisableTrue)
  VT_SIGNAL(VTVoid, activated)
  VT_SIGNAL(VTVoid, notAllowed)
  VT_SIGNAL(VTVoid, deactivated)

  // The request sets its camera; immediately asks for the new view without
  // a transition. Nothing here.
  virtual void Activate(bool /*immediately*/) {}

  // While the request is in force, the player may change cameras.
  bool AllowsChange() const { return m_disableChange == kCameraDisableFalse; }

  // Raised by the camera manager on the request's behalf.
  void RaiseActivated() { Raise(activated); }
  void RaiseDeactivated() { Raise(deactivated); }
};

VT_OBJECT_PVP(VTObjectPVPCameraInterface, CameraInterface, "CameraInterface");
