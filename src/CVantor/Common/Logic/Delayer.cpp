/*
 * Runs a delay around one private timer: an input stores its value and sets the timer's alarm, the
 * alarm calls Send, and Send goes through Finish, which drops the value, cancels the timer and
 * leaves its callbacks. No phase is stored here: pending and paused are read from the timer on
 * demand. Initialize creates that timer, and until then inputs are dropped.
 */
#include "Logic/Delayer.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTHotseat.h"
#include "Engine/VTPropertyValueProvider.h"

#include "rv/PureString.h"

VTStr PauseModeList::GetLabel(unsigned int i) {
  // Indexed by the Mode values, so the order must follow that enum; an index past the end gets an
  // empty label.
  static const char* const labels[N] = {"Pause", "Cancel", "Force", "Restart"};
  return VTStr::Ref(i < N ? labels[i] : "");
}

// DelayerBase and DelayerVOID, ...INT, ...FLOAT stand in VTCommonObjects3.cpp's
// order.
VT_REGISTER(DelayerBase, "DelayerBase") {
  r.Implements<VTResource>("VTResource");
  r.Implements<VTAlarmable>(VTAlarmable::kInterfaceName);
  VT_PROCESSABLE();
  VT_PROP(AutoOn, kVTSavedState);
  VT_PROP(AutoOff, kVTSavedState);
  VT_PROP(timeout, kVTSaved);
  VT_PROP(send_out_if_a_new_input_comming, kVTNotSaved);
  VT_PROP(new_input_ignored, kVTNotSaved);
  VT_PROP(Owner, kVTNotSaved);
  VT_PROP_AS(PauseMode, PauseModePVP, kVTNotSaved);
  VT_PROP(skipHotseat, kVTNotSaved);
  VT_PROP(DEBUG_godMode_scale, kVTNotSaved);
  r.Slot("getRemainingTime", &Self::SlotHandlergetRemainingTime);
  r.Slot("setTimeout", &Self::OnsetTimeout);
  r.Slot("cancel", &Self::SlotHandlercancel);
  r.Slot("force", &Self::SlotHandlerforce);
  r.Slot("ultraForce", &Self::SlotHandlerultraForce);
  r.Slot("pause", &Self::SlotHandlerpause);
  r.Slot("cont", &Self::SlotHandlercont);
  r.Slot("multiplyRemainingTime", &Self::OnmultiplyRemainingTime);
  VT_SIG(remainingTime);
}

VT_REGISTER_FAMILY(Delayer, "Delayer", VTVoid, s64, f32) {
  if constexpr (Self::kCarriesValue) VT_PROP(Data, kVTSaved);
  r.Slot("input", &Self::Oninput);
  VT_SIG(output);
}

// Compiled here, with the registration, for every other file that names them.
template class Delayer<VTVoid>;
template class Delayer<s64>;
template class Delayer<f32>;

DelayerBase::~DelayerBase() {
  if (m_engine) m_engine->RemoveProcessable(this, kVTProcessResources);
}

// A timer that has fired still counts, so a force arriving before its callback finds the value
// pending.
bool DelayerBase::IsPending() const { return m_timer && (m_timer->IsRunning() || m_timer->IsAlarmed()); }

// A pause value of 0 already means paused; only a negative one means not paused.
bool DelayerBase::IsPaused() const { return m_timer && *m_timer->GetPauseSave() >= 0.0f; }

s32 DelayerBase::GetState() {
  if (IsPending()) return 1;
  if (IsPaused()) return 2;
  return 0;
}

const void* DelayerBase::GetVData() const {
  static const u32 none = 0;
  return &none;
}

void DelayerBase::EnableProcess() {
  EnableProcessInternal();
  if (!m_timer) return;
  VTTarget* const self = this;
  // Removing first keeps a repeated enable, such as an input restarting a pending delay, from
  // registering twice and sending twice.
  m_timer->RemoveFromCallbacks(self);
  m_timer->AddCallback(self);
}

void DelayerBase::DisableProcess() {
  DisableProcessInternal();
  if (!m_timer) return;
  VTTarget* const self = this;
  m_timer->RemoveFromCallbacks(self);
}

void DelayerBase::Alarmed(Timer*) { Send(); }

// Clears the held value, so a Send that needs it copies it first and raises its output afterwards;
// an input made by a listener then starts a new delay that this cancel no longer touches.
void DelayerBase::Finish() {
  SetVData(nullptr);
  if (m_timer) m_timer->Oncancel();
  DisableProcess();
}

void DelayerBase::SlotHandlergetRemainingTime() {
  const f32 left = m_timer ? m_timer->Remaining() : 0.0f;
  Raise(remainingTime, left);
}

void DelayerBase::SlotHandlercancel() { Finish(); }

void DelayerBase::SlotHandlerforce() {
  if (IsPending()) Send();
}

void DelayerBase::SlotHandlerultraForce() {
  if (IsPending() || IsPaused()) Send();
}

void DelayerBase::OnmultiplyRemainingTime(const f32& factor) {
  if (m_timer) m_timer->MulRemainingTime(factor);
}

void DelayerBase::Onpause() {
  if (IsPaused()) return;
  switch (m_PauseMode) {
    case PauseModeList::kPause:
    case PauseModeList::kRestart:
      if (m_timer) m_timer->Onpause();
      break;
    case PauseModeList::kCancel:
      SetVData(nullptr);
      if (m_timer) m_timer->Oncancel();
      DisableProcess();
      break;
    case PauseModeList::kForce:
      if (IsPending()) Send();
      break;
    default:
      break;
  }
  DisableProcess();
}

void DelayerBase::Oncont() {
  // Also covers a missing timer, which never reads as paused, so the timer is used unchecked
  // below.
  if (!IsPaused()) return;
  if (m_PauseMode == PauseModeList::kRestart) {
    // With a timeout of 5 and 2 seconds left at the pause, this waits 5 again, while the Pause
    // mode waits the remaining 2.
    m_timer->OnsetAlarmDelta(m_timeout);
    EnableProcess();
  } else if (m_PauseMode == PauseModeList::kPause) {
    m_timer->Oncont();
    EnableProcess();
  }
}

void DelayerBase::HandleInput(const void* value) {
  if (m_Owner && !m_Owner->IsRunning()) return;
  if (m_timeout < 0.0f || !m_timer) return;
  if (IsPending()) {
    if (m_new_input_ignored) return;
    // Must come before the new value is stored, since Send clears the held one: with 3 pending and
    // 7 arriving, 3 goes out now and 7 waits the full timeout.
    if (m_send_out_if_a_new_input_comming) Send();
  }
  SetVData(value);
  m_timer->OnsetAlarmDelta(m_timeout);
  EnableProcess();
}

void DelayerBase::Initialize() {
  RegisterProcessable();
  m_timer = AddPrivateTimer(m_engine, Rv::PureString("%n._Timer"), GetName());
  if (m_timer) m_timer->SetskipHotseat(m_skipHotseat);
  // Reset returns to the timeout held here, so a later setTimeout lasts until the next reset.
  TakeResetSnapshot();
  SetVData(nullptr);
  if (m_Owner) m_Owner->AddResourceEntry(nullptr, this);
}

void DelayerBase::Reset() {
  StateHolder::Reset();
  SetVData(nullptr);
  if (m_timer) m_timer->Oncancel();
  DisableProcess();
  RestoreResetSnapshot();
  // Comes last because DisableProcess above has turned processing off whatever the configured
  // state is.
  ResetProcess();
}

bool DelayerBase::IsPropertySerializable(const VTPropertyDesc& property) {
  return VTHotseatSerializable(m_engine, property, m_skipHotseat);
}
