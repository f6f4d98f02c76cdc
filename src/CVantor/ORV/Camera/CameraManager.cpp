/*
 * Chooses the view for the table and names its nodes to the host. Process reads the view button
 * and tells the table whether to go on, while ProcessBallMoving turns the balls in game into a
 * wanted mode that the change timer delays. A changed mode, choice or tracked ball leads to the
 * virtual UpdateCamera, which picks the nodes and drops the request in force. Initialize must run
 * before Reset, because it sets the storage group that Reset reads. The NG variant keeps a second
 * choice for multiball and signals which camera it applied.
 */
#include "Camera/CameraManager.h"

#include "BallManager/GameFlowServices.h"

#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"
#include "Ball/VTBall.h"
#include "DotMatrix/DotMatrix.h"
#include "Logic/Timer.h"
#include "Runtime/CameraTableServices.h"
#include "Runtime/VTTable.h"
#include "Sensors/Nudge.h"

#include "Dotmatrix/DotMatrixDevice.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTHash.h"
#include "Engine/VTHotseat.h"
#include "Engine/VTInterface.h"

#include "Game/PlatformFunctions.h"
#include "Physics/PhysicsBall.h"

#include "rv/PureString.h"

Rv::Log log_cameras(Rv::log, "cameras", Rv::logNotice);

VT_REGISTER(CameraManager, "CameraManager") {
  VT_PROP(ActiveCamera, kVTSaved);
  VT_PROP(Actual, kVTSaved);
  VT_PROP(CameraMode, kVTSaved);
  VT_PROP(EnableFreeCam, kVTSaved);
  VT_PROP(changeTimeout, kVTSaved);
  VT_PROP_AS(FixedCamera, VTGeometryPVPTable, kVTSaved);
  VT_PROP_AS(SplitScreenFixedCamera, VTGeometryPVPTable, kVTSaved);
  VT_PROP(ps3_specialView_Threshold, kVTSaved);
  VT_PROP(camDMI, kVTSaved);
  r.Slot("EnableFreeCam", &Self::OnEnableFreeCam);
  r.Slot("getSplitScreenMode", &Self::OngetSplitScreenMode);
  r.Slot("forceSetMulticam", &Self::OnforceSetMulticam);
  VT_SIG(splitScreenMode);
  VT_SIG(selected);
  // The engine's name for this signal is a C++ keyword, so the member is called differently and
  // the name is given by hand.
  r.Signal(Self::defaultCamera, "default");
  VT_SIG(disabled);
  VT_SIG(enabled);
  VT_SIG(cameraJustPressed);
  VT_SIG(ps3_specialViewPressed);
  VT_SIG(ps3_specialViewActivated);
  VT_SIG(ps3_specialViewDeactivated);
  VT_SIG(changeNotAllowed);
}

VT_REGISTER(CameraManagerNG, "CameraManagerNG") {
  VT_PROP(ActualMulti, kVTSaved);
  r.Slot("updateCamera", &Self::OnupdateCamera);
  r.Slot("setDefaulSingleCameraIndex", &Self::OnsetDefaulSingleCameraIndex);
  r.Slot("setDefaultMultiCam", &Self::OnsetDefaultMultiCam);
  r.Slot("setSplitScreenFxdCamera_ULRTRAHACK", &Self::OnsetSplitScreenFxdCamera_ULRTRAHACK);
  r.Slot("reInitializeCameras", &Self::OnreInitializeCameras);
  VT_SIG(cameraJustPressedMultiball);
  VT_SIG(defaultMulti);
  VT_SIG(singleCameraSelected);
  VT_SIG(splitScreenCameraSelected);
  VT_SIG(multiCameraSelected);
}

// Only 4 or 5 is passed as the platform, so the result is 7 at version 1 and 0 at every other
// version.
s32 CameraManagerDefaultCamera() {
  // The device kind: 4 on a phone, 5 on a tablet (as VTTable::GetPlatform).
  return CameraManager::DefaultCameraFor(VTTable::GetVersion(), applePlatform != 0 ? 4 : 5);
}

// --- Slots.

void CameraManager::OnEnableFreeCam(const bool& on) {
  if (!m_specialView) m_EnableFreeCam = on;
}

void CameraManager::OngetSplitScreenMode() { Raise(splitScreenMode, IsSideBySide()); }

// The timer is cancelled first, since an alarm from an earlier request would let ProcessBallMoving
// replace the mode set here with the pending one. The ball count still applies afterwards: balls
// that ask for mode 0 start a new wait.
void CameraManager::OnforceSetMulticam() {
  if (m_changeTimer) m_changeTimer->Oncancel();
  m_CameraMode = 1;
  UpdateCamera(false);
}

// --- Engine operations.

void CameraManager::Initialize() {
  m_table = TableServices::Of(m_engine);
  m_flow = GameFlowServices::Of(m_engine);
  m_host = CameraTableServices::Of(m_engine);
  if (m_engine) {
    m_nudge = VTObjectPVP<NudgeManager>::Resolve(m_engine->GetTypeManager().GetSingleton(Rv::PureString("NudgeManager")));
  }
  m_changeTimer = AddPrivateTimer(m_engine, Rv::PureString("CameraManager(%n).changeTimer"), GetName());
  PermanentStorage* storage = m_host ? m_host->GetCameraStorage() : nullptr;
  // A table without permanent storage uses the manager's own group, so the code after this needs
  // no null check on m_group.
  m_group = storage ? storage->GetSettings(Rv::PureString("camera")) : &m_ownGroup;
  GrowGroup(1);
  // Written so that the Reset run by PostInitialize has a choice to read back into Actual.
  Store(0, m_Actual);
  InitializeCameras(true);
  m_trackedBall = 0;
}

void CameraManager::Reset() {
  GrowGroup(1);
  const s64 stored = Stored(0);
  m_Actual = stored < 0 ? GetDefaultCamera() : stored;
  if (m_changeTimer) m_changeTimer->Reset();
  m_CameraMode = 0;
  m_pendingMode = 0;
  // While the flag is down ShowChoice returns at once, so a Select made during the signals of
  // EnableChange stores its choice without showing it. The UpdateCamera below then shows the
  // camera.
  m_resetDone = false;
  EnableChange();
  m_resetDone = true;
  m_buttonDown = false;
  m_pressTime = 0.0f;
  m_specialView = false;
  m_ActiveCamera = nullptr;
  UpdateCamera(false);
  // Set again on each Reset, whatever value the property had before.
  m_EnableFreeCam = true;
  if (m_host) m_host->SetPipOff();
}

bool CameraManager::PostLoad() {
  const bool immediately = !VTIsHotseatSaveMode(m_engine);
  // A request in force shows itself again, because UpdateCamera would end it. In multiball mode
  // UpdateCamera runs even so.
  if (m_CameraMode != 1 && m_ActiveCamera) {
    m_ActiveCamera->Activate(immediately);
  } else {
    UpdateCamera(immediately);
  }
  return false;
}

void CameraManager::Start() { Raise(defaultCamera, m_Actual); }

// --- The camera list and the storage.

void CameraManager::InitializeCameras(bool all) {
  m_cameras.removeAll();
  if (!m_engine) return;
  VTTypeManager::Iterator it = m_engine->GetTypeManager().GetIterator(Rv::PureString("Camera"));
  VTTarget* object = nullptr;
  while (it.GetNext(object)) {
    VTCamera* camera = VTObjectPVP<VTCamera>::Resolve(object);
    if (!camera || !(all || camera->IsMultiBallAsked())) continue;
    const s64 index = *camera->Getindex();
    if (index < 0 || index >= kMaxCameras) {
      log_cameras.write(Rv::logWarning, "Camera %n left out: index %n is outside 0 to %n", camera->GetName(), index,
                        kMaxCameras - 1);
      continue;
    }
    camera->SetManager(this);
    while (m_cameras.count() <= index) m_cameras.add(nullptr);
    // Indices without a camera stay null: cameras 0 and 3 alone give a list of four entries with 1
    // and 2 empty. If two cameras share an index, the one found later takes the entry.
    m_cameras[static_cast<s32>(index)] = camera;
  }
}

VTCamera* CameraManager::CameraAt(s64 index) const {
  // The range is checked on the 64-bit value before the cast, so a huge index cannot be cut down
  // to one that is listed.
  return index >= 0 && index < m_cameras.count() ? m_cameras[static_cast<s32>(index)] : nullptr;
}

// A group that is large enough keeps its schema. In the NG variant an empty group is grown to 1 by
// the base Initialize and then to 2, and the schema is built anew from the count each time.
void CameraManager::GrowGroup(s32 count) {
  if (m_group->GetCount() >= count) return;
  m_group->Grow(count);
  // The layout of the group's values: a stored block of another count is
  // not read into it.
  VTHash schema;
  schema.Add(Rv::PureString("camera"));
  schema.AddU16(static_cast<u32>(m_group->GetCount()));
  m_group->SetSchema(schema);
}

void CameraManager::Store(s32 value, s64 choice) {
  GrowGroup(value + 1);
  (*m_group)[value].SetInteger(choice);
}

// Does not grow the group, so the caller makes room first, as both Reset methods do.
s64 CameraManager::Stored(s32 value) const { return (*m_group)[value].AsInt(); }

bool CameraManager::IsSideBySide() const { return m_flow && m_flow->GetGameMode() == -1; }

bool CameraManager::IsHotseatGame() const { return m_flow && m_flow->GetPlayerCount() > 1; }

// --- The view button.

bool CameraManager::Process() {
  const bool held = m_host && m_host->IsViewButtonHeld();
  const f32 now = m_engine ? m_engine->GetTime() : 0.0f;
  if (held) {
    if (!m_buttonDown) {
      Raise(ps3_specialViewPressed);
      m_buttonDown = true;
      m_pressTime = now;
      m_specialView = false;
    } else if (now >= m_pressTime + m_ps3_specialView_Threshold && !m_specialView && m_EnableFreeCam &&
               (!VTInterface::m_Instance || VTInterface::m_Instance->IsFreeViewEnabled())) {
      // Reached once per hold, since the condition needs m_specialView clear. With the default
      // threshold of 0.3, a press at 10.0 starts the view on the first call at 10.3 or later.
      // EnableFreeCam is tested on each call, so it may also be set during the hold.
      m_specialView = true;
      Raise(ps3_specialViewActivated);
    }
  } else if (m_buttonDown) {
    m_buttonDown = false;
    if (m_specialView) {
      m_specialView = false;
      StopFreeCamera();
    } else if (!(m_host && m_host->IsOperatorMenuMode())) {
      // What counts here is that the special view did not start, not how long the button was down:
      // a long hold with EnableFreeCam off also ends as a short press.
      if (RequestForbidsChange()) {
        Raise(changeNotAllowed);
      } else {
        HandleViewButtonJustPressed();
      }
    }
  }
  if (!m_specialView) return true;
  if (m_camDMI) {
    // Runs even without a display; only the clearing and drawing below need one.
    m_camDMI->ProcessDMI();
    DotMatrix* display = DotMatrix::Of(m_engine);
    if (display) {
      if (DotMatrixDevice* device = display->GetDevice()) device->clearPresentBuffer(0);
      m_camDMI->Display(display);
    }
  }
  return false;
}

void CameraManager::StopFreeCamera() {
  m_specialView = false;
  // If this is called while the button is still held, the next Process takes it for a new press
  // with a new press time.
  m_buttonDown = false;
  Raise(ps3_specialViewDeactivated);
  if (m_nudge) m_nudge->SlotHandlerTemporaryDisable();
  if (m_ActiveCamera) {
    m_ActiveCamera->Activate(false);
  } else {
    UpdateCamera(false);
  }
}

void CameraManager::HandleViewButtonJustPressed() {
  // Process has already refused presses under a request that forbids changes, so only the mode is
  // left to test.
  if (m_CameraMode != 0) {
    Raise(changeNotAllowed);
  } else {
    Raise(cameraJustPressed);
  }
}

// --- Modes and balls.

void CameraManager::ProcessBallMoving() {
  // The alarm is taken before the new request below, so that RequestMode compares with the mode
  // now in force and does not start another wait for it.
  if (m_changeTimer && m_changeTimer->IsAlarmed()) {
    m_CameraMode = m_pendingMode;
    UpdateCamera(false);
  }
  const s32 n = m_host ? m_host->GetBallsInGame() : 0;
  const s32 k = m_table ? m_table->GetBalloutAt() : 0;
  bool chooseBall = false;
  // With k = 1, two balls give mode 0 and a search for the ball to track, one ball gives mode 0
  // without a search, and three give mode 1. With k = -1, one ball gives mode 0 and two give mode
  // 1.
  if (n == k + 1 || (n == 1 && k == -1)) {
    RequestMode(0);
    chooseBall = true;
  } else if (n == k) {
    RequestMode(0);
  } else if (n > 1) {
    RequestMode(1);
  } else if (k != -1 && n != 0) {
    // Reached for instance with one ball in game and k = 2. No balls at all falls through to mode
    // 0.
    RequestMode(1);
  } else {
    RequestMode(0);
  }
  if (!chooseBall || !m_table) return;

  s32 candidate = m_trackedBall;
  const u32 legal = m_host ? m_host->GetLegalSensorBalls() : 0u;
  const Rv::DynamicArray<VTBall*>& balls = m_table->GetBalls();
  for (s32 i = 0; i < balls.count(); ++i) {
    const VTBall* ball = balls[i];
    const Physics::Ball* physics = ball ? ball->GetPhysicsBall() : nullptr;
    if (!physics || !physics->m_active) continue;
    // Compares squares to avoid a root: 4e-4 is a speed of 0.02 m/s.
    if (physics->m_velocity.lengthSquared() < kMovingSpeed2) continue;
    if (ball->IsCaptured() || (legal & BallBit(i))) continue;
    candidate = i;
  }
  // UpdateCamera would end a request in force, so the new ball waits; the search runs again on
  // later calls.
  if (candidate != m_trackedBall && !m_ActiveCamera) {
    m_trackedBall = candidate;
    UpdateCamera(false);
  }
}

// Called every time the balls are counted, so it must not restart a wait already running. With a
// timeout of 1 second, mode 1 first asked for at 5.0 is due at 6.0, and a request for mode 0 at
// 5.5 cancels it. Without a timer no change is requested.
void CameraManager::RequestMode(s32 mode) {
  if (!m_changeTimer) return;
  if (mode != m_CameraMode) {
    if (!m_changeTimer->IsRunning()) {
      m_pendingMode = mode;
      m_changeTimer->OnsetAlarmDelta(m_changeTimeout);
    }
  } else if (m_changeTimer->IsRunning()) {
    m_changeTimer->Oncancel();
    m_pendingMode = mode;
  }
}

// --- The camera.

void CameraManager::ShowFixedCamera(const VTStr& node, bool immediately) {
  if (m_host) m_host->SetFixedCameraMode(node, immediately);
}

void CameraManager::ShowSingleBallCamera(const VTCamera& camera, bool immediately) {
  if (!m_host) return;
  VTCamera& c = const_cast<VTCamera&>(camera);
  m_host->SetSingleBallCameraMode(m_trackedBall, *c.GetcenterDummy(), *c.GetbottomLimitDummy(),
                                  *c.GettopLimitDummy(), *c.GetbottomCamera(), *c.GettopCamera(), immediately);
}

void CameraManager::EndRequest() {
  // Signalled before the pointer is cleared, so during the signal the request still counts as in
  // force.
  if (m_ActiveCamera) m_ActiveCamera->RaiseDeactivated();
  m_ActiveCamera = nullptr;
}

// Side-by-side play goes before the mode. In mode 0 under a request that forbids changes, this
// call only releases the request, and the next one shows the chosen camera.
void CameraManager::UpdateCamera(bool immediately) {
  if (IsSideBySide()) {
    ShowFixedCamera(m_SplitScreenFixedCamera, immediately);
  } else if (m_CameraMode == 1) {
    ShowFixedCamera(m_FixedCamera, immediately);
  } else if (m_CameraMode == 0 && !RequestForbidsChange()) {
    if (const VTCamera* camera = CameraAt(m_Actual)) ShowSingleBallCamera(*camera, immediately);
  }
  EndRequest();
}

void CameraManager::OnSplitScreenModeChanged() {
  if (m_ActiveCamera) {
    m_ActiveCamera->Activate(true);
  } else {
    UpdateCamera(true);
  }
}

// Shows nothing itself; the requester sets its view afterwards. A request made active twice in a
// row is deactivated and then activated again.
void CameraManager::ActiveCamera(CameraInterface* request) {
  if (m_ActiveCamera) m_ActiveCamera->RaiseDeactivated();
  m_ActiveCamera = request;
  if (request) request->RaiseActivated();
  Raise(disabled);
}

// Sets no camera, so callers that want the manager's view back follow with UpdateCamera.
void CameraManager::EnableChange() {
  EndRequest();
  Raise(enabled);
}

// --- The player's choice.

void CameraManager::Select(unsigned index) {
  m_Actual = static_cast<s64>(index);
  // Stored before ShowChoice, which may return early, so a choice made under a request is kept.
  Store(0, m_Actual);
  ShowChoice(m_Actual);
}

void CameraManager::ShowChoice(s64 index) {
  if (!m_resetDone || RequestForbidsChange()) return;
  // An index that names no camera is stored and not shown.
  VTCamera* camera = CameraAt(index);
  if (!camera) return;
  const VTStr& key = *camera->GetcameraName();
  VTUcs2 name;
  if (VTInterface* host = VTInterface::m_Instance) {
    name = host->GetString(key, !(m_engine && m_engine->GetLocalize() && host->IsLocalizationEnabled()));
  } else {
    // Without an interface to look the text up, the key itself serves as the name.
    name.Set(key.data(), static_cast<u32>(key.length()));
  }
  Raise(selected, name);
  // This also releases a request that allows changes, so the player's choice takes over from it.
  UpdateCamera(false);
}

// --- CameraManagerNG.

void CameraManagerNG::Initialize() {
  // The base runs first because it sets m_group, which GrowGroup and Store use.
  CameraManager::Initialize();
  GrowGroup(2);
  Store(1, m_ActualMulti);
}

void CameraManagerNG::Reset() {
  GrowGroup(2);
  // Read before the base Reset, which already runs this class's UpdateCamera. A negative value is
  // kept, unlike Actual, and then names no camera.
  m_ActualMulti = Stored(1);
  CameraManager::Reset();
}

void CameraManagerNG::Start() {
  Raise(defaultMulti, m_ActualMulti);
  CameraManager::Start();
}

bool CameraManagerNG::PostLoad() {
  Raise(defaultMulti, m_ActualMulti);
  return CameraManager::PostLoad();
}

void CameraManagerNG::HandleViewButtonJustPressed() {
  if (m_CameraMode != 0) {
    // The press is passed on in multiball mode too, where the base class refuses it.
    Raise(cameraJustPressedMultiball);
  } else {
    Raise(cameraJustPressed);
  }
}

void CameraManagerNG::MultiballChoice(s64 v) {
  m_ActualMulti = static_cast<s64>(Low32(v));
  Raise(defaultMulti, m_ActualMulti);
  if (!IsHotseatGame()) Store(1, m_ActualMulti);
}

void CameraManagerNG::Select(unsigned index) {
  // A camera that is not listed counts as no multiball camera.
  const VTCamera* camera = CameraAt(index);
  const bool multiball = camera && *const_cast<VTCamera*>(camera)->GetMultiballCamera();
  // In mode 0 a multiball camera sets both choices and another camera sets Actual alone. In mode 1
  // a multiball camera sets ActualMulti alone and another camera sets both.
  if (m_CameraMode == 1 || multiball) MultiballChoice(static_cast<s64>(index));
  if (m_CameraMode == 0 || !multiball) {
    m_Actual = static_cast<s64>(index);
    // Without the store, the choice lasts until the next Reset reads the stored one back.
    if (!IsHotseatGame()) Store(0, m_Actual);
  }
  ShowChoice(static_cast<s64>(index));
}

void CameraManagerNG::UpdateCamera(bool immediately) {
  if (IsSideBySide()) {
    ShowFixedCamera(m_SplitScreenFixedCamera, immediately);
    Raise(splitScreenCameraSelected);
    m_ActiveCamera = nullptr;
    return;
  }
  const s64 index = m_CameraMode == 1 ? m_ActualMulti : m_Actual;
  if (VTCamera* camera = CameraAt(index)) {
    // Without a table the version counts as 1, so even a multiball camera is shown by the
    // single-ball path.
    const s32 dataVersion = m_table ? m_table->GetEngineVersion() : 1;
    if (dataVersion >= 3 && *camera->GetMultiballCamera()) {
      ShowFixedCamera(*camera->GettopCamera(), immediately);
    } else {
      ShowSingleBallCamera(*camera, immediately);
    }
  }
  EndRequest();
  // Raised after the request has ended, and also when the index names no camera and the view
  // stayed as it was.
  if (m_CameraMode == 0) {
    Raise(singleCameraSelected, index);
  } else {
    Raise(multiCameraSelected, index);
  }
}

void CameraManagerNG::OnsetSplitScreenFxdCamera_ULRTRAHACK(const VTUcs2& name) {
  m_SplitScreenFixedCamera.Set(static_cast<const Rv::PureUcs2&>(name));
  // Goes straight to the host without testing for side-by-side play, and leaves the mode and a
  // request in force as they are.
  ShowFixedCamera(m_SplitScreenFixedCamera, false);
}
