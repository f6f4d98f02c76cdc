#pragma once
// Ball tracking: scene nodes that follow balls, and the cameras that select
// themselves.
//
// BallTracking ("BallTracking") makes the table-model node named by
// "dummy" follow a ball: its position can follow the ball's position and,
// independently, its orientation can turn along the ball's velocity, toward
// the ball, or toward it in the horizontal plane. The object never moves
// the node: it registers attachments with the table host
// (CameraTableServices::AttachToBall), which applies them after every
// physics step. It keeps which ball it follows and how in its (saved)
// properties, so that a loaded game registers the same attachments again.
//
//   AttachedBallPosition, AttachedBallOrientation   s64  the followed ball;
//       negative: none (the smallest s64 until the first attach, -1 after
//       a detach)
//   PositionAttachMode      s64  1 attached, -1 after a detach
//   OrientationAttachMode   s64  1 toward the ball, 2 toward it in the
//                                horizontal plane, 3 along its velocity
//   smooth_position, smooth_orientation     f32  the attachments' smoothing
//   original_smooth_*       f32  the smoothing as it stood at Initialize
//   Matrix                  the node's local transform at Initialize
//                           (saved from save version 4 on)
//   dummy                   VTStr  the moved node
//   avoid_reattach          bool   true: attaching the ball already
//                                  attached changes nothing
//
// A ball slot's value is taken as a 32-bit ball number. Safe forms: a
// number that names no ball of the table is recorded (a negative one
// counts as detached) but never handed to the host, and a "dummy" that
// names no node of the table model makes the slots, Reset and loads do
// nothing (logged once, at Initialize).
//
// BallTrackingCamera ("BallTrackingCamera") is a Camera whose "activate"
// selects its index in the camera manager that lists it (nothing when no
// manager does), and whose "getMultiballCamera" marks it as asked (the
// manager's rebuild from asked cameras takes it) and answers
// "multiBallCamera" or "singleBallCamera" after its "MultiballCamera".
#include "Camera/VTCamera.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/Matrix.h"
#include "rv/Types.h"

#include <limits>

class CameraTableServices;

class BallTracking : public VTTarget {
  VT_TARGET(BallTracking, VTTarget)
  static constexpr s64 kNeverAttached = std::numeric_limits<s64>::min();

  VT_RESET_FIELDS
  VT_FIELD(s64, AttachedBallPosition, kNeverAttached)
  VT_FIELD(s64, PositionAttachMode, kNeverAttached)
  VT_FIELD(s64, AttachedBallOrientation, kNeverAttached)
  VT_FIELD(s64, OrientationAttachMode, kNeverAttached)
  VT_FIELD(f32, original_smooth_orientation, 0.0f)
  VT_FIELD(f32, original_smooth_position, 0.0f)
  VT_FIELD(Rv::Matrix_float, Matrix)
  VT_FIELD(VTStr, dummy)
  VT_FIELD(f32, smooth_orientation, 0.0f)
  VT_RESET_KEPT(smooth_orientation, original_smooth_orientation)
  VT_FIELD(f32, smooth_position, 0.0f)
  VT_RESET_KEPT(smooth_position, original_smooth_position)
  VT_FIELD(bool, avoid_reattach, true)

  // The object's orientation modes.
  static constexpr s64 kLookAt = 1;
  static constexpr s64 kHorizontalLookAt = 2;
  static constexpr s64 kVelocity = 3;
  // The host's attachment modes.
  static constexpr s32 kHostPosition = 0;
  static constexpr s32 kHostVelocity = 1;
  static constexpr s32 kHostLookAt = 2;
  static constexpr s32 kHostHorizontalLookAt = 3;

  // --- Slots.
  void OnsetSmoothPosition(const f32& smoothing);
  void OnsetSmoothOrientation(const f32& smoothing);
  void OnattachPositionToBall(const s64& ball) { AttachPosition(static_cast<s32>(ball)); }
  void OnattachOrientationToBall_velocity(const s64& ball) { AttachOrientation(static_cast<s32>(ball), kVelocity); }
  void OnattachOrientationToBall_lookAt(const s64& ball) { AttachOrientation(static_cast<s32>(ball), kLookAt); }
  void OnattachOrientationToBall_horizontalLookAt(const s64& ball) {
    AttachOrientation(static_cast<s32>(ball), kHorizontalLookAt);
  }
  void Ondetach_position();
  void Ondetach_orientation();
  void Ondetach_all();

  // --- Engine operations.
  void Initialize() override;
  void Reset() override;
  void PreLoad() override;
  bool PostLoad() override;

  // False until Initialize found the node (and the table's host side).
  bool IsBound() const { return m_host != nullptr; }

 private:
  void AttachPosition(s32 ball);
  // mode: kLookAt, kHorizontalLookAt or kVelocity; another attaches nothing.
  void AttachOrientation(s32 ball, s64 mode);
  // The host is told of a ball that names one of the table's balls.
  void HostAttach(s32 ball, s32 mode, f32 smoothing);
  bool NamesBall(s32 ball) const;

  CameraTableServices* m_host = nullptr;
};

class BallTrackingCamera : public VTCamera {
  VT_TARGET(BallTrackingCamera, VTCamera)
  VT_SIGNAL(VTVoid, multiBallCamera)
  VT_SIGNAL(VTVoid, singleBallCamera)

  void OngetMultiballCamera();

  void Initialize() override;
  void Onactivate() override;
  bool IsMultiBallAsked() override { return m_multiBallAsked; }

 private:
  bool m_multiBallAsked = false;
};
