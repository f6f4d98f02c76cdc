/*
 * Turns each frame's controller snapshot from the table's VTController into signals for flippers,
 * launch and view button, keeping enough of the previous frame to tell edges and changes.
 * PostInitialize fixes which groups are handled; from then on Process runs CIBProcess, which
 * CIBProcessFlippers may precede for the same snapshot. The two subclasses share this machinery
 * and differ in how processing is switched: one directly, the other also through its owner's pause
 * and continue. Outside a load both pass through Reset on entering processing, and
 * CIBDisableProcess emits the releases when they leave it.
 */
#include "Runtime/ControllerInterface.h"

#include "Engine/VTHotseat.h"
#include "rv/Log.h"
#include "Runtime/VTController.h"
#include "Runtime/VTTable.h"

#include <algorithm>

VT_REGISTRATION_ORDER_BY_NAME(ControllerObjects, "VTControllerInterfaceBase", "VTControllerInterface",
                              "OwnedControllerInterface", "DEBUG_Stick_Interface", "ControlMethod");

// The index is also the mode's value (GetValue returns it unchanged), so the order of the labels
// must not change. An index of N or more gives a default-constructed string.
VTStr LauncherModeList::GetLabel(unsigned int i) {
  static const VTStr labels[N] = {VTStr::Ref("None"), VTStr::Ref("Left"), VTStr::Ref("Right")};
  return i < N ? labels[i] : VTStr();
}

VT_REGISTER(VTControllerInterfaceBase, "VTControllerInterfaceBase") {
  VT_PROP(Left, kVTSavedState);
  VT_PROP(Right, kVTSavedState);
  VT_PROP(Launch, kVTSavedState);
  VT_PROP(LastLeft, kVTSavedState);
  VT_PROP(LastRight, kVTSavedState);
  VT_PROP(LastLaunch, kVTSavedState);
  VT_PROP(LastLeftPressureValue, kVTSavedState);
  VT_PROP(LastRightPressureValue, kVTSavedState);
  VT_PROP(LastLaunchPressureValue, kVTSavedState);
  VT_PROP(LastPos, kVTSavedState);
  VT_PROP(LastLastPos, kVTSavedState);
  VT_PROP(LastCounter, kVTSavedState);
  VT_PROP(autoRelease, kVTSaved);
  VT_PROP(tiltable, kVTSaved);
  VT_PROP(pressureLimit, kVTSaved);
  VT_PROP(skipHotseat, kVTSaved);
  VT_PROP_AS(LauncherMode, LauncherModePVP, kVTSaved);
  VT_SIG(viewButtonJustPressed);
  VT_SIG(launchPressed);
  VT_SIG(launchJustPressed);
  VT_SIG(launchJustReleased);
  VT_SIG(launchPressureChanged);
  VT_SIG(launchDetected);
  VT_SIG(rightPressed);
  VT_SIG(rightStatus);
  VT_SIG(rightJustPressed);
  VT_SIG(rightJustReleased);
  VT_SIG(leftPressed);
  VT_SIG(leftStatus);
  VT_SIG(leftJustPressed);
  VT_SIG(leftJustReleased);
  VT_SIG(leftPressureChanged);
  VT_SIG(rightPressureChanged);
}

// An entry of 0xFFFF marks a signal without connections. An object without a connector table
// counts as unconnected, and the bound check keeps an index from reading past the table.
bool VTControllerInterfaceBase::AnyConnected(std::initializer_list<u32> signals) const {
  const u16* connectors = GetConnectors();
  if (!connectors) return false;
  for (u32 signal : signals) {
    if (signal < static_cast<u32>(GetSignalCount()) && connectors[signal] != 0xFFFF) return true;
  }
  return false;
}

// Looked up on first use and then cached. While the engine offers no VTTable the result is null
// and the next call tries again, so callers must test it.
VTController* VTControllerInterfaceBase::Wrapper() {
  if (!m_wrapper) {
    if (VTTable* table = m_engine ? m_engine->Services().Get<VTTable>() : nullptr) m_wrapper = &table->GetVTController();
  }
  return m_wrapper;
}

void VTControllerInterfaceBase::PostInitialize() {
  Reset();
  m_viewActive = AnyConnected({viewButtonJustPressed.index});
  m_launchActive = AnyConnected({launchPressed.index, launchJustPressed.index, launchJustReleased.index,
                                 launchDetected.index, launchPressureChanged.index});
  m_leftActive = m_pressureLimit && AnyConnected({leftJustPressed.index, leftJustReleased.index,
                                                  leftPressureChanged.index, leftStatus.index});
  m_rightActive = m_pressureLimit && AnyConnected({rightJustPressed.index, rightJustReleased.index,
                                                   rightPressureChanged.index, rightStatus.index});
  Wrapper();
}

bool VTControllerInterfaceBase::IsPropertySerializable(const VTPropertyDesc& property) {
  // Here the switch reads the other way round: set, the state takes part
  // in hot-seat saves.
  return VTHotseatSerializable(m_engine, property, !m_skipHotseat);
}

void VTControllerInterfaceBase::Reset() {
  m_Left = m_Right = m_Launch = false;
  m_LastLeft = m_LastRight = m_LastLaunch = false;
  m_LastLeftPressureValue = m_LastRightPressureValue = m_LastLaunchPressureValue = 0.0f;
  m_LastPos = 0.0f;
  // Differs from any position, so the first processed frame reports one.
  m_LastLastPos = -1.0f;
  // Starts above zero, so a fresh object begins in the hold phase, in which the position cannot
  // fall and no launch is detected.
  m_LastCounter = 10;
  m_flippersFrame = 0;
}

// The held state follows the limit, but "changed" follows the raw value, also below the limit.
// With a limit of 0.5 and the values 0, 0.6, 0.6, 0.5, the second frame raises pressed,
// justPressed and changed(0.6), the third only pressed, the fourth justReleased and changed(0.5).
void VTControllerInterfaceBase::Flipper(f32 v, bool& held, bool& last, f32& lastValue,
                                        const VTSignal<VTVoid>& pressed, const VTSignal<VTVoid>& justPressed,
                                        const VTSignal<VTVoid>& justReleased, const VTSignal<f32>& changed) {
  if (v > *m_pressureLimit->GetNumber()) {
    Raise(pressed);
    held = true;
    if (!last) Raise(justPressed);
  } else {
    held = false;
    if (last) Raise(justReleased);
  }
  last = held;
  if (lastValue != v) Raise(changed, v);
  lastValue = v;
}

void VTControllerInterfaceBase::Flippers(f32 left, f32 right) {
  // The limit may have been taken away since PostInitialize.
  if (m_leftActive && m_pressureLimit && IsEnabled()) {
    Flipper(left, m_Left, m_LastLeft, m_LastLeftPressureValue, leftPressed, leftJustPressed, leftJustReleased,
            leftPressureChanged);
  }
  // Both conditions are tested again, so a change made while the left side's signals were raised
  // already counts for the right side.
  if (m_rightActive && m_pressureLimit && IsEnabled()) {
    Flipper(right, m_Right, m_LastRight, m_LastRightPressureValue, rightPressed, rightJustPressed,
            rightJustReleased, rightPressureChanged);
  }
}

void VTControllerInterfaceBase::CIBProcessFlippers() {
  VTController* wrapper = Wrapper();
  if (!wrapper) return;
  // Marked before the tilt test: a tilted snapshot counts as handled too.
  m_flippersFrame = wrapper->InputFrame();
  const VTController::FrameInput& in = wrapper->Input();
  if (in.tilted && m_tiltable) return;
  Flippers(in.leftPressure, in.rightPressure);
}

void VTControllerInterfaceBase::CIBProcess(f32) {
  VTController* wrapper = Wrapper();
  if (!wrapper) return;
  // Compared and cleared ahead of the early returns, so a mark serves one CIBProcess call at most.
  const bool flippersDone = m_flippersFrame == wrapper->InputFrame();
  m_flippersFrame = 0;
  const VTController::FrameInput& in = wrapper->Input();
  if (in.tilted && m_tiltable) return;
  if (m_viewActive && in.viewButtonJustPressed) Raise(viewButtonJustPressed);
  if (!flippersDone) Flippers(in.leftPressure, in.rightPressure);
  if (!m_launchActive || !IsEnabled()) return;
  m_launchDetectedNow = false;
  m_LastLaunch = m_Launch;
  // Press and release are tested separately: a snapshot that carries both raises the press first
  // and leaves m_Launch false.
  if (in.launchPressed) {
    m_Launch = true;
    Raise(launchPressed);
    if (in.launchJustPressed) Raise(launchJustPressed);
  }
  if (in.launchJustReleased) {
    m_Launch = false;
    Raise(launchJustReleased);
  }
  // Cuts off the lowest fifth and stretches the rest to the full range: 0.2 gives 0, 0.6 gives
  // 0.5, 1.0 gives 1.
  const f32 pull = std::clamp((in.launchValue - 0.2f) * 1.25f, 0.0f, 1.0f);
  // A rising pull sets the counter to 9 and every other frame takes one off, so the ninth frame in
  // a row without a rise is the first on which the position may fall.
  if (pull > m_LastLaunchPressureValue) {
    m_LastCounter = kHoldFrames;
  } else {
    m_LastCounter = std::max<s64>(m_LastCounter - 1, 0);
  }
  // With the position at 0 and a steady pull of 0.6, the first frame gives (0.6 + 0) / 6 = 0.1 and
  // the second (0.6 + 0.5) / 6, about 0.18. While the counter runs, a lower pull leaves the
  // position alone; at zero it follows both ways, and a pull of 0 drops it to 0 at once.
  if (m_LastCounter != 0) {
    if (pull > m_LastPos) m_LastPos = (pull + 5.0f * m_LastPos) / 6.0f;
  } else if (pull > 0.0f) {
    m_LastPos = (pull + 5.0f * m_LastPos) / 6.0f;
  } else if (m_LastPos > 0.0f) {
    m_launchDetectedNow = true;
    m_LastPos = 0.0f;
  }
  m_LastLaunchPressureValue = pull;
  // A detected launch has just taken the position from above 0 to 0, so it differs from the last
  // reported one and passes this test.
  if (m_LastLastPos != m_LastPos) {
    Raise(launchPressureChanged, m_LastPos);
    if (m_launchDetectedNow) Raise(launchDetected);
    m_LastLastPos = m_LastPos;
  }
}

void VTControllerInterfaceBase::CIBDisableProcess() {
  if (m_autoRelease) {
    if (m_LastLeftPressureValue > 0.0f) {
      m_LastLeftPressureValue = 0.0f;
      Raise(leftPressureChanged, 0.0f);
    }
    if (m_LastRightPressureValue > 0.0f) {
      m_LastRightPressureValue = 0.0f;
      Raise(rightPressureChanged, 0.0f);
    }
    // Tests the last reported position, not the pull: whoever heard a position above 0 now hears
    // 0. No launchDetected is raised here.
    if (m_LastLastPos > 0.0f) {
      m_LastLaunchPressureValue = 0.0f;
      Raise(launchPressureChanged, 0.0f);
    }
    if (m_LastLaunch) Raise(launchJustReleased);
    if (m_LastLeft) Raise(leftJustReleased);
    if (m_LastRight) Raise(rightJustReleased);
  } else {
    m_LastLaunchPressureValue = m_LastLeftPressureValue = m_LastRightPressureValue = 0.0f;
  }
  // Cleared last, because the release signals above depend on the Last flags.
  m_Left = m_Right = m_Launch = false;
  m_LastLeft = m_LastRight = m_LastLaunch = false;
  m_flippersFrame = 0;
}

// --- VTControllerInterface.

VT_REGISTER(VTControllerInterface, "VTControllerInterface") {
  VT_PROCESSABLE();
}

void VTControllerInterface::EnableProcess() {
  // A load leaves every queue empty and enables the object again from its
  // post-load callback: the button state just loaded is kept, not reset.
  if (!IsQueued() && !m_engine->IsRunningPostLoad()) Reset();
  EnableProcessInternal();
}

void VTControllerInterface::DisableProcess() {
  // Without this test a second disable would run the release work again.
  if (!IsQueued()) return;
  DisableProcessInternal();
  CIBDisableProcess();
}

void VTControllerInterface::Reset() {
  VTControllerInterfaceBase::Reset();
  ResetProcess();
}

// --- OwnedControllerInterface.

Rv::Log log_controls(Rv::log, "controls", Rv::logError);

VT_REGISTER(OwnedControllerInterface, "OwnedControllerInterface") {
  VT_PROCESSABLE();
  VT_PROP(LastProcessEnabled, kVTSavedState);
  r.Slot("setOn", &Self::OnsetOn);
  r.Slot("setOff", &Self::OnsetOff);
  r.Slot("set", &Self::Onset);
  VT_PROP(Owner, kVTSaved);
  VT_PROP(AutoOn, kVTSaved);
  VT_PROP(AutoOff, kVTSaved);
}

void OwnedControllerInterface::PreInitialize() {
  if (!m_Owner) {
    log_controls.write(Rv::logError, "Controller object %n has no Owner: it never runs with a game mode", m_name);
    return;
  }
  // An entry without a resource: the owner's pause, continue and automatic
  // switching reach the object through it.
  m_Owner->AddResourceEntry(nullptr, this);
  if (VTTable* table = dynamic_cast<VTTable*>(m_engine)) table->NoteOwnedController();
}

bool OwnedControllerInterface::OwnerRunning() { return m_Owner && m_Owner->IsRunning(); }

void OwnedControllerInterface::EnableProcess() {
  // As VTControllerInterface: a load's re-enabling keeps the loaded state.
  if (!IsQueued() && !m_engine->IsRunningPostLoad()) Reset();
  EnableProcessInternal();
}

void OwnedControllerInterface::DisableProcess() {
  if (!IsQueued()) return;
  DisableProcessInternal();
  CIBDisableProcess();
}

void OwnedControllerInterface::Reset() {
  // The state is cleared before DisableProcess, so CIBDisableProcess finds nothing held and a
  // reset raises no release signals.
  VTControllerInterfaceBase::Reset();
  DisableProcess();
  ResetProcess();
}

void OwnedControllerInterface::Onset(const bool& on) {
  if (OwnerRunning()) {
    if (on) {
      EnableProcess();
    } else {
      DisableProcess();
    }
  } else {
    m_LastProcessEnabled = on;
  }
}

void OwnedControllerInterface::Pause(bool) {
  // Must be read before DisableProcess, which takes the object out of processing.
  m_LastProcessEnabled = IsQueued();
  DisableProcess();
}

// Goes through Onset, so if the owner does not yet count as running the remembered value is simply
// stored again.
void OwnedControllerInterface::Continue() { Onset(m_LastProcessEnabled); }
