/*
 * Keeps a node's attachments to balls in step with the object's saved properties. Attaching first
 * removes the previous attachment, then records ball and mode, then registers with the host;
 * detaching uses the recorded ball number and sets it to -1. Position and orientation run through
 * separate but parallel paths. The host pointer gates all of this, and loading rebuilds the host's
 * attachments from the properties. The camera class below only selects itself and answers a query.
 */
#include "Camera/BallTracking.h"

#include "Camera/CameraManager.h"

#include "Ball/TableServicesInterface.h"
#include "Ball/VTBall.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"
#include "Engine/VTMatrixPVP.h"
#include "Runtime/CameraTableServices.h"

VT_REGISTER(BallTracking, "BallTracking") {
  VT_PROP(AttachedBallPosition, kVTSaved);
  VT_PROP(PositionAttachMode, kVTSaved);
  VT_PROP(AttachedBallOrientation, kVTSaved);
  VT_PROP(OrientationAttachMode, kVTSaved);
  VT_PROP(original_smooth_orientation, kVTSaved);
  VT_PROP(original_smooth_position, kVTSaved);
  VT_PROP_AS(Matrix, VTMatrixPVP, kVTSaved).Versions(4, 0xFFFFFFFFu);
  VT_PROP_AS(dummy, VTGeometryPVPTable, kVTSaved);
  VT_PROP(smooth_orientation, kVTSaved);
  VT_PROP(smooth_position, kVTSaved);
  VT_PROP(avoid_reattach, kVTSaved);
  r.Slot("setSmoothPosition", &Self::OnsetSmoothPosition);
  r.Slot("setSmoothOrientation", &Self::OnsetSmoothOrientation);
  r.Slot("attachPositionToBall", &Self::OnattachPositionToBall);
  r.Slot("attachOrientationToBall_velocity", &Self::OnattachOrientationToBall_velocity);
  r.Slot("attachOrientationToBall_lookAt", &Self::OnattachOrientationToBall_lookAt);
  r.Slot("attachOrientationToBall_horizontalLookAt", &Self::OnattachOrientationToBall_horizontalLookAt);
  r.Slot("detach_position", &Self::Ondetach_position);
  r.Slot("detach_orientation", &Self::Ondetach_orientation);
  r.Slot("detach_all", &Self::Ondetach_all);
}

VT_REGISTER(BallTrackingCamera, "BallTrackingCamera") {
  r.Slot("getMultiballCamera", &Self::OngetMultiballCamera);
  VT_SIG(multiBallCamera);
  VT_SIG(singleBallCamera);
}

// --- BallTracking.

void BallTracking::Initialize() {
  TakeResetSnapshot();
  CameraTableServices* host = CameraTableServices::Of(m_engine);
  Rv::Matrix_float local;
  if (host && host->GetNodeLocalMatrix(m_dummy, local)) {
    m_Matrix = local;
    // The host is stored only once the node is found, so a non-null m_host stands for both, and
    // the other methods test nothing else.
    m_host = host;
  } else if (host) {
    log_cameras.write(Rv::logWarning, "BallTracking %n: no table-model node \"%n\"; the object does nothing",
                      GetName(), m_dummy);
  }
}

bool BallTracking::NamesBall(s32 ball) const {
  TableServices* table = TableServices::Of(m_engine);
  if (!table || ball < 0) return false;
  Rv::DynamicArray<VTBall*>& balls = table->GetBalls();
  return ball < balls.count() && balls[ball] != nullptr;
}

void BallTracking::HostAttach(s32 ball, s32 mode, f32 smoothing) {
  if (NamesBall(ball)) {
    m_host->AttachToBall(ball, m_dummy, mode, smoothing);
  } else if (ball >= 0) {
    // A negative number means no ball and passes silently; only a number beyond the list or at an
    // empty entry is worth a warning.
    log_cameras.write(Rv::logWarning, "BallTracking %n: ball %n is none of the table's; not attached", GetName(),
                      ball);
  }
}

void BallTracking::AttachPosition(s32 ball) {
  if (!m_host) return;
  if (m_AttachedBallPosition == ball && m_avoid_reattach) return;
  // The detach has to come before the new number is stored, because it tells the host which ball
  // to let go by the recorded one.
  Ondetach_position();
  m_AttachedBallPosition = ball;
  m_PositionAttachMode = 1;
  HostAttach(ball, kHostPosition, m_smooth_position);
}

void BallTracking::AttachOrientation(s32 ball, s64 mode) {
  if (!m_host) return;
  s32 hostMode;
  // The object and the host number their modes differently: 3 becomes 1, 1 becomes 2 and 2 becomes
  // 3. An unknown mode returns before the current attachment is touched.
  switch (mode) {
    case kVelocity: hostMode = kHostVelocity; break;
    case kLookAt: hostMode = kHostLookAt; break;
    case kHorizontalLookAt: hostMode = kHostHorizontalLookAt; break;
    default: return;
  }
  // Only the ball is compared. With avoid_reattach, asking for another mode on the same ball
  // changes nothing until the orientation is detached.
  if (m_AttachedBallOrientation == ball && m_avoid_reattach) return;
  Ondetach_orientation();
  m_AttachedBallOrientation = ball;
  m_OrientationAttachMode = mode;
  HostAttach(ball, hostMode, m_smooth_orientation);
}

void BallTracking::Ondetach_position() {
  if (!m_host || m_AttachedBallPosition < 0) return;
  m_host->DetachFromBall(static_cast<s32>(m_AttachedBallPosition), m_dummy);
  m_AttachedBallPosition = -1;
  m_PositionAttachMode = -1;
}

void BallTracking::Ondetach_orientation() {
  if (!m_host || m_AttachedBallOrientation < 0) return;
  m_host->DetachFromBall(static_cast<s32>(m_AttachedBallOrientation), m_dummy);
  m_AttachedBallOrientation = -1;
  m_OrientationAttachMode = -1;
}

void BallTracking::Ondetach_all() {
  Ondetach_position();
  Ondetach_orientation();
}

void BallTracking::OnsetSmoothPosition(const f32& smoothing) {
  m_smooth_position = smoothing;
  if (!m_host || m_AttachedBallPosition < 0) return;
  // The ball is copied first because the detach overwrites it with -1. That same -1 lets the
  // attach below get past avoid_reattach, so the host receives the new smoothing.
  const s32 ball = static_cast<s32>(m_AttachedBallPosition);
  Ondetach_position();
  AttachPosition(ball);
}

void BallTracking::OnsetSmoothOrientation(const f32& smoothing) {
  m_smooth_orientation = smoothing;
  if (!m_host || m_AttachedBallOrientation < 0) return;
  const s32 ball = static_cast<s32>(m_AttachedBallOrientation);
  // The mode is lost in the detach as well, so it is saved along with the ball.
  const s64 mode = m_OrientationAttachMode;
  Ondetach_orientation();
  AttachOrientation(ball, mode);
}

void BallTracking::Reset() {
  if (!m_host) return;
  // Detaching comes first, while the properties still name the balls the host has attached;
  // restoring the snapshot may change them.
  Ondetach_all();
  RestoreResetSnapshot();
  m_host->SetNodeLocalMatrix(m_dummy, m_Matrix);
}

void BallTracking::PreLoad() {
  // This drops the node's attachments without using the ball numbers, which loading is about to
  // replace.
  if (m_host) m_host->DetachFromAllBall(m_dummy);
}

bool BallTracking::PostLoad() {
  if (!m_host) return false;
  // A never-attached value stays negative as a ball number.
  auto ballNumber = [](s64 v) { return v < std::numeric_limits<s32>::min() ? s32(-1) : static_cast<s32>(v); };
  const s32 position = ballNumber(m_AttachedBallPosition);
  const s32 orientation = ballNumber(m_AttachedBallOrientation);
  // The loaded numbers describe attachments the host no longer has. Left in place, they would make
  // avoid_reattach stop the calls below before they reach the host.
  m_AttachedBallPosition = kNeverAttached;
  m_AttachedBallOrientation = kNeverAttached;
  if (m_PositionAttachMode == 1) AttachPosition(position);
  // No test of the mode is needed here, since AttachOrientation ignores values that are not one of
  // its three modes, such as that of an object never attached.
  AttachOrientation(orientation, m_OrientationAttachMode);
  return false;
}

// --- BallTrackingCamera.

void BallTrackingCamera::Initialize() {
  VTCamera::Initialize();
  m_multiBallAsked = false;
}

void BallTrackingCamera::Onactivate() {
  if (m_manager) m_manager->Select(static_cast<unsigned>(m_index));
}

void BallTrackingCamera::OngetMultiballCamera() {
  // The mark is set before the answer goes out, so a receiver that queries it while handling the
  // signal already sees it. It then stays set until the next Initialize.
  m_multiBallAsked = true;
  if (m_MultiballCamera) {
    Raise(multiBallCamera);
  } else {
    Raise(singleBallCamera);
  }
}
