#pragma once
// Cameras: what the camera manager ("CameraManager", of the cameras'
// library: Camera/CameraManager.h) needs of the table engine beyond
// TableServices and GameFlowServices: the table host's camera modes, the
// view button, the operator-menu mode, the ball manager's count of balls
// in game, the stuck-ball watchdog's legal-sensor balls and the table's
// permanent storage. Reached like TableServices:
// CameraTableServices::Of(engine) is null for an engine that is not a
// table; every answer here is that of a table without those parts (the
// host calls do nothing).
#include "Engine/VTEngine.h"

#include "rv/Matrix.h"
#include "rv/PureString.h"
#include "rv/Types.h"

class PermanentStorage;

class CameraTableServices {
 public:
  static CameraTableServices* Of(VTEngine* engine) { return engine ? engine->Services().Get<CameraTableServices>() : nullptr; }

  // The host's fixed camera on the named camera node of the table model;
  // immediately: the view is computed at once instead of blended over.
  virtual void SetFixedCameraMode(const Rv::PureString& camera, bool immediately) = 0;
  // The host's camera follows the ball, built from the five named nodes
  // (centre, lower and upper limit of the followed range, the camera
  // placements at the lower and the upper limit).
  virtual void SetSingleBallCameraMode(s32 ball, const Rv::PureString& centre,
                                       const Rv::PureString& bottomLimit, const Rv::PureString& topLimit,
                                       const Rv::PureString& bottomCamera, const Rv::PureString& topCamera,
                                       bool immediately) = 0;
  // The host's camera chosen by the device's tilt between the two camera
  // placements, from the same five named nodes.
  virtual void SetSixaxisCameraMode(const Rv::PureString& centre, const Rv::PureString& bottomLimit,
                                    const Rv::PureString& topLimit, const Rv::PureString& bottomCamera,
                                    const Rv::PureString& topCamera) = 0;
  // The host's picture-in-picture view switched off.
  virtual void SetPipOff() = 0;
  // The view button is held in this frame (the controller's current
  // input record).
  virtual bool IsViewButtonHeld() = 0;
  // The table shows the operator menu or its display overlay.
  virtual bool IsOperatorMenuMode() = 0;
  // The ball manager's balls in game.
  virtual s32 GetBallsInGame() = 0;
  // Bit n set while ball n lies in one of the watchdog's legal sensors.
  virtual u32 GetLegalSensorBalls() = 0;
  // The table's permanent storage; null when it keeps none.
  virtual PermanentStorage* GetCameraStorage() = 0;

  // --- Ball tracking, the device-tilt camera, picture-in-picture and the
  // camera requests' platform default (Camera/BallTracking.h,
  // Camera/SpecialCameras.h).
  // The host's ball attachments: the named node follows the ball's position
  // (mode 0) or turns along its velocity (1), toward it (2) or toward it in
  // the horizontal plane (3), with the smoothing (the share of the old
  // value kept per twentieth of a second); applied once at once and then
  // after every physics step. The host holds at most 16 and ignores more.
  // The ball number names a ball of the table (callers check it).
  virtual void AttachToBall(s32 ball, const Rv::PureString& node, s32 mode, f32 smoothing) = 0;
  // Every attachment of the node to that ball, whatever its mode; every
  // attachment of the node.
  virtual void DetachFromBall(s32 ball, const Rv::PureString& node) = 0;
  virtual void DetachFromAllBall(const Rv::PureString& node) = 0;
  // The named node's local transform, brought up to date; false when the
  // table model has no node of that name (the table's GetTransformableByName).
  virtual bool GetNodeLocalMatrix(const Rv::PureString& node, Rv::Matrix_float& local) = 0;
  // Writes the node's local transform and marks its world transform for
  // recomputation; nothing for a name that names no node.
  virtual void SetNodeLocalMatrix(const Rv::PureString& node, const Rv::Matrix_float& local) = 0;
  // The host's picture-in-picture view on with the named camera node.
  virtual void SetPipCamera(const Rv::PureString& camera) = 0;
  // The player's picture-in-picture setting, 0 (off) to 3.
  virtual s32 GetPipMode() = 0;
  // The running device's platform number (4 phone, 5 tablet) and the table
  // engine's version number.
  virtual s32 GetPlatform() = 0;
  virtual s32 GetTableVersion() = 0;

 protected:
  ~CameraTableServices() = default;
};
