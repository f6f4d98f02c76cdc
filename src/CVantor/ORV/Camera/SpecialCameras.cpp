/*
 * Table objects whose slots put a view or a small extra picture on screen through the table's
 * host. Some go to the host directly and leave the camera manager out. Others look the manager up
 * first and act only if its mode allows it. SimpleFixedCameraInterface also makes itself the
 * manager's request, so the manager calls its Activate again whenever the view must be set anew. A
 * slot that finds no host shows nothing.
 */
#include "Camera/SpecialCameras.h"

#include "Camera/CameraManager.h"

#include "Ball/TableServicesInterface.h"
#include "BallManager/GameFlowServices.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTGeometryPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Logic/Timer.h"
#include "Runtime/CameraTableServices.h"

VT_REGISTER(SixaxisCamera, "SixaxisCamera") {
  VT_PROP(cameraName, kVTSaved);
  VT_PROP_AS(centerDummy, VTGeometryPVPTable, kVTSaved);
  VT_PROP_AS(bottomLimitDummy, VTGeometryPVPTable, kVTSaved);
  VT_PROP_AS(topLimitDummy, VTGeometryPVPTable, kVTSaved);
  VT_PROP_AS(bottomCamera, VTGeometryPVPTable, kVTSaved);
  VT_PROP_AS(topCamera, VTGeometryPVPTable, kVTSaved);
  r.Slot("activate", &Self::Onactivate);
}

VT_REGISTER(DebugCamera, "DebugCamera") {
  VT_PROP(immediately, kVTNotSaved);
  VT_PROP_AS(Camera, VTGeometryPVPTable, kVTNotSaved);
  r.Slot("activate", &Self::Onactivate);
}

VT_REGISTER(BallCameraInterface, "BallCameraInterface") {
  VT_PROP(immediately, kVTNotSaved);
  VT_PROP_AS(Camera, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP_AS(SplitScreenCamera, VTGeometryPVPTable, kVTNotSaved);
  r.Slot("activate", &Self::Onactivate);
}

VT_REGISTER(SimpleFixedCameraInterface, "SimpleFixedCameraInterface") {
  VT_PROP_AS(Camera, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP_AS(SplitScreenCamera, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP(immediately, kVTNotSaved);
  r.Slot("activate", &Self::Onactivate);
  r.Slot("restore", &Self::Onrestore);
}

VT_REGISTER(PIP_Camera, "PIP_Camera") {
  VT_PROP_AS(Camera, VTGeometryPVPTable, kVTNotSaved);
  r.Slot("PIPOff", &Self::OnPIPOff);
  r.Slot("Activate", &Self::OnActivate);
}

VT_REGISTER(PIPConfig, "PIPConfig") {
  r.Slot("getConf", &Self::OngetConf);
  VT_SIG(pipMode);
  VT_SIG(pip_Off);
  VT_SIG(pip_GuideOnly);
  VT_SIG(pip_GuideAndFx);
  VT_SIG(pip_Permanent);
}

// Looked up on each call and not kept, and null without an engine, so callers test the result.
CameraManager* FindCameraManager(VTEngine* engine) {
  if (!engine) return nullptr;
  return VTObjectPVP<CameraManager>::Resolve(engine->GetTypeManager().GetSingleton(Rv::PureString("CameraManager")));
}

namespace {

bool SideBySide(VTEngine* engine) {
  GameFlowServices* flow = GameFlowServices::Of(engine);
  // The same test as CameraManager::IsSideBySide; the two must agree, or requests and the manager
  // would pick views for different screen modes.
  return flow && flow->GetGameMode() == -1;
}

// "SplitScreenCamera" in side-by-side play, else "Camera".
const VTStr& ShownNode(VTEngine* engine, const VTStr& camera, const VTStr& splitScreen) {
  // Hands back one of the two references it was given, so the strings must outlive the result; the
  // callers pass their own members.
  return SideBySide(engine) ? splitScreen : camera;
}

}  // namespace

// The manager is not told, so its mode and request stay as they are and its next update can
// replace this view.
void SixaxisCamera::Onactivate() {
  if (CameraTableServices* host = CameraTableServices::Of(m_engine)) {
    host->SetSixaxisCameraMode(m_centerDummy, m_bottomLimitDummy, m_topLimitDummy, m_bottomCamera, m_topCamera);
  }
}

void DebugCamera::Onactivate() {
  if (m_Camera.isEmpty()) return;
  if (CameraTableServices* host = CameraTableServices::Of(m_engine)) host->SetFixedCameraMode(m_Camera, m_immediately);
}

void BallCameraInterface::Initialize() {
  // Copied once here, so side-by-side play has a node to show; a later change of Camera does not
  // carry over.
  if (m_SplitScreenCamera.isEmpty()) m_SplitScreenCamera = m_Camera;
}

void BallCameraInterface::Onactivate() {
  CameraManager* manager = FindCameraManager(m_engine);
  // Does nothing in multiball mode. The view is not a request, so the manager's next update can
  // replace it.
  if (!manager || *manager->GetCameraMode() != 0) return;
  if (CameraTableServices* host = CameraTableServices::Of(m_engine)) {
    host->SetFixedCameraMode(ShownNode(m_engine, m_Camera, m_SplitScreenCamera), m_immediately);
  }
}

bool BallCameraInterface::PostLoad() {
  // After a load the manager's camera is applied, not this object's own view.
  if (CameraManager* manager = FindCameraManager(m_engine)) manager->UpdateCamera(false);
  return false;
}

void SimpleFixedCameraInterface::Initialize() {
  // The platform default is replaced by the mode for this platform and table version, because
  // Onrestore compares with a definite value. Without a host, changes stay allowed.
  if (m_disableChange == kCameraDisablePlatformDefault) {
    CameraTableServices* host = CameraTableServices::Of(m_engine);
    m_disableChange = host ? PlatformDisableMode(host->GetPlatform(), host->GetTableVersion()) : kCameraDisableFalse;
  }
  if (m_SplitScreenCamera.isEmpty()) m_SplitScreenCamera = m_Camera;
}

void SimpleFixedCameraInterface::Onactivate() {
  if (m_Camera.isEmpty()) return;
  CameraManager* manager = FindCameraManager(m_engine);
  if (!manager) return;
  // Refused only when multiball is both in force and pending. Mode 1 with 0 pending is already on
  // its way back and passes, and so does mode 0 with 1 pending, whose wait Activate then cancels.
  if (*manager->GetCameraMode() != 0 && manager->GetPendingMode() != 0) {
    Raise(notAllowed);
    return;
  }
  // Put in force first, so the request before it is deactivated before the new view is set.
  manager->ActiveCamera(this);
  Activate(false);
}

void SimpleFixedCameraInterface::Activate(bool immediately) {
  if (CameraManager* manager = FindCameraManager(m_engine)) {
    // The manager is put back to single-ball mode and its wait is cancelled, since a later alarm
    // would run UpdateCamera and end this request.
    manager->SetCameraMode(0);
    manager->SetPendingMode(0);
    Timer* timer = manager->GetChangeTimer();
    if (timer && timer->IsRunning()) timer->Oncancel();
  }
  if (CameraTableServices* host = CameraTableServices::Of(m_engine)) {
    host->SetFixedCameraMode(ShownNode(m_engine, m_Camera, m_SplitScreenCamera), immediately || m_immediately);
  }
}

void SimpleFixedCameraInterface::Onrestore() {
  CameraManager* manager = FindCameraManager(m_engine);
  if (!manager) return;
  // Released before the update, because the base UpdateCamera sets no single-ball camera under a
  // request that forbids changes. A request that allows them is ended by UpdateCamera itself.
  if (m_disableChange == kCameraDisableTrue) manager->EnableChange();
  manager->UpdateCamera(m_immediately);
}

void PIP_Camera::OnActivate() {
  // The picture stays apart from the manager's modes, though the manager's Reset turns it off.
  if (CameraTableServices* host = CameraTableServices::Of(m_engine)) host->SetPipCamera(m_Camera);
}

void PIP_Camera::OnPIPOff() {
  if (CameraTableServices* host = CameraTableServices::Of(m_engine)) host->SetPipOff();
}

void PIPConfig::OngetConf() {
  CameraTableServices* host = CameraTableServices::Of(m_engine);
  // The mask keeps the value within 0 to 3, so 5 would be read as 1. Without a host the answer is
  // 0, which raises the off signal.
  const s32 mode = host ? (host->GetPipMode() & 3) : 0;
  Raise(pipMode, static_cast<s64>(mode));
  switch (mode) {
    case 0: Raise(pip_Off); break;
    case 1: Raise(pip_GuideOnly); break;
    case 2: Raise(pip_GuideAndFx); break;
    // After the mask only 3 can arrive here.
    default: Raise(pip_Permanent); break;
  }
}
