#pragma once
// CameraManager ("CameraManager") decides which of the table's cameras the
// player sees; a table's skeleton holds one (or its variant
// "CameraManagerNG") beside its "Camera" objects. It never moves the 3D
// camera itself: it names table-model nodes to the table's camera modes
// (CameraTableServices, Runtime/CameraTableServices.h), and the host computes and
// blends the view.
//
// - The player's choice: "Actual" indexes the camera list (entry i is the
//   camera whose "index" is i), stored as value 0 of the permanent
//   storage's group "camera" (the NG variant keeps its multiball choice
//   "ActualMulti" as value 1). A negative stored choice falls back to the
//   default camera.
// - Modes: 0 single-ball (the chosen camera follows the tracked ball), 1
//   multiball ("FixedCamera"). ProcessBallMoving asks for a mode from the
//   balls in game against the ball manager's "BalloutAt"; a change takes
//   effect only after it has been asked for without a break for
//   "changeTimeout" seconds (the private change timer), in the frame after
//   the timer fired. In side-by-side play every view is
//   "SplitScreenFixedCamera".
// - The tracked ball: the highest-numbered ball that is active, moving
//   (squared speed at least 4e-4), not captured and not in a legal sensor
//   of the stuck-ball watchdog; it stays as it was when none is, and while
//   a camera request is in force.
// - Camera requests (CameraInterface) take the camera over from
//   ActiveCamera until the next UpdateCamera, EnableChange or Reset; unless
//   a request's "disableChange" is "False", the player's short press is
//   refused ("changeNotAllowed"), Select stores the choice without showing
//   it and the base UpdateCamera sets no single-ball camera.
// - The view button (Process, before the table steps): every press raises
//   "ps3_specialViewPressed"; a press released before
//   "ps3_specialView_Threshold" seconds is a short press (on release:
//   "cameraJustPressed", refused in multiball mode or under a request, not
//   acted on in operator-menu mode); a hold of the threshold starts the
//   special view when "EnableFreeCam" is set: the table is held (Process
//   answers false) and "camDMI" draws the display until the release, which
//   ends it (StopFreeCamera: the nudge's temporary disable, the request
//   re-activated or the camera updated). A reset ends it silently.
//
// Safe forms: a camera whose "index" is negative or beyond kMaxCameras is
// left out of the list (with a log line), and Select of an index that names
// no camera stores the choice and shows nothing.
//
// Per frame the manager reads the button once and walks the ball list once
// without allocating.
#include "Camera/VTCamera.h"

#include "Ball/TableFrameServices.h"
#include "Ball/TableServicesInterface.h"
#include "BallManager/CameraServices.h"
#include "BallManager/GameFlowServices.h"
#include "DotMatrix/DMInterfaceBase.h"
#include "Engine/PermanentStorage.h"
#include "Engine/VTGeometryPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"
#include "Runtime/CameraTableServices.h"

#include "rv/DynamicArray.h"
#include "rv/Log.h"
#include "rv/Types.h"

class DotMatrix;
class GameFlowServices;
class NudgeManager;
class Timer;

// The cameras' log channel ("cameras").
extern Rv::Log log_cameras;

// The default camera index (CameraManager::GetDefaultCamera).
s32 CameraManagerDefaultCamera();

class CameraManager : public VTTarget, public CameraFrameServices, public CameraServices {
  VT_TARGET(CameraManager, VTTarget)
  VT_FIELD(CameraInterface*, ActiveCamera, nullptr)
  VT_FIELD(s64, Actual, CameraManagerDefaultCamera())
  VT_FIELD(s64, CameraMode, 0)
  VT_FIELD(bool, EnableFreeCam, false)
  VT_FIELD(f32, changeTimeout, 1.0f)
  VT_FIELD(VTStr, FixedCamera, VTStr::Ref("Camera_01"))
  VT_FIELD(VTStr, SplitScreenFixedCamera, VTStr::Ref("Camera_01"))
  VT_FIELD(f32, ps3_specialView_Threshold, 0.3f)
  VT_FIELD(DMInterfaceBase*, camDMI, nullptr)
  VT_SIGNAL(bool, splitScreenMode)
  VT_SIGNAL(VTUcs2, selected)
  VT_SIGNAL(s64, defaultCamera)  // "default"
  VT_SIGNAL(VTVoid, disabled)
  VT_SIGNAL(VTVoid, enabled)
  VT_SIGNAL(VTVoid, cameraJustPressed)
  VT_SIGNAL(VTVoid, ps3_specialViewPressed)
  VT_SIGNAL(VTVoid, ps3_specialViewActivated)
  VT_SIGNAL(VTVoid, ps3_specialViewDeactivated)
  VT_SIGNAL(VTVoid, changeNotAllowed)

  // Squared ball speed from which a ball counts as moving, (m/s)^2.
  static constexpr f32 kMovingSpeed2 = 4e-4f;
  // Camera indices from 0 to kMaxCameras - 1 are listed.
  static constexpr s64 kMaxCameras = 1024;

  // The default camera index: 0 unless the table engine's version is 1;
  // then 5 on platform 6, else 7.
  static s32 DefaultCameraFor(s32 version, s32 platform) { return version != 1 ? 0 : (platform == 6 ? 5 : 7); }
  // For the running table engine and device.
  static s32 GetDefaultCamera() { return CameraManagerDefaultCamera(); }

  // --- Slots.
  // Ignored during the special view.
  void OnEnableFreeCam(const bool& on);
  void OngetSplitScreenMode();
  // The change timer cancelled, multiball mode at once, the camera updated;
  // the pending mode stays.
  void OnforceSetMulticam();

  // --- The table's calls.
  // The view button and the special view; false while the special view is
  // active (the table then holds still for the frame).
  bool Process() override;
  // The mode and the tracked ball.
  void ProcessBallMoving() override;
  // The table's first frame, and every start or restart of a game:
  // "default" with Actual.
  void Start() override;

  // --- The manager's operations.
  // The player chose camera index.
  virtual void Select(unsigned index);
  // A short press of the view button.
  virtual void HandleViewButtonJustPressed();
  // Applies the camera of the current mode; ends the request in force.
  virtual void UpdateCamera(bool immediately);
  // Re-applies the camera at once: through the request in force, or
  // UpdateCamera.
  virtual void OnSplitScreenModeChanged();
  // Makes request the one in force ("deactivated" to the one before,
  // "activated" to it, then "disabled").
  void ActiveCamera(CameraInterface* request);
  // Releases the request in force, then "enabled".
  void EnableChange();
  // Asks for mode 0 or 1 (the change timer's debounce).
  void RequestMode(s32 mode);
  // Ends the special view.
  void StopFreeCamera();
  // Rebuilds the camera list: every "Camera" object, or with all false only
  // those that answer IsMultiBallAsked.
  void InitializeCameras(bool all);

  // --- Engine operations.
  void Initialize() override;
  void PostInitialize() override { Reset(); }
  void Reset() override;
  bool PostLoad() override;

  // --- State, for the table's camera requests and the tests.
  // The listed camera of that index; null when there is none.
  VTCamera* CameraAt(s64 index) const;
  const Rv::DynamicArray<VTCamera*>& GetCameras() const { return m_cameras; }
  s32 GetPendingMode() const { return m_pendingMode; }
  void SetPendingMode(s32 mode) { m_pendingMode = mode; }
  Timer* GetChangeTimer() const { return m_changeTimer; }
  s32 GetTrackedBall() const { return m_trackedBall; }
  bool IsSpecialView() const { return m_specialView; }
  bool IsResetDone() const { return m_resetDone; }
  PermanentStorageGroup* GetStorageGroup() { return m_group; }

 protected:
  // The table is in side-by-side play.
  bool IsSideBySide() const;
  // The table runs a hot-seat game of more than one player.
  bool IsHotseatGame() const;
  // The group "camera" holds at least count values (schema: the count).
  void GrowGroup(s32 count);
  void Store(s32 value, s64 choice);
  s64 Stored(s32 value) const;
  // Steps 3 to 6 of a choice: shown unless the table is resetting or a
  // request forbids changes; "selected" with the camera's display name.
  void ShowChoice(s64 index);
  void ShowSingleBallCamera(const VTCamera& camera, bool immediately);
  void ShowFixedCamera(const VTStr& node, bool immediately);
  void EndRequest();
  bool RequestForbidsChange() const { return m_ActiveCamera && !m_ActiveCamera->AllowsChange(); }

  TableServices* m_table = nullptr;
  GameFlowServices* m_flow = nullptr;
  CameraTableServices* m_host = nullptr;
  NudgeManager* m_nudge = nullptr;
  Timer* m_changeTimer = nullptr;
  PermanentStorageGroup* m_group = nullptr;
  // The group of a table without permanent storage.
  PermanentStorageGroup m_ownGroup{Rv::PureString("camera")};
  Rv::DynamicArray<VTCamera*> m_cameras;
  s32 m_pendingMode = 0;
  s32 m_trackedBall = 0;
  bool m_resetDone = false;
  bool m_buttonDown = false;
  f32 m_pressTime = 0.0f;
  bool m_specialView = false;
};

// CameraManagerNG ("CameraManagerNG"): the manager with a multiball choice
// of its own ("ActualMulti", stored as value 1) among the cameras. Its
// UpdateCamera applies the chosen camera in every mode, even under a
// request that forbids changes (a multiball camera at engine data version 3
// or more as a fixed view on its "topCamera"), and reports what it applied;
// in a hot-seat game of more than one player it stores nothing.
class CameraManagerNG : public CameraManager {
  VT_TARGET(CameraManagerNG, CameraManager)
  VT_FIELD(s64, ActualMulti, 0)
  VT_SIGNAL(VTVoid, cameraJustPressedMultiball)
  VT_SIGNAL(s64, defaultMulti)
  VT_SIGNAL(s64, singleCameraSelected)
  VT_SIGNAL(VTVoid, splitScreenCameraSelected)
  VT_SIGNAL(s64, multiCameraSelected)

  // --- Slots.
  void OnupdateCamera(const bool& immediately) { UpdateCamera(immediately); }
  // Actual := the value; nothing stored or raised.
  void OnsetDefaulSingleCameraIndex(const s64& index) { m_Actual = index; }
  void OnsetDefaultMultiCam(const s64& index) { MultiballChoice(index); }
  // The side-by-side camera renamed and shown at once (not immediately).
  void OnsetSplitScreenFxdCamera_ULRTRAHACK(const VTUcs2& name);
  void OnreInitializeCameras() { InitializeCameras(false); }

  void Start() override;
  void Select(unsigned index) override;
  void HandleViewButtonJustPressed() override;
  void UpdateCamera(bool immediately) override;
  void Initialize() override;
  void Reset() override;
  bool PostLoad() override;

  // ActualMulti := the low 32 bits of v, sign-extended; "defaultMulti";
  // stored as value 1 outside hot-seat games.
  void MultiballChoice(s64 v);
};
